// The game's message boxes as the window shows them: opened modal to the
// program without holding up the caller, the credits text on one line,
// however wide, and every box wide enough that a window manager shows its
// title whole beside its buttons.

#include "box_up.h"
#include "fake_clock.h"
#include "scripted_random.h"
#include "game/game.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>


namespace {

enum class Source { credits, round_message };

struct Seen {
    QString title;
    QString text;
    int box_width = 0;
    int label_height = 0;
    int label_width = 0;
    QFontMetrics metrics{QFont()};
    QFontMetrics title_metrics{QFont()};
};

// The credits box from its menu command, or a round's box with `text`;
// the box, once it is up.
QMessageBox* open_box(ui::MainWindow& main_window, Source source, const QString& text)
{
    if (source == Source::credits) {
        main_window.menuBar()->findChild<QAction*>("m_credits")->trigger();
        if (main_window.game().waiting() != game::Waiting::box)
            return nullptr;
    } else {
        const game::MessageKind kind = text.toStdString() == game::texts::red_destroyed
                                           ? game::MessageKind::red_destroyed
                                           : game::MessageKind::green_destroyed;
        if (!main_window.widget_window().show_message(kind))
            return nullptr;
    }
    return test::wait_for_box();
}

} // namespace

Q_DECLARE_METATYPE(Source)

class MessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Zwack Pliff"); }
    void wide_enough_data();
    void wide_enough();
    void window_active_again_data();
    void window_active_again();
    void tells_its_kind_data();
    void tells_its_kind();

private:
    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
};

void MessageBoxes::wide_enough_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("credits") << Source::credits << QString() << QString();
    QTest::newRow("red is history") << Source::round_message << QString::fromUtf8(game::texts::red_destroyed.data(), game::texts::red_destroyed.size())
                                    << "Zwack Pliff";
    QTest::newRow("green eats dust") << Source::round_message << QString::fromUtf8(game::texts::green_destroyed.data(), game::texts::green_destroyed.size())
                                     << "Zwack Pliff";
}

void MessageBoxes::wide_enough()
{
    QFETCH(Source, source);
    QFETCH(QString, text);
    QFETCH(QString, title);

    ui::MainWindow main_window(m_rounds, m_clock, ui::Pace::free);
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));

    // The box the window itself opens, measured once it is up, then closed.
    QMessageBox* box = open_box(main_window, source, text);
    QVERIFY(box != nullptr);
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    QVERIFY(label != nullptr);
    Seen seen;
    seen.title = box->windowTitle();
    seen.text = label->text();
    seen.box_width = box->width();
    seen.label_width = label->width();
    seen.label_height = label->height();
    seen.metrics = label->fontMetrics();
    seen.title_metrics = box->fontMetrics();
    box->accept();

    if (source == Source::credits) {
        text = seen.text;
        title = seen.title;
        // Wider than a message box lets a text be before it wraps it.
        QVERIFY(seen.metrics.horizontalAdvance(text) > 500);
    }
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.title, title);

    // One line of text, all of it in the label.
    QVERIFY2(seen.label_height < 2 * seen.metrics.lineSpacing(),
             qPrintable(QString("label %1 px high").arg(seen.label_height)));
    QVERIFY(seen.label_width >= seen.metrics.horizontalAdvance(text));
    // The title whole, and room for a window manager's buttons beside it.
    const int wanted = seen.title_metrics.horizontalAdvance(title) + 120;
    QVERIFY2(seen.box_width >= wanted, qPrintable(QString("%1 px wide, %2 wanted").arg(seen.box_width).arg(wanted)));
}

void MessageBoxes::window_active_again_data()
{
    QTest::addColumn<Source>("source");
    QTest::newRow("credits") << Source::credits;
    QTest::newRow("a round's message") << Source::round_message;
}

void MessageBoxes::window_active_again()
{
    // Without a window manager nothing handed the activation back once the
    // box had closed: no focus frame, no caret, no marked text after Tab.
    QFETCH(Source, source);
    ui::MainWindow main_window(m_rounds, m_clock, ui::Pace::free);
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    main_window.activateWindow();
    QTRY_VERIFY(main_window.isActiveWindow());

    QMessageBox* box = open_box(main_window, source, QString::fromUtf8(game::texts::red_destroyed.data()));
    QVERIFY(box != nullptr);
    QTRY_VERIFY(box->isActiveWindow());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(main_window.widget_window().message_up(), std::nullopt);
    QTRY_VERIFY(main_window.isActiveWindow());
    QCOMPARE(QApplication::activeWindow(), &main_window);
}

void MessageBoxes::tells_its_kind_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("green destroyed") << int(game::MessageKind::green_destroyed);
    QTest::newRow("red destroyed") << int(game::MessageKind::red_destroyed);
    QTest::newRow("credits") << int(game::MessageKind::credits);
}

void MessageBoxes::tells_its_kind()
{
    // What the computer opponent closes a round's box by: the kind, told
    // with the box itself, and the kind up while it is open.
    QFETCH(int, kind);
    const auto asked = static_cast<game::MessageKind>(kind);
    ui::MainWindow main_window(m_rounds, m_clock, ui::Pace::free);
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    std::optional<game::MessageKind> told;
    QString told_text;
    main_window.widget_window().set_message_listener([&](game::MessageKind k, QMessageBox& box) {
        told = k;
        told_text = box.text();
    });
    // Open, and the caller goes on at once.
    QVERIFY(main_window.widget_window().show_message(asked));
    QCOMPARE(told, std::optional(asked));
    QCOMPARE(main_window.widget_window().message_up(), std::optional(asked));
    QMessageBox* box = test::wait_for_box();
    QVERIFY(box != nullptr);
    QCOMPARE(main_window.widget_window().message_up(), std::optional(asked));
    box->accept();
    const std::string_view text = game::message_text(asked).text;
    QCOMPARE(told_text, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    QCOMPARE(main_window.widget_window().message_up(), std::nullopt);
}

QTEST_MAIN(MessageBoxes)
#include "test_message_box.moc"
