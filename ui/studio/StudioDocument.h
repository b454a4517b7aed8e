// The studio's open design: the prepared seal on show, the undo stack of
// its edits, the file it came from or was saved to, and whether it has
// changed since. An edit is prepared (laid out) once and that seal is
// what the window shows. The design on show is remembered a moment after
// it changes, and at once when asked (on close), not at every edit.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "ui/studio/StudioEngine.h"

class QTimer;
class QUndoStack;

class TStudioDocument : public QObject {
    Q_OBJECT
public:
    // Holds no seal until the first Reset.
    explicit TStudioDocument(QObject* parent = nullptr);
    ~TStudioDocument() override;

    const std::shared_ptr<const TStudioSeal>& Seal() const { return seal_; }
    const TSealDesign& Design() const { return seal_->Design; }
    QUndoStack* Undo() const { return undo_; }
    // Absolute; empty for a design never saved.
    const QString& FileName() const { return fileName_; }
    bool Modified() const;

    // Lays the design out and puts it on the undo stack as one step (or
    // merged into the last through the same control, key 0 never merging).
    // Raises EDesignError for a design the engine refuses; nothing changes then.
    void Edit(const TSealDesign& design, const QString& what, int key);
    // Ends merging: the next edit is a step of its own.
    void CloseMergingStep();
    // Another design altogether (a preset, a file): no undo, unmodified.
    void Reset(std::shared_ptr<const TStudioSeal> seal, const QString& fileName);
    // Written to fileName: unmodified from here.
    void MarkSaved(const QString& fileName);

    // Keeps the design on show where the next start finds it.
    std::function<void(const TSealDesign&)> Remember;
    // How long after a change the design is remembered.
    static constexpr int RememberDelayMs = 2000;
    // Remembers now (on close), the waiting change included.
    void RememberNow();
    bool RememberPending() const;

signals:
    // A new seal is on show (an edit, an undo, a reset).
    void SealChanged();
    // The file name or the modified flag changed.
    void StateChanged();

private:
    void Show(std::shared_ptr<const TStudioSeal> seal, bool remember = true);
    void Apply(const TSealDesign& design);

    std::shared_ptr<const TStudioSeal> seal_;
    // The seal an edit prepared, for the undo stack's first redo to show.
    std::shared_ptr<const TStudioSeal> prepared_;
    QUndoStack* undo_;
    QString fileName_;
    QTimer* remember_;
    bool pushing_ = false;
};
