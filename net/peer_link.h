#pragma once
// What both ends of the game's network link share once paired: messages
// both ways, a ping whenever nothing was sent for a while, and the end of
// the link in one of three ways (lost, left, failed). HostLink and JoinLink
// make the connection; everything runs on the GUI thread's event loop.
//
// Do not delete a link inside one of its own signals; use deleteLater().

#include "net/identity.h"
#include "net/link_times.h"
#include "net/messages.h"

#include <QObject>
#include <QPointer>

namespace net {

class PeerConnection;

class PeerLink : public QObject {
    Q_OBJECT

public:
    ~PeerLink() override;

    [[nodiscard]] bool paired() const;
    // Dropped unless paired.
    void send(const Message& message);
    // Sends failure, closes and emits failed(reason); nothing unless paired.
    void fail(const std::string& reason);
    // Sends bye, flushes and closes, and stops whatever else the link was
    // doing (listening, connecting); nothing more happens.
    void leave();

signals:
    // The handshake is done.
    void paired_now();
    // Every message after the handshake except ping, bye and failure.
    void received(const net::Message& message);
    // The connection closed, or nothing came for LinkTimes::lost_after: the
    // match pauses.
    void lost(const QString& words);
    // The peer said bye.
    void left();
    // The handshake was refused, or a protocol error, found here or by the
    // peer; the reason is in words, the same on both ends.
    void failed(const QString& reason);

protected:
    PeerLink(const LinkTimes& times, QObject* parent);

    [[nodiscard]] const LinkTimes& times() const { return m_times; }
    // `connection` has just paired: the link carries it from now on.
    void adopt(PeerConnection* connection);
    // Closes the paired connection, if any, without a word.
    void drop_paired();
    // leave() ends here whatever the link does besides its paired connection.
    virtual void stop_trying() = 0;

private:
    LinkTimes m_times;
    QPointer<PeerConnection> m_connection;
};

} // namespace net
