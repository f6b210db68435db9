// The Host dialog: the designed "Connecting" dialog, grown below for the
// addresses of this machine and the pairing code, all shown as plain text.

#include "assets/assets.h"
#include "ui/host_addresses.h"
#include "ui/host_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using Addresses = QList<QHostAddress>;
// The table in addresses_to_show_data has columns of this type and of a list of it, and QFETCH
// needs the metatype for both. Qt derives the list's from this one.
Q_DECLARE_METATYPE(QHostAddress)

class TestHostDialog final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void designed_controls_keep_their_places();
    void grows_below_for_every_address();
    void texts_show_as_plain_text();
    void code_shows_in_two_groups_data();
    void code_shows_in_two_groups();
    void addresses_to_show_data();
    void addresses_to_show();
    void shows_an_address_of_this_machine();
    void web_page_shows_with_its_qr_code();
    void qr_code_has_the_standard_shape();
};

namespace {

QLabel* label(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(name);
}

// A text that does not parse gives a null address without any error; a scope such as "%eth0" is
// kept.
QHostAddress address(const char* text)
{
    return QHostAddress(QString::fromLatin1(text));
}

} // namespace

void TestHostDialog::initTestCase()
{
    assets::init();
}

void TestHostDialog::designed_controls_keep_their_places()
{
    ui::HostDialog dialog;
    // This overload shows the lines it is given, so the layout does not depend on the machine. The
    // one taking a port collects the addresses itself.
    dialog.show_code("123456", {"192.168.1.5", "fe80::1%eth0"});

    // Twips at 15 to the pixel, as in the plain dialog.
    const auto* cancel = dialog.findChild<QPushButton*>("CancelButton");
    QVERIFY(cancel);
    // In twips this is 4590, 390, 1215 and 375, each divided by 15.
    QCOMPARE(cancel->geometry(), QRect(306, 26, 81, 25));
    QCOMPARE(cancel->text(), QString("Cancel"));
    QCOMPARE(label(dialog, "Label1")->geometry(), QRect(47, 30, 241, 29));
    QCOMPARE(label(dialog, "Label1")->text(), QString("PRESS WAIT FOR A CONNECTION ..."));
    const QList<const QWidget*> designed{cancel, label(dialog, "Label1")};
    for (const QWidget* widget : designed) {
        QCOMPARE(widget->font().families().value(0), QString("Liberation Sans"));
        QCOMPARE(widget->font().pixelSize(), 11);
    }
    QCOMPARE(dialog.windowTitle(), QString("Connecting"));
    // The mask leaves only the window type, so hints such as a close button do not disturb the
    // comparison.
    QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
    // Cancel comes first in the tab order, and the added labels checked below take no focus by
    // Tab, so the keyboard works as in the plain dialog.
    QCOMPARE(dialog.nextInFocusChain(), cancel);

    // Everything added lies below the designed client area.
    for (const char* name : {"AddressHeading", "Addresses", "CodeHeading", "PairingCode", "StatusLabel"}) {
        const QLabel* added = label(dialog, name);
        QVERIFY2(added, name);
        // mapTo() gives the position within the dialog even if a label sits inside another widget,
        // where its own y() would start again from 0.
        QVERIFY2(added->mapTo(&dialog, QPoint(0, 0)).y() >= 83, name);
        QCOMPARE(added->focusPolicy() & Qt::TabFocus, 0);
    }
    QCOMPARE(dialog.width(), 402);
    QVERIFY(dialog.height() > 83);
    // Equal limits mean the player cannot resize the dialog. They have to move together whenever
    // show_code() needs another size.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(label(dialog, "PairingCode")->font().pixelSize() >= 24);
}

void TestHostDialog::grows_below_for_every_address()
{
    ui::HostDialog dialog;
    dialog.show_code("123456", {"192.168.1.5"});
    const int one = dialog.height();
    dialog.show_code("123456", {"192.168.1.5", "10.0.0.2", "2001:db8::5"});
    const int three = dialog.height();
    // Two more lines of 11-pixel text need at least 22 pixels. It is a lower bound, since the real
    // line spacing depends on the font.
    QVERIFY2(three >= one + 2 * 11, qPrintable(QString("%1 then %2").arg(one).arg(three)));

    // A long status wraps inside the dialog's width; the code stays whole.
    dialog.set_status("wrong pairing code: the other player typed a code that is not the one shown here");
    dialog.show();
    // The wrapped status gets its final height from the layout, so positions are read only once
    // the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.width(), 402);
    const QLabel* status = label(dialog, "StatusLabel");
    // Maps the label's bottom edge into the dialog, so a status that wraps past the lower border
    // is caught.
    QVERIFY(status->mapTo(&dialog, QPoint(0, status->height())).y() <= dialog.height());
    const QLabel* code = label(dialog, "PairingCode");
    // A label narrower than its size hint would cut digits off.
    QVERIFY(code->width() >= code->sizeHint().width());

    // An address wider than the designed dialog widens it to the right.
    const QString wide = "[fd12:3456:789a:bcde:f012:3456:789a:bcde%very-long-interface-name]:2300";
    dialog.show_code("123456", {wide});
    const QLabel* addresses = label(dialog, "Addresses");
    QVERIFY(dialog.width() > 402);
    QVERIFY(addresses->mapTo(&dialog, QPoint(addresses->width(), 0)).x() <= dialog.width());
    QVERIFY(addresses->width() >= addresses->sizeHint().width());
    // The extra width is added on the right only: the designed controls neither move nor stretch.
    QCOMPARE(dialog.findChild<QPushButton*>("CancelButton")->geometry(), QRect(306, 26, 81, 25));
    QCOMPARE(label(dialog, "Label1")->geometry(), QRect(47, 30, 241, 29));
}

void TestHostDialog::texts_show_as_plain_text()
{
    ui::HostDialog dialog;
    dialog.show_code("<b>1</b>", {"<i>host</i>"});
    dialog.set_status("<font color=red>wrong</font>");

    QCOMPARE(label(dialog, "PairingCode")->text(), QString("<b>1</b>"));
    QCOMPARE(label(dialog, "Addresses")->text(), QString("<i>host</i>"));
    QCOMPARE(label(dialog, "StatusLabel")->text(), QString("<font color=red>wrong</font>"));
    // A reason from the other game: its format characters show escaped.
    dialog.set_status(QString::fromUtf8("refused: \u202Eedoc gnorw"));
    QCOMPARE(label(dialog, "StatusLabel")->text(), QString("refused: \\u202eedoc gnorw"));
    for (const QLabel* shown : dialog.findChildren<QLabel*>()) {
        if (shown->objectName() != "Label1")
            QVERIFY2(shown->textFormat() == Qt::PlainText, qPrintable(shown->objectName()));
    }
    // Shown literally, the tags take room; as rich text they would vanish.
    const QLabel* code = label(dialog, "PairingCode");
    QVERIFY(code->sizeHint().width() > QFontMetrics(code->font()).horizontalAdvance("1") * 4);
}

void TestHostDialog::code_shows_in_two_groups_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("six digits") << "123456" << "123 456";
    // The code is handled as text; as a number it would lose its zero and no longer have six
    // digits.
    QTest::newRow("leading zero") << "012345" << "012 345";
    // Only exactly six digits are split. Anything else, as in this row and the two below, is shown
    // unchanged.
    QTest::newRow("five digits") << "12345" << "12345";
    QTest::newRow("seven digits") << "1234567" << "1234567";
    QTest::newRow("letters") << "12345a" << "12345a";
}

void TestHostDialog::code_shows_in_two_groups()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    ui::HostDialog dialog;
    dialog.show_code(code, QStringList{"10.0.0.1"});
    QCOMPARE(label(dialog, "PairingCode")->text(), shown);
}

void TestHostDialog::addresses_to_show_data()
{
    QTest::addColumn<Addresses>("candidates");
    QTest::addColumn<int>("port");
    QTest::addColumn<QHostAddress>("listening_on");
    QTest::addColumn<QStringList>("shown");

    // Loopback and IPv6 stand before the IPv4 address on purpose, so the expected order cannot
    // come from the input by chance.
    const Addresses machine{address("127.0.0.1"), address("::1"), address("fe80::1%eth0"),
                            address("2001:db8::5"), address("192.168.1.5")};
    // Any listens on IPv4 and IPv6 at once, so no address is left out for its protocol.
    const QHostAddress any(QHostAddress::Any);
    QTest::newRow("IPv4 first, link-local last, no loopback")
        << machine << 2211 << any << QStringList{"192.168.1.5", "2001:db8::5", "fe80::1%eth0"};
    // A port other than 2211 is added to each line, and IPv6 then needs brackets to keep its
    // colons apart from the port's.
    QTest::newRow("another port")
        << machine << 2300 << any << QStringList{"192.168.1.5:2300", "[2001:db8::5]:2300", "[fe80::1%eth0]:2300"};
    QTest::newRow("only IPv4 listened on")
        << machine << 2211 << QHostAddress(QHostAddress::AnyIPv4) << QStringList{"192.168.1.5"};
    QTest::newRow("only IPv6 listened on")
        << machine << 2211 << QHostAddress(QHostAddress::AnyIPv6) << QStringList{"2001:db8::5", "fe80::1%eth0"};
    // Bound to one address, the game cannot be reached at the others, so they are not shown.
    QTest::newRow("one address listened on")
        << machine << 2300 << address("2001:db8::5") << QStringList{"[2001:db8::5]:2300"};
    // Loopback is a fallback only: it appears when the list would otherwise be empty, and then for
    // both protocols.
    QTest::newRow("loopback when nothing else")
        << Addresses{address("127.0.0.1"), address("::1")} << 2211 << any << QStringList{"127.0.0.1", "::1"};
    QTest::newRow("once each")
        << Addresses{address("10.0.0.2"), address("10.0.0.2"), address("10.0.0.3")} << 2211 << any
        << QStringList{"10.0.0.2", "10.0.0.3"};
    // With no candidates the result is empty; no loopback address is made up.
    QTest::newRow("nothing at all") << Addresses{} << 2211 << any << QStringList{};
}

void TestHostDialog::addresses_to_show()
{
    QFETCH(Addresses, candidates);
    QFETCH(int, port);
    QFETCH(QHostAddress, listening_on);
    QFETCH(QStringList, shown);
    QCOMPARE(ui::addresses_to_show(candidates, static_cast<quint16>(port), listening_on), shown);
}

void TestHostDialog::shows_an_address_of_this_machine()
{
    // Whatever the machine has, loopback at least is up.
    ui::HostDialog dialog;
    dialog.show_code("123456", 2211);
    const QStringList lines = label(dialog, "Addresses")->text().split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines)
        QVERIFY2(!QHostAddress(line).isNull(), qPrintable(line));
}

void TestHostDialog::web_page_shows_with_its_qr_code()
{
    ui::HostDialog dialog;
    dialog.show_code(QStringLiteral("123456"), QStringList{QStringLiteral("192.0.2.1")});
    // Until the page is served, nothing of it shows.
    QVERIFY(label(dialog, "PageAddresses")->isHidden());
    QVERIFY(label(dialog, "PageQrCode")->isHidden());
    const int before = dialog.height();

    dialog.show_page(QStringList{QStringLiteral("http://192.0.2.1:2212/"), QStringLiteral("http://[2001:db8::1]:2212/")});
    QCOMPARE(label(dialog, "PageAddresses")->text(),
             QStringLiteral("http://192.0.2.1:2212/\nhttp://[2001:db8::1]:2212/"));
    QVERIFY(!label(dialog, "PageAddresses")->isHidden());
    const QPixmap code = label(dialog, "PageQrCode")->pixmap();
    if (code.isNull())
        QSKIP("built without libqrencode");
    QVERIFY(!label(dialog, "PageQrCode")->isHidden());
    QCOMPARE(code.toImage(), ui::qr_code_picture(QStringLiteral("http://192.0.2.1:2212/"), 4).toImage());
    // The dialog grew to hold the code below everything else.
    QVERIFY(dialog.height() >= before + code.height());
}

void TestHostDialog::qr_code_has_the_standard_shape()
{
    // 22 bytes at level M need version 2: 25 modules a side, with the
    // four-module margin 33.
    const QImage code = ui::qr_code_picture(QStringLiteral("http://192.0.2.1:2212/"), 1).toImage();
    if (code.isNull())
        QSKIP("built without libqrencode");
    QCOMPARE(code.size(), QSize(33, 33));
    const auto dark = [&code](int x, int y) { return qGray(code.pixel(x, y)) < 128; };
    // The margin is light; each of the three finder patterns is a dark
    // ring of 7, a light ring of 5 and a dark core of 3.
    QVERIFY(!dark(0, 0) && !dark(3, 3) && !dark(32, 32));
    for (const QPoint corner : {QPoint(4, 4), QPoint(4 + 18, 4), QPoint(4, 4 + 18)}) {
        QVERIFY(dark(corner.x(), corner.y()) && dark(corner.x() + 6, corner.y() + 6));
        QVERIFY(!dark(corner.x() + 1, corner.y() + 1) && !dark(corner.x() + 5, corner.y() + 5));
        QVERIFY(dark(corner.x() + 2, corner.y() + 2) && dark(corner.x() + 4, corner.y() + 4));
    }
    // Version 2's one alignment pattern, centred on module (18, 18): a
    // dark core in a light ring in a dark ring.
    QVERIFY(dark(4 + 18, 4 + 18) && !dark(4 + 17, 4 + 17) && dark(4 + 16, 4 + 16));
    // Scaled, each module is a square of that many pixels.
    const QImage large = ui::qr_code_picture(QStringLiteral("http://192.0.2.1:2212/"), 4).toImage();
    QCOMPARE(large.size(), QSize(132, 132));
    QCOMPARE(large.pixel(4 * 4 + 3, 4 * 4 + 3), code.pixel(4, 4));
}

QTEST_MAIN(TestHostDialog)
#include "test_host_dialog.moc"
