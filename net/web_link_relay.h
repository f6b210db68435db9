#pragma once
// One browser's link: the bytes of its WebSocket's binary messages go to a
// loopback TCP connection whose other end the host's PeerConnection reads,
// and what the host writes comes back as binary messages, unchanged both
// ways. Either end closing closes the other; the relay then deletes itself.
//
// Bounds: a message larger than WebPageServer::max_link_message_bytes (the
// socket refuses it), a text message, or more than max_unwritten_bytes
// waiting on either side ends the link.

#include <QHostAddress>
#include <QObject>

#include <memory>

class QTcpSocket;
class QWebSocket;

namespace net {

class WebLinkRelay final : public QObject {
    Q_OBJECT

public:
    // `browser` is open; `to_host` is connected to this game's relay listener.
    WebLinkRelay(std::unique_ptr<QWebSocket> browser, QTcpSocket* to_host, QObject* parent);
    ~WebLinkRelay() override;

    // The port of this game's own end, which the listener's far end shows.
    [[nodiscard]] quint16 local_port() const;
    // Where the browser connected from, for the host's slots.
    [[nodiscard]] const QHostAddress& browser_address() const { return m_browser_address; }
    // The far end has been handed to the host.
    bool adopted = false;

signals:
    void ended();

private:
    void from_browser(const QByteArray& message);
    void from_host();
    void end();

    std::unique_ptr<QWebSocket> m_browser;
    QHostAddress m_browser_address;
    QTcpSocket* m_to_host;
    bool m_ended = false;
};

} // namespace net
