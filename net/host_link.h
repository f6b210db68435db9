#pragma once
// The hosting end of the network link. It listens on one address and port
// for as long as it hosts, also while a match runs or is paused, and runs
// the pairing with whoever connects; the connection that pairs is handed
// out (paired_now) and whoever plays the match talks to it.
//
// Slots: at most two pairings at once from one address and sixteen in
// all; a connection beyond that makes the oldest pairing of its address
// (or of all) give way, closed at once without a word: the oldest whose
// joiner has not made its offer yet, while there is one, so connections
// held open in silence never push out a joiner halfway. An address that
// just spent a wrong guess is refused busy for LinkTimes::after_wrong_guess.
//
// Offers: while a match runs, every offer is refused busy. While it is
// paused, a resume of this match is checked against its match key (from
// the pairing that began it, held in memory only, never logged), and a
// pair is refused busy, unless new_code() drew a new code: a pair with
// that one takes the joiner's seat with a new match key. Five wrong codes
// while no match exists stop hosting; they never end a paused match. The
// code is never logged.

#include "net/link_keys.h"
#include "net/link_times.h"
#include "net/messages.h"
#include "net/pairing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <optional>
#include <string>

class QTcpSocket;

namespace net {

class PeerConnection;

class HostLink final : public QObject {
    Q_OBJECT

public:
    static constexpr int max_handshakes = 16;
    static constexpr int max_handshakes_per_address = 2;
    static constexpr int max_wrong_codes = 5;

    // `port` 0 lets the system choose one (see port()).
    HostLink(Identity me, QHostAddress address, quint16 port, std::string code, LinkTimes times = {},
             QObject* parent = nullptr);
    ~HostLink() override;

    // Starts hosting; false with the error in words when the address or
    // port cannot be taken, or after five wrong codes.
    bool listen(QString& error);
    // Cancel: stops listening and closes every connection, the paired one
    // too, saying nothing.
    void stop();
    // The match begun with the paired joiner: a resume must name it and
    // prove the key of the pairing that began it.
    void set_match(std::string name);
    // Host... again while the match is paused: a pair with `code` takes the
    // joiner's seat; the old code no longer pairs.
    void new_code(std::string code);
    // A connection that came another way (a browser's link, relayed): paired
    // as one from `address` that reached the port, with the same slots.
    void adopt(QTcpSocket* socket, const QHostAddress& address);

    [[nodiscard]] bool listening() const { return m_server.isListening(); }
    // The port it listens on, once it has.
    [[nodiscard]] quint16 port() const { return m_port; }
    // The paired connection, while it lasts.
    [[nodiscard]] PeerConnection* connection() const { return m_paired; }
    [[nodiscard]] bool paired() const;
    [[nodiscard]] bool match_held() const { return m_match_key.has_value(); }

signals:
    // A connection paired (connection->purpose() says how); this host
    // stays its parent.
    void paired_now(net::PeerConnection* connection);
    // A joiner proved another code while no match exists; `count` so far.
    // After the fifth the host stops hosting and emits failed("five wrong
    // pairing codes: no longer hosting").
    void wrong_code(int count);
    // A connection's pairing ended without pairing (a wrong code, another
    // version, silence, busy, a protocol error); the reason in words.
    // Hosting goes on.
    void turned_away(const QString& reason);
    void failed(const QString& reason);

private:
    struct Candidate {
        QPointer<PeerConnection> connection;
        QHostAddress address;
    };

    void connection_requests();
    [[nodiscard]] HostVerdict choose(const Offer& offer, bool waiting);
    void candidate_paired(PeerConnection* candidate);
    void candidate_failed(PeerConnection* candidate, const QString& reason);
    void guess_spent(PeerConnection* candidate, const QHostAddress& address);
    // Closes the oldest pairing from `address` (any address when null).
    void give_way(const std::optional<QHostAddress>& address);
    void forget(PeerConnection* candidate);
    void drop_candidates();
    [[nodiscard]] bool waiting_after_wrong_guess(const QHostAddress& address) const;

    Identity m_me;
    QHostAddress m_address;
    quint16 m_port;
    std::string m_code;
    LinkTimes m_times;
    QTcpServer m_server;
    // Oldest first.
    QList<Candidate> m_candidates;
    QPointer<PeerConnection> m_paired;
    // From the pair that began the match (or took the joiner's seat since).
    std::optional<LinkKey> m_match_key;
    std::string m_match_name;
    bool m_new_code = false;
    int m_wrong_codes = 0;
    bool m_given_up = false;
    // When each address last spent a wrong guess.
    QHash<QString, QElapsedTimer> m_last_wrong_guess;
};

} // namespace net
