#include "ui/host_dialog.h"

#include "ui/connecting_controls.h"
#include "ui/host_addresses.h"
#include "ui/plain_label.h"
#include "ui/shown_text.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Lines up with the designed label's left edge (705 twips).
constexpr int panel_margin = 47;
constexpr int code_pixel_size = 30;

} // namespace

QString spaced_code(const QString& code)
{
    const bool six_digits = code.size() == 6
                            && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return six_digits ? code.left(3) + u' ' + code.mid(3) : code;
}

HostDialog::HostDialog(QWidget* parent)
    : CancellableDialog(parent, connecting_window_flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel_button = add_connecting_controls(*this);

    // Below the designed controls, so they keep their places.
    auto* panel = m_panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("HostPanel"));
    panel->move(0, connecting_client_size().height());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(panel_margin, 0, panel_margin, 12);
    layout->setSpacing(4);

    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    layout->addWidget(plain_label(QStringLiteral("AddressHeading"),
                                  QStringLiteral("Give the other player an address of this machine:"), panel));
    m_addresses = plain_label(QStringLiteral("Addresses"), QString(), panel);
    m_addresses->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_addresses->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(m_addresses);

    layout->addSpacing(6);
    layout->addWidget(plain_label(QStringLiteral("CodeHeading"), QStringLiteral("and the pairing code:"), panel));
    m_code = plain_label(QStringLiteral("PairingCode"), QString(), panel);
    QFont code_font = font();
    code_font.setPixelSize(code_pixel_size);
    code_font.setBold(true);
    m_code->setFont(code_font);
    m_code->setAlignment(Qt::AlignHCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_code);

    m_status = plain_label(QStringLiteral("StatusLabel"), QString(), panel);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_status);

    fit();
    centre_on_screen(*this, parent);
    QObject::connect(cancel_button, &QPushButton::clicked, this, &HostDialog::cancel);
}

void HostDialog::show_code(const QString& code, quint16 port, const QHostAddress& listening_on)
{
    show_code(code, addresses_to_show(addresses_of_running_interfaces(), port, listening_on));
}

void HostDialog::show_code(const QString& code, const QStringList& addresses)
{
    QStringList shown;
    for (const QString& address : addresses)
        shown.append(shown_text(address));
    m_addresses->setText(shown.join(u'\n'));
    m_code->setText(shown_text(spaced_code(code)));
    fit();
    if (!isVisible())
        centre_on_screen(*this, parentWidget());
}

void HostDialog::set_status(const QString& text)
{
    m_status->setText(shown_text(text));
    fit();
}

void HostDialog::fit()
{
    const QSize designed = connecting_client_size();
    // The panel needs its width first, for the status line's wrapping.
    const QLayout* layout = m_panel->layout();
    const int width = std::max(designed.width(), layout->minimumSize().width());
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : m_panel->sizeHint().height();
    m_panel->setGeometry(0, designed.height(), width, height);
    setFixedSize(width, designed.height() + height);
}

} // namespace ui
