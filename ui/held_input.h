#pragma once
// What the computer at the keyboard and a match played back share: which
// events are a person's input, and when their own next move must wait.

class QEvent;

namespace ui {

// A key, a click, a wheel turn, a drop or a context menu.
[[nodiscard]] bool is_input(const QEvent& event);

// A box on screen (the credits) or an open menu holds the next move.
[[nodiscard]] bool move_held();

} // namespace ui
