// Zwack Pliff: opens the main window on its title screen and runs it until
// Quit or the close box ends the program. No command line is read.

#include "game/system_clock.h"
#include "game/uniform_random.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The application's title, for message boxes without one of their own.
    // Set as the name, not the display name, which the platform would append
    // to the window's caption.
    QApplication::setApplicationName("Zwack Pliff");
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.zwackpliff.ZwackPliff");

    game::UniformRandom random;
    game::SystemClock clock;
    ui::MainWindow form(random, clock);
    form.show();
    form.centre_on_screen();
    return QApplication::exec();
}
