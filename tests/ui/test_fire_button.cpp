// The "X" button takes Enter as a focused push button does: Return, or the
// keypad's Enter, clicks it; Space clicks it as on every button; keys with
// Shift, Ctrl or Alt held, and other keys, do not; a disabled button takes
// no key at all.

#include "ui/fire_button.h"

#include <QSignalSpy>
#include <QtTest>

class FireButtonKeys : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
};

void FireButtonKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // clang-format off
    QTest::newRow("Return")               << int(Qt::Key_Return) << none                                  << true  << 1;
    QTest::newRow("keypad Enter")         << int(Qt::Key_Enter)  << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << 1;
    QTest::newRow("Enter")                << int(Qt::Key_Enter)  << none                                  << true  << 1;
    QTest::newRow("Space")                << int(Qt::Key_Space)  << none                                  << true  << 1;
    QTest::newRow("Shift+Return")         << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)   << true << 0;
    QTest::newRow("Ctrl+Return")          << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 0;
    QTest::newRow("a letter")             << int(Qt::Key_A)      << none                                  << true  << 0;
    QTest::newRow("Return, disabled")     << int(Qt::Key_Return) << none                                  << false << 0;
    QTest::newRow("keypad Enter, disabled") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 0;
    // clang-format on
}

void FireButtonKeys::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    ui::FireButton button("X");
    button.setAutoDefault(false);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setEnabled(enabled);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::keyClick(&button, Qt::Key(key), modifiers);
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(FireButtonKeys)
#include "test_fire_button.moc"
