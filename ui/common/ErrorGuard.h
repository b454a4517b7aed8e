// The one error guard around every handler of the window: an error ends the
// handler, its text is shown in a message box and the window goes on.
#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "platform/Errors.h"
#include "seal/model/MessageText.h"

class QWidget;

// Title of every error box.
inline const QString AppTitle = QStringLiteral("Sigilcraft");

// The text as the box shows it: a full stop is added unless the text ends
// in a character that sorts at or below ".".
QString ErrorBoxText(const QString& message);

// Shows the text in a modal box with an error icon and one OK button; a
// non-empty detail (the system's reason) goes under the box's details.
void ShowErrorBox(QWidget* owner, const QString& message, const QString& detail);

// Where errors go; tests replace it to read the message.
extern std::function<void(QWidget* owner, const QString& message, const QString& detail)> ErrorDisplay;

// Hands one error to ErrorDisplay. While a box is open, further errors (a
// held spin button stepping behind it, say) are dropped: one box at a time.
void ShowError(QWidget* owner, const QString& message, const QString& detail = {});

// Runs the handler; any error is shown, a silent abort shows nothing.
template <class F>
void Guarded(QWidget* owner, F&& handler) {
    QString message, detail;
    try {
        handler();
        return;
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        message = ErrorText(e);
        detail = QString::fromStdString(e.Reason());
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    // Shown outside the catch so the box's own event loop runs with no
    // exception in flight.
    ShowError(owner, message, detail);
}
