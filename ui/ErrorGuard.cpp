/*
 * Error messages shown in a modal critical box, reached through the replaceable ErrorDisplay.
 */
#include "ui/ErrorGuard.h"

#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    // A period is added only when the last character's code is above '.': "Saved" gains one,
    // "Saved." does not.
    if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
    return message;
}

void ShowErrorBox(QWidget* owner, const QString& message) {
    QMessageBox box(QMessageBox::Critical, AppTitle, ErrorBoxText(message), QMessageBox::Ok, owner);
    box.exec();
}

std::function<void(QWidget*, const QString&)> ErrorDisplay = &ShowErrorBox;
