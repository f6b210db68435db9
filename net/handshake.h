#pragma once
// The handshake of one connection as a pure state machine: messages in,
// messages to send out, no sockets and no clocks (the link bounds its time).
//
// Both sides start with their hello. A hello of another protocol or core,
// or of the same role as ours, is refused in words naming both. The joiner
// answers the host's hello with its proof of the code; the host checks it
// (one try a connection) and only then proves the code in turn, so a peer
// without the code learns nothing from the host. A refusal or failure
// received ends the handshake with its reason; any other message out of
// its order is a protocol error, answered with a failure.

#include "net/identity.h"
#include "net/messages.h"

#include <string>
#include <vector>

namespace net {

enum class HandshakeState : std::uint8_t { going, paired, refused };

struct HandshakeStep {
    std::vector<Message> send;
    HandshakeState state = HandshakeState::going;
    // When refused: why, in words for the screen, never empty.
    std::string reason;
    // Host: the joiner proved another pairing code (the host counts these).
    bool wrong_code = false;
};

class Handshake {
public:
    // `code`: the six digits; `nonce`: this connection's, from draw_nonce().
    Handshake(Role role, Identity me, std::string code, std::string nonce);

    // What to send on connecting: our hello.
    [[nodiscard]] std::vector<Message> start() const;

    // Once the state is no longer going, it stays as it is, with the same
    // reason, and nothing more is sent.
    [[nodiscard]] HandshakeStep receive(const Message& message);

    [[nodiscard]] HandshakeState state() const { return m_state; }

private:
    HandshakeStep on_hello(const Hello& hello);
    HandshakeStep on_prove(const Prove& prove);
    HandshakeStep end(std::vector<Message> send, std::string reason, bool wrong_code = false);
    HandshakeStep protocol_error(std::string reason);
    [[nodiscard]] std::string proof_of(Role prover) const;

    Role m_role;
    Identity m_me;
    std::string m_code;
    std::string m_nonce;
    std::string m_peer_nonce;
    std::string m_reason;
    bool m_heard_hello = false;
    HandshakeState m_state = HandshakeState::going;
};

} // namespace net
