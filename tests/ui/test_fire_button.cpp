// The "X" button takes Enter as a focused push button does: Return, or the
// keypad's Enter, clicks it; Space clicks it as on every button; keys with
// Shift, Ctrl or Alt held, and other keys, do not; a disabled button takes
// no key at all. A focused button shows a dotted rectangle inside its edge.

#include "ui/fire_button.h"

#include <QSignalSpy>
#include <QtTest>

class FireButtonKeys : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void focus_shows();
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

namespace {

// The pixels in the caption's colour on the line of the focus rectangle's
// top edge, and inside the rectangle two lines below it.
std::pair<int, int> dots_on_the_focus_line(ui::FireButton& button)
{
    const QImage picture = button.grab().toImage();
    const QColor ink = button.palette().color(QPalette::ButtonText);
    const qreal scale = picture.devicePixelRatio();
    int on_line = 0;
    int below = 0;
    for (int x = ui::focus_inset; x < button.width() - ui::focus_inset; ++x) {
        on_line += picture.pixelColor(QPoint(x, ui::focus_inset) * scale) == ink;
        const bool inside = x > ui::focus_inset && x < button.width() - ui::focus_inset - 1;
        below += inside && picture.pixelColor(QPoint(x, ui::focus_inset + 2) * scale) == ink;
    }
    return {on_line, below};
}

} // namespace

void FireButtonKeys::focus_shows()
{
    // The panel's size: 540 by 675 twips.
    QWidget window;
    auto* button = new ui::FireButton("X", &window);
    auto* other = new ui::FireButton("Y", &window);
    button->setGeometry(0, 0, 36, 45);
    other->setGeometry(40, 0, 36, 45);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());

    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(dots_on_the_focus_line(*button), std::make_pair(0, 0));

    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    // Every other pixel along the 28 of the line, and nothing inside it.
    const auto [on_line, below] = dots_on_the_focus_line(*button);
    QCOMPARE(on_line, 14);
    QCOMPARE(below, 0);
}

QTEST_MAIN(FireButtonKeys)
#include "test_fire_button.moc"
