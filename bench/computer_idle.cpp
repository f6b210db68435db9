// The CPU the computer at the keyboard uses while it waits and types: the
// game's window on whatever display Qt is given, the computer playing both
// sides on the largest battlefield, every turn timed from its panel coming
// up (its thinking starts) until the Enter that fires, in wall time and in
// CPU time of the whole process. Flights, explosion pauses and the round's
// message are left out.
//
//   computer_idle [--turns N]
//
// Prints one JSON object.

#include "bench/battlefields.h"
#include "bench/moment.h"
#include "game/system_clock.h"
#include "ui/computer_opponent.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using bench::Moment;

using game::Control;
using game::Side;

struct Turn {
    Side side = Side::green;
    Moment start;
    Moment enter;
    int keys = 0; // text changes of the side's boxes: the keys it typed
};

// A side's panel shown starts its turn; the Return key reaching its velocity
// box ends it, before the shot runs. This filter is installed after the
// computer's own, so it sees the Return first.
class TurnWatch final : public QObject {
public:
    TurnWatch(ui::MainWindow& main_window, int turns) : m_main_window(main_window), m_wanted(turns)
    {
        for (Side side : {Side::green, Side::red}) {
            const game::SideControls own = game::controls_of(side);
            main_window.control(own.panel)->installEventFilter(this);
            main_window.control(own.velocity)->installEventFilter(this);
            for (Control c : {own.angle, own.velocity})
                QObject::connect(static_cast<QLineEdit*>(main_window.control(c)), &QLineEdit::textChanged, this,
                                 [this, side] {
                                     if (m_open && m_open->side == side)
                                         ++m_open->keys;
                                 });
        }
    }

    [[nodiscard]] const std::vector<Turn>& turns() const { return m_turns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (static_cast<int>(m_turns.size()) >= m_wanted)
            return false;
        for (Side side : {Side::green, Side::red}) {
            const game::SideControls own = game::controls_of(side);
            if (watched == m_main_window.control(own.panel) && event->type() == QEvent::Show) {
                m_open = Turn{side, Moment::now(), {}, 0};
            } else if (watched == m_main_window.control(own.velocity) && event->type() == QEvent::KeyPress
                       && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return && m_open
                       && m_open->side == side) {
                m_open->enter = Moment::now();
                m_turns.push_back(*m_open);
                m_open.reset();
                if (static_cast<int>(m_turns.size()) == m_wanted)
                    QCoreApplication::quit(); // its shot is not timed
            }
        }
        return false;
    }

private:
    ui::MainWindow& m_main_window;
    int m_wanted;
    std::optional<Turn> m_open;
    std::vector<Turn> m_turns;
};

} // namespace

int main(int argc, char* argv[])
{
    int turns = 10;
    for (int a = 1; a < argc; ++a)
        if (std::strcmp(argv[a], "--turns") == 0 && a + 1 < argc)
            turns = std::max(1, std::atoi(argv[++a]));
    QApplication app(argc, argv);

    bench::ScriptedDraws draws{bench::largest_battlefield()};
    game::SystemClock clock;
    game::RandomRounds rounds(draws, clock);
    ui::MainWindow main_window(rounds, clock);
    ui::ComputerOpponent computer(main_window, ui::ComputerSides::both, game::default_skill, 7u);
    TurnWatch watch(main_window, turns);
    main_window.show();
    main_window.centre_on_screen();
    while (main_window.windowHandle() == nullptr || !main_window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    main_window.game().start_match();
    QApplication::exec();

    // The ranges its pace draws from, in milliseconds.
    const ui::PaceRanges& pace = ui::person_pace;
    const auto span = [](ui::Span s) { return std::array<long long, 2>{s.shortest.count(), s.longest.count()}; };
    const auto think = span(pace.think_fresh);
    const auto keys = span(pace.key_gap);
    const auto boxes = span(pace.between_boxes);
    std::printf("{\"think_fresh_ms\": [%lld, %lld], \"key_gap_ms\": [%lld, %lld], \"between_boxes_ms\": [%lld, %lld], "
                "\"turns\": [",
                think[0], think[1], keys[0], keys[1], boxes[0], boxes[1]);
    const std::vector<Turn>& all = watch.turns();
    for (std::size_t t = 0; t < all.size(); ++t) {
        const Turn& turn = all[t];
        std::printf("%s{\"side\": \"%s\", \"wall_ms\": %.3f, \"cpu_ms\": %.3f, \"keys\": %d}", t == 0 ? "" : ", ",
                    turn.side == Side::green ? "green" : "red", turn.enter.wall - turn.start.wall,
                    turn.enter.cpu - turn.start.cpu, turn.keys);
    }
    std::printf("]}\n");
    return 0;
}
