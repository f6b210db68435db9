#include "net/web_link_relay.h"

#include "net/peer_connection.h"

#include <QTcpSocket>
#include <QWebSocket>

#include <utility>

namespace net {

WebLinkRelay::WebLinkRelay(std::unique_ptr<QWebSocket> browser, QTcpSocket* to_host, QObject* parent)
    : QObject(parent), m_browser(std::move(browser)), m_browser_address(m_browser->peerAddress()),
      m_to_host(to_host)
{
    m_to_host->setParent(this);
    m_to_host->setReadBufferSize(link_read_buffer_bytes);
    QObject::connect(m_browser.get(), &QWebSocket::binaryMessageReceived, this, &WebLinkRelay::from_browser);
    // The link speaks bytes: a text message is no part of it.
    QObject::connect(m_browser.get(), &QWebSocket::textMessageReceived, this, &WebLinkRelay::end);
    QObject::connect(m_browser.get(), &QWebSocket::disconnected, this, &WebLinkRelay::end);
    // A browser leaving a page closes with a close frame and may then wait
    // for this end to close the connection: the link ends at the frame.
    QObject::connect(m_browser.get(), &QWebSocket::aboutToClose, this, &WebLinkRelay::end);
    QObject::connect(m_to_host, &QTcpSocket::readyRead, this, &WebLinkRelay::from_host);
    QObject::connect(m_to_host, &QTcpSocket::disconnected, this, &WebLinkRelay::end);
    QObject::connect(m_to_host, &QTcpSocket::errorOccurred, this, &WebLinkRelay::end);
}

WebLinkRelay::~WebLinkRelay()
{
    if (m_browser)
        QObject::disconnect(m_browser.get(), nullptr, this, nullptr);
}

quint16 WebLinkRelay::local_port() const
{
    return m_to_host->localPort();
}

void WebLinkRelay::from_browser(const QByteArray& message)
{
    if (m_ended)
        return;
    m_to_host->write(message);
    // The host reads as it can; a browser sending faster than that is a flood.
    if (m_to_host->bytesToWrite() > max_unwritten_bytes)
        end();
}

void WebLinkRelay::from_host()
{
    while (!m_ended && m_to_host->bytesAvailable() > 0) {
        const QByteArray bytes = m_to_host->read(link_read_buffer_bytes);
        m_browser->sendBinaryMessage(bytes);
        // A browser that stops reading ends its link, as a desktop joiner's does.
        if (m_browser->bytesToWrite() > max_unwritten_bytes)
            end();
    }
}

void WebLinkRelay::end()
{
    if (std::exchange(m_ended, true))
        return;
    // What the host wrote last (bye, a failure) still goes out.
    while (m_to_host->bytesAvailable() > 0 && m_browser->state() == QAbstractSocket::ConnectedState
           && m_browser->bytesToWrite() <= max_unwritten_bytes)
        m_browser->sendBinaryMessage(m_to_host->read(link_read_buffer_bytes));
    m_to_host->disconnectFromHost();
    m_browser->close();
    emit ended();
    deleteLater();
}

} // namespace net
