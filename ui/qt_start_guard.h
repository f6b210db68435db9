// Qt's start for the game's window, with one line on stderr and exit status
// ui::exit_no_display in place of Qt's abort or a crash when no window can
// be opened: a platform plugin Qt cannot find or start, an X display it
// cannot reach, a platform without a screen (linuxfb without a framebuffer),
// an X visual (-visual) the screen does not have.
//
//   QtStartGuard guard(args, env);  // before the application object
//   QApplication app(argc, argv);   // Qt's fatal message: the line, exit 1
//   if (auto line = guard.finish()) // no screen, no such visual: the line
//       ...print it, return ui::exit_no_display...
//
// While the guard stands, everything Qt logs is held back: dropped when the
// start fails, so the line stands alone, and logged as Qt would have logged
// it once the start has succeeded.
#pragma once

#include "ui/command_line.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

class QtStartGuard {
public:
    // Takes over Qt's messages. `args` as read_command_line accepted them.
    QtStartGuard(std::span<const std::string_view> args, const DisplayEnvironment& env);
    ~QtStartGuard();
    QtStartGuard(const QtStartGuard&) = delete;
    QtStartGuard& operator=(const QtStartGuard&) = delete;

    // Once the application object stands: the line to print when the
    // platform has nowhere to open the window; nothing when it has, and
    // then Qt's held-back messages are logged. Either way Qt's messages go
    // to their earlier handler again.
    std::optional<std::string> finish();

private:
    std::optional<std::string> m_visual;
};

} // namespace ui
