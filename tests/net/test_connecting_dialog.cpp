// The "Connecting" dialog is laid out as designed, and Cancel closes both
// sockets of the link and then the dialog.

#include "net/game_port.h"
#include "net/link.h"
#include "ui/connecting_dialog.h"
#include "assets/assets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTcpSocket>
#include <QTest>

class TestConnectingDialog final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_and_texts_data();
    void layout_and_texts();
    void window_and_font();
    void opens_centred();
    void icon_in_three_sizes();
    void cancel_closes_both_sockets_and_the_dialog();
    void escape_leaves_the_dialog_open();
};

namespace {

constexpr int wait_ms = 5000;

// Twips at 15 to the pixel.
QRect pixels(int left, int top, int width, int height)
{
    // The button's 4590, 390, 1215, 375 become 306, 26, 81, 25 pixels.
    return {left / 15, top / 15, width / 15, height / 15};
}

QPushButton* cancel_button(const QDialog& dialog)
{
    return dialog.findChild<QPushButton*>("CancelButton");
}

} // namespace

void TestConnectingDialog::initTestCase()
{
    assets::init();
}

void TestConnectingDialog::layout_and_texts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("CancelButton") << "CancelButton" << "Cancel" << pixels(4590, 390, 1215, 375);
    QTest::newRow("Label1") << "Label1" << "PRESS WAIT FOR A CONNECTION ..." << pixels(705, 450, 3615, 435);
}

void TestConnectingDialog::layout_and_texts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    net::Link link;
    ui::ConnectingDialog dialog(link);

    const auto* widget = dialog.findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // Read as a property because one row is a button and the other a label, and QWidget itself has
    // no text().
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->font().pixelSize(), 11);
}

void TestConnectingDialog::window_and_font()
{
    net::Link link;
    ui::ConnectingDialog dialog(link);

    QCOMPARE(dialog.windowTitle(), QString("Connecting"));
    QCOMPARE(dialog.size(), QSize(402, 83));
    // Equal smallest and largest sizes mean the user cannot resize the window.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The window type is a value within the mask, not a single bit: Qt::Tool shares bits with
    // other types, so the masked part is compared whole.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog.font().families().value(0), QString("Liberation Sans"));
    QCOMPARE(dialog.font().pixelSize(), 11);
    // The button takes the focus first; the label takes none.
    QCOMPARE(dialog.nextInFocusChain(), static_cast<QWidget*>(cancel_button(dialog)));
    QCOMPARE(dialog.findChild<QLabel*>("Label1")->focusPolicy(), Qt::NoFocus);
}

void TestConnectingDialog::opens_centred()
{
    net::Link link;
    ui::ConnectingDialog dialog(link);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // The frame counts, title bar included. The two distances are added, so 3,1 passes and 3,2
    // does not.
    const QPoint offset = dialog.frameGeometry().center() - centre;
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestConnectingDialog::icon_in_three_sizes()
{
    net::Link link;
    ui::ConnectingDialog dialog(link);
    const QIcon icon = dialog.windowIcon();
    for (const int side : {16, 32, 48}) {
        const QSize size(side, side);
        // pixmap() scales a larger picture down, so the size check below would pass for 16 with a
        // 48 alone. This one asks for a picture of its own at that size.
        QVERIFY2(icon.availableSizes().contains(size), qPrintable(QString::number(side)));
        QCOMPARE(icon.pixmap(size).size(), size);
    }
}

void TestConnectingDialog::cancel_closes_both_sockets_and_the_dialog()
{
    net::Link link;
    link.host();
    link.connect();
    // The link connects to itself: both ends need the event loop, which this wait keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(link.listen_socket().connected() && link.connect_socket().connected(), wait_ms);

    // On the heap, because the dialog deletes itself on close; the QPointer turns null when that
    // happens.
    QPointer<ui::ConnectingDialog> dialog = new ui::ConnectingDialog(link);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(cancel_button(*dialog), Qt::LeftButton);

    // Checked without a wait: both sockets must be closed by the time the click returns. The
    // dialog's deletion comes later, from the event loop.
    QVERIFY(link.listen_socket().closed());
    QVERIFY(link.connect_socket().closed());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), wait_ms);

    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), net::game_port);
    QVERIFY(!probe.waitForConnected(wait_ms));
}

void TestConnectingDialog::escape_leaves_the_dialog_open()
{
    net::Link link;
    link.host();
    QPointer<ui::ConnectingDialog> dialog = new ui::ConnectingDialog(link);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QTest::keyClick(dialog, Qt::Key_Escape);
    // Time for a close, and the deletion that would follow it, to show before the checks.
    QTest::qWait(50);
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());
    // Escape must not close the link behind the dialog's back either.
    QVERIFY(link.listen_socket().listening());
    // The dialog was not closed, so nothing else deletes it. It goes before the link it was built
    // on.
    delete dialog;
}

QTEST_MAIN(TestConnectingDialog)
#include "test_connecting_dialog.moc"
