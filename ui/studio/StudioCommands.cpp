#include "ui/studio/StudioCommands.h"

TDesignEdit::TDesignEdit(const TSealDesign& before, const TSealDesign& after, const QString& text, int key,
                         Apply apply)
    : before_(before), after_(after), key_(key), apply_(std::move(apply)) {
    setText(text);
}

void TDesignEdit::undo() { apply_(before_); }

void TDesignEdit::redo() { apply_(after_); }

bool TDesignEdit::mergeWith(const QUndoCommand* other) {
    const auto* o = static_cast<const TDesignEdit*>(other);
    if (!open_ || o->key_ != key_) return false;
    after_ = o->after_;
    // An edit that came back to where it started is no step at all.
    if (after_ == before_) setObsolete(true);
    return true;
}
