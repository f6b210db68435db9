#include "ui/host_dialog.h"

#include "ui/connecting_controls.h"
#include "ui/host_addresses.h"
#include "ui/plain_label.h"
#include "ui/shown_text.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef ZWACK_QR_CODE
#include <qrencode.h>
#endif

#include <algorithm>
#include <memory>

namespace ui {

namespace {

// Lines up with the designed label's left edge (705 twips).
constexpr int panel_margin = 47;
constexpr int code_pixel_size = 30;
// Large enough for a phone's camera at arm's length.
constexpr int qr_module_pixels = 4;

} // namespace

QString spaced_code(const QString& code)
{
    // Only the ASCII digits count, so a code with letters, or of five or seven digits, comes back
    // unchanged.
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

    m_page_heading = plain_label(QStringLiteral("PageHeading"), QStringLiteral("or, in a browser, open:"), panel);
    m_page = plain_label(QStringLiteral("PageAddresses"), QString(), panel);
    m_page->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_page->setContentsMargins(12, 0, 0, 0);
    m_page_code = new QLabel(panel);
    m_page_code->setObjectName(QStringLiteral("PageQrCode"));
    // A picture, but never a text read as rich text.
    m_page_code->setTextFormat(Qt::PlainText);
    m_page_code->setAlignment(Qt::AlignHCenter);
    for (QWidget* page_part : {static_cast<QWidget*>(m_page_heading), static_cast<QWidget*>(m_page),
                               static_cast<QWidget*>(m_page_code)}) {
        page_part->hide();
        layout->addWidget(page_part);
    }

    fit();
    centre_on_screen(*this, parent);
    QObject::connect(cancel_button, &QPushButton::clicked, this, &HostDialog::cancel);
}

void HostDialog::show_code(const QString& code, quint16 port, const QHostAddress& listening_on)
{
    // The interfaces are read afresh on each call, so an address gained since the last one
    // appears.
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

void HostDialog::show_page(quint16 port, const QHostAddress& listening_on)
{
    QStringList pages;
    for (const QString& address : addresses_to_show(addresses_of_running_interfaces(), port, listening_on))
        pages.append(QStringLiteral("http://") + address + u'/');
    show_page(pages);
}

void HostDialog::show_page(const QStringList& page_addresses)
{
    QStringList shown;
    for (const QString& address : page_addresses)
        shown.append(shown_text(address));
    m_page->setText(shown.join(u'\n'));
    const QPixmap code = page_addresses.isEmpty() ? QPixmap() : qr_code_picture(page_addresses.first(), qr_module_pixels);
    m_page_code->setPixmap(code);
    m_page_heading->setVisible(!page_addresses.isEmpty());
    m_page->setVisible(!page_addresses.isEmpty());
    m_page_code->setVisible(!code.isNull());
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
    // The designed width is the floor; contents that need more widen the whole dialog.
    const int width = std::max(designed.width(), layout->minimumSize().width());
    // A wrapped label's height depends on its width, so the layout is asked for the height at the
    // width just chosen; the size hint serves only when nothing wraps.
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : m_panel->sizeHint().height();
    m_panel->setGeometry(0, designed.height(), width, height);
    setFixedSize(width, designed.height() + height);
}

QPixmap qr_code_picture([[maybe_unused]] const QString& text, [[maybe_unused]] int module)
{
#ifdef ZWACK_QR_CODE
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    constexpr int quiet = 4;
    const int side = code->width + 2 * quiet;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            // The low bit of each of libqrencode's bytes is the module's colour.
            if (code->data[y * code->width + x] & 1)
                image.setPixel(x + quiet, y + quiet, 1);
    return QPixmap::fromImage(image.scaled(side * module, side * module, Qt::IgnoreAspectRatio, Qt::FastTransformation));
#else
    return {};
#endif
}

} // namespace ui
