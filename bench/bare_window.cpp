// The bare window as a program of its own: the app benchmark starts it
// beside the game.

#include "bare_main_window.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    const auto window = make_bare_window();
    QAction* quit = window->menuBar()->actions().front()->menu()->actions().front();
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);

    window->show();
    window->setFixedSize(window->size());
    // Centred, as the game opens.
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.center() - window->rect().center());
    return QApplication::exec();
}
