// Where the game's start-up goes, phase by phase, beside the bare window
// built the same way in the same program (so both pay the same loading):
// the application object, building the window, and showing it up to its
// first frame painted. The game's phases start as the game does, with
// fontconfig read on a thread of its own during the first (FontWarmUp).
//
//   startup_phases [--bare]
//
// Prints one line: app_ms=... build_ms=... first_paint_ms=...

#include "bare_main_window.h"
#include "game/system_clock.h"
#include "game/uniform_random.h"
#include "ui/font_warm_up.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Notes when the first paint of the window's client area has been done.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& client) { client.installEventFilter(this); }
    bool done = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            done = true;
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    QElapsedTimer timer;
    timer.start();
    std::optional<ui::FontWarmUp> fonts;
    if (!bare)
        fonts.emplace();
    QApplication app(argc, argv);
    if (fonts)
        fonts->wait();
    const double app_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    game::UniformRandom random;
    game::SystemClock clock;
    game::RandomRounds rounds(random, clock);
    std::unique_ptr<QMainWindow> window;
    timer.restart();
    if (bare)
        window = make_bare_window();
    else
        window = std::make_unique<ui::MainWindow>(rounds, clock);
    const double build_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    FirstPaint paint(*window->centralWidget());
    timer.restart();
    window->show();
    while (!paint.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The frame is on screen once the backing store has been flushed.
    QCoreApplication::processEvents();
    const double paint_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("app_ms=%.2f build_ms=%.2f first_paint_ms=%.2f\n", app_ms, build_ms, paint_ms);
    return 0;
}
