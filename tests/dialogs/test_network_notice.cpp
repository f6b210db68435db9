// Text from the network as the game shows it, and the notice network play
// shows beside the game: escaped, wrapped within the screen, a path in it
// whole for copying, and the keyboard in the box while it is up.

#include "assets/assets.h"
#include "ui/network_notice.h"
#include "ui/shown_text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class TestNetworkNotice final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void shown_text_data();
    void shown_text();
    void shown_lines_keeps_the_lines();
    void breakable_data();
    void breakable();
    void notice_is_named_non_modal_and_escaped();
    void long_word_wraps_within_the_screen();
    void path_is_elided_and_selectable_whole();
    void notice_takes_the_keyboard_and_gives_it_back();
};

namespace {

QLabel* notice_text(const QMessageBox& box)
{
    return box.findChild<QLabel*>("notice_text");
}

// What the label shows, less the places it may break.
QString shown_in(const QLabel& label)
{
    return QString(label.text()).remove(QChar(0x200b));
}

// Nothing of the text lies outside the label: every line fits its width,
// every line its height.
void verify_whole(const QLabel& label)
{
    const QRect room = label.contentsRect();
    const QRect needed = label.fontMetrics().boundingRect(room, Qt::TextWordWrap, label.text());
    QVERIFY2(needed.width() <= room.width(), qPrintable(QString("%1 > %2").arg(needed.width()).arg(room.width())));
    QVERIFY2(needed.height() <= room.height(), qPrintable(QString("%1 > %2").arg(needed.height()).arg(room.height())));
}

void verify_on_screen(const QWidget& box)
{
    const QRect screen = box.screen()->availableGeometry();
    QVERIFY2(screen.contains(box.frameGeometry()),
             qPrintable(QString("%1x%2 at %3,%4").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y())));
}

} // namespace

void TestNetworkNotice::initTestCase()
{
    assets::init();
}

void TestNetworkNotice::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "network_notice")
            delete widget;
}

void TestNetworkNotice::shown_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Not fromUcs4, which takes a U+FEFF first for a byte order mark.
    const auto u = [](char32_t c) {
        return QChar::requiresSurrogates(c) ? QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c))
                                            : QString(QChar(static_cast<char16_t>(c)));
    };

    QTest::newRow("plain") << "Zwack Pliff on red-box" << "Zwack Pliff on red-box";
    QTest::newRow("markup and backslash kept") << "<b>\\u202e</b>" << "<b>\\u202e</b>";
    QTest::newRow("right-to-left override") << "evil" + u(0x202e) + "txt.exe" << "evil\\u202etxt.exe";
    QTest::newRow("marks") << u(0x200e) + "a" + u(0x200f) + "b" + u(0x061c) << "\\u200ea\\u200fb\\u061c";
    QTest::newRow("embeddings and pop")
        << u(0x202a) + u(0x202b) + u(0x202c) + u(0x202d) << "\\u202a\\u202b\\u202c\\u202d";
    QTest::newRow("isolates") << u(0x2066) + u(0x2067) + u(0x2068) + u(0x2069) << "\\u2066\\u2067\\u2068\\u2069";
    QTest::newRow("zero width and byte order mark")
        << "a" + u(0x200b) + u(0x200d) + u(0xfeff) + u(0x00ad) << "a\\u200b\\u200d\\ufeff\\u00ad";
    QTest::newRow("tag beyond the first plane") << "x" + u(0xe0041) << "x\\U000e0041";
    QTest::newRow("C0 and DEL") << QString("a\tb\nc\x7f") << "a\\x09b\\x0ac\\x7f";
    QTest::newRow("C1 and separators") << u(0x85) + u(0x9b) + u(0x2028) + u(0x2029) << "\\u0085\\u009b\\u2028\\u2029";
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "z" << "\\ud800z";
    QTest::newRow("letters of any script kept")
        << u(0x05e9) + u(0x05dc) + u(0x05d5) + u(0x05dd) + " e" + u(0x0301) + " " + u(0x1f600)
        << u(0x05e9) + u(0x05dc) + u(0x05d5) + u(0x05dd) + " e" + u(0x0301) + " " + u(0x1f600);
}

void TestNetworkNotice::shown_text()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ui::shown_text(text), shown);
}

void TestNetworkNotice::shown_lines_keeps_the_lines()
{
    QCOMPARE(ui::shown_lines(QString::fromUtf8("out of step\n\n\u202Eshot 3\r")),
             QString("out of step\n\n\\u202eshot 3\\x0d"));
}

void TestNetworkNotice::breakable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QString>("breakable");
    const QString z(QChar(0x200b));

    QTest::newRow("short words") << "Connection to red lost: waiting" << 10 << "Connection to red lost: waiting";
    QTest::newRow("as long as allowed") << "abcde fgh" << 5 << "abcde fgh";
    QTest::newRow("one longer")
        << "ab abcdef  gh" << 5 << "ab a" + z + "b" + z + "c" + z + "d" + z + "e" + z + "f  gh";
    QTest::newRow("a character is never split")
        << QString::fromUtf8("ae\u0301iou") << 3
        << QString::fromUtf8("a") + z + QString::fromUtf8("e\u0301") + z + "i" + z + "o" + z + "u";
    QTest::newRow("empty") << "" << 5 << "";
}

void TestNetworkNotice::breakable()
{
    QFETCH(QString, text);
    QFETCH(int, longest);
    QFETCH(QString, breakable);
    QCOMPARE(ui::breakable(text, longest), breakable);
}

void TestNetworkNotice::notice_is_named_non_modal_and_escaped()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<QMessageBox> box = ui::show_network_notice(window, QString::fromUtf8("Refused: \u202Eedoc gnorw\nagain"));
    QVERIFY(QTest::qWaitForWindowExposed(box));

    QCOMPARE(box->objectName(), QString("network_notice"));
    QCOMPARE(box->text(), QString("Refused: \\u202eedoc gnorw\nagain"));
    QCOMPARE(shown_in(*notice_text(*box)), box->text());
    QCOMPARE(notice_text(*box)->textFormat(), Qt::PlainText);
    QVERIFY(notice_text(*box)->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(box->findChild<QLineEdit*>() == nullptr);
    verify_whole(*notice_text(*box));

    // The game behind it goes on taking clicks; closed, the box is gone.
    QVERIFY(window.isEnabled());
    box->close();
    QTRY_VERIFY(box.isNull());
}

void TestNetworkNotice::long_word_wraps_within_the_screen()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without a hyphen or anything else a line may break after.
    const QString word = QString("refused").repeated(43).left(300);
    QMessageBox* box = ui::show_network_notice(window, "Cannot host: " + word);
    QVERIFY(QTest::qWaitForWindowExposed(box));

    verify_on_screen(*box);
    const QLabel* label = notice_text(*box);
    QCOMPARE(shown_in(*label), "Cannot host: " + word);
    verify_whole(*label);
    QVERIFY(label->height() > 3 * label->fontMetrics().height());
    QVERIFY(box->width() <= box->screen()->availableGeometry().width() / 2);
}

void TestNetworkNotice::path_is_elided_and_selectable_whole()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString path = "/home/player/.local/share/zwackpliff/" + QString("matches-kept-for-later/").repeated(12)
                         + "out-of-step-2027-01-04.zwack";
    QMessageBox* box = ui::show_network_notice(window, "Out of step at shot 3. The match so far:", path);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    verify_on_screen(*box);
    QCOMPARE(box->text(), QString("Out of step at shot 3. The match so far:"));

    auto* field = box->findChild<QLineEdit*>("notice_path");
    QVERIFY(field);
    QVERIFY(field->isVisible());
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->toolTip(), path);
    // Its two ends show, the middle elided.
    const QString elided = field->text();
    QVERIFY2(elided.contains(QChar(0x2026)), qPrintable(elided));
    QVERIFY(elided.startsWith("/home/"));
    QVERIFY(elided.endsWith("2027-01-04.zwack"));
    QVERIFY(field->fontMetrics().horizontalAdvance(elided) <= field->contentsRect().width());

    // With the keyboard it holds the whole path, all of it to select.
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->text(), path);
    field->selectAll();
    QCOMPARE(field->selectedText(), path);
    box->button(QMessageBox::Ok)->setFocus();
    QTRY_COMPARE(field->text(), elided);
}

void TestNetworkNotice::notice_takes_the_keyboard_and_gives_it_back()
{
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QPointer<QMessageBox> box = ui::show_network_notice(window, "Connection to red lost: waiting");
    // Not qWaitForWindowActive: a box over an active window counts as
    // active already.
    QTRY_COMPARE(QApplication::activeWindow(), box.data());
    QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::Ok));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(box.isNull());
    QTRY_COMPARE(QApplication::activeWindow(), &window);
}

QTEST_MAIN(TestNetworkNotice)
#include "test_network_notice.moc"
