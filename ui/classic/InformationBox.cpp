/*
 * Builds a notice that shows each message in an information box over the owner window.
 */
#include "ui/classic/InformationBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "ui/common/ErrorGuard.h"

TInformationNotice InformationBox(QWidget* owner) {
    // The QPointer turns null if the owner is deleted first, so a later box has no parent.
    QPointer<QWidget> guard(owner);
    return [guard](const std::string& message) {
        // No busy cursor over the box.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        QMessageBox::information(guard.data(), AppTitle, QString::fromStdString(message));
    };
}
