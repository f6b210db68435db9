#pragma once
// The small "Connecting" dialog that belongs to the network link. Nothing in
// the game shows it; when something does, Cancel closes both sockets and
// the dialog, and changes nothing else.

#include <QDialog>

namespace net {
class Link;
}

namespace ui {

class ConnectingDialog final : public QDialog {
    Q_OBJECT

public:
    // Deletes itself when closed. Its controls carry their design names,
    // "CancelButton" and "Label1".
    explicit ConnectingDialog(net::Link& link, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancel();

    net::Link& m_link;
};

} // namespace ui
