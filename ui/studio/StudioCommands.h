// Design edits on the studio's undo stack. Consecutive edits through one
// control (typing a number, holding an arrow, dragging a slider) merge into
// one step until the control lets go.
#pragma once
#include <QUndoCommand>
#include <functional>

#include "seal/model/SealDesign.h"

class TDesignEdit : public QUndoCommand {
public:
    using Apply = std::function<void(const TSealDesign&)>;
    // key: the control the edit came through; 0 never merges.
    TDesignEdit(const TSealDesign& before, const TSealDesign& after, const QString& text, int key, Apply apply);

    void undo() override;
    void redo() override;
    int id() const override { return key_ ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

    // Ends merging: the next edit through the same control is a step of its own.
    void Close() { open_ = false; }
    int Key() const { return key_; }
    const TSealDesign& After() const { return after_; }

private:
    TSealDesign before_, after_;
    int key_;
    bool open_ = true;
    Apply apply_;
};
