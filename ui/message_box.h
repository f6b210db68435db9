#pragma once
// The game's modal message box: one OK button, no icon. It is as wide as
// its text on one line, and wide enough that a window manager shows its
// title whole beside its own buttons.

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

// Room a window manager's title bar takes besides the title: its buttons,
// an icon and the margins.
inline constexpr int title_bar_room = 120;

// The width a window manager's title bar needs for `title` beside its own
// buttons, in the font of `box`.
[[nodiscard]] int title_bar_width(const QWidget& box, const QString& title);

// Built and sized, not yet shown.
std::unique_ptr<QMessageBox> make_message_box(QWidget& parent, const QString& text, const QString& title);

// Shows the box and returns when it is dismissed, with the parent's window
// active again.
void run_message_box(QWidget& parent, QMessageBox& box);

} // namespace ui
