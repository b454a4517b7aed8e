// A one-line number field with small up and down buttons at its right end.
// The window reads it while the user is still typing, so reading never
// clamps; only the buttons, the arrow keys and leaving the field do.
#pragma once
#include <QLineEdit>

class QToolButton;

class TSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    void SetMinValue(int v) { minValue_ = v; }
    void SetMaxValue(int v) { maxValue_ = v; }

    // The whole number the text spells, MinValue when it spells none.
    int Value() const;
    // Writes the number clamped to MinValue..MaxValue as the new text.
    void SetValue(int v);

    int Clamp(int v) const;

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    // A held button steps once after RepeatDelay ms, then every
    // RepeatInterval ms, on both buttons.
    static constexpr int DefaultRepeatDelay = 400;
    static constexpr int DefaultRepeatInterval = 100;
    int RepeatDelay() const;
    int RepeatInterval() const;
    void SetRepeatDelay(int ms);
    void SetRepeatInterval(int ms);

    // Sounds when a key is dropped; tests replace it to count the beeps.
    static void (*Beep)();

signals:
    // Every change of the text, typed or set.
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Step(int delta);
    void PlaceButtons();

    int minValue_ = 0;
    int maxValue_ = 100;
    QToolButton* up_;
    QToolButton* down_;
};
