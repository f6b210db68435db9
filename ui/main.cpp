// Zwack Pliff: reads the command line, then opens the main window on its
// title screen and runs it until Quit or the close box ends the program.

#include "game/system_clock.h"
#include "game/uniform_random.h"
#include "ui/command_line.h"
#include "ui/computer_opponent.h"
#include "ui/main_window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// While Qt starts up, an X display it cannot reach makes it log a warning
// and abort with lines of advice about plugins; one line and exit status 1
// say it better.
QtMessageHandler qt_message_handler = nullptr;
std::optional<std::string> unreachable_display;

void report_unreachable_display(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!unreachable_display)
        unreachable_display = ui::unreachable_display_line(context.category ? context.category : "",
                                                           message.toStdString());
    if (!unreachable_display) {
        qt_message_handler(type, context, message);
        return;
    }
    if (type == QtFatalMsg) {
        std::fputs(unreachable_display->c_str(), stderr);
        std::_Exit(ui::exit_no_display);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ui::Start start = ui::read_command_line(
        args, {environment("QT_QPA_PLATFORM"), environment("DISPLAY"), environment("WAYLAND_DISPLAY")});
    if (const auto* exit = std::get_if<ui::Exit>(&start)) {
        std::fputs(exit->text.c_str(), exit->status == 0 ? stdout : stderr);
        return exit->status;
    }
    const ui::Options options = std::get<ui::Options>(start);

    // A platform named in QT_QPA_PLATFORM is Qt's business, failures and all.
    if (environment("QT_QPA_PLATFORM").empty())
        qt_message_handler = qInstallMessageHandler(report_unreachable_display);
    QApplication app(argc, argv);
    if (qt_message_handler)
        qInstallMessageHandler(qt_message_handler);

    // The application's title, for message boxes without one of their own.
    // Set as the name, not the display name, which the platform would append
    // to the window's caption.
    QApplication::setApplicationName("Zwack Pliff");
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.zwackpliff.ZwackPliff");

    game::UniformRandom random;
    game::SystemClock clock;
    ui::MainWindow form(random, clock);
    std::optional<ui::ComputerOpponent> computer;
    if (options.computer != ui::ComputerSides::none)
        computer.emplace(form, options.computer, options.skill, std::random_device{}());
    form.show();
    form.centre_on_screen();
    return QApplication::exec();
}
