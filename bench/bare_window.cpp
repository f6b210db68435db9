// The floor the toolkit allows: a main window with a menu bar of one menu
// over an 800 x 600 sky-coloured client area, and nothing else. The app
// benchmark starts it beside the game.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle("bare window");
    QMenu* menu = window.menuBar()->addMenu("&Game");
    QObject::connect(menu->addAction("&Quit"), &QAction::triggered, &app, &QApplication::quit);

    auto* client = new QWidget;
    client->setFixedSize(800, 600);
    client->setAutoFillBackground(true);
    QPalette sky = client->palette();
    sky.setColor(QPalette::Window, QColor(0, 255, 255));
    client->setPalette(sky);
    window.setCentralWidget(client);

    window.show();
    window.setFixedSize(window.size());
    // Centred, as the game opens.
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    return QApplication::exec();
}
