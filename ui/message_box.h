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

// Shows the box modal to the whole program and returns at once; its
// finished() tells when it is dismissed.
void open_message_box(QMessageBox& box);
// Once a box is dismissed: the window it belonged to active again.
void give_back_activation(QWidget& parent);

} // namespace ui
