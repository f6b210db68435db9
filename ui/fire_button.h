#pragma once
// A panel's "X": a push button that also takes Enter (Return or the keypad's
// Enter) while it holds the focus, as a focused push button does on the
// desktop; Space works as on every button. It is not the window's default
// button: Enter elsewhere does not reach it.

#include <QPushButton>

namespace ui {

class FireButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui
