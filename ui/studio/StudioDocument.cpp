#include "ui/studio/StudioDocument.h"

#include <QTimer>
#include <QUndoStack>

#include "ui/studio/StudioCommands.h"

TStudioDocument::TStudioDocument(QObject* parent)
    : QObject(parent), undo_(new QUndoStack(this)), remember_(new QTimer(this)) {
    remember_->setSingleShot(true);
    remember_->setInterval(RememberDelayMs);
    connect(remember_, &QTimer::timeout, this, [this] {
        if (Remember) Remember(Design());
    });
    connect(undo_, &QUndoStack::cleanChanged, this, &TStudioDocument::StateChanged);
    connect(undo_, &QUndoStack::indexChanged, this, [this] {
        // An undo or redo ends the step being typed into.
        if (!pushing_) CloseMergingStep();
    });
}

TStudioDocument::~TStudioDocument() {
    // The stack says it is cleared as it goes; nothing here may answer.
    disconnect(undo_, nullptr, this, nullptr);
}

bool TStudioDocument::Modified() const { return !undo_->isClean(); }

void TStudioDocument::Edit(const TSealDesign& design, const QString& what, int key) {
    prepared_ = PrepareSeal(design);
    pushing_ = true;
    undo_->push(new TDesignEdit(Design(), design, tr("Change %1").arg(what), key,
                                [this](const TSealDesign& d) { Apply(d); }));
    pushing_ = false;
    prepared_.reset();
}

void TStudioDocument::CloseMergingStep() {
    if (undo_->index() == 0) return;
    if (auto* top = dynamic_cast<const TDesignEdit*>(undo_->command(undo_->index() - 1)))
        const_cast<TDesignEdit*>(top)->Close();
}

void TStudioDocument::Apply(const TSealDesign& design) {
    if (seal_ && design == seal_->Design) return;
    // The edit's own seal on its first showing; undo and redo prepare theirs.
    Show(prepared_ && prepared_->Design == design ? prepared_ : PrepareSeal(design));
}

void TStudioDocument::Reset(std::shared_ptr<const TStudioSeal> seal, const QString& fileName) {
    undo_->clear();
    fileName_ = fileName;
    // The first seal is the one remembered (or a preset): nothing new to keep.
    const bool first = !seal_;
    Show(std::move(seal), !first);
    emit StateChanged();
}

void TStudioDocument::MarkSaved(const QString& fileName) {
    fileName_ = fileName;
    undo_->setClean();
    emit StateChanged();
}

void TStudioDocument::Show(std::shared_ptr<const TStudioSeal> seal, bool remember) {
    seal_ = std::move(seal);
    // Typing keeps changing the design: it is remembered once the delay
    // after the first change is up, not put off by every key.
    if (remember && !remember_->isActive()) remember_->start();
    emit SealChanged();
}

void TStudioDocument::RememberNow() {
    remember_->stop();
    if (Remember) Remember(Design());
}

bool TStudioDocument::RememberPending() const { return remember_->isActive(); }
