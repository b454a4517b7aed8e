#include "ui/common/ErrorGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
    return message;
}

void ShowErrorBox(QWidget* owner, const QString& message, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, AppTitle, ErrorBoxText(message), QMessageBox::Ok, owner);
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.exec();
}

std::function<void(QWidget*, const QString&, const QString&)> ErrorDisplay = &ShowErrorBox;

namespace {

bool showing = false;

// A button held down keeps its repeat timer running behind a modal box, and
// the box takes the release: let go of it before the box opens.
void ReleaseRepeatingButtons() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (b->autoRepeat() && b->isDown()) b->setDown(false);
}

}  // namespace

void ShowError(QWidget* owner, const QString& message, const QString& detail) {
    if (showing) return;
    ReleaseRepeatingButtons();
    showing = true;
    struct Reset {
        ~Reset() { showing = false; }
    } reset;
    ErrorDisplay(owner, message, detail);
}
