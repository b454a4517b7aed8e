/*
 * Implements the number field: a QLineEdit with two flat arrow buttons at its right end, placed
 * inside the text margin the constructor reserves. Typed text emits Change at once and is never
 * clamped while typing. Step, driven by the repeating buttons and the arrow keys, and
 * focusOutEvent are the only paths that write a clamped value back. Keys are filtered before the
 * line edit sees them, and a dropped key or Enter calls the replaceable Beep hook. PlaceButtons
 * runs after every resize so the buttons follow the right edge.
 */
#include "ui/classic/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "platform/Errors.h"

namespace {

void SystemBeep() { QApplication::beep(); }

// A flat arrow button small enough for a 21-pixel field.
class TSpinButton : public QToolButton {
public:
    // The buttons never take the focus, so the field keeps it while they are clicked. Auto-repeat
    // starts at the shared defaults, which the field's setters later change on both buttons
    // together.
    TSpinButton(bool up, QWidget* parent) : QToolButton(parent), up_(up) {
        setFocusPolicy(Qt::NoFocus);
        setAutoRepeat(true);
        setAutoRepeatDelay(TSpinEdit::DefaultRepeatDelay);
        setAutoRepeatInterval(TSpinEdit::DefaultRepeatInterval);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        const QPalette& pal = palette();
        p.fillRect(r, pal.color(QPalette::Button));
        // Raised, or sunken while held down.
        const QColor light = isDown() ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
        const QColor dark = isDown() ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // A small solid triangle in the middle.
        const int cx = r.center().x() + (isDown() ? 1 : 0);
        const int cy = r.center().y() + (isDown() ? 1 : 0);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Mid));
        QPolygon tri;
        // The up triangle has its point at cy-1 and its base at cy+2, and the down one flips
        // these. Both shift one pixel right and down while pressed, matching the sunken border.
        if (up_)
            tri << QPoint(cx - 3, cy + 2) << QPoint(cx + 3, cy + 2) << QPoint(cx, cy - 1);
        else
            tri << QPoint(cx - 3, cy - 1) << QPoint(cx + 3, cy - 1) << QPoint(cx, cy + 2);
        p.drawPolygon(tri);
    }

private:
    bool up_;
};

constexpr int ButtonWidth = 13;

}  // namespace

// Beep is a plain function pointer that starts at the system beep, so tests can point it
// elsewhere.
void (*TSpinEdit::Beep)() = &SystemBeep;

TSpinEdit::TSpinEdit(QWidget* parent)
    : QLineEdit(parent), up_(new TSpinButton(true, this)), down_(new TSpinButton(false, this)) {
    // The right margin keeps typed text from running under the 13-pixel buttons.
    setTextMargins(0, 0, ButtonWidth, 0);
    // Digits only: an input method would slip past the key filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // textChanged fires for typing and for setText alike, so SetValue and Step also emit Change.
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
    // Pressing a button moves the focus into the field first.
    for (QToolButton* b : {up_, down_})
        connect(b, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    PlaceButtons();
}

int TSpinEdit::RepeatDelay() const { return up_->autoRepeatDelay(); }
int TSpinEdit::RepeatInterval() const { return up_->autoRepeatInterval(); }

void TSpinEdit::SetRepeatDelay(int ms) {
    for (QToolButton* b : {up_, down_}) b->setAutoRepeatDelay(ms);
}

void TSpinEdit::SetRepeatInterval(int ms) {
    for (QToolButton* b : {up_, down_}) b->setAutoRepeatInterval(ms);
}

// When MaxValue is below MinValue the upper bound becomes MinValue, so with min 5 and max 3 every
// value clamps to 5. Without the max, std::clamp would be given a reversed range.
int TSpinEdit::Clamp(int v) const { return std::clamp(v, minValue_, std::max(minValue_, maxValue_)); }

// Nothing is clamped here. Typing "250" into a 0..100 field reads 250 until the focus leaves, and
// text that is no whole number reads MinValue.
int TSpinEdit::Value() const {
    int v = 0;
    if (TryStrToInt(text().toStdString(), v)) return v;
    return minValue_;
}

void TSpinEdit::SetValue(int v) { setText(QString::number(Clamp(v))); }

void TSpinEdit::Step(int delta) {
    // Value already reads the minimum for a text that is no number.
    const long long next = static_cast<long long>(Value()) + delta;
    SetValue(static_cast<int>(std::clamp<long long>(next, minValue_, std::max(minValue_, maxValue_))));
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            Step(+1);
            return;
        case Qt::Key_Down:
            Step(-1);
            return;
        // Enter is swallowed with a beep rather than passed on to QLineEdit.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Beep();
            return;
        default:
            break;
    }
    // Only the first character counts: a key types one character. Keys held
    // with Ctrl or Alt are shortcuts (select all, paste), not typing.
    const QString t = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!t.isEmpty() && !shortcut) {
        const QChar c = t.at(0);
        // Control characters such as backspace or tab pass through to the editor. Carriage return
        // and newline are excluded from this test, though Enter has already been caught above.
        const bool control = (c.unicode() < 0x20 || c.unicode() == 0x7F) && c != u'\r' && c != u'\n';
        // Signs, digits and the locale's decimal point are let through. The text can still fail to
        // be a whole number, and Value then reads it as MinValue.
        const bool allowed = control || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') ||
                             QLocale().decimalPoint() == QString(c);
        if (!allowed) {
            Beep();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    int v = 0;
    // Only text that is a number outside the range is rewritten; text that is no number is left as
    // typed.
    if (TryStrToInt(text().toStdString(), v) && v != Clamp(v)) SetValue(v);
    QLineEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TSpinEdit::PlaceButtons() {
    // The buttons sit inside a 2-pixel border. At height 21, inner is 17: the up button is 8
    // pixels tall at y 2 and the down one is 9 pixels at y 10, both starting 15 pixels in from the
    // right edge.
    const int inner = height() - 4;
    const int top = 2;
    const int half = inner / 2;
    const int left = width() - 2 - ButtonWidth;
    up_->setGeometry(left, top, ButtonWidth, half);
    down_->setGeometry(left, top + half, ButtonWidth, inner - half);
}
