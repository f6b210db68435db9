// Thousands of shots through the real window, with whatever a player might
// type into the entry boxes, over many rounds: every shot ends, the turn
// passes, and after the first hundred shots the process's resident memory
// stays where it was.
//
//   soak_shots [--shots N] [--seed S]
//
// A New from the menu now and then lands between two steps of a flight and
// ends it there, and sometimes a quick player fires the new round's panel in
// that same instant, which starts the new round's own shot. Figures are
// printed for the record.

#include "soak_support.h"
#include "ui/main_window.h"
#include "ui/widget_window.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using game::Control;

// Memory may settle during the first shots (caches, the surface's first
// paints); from then on it must stay within this.
constexpr int warm_up_shots = 100;
constexpr long growth_limit_kilobytes = 2048;
// A shot takes milliseconds; one still running after this has hung.
constexpr int shot_watchdog_ms = 60'000;

struct Options {
    int shots = 3000;
    unsigned seed = 2211;
};

Options parse(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--shots")
            options.shots = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--seed")
            options.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    return options;
}

[[noreturn]] void fail(int shot, const std::string& what)
{
    std::fprintf(stderr, "soak: shot %d: %s\n", shot, what.c_str());
    std::exit(1);
}

// What a player might leave in a box: sound entries, the edges of the
// checks, things that are no numbers, and plain garbage.
class Entries {
public:
    explicit Entries(unsigned seed) : m_rng(seed) {}

    // The text, and whether it can be typed key by key (printable ASCII).
    std::pair<QString, bool> next(bool angle)
    {
        switch (below(10)) {
        case 0: case 1: case 2: case 3:
            return {sound(angle), true};
        case 4:
            return {QString::fromUtf8(pick(edges)), true};
        case 5:
            return {QString::fromUtf8(pick(junk)), false};
        case 6: case 7:
            return {printable(below(31)), true};
        case 8:
            return {any_characters(below(61)), false};
        default:
            return {long_text(), false};
        }
    }

    int below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

private:
    static constexpr std::array<const char*, 12> edges{
        "19", "20", "90", "90.5", "", "4.9", "5", "20.0", "9e1", "2E1", "89.99999999", "5.000000001"};
    static constexpr std::array<const char*, 24> junk{
        "abc", "45abc", "4 5", " 45 ", "\t60", "1e", "+", "-", "--5", ".", "5.", "1e308",
        "1e400", "-1e400", "1e-400", "0x10", "NaN", "inf", "1,5", "\xd9\xa4\xd9\xa5",
        "\xef\xbc\x94\xef\xbc\x95", "\xf0\x9f\x98\x80", "4\n5", "1e99999999999999999999"};

    template <std::size_t N>
    const char* pick(const std::array<const char*, N>& table)
    {
        return table[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

    QString sound(bool angle)
    {
        if (angle)
            return QString::number(20 + below(71)) + (below(3) == 0 ? "." + QString::number(below(10)) : "");
        return QString::number(5 + below(120)) + (below(3) == 0 ? "." + QString::number(below(100)) : "");
    }

    QString printable(int length)
    {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(' ' + below(95));
        return text;
    }

    // Control characters and a fixed set from across Unicode: other
    // scripts' digits, marks that combine or turn the writing direction,
    // non-characters, emoji. A fixed set, because every new script loads
    // fallback fonts and glyphs, which Qt keeps for the program's life:
    // the warm-up shots meet them all.
    QString any_characters(int length)
    {
        static constexpr std::array<char32_t, 36> pool{
            0x00E9, 0x00DF, 0x00B2, 0x00BD, 0x0394, 0x0436, 0x0665, 0x06F5, 0x0969, 0x0E53, 0x1040,
            0x2028, 0x202E, 0x200D, 0x0301, 0x2212, 0x2009, 0x00A0, 0x3000, 0x4E94, 0xFF15, 0xFF0E,
            0xFEFF, 0xFFFD, 0xFFFF, 0xE000, 0x1F600, 0x1D7D8, 0x10FFFF, 0x2160, 0x221E, 0x00B7,
            0x066B, 0x0660, 0x2070, 0x207B};
        QString text;
        for (int i = 0; i < length; ++i) {
            const char32_t c = below(4) == 0 ? static_cast<char32_t>(below(32))
                                             : pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
            text += QString::fromUcs4(&c, 1);
        }
        return text;
    }

    QString long_text()
    {
        QString text = below(2) == 0 ? "4" : "";
        const int length = 100 + below(5000);
        while (text.size() < length)
            text += below(2) == 0 ? QString("9") : QString("0.5e");
        return text;
    }

    std::mt19937 m_rng;
};

struct Figures {
    int won = 0;
    int cratered = 0;
    int new_in_flight = 0;
    long baseline_kb = 0;
    long peak_kb = 0;
    long last_kb = 0;
};

class Soak {
public:
    explicit Soak(const Options& options)
        : m_options(options), m_clock(1000), m_rounds(m_random, m_clock), m_main_window(m_rounds, m_clock, ui::Pace::free),
          m_entries(options.seed)
    {
        // A won round's box must not wait for a click.
        m_main_window.widget_window().set_message_handler([this](const QString&, const QString&) { ++m_boxes; });
        m_new = m_main_window.findChild<QAction*>("m_new");
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(shot_watchdog_ms);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] { fail(m_shot, "did not end"); });
    }

    int run()
    {
        if (m_new == nullptr)
            fail(0, "the window has no New command");
        m_main_window.show();
        // A key on the title screen starts the first round.
        QTest::keyClick(&m_main_window, Qt::Key_Space);
        if (m_random.rounds() != 1)
            fail(0, "the title screen did not start a round");

        for (m_shot = 1; m_shot <= m_options.shots; ++m_shot) {
            shoot();
            record_memory();
        }
        return report();
    }

private:
    bool greens_turn() { return m_main_window.game().round().turn == game::Side::green; }

    void type_into(Control box, bool angle)
    {
        auto* edit = static_cast<QLineEdit*>(m_main_window.control(box));
        const auto [text, typeable] = m_entries.next(angle);
        edit->clear();
        if (typeable && m_entries.below(2) == 0)
            QTest::keyClicks(edit, text);
        else
            edit->setText(text);
    }

    // Fires the panel whose turn it is, as a player would: Enter in one of
    // its boxes or a click on its button.
    void fire()
    {
        const bool green = greens_turn();
        const Control angle = green ? Control::green_angle : Control::red_angle;
        const Control velocity = green ? Control::green_velocity : Control::red_velocity;
        const Control button = green ? Control::green_fire : Control::red_fire;
        for (Control c : {angle, velocity, button})
            if (!m_main_window.control(c)->isVisible() || !m_main_window.control(c)->isEnabled())
                fail(m_shot, "the panel whose turn it is takes no input");
        type_into(angle, true);
        type_into(velocity, false);
        switch (m_entries.below(3)) {
        case 0: QTest::keyClick(m_main_window.control(angle), Qt::Key_Return); break;
        case 1: QTest::keyClick(m_main_window.control(velocity), Qt::Key_Return); break;
        default: QTest::mouseClick(m_main_window.control(button), Qt::LeftButton); break;
        }
    }

    // What a shot is judged against once it has ended.
    struct Before {
        game::Terrain terrain;
        bool green = false;
        int boxes = 0;
        int rounds = 0;
    };

    Before before_a_shot()
    {
        return {m_main_window.game().round().battlefield.terrain, greens_turn(), m_boxes, m_random.rounds()};
    }

    // The shot runs on the window's shot timer: the event loop runs until
    // the game waits for a move again.
    void wait_for_rest()
    {
        while (m_main_window.game().waiting() == game::Waiting::step)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (m_main_window.game().waiting() != game::Waiting::move)
            fail(m_shot, "the game waits for no move after the shot");
    }

    void shoot()
    {
        Before before = before_a_shot();

        // Now and then New arrives between the flight's first steps, and now
        // and then the new round's panel is fired there too, which starts
        // the new round's first shot.
        const int event = m_entries.below(100);
        bool event_ran = false;
        bool zeroed = false;
        if (event < 2) {
            QTimer::singleShot(0, &m_main_window, [this, event, &event_ran, &zeroed, &before] {
                event_ran = true;
                if (m_main_window.game().waiting() != game::Waiting::step)
                    fail(m_shot, "the menu came after the shot");
                m_new->trigger();
                zeroed = score(Control::green_score) == "0" && score(Control::red_score) == "0";
                if (event == 1) {
                    before = before_a_shot();
                    fire();
                }
            });
        }
        m_watchdog.start();
        fire();
        wait_for_rest();
        m_watchdog.stop();
        if (event < 2 && !event_ran)
            fail(m_shot, "the flight never gave way to the menu");

        check_at_rest();
        if (event_ran) {
            if (!zeroed)
                fail(m_shot, "the scores are not 0 after New");
            ++m_figures.new_in_flight;
            if (event == 0) {
                if (m_boxes != before.boxes)
                    fail(m_shot, "a New in flight was followed by a won round");
                return;
            }
        }
        const bool won = m_boxes != before.boxes;
        if (won && (m_boxes != before.boxes + 1 || m_random.rounds() != before.rounds + 1))
            fail(m_shot, "one shot won more than one round");
        const bool green_next = won ? m_random.starting_side() != game::Side::green : !before.green;
        if (greens_turn() != green_next)
            fail(m_shot, "the turn did not pass");
        if (won) {
            ++m_figures.won;
        } else {
            if (m_main_window.game().round().battlefield.terrain != before.terrain)
                ++m_figures.cratered;
        }
    }

    [[nodiscard]] bool shown(Control c) const { return !m_main_window.control(c)->isHidden(); }
    [[nodiscard]] QString score(Control c) const { return static_cast<QLineEdit*>(m_main_window.control(c))->text(); }

    // After a shot that passed the turn, or after a New that ended one.
    void check_at_rest()
    {
        if (m_main_window.game().state().shot_in_flight)
            fail(m_shot, "a shot still marked as running");
        const std::size_t points = m_main_window.game().round().battlefield.terrain.points.size();
        if (points < 68 || points > 267)
            fail(m_shot, "a battlefield outside 68..267 points");
        if (shown(Control::ball) || shown(Control::explosion) || shown(Control::blast))
            fail(m_shot, "ball, explosion or blast left shown");
        if (shown(Control::green_panel) != greens_turn() || shown(Control::red_panel) == greens_turn())
            fail(m_shot, "the panel shown is not the one whose turn it is");
    }

    void record_memory()
    {
        const long now = soak::resident_kilobytes();
        m_figures.last_kb = now;
        if (m_shot == warm_up_shots)
            m_figures.baseline_kb = m_figures.peak_kb = now;
        if (m_shot > warm_up_shots)
            m_figures.peak_kb = std::max(m_figures.peak_kb, now);
        if (m_shot % 500 == 0)
            std::printf("soak: after %d shots VmRSS %ld kB, %d rounds\n", m_shot, now, m_random.rounds());
    }

    int report()
    {
        const Figures& f = m_figures;
        std::printf("soak: %d shots, %d rounds, %d rounds won, %d shots cratered the slope, %d New in flight\n",
                    m_options.shots, m_random.rounds(), f.won, f.cratered, f.new_in_flight);
        if (m_options.shots <= warm_up_shots) {
            std::printf("soak: VmRSS %ld kB at the end; too few shots to judge growth\n", f.last_kb);
            return 0;
        }
        const long growth = f.peak_kb - f.baseline_kb;
        std::printf("soak: VmRSS after %d shots %ld kB, peak after that %ld kB, at the end %ld kB: growth %ld kB"
                    " (limit %ld kB)\n",
                    warm_up_shots, f.baseline_kb, f.peak_kb, f.last_kb, growth, growth_limit_kilobytes);
        if (!soak::memory_figures_meaningful()) {
            std::printf("soak: sanitizer build: growth not judged, LeakSanitizer watches leaks\n");
            return 0;
        }
        if (f.baseline_kb <= 0 || growth > growth_limit_kilobytes) {
            std::fprintf(stderr, "soak: resident memory grew by %ld kB\n", growth);
            return 1;
        }
        return 0;
    }

    Options m_options;
    soak::RoundRandom m_random;
    soak::RunClock m_clock;
    game::RandomRounds m_rounds;
    ui::MainWindow m_main_window;
    Entries m_entries;
    QAction* m_new = nullptr;
    QTimer m_watchdog;
    int m_boxes = 0;
    int m_shot = 0;
    Figures m_figures;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zwack Pliff");
    const Options options = parse(argc, argv);
    Soak soak(options);
    return soak.run();
}
