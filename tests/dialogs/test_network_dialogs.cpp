// The dialogs of network play opened over the game's window: the Host
// dialog lists what the game listens on, both take the keyboard, and Escape
// meant for them never reaches the window under them.

#include "assets/assets.h"
#include "ui/network_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(QHostAddress)

class TestNetworkDialogs final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void host_lists_the_address_it_listens_on_data();
    void host_lists_the_address_it_listens_on();
    void dialogs_take_the_keyboard_data();
    void dialogs_take_the_keyboard();
};

namespace {

// Stands in for the game's window, where any key starts a round.
class KeyCountingWindow final : public QWidget {
public:
    KeyCountingWindow() { setFocusPolicy(Qt::StrongFocus); }
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

QDialog* open_dialog(const QString& which)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog && dialog->isVisible() && dialog->windowTitle() == which)
            return dialog;
    return nullptr;
}

} // namespace

void TestNetworkDialogs::initTestCase()
{
    assets::init();
}

void TestNetworkDialogs::host_lists_the_address_it_listens_on_data()
{
    QTest::addColumn<QHostAddress>("listening_on");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("IPv4 loopback") << QHostAddress("127.0.0.1") << QStringList{"127.0.0.1:2300"};
    QTest::newRow("IPv6 loopback") << QHostAddress("::1") << QStringList{"[::1]:2300"};
}

void TestNetworkDialogs::host_lists_the_address_it_listens_on()
{
    QFETCH(QHostAddress, listening_on);
    QFETCH(QStringList, shown);
    QWidget window;
    ui::NetworkDialogs dialogs(window);
    dialogs.open_host("123456", 2300, listening_on);
    QDialog* host = open_dialog("Connecting");
    QVERIFY(host);
    QCOMPARE(host->findChild<QLabel*>("Addresses")->text().split('\n'), shown);
    dialogs.close_all();
}

void TestNetworkDialogs::dialogs_take_the_keyboard_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("focus");
    QTest::newRow("host") << "Connecting" << "CancelButton";
    QTest::newRow("connect") << "Connect" << "CodeField";
}

void TestNetworkDialogs::dialogs_take_the_keyboard()
{
    QFETCH(QString, which);
    QFETCH(QString, focus);
    KeyCountingWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    ui::NetworkDialogs dialogs(window);
    int cancelled = 0;
    dialogs.on_host_cancelled = [&cancelled] { ++cancelled; };
    dialogs.on_connect_cancelled = [&cancelled] { ++cancelled; };
    if (which == "Connecting")
        dialogs.open_host("123456", 2211, QHostAddress("127.0.0.1"));
    else
        dialogs.open_connect(std::nullopt);
    QDialog* dialog = open_dialog(which);
    QVERIFY(dialog);
    // Not qWaitForWindowActive: a dialog over an active window counts as
    // active already.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);

    // The window took the keyboard back, as a click on it would: a letter
    // still reaches it, Escape only cancels the dialog.
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QTest::keyClick(&window, Qt::Key_A);
    QCOMPARE(window.keys, 1);
    QVERIFY(dialog->isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, 1);
    QCOMPARE(cancelled, 1);
    QTRY_VERIFY(open_dialog(which) == nullptr);

    // With no dialog open Escape is the window's again.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, 2);
}

QTEST_MAIN(TestNetworkDialogs)
#include "test_network_dialogs.moc"
