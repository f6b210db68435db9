// MainWindow opens exactly as designed: every control at its place and size
// (15 twips a pixel), with its text, font and start visibility, inside its
// panel; the overlap order; the menu bar; the Tab order; the frame.

#include "fakes.h"
#include "ui/design.h"
#include "ui/main_window.h"
#include "ui/sprite.h"
#include "ui/surface.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

using game::Control;

// Both column types of controls_data need declaring; the optional one carries a control's panel.
Q_DECLARE_METATYPE(game::Control)
Q_DECLARE_METATYPE(std::optional<game::Control>)

namespace {

// Each kind of widget keeps its text under another getter. qobject_cast gives null for the wrong
// kind, so the first that fits answers, and a widget of no listed kind yields a null string.
QString text_of(QWidget* w)
{
    if (auto* box = qobject_cast<QLineEdit*>(w))
        return box->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    if (auto* panel = qobject_cast<QGroupBox*>(w))
        return panel->title();
    return {};
}

} // namespace

// init and cleanup run around every test and every table row, so each row sees a newly opened
// window and nothing a test changes, such as the ball being shown, reaches the next.
class FormDesign : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::MainWindow>(m_random, m_clock, ui::Pace::free);
        m_form->show();
        // Visibility and grabbed pictures are checked later, so the window must really be on
        // screen first. A failure here keeps the test itself from running.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void controls_data();
    void controls();
    void sprites_data();
    void sprites();
    void ball();
    void stacking();
    void menu_bar();
    void focus_order();
    void frame();

private:
    test::ScriptedRandom m_random{0.5f};
    test::SteppingClock m_clock;
    // Declared after the random source and the clock it is built with, so it is destroyed before
    // them.
    std::unique_ptr<ui::MainWindow> m_form;
};

// Places are relative to the parent: the panel if there is one, else the surface. The shown column
// is the control's own setting, so the children of a hidden panel still say true. All measures are
// multiples of 15, which keeps the division to pixels in controls() exact.
void FormDesign::controls_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<std::optional<Control>>("panel");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixel_size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("shown");

    // Left empty on purpose: no panel means the control's parent is the surface itself.
    const std::optional<Control> window;
    const std::optional<Control> g = Control::green_panel;
    const std::optional<Control> r = Control::red_panel;
    // clang-format off
    QTest::newRow("gpanel")    << Control::green_panel    << window << QRect(75, 15, 2910, 1110)     << "GREEN'S INPUT" << 11 << false << false << false;
    QTest::newRow("gangle")    << Control::green_angle    << g      << QRect(945, 270, 1140, 285)    << "20"            << 11 << false << false << true;
    QTest::newRow("gvelocity") << Control::green_velocity << g      << QRect(945, 660, 1140, 285)    << "50"            << 11 << false << false << true;
    QTest::newRow("Command1")  << Control::green_fire  << g      << QRect(2220, 270, 540, 675)    << "X"             << 18 << true  << false << true;
    QTest::newRow("Label1")    << Control::green_angle_label    << g      << QRect(210, 330, 570, 255)     << "Angle"         << 11 << true  << true  << true;
    QTest::newRow("Label2")    << Control::green_velocity_label    << g      << QRect(150, 675, 720, 300)     << "Velocity"      << 11 << true  << true  << true;
    QTest::newRow("rpanel")    << Control::red_panel    << window << QRect(9015, 15, 2910, 1110)   << "RED'S INPUT"   << 11 << false << false << false;
    // The red panel is not a copy of the green one: this box is at 255 twips, pixel 17, against
    // 270, pixel 18, on the green side, and the fire button is at 2205 against 2220.
    QTest::newRow("rangle")    << Control::red_angle    << r      << QRect(945, 255, 1140, 285)    << "20"            << 11 << false << false << true;
    QTest::newRow("rvelocity") << Control::red_velocity << r      << QRect(945, 660, 1140, 285)    << "50"            << 11 << false << false << true;
    QTest::newRow("Command2")  << Control::red_fire  << r      << QRect(2205, 270, 540, 675)    << "X"             << 18 << true  << false << true;
    // The row names run the other way round from the green side, Label4 for the angle and Label3
    // for the velocity. They only name the row in the output; the control is found by its Control
    // value.
    QTest::newRow("Label4")    << Control::red_angle_label    << r      << QRect(210, 330, 570, 255)     << "Angle"         << 11 << true  << true  << true;
    QTest::newRow("Label3")    << Control::red_velocity_label    << r      << QRect(150, 675, 720, 300)     << "Velocity"      << 11 << true  << true  << true;
    QTest::newRow("scor1")     << Control::green_score     << window << QRect(435, 8475, 975, 300)    << "0"             << 11 << true  << false << false;
    QTest::newRow("scor2")     << Control::red_score     << window << QRect(10560, 8490, 975, 300)  << "0"             << 11 << true  << false << false;
    // QString() is null, which differs from an empty "". It tells controls() that the text is not
    // fixed and has to be checked by its form instead.
    QTest::newRow("windbar")   << Control::wind_label   << window << QRect(4305, 8475, 3375, 375)  << QString()       << 12 << true  << false << true;
    QTest::newRow("intro1")    << Control::title    << window << QRect(4665, 3075, 2895, 1215) << "ZWACK"         << 48 << true  << false << true;
    // Starts at 4140 twips, above the title's lower edge at 3075 + 1215 = 4290, so the two boxes
    // overlap by 10 pixels. Their order in stacking() therefore matters.
    QTest::newRow("intro2")    << Control::subtitle    << window << QRect(5130, 4140, 1935, 630)  << "!! PLIFF !!"   << 27 << true  << false << true;
    // clang-format on
}

void FormDesign::controls()
{
    QFETCH(Control, control);
    QFETCH(std::optional<Control>, panel);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(int, pixel_size);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(bool, shown);

    QWidget* w = m_form->control(control);
    QVERIFY(w != nullptr);
    // Checked before the geometry, because a widget's geometry is relative to its parent and the
    // numbers would mean something else under another one.
    QWidget* expected_parent = panel ? m_form->control(*panel) : &m_form->surface();
    QCOMPARE(w->parentWidget(), expected_parent);
    QCOMPARE(w->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));

    ui::WidgetWindow& engine = m_form->engine();
    // The engine answers in twips, not in the widget's pixels. Comparing floats exactly works
    // because the designed values are whole numbers, small enough for a float to hold.
    QCOMPARE(engine.left(control), float(twips.x()));
    QCOMPARE(engine.top(control), float(twips.y()));
    QCOMPARE(engine.width(control), float(twips.width()));
    QCOMPARE(engine.height(control), float(twips.height()));

    // With no fixed text to expect, the widget's own is taken over, so the comparison after this
    // block holds by itself and the checks in here do the work.
    if (text.isNull()) {
        // The wind label's joke: one line, lower case, and it fits.
        text = text_of(w);
        QVERIFY(!text.isEmpty());
        QCOMPARE(text, text.toLower());
        QVERIFY(!text.contains('\n'));
        // Leaves 4 pixels spare: the label is 3375 / 15 = 225 wide, so the text may take 221.
        QVERIFY(w->fontMetrics().horizontalAdvance(text) <= w->width() - 4);
    }
    QCOMPARE(text_of(w), text);

    // pixelSize() is -1 for a font sized in points, so this also requires that the size was set in
    // pixels.
    QCOMPARE(w->font().pixelSize(), pixel_size);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->font().underline(), underline);
    // families() lists what was asked for, not the font the system found, so this holds where the
    // font is not installed. value(0) gives an empty string for an empty list instead of reading
    // past it.
    const QString face = w->font().families().value(0);
    if (control == Control::wind_label || control == Control::title || control == Control::subtitle)
        QCOMPARE(face, QString("Comic Neue"));
    else
        QCOMPARE(face, QString("Liberation Sans"));

    // The engine reports the control's own setting, where isVisible() also depends on the parents:
    // the angle box is visible to the engine while its hidden panel keeps it off the screen.
    QCOMPARE(engine.visible(control), shown);
    if (control == Control::title || control == Control::subtitle) {
        // Qt reports this shape for any cursor made from a picture, so the picture itself is not
        // compared, only its hot spot.
        QCOMPARE(w->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w->cursor().hotSpot(), QPoint(16, 16));
    }
    // A panel's children are seen only while it is shown.
    QCOMPARE(w->isVisible(), shown && !panel);
}

// The sizes serve twice: as the sprite's geometry and as the natural size of its picture. The
// sun's 1185 by 1080 twips, for one, need a picture of 79 by 72 pixels.
void FormDesign::sprites_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("shown");

    // clang-format off
    QTest::newRow("Image1(0)")  << Control::sky_0  << ":/sprites/sun.png"         << QRect(840, 120, 1185, 1080)   << true;
    QTest::newRow("Image1(1)")  << Control::sky_1  << ":/sprites/bird.png"        << QRect(1920, 1440, 330, 210)   << true;
    QTest::newRow("Image1(2)")  << Control::sky_2  << ":/sprites/bird.png"        << QRect(840, 1920, 330, 210)    << true;
    QTest::newRow("Image1(3)")  << Control::sky_3  << ":/sprites/cloud_small.png" << QRect(8160, 960, 570, 375)    << true;
    QTest::newRow("Image1(4)")  << Control::sky_4  << ":/sprites/cloud_small.png" << QRect(4920, 1320, 570, 375)   << true;
    QTest::newRow("Image1(5)")  << Control::sky_5  << ":/sprites/cloud_small.png" << QRect(7320, 1560, 570, 375)   << true;
    QTest::newRow("Image1(6)")  << Control::sky_6  << ":/sprites/cloud_large.png" << QRect(6000, 360, 1125, 660)   << true;
    QTest::newRow("Image1(7)")  << Control::sky_7  << ":/sprites/cloud.png"       << QRect(3120, 960, 1020, 525)   << true;
    QTest::newRow("Image1(8)")  << Control::sky_8  << ":/sprites/bird.png"        << QRect(6120, 1680, 330, 210)   << true;
    QTest::newRow("Image1(9)")  << Control::sky_9  << ":/sprites/bird.png"        << QRect(3960, 1680, 330, 210)   << true;
    QTest::newRow("Image1(10)") << Control::sky_10 << ":/sprites/bird.png"        << QRect(5040, 2280, 330, 210)   << true;
    QTest::newRow("Image1(11)") << Control::sky_11 << ":/sprites/bird.png"        << QRect(8880, 1800, 330, 210)   << true;
    QTest::newRow("lcanon")     << Control::green_cannon    << ":/sprites/lcanon.png"      << QRect(3495, 4320, 525, 1005)  << true;
    QTest::newRow("rcanon")     << Control::red_cannon    << ":/sprites/rcanon.png"      << QRect(8040, 4335, 540, 990)   << true;
    // The one sprite in this table that starts hidden.
    QTest::newRow("explo")      << Control::explosion     << ":/sprites/explo.png"       << QRect(11190, 2040, 540, 525)  << false;
    QTest::newRow("fire")       << Control::blast      << ":/sprites/fire.png"        << QRect(5490, 6060, 1200, 1065) << true;
    // clang-format on
}

void FormDesign::sprites()
{
    QFETCH(Control, control);
    QFETCH(QString, resource);
    QFETCH(QRect, twips);
    QFETCH(bool, shown);

    // Gives null when the control is another kind of widget, which the next line turns into a
    // failure before the pointer is used.
    auto* sprite = dynamic_cast<ui::Sprite*>(m_form->control(control));
    QVERIFY(sprite != nullptr);
    QCOMPARE(sprite->parentWidget(), &m_form->surface());
    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    QCOMPARE(sprite->geometry(), pixels);
    QCOMPARE(m_form->engine().width(control), float(twips.width()));
    QCOMPARE(m_form->engine().height(control), float(twips.height()));
    QCOMPARE(m_form->engine().visible(control), shown);

    // Loaded straight from the resource to compare with what the sprite holds. The checks above do
    // not need the pictures, so they count even in a build that skips from here.
    const QImage original(resource);
    if (original.isNull())
        QSKIP("the sprite pictures are not built in");
    // Natural size, never stretched.
    QCOMPARE(sprite->picture().size(), original.size());
    // Ties the picture to the design: one redrawn at another size fails here even if the sprite
    // shows it unstretched.
    QCOMPARE(sprite->picture().size(), pixels.size());
}

void FormDesign::ball()
{
    QWidget* ball = m_form->control(Control::ball);
    // 11325 / 15 = 755 and 1455 / 15 = 97; the 17 pixels of width are the 255 twips expected of
    // the engine below.
    QCOMPARE(ball->geometry(), QRect(11325 / 15, 1455 / 15, 17, 17));
    QCOMPARE(m_form->engine().width(Control::ball), 255.0f);
    QVERIFY(!m_form->engine().visible(Control::ball));
    QCOMPARE(m_form->engine().ball_tag(), std::string());

    ball->show();
    const QImage look = ball->grab().toImage();
    // (8, 8) is the middle of a 17 by 17 square, whose pixels run from 0 to 16.
    QCOMPARE(look.pixelColor(8, 8), QColor(64, 64, 64));
}

void FormDesign::stacking()
{
    // Back to front among the surface's children; the panels and score
    // boxes lie above every sprite and label.
    const Control back_to_front[] = {
        Control::sky_0, Control::red_cannon, Control::green_cannon,
        Control::sky_1, Control::sky_2, Control::sky_3, Control::sky_4,
        Control::sky_5, Control::sky_6, Control::sky_7, Control::sky_8,
        Control::sky_9, Control::sky_10, Control::sky_11,
        Control::blast, Control::ball, Control::wind_label, Control::title, Control::subtitle,
        Control::explosion,
    };
    // Qt keeps a widget's children in stacking order, the last one in front, and raising or
    // lowering a widget moves it in this list. A later index therefore means nearer to the viewer.
    const QObjectList children = m_form->surface().children();
    // indexOf gives -1 for a widget that is not a child of the surface. Starting at -1 and asking
    // for more makes that fail for the first control too.
    qsizetype previous = -1;
    for (Control c : back_to_front) {
        const qsizetype at = children.indexOf(m_form->control(c));
        QVERIFY2(at > previous, qPrintable(QString::fromUtf8(ui::control_name(c).data())));
        previous = at;
    }
    // previous still holds the explosion's index, the frontmost of the list above. The order of
    // these four among themselves is left open.
    for (Control c : {Control::green_panel, Control::red_panel, Control::green_score, Control::red_score})
        QVERIFY(children.indexOf(m_form->control(c)) > previous);
}

void FormDesign::menu_bar()
{
    const QList<QAction*> top = m_form->menuBar()->actions();
    // A failed QCOMPARE leaves the function, so the sizes are checked before any entry is reached
    // by index.
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QString("Game"));
    QVERIFY(top[0]->menu() != nullptr);
    // For Game the name is looked up on the menu, for Credits on the action, which has no menu.
    QCOMPARE(top[0]->menu()->objectName(), QString("m_game"));
    QCOMPARE(top[1]->text(), QString("Credits"));
    QCOMPARE(top[1]->objectName(), QString("m_credits"));
    QVERIFY(top[1]->menu() == nullptr);
    QVERIFY(top[1]->isEnabled());

    const QList<QAction*> game = top[0]->menu()->actions();
    QCOMPARE(game.size(), 3);
    struct Item {
        const char* caption;
        const char* name;
        bool enabled;
    };
    // Network is disabled as an entry, yet the two entries in its submenu are expected to be
    // enabled, since each action is asked for its own state.
    const Item game_items[] = {{"New", "m_new", true}, {"Network", "network", false}, {"Quit", "m_quit", true}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(game[i]->text(), QString(game_items[i].caption));
        QCOMPARE(game[i]->objectName(), QString(game_items[i].name));
        QCOMPARE(game[i]->isEnabled(), game_items[i].enabled);
    }
    QVERIFY(game[1]->menu() != nullptr);
    // The submenu carries the same object name as the action that opens it, so a search by name
    // has to give the type as well.
    QCOMPARE(game[1]->menu()->objectName(), QString("network"));

    const QList<QAction*> network = game[1]->menu()->actions();
    QCOMPARE(network.size(), 2);
    const Item network_items[] = {{"Host...", "host", true}, {"Connect...", "connect", true}};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(network[i]->text(), QString(network_items[i].caption));
        QCOMPARE(network[i]->objectName(), QString(network_items[i].name));
        QCOMPARE(network[i]->isEnabled(), network_items[i].enabled);
    }

    // No access keys, no shortcuts, no separators anywhere.
    for (const QList<QAction*>& list : {top, game, network}) {
        for (QAction* a : list) {
            QVERIFY(!a->isSeparator());
            QVERIFY(a->shortcut().isEmpty());
            QVERIFY(a->shortcuts().isEmpty());
            // text() keeps the & that marks an access key, so looking for the character is enough.
            QVERIFY(!a->text().contains('&'));
        }
    }
}

void FormDesign::focus_order()
{
    // Not symmetrical: from the green fire button, Tab goes to the red fire button first and only
    // then to the red boxes.
    const Control order[] = {
        Control::green_angle, Control::green_velocity, Control::green_fire, Control::red_fire,
        Control::red_angle, Control::red_velocity, Control::green_score, Control::red_score,
    };
    QWidget* w = m_form->control(order[0]);
    for (Control expected : order) {
        QCOMPARE(w, m_form->control(expected));
        // Always steps on at least once, then passes over widgets that Tab does not stop at, such
        // as labels. Only the focus policy is asked, so the boxes count although their panels are
        // hidden at the start.
        do
            w = w->nextInFocusChain();
        while ((w->focusPolicy() & Qt::TabFocus) == 0);
    }
    // The chain is a ring, so after the eight stops the next must be the first again; a ninth
    // control taking Tab would show up here.
    QCOMPARE(w, m_form->control(order[0]));
}

void FormDesign::frame()
{
    QCOMPARE(m_form->windowTitle(), QString("ZWACK PLIFF 2004"));
    QCOMPARE(m_form->centralWidget(), &m_form->surface());
    QCOMPARE(m_form->surface().size(), QSize(800, 600));
    // The surface starts right below the menu bar, so the bar takes nothing from its 600 rows.
    QCOMPARE(m_form->surface().y(), m_form->menuBar()->height());
    // Fixed size, and no minimise or maximise button.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    // The surface opens empty: the back colour only.
    const QImage picture = m_form->surface().grab().toImage();
    // grab() paints the child widgets too. (400, 300) lies in the subtitle's box, columns 342 to
    // 470 and rows 276 to 317, so it shows the back colour only while the label is transparent and
    // no letter covers that pixel. A new text or font there can break this check.
    for (QPoint p : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599)})
        QCOMPARE(picture.pixelColor(p * picture.devicePixelRatio()), QColor(0, 255, 255));

    if (QImage(":/icons/icon_16.png").isNull())
        QSKIP("the icons are not built in");
    // Only the presence of the three sizes is asked for, so the icon may hold others as well.
    const QList<QSize> sizes = m_form->windowIcon().availableSizes();
    for (int side : {16, 32, 48})
        QVERIFY(sizes.contains(QSize(side, side)));
}

QTEST_MAIN(FormDesign)
#include "test_form_design.moc"
