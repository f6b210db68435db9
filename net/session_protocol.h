#pragma once
// What a link's connection needs of the protocol: lines cut from the byte
// stream, messages to and from lines, and the pairing handshake. The
// connection speaks only through this, so it does not depend on how the
// protocol spells each of them.

#include "net/messages.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace net {

// Who this game is, for the other one to check.
struct Identity {
    std::string game_version;
    // Sixteen hexadecimal digits: game::core_fingerprint().
    std::string core;
};

namespace session {

// With its line's end.
[[nodiscard]] QByteArray encode_line(const Message& message);

// A message, or why the line is not one (in words).
[[nodiscard]] std::variant<Message, std::string> decode_line(const QByteArray& line);

// The message's `m`, for reasons such as "a message the host never sends: start".
[[nodiscard]] std::string message_name(const Message& message);

// Cuts the byte stream into lines of at most max_message_bytes.
class Lines {
public:
    void feed(const QByteArray& bytes);
    enum class Next { line, none, too_long };
    // The next complete line, without its end; too_long once a line runs
    // past the limit (nothing more comes after that).
    Next next(QByteArray& line);

private:
    QByteArray m_buffer;
    bool m_too_long = false;
};

// The pairing of one connection, from both hellos to both proofs.
class Pairing {
public:
    Pairing(Role role, const Identity& me, const std::string& code);
    ~Pairing();
    Pairing(const Pairing&) = delete;
    Pairing& operator=(const Pairing&) = delete;

    // Sent at once on connecting.
    [[nodiscard]] Message hello() const;

    struct Step {
        std::vector<Message> replies;
        enum class State { pairing, paired, refused, protocol_error } state = State::pairing;
        // For refused and protocol_error: in words, for both screens.
        std::string reason;
        // The host refused the joiner's proof.
        bool wrong_code = false;
    };
    [[nodiscard]] Step take(const Message& message);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace session
} // namespace net
