// The computer at the keyboard of the real window: it thinks, then types its
// angle and velocity into its own boxes a character at a time and fires with
// Enter; the person's keys and clicks on its boxes change nothing; New in the
// middle of its typing starts a round it plays on in; the Credits box holds
// its move while open; playing both sides it closes a round's message itself.
//
// Every draw is 0.5: always the same battlefield, and red starts each round.

#include "ui/computer_opponent.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include "fake_clock.h"
#include "scripted_random.h"

#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

using game::Control;
using game::Side;

namespace {

// Every text a box shows, in order, with when it showed it.
class TextLog {
public:
    struct Entry {
        QString text;
        qint64 at_ms;
    };

    TextLog(QLineEdit& box, const QElapsedTimer& clock)
    {
        QObject::connect(&box, &QLineEdit::textChanged, &box,
                         [this, &clock](const QString& text) { m_entries.push_back({text, clock.elapsed()}); });
    }
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

// Whether `log` is `final` typed a character at a time: "8", "88".
bool typed_one_at_a_time(const std::vector<TextLog::Entry>& log, const QString& final)
{
    if (final.isEmpty() || log.size() != static_cast<std::size_t>(final.size()))
        return false;
    for (qsizetype i = 0; i < final.size(); ++i)
        if (log[static_cast<std::size_t>(i)].text != final.left(i + 1))
            return false;
    return true;
}

bool digits(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok && !text.isEmpty();
}

constexpr int generous_ms = 20000;

} // namespace

class ComputerOpponentTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        m_computer.reset();
        m_form.reset();
    }

    void types_then_fires();
    void ignores_the_person();
    void new_while_typing();
    void credits_hold_the_move();
    void closes_the_round_message_when_playing_both();

private:
    void open(ui::ComputerSides sides, int skill = game::default_skill);
    void start_round();
    [[nodiscard]] QLineEdit& box(Control c) const { return *static_cast<QLineEdit*>(m_form->control(c)); }
    [[nodiscard]] const game::GameState& state() const { return m_form->game().state(); }

    // Every draw 0.5: red starts every round.
    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    QElapsedTimer m_since_start;
    std::unique_ptr<ui::MainWindow> m_form;
    std::optional<ui::ComputerOpponent> m_computer;
};

void ComputerOpponentTest::open(ui::ComputerSides sides, int skill)
{
    m_form = std::make_unique<ui::MainWindow>(m_random, m_clock, ui::Pace::free);
    m_computer.emplace(*m_form, sides, skill, 7u);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void ComputerOpponentTest::start_round()
{
    auto* command = m_form->menuBar()->findChild<QAction*>("m_new");
    QVERIFY(command != nullptr);
    m_since_start.start();
    command->trigger();
    QCOMPARE(state().turn_side(), Side::red);
}

void ComputerOpponentTest::types_then_fires()
{
    open(ui::ComputerSides::red);
    TextLog angle(box(Control::red_angle), m_since_start);
    TextLog velocity(box(Control::red_velocity), m_since_start);
    start_round();
    QCOMPARE(box(Control::red_angle).text(), QString("20"));
    angle.clear();
    velocity.clear();

    QTRY_COMPARE_WITH_TIMEOUT(state().turn_side(), Side::green, generous_ms);
    QVERIFY(state().last_landing[static_cast<std::size_t>(Side::red)].has_value());

    // What the boxes hold now is what was typed, key by key, angle first.
    const QString typed_angle = box(Control::red_angle).text();
    const QString typed_velocity = box(Control::red_velocity).text();
    QVERIFY2(digits(typed_angle) && digits(typed_velocity), qPrintable(typed_angle + " " + typed_velocity));
    QVERIFY(typed_one_at_a_time(angle.entries(), typed_angle));
    QVERIFY(typed_one_at_a_time(velocity.entries(), typed_velocity));
    QVERIFY(angle.entries().back().at_ms <= velocity.entries().front().at_ms);
    // Nothing before the think time; a timer never fires early by more
    // than its coarseness.
    QVERIFY2(angle.entries().front().at_ms >= 500, qPrintable(QString::number(angle.entries().front().at_ms)));
    // Keys come at a person's pace, not all at once.
    QVERIFY(velocity.entries().back().at_ms - angle.entries().front().at_ms >= 80 * (typed_angle.size()
                                                                                     + typed_velocity.size() - 1));
}

void ComputerOpponentTest::ignores_the_person()
{
    open(ui::ComputerSides::red);
    start_round();
    QLineEdit& angle = box(Control::red_angle);
    QLineEdit& velocity = box(Control::red_velocity);

    const auto try_to_play = [&] {
        QTest::keyClicks(&angle, "77");
        QTest::keyClick(&angle, Qt::Key_Backspace);
        QTest::mouseClick(&velocity, Qt::LeftButton);
        QTest::keyClicks(&velocity, "9");
        QTest::keyClick(&velocity, Qt::Key_Return);
        QTest::mouseClick(m_form->control(Control::red_fire), Qt::LeftButton);
    };

    // While it thinks.
    try_to_play();
    QCOMPARE(angle.text(), QString("20"));
    QCOMPARE(velocity.text(), QString("50"));
    QCOMPARE(state().turn_side(), Side::red);

    // While it types.
    QTRY_VERIFY_WITH_TIMEOUT(angle.text() != "20", generous_ms);
    const QString angle_now = angle.text();
    const QString velocity_now = velocity.text();
    try_to_play();
    QCOMPARE(angle.text(), angle_now);
    QCOMPARE(velocity.text(), velocity_now);
    QCOMPARE(state().turn_side(), Side::red);
    QVERIFY(!state().last_landing[static_cast<std::size_t>(Side::red)].has_value());

    // Its own shot still goes.
    QTRY_COMPARE_WITH_TIMEOUT(state().turn_side(), Side::green, generous_ms);
}

void ComputerOpponentTest::new_while_typing()
{
    open(ui::ComputerSides::red);
    TextLog angle(box(Control::red_angle), m_since_start);
    start_round();
    const int rounds = state().rounds;
    QTRY_VERIFY_WITH_TIMEOUT(!angle.entries().empty() && angle.entries().back().text != "20", generous_ms);

    start_round();
    QCOMPARE(state().rounds, rounds + 1);
    QCOMPARE(box(Control::red_angle).text(), QString("20"));
    angle.clear();

    // It plays the new round from its start: types its whole angle anew and fires.
    QTRY_COMPARE_WITH_TIMEOUT(state().turn_side(), Side::green, generous_ms);
    QCOMPARE(state().rounds, rounds + 1);
    QVERIFY(typed_one_at_a_time(angle.entries(), box(Control::red_angle).text()));
    QVERIFY(angle.entries().front().at_ms >= 500);
}

void ComputerOpponentTest::credits_hold_the_move()
{
    open(ui::ComputerSides::red);
    start_round();
    QLineEdit& angle = box(Control::red_angle);
    QTRY_VERIFY_WITH_TIMEOUT(angle.text() != "20", generous_ms);

    const QString at_open = angle.text();
    std::optional<QString> while_open;
    bool box_was_open = false;
    QTimer::singleShot(1500, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        box_was_open = qobject_cast<QMessageBox*>(modal) != nullptr;
        while_open = angle.text();
        if (auto* message = qobject_cast<QMessageBox*>(modal))
            message->accept();
    });
    auto* credits = m_form->menuBar()->findChild<QAction*>("m_credits");
    QVERIFY(credits != nullptr);
    credits->trigger(); // returns once the box is closed
    QVERIFY(box_was_open);
    QCOMPARE(while_open, std::optional<QString>(at_open));
    QCOMPARE(state().turn_side(), Side::red);

    QTRY_COMPARE_WITH_TIMEOUT(state().turn_side(), Side::green, generous_ms);
    QVERIFY(angle.text().startsWith(at_open));
}

void ComputerOpponentTest::closes_the_round_message_when_playing_both()
{
    // The sharpshooter finds a hit on the first shot or soon after.
    open(ui::ComputerSides::both, game::highest_skill);
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> shown_at;
    std::optional<qint64> closed_at;
    QString text;
    QPointer<QMessageBox> shown;
    // Notes the round's message box when it comes up and when it goes. The
    // box runs inside the shot, so the test's own waits end only after it.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (message && !shown_at) {
            shown = message;
            shown_at = clock.elapsed();
            text = message->text();
        } else if (shown_at && !closed_at && (shown.isNull() || !shown->isVisible())) {
            closed_at = clock.elapsed();
        }
    });
    watch.start();
    start_round();
    const int rounds = state().rounds;

    QTRY_VERIFY_WITH_TIMEOUT(closed_at.has_value(), 60000);
    QVERIFY2(text == "Red is history" || text == "Green eats dust !", qPrintable(text));
    const qint64 up_for = *closed_at - *shown_at;
    QVERIFY2(up_for >= 1800, qPrintable(QString::number(up_for)));

    // The next round is under way and a point was scored.
    QTRY_VERIFY_WITH_TIMEOUT(state().rounds >= rounds + 1, generous_ms);
    const bool green_scored = m_form->engine().text(Control::green_score) == "1";
    const bool red_scored = m_form->engine().text(Control::red_score) == "1";
    QVERIFY(green_scored != red_scored);
    QCOMPARE(green_scored, text == "Red is history");
}

QTEST_MAIN(ComputerOpponentTest)
#include "test_computer_opponent.moc"
