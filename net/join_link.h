#pragma once
// The joining end of the network link: connects to the host (its name
// looked up first when it is one), runs the pairing with the code, or
// with the match key to take its seat again after a drop, and hands out
// the connection once paired (paired_now); whoever plays the match talks
// to it. A host that answers busy is said so (busy) and tried again every
// LinkTimes::retry_every, for at most LinkTimes::come_back_within. A
// connection that cannot be made, or a pairing that ends without pairing,
// emits failed with the reason in words.

#include "net/endpoint.h"
#include "net/link_keys.h"
#include "net/link_times.h"
#include "net/messages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <string>

class QTcpSocket;

namespace net {

class PeerConnection;

class JoinLink final : public QObject {
    Q_OBJECT

public:
    JoinLink(Identity me, Endpoint where, std::string code, LinkTimes times = {}, QObject* parent = nullptr);
    ~JoinLink() override;

    // Connects, also to come back after a drop; nothing while connecting,
    // pairing or paired.
    void connect_now();
    // From now on it pairs by taking its seat again in match `name`, with
    // the key its first pairing gave.
    void resume_with(std::string name, const LinkKey& match_key);
    // Stops connecting, pairing and trying again; the paired connection,
    // if any, is left as it is.
    void stop_trying();

    [[nodiscard]] PeerConnection* connection() const { return m_paired; }
    [[nodiscard]] bool paired() const;
    // Connecting, pairing or waiting to try a busy host again.
    [[nodiscard]] bool trying() const;

signals:
    // This link stays the connection's parent.
    void paired_now(net::PeerConnection* connection);
    // The host is busy: trying again (in words).
    void busy(const QString& words);
    void failed(const QString& reason);

private:
    void connected();
    void not_reached(const QString& why);
    void host_busy(const QString& reason);

    Identity m_me;
    Endpoint m_where;
    std::string m_code;
    LinkTimes m_times;
    Purpose m_purpose = Purpose::pair;
    std::string m_match;
    LinkKey m_match_key{};
    QPointer<QTcpSocket> m_socket;
    QPointer<PeerConnection> m_pairing;
    QPointer<PeerConnection> m_paired;
    QTimer m_connect_deadline;
    QTimer m_busy_retry;
    // Since the host first answered busy, in this run of tries.
    QElapsedTimer m_busy_since;
};

} // namespace net
