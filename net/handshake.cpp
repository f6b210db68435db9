/*
 * Turns each incoming message into a HandshakeStep: what to send back, and the state after it.
 * Both sides need the peer's hello first, because its nonce goes into the proofs. The joiner then
 * proves itself, the host checks that and pairs while sending its own proof, and the joiner pairs
 * on checking this one. Every refusal goes through end(), which fixes the state and the reason.
 */
#include "net/handshake.h"

#include "net/pairing_proof.h"

#include <utility>

namespace net {

namespace {

std::string described(const std::string& version, int protocol, const std::string& core)
{
    return "version " + version + " (protocol " + std::to_string(protocol) + ", core " + core + ")";
}

} // namespace

Handshake::Handshake(Role role, Identity me, std::string code, std::string nonce)
    : m_role(role), m_me(std::move(me)), m_code(std::move(code)), m_nonce(std::move(nonce))
{
}

std::vector<Message> Handshake::start() const
{
    return {Hello{protocol_number, m_role, m_me.game_version, m_me.core, m_nonce}};
}

HandshakeStep Handshake::receive(const Message& message)
{
    // Repeats the outcome with nothing to send and wrong_code false, so one wrong code is not
    // reported twice.
    if (m_state != HandshakeState::going)
        return {{}, m_state, m_reason, false};
    if (const auto* hello = std::get_if<Hello>(&message))
        return on_hello(*hello);
    if (const auto* prove = std::get_if<Prove>(&message))
        return on_prove(*prove);
    // Words for the screen even when the other game gave none.
    if (const auto* refuse = std::get_if<Refuse>(&message))
        return end({}, refuse->reason.empty() ? "the other game refused to play" : refuse->reason);
    if (const auto* failure = std::get_if<Failure>(&message))
        return end({}, failure->reason.empty() ? "the other game closed the link" : failure->reason);
    // A keep-alive is never out of order.
    if (std::holds_alternative<Ping>(message))
        return {};
    if (std::holds_alternative<Bye>(message))
        return end({}, "the other player left the game");
    return protocol_error("a message out of order in the handshake");
}

HandshakeStep Handshake::on_hello(const Hello& hello)
{
    // The peer's nonce is thus set at most once in a connection.
    if (m_heard_hello)
        return protocol_error("a second hello");
    m_heard_hello = true;
    // Checked before the role, so games of different versions hear about that first.
    if (hello.protocol != protocol_number || hello.core != m_me.core) {
        std::string reason = "the other game is " + described(hello.game_version, hello.protocol, hello.core)
            + "; this one is " + described(m_me.game_version, protocol_number, m_me.core);
        return end({Refuse{reason}}, reason);
    }
    if (hello.role == m_role) {
        std::string reason = m_role == Role::host ? "both games are hosting" : "both games are joining";
        return end({Refuse{reason}}, reason);
    }
    // Stored before proof_of() below, which reads it.
    m_peer_nonce = hello.nonce;
    if (m_role == Role::joiner)
        return {{Prove{proof_of(Role::joiner)}}, m_state, {}, false};
    // The host stays silent here and waits for the joiner's proof.
    return {};
}

HandshakeStep Handshake::on_prove(const Prove& prove)
{
    // Until the hello, m_peer_nonce is empty and there is nothing to check a proof against.
    if (!m_heard_hello)
        return protocol_error("a proof before the hello");
    const Role prover = m_role == Role::host ? Role::joiner : Role::host;
    if (m_role == Role::host) {
        // The only ending that sets wrong_code. The state is refused from here on, so another
        // guess needs a new connection.
        if (!same_proof(prove.mac, proof_of(prover)))
            return end({Refuse{"wrong pairing code"}}, "wrong pairing code", true);
        m_state = HandshakeState::paired;
        return {{Prove{proof_of(Role::host)}}, m_state, {}, false};
    }
    // A mismatch on the joiner's side leaves wrong_code false, as only the host counts codes.
    if (!same_proof(prove.mac, proof_of(prover))) {
        std::string reason = "the host did not prove the pairing code";
        return end({Refuse{reason}}, reason);
    }
    m_state = HandshakeState::paired;
    return {{}, m_state, {}, false};
}

HandshakeStep Handshake::end(std::vector<Message> send, std::string reason, bool wrong_code)
{
    m_state = HandshakeState::refused;
    m_reason = std::move(reason);
    return {std::move(send), m_state, m_reason, wrong_code};
}

HandshakeStep Handshake::protocol_error(std::string reason)
{
    return end({Failure{reason}}, reason);
}

// The nonces go in as host's, then joiner's, on both sides. With host nonce H and joiner nonce J,
// the host passes its own H and the peer's J, the joiner the peer's H and its own J, so both
// compute over the same order.
std::string Handshake::proof_of(Role prover) const
{
    const bool host = m_role == Role::host;
    return pairing_proof(m_code, prover, host ? m_nonce : m_peer_nonce, host ? m_peer_nonce : m_nonce);
}

} // namespace net
