// The pace of a real shot: the game's window, on whatever display Qt is
// given, fires green's 253-step shot (angle 20, velocity 50, wind 20 to the
// right: 253 steps) over a battlefield it cannot strike, again and again, and
// times every step, the whole flight and the explosion pause that follows,
// in wall time and in CPU time.
//
//   shot_pace [--shots N] [--free]
//
// --free flies without the window's pace, as fast as a step can be done: what
// one step (impact test, sprite moves, repaint) costs. Prints one JSON object.

#include "bench/battlefields.h"
#include "bench/moment.h"
#include "bench/scripted_draws.h"
#include "game/system_clock.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Moment;

using game::Control;

// Every step moves the ball 30 twips to the right, two whole pixels: each
// change of its x is one step, seen the moment the flight makes it.
class ShotWatch final : public QObject {
public:
    ShotWatch(QWidget& ball, QWidget& explo) : m_ball(ball), m_explo(explo)
    {
        ball.installEventFilter(this);
        explo.installEventFilter(this);
    }

    void clear()
    {
        steps.clear();
        frames.clear();
        shown = hidden = explo_shown = explo_hidden = {};
        m_last_x = -1;
    }

    std::vector<Moment> steps;
    // Each time the ball is painted while in flight: a frame of the flight.
    std::vector<Moment> frames;
    Moment shown, hidden, explo_shown, explo_hidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const Moment t = Moment::now();
        if (watched == &m_ball) {
            if (event->type() == QEvent::Show) {
                shown = t;
                m_last_x = m_ball.x();
            } else if (event->type() == QEvent::Hide) {
                hidden = t;
            } else if (event->type() == QEvent::Paint) {
                frames.push_back(t);
            } else if (event->type() == QEvent::Move && m_ball.isVisible() && m_ball.x() != m_last_x) {
                m_last_x = m_ball.x();
                steps.push_back(t);
            }
        } else if (watched == &m_explo) {
            if (event->type() == QEvent::Show)
                explo_shown = t;
            else if (event->type() == QEvent::Hide)
                explo_hidden = t;
        }
        return false;
    }

private:
    QWidget& m_ball;
    QWidget& m_explo;
    int m_last_x = -1;
};

struct ShotFigures {
    int steps = 0;
    double flight_ms = 0;      // from the ball shown to the ball hidden
    double flight_cpu_ms = 0;
    double worst_late_ms = 0;  // the longest gap between two steps, less 4 ms
    double worst_drift_ms = 0; // the furthest any step fell behind 4 ms a step
    double worst_step_cpu_ms = 0;
    double pause_ms = 0;
    double pause_cpu_ms = 0;
    int frames = 0;            // paints of the ball in flight
    double worst_frame_gap_ms = 0;
    int most_steps_per_frame = 0;
    // Each step after the first: how late it came (its gap less 4 ms) and
    // its CPU time, for the benchmark's percentiles over all shots.
    std::vector<double> step_late_ms;
    std::vector<double> step_cpu_ms;
};

void print_list(const char* name, const std::vector<double>& values)
{
    std::printf(", \"%s\": [", name);
    for (std::size_t k = 0; k < values.size(); ++k)
        std::printf("%s%.3f", k == 0 ? "" : ", ", values[k]);
    std::printf("]");
}

ShotFigures figures_of(const ShotWatch& w)
{
    constexpr double step_ms = 4;
    ShotFigures f;
    f.steps = static_cast<int>(w.steps.size());
    f.flight_ms = w.hidden.wall - w.shown.wall;
    f.flight_cpu_ms = w.hidden.cpu - w.shown.cpu;
    for (std::size_t k = 1; k < w.steps.size(); ++k) {
        f.step_late_ms.push_back(w.steps[k].wall - w.steps[k - 1].wall - step_ms);
        f.step_cpu_ms.push_back(w.steps[k].cpu - w.steps[k - 1].cpu);
        f.worst_late_ms = std::max(f.worst_late_ms, f.step_late_ms.back());
        f.worst_drift_ms = std::max(f.worst_drift_ms,
                                    w.steps[k].wall - w.steps[0].wall - static_cast<double>(k) * step_ms);
        f.worst_step_cpu_ms = std::max(f.worst_step_cpu_ms, f.step_cpu_ms.back());
    }
    f.frames = static_cast<int>(w.frames.size());
    std::size_t step = 0;
    for (std::size_t k = 0; k < w.frames.size(); ++k) {
        if (k > 0)
            f.worst_frame_gap_ms = std::max(f.worst_frame_gap_ms, w.frames[k].wall - w.frames[k - 1].wall);
        // The steps made since the frame before: what this frame moves the ball by.
        int made = 0;
        for (; step < w.steps.size() && w.steps[step].wall <= w.frames[k].wall; ++step)
            ++made;
        f.most_steps_per_frame = std::max(f.most_steps_per_frame, made);
    }
    f.pause_ms = w.explo_hidden.wall - w.explo_shown.wall;
    f.pause_cpu_ms = w.explo_hidden.cpu - w.explo_shown.cpu;
    return f;
}

void idle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

} // namespace

int main(int argc, char* argv[])
{
    int shots = 10;
    ui::Pace pace = ui::Pace::steady;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--free") == 0)
            pace = ui::Pace::free;
        else if (std::strcmp(argv[a], "--shots") == 0 && a + 1 < argc)
            shots = std::max(1, std::atoi(argv[++a]));
    }
    QApplication app(argc, argv);

    bench::ScriptedDraws draws{bench::example_shot_battlefield()};
    game::SystemClock clock;
    game::RandomRounds rounds(draws, clock);
    ui::MainWindow main_window(rounds, clock, pace);
    main_window.show();
    main_window.centre_on_screen();
    while (main_window.windowHandle() == nullptr || !main_window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    idle(300);

    ShotWatch watch(*main_window.control(Control::ball), *main_window.control(Control::explosion));
    auto* fire = qobject_cast<QPushButton*>(main_window.control(Control::green_fire));
    std::vector<ShotFigures> all;
    // The shot runs from the event loop, as in the game; this loop ends
    // with it.
    QEventLoop shot_loop;
    main_window.shot_timer().after_step = [&] {
        if (main_window.game().waiting() == game::Waiting::move)
            shot_loop.quit();
    };
    for (int s = 0; s < shots; ++s) {
        // A new round on the same battlefield, green to shoot, the entries
        // at their start values: the 253-step shot.
        main_window.game().start_match();
        idle(300);
        watch.clear();
        fire->click();
        if (main_window.game().waiting() != game::Waiting::move)
            shot_loop.exec();
        all.push_back(figures_of(watch));
        idle(200);
    }

    std::printf("{\"pace\": \"%s\", \"nominal_steps\": %d, \"shots\": [", pace == ui::Pace::free ? "free" : "steady",
                bench::example_shot_steps);
    for (std::size_t s = 0; s < all.size(); ++s) {
        const ShotFigures& f = all[s];
        std::printf("%s{\"steps\": %d, \"flight_ms\": %.3f, \"flight_cpu_ms\": %.3f, \"worst_late_ms\": %.3f, "
                    "\"worst_drift_ms\": %.3f, \"worst_step_cpu_ms\": %.3f, \"pause_ms\": %.3f, \"pause_cpu_ms\": %.3f, "
                    "\"frames\": %d, \"worst_frame_gap_ms\": %.3f, \"most_steps_per_frame\": %d",
                    s == 0 ? "" : ", ", f.steps, f.flight_ms, f.flight_cpu_ms, f.worst_late_ms, f.worst_drift_ms,
                    f.worst_step_cpu_ms, f.pause_ms, f.pause_cpu_ms, f.frames, f.worst_frame_gap_ms,
                    f.most_steps_per_frame);
        print_list("step_late_ms", f.step_late_ms);
        print_list("step_cpu_ms", f.step_cpu_ms);
        std::printf("}");
    }
    std::printf("]}\n");
    return 0;
}
