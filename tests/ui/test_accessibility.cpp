// What a screen reader is told, through Qt's accessibility interface: every
// control a player meets has a role and a name that says whose it is and
// what it holds, with a description where the name leaves a question; the
// wind label is named "Wind" and describes the wind it shows, also after
// the round changes it; a message box reads its title and its text; the
// playfield's pictures are not among what a screen reader is shown.

#include "fake_clock.h"
#include "scripted_random.h"
#include "ui/main_window.h"
#include "game/layout.h"
#include "ui/message_box.h"
#include "ui/surface.h"

#include <QAccessible>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using game::Control;

Q_DECLARE_METATYPE(game::Control)
Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

QAccessibleInterface* reader_view(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class Accessibility : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
        m_main_window->widget_window().set_message_handler([](const QString&, const QString&) {});
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    }
    void cleanup() { m_main_window.reset(); }

    void controls_data();
    void controls();
    void wind_follows_the_round();
    void message_box();
    void pictures_hidden();

private:
    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    std::unique_ptr<ui::MainWindow> m_main_window;
};

void Accessibility::controls_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description"); // what it must mention
    QTest::addColumn<QString>("value");

    using A = QAccessible;
    // clang-format off
    QTest::newRow("gpanel")    << Control::green_panel    << A::Grouping     << "Green's input"     << "angle"   << "";
    QTest::newRow("gangle")    << Control::green_angle    << A::EditableText << "Green's angle"     << "20 to 90" << "20";
    QTest::newRow("gvelocity") << Control::green_velocity << A::EditableText << "Green's velocity"  << "5 or more" << "50";
    QTest::newRow("Command1")  << Control::green_fire     << A::Button       << "Fire green's shot" << "angle"   << "";
    QTest::newRow("Label1")    << Control::green_angle_label << A::StaticText << "Angle"            << ""        << "";
    QTest::newRow("rpanel")    << Control::red_panel      << A::Grouping     << "Red's input"       << "angle"   << "";
    QTest::newRow("rangle")    << Control::red_angle      << A::EditableText << "Red's angle"       << "20 to 90" << "20";
    QTest::newRow("rvelocity") << Control::red_velocity   << A::EditableText << "Red's velocity"    << "5 or more" << "50";
    QTest::newRow("Command2")  << Control::red_fire       << A::Button       << "Fire red's shot"   << "angle"   << "";
    QTest::newRow("Label3")    << Control::red_velocity_label << A::StaticText << "Velocity"        << ""        << "";
    QTest::newRow("scor1")     << Control::green_score    << A::EditableText << "Green's score"     << "won"     << "0";
    QTest::newRow("scor2")     << Control::red_score      << A::EditableText << "Red's score"       << "won"     << "0";
    QTest::newRow("windbar")   << Control::wind_label     << A::StaticText   << "Wind"              << "kanonen krieg" << "";
    QTest::newRow("intro1")    << Control::title          << A::StaticText   << "Zwack Pliff"       << "start"   << "";
    QTest::newRow("intro2")    << Control::subtitle       << A::StaticText   << "Zwack Pliff"       << "start"   << "";
    // clang-format on
}

void Accessibility::controls()
{
    QFETCH(Control, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, value);

    QAccessibleInterface* view = reader_view(m_main_window->control(control));
    QVERIFY(view != nullptr);
    QCOMPARE(view->role(), role);
    QCOMPARE(view->text(QAccessible::Name), name);
    const QString described = view->text(QAccessible::Description);
    QVERIFY2(described.contains(description), qPrintable(described));
    QCOMPARE(view->text(QAccessible::Value), value);
}

void Accessibility::wind_follows_the_round()
{
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    const QString wind = QString::fromStdString(m_main_window->widget_window().text(Control::wind_label));
    QVERIFY(wind.startsWith("Wind Speed"));
    QAccessibleInterface* view = reader_view(m_main_window->control(Control::wind_label));
    QCOMPARE(view->text(QAccessible::Name), QString("Wind"));
    QCOMPARE(view->text(QAccessible::Description), wind);
}

void Accessibility::message_box()
{
    const std::unique_ptr<QMessageBox> box = ui::make_message_box(*m_main_window, "Red is history", "Zwack Pliff");
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QAccessibleInterface* view = reader_view(box.get());
    QCOMPARE(view->role(), QAccessible::AlertMessage);
    QCOMPARE(view->text(QAccessible::Name), QString("Zwack Pliff"));
    QCOMPARE(view->text(QAccessible::Value), QString("Red is history"));
}

void Accessibility::pictures_hidden()
{
    // They used to be read out as sixteen unnamed fillers and a ball.
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QAccessibleInterface* playfield = reader_view(&m_main_window->surface());
    QVERIFY(playfield != nullptr);
    QStringList seen;
    int unnamed = 0;
    for (int i = 0; i < playfield->childCount(); ++i) {
        QAccessibleInterface* child = playfield->child(i);
        QVERIFY(child != nullptr);
        QCOMPARE(playfield->indexOfChild(child), i);
        seen << child->object()->objectName();
        unnamed += child->text(QAccessible::Name).isEmpty() && child->role() == QAccessible::Client;
    }
    QCOMPARE(unnamed, 0);
    for (const game::ControlLayout& design : game::window_layout()) {
        const QString name = QString::fromUtf8(game::object_name(design.control).data());
        const bool picture = design.kind == game::ControlKind::picture || design.kind == game::ControlKind::ball;
        if (design.panel)
            continue; // inside a panel, a child of the panel
        QVERIFY2(seen.contains(name) != picture, qPrintable(name));
    }
    // Shown or hidden, a picture is never what a point on the playfield reads.
    const QWidget* cannon = m_main_window->control(Control::green_cannon);
    const QPoint inside = cannon->mapToGlobal(cannon->rect().center());
    QAccessibleInterface* at = playfield->childAt(inside.x(), inside.y());
    QVERIFY(at == nullptr || at->object() != cannon);
}

QTEST_MAIN(Accessibility)
#include "test_accessibility.moc"
