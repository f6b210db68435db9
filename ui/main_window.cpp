#include "ui/main_window.h"

#include "assets/assets.h"
#include "assets/sprite_pictures.h"
#include "game/layout.h"
#include "ui/accessible_names.h"
#include "ui/ball_shape.h"
#include "ui/click_label.h"
#include "ui/fire_button.h"
#include "ui/icon_set.h"
#include "ui/qt_text.h"
#include "ui/sprite_picture.h"
#include "ui/fonts.h"
#include "ui/input_panel.h"
#include "ui/sprite.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>


namespace ui {

namespace {

using game::Control;

void set_back(QWidget& widget, game::Back back)
{
    if (back == game::Back::none)
        return;
    QPalette palette = widget.palette();
    if (back == game::Back::sky)
        palette.setColor(QPalette::Window, to_qcolor(game::sky_cyan));
    if (back == game::Back::white)
        palette.setColor(QPalette::Base, Qt::white);
    widget.setPalette(palette);
    if (back == game::Back::sky || back == game::Back::system)
        widget.setAutoFillBackground(true);
}

QWidget* make_control(const game::ControlLayout& design, QWidget* parent)
{
    const QString text = to_qstring(design.text);
    switch (design.kind) {
    case game::ControlKind::panel:
        return new InputPanel(text, parent);
    case game::ControlKind::text_box: {
        auto* box = new QLineEdit(text, parent);
        // Nothing limits what can be typed.
        box->setMaxLength(std::numeric_limits<int>::max());
        if (design.centred)
            box->setAlignment(Qt::AlignCenter);
        return box;
    }
    case game::ControlKind::button: {
        auto* button = new FireButton(text, parent);
        button->setAutoDefault(false);
        return button;
    }
    case game::ControlKind::label: {
        const bool title = design.control == Control::title || design.control == Control::subtitle;
        QLabel* label = title ? new ClickLabel(parent) : new QLabel(parent);
        // Captions are shown as they are: "<---" is not markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        label->setAlignment((design.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        if (design.bordered) {
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setLineWidth(1);
        }
        return label;
    }
    case game::ControlKind::picture:
    case game::ControlKind::ball:
        break;
    }
    return nullptr;
}

// Enough for a title bar and a task bar; the large sizes, which take
// milliseconds to decode, follow once the window has shown its first frame.
constexpr int start_icon_size = 48;

} // namespace

bool is_enter(const QKeyEvent& event)
{
    // Return and keypad Enter type a carriage return, and so does any other
    // key a keyboard maps to one: all of them fire, as they always have.
    const QString text = event.text();
    return !text.isEmpty() && text.at(0) == QChar(u'\r');
}

int key_ascii(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    return static_cast<int>(text.at(0).unicode());
}

MainWindow::MainWindow(game::RoundSource& rounds, game::Clock& clock, Pace pace, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_window(*this, clock), m_game(m_window, rounds, m_window.clock()), m_shots(m_game, pace), m_pace(pace),
      m_blocked_close(*this, [this] { close(); })
{
    assets::init();
    setObjectName("Form1");
    setWindowTitle(to_qstring(game::window_caption));
    setWindowIcon(icon_set(assets::window_icons, start_icon_size));
    build_client_area();
    build_controls();
    build_sprites();
    build_menu();
    stack_and_order();
    connect_events();
    m_window.set_end_handler([this] {
        for (const auto& action : m_end_actions)
            action();
        m_link.close_all();
    });
    m_window.set_message_closed_handler([this] { play([this] { m_game.close_message(); }); });
    m_shots.after_step = [this] {
        if (m_gate != nullptr)
            m_gate->after_event();
    };

    // Fixed size: the client area is the playfield, exactly.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    centre_on_screen();
    // The window itself holds the keyboard focus until the game gives it to
    // a box; otherwise activating the window would put it into the first
    // visible box, and green's first round would take typing it should not.
    setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::build_client_area()
{
    auto* surface = new Surface(this);
    surface->setObjectName("surface");
    let_hide_children_from_readers(*surface);
    // The font of every control that sets none.
    surface->setFont(make_font(game::default_font));
    surface->on_first_paint = [this] {
        QTimer::singleShot(0, this, [this] { setWindowIcon(icon_set(assets::window_icons)); });
    };
    setCentralWidget(surface);
    m_window.attach_surface(*surface);
}

void MainWindow::build_controls()
{
    for (const game::ControlLayout& design : game::window_layout()) {
        if (design.kind == game::ControlKind::picture || design.kind == game::ControlKind::ball)
            continue;
        QWidget* parent = design.panel ? m_window.widget(*design.panel) : &surface();
        QWidget* widget = make_control(design, parent);
        widget->setObjectName(to_qstring(game::object_name(design.control)));
        widget->resize(to_pixel(design.box.width), to_pixel(design.box.height));
        if (design.font != game::default_font)
            widget->setFont(make_font(design.font));
        set_back(*widget, design.back);
        widget->setVisible(design.shown);
        set_accessible_text(*widget, design.control);
        m_window.attach(design.control, *widget, {design.box.left, design.box.top});
    }

    const QPixmap cursor_picture(to_qstring(assets::title_cursor_picture.resource));
    if (!cursor_picture.isNull()) {
        const QCursor cursor(cursor_picture, assets::title_cursor_hot_x, assets::title_cursor_hot_y);
        control(Control::title)->setCursor(cursor);
        control(Control::subtitle)->setCursor(cursor);
    }
}

void MainWindow::build_sprites()
{
    for (const game::ControlLayout& design : game::window_layout()) {
        const QSize size(to_pixel(design.box.width), to_pixel(design.box.height));
        QWidget* sprite = nullptr;
        if (design.kind == game::ControlKind::picture)
            // A sprite is as large as its picture, which the layout's size matches.
            sprite = new Sprite(*sprite_picture(design.control), size, &surface());
        else if (design.kind == game::ControlKind::ball)
            sprite = new BallShape(size, game::ball_outline, game::ball_fill, &surface());
        else
            continue;
        sprite->setObjectName(to_qstring(game::object_name(design.control)));
        hide_from_readers(*sprite);
        sprite->setVisible(design.shown);
        m_window.attach(design.control, *sprite, {design.box.left, design.box.top});
    }
}

void MainWindow::build_menu()
{
    QMenuBar* bar = menuBar();
    QMenu* game_menu = bar->addMenu("Game");
    game_menu->setObjectName("m_game");
    game_menu->menuAction()->setObjectName("m_game");

    QAction* new_game = game_menu->addAction("New");
    new_game->setObjectName("m_new");

    QMenu* network = game_menu->addMenu("Network");
    network->setObjectName("network");
    network->menuAction()->setObjectName("network");
    // Present, and enabled only for network play.
    network->menuAction()->setEnabled(false);
    m_network_menu = network->menuAction();
    QAction* host = network->addAction("Host...");
    host->setObjectName("host");
    QAction* connect = network->addAction("Connect...");
    connect->setObjectName("connect");

    QAction* quit = game_menu->addAction("Quit");
    quit->setObjectName("m_quit");

    // A command on the menu bar itself, without a submenu.
    QAction* credits = bar->addAction("Credits");
    credits->setObjectName("m_credits");

    // Escape in a menu opened with the mouse would leave the menu bar holding
    // the keys with its title marked, as if reached by keyboard, and the next
    // keys would go to it; the player meant to close the menu (eventFilter).
    m_game_menu = game_menu;
    game_menu->installEventFilter(this);
    QObject::connect(game_menu, &QMenu::aboutToShow, this,
                     [this, bar] { m_menu_opened_by_keyboard = bar->hasFocus(); });

    add_menu_keys(*game_menu, *new_game, *quit);
    connect_menu(*new_game, *quit, *credits, *host, *connect);
}

void MainWindow::connect_menu(QAction& new_game, QAction& quit, QAction& credits, QAction& host, QAction& connect)
{
    QObject::connect(&new_game, &QAction::triggered, this, [this] { play([this] { this->new_game(); }); });
    QObject::connect(&quit, &QAction::triggered, this, [this] { play([this] { m_game.quit(); }); });
    QObject::connect(&credits, &QAction::triggered, this, [this] { play([this] { m_game.show_credits(); }); });
    QObject::connect(&host, &QAction::triggered, this, [this] {
        play([this] {
            if (m_network_host)
                return m_network_host();
            m_link.host();
            m_game.on_host();
        });
    });
    QObject::connect(&connect, &QAction::triggered, this, [this] {
        play([this] {
            if (m_network_connect)
                return m_network_connect();
            m_game.on_connect();
            m_link.connect();
        });
    });
}

void MainWindow::add_menu_keys(QMenu& game_menu, QAction& new_game, QAction& quit)
{
    // Shortcuts of the window, not of the menu's entries: the menus stay
    // drawn as they always were, with no key beside New or Quit. Each runs
    // the entry itself, so it is the same command a click on it is.
    auto* open_menu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    QObject::connect(open_menu, &QShortcut::activated, this,
                     [this, &game_menu] { menuBar()->setActiveAction(game_menu.menuAction()); });
    auto* new_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    QObject::connect(new_key, &QShortcut::activated, &new_game, &QAction::trigger);
    auto* quit_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    QObject::connect(quit_key, &QShortcut::activated, &quit, &QAction::trigger);
}

void MainWindow::stack_and_order()
{
    for (Control c : game::stacking_back_to_front())
        control(c)->raise();

    const auto order = game::focus_order();
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(control(order[i - 1]), control(order[i]));
}

void MainWindow::connect_events()
{
    for (Control box : {Control::green_angle, Control::green_velocity, Control::red_angle, Control::red_velocity})
        control(box)->installEventFilter(this);

    for (game::Side side : {game::Side::green, game::Side::red}) {
        auto* button = static_cast<QPushButton*>(control(game::controls_of(side).fire));
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, side] { play([this, side] { fire_trigger(side); }); });
    }

    // What a player types into a score box is part of the match: a win
    // counts on from it.
    for (game::Side side : {game::Side::green, game::Side::red}) {
        auto* score = static_cast<QLineEdit*>(control(game::controls_of(side).score));
        QObject::connect(score, &QLineEdit::textEdited, this, [this, side](const QString& text) {
            play([this, side, &text] { (void)m_game.apply(game::ScoreTyped{side, text.toStdString()}); });
        });
    }

    for (Control c : {Control::title, Control::subtitle})
        static_cast<ClickLabel*>(control(c))->on_click = [this] {
            play([this] { m_game.on_title_click(); });
        };
}

template <typename Action>
void MainWindow::play(Action&& action)
{
    if (m_window.ended())
        return;
    action();
    if (m_window.ended())
        m_shots.follow();
    else
        game_called();
}

void MainWindow::game_called()
{
    m_shots.follow();
    if (m_gate != nullptr)
        m_gate->after_event();
}

void MainWindow::fire_trigger(game::Side side)
{
    const game::SideControls boxes = game::controls_of(side);
    const game::ShotFired shot{side, m_window.text(boxes.angle), m_window.text(boxes.velocity)};
    if (m_gate != nullptr)
        m_gate->fire(shot);
    else
        (void)m_game.apply(shot);
}

void MainWindow::new_game()
{
    if (m_gate != nullptr)
        m_gate->new_game();
    else
        (void)m_game.apply(game::NewGame{m_game.flight_step()});
}

void MainWindow::set_fast_forward(bool on)
{
    m_window.set_fast_forward(on);
    m_shots.set_pace(on ? Pace::free : m_pace);
}

void MainWindow::enable_network_menu(std::function<void()> host, std::function<void()> connect)
{
    m_network_host = std::move(host);
    m_network_connect = std::move(connect);
    m_network_menu->setEnabled(true);
}

void MainWindow::centre_on_screen()
{
    const QScreen* where = screen();
    if (where == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(where->availableGeometry().center());
    move(frame.topLeft());
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    const int code = key_ascii(*event);
    if (code == 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    play([this] { m_game.on_window_key(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    if (watched == m_game_menu) {
        // Closed like a click beside it: the keys go back where they were,
        // a marked entry still marked.
        const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (!escape || m_menu_opened_by_keyboard)
            return false;
        m_game_menu->hide();
        return true;
    }
    if (!is_enter(*static_cast<QKeyEvent*>(event)))
        return false;
    for (game::Side side : {game::Side::green, game::Side::red}) {
        const game::SideControls own = game::controls_of(side);
        if (watched != control(own.angle) && watched != control(own.velocity))
            continue;
        play([this, side] { fire_trigger(side); });
        // Enter has no other use in a box; every other key is typed into it as usual.
        return true;
    }
    return false;
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // During a shot every entry control is disabled, and Tab would hand the
    // keys to a score box: they stay where they are. A click still goes
    // into a score box.
    // Over the network the other machine's X stays disabled: both are only
    // during a shot.
    if (!control(Control::green_fire)->isEnabled() && !control(Control::red_fire)->isEnabled())
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close box does what Quit does.
    play([this] { m_game.quit(); });
    event->accept();
}

} // namespace ui
