#pragma once
// The "Connecting" window as designed: its frame, title, icon, font and its
// two controls in their places. The plain dialog and the Host dialog of
// network play both start from it.

#include <QDialog>

class QPushButton;

namespace ui {

// A tool window stays out of the taskbar; the hints leave a plain fixed
// frame with a title and no maximise or minimise button.
inline constexpr Qt::WindowFlags connecting_window_flags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The client area of the designed dialog, in pixels.
QSize connecting_client_size();

// Title, icon, font, and the Cancel button and the label ("CancelButton",
// "Label1"), Cancel first in the focus order. Returns the button.
QPushButton* add_connecting_controls(QDialog& dialog);

// Centres the dialog at its present size on the parent's screen.
void centre_on_screen(QDialog& dialog, const QWidget* parent);

} // namespace ui
