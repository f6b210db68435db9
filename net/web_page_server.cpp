#include "net/web_page_server.h"

#include "net/host_link.h"
#include "net/peer_connection.h"
#include "net/web_link_relay.h"

#include <QAbstractHttpServer>
#include <QDirIterator>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace net {

namespace {

// Where the build puts the page's files among the program's resources.
const QString resource_root = QStringLiteral(":/web_page");
// The browser's link, the one WebSocket path.
const QString link_path = QStringLiteral("/link");

QByteArray content_type(const QString& path)
{
    struct Type {
        const char* suffix;
        const char* type;
    };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".json", "application/json"},
        {".copyright", "text/plain; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const Type& type : types)
        if (path.endsWith(QLatin1String(type.suffix)))
            return type.type;
    return "application/octet-stream";
}

// A request's head, or what comes in without one ending, at most this long.
constexpr qint64 max_request_head_bytes = 16 * 1024;
// Connections for the page at once, and how long one may idle.
constexpr int max_page_connections = 64;
constexpr int page_idle_ms = 30'000;

// Whether a link's request may come from the page it carries: a browser
// names the page that opens a WebSocket in Origin, and only this game's own
// page, served from the address the request names, gets a link. A page of
// any other site the player has open is refused before it can try a code.
// A request without Origin comes from no browser page at all (a script of
// the player's own), which the pairing code guards as it guards a desktop
// joiner.
bool from_own_page(const QHttpServerRequest& request)
{
    const QByteArray origin = request.value("Origin");
    if (origin.isEmpty())
        return true;
    const QByteArray host = request.value("Host");
    return !host.isEmpty() && origin.compare("http://" + host, Qt::CaseInsensitive) == 0;
}

bool upgrades_to_websocket(QByteArray head)
{
    head = head.toLower();
    return head.contains("\r\nupgrade: websocket") || head.contains("\r\nupgrade:websocket");
}

// Watches one connection's bytes before Qt's HTTP server reads them: a
// head longer than the bound, or a connection idle too long, is cut off.
// A connection whose request upgrades to the browser's link is no longer
// watched; the link's own bounds take over.
class RequestBound final : public QObject {
public:
    explicit RequestBound(QTcpSocket* socket) : QObject(socket), m_socket(socket)
    {
        m_idle.setSingleShot(true);
        m_idle.start(page_idle_ms);
        QObject::connect(&m_idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        QObject::connect(socket, &QTcpSocket::readyRead, this, &RequestBound::arrived);
    }

private:
    void arrived()
    {
        m_idle.start(page_idle_ms);
        // Connected before the server's reader, so these bytes are still unread.
        const QByteArray bytes = m_socket->peek(m_socket->bytesAvailable());
        QByteArray seen = m_tail + bytes;
        qsizetype end = seen.lastIndexOf("\r\n\r\n");
        if (end >= 0) {
            m_head += seen.first(end);
            if (upgrades_to_websocket(m_head)) {
                m_idle.stop();
                QObject::disconnect(m_socket, nullptr, this, nullptr);
                deleteLater();
                return;
            }
            m_head.clear();
            seen.remove(0, end + 4);
        }
        m_head += seen.left(std::max<qsizetype>(0, seen.size() - 3));
        m_tail = seen.right(std::min<qsizetype>(3, seen.size()));
        if (m_head.size() + m_tail.size() > max_request_head_bytes)
            m_socket->abort();
    }

    QTcpSocket* m_socket;
    QTimer m_idle;
    // The head so far, and its last bytes, where "\r\n\r\n" may be split.
    QByteArray m_head;
    QByteArray m_tail;
};

// Takes each connection for the page as a socket with its bound.
class BoundedListener final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        m_open.removeAll(nullptr);
        if (m_open.size() >= max_page_connections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_open.append(socket);
        new RequestBound(socket);
        addPendingConnection(socket);
    }

private:
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace

// The page's files by the one path each is served at, read once from the
// resources compiled in.
class PageHttpServer final : public QAbstractHttpServer {
public:
    explicit PageHttpServer(QObject* parent) : QAbstractHttpServer(parent)
    {
        QDirIterator files(resource_root, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString resource = files.next();
            QFile file(resource);
            if (file.open(QIODevice::ReadOnly))
                m_files.insert(resource.mid(resource_root.size()), file.readAll());
        }
        if (m_files.contains(QStringLiteral("/index.html")))
            m_files.insert(QStringLiteral("/"), m_files.value(QStringLiteral("/index.html")));
        // Tells the page it comes from a hosting game, and where its link is.
        if (!m_files.isEmpty())
            m_files.insert(QStringLiteral("/hosting.json"), QByteArrayLiteral("{\"link\":\"/link\"}"));
    }

    [[nodiscard]] bool empty() const { return m_files.isEmpty(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // The browser's link: taken, unanswered, so the server upgrades it
        // (Qt 6.4 upgrades only a request its handler took).
        const bool link = request.url().path(QUrl::FullyEncoded) == link_path
                          && request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
        if (link && from_own_page(request))
            return true;
        QHttpServerResponder responder = makeResponder(request, socket);
        if (link) {
            responder.write(QHttpServerResponder::StatusCode::Forbidden);
            return true;
        }
        if (request.method() != QHttpServerRequest::Method::Get && request.method() != QHttpServerRequest::Method::Head) {
            responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
            return true;
        }
        // The path exactly as it came, never resolved against anything.
        const QString path = request.url().path(QUrl::FullyEncoded);
        const auto file = m_files.constFind(path);
        if (file == m_files.constEnd()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return true;
        }
        const QString name = path == QStringLiteral("/") ? QStringLiteral("/index.html") : path;
        if (request.method() == QHttpServerRequest::Method::Head)
            responder.write({{"Content-Type", content_type(name)},
                             {"Content-Length", QByteArray::number(file->size())}},
                            QHttpServerResponder::StatusCode::Ok);
        else
            responder.write(*file, content_type(name));
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    QHash<QString, QByteArray> m_files;
};

WebPageServer::WebPageServer(HostLink* host, QHostAddress address)
    : QObject(host), m_host(host), m_address(std::move(address)), m_http(std::make_unique<PageHttpServer>(nullptr))
{
    QObject::connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this,
                     &WebPageServer::websocket_connections);
    QObject::connect(&m_relay_listener, &QTcpServer::newConnection, this, &WebPageServer::relay_connections);
}

WebPageServer::~WebPageServer()
{
    for (QTcpServer* server : m_http->servers())
        server->close();
}

bool WebPageServer::page_compiled_in()
{
    return QFile::exists(resource_root + QStringLiteral("/index.html"));
}

bool WebPageServer::listen(quint16 port, QString& error)
{
    if (m_http->empty()) {
        error = QStringLiteral("the web page is not built into this game");
        return false;
    }
    if (!m_relay_listener.listen(QHostAddress::LocalHost, 0)) {
        error = QStringLiteral("cannot relay the browser's link: ") + m_relay_listener.errorString();
        return false;
    }
    auto* listener = new BoundedListener(m_http.get());
    if (listener->listen(m_address, port)) {
        m_http->bind(listener);
        m_port = listener->serverPort();
    } else {
        delete listener;
    }
    if (m_port == 0) {
        error = QStringLiteral("cannot serve the web page on ") + m_address.toString() + QStringLiteral(" port ") +
                QString::number(port);
        m_relay_listener.close();
        return false;
    }
    return true;
}

void WebPageServer::websocket_connections()
{
    while (m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> browser = m_http->nextPendingWebSocketConnection();
        m_relays.removeAll(nullptr);
        if (browser->requestUrl().path() != link_path || m_relays.size() >= max_links) {
            browser->abort();
            browser.release()->deleteLater();
            continue;
        }
        browser->setMaxAllowedIncomingFrameSize(max_link_message_bytes);
        browser->setMaxAllowedIncomingMessageSize(max_link_message_bytes);
        browser->setReadBufferSize(link_read_buffer_bytes);
        // This game's own end of the relay, on loopback: the system has it
        // connected before the listener takes it.
        auto* to_host = new QTcpSocket(this);
        to_host->connectToHost(QHostAddress::LocalHost, m_relay_listener.serverPort());
        if (!to_host->waitForConnected(1000)) {
            delete to_host;
            browser->abort();
            browser.release()->deleteLater();
            continue;
        }
        m_relays.append(new WebLinkRelay(std::move(browser), to_host, this));
    }
}

void WebPageServer::relay_connections()
{
    while (QTcpSocket* socket = m_relay_listener.nextPendingConnection()) {
        // Only the far end of one of this game's own relays is taken.
        const auto relay = std::find_if(m_relays.cbegin(), m_relays.cend(), [socket](const QPointer<WebLinkRelay>& r) {
            return r && !r->adopted && r->local_port() == socket->peerPort();
        });
        if (relay == m_relays.cend() || !socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        (*relay)->adopted = true;
        m_host->adopt(socket, (*relay)->browser_address());
    }
}

} // namespace net
