/*
 * Sends the colour reduction's information messages to a box over the owner by replacing
 * ShowInformationMessage.
 */
#include "ui/InformationBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "palette/ColorReduce.h"
#include "ui/ErrorGuard.h"

void InstallInformationBox(QWidget* owner) {
    // The QPointer turns null if the owner is deleted first, so a later box has no parent.
    QPointer<QWidget> guard(owner);
    ShowInformationMessage = [guard](const std::string& message) {
        // No busy cursor over the box.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        QMessageBox::information(guard.data(), AppTitle, QString::fromStdString(message));
    };
}
