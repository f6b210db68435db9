// Each input panel is a classic framed panel on the sky: a dark etched line
// with a white one beside it, clearly seen against the sky; the inside
// exactly the sky colour; the caption set into the frame's top edge near
// the left, on the sky, with the line running through its middle; every
// child inside the frame, clear of its lines. Found by looking at the
// pixels, as a player sees the panel.

#include "fake_clock.h"
#include "scripted_random.h"
#include "ui/main_window.h"

#include <QGroupBox>
#include <QtTest>

#include <algorithm>
#include <memory>

using game::Control;

Q_DECLARE_METATYPE(game::Control)

namespace {

const QColor sky(0, 255, 255);

int luma(const QColor& c)
{
    return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
}

// The panel as painted, children and all, in logical pixels.
class Picture {
public:
    explicit Picture(QWidget& panel) : m_image(panel.grab().toImage()) {}
    [[nodiscard]] QColor at(int x, int y) const
    {
        const qreal dpr = m_image.devicePixelRatio();
        return m_image.pixelColor(QPoint(int(x * dpr), int(y * dpr)));
    }
    [[nodiscard]] bool sky_at(int x, int y) const { return at(x, y) == sky; }

private:
    QImage m_image;
};

// The frame's dark line, found by walking in from the panel's edges along
// a row and a column that only the frame crosses.
struct Frame {
    int left = -1, top = -1, right = -1, bottom = -1;
};

} // namespace

class InputPanel : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
        // Both panels on show, as the game shows them in turn.
        m_main_window->widget_window().set_visible(Control::green_panel, true);
        m_main_window->widget_window().set_visible(Control::red_panel, true);
    }
    void cleanup() { m_main_window.reset(); }

    void framed_panel_data();
    void framed_panel();

private:
    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    std::unique_ptr<ui::MainWindow> m_main_window;
};

void InputPanel::framed_panel_data()
{
    QTest::addColumn<Control>("panel");
    QTest::newRow("gpanel") << Control::green_panel;
    QTest::newRow("rpanel") << Control::red_panel;
}

void InputPanel::framed_panel()
{
    QFETCH(Control, panel);
    QWidget* w = m_main_window->control(panel);
    QVERIFY(qobject_cast<QGroupBox*>(w) != nullptr);
    QCOMPARE(w->size(), QSize(194, 74));
    const Picture picture(*w);
    const int width = w->width();
    const int height = w->height();

    // The right end's column and the middle row cross only the frame.
    const int column = width - 5;
    const int row = 40;
    Frame frame;
    for (int y = 0; y < height && frame.top < 0; ++y)
        if (!picture.sky_at(column, y))
            frame.top = y;
    for (int y = height - 1; y >= 0 && frame.bottom < 0; --y)
        if (!picture.sky_at(column, y))
            frame.bottom = y;
    for (int x = 0; x < width && frame.left < 0; ++x)
        if (!picture.sky_at(x, row))
            frame.left = x;
    for (int x = width - 1; x >= 0 && frame.right < 0; --x)
        if (!picture.sky_at(x, row))
            frame.right = x;

    // Etched and clearly seen: the top and left lines dark with white just
    // inside; at the right and bottom, dark with white just outside.
    QVERIFY2(frame.top >= 4 && frame.top <= 8, qPrintable(QString("top line at %1").arg(frame.top)));
    QCOMPARE(frame.left, 0);
    for (QPoint dark : {QPoint(column, frame.top), QPoint(frame.left, row), QPoint(column, frame.bottom - 1),
                        QPoint(frame.right - 1, row)})
        QVERIFY2(luma(picture.at(dark.x(), dark.y())) < 160, qPrintable(QString("(%1, %2) is not dark")
                                                                            .arg(dark.x()).arg(dark.y())));
    for (QPoint white : {QPoint(column, frame.top + 1), QPoint(frame.left + 1, row), QPoint(column, frame.bottom),
                         QPoint(frame.right, row)})
        QCOMPARE(picture.at(white.x(), white.y()), QColor(Qt::white));
    QCOMPARE(frame.right, width - 1);
    QCOMPARE(frame.bottom, height - 1);

    const QRect inside(QPoint(frame.left + 2, frame.top + 2), QPoint(frame.right - 2, frame.bottom - 2));
    QList<QRect> children;
    int children_top = height;
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // No child touches a frame line.
        QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
        children << child->geometry();
        children_top = std::min(children_top, child->y());
    }
    QCOMPARE(children.size(), 5);

    // The caption: the only thing above the frame's top line, its text
    // reaching below it down towards the children, starting a few pixels in
    // from the left; the line breaks off on sky just before the text.
    QRect caption;
    for (int y = 0; y < frame.top; ++y)
        for (int x = 0; x < width; ++x)
            if (!picture.sky_at(x, y))
                caption |= QRect(x, y, 1, 1);
    QVERIFY(!caption.isEmpty());
    for (int y = frame.top + 2; y < children_top; ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            if (!picture.sky_at(x, y))
                caption |= QRect(x, y, 1, 1);
    QVERIFY2(caption.top() < frame.top && caption.bottom() > frame.top + 1,
             qPrintable(QString("caption rows %1-%2, frame line at %3")
                            .arg(caption.top()).arg(caption.bottom()).arg(frame.top)));
    QVERIFY2(caption.left() >= 4 && caption.left() <= 16, qPrintable(QString::number(caption.left())));
    for (int y : {frame.top, frame.top + 1})
        QVERIFY(picture.sky_at(caption.left() - 1, y));
    int dark = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            if (luma(picture.at(x, y)) < 60)
                ++dark;
    QVERIFY2(dark > 20, "the caption is not dark text");

    // Inside the frame, outside the children and the caption: the sky
    // colour exactly.
    int not_sky = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (std::none_of(children.begin(), children.end(), [&](const QRect& r) { return r.contains(x, y); })
                && !caption.contains(x, y) && !picture.sky_at(x, y))
                ++not_sky;
    QCOMPARE(not_sky, 0);
}

QTEST_MAIN(InputPanel)
#include "test_input_panel.moc"
