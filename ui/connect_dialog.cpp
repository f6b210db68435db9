#include "ui/connect_dialog.h"

#include "net/address_text.h"
#include "net/game_browser.h"
#include "net/game_port.h"
#include "ui/connecting_controls.h"
#include "ui/fonts.h"
#include "ui/icon_set.h"
#include "ui/pairing_code_validator.h"
#include "ui/plain_label.h"
#include "ui/shown_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

// Where the link has always connected: a game hosting on the same machine.
const QString default_address = QStringLiteral("127.0.0.1:2211");

// The order has to match the header labels and the {name, address} list in show_found_game(): name
// is column 0, address column 1.
enum Column { name_column, address_column };

// Each item keeps what the network said, for finding it again and for the
// address field; its columns show it escaped.
constexpr int said_role = Qt::UserRole;

} // namespace

ConnectDialog::ConnectDialog(QWidget* parent)
    : CancellableDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                    | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connect"));
    setWindowIcon(icon_set(assets::dialog_icons));
    setFont(make_font(game::default_font));

    m_address = new QLineEdit(default_address, this);
    m_address->setObjectName(QStringLiteral("AddressField"));
    // The longest host name with a port.
    m_address->setMaxLength(253 + 8);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("CodeField"));
    m_code->setValidator(new PairingCodeValidator(m_code));
    m_code->setPlaceholderText(QStringLiteral("six digits"));

    auto* fields = new QFormLayout;
    fields->addRow(plain_label(QStringLiteral("AddressLabel"), QStringLiteral("Address of the host:"), this), m_address);
    fields->addRow(plain_label(QStringLiteral("CodeLabel"), QStringLiteral("Pairing code:"), this), m_code);

    m_games = new QTreeWidget(this);
    m_games->setObjectName(QStringLiteral("FoundGames"));
    m_games->setHeaderLabels({QStringLiteral("Game"), QStringLiteral("Address")});
    m_games->setRootIsDecorated(false);
    m_games->setSortingEnabled(true);
    m_games->sortByColumn(name_column, Qt::AscendingOrder);
    m_games->header()->setSectionResizeMode(name_column, QHeaderView::Stretch);
    m_games->header()->setStretchLastSection(false);
    m_games->header()->setSectionResizeMode(address_column, QHeaderView::ResizeToContents);
    m_games->setMinimumHeight(100);

    m_status = plain_label(QStringLiteral("StatusLabel"), QString(), this);
    m_status->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* connect_button = buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::AcceptRole);
    connect_button->setObjectName(QStringLiteral("ConnectButton"));
    connect_button->setDefault(true);
    QPushButton* cancel_button = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel_button->setObjectName(QStringLiteral("CancelButton"));
    cancel_button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(plain_label(QStringLiteral("FoundGamesLabel"), QStringLiteral("Games on the local network:"), this));
    layout->addWidget(m_games);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
    // Where the Host dialog opens too, window manager or none.
    centre_on_screen(*this, parent);

    QObject::connect(connect_button, &QPushButton::clicked, this, &ConnectDialog::try_connect);
    QObject::connect(cancel_button, &QPushButton::clicked, this, &ConnectDialog::cancel);
    QObject::connect(m_games, &QTreeWidget::currentItemChanged, this,
                     [this](const QTreeWidgetItem* item) { choose_game(item); });
    // A double click connects at once. Enter on a chosen game reaches the
    // default button, Connect, by itself.
    QObject::connect(m_games, &QTreeWidget::itemDoubleClicked, this, [this](const QTreeWidgetItem* item) {
        choose_game(item);
        try_connect();
    });
    m_code->setFocus();
}

void ConnectDialog::set_address(const QString& text)
{
    m_address->setText(text);
}

void ConnectDialog::set_code(const QString& code)
{
    m_code->setText(code);
}

void ConnectDialog::set_status(const QString& text)
{
    m_status->setText(shown_text(text));
}

void ConnectDialog::list_games_of(net::GameBrowser* browser)
{
    browser->setParent(this);
    // Connected before start(), so that a game reported during that call is not missed.
    QObject::connect(browser, &net::GameBrowser::found, this, &ConnectDialog::show_found_game);
    QObject::connect(browser, &net::GameBrowser::lost, this, &ConnectDialog::forget_found_game);
    browser->start();
}

QTreeWidgetItem* ConnectDialog::found_game(const QString& name) const
{
    for (int i = 0; i < m_games->topLevelItemCount(); ++i)
        if (m_games->topLevelItem(i)->data(name_column, said_role).toString() == name)
            return m_games->topLevelItem(i);
    return nullptr;
}

void ConnectDialog::show_found_game(const QString& name, const QString& address)
{
    QTreeWidgetItem* item = found_game(name);
    if (!item) {
        item = new QTreeWidgetItem(m_games, {shown_text(name)});
        item->setData(name_column, said_role, name);
    }
    item->setText(address_column, shown_text(address));
    item->setData(address_column, said_role, address);
    if (item == m_games->currentItem())
        choose_game(item);
}

void ConnectDialog::forget_found_game(const QString& name)
{
    // Deleting the current row makes the tree choose another and signal it during the delete; the
    // flag keeps that from overwriting the address. An unknown name gives null, which delete
    // ignores.
    m_forgetting = true;
    delete found_game(name);
    m_forgetting = false;
}

void ConnectDialog::choose_game(const QTreeWidgetItem* item)
{
    if (item && !m_forgetting)
        m_address->setText(item->data(address_column, said_role).toString());
}

void ConnectDialog::try_connect()
{
    const auto address = net::parse_game_address(m_address->text().toStdString(), net::game_port);
    if (!address) {
        // The 2211 here and in default_address is written out, so both have to change along with
        // net::game_port.
        set_status(QStringLiteral("Type the host's address: a name or an IP address, with :port if not 2211."));
        m_address->setFocus();
        return;
    }
    const auto code = pairing_code_digits(m_code->text());
    if (!code) {
        set_status(QStringLiteral("Type the six-digit pairing code the host shows."));
        m_code->setFocus();
        return;
    }
    emit connect_to(QString::fromStdString(address->host), address->port, *code);
}

} // namespace ui
