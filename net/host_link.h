#pragma once
// The hosting end of the network link. It listens on one address and port
// and runs the handshake with whoever connects, up to four at once (more
// are closed at once); the first that pairs wins, the host stops listening
// and closes the others. While paired it does not listen, so a second
// connection is refused by TCP. Five wrong codes, counted across
// connections, stop hosting. The code is never logged.

#include "net/peer_link.h"

#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTimer>

#include <string>

namespace net {

class HostLink final : public PeerLink {
    Q_OBJECT

public:
    static constexpr int max_handshakes = 4;
    static constexpr int max_wrong_codes = 5;

    // `port` 0 lets the system choose one (see port()).
    HostLink(Identity me, QHostAddress address, quint16 port, std::string code, LinkTimes times = {},
             QObject* parent = nullptr);
    ~HostLink() override;

    // Starts hosting; false with the error in words when the address or
    // port cannot be taken. Nothing while paired or after five wrong codes.
    bool listen(QString& error);
    // Cancel: stops listening and closes everything, saying nothing.
    void stop();
    // After lost(): listens with the same code, address and port for
    // LinkTimes::listen_again_for, then gives up. When it cannot listen it
    // emits failed.
    void listen_again();

    [[nodiscard]] bool listening() const { return m_server.isListening(); }
    // The port it listens on, once it has.
    [[nodiscard]] quint16 port() const { return m_port; }

signals:
    // listen_again() found nobody in time and stopped listening.
    void gave_up();
    // A joiner proved another code; `count` so far. After the fifth the
    // host stops hosting and emits failed("five wrong pairing codes: no
    // longer hosting").
    void wrong_code(int count);
    // A connection's handshake ended without pairing (a wrong code, another
    // version, silence, a protocol error); the reason in words. Hosting
    // goes on.
    void turned_away(const QString& reason);

protected:
    void stop_trying() override;

private:
    void connection_requests();
    void candidate_paired(class PeerConnection* candidate);
    void candidate_failed(class PeerConnection* candidate, const QString& reason);
    void drop_candidates();
    void stop_listening();

    Identity m_me;
    QHostAddress m_address;
    quint16 m_port;
    std::string m_code;
    QTcpServer m_server;
    QList<QPointer<PeerConnection>> m_candidates;
    QTimer m_listen_again_end;
    int m_wrong_codes = 0;
};

} // namespace net
