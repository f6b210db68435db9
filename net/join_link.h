#pragma once
// The joining end of the network link: connects to the host (its name
// looked up first when it is one), runs the handshake and, once paired,
// carries the link. A connection that cannot be made, or a handshake that
// ends without pairing, emits failed with the reason in words.

#include "net/endpoint.h"
#include "net/peer_link.h"

#include <QTimer>

#include <string>

class QTcpSocket;

namespace net {

class JoinLink final : public PeerLink {
    Q_OBJECT

public:
    JoinLink(Identity me, Endpoint where, std::string code, LinkTimes times = {}, QObject* parent = nullptr);
    ~JoinLink() override;

    // Connects, also to reconnect after lost(); nothing while connecting,
    // pairing or paired.
    void connect_now();

protected:
    void stop_trying() override;

private:
    void connected();
    void not_reached(const QString& why);

    Identity m_me;
    Endpoint m_where;
    std::string m_code;
    QPointer<QTcpSocket> m_socket;
    QPointer<PeerConnection> m_pairing;
    QTimer m_connect_deadline;
};

} // namespace net
