#pragma once
// The "Connecting" dialog of a game hosting network play: the designed
// dialog ("PRESS WAIT FOR A CONNECTION ..." and Cancel, in their places)
// and below it what the other player needs: this machine's addresses and
// the pairing code. It owns no link: whoever opens it stops hosting on
// cancelled() (Cancel, Escape or the close box).

#include "ui/cancellable_dialog.h"

#include <QHostAddress>
#include <QPixmap>

class QLabel;

namespace ui {

class HostDialog final : public CancellableDialog {
    Q_OBJECT

public:
    // Deletes itself when closed. Shows no addresses and no code until
    // show_code().
    explicit HostDialog(QWidget* parent = nullptr);

    // The code in large digits, six digits as "123 456", and the addresses
    // of this machine a game listening on `listening_on` at `port` can be
    // reached on. Everything shows as plain text, escaped as shown_text()
    // does. The dialog grows to fit; call it before show() to have it open
    // centred.
    void show_code(const QString& code, quint16 port, const QHostAddress& listening_on = QHostAddress::Any);
    // As show_code, with the addresses given, not this machine's.
    void show_code(const QString& code, const QStringList& addresses);

    // The addresses of the web page a browser joins from (served on `port`),
    // and a QR code of the first, below the code.
    void show_page(quint16 port, const QHostAddress& listening_on = QHostAddress::Any);
    // As show_page, with the page's addresses given ("http://...").
    void show_page(const QStringList& page_addresses);

    // One line under the code, such as "wrong pairing code", escaped as
    // shown_text() does; empty clears it.
    void set_status(const QString& text);

private:
    void fit();

    QWidget* m_panel = nullptr;
    QLabel* m_addresses = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_page_heading = nullptr;
    QLabel* m_page = nullptr;
    QLabel* m_page_code = nullptr;
};

// The code as it shows: "123456" as "123 456", anything else as it is.
QString spaced_code(const QString& code);

// The QR code of `text` in black modules on white, `module` pixels each,
// with the four-module quiet margin; null where it cannot be made (or
// the game is built without libqrencode).
QPixmap qr_code_picture(const QString& text, int module);

} // namespace ui
