#pragma once
// The game's web page, served by a hosting game on the port after its
// network port, and the browser's link on that same port: a WebSocket at
// /link whose bytes are exactly those a desktop joiner writes on its TCP
// connection (plain lines, then sealed frames). Each link is relayed over
// a loopback connection of this game's own into HostLink::adopt, so a
// browser meets the same pairing, the same slots and the same sealed link
// as a desktop joiner, counted by the browser's own address.
//
// Only the files compiled in (Qt resources under :/web_page/) are served,
// each at its one fixed path; nothing is ever looked up on the file
// system. The server lives as a child of the HostLink it feeds, so it
// answers only while the game hosts.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <memory>

class QWebSocket;

namespace net {

class HostLink;
class WebLinkRelay;
class PageHttpServer;

class WebPageServer final : public QObject {
    Q_OBJECT

public:
    // At most this many browser links at once (relayed or still pairing);
    // the host's own slots bound them further.
    static constexpr int max_links = 16;
    // The bounds of one WebSocket message: a plain line or one sealed frame.
    static constexpr quint64 max_link_message_bytes = 8 * 1024;

    // Serves on `address`, feeding links to `host`, which becomes its parent.
    WebPageServer(HostLink* host, QHostAddress address);
    ~WebPageServer() override;

    // Whether the page was compiled into this game at all.
    [[nodiscard]] static bool page_compiled_in();

    // Listens on `port`; false with the error in words.
    bool listen(quint16 port, QString& error);
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] int links() const { return static_cast<int>(m_relays.size()); }

private:
    void websocket_connections();
    void relay_connections();

    HostLink* m_host;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::unique_ptr<PageHttpServer> m_http;
    // This game's own end of each relay connects here, on loopback.
    QTcpServer m_relay_listener;
    QList<QPointer<WebLinkRelay>> m_relays;
};

} // namespace net
