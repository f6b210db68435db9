#include "net/host_link.h"

#include "net/peer_connection.h"

#include <QTcpSocket>

#include <sodium.h>

#include <algorithm>
#include <memory>

namespace net {

namespace {

// One key for an address however it came: an IPv4 peer of a listener on
// every address shows as an IPv4-mapped IPv6 one.
QString address_key(const QHostAddress& address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

HostVerdict busy(std::string reason)
{
    return HostRefusal{std::move(reason), true};
}

HostVerdict refused(std::string reason)
{
    return HostRefusal{std::move(reason), false};
}

} // namespace

HostLink::HostLink(Identity me, QHostAddress address, quint16 port, std::string code, LinkTimes times,
                   QObject* parent)
    : QObject(parent), m_me(std::move(me)), m_address(std::move(address)), m_port(port), m_code(std::move(code)),
      m_times(times)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &HostLink::connection_requests);
}

HostLink::~HostLink()
{
    m_server.close();
    drop_candidates();
    // The secrets go with the host.
    if (m_match_key)
        sodium_memzero(m_match_key->data(), m_match_key->size());
    sodium_memzero(m_code.data(), m_code.size());
}

bool HostLink::paired() const
{
    return m_paired && m_paired->paired();
}

bool HostLink::listen(QString& error)
{
    if (m_given_up) {
        error = QStringLiteral("no longer hosting");
        return false;
    }
    if (m_server.isListening())
        return true;
    if (!m_server.listen(m_address, m_port)) {
        error = QStringLiteral("cannot listen on ") + m_address.toString() + QStringLiteral(" port ") +
                QString::number(m_port) + QStringLiteral(": ") + m_server.errorString();
        return false;
    }
    m_port = m_server.serverPort();
    return true;
}

void HostLink::stop()
{
    m_server.close();
    drop_candidates();
    if (m_paired)
        m_paired->drop();
    m_paired = nullptr;
}

void HostLink::set_match(std::string name)
{
    m_match_name = std::move(name);
    if (m_paired && m_paired->match_key())
        m_match_key = m_paired->match_key();
}

void HostLink::new_code(std::string code)
{
    sodium_memzero(m_code.data(), m_code.size());
    m_code = std::move(code);
    m_new_code = true;
}

bool HostLink::waiting_after_wrong_guess(const QHostAddress& address) const
{
    const auto last = m_last_wrong_guess.constFind(address_key(address));
    return last != m_last_wrong_guess.constEnd() && !last->hasExpired(m_times.after_wrong_guess.count());
}

void HostLink::connection_requests()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        adopt(socket, socket->peerAddress());
}

void HostLink::adopt(QTcpSocket* socket, const QHostAddress& address)
{
    forget(nullptr);
    const QString key = address_key(address);
    const auto from_address = std::count_if(m_candidates.cbegin(), m_candidates.cend(),
                                            [&](const Candidate& c) { return address_key(c.address) == key; });
    if (from_address >= max_handshakes_per_address)
        give_way(address);
    if (m_candidates.size() >= max_handshakes)
        give_way(std::nullopt);
    // Whether a wrong guess on this connection counts toward the five.
    auto counted = std::make_shared<bool>(false);
    auto* candidate = new PeerConnection(
        socket, m_me,
        [this, address, counted](const Offer& offer) {
            // Asked as the offer comes: a wrong guess from the same
            // address may have been told since this one connected.
            const bool waiting = waiting_after_wrong_guess(address);
            *counted = offer.purpose == Purpose::pair && !m_match_key && !waiting;
            return choose(offer, waiting);
        },
        m_times, this);
    m_candidates.append({candidate, address});
    QObject::connect(candidate, &PeerConnection::paired_now, this, [this, candidate] { candidate_paired(candidate); });
    QObject::connect(candidate, &PeerConnection::failed, this,
                     [this, candidate](const QString& reason) { candidate_failed(candidate, reason); });
    QObject::connect(candidate, &PeerConnection::wrong_guess, this, [this, address, counted] {
        // Only the waits still running are kept.
        m_last_wrong_guess.removeIf([this](const auto& last) {
            return last.value().hasExpired(m_times.after_wrong_guess.count());
        });
        m_last_wrong_guess[address_key(address)].start();
        if (*counted)
            emit wrong_code(++m_wrong_codes);
    });
}

HostVerdict HostLink::choose(const Offer& offer, bool waiting)
{
    if (waiting)
        return busy("wait a moment before the next try");
    if (m_given_up)
        return refused("no longer hosting");
    if (paired())
        return busy("a match is on here: try later");
    if (offer.purpose == Purpose::resume) {
        if (!m_match_key)
            return refused("this host plays no match to resume");
        if (offer.match != m_match_name)
            return refused("the host plays another match");
        return PairingSecret(m_match_key->begin(), m_match_key->end());
    }
    if (m_match_key && !m_new_code)
        return busy("the match is paused for its own player");
    return PairingSecret(m_code.begin(), m_code.end());
}

void HostLink::candidate_paired(PeerConnection* candidate)
{
    forget(candidate);
    if (paired()) {
        candidate->fail("another game paired first");
        return;
    }
    // A pair during the match takes the joiner's seat, with a new key; a
    // first pair's key is the match's once the match begins (set_match).
    if (candidate->purpose() == Purpose::pair && !m_match_name.empty()) {
        m_match_key = candidate->match_key();
        m_new_code = false;
    }
    m_paired = candidate;
    emit paired_now(candidate);
}

void HostLink::candidate_failed(PeerConnection* candidate, const QString& reason)
{
    forget(candidate);
    emit turned_away(reason);
    if (m_wrong_codes >= max_wrong_codes && !m_given_up && !m_match_key) {
        m_given_up = true;
        m_server.close();
        drop_candidates();
        emit failed(QStringLiteral("five wrong pairing codes: no longer hosting"));
    }
}

void HostLink::give_way(const std::optional<QHostAddress>& address)
{
    const QString key = address ? address_key(*address) : QString();
    // A pairing the joiner has moved on with gives way only when no other
    // can: a flood of connections that say nothing cannot push out a real
    // joiner halfway through.
    const bool any_silent = std::any_of(m_candidates.cbegin(), m_candidates.cend(), [&](const Candidate& c) {
        return c.connection && (!address || address_key(c.address) == key) && !c.connection->offer_answered();
    });
    for (const Candidate& candidate : m_candidates) {
        if (!candidate.connection || (address && address_key(candidate.address) != key))
            continue;
        if (any_silent && candidate.connection->offer_answered())
            continue;
        PeerConnection* oldest = candidate.connection;
        forget(oldest);
        oldest->drop();
        return;
    }
}

void HostLink::forget(PeerConnection* candidate)
{
    m_candidates.removeIf([candidate](const Candidate& c) { return !c.connection || c.connection == candidate; });
}

void HostLink::drop_candidates()
{
    const auto candidates = std::exchange(m_candidates, {});
    for (const Candidate& candidate : candidates)
        if (candidate.connection)
            candidate.connection->drop();
}

} // namespace net
