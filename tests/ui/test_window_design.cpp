// MainWindow opens exactly as its layout table says: every control at its
// place and size (15 twips a pixel), with its name, text, font, style and
// start visibility, inside its panel; every sprite showing its picture at the
// picture's own size; the overlap order; the menu bar; the Tab order; the
// frame. The game's record of sprite places starts from the same table.

#include "fake_clock.h"
#include "ui/qt_text.h"
#include "scripted_random.h"
#include "shown.h"
#include "game/layout.h"
#include "ui/ball_shape.h"
#include "ui/colours.h"
#include "ui/sprite_picture.h"
#include "ui/main_window.h"
#include "ui/sprite.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using game::Control;

// QtTest can store a Control in a data column and fetch it again only when the type is known to
// the meta-type system.
Q_DECLARE_METATYPE(game::Control)

namespace {

// The class of the widget decides which property holds its visible text; for a panel that is the
// title. A widget of another class, or a null pointer, gives an empty string.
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

// Where a control stands in its parent, in whole pixels.
QRect pixels(const game::SpriteBox& box)
{
    // Place and size are converted separately, so the rounding of the left edge cannot change the
    // width. A width of 255 twips gives 17 pixels.
    return {ui::to_pixel(box.left), ui::to_pixel(box.top), ui::to_pixel(box.width), ui::to_pixel(box.height)};
}

bool is_sprite(const game::ControlLayout& design)
{
    // The ball counts as a sprite although it has no picture. This one test splits the table, so
    // each control gets a row either in controls() or in sprites(), not in both.
    return design.kind == game::ControlKind::picture || design.kind == game::ControlKind::ball;
}

// One data row per control of the table, named as the window names it.
void rows_of(bool sprites)
{
    // The column has to exist before the first row streams a value into it.
    QTest::addColumn<Control>("control");
    for (const game::ControlLayout& design : game::window_layout())
        if (is_sprite(design) == sprites)
            QTest::newRow(game::object_name(design.control).data()) << design.control;
}

} // namespace

class WindowDesign : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    }
    void cleanup() { m_main_window.reset(); }

    // QtTest finds the rows for a test through the same name with _data added.
    void controls_data() { rows_of(false); }
    void controls();
    void sprites_data() { rows_of(true); }
    void sprites();
    void ball();
    void stacking();
    void menu_bar();
    void focus_order();
    void frame();

private:
    // What every control and sprite shares: name, parent, place and size,
    // start visibility, and the game's record of where it stands.
    void check_placed(const game::ControlLayout& design, QWidget* w);

    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    std::unique_ptr<ui::MainWindow> m_main_window;
};

void WindowDesign::check_placed(const game::ControlLayout& design, QWidget* w)
{
    QVERIFY(w != nullptr);
    QCOMPARE(w->objectName(), ui::to_qstring(game::object_name(design.control)));
    // The table gives a place relative to the parent: the panel for a control inside one,
    // otherwise the surface. The geometry check below compares like with like only when this
    // parent is right.
    QWidget* expected_parent = design.panel ? m_main_window->control(*design.panel) : &m_main_window->surface();
    QCOMPARE(w->parentWidget(), expected_parent);
    QCOMPARE(w->geometry(), pixels(design.box));
    // This compares the control's own start flag, while isVisible() below also depends on its
    // parents. A box marked as shown inside a hidden panel passes here and is still not visible.
    QCOMPARE(test::shown(*m_main_window, design.control), design.shown);
    // A panel's children are seen only while it is shown.
    QCOMPARE(w->isVisible(), design.shown && !design.panel);

    const game::Game& game = m_main_window->game();
    // The game keeps its places in twips, so they must equal the table exactly, without a detour
    // through rounded pixels.
    QCOMPARE(game.place(design.control), (game::TwipPoint{design.box.left, design.box.top}));
    QCOMPARE(game.sprite_box(design.control), design.box);
}

void WindowDesign::controls()
{
    QFETCH(Control, control);
    const game::ControlLayout& design = game::layout_of(control);
    // Guards the lookup itself: a wrong table entry would otherwise be compared with the wrong
    // widget.
    QCOMPARE(design.control, control);
    QWidget* w = m_main_window->control(control);
    check_placed(design, w);
    // A failed check in check_placed() returns only from that helper. Without this stop the test
    // would go on and could use a null widget.
    if (QTest::currentTestFailed())
        return;

    switch (design.kind) {
    case game::ControlKind::panel:
        QVERIFY(qobject_cast<QGroupBox*>(w) != nullptr);
        break;
    case game::ControlKind::text_box: {
        auto* box = qobject_cast<QLineEdit*>(w);
        QVERIFY(box != nullptr);
        // The alignment also carries a vertical part, which the mask removes so that only left or
        // centred is compared.
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, design.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        break;
    }
    case game::ControlKind::button:
        QVERIFY(qobject_cast<QPushButton*>(w) != nullptr);
        break;
    case game::ControlKind::label: {
        auto* label = qobject_cast<QLabel*>(w);
        QVERIFY(label != nullptr);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, design.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        QCOMPARE(label->frameShape() == QFrame::Box, design.bordered);
        // Plain text keeps Qt from guessing that a text with tags in it is rich text and
        // formatting it.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        break;
    }
    case game::ControlKind::picture:
    case game::ControlKind::ball:
        // rows_of(false) leaves both sprite kinds out, so reaching this means the split of the
        // table has gone wrong.
        QFAIL("a sprite among the controls");
    }

    QCOMPARE(text_of(w), ui::to_qstring(design.text));
    if (control == Control::wind_label) {
        // The wind label's joke: one line, lower case, and it fits.
        const QString text = text_of(w);
        QCOMPARE(text, ui::to_qstring(game::wind_label_start_text));
        QCOMPARE(text, text.toLower());
        QVERIFY(!text.contains('\n'));
        // At least 4 pixels must stay free: a label 100 pixels wide may hold a text of 96.
        QVERIFY(w->fontMetrics().horizontalAdvance(text) <= w->width() - 4);
    }

    QCOMPARE(w->font().pixelSize(), design.font.pixel_size);
    QCOMPARE(w->font().bold(), design.font.bold);
    QCOMPARE(w->font().underline(), design.font.underline);
    // value(0) gives an empty string when no family is set, which fails the comparison instead of
    // reading past the list. It is the family asked for, not proof that the font is installed.
    const QString face = w->font().families().value(0);
    QCOMPARE(face, QString(design.font.face == game::Face::comic ? "Comic Neue" : "Liberation Sans"));

    // Sky-backed controls paint the window's back colour behind their text.
    if (design.back == game::Back::sky) {
        // The palette colour alone is not enough, since a plain widget fills its background with
        // it only when this flag is set.
        QVERIFY(w->autoFillBackground());
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 255, 255));
    }
    // White is looked up under Base, the role that text entry widgets use for their background,
    // not under Window as for the sky.
    if (design.back == game::Back::white)
        QCOMPARE(w->palette().color(QPalette::Base), QColor(Qt::white));
    if (design.back == game::Back::none)
        QVERIFY(!w->autoFillBackground());

    if (control == Control::title || control == Control::subtitle) {
        // A cursor made from an image reports this shape, which tells it apart from the standard
        // arrow or hand.
        QCOMPARE(w->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w->cursor().hotSpot(), QPoint(16, 16));
    }
}

void WindowDesign::sprites()
{
    QFETCH(Control, control);
    const game::ControlLayout& design = game::layout_of(control);
    QWidget* w = m_main_window->control(control);
    check_placed(design, w);
    // As in controls(), a failure in the helper has to end this test by hand.
    if (QTest::currentTestFailed())
        return;
    // The ball is drawn by its own widget class, so the picture checks below do not apply to it.
    if (design.kind == game::ControlKind::ball) {
        QVERIFY(dynamic_cast<ui::BallShape*>(w) != nullptr);
        return;
    }

    auto* sprite = dynamic_cast<ui::Sprite*>(w);
    QVERIFY(sprite != nullptr);
    const assets::SpritePicture* picture = ui::sprite_picture(control);
    QVERIFY(picture != nullptr);
    const QImage original(ui::to_qstring(picture->resource));
    QVERIFY2(!original.isNull(), "the sprite picture is not compiled in");
    // Natural size, never stretched, and the table's size is the picture's.
    QCOMPARE(sprite->picture().size(), original.size());
    QCOMPARE(sprite->picture().size(), w->size());
    // At 15 twips a pixel, a picture 34 pixels wide needs a table width of 510.
    QCOMPARE(float(original.width()) * 15, design.box.width);
    QCOMPARE(float(original.height()) * 15, design.box.height);
}

void WindowDesign::ball()
{
    // A disc 17 pixels across, dark grey inside, hidden until a shot.
    QWidget* ball = m_main_window->control(Control::ball);
    QCOMPARE(ball->size(), QSize(17, 17));
    QVERIFY(!test::shown(*m_main_window, Control::ball));

    ball->show();
    const QImage look = ball->grab().toImage();
    // The columns and rows run from 0 to 16, so (8, 8) is the middle, well away from the outline.
    // The first check ties the drawing to the game's constant, the second fixes the value of that
    // constant.
    QCOMPARE(look.pixelColor(8, 8), ui::to_qcolor(game::ball_fill));
    QCOMPARE(look.pixelColor(8, 8), QColor(64, 64, 64));
}

void WindowDesign::stacking()
{
    // Back to front among the surface's children, which are all in it.
    const QObjectList children = m_main_window->surface().children();
    // indexOf() gives -1 for a widget that is not a child of the surface. Starting from -1 with a
    // strict comparison makes even a missing first control fail, and a control listed twice fails
    // as well.
    qsizetype previous = -1;
    for (Control c : game::stacking_back_to_front()) {
        const qsizetype at = children.indexOf(m_main_window->control(c));
        QVERIFY2(at > previous, game::object_name(c).data());
        previous = at;
    }
    // Controls inside a panel are stacked within it and do not count here. Equal numbers, together
    // with the strictly rising positions above, mean that no control on the surface is left out of
    // the order.
    int on_surface = 0;
    for (const game::ControlLayout& design : game::window_layout())
        on_surface += design.panel ? 0 : 1;
    QCOMPARE(qsizetype(game::stacking_back_to_front().size()), qsizetype(on_surface));
    // The panels and score boxes lie above every sprite and label.
    const auto top = game::stacking_back_to_front().last(4);
    // Four names are sought among the last four places, so they fill those places; their order
    // among themselves is left open.
    for (Control c : {Control::green_panel, Control::red_panel, Control::green_score, Control::red_score})
        QVERIFY(std::find(top.begin(), top.end(), c) != top.end());
}

void WindowDesign::menu_bar()
{
    const QList<QAction*> top = m_main_window->menuBar()->actions();
    // The count is checked before the entries are indexed, here and for the two menus below, so a
    // missing entry fails the test instead of reading past the list.
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QString("Game"));
    QVERIFY(top[0]->menu() != nullptr);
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
    // Network is disabled as a whole while its own two entries stay enabled; the closed parent is
    // what keeps them out of reach.
    const Item game_items[] = {{"New", "m_new", true}, {"Network", "network", false}, {"Quit", "m_quit", true}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(game[i]->text(), QString(game_items[i].caption));
        QCOMPARE(game[i]->objectName(), QString(game_items[i].name));
        QCOMPARE(game[i]->isEnabled(), game_items[i].enabled);
    }
    QVERIFY(game[1]->menu() != nullptr);
    // The action and the submenu it opens share this name, so a search by name has to give the
    // type as well.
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
            // shortcut() gives only the first key sequence and shortcuts() all of them. An
            // ampersand in the text would create an access key.
            QVERIFY(a->shortcut().isEmpty());
            QVERIFY(a->shortcuts().isEmpty());
            QVERIFY(!a->text().contains('&'));
        }
    }
}

void WindowDesign::focus_order()
{
    const auto order = game::focus_order();
    QWidget* w = m_main_window->control(order[0]);
    // The focus chain is a ring through all widgets of the window, including hidden ones, so the
    // order inside the hidden panels can be checked without starting a round.
    for (Control expected : order) {
        QVERIFY2(w == m_main_window->control(expected), game::object_name(expected).data());
        // Takes at least one step, then passes over widgets that do not accept Tab, such as
        // labels.
        do
            w = w->nextInFocusChain();
        while ((w->focusPolicy() & Qt::TabFocus) == 0);
    }
    // After the last expected control the next stop must be the first again, which shows that
    // there is no further Tab stop between them.
    QCOMPARE(w, m_main_window->control(order[0]));
}

void WindowDesign::frame()
{
    QCOMPARE(m_main_window->windowTitle(), ui::to_qstring(game::window_caption));
    QCOMPARE(m_main_window->objectName(), QString("Form1"));
    QCOMPARE(m_main_window->centralWidget(), &m_main_window->surface());
    QCOMPARE(m_main_window->surface().size(), QSize(ui::to_pixel(game::client_width_twips), ui::to_pixel(game::client_height_twips)));
    // The line above ties the surface to the game's constants; this one fixes the result, 12000 by
    // 9000 twips at 15 a pixel.
    QCOMPARE(m_main_window->surface().size(), QSize(800, 600));
    // The surface starts right under the menu bar, so the bar takes nothing from its 600 pixels of
    // height.
    QCOMPARE(m_main_window->surface().y(), m_main_window->menuBar()->height());
    // Fixed size, and no minimise or maximise button.
    QCOMPARE(m_main_window->minimumSize(), m_main_window->maximumSize());
    const Qt::WindowFlags flags = m_main_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    // The surface opens empty: the back colour only.
    const QImage picture = m_main_window->surface().grab().toImage();
    // The points are in logical pixels and the grabbed image in device pixels. At a ratio of 2 the
    // last point becomes (1598, 1198), still inside an image of 1600 by 1200.
    for (QPoint p : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599)})
        QCOMPARE(picture.pixelColor(p * picture.devicePixelRatio()), QColor(0, 255, 255));

    QVERIFY2(!QImage(":/icons/icon_16.png").isNull(), "the icons are not compiled in");
    // The large sizes follow the first frame, which grab() has painted.
    QTRY_VERIFY(m_main_window->windowIcon().availableSizes().contains(QSize(256, 256)));
    // Read only after the wait above, because a list taken earlier could still lack the large
    // sizes.
    const QList<QSize> sizes = m_main_window->windowIcon().availableSizes();
    for (int side : {16, 32, 48, 64, 128, 256})
        QVERIFY(sizes.contains(QSize(side, side)));
}

// Supplies a main() that creates the QApplication before the test object, which widgets need. The
// moc file has to be included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowDesign)
#include "test_window_design.moc"
