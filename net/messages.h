#pragma once
// The messages two games exchange over the network, as values. Each travels
// as one line of JSON of at most max_message_bytes (wire_codec.h); this
// header is the protocol's contract.
//
// A connection begins with the handshake: both send Hello at once; the
// joiner answers the host's Hello with Prove, the host checks it and answers
// with its own Prove; either may end it instead with Refuse. Once paired the
// joiner sends Join, the host answers Start and then the numbered inputs
// from where the joiner asked; the rest flows both ways until Bye or Failure.

#include "game/match_input.h"

#include <cstdint>
#include <string>
#include <variant>

namespace net {

// Raised whenever a message changes shape or meaning; a game refuses a peer
// with another number, in words, during the handshake.
inline constexpr int protocol_number = 1;
// Including the line's end.
inline constexpr std::size_t max_message_bytes = 4096;
// The longest angle or velocity text a shot may carry, in characters; a
// longer one is refused at the sender before it fires there.
inline constexpr std::size_t max_entry_text = 64;

enum class Role : std::uint8_t { host, joiner };

// Who is speaking. Its shape never changes, so any two builds can tell each
// other which they are.
struct Hello {
    int protocol = protocol_number;
    Role role = Role::host;
    std::string game_version;
    // Sixteen hexadecimal digits: game::core_fingerprint().
    std::string core;
    // Sixteen fresh bytes from the system's random source, as 32 hexadecimal digits.
    std::string nonce;
    friend bool operator==(const Hello&, const Hello&) = default;
};

// Proof of the pairing code: HMAC-SHA-256 of both nonces and the role, keyed
// with the code, as 64 hexadecimal digits. The code itself never crosses.
struct Prove {
    std::string mac;
    friend bool operator==(const Prove&, const Prove&) = default;
};

// The handshake ends here, for this reason (in words, for the screen).
struct Refuse {
    std::string reason;
    friend bool operator==(const Refuse&, const Refuse&) = default;
};

// Joiner, once paired: the match it plays and the number of the first
// input it lacks; an empty match for a game that has none yet.
struct Join {
    std::string match;
    std::int64_t next = 0;
    friend bool operator==(const Join&, const Join&) = default;
};

// Host, in answer: the match's name (32 hexadecimal digits), the number
// of the first input that follows, and how many it has numbered so far: a
// joiner far behind plays up to there without waiting on its screen. On
// the wire `head` may be left out, meaning `from`.
struct Start {
    std::string match;
    std::int64_t from = 0;
    std::int64_t head = 0;
    friend bool operator==(const Start&, const Start&) = default;
};

// Host: an input with its place in the match, counted from 0.
struct Numbered {
    std::int64_t number = 0;
    game::MatchInput input;
    friend bool operator==(const Numbered&, const Numbered&) = default;
};

// Joiner: a shot or New it asks the host to number, made when it had
// received `seen` inputs.
struct Propose {
    std::int64_t seen = 0;
    game::MatchInput input;
    friend bool operator==(const Propose&, const Propose&) = default;
};

// Host: the proposal made at `seen` came after inputs the joiner had not
// seen yet, and was dropped.
struct Stale {
    std::int64_t seen = 0;
    friend bool operator==(const Stale&, const Stale&) = default;
};

// The digest of the sender's game once it had applied input `number`.
struct DigestCheck {
    std::int64_t number = 0;
    std::uint64_t digest = 0;
    friend bool operator==(const DigestCheck&, const DigestCheck&) = default;
};

// Sent while nothing else is, so a silent link shows as lost.
struct Ping {
    friend bool operator==(const Ping&, const Ping&) = default;
};

// The sender's player left the game (Quit, the close box).
struct Bye {
    friend bool operator==(const Bye&, const Bye&) = default;
};

// The sender closes the link, for this reason (in words, for the screen).
struct Failure {
    std::string reason;
    friend bool operator==(const Failure&, const Failure&) = default;
};

using Message =
    std::variant<Hello, Prove, Refuse, Join, Start, Numbered, Propose, Stale, DigestCheck, Ping, Bye, Failure>;

} // namespace net
