#pragma once
// The messages two games exchange over the network, as values. Each travels
// as one line of JSON of at most max_message_bytes (wire_codec.h); this
// header is the protocol's contract.
//
// A connection begins in plain lines with the pairing (pairing.h): both
// send Hello at once; the joiner answers the host's Hello with Offer, the
// host answers with Answer and the joiner ends it with Confirm; either may
// end it instead with Refuse, or with Failure on a protocol error. From the
// byte after Confirm each direction carries sealed frames, one message a
// frame: the joiner sends Join, the host answers Start and then the
// numbered inputs from where the joiner asked; the rest flows both ways
// until Bye or Failure.

#include "game/match_input.h"
#include "game/shared_match.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace net {

// Raised whenever a message changes shape or meaning; a game refuses a peer
// with another number, in words, during the pairing.
inline constexpr int protocol_number = 2;
// Including the line's end.
inline constexpr std::size_t max_message_bytes = 4096;

// The pairing's fields in lower-case hexadecimal digits: a key share (a
// point of 32 bytes), a key-confirmation tag (64 bytes) and the header of a
// sealed stream (24 bytes).
inline constexpr std::size_t share_hex_digits = 64;
inline constexpr std::size_t confirm_hex_digits = 128;
inline constexpr std::size_t stream_hex_digits = 48;

// What a game says of itself in its hello: the protocol number aside, its
// version and its core's fingerprint.
struct Identity {
    std::string game_version;
    // Sixteen lower-case hexadecimal digits: game::core_fingerprint().
    std::string core;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// Who is speaking. Its shape never changes, so any two builds can tell each
// other which they are.
struct Hello {
    int protocol = protocol_number;
    game::MatchRole role = game::MatchRole::host;
    std::string game_version;
    // Sixteen hexadecimal digits: game::core_fingerprint().
    std::string core;
    // Sixteen fresh bytes from the system's random source, as 32 hexadecimal digits.
    std::string nonce;
    friend bool operator==(const Hello&, const Hello&) = default;
};

// What the joiner pairs with: the pairing code, for a new seat; or the
// match key of a match it plays, to take its seat again.
enum class Purpose : std::uint8_t { pair, resume };

// Joiner, after the host's hello: its key share, made from the code or the
// match key, for the match it names (32 hexadecimal digits; empty to pair).
struct Offer {
    Purpose purpose = Purpose::pair;
    std::string match;
    std::string share;
    friend bool operator==(const Offer&, const Offer&) = default;
};

// Host, in answer: its key share, its proof that it derived the same key,
// and the header of the stream it seals from here on.
struct Answer {
    std::string share;
    std::string confirm;
    std::string stream;
    friend bool operator==(const Answer&, const Answer&) = default;
};

// Joiner, once it has checked the host's proof: its own proof, and the
// header of the stream it seals from the next byte on.
struct Confirm {
    std::string confirm;
    std::string stream;
    friend bool operator==(const Confirm&, const Confirm&) = default;
};

// The pairing ends here, for this reason (in words, for the screen). Busy:
// the host plays or keeps a match for its own player; try again later. On
// the wire `busy` is left out when false.
struct Refuse {
    std::string reason;
    bool busy = false;
    friend bool operator==(const Refuse&, const Refuse&) = default;
};

// Joiner, once paired: the match it plays and the number of the first
// input it lacks; an empty match for a game that has none yet. `computer`:
// the computer plays the joiner's side (with the computer at both ends the
// host gives up a round nobody hits, as the demo does).
struct Join {
    std::string match;
    std::int64_t next = 0;
    bool computer = false;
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
// When the sender's own digest comparison found the games out of step, the
// shot it found it at (counted as game::MatchStopped counts); the receiver
// shows the reason and never reads more into it. On the wire `shot`, left
// out when there is none.
struct Failure {
    std::string reason;
    std::optional<int> out_of_step_shot{};
    friend bool operator==(const Failure&, const Failure&) = default;
};

// The sender's player closed the box of the round that input `number`
// ended; a new round's first shot waits for both players. On the wire
// `closed`, with the number as `n`.
struct BoxClosed {
    std::int64_t number = 0;
    friend bool operator==(const BoxClosed&, const BoxClosed&) = default;
};

using Message = std::variant<Hello, Offer, Answer, Confirm, Refuse, Join, Start, Numbered, Propose, Stale,
                             DigestCheck, Ping, Bye, Failure, BoxClosed>;

} // namespace net
