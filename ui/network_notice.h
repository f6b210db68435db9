#pragma once
// The notice network play shows beside the game: what the link did, with
// words from the other machine in it. It does not block: the game goes on
// behind it, and it goes away by itself when closed.

#include <QString>

class QMessageBox;
class QWidget;

namespace ui {

// Shows `text` over `window`, escaped line by line as shown_lines() does,
// with one OK button and no icon, and takes the keyboard, with or without
// a window manager. A word too long for the box wraps anywhere; the box
// stays within the screen. `path`, when given, shows below the text in a
// read-only field: elided in the middle, and whole when the field has the
// keyboard (for selecting and copying) and in its tooltip.
// The box is named "network_notice"; text() is the text as shown, without
// the path. Closing it gives the window the keyboard back.
QMessageBox* show_network_notice(QWidget& window, const QString& text, const QString& path = {});

// `text` with a zero-width space at every place a line may break inside a
// run of more than `longest` characters without a space, so that wrapping
// can break it there.
QString breakable(const QString& text, int longest = 20);

} // namespace ui
