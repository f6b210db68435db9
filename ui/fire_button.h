#pragma once
// A panel's "X": a push button that also takes Enter (Return or the keypad's
// Enter) while it holds the focus, as a focused push button does on the
// desktop; Space works as on every button. It is not the window's default
// button: Enter elsewhere does not reach it. While it holds the focus a
// dotted rectangle inside its border shows so, as on stock buttons; the
// style's own focus mark is a hardly visible change of the border's colour.

#include <QPushButton>

namespace ui {

class FireButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// How far inside the button's edge the focus rectangle runs, in pixels.
inline constexpr int focus_inset = 4;

} // namespace ui
