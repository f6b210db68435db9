#pragma once
// The floor the toolkit allows: a main window with a menu bar of one menu
// over an 800 x 600 sky-coloured client area, and nothing else. Built the
// same way by the bare program and by the start-up phase timer.

#include <QAction>
#include <QColor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QWidget>

#include <memory>

inline std::unique_ptr<QMainWindow> make_bare_window()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle("bare window");
    window->menuBar()->addMenu("&Game")->addAction("&Quit");
    auto* client = new QWidget;
    client->setFixedSize(800, 600);
    client->setAutoFillBackground(true);
    QPalette sky = client->palette();
    sky.setColor(QPalette::Window, QColor(0, 255, 255));
    client->setPalette(sky);
    window->setCentralWidget(client);
    return window;
}
