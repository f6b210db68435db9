#pragma once
// Whether a control of the real window is shown, as the game last set it: a
// control inside a hidden panel still counts as shown.

#include "ui/main_window.h"

namespace test {

inline bool shown(const ui::MainWindow& main_window, game::Control control)
{
    return !main_window.control(control)->isHidden();
}

} // namespace test
