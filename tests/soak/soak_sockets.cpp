// The sockets behind the Network submenu under another program's storms:
// thousands of connection attempts while Host... is chosen again and again,
// long floods into the listening and into the connecting socket, and a flood
// while shots are flying. The game stays as it was (shots aside), every shot
// still ends and passes the turn, and memory and open descriptors stay
// bounded. Figures are printed for the record.

#include "soak_support.h"
#include "ui/main_window.h"
#include "ui/widget_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using game::Control;

constexpr int connection_attempts = 3000;
constexpr int idle_flood_megabytes = 512;
constexpr int shot_flood_megabytes = 256;
constexpr int connecting_flood_megabytes = 256;
// What a flood may add to resident memory while it lasts: the sockets
// drain into a fixed buffer, so a flood of any length costs this at most.
constexpr long flood_growth_limit_kilobytes = 4096;
// The listening socket and the one connection it carries.
constexpr int descriptors_allowed_above_start = 2;
constexpr int storm_limit_ms = 250'000;
// The longest a shot may take at the window's free pace before the run fails.
constexpr int shot_limit_ms = 60'000;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "soak: %s\n", what.c_str());
    std::exit(1);
}

// Everything of the game that a socket might disturb: the state (but
// `hosting`, which Host... and Connect... set), the game's record of sprite
// places, and every control's text, visibility and place on the screen.
struct Snapshot {
    game::GameState state;
    game::Round round;
    std::array<game::TwipPoint, game::control_count> places{};
    std::array<std::string, game::control_count> texts;
    std::array<bool, game::control_count> shown{};
    std::array<QPoint, game::control_count> pixels{};

    static Snapshot of(ui::MainWindow& main_window)
    {
        Snapshot s{main_window.game().state(), main_window.game().round(), {}, {}, {}, {}};
        for (int i = 0; i < game::control_count; ++i) {
            const auto c = static_cast<Control>(i);
            const auto at = static_cast<std::size_t>(i);
            s.places[at] = main_window.game().place(c);
            s.texts[at] = main_window.widget_window().text(c);
            s.shown[at] = !main_window.control(c)->isHidden();
            s.pixels[at] = main_window.control(c)->pos();
        }
        return s;
    }

    bool operator==(const Snapshot& o) const
    {
        const game::Battlefield& a = round.battlefield;
        const game::Battlefield& b = o.round.battlefield;
        return a.wind == b.wind && a.sky == b.sky && a.cannons == b.cannons && a.terrain == b.terrain
            && a.ground == b.ground && round.turn == o.round.turn && round.number == o.round.number
            && round.last_landing == o.round.last_landing
            && state.round_started == o.state.round_started && state.shot_in_flight == o.state.shot_in_flight
            && places == o.places && texts == o.texts && shown == o.shown && pixels == o.pixels;
    }
};

class Storms {
public:
    Storms() : m_clock(2000), m_rounds(m_random, m_clock), m_main_window(m_rounds, m_clock, ui::Pace::free)
    {
        m_main_window.widget_window().set_message_handler([](const QString&, const QString&) {});
        m_host = m_main_window.findChild<QAction*>("host");
        m_connect = m_main_window.findChild<QAction*>("connect");
    }

    int run()
    {
        if (m_host == nullptr || m_connect == nullptr)
            fail("the window has no Host... or Connect...");
        m_main_window.show();
        QTest::keyClick(&m_main_window, Qt::Key_Space);
        settle();
        m_start_descriptors = soak::open_descriptors();
        std::printf("soak: at start VmRSS %ld kB, %d descriptors\n", soak::resident_kilobytes(), m_start_descriptors);

        connection_storm();
        flood_into_listener();
        flood_during_shots();
        flood_into_connector();
        return m_failed ? 1 : 0;
    }

private:
    // Lets pending socket events run out.
    void settle() { QTest::qWait(300); }

    // Runs the storm program to its end while the event loop runs, calling
    // `meanwhile` between turns of the loop.
    template <typename Meanwhile>
    long storm(const QStringList& arguments, Meanwhile&& meanwhile, const char* wait_for_line = nullptr)
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(PYTHON, QStringList{SOCKET_STORM} + arguments);
        if (!program.waitForStarted(10'000))
            fail("the storm program did not start");
        if (wait_for_line != nullptr) {
            QElapsedTimer waited;
            waited.start();
            while (!program.canReadLine() && waited.elapsed() < 10'000)
                program.waitForReadyRead(100);
            if (program.readLine().trimmed() != wait_for_line)
                fail("the storm program did not get ready");
        }
        long peak = soak::resident_kilobytes();
        QElapsedTimer clock;
        clock.start();
        while (program.state() != QProcess::NotRunning) {
            if (clock.elapsed() > storm_limit_ms)
                fail("the storm program did not finish");
            meanwhile();
            QTest::qWait(5);
            peak = std::max(peak, soak::resident_kilobytes());
        }
        const QString figures = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
        std::printf("soak:   %s: %s\n", qPrintable(arguments.join(' ')), qPrintable(figures));
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            fail("the storm program failed");
        return peak;
    }

    void check_unchanged(const Snapshot& before, const char* storm_name)
    {
        settle();
        if (!(Snapshot::of(m_main_window) == before)) {
            std::fprintf(stderr, "soak: %s changed the game\n", storm_name);
            m_failed = true;
        }
    }

    void check_descriptors(const char* storm_name)
    {
        settle();
        const int now = soak::open_descriptors();
        std::printf("soak:   descriptors after %s: %d (at start %d)\n", storm_name, now, m_start_descriptors);
        if (now > m_start_descriptors + descriptors_allowed_above_start) {
            std::fprintf(stderr, "soak: %s left descriptors open\n", storm_name);
            m_failed = true;
        }
    }

    void check_growth(long before, long peak, const char* storm_name)
    {
        const long growth = peak - before;
        std::printf("soak:   VmRSS before %s %ld kB, peak during it %ld kB: growth %ld kB (limit %ld kB)\n",
                    storm_name, before, peak, growth, flood_growth_limit_kilobytes);
        if (!soak::memory_figures_meaningful())
            return;
        if (growth > flood_growth_limit_kilobytes) {
            std::fprintf(stderr, "soak: %s grew resident memory by %ld kB\n", storm_name, growth);
            m_failed = true;
        }
    }

    void connection_storm()
    {
        std::printf("soak: %d connection attempts while Host... is chosen again and again\n", connection_attempts);
        const Snapshot before = Snapshot::of(m_main_window);
        const long rss = soak::resident_kilobytes();
        // ListenSocket stops listening at each accepted connection and closes
        // when that peer hangs up; choosing Host... again opens it anew.
        QTimer again;
        QObject::connect(&again, &QTimer::timeout, m_host, &QAction::trigger);
        again.start(2);
        m_host->trigger();
        const long peak = storm({"connections", "2211", QString::number(connection_attempts)}, [] {});
        again.stop();
        check_unchanged(before, "the connection storm");
        check_descriptors("the connection storm");
        check_growth(rss, peak, "the connection storm");
    }

    void flood_into_listener()
    {
        std::printf("soak: %d MB into ListenSocket while the game waits\n", idle_flood_megabytes);
        settle();
        m_host->trigger();
        const Snapshot before = Snapshot::of(m_main_window);
        const long rss = soak::resident_kilobytes();
        const long peak = storm({"flood", "2211", QString::number(idle_flood_megabytes)}, [] {});
        check_unchanged(before, "the flood into ListenSocket");
        check_descriptors("the flood into ListenSocket");
        check_growth(rss, peak, "the flood into ListenSocket");
    }

    void flood_during_shots()
    {
        std::printf("soak: %d MB into ListenSocket while shots fly\n", shot_flood_megabytes);
        settle();
        m_host->trigger();
        const long rss = soak::resident_kilobytes();
        int shots = 0;
        const long peak = storm({"flood", "2211", QString::number(shot_flood_megabytes)}, [&] {
            shoot(++shots);
        });
        std::printf("soak:   %d shots during the flood\n", shots);
        check_descriptors("the flood during shots");
        check_growth(rss, peak, "the flood during shots");
    }

    void flood_into_connector()
    {
        std::printf("soak: %d MB into ConnectSocket while the game waits\n", connecting_flood_megabytes);
        settle();
        const Snapshot before = Snapshot::of(m_main_window);
        const long rss = soak::resident_kilobytes();
        QTimer::singleShot(0, m_connect, &QAction::trigger);
        const long peak = storm({"listen-flood", "2211", QString::number(connecting_flood_megabytes)}, [] {}, "ready");
        check_unchanged(before, "the flood into ConnectSocket");
        check_descriptors("the flood into ConnectSocket");
        check_growth(rss, peak, "the flood into ConnectSocket");
    }

    // One shot of the side whose turn it is, played to its end; the data
    // arriving between its steps must change nothing of it.
    void shoot(int number)
    {
        const bool green = m_main_window.game().round().turn == game::Side::green;
        const int rounds = m_random.rounds();
        static constexpr std::array<const char*, 4> angles{"45", "60", "30", "x"};
        static constexpr std::array<const char*, 4> velocities{"55", "40", "70", "1e9"};
        const auto pick = static_cast<std::size_t>(number % 4);
        static_cast<QLineEdit*>(m_main_window.control(green ? Control::green_angle : Control::red_angle))->setText(angles[pick]);
        static_cast<QLineEdit*>(m_main_window.control(green ? Control::green_velocity : Control::red_velocity))
            ->setText(velocities[pick]);
        QTest::mouseClick(m_main_window.control(green ? Control::green_fire : Control::red_fire), Qt::LeftButton);
        const game::Game& game = m_main_window.game();
        if (!QTest::qWaitFor([&game] { return game.waiting() == game::Waiting::move; }, shot_limit_ms))
            fail("a shot during the flood did not end");
        const bool won = m_random.rounds() != rounds;
        const bool green_next = won ? m_random.starting_side() != game::Side::green : !green;
        if (m_main_window.game().state().shot_in_flight || (m_main_window.game().round().turn == game::Side::green) != green_next)
            fail("a shot during the flood did not end as it should");
    }

    soak::RoundRandom m_random;
    soak::RunClock m_clock;
    game::RandomRounds m_rounds;
    ui::MainWindow m_main_window;
    QAction* m_host = nullptr;
    QAction* m_connect = nullptr;
    int m_start_descriptors = 0;
    bool m_failed = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zwack Pliff");
    Storms storms;
    return storms.run();
}
