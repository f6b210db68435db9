#pragma once
// The pairing of one connection, the plain phase of the protocol, as a pure
// state machine: messages in, messages to send out, no sockets and no
// clocks (the session bounds its time).
//
// Both sides start with their hello. A hello of another protocol or core,
// or of the same role as ours, is refused in words naming both. The joiner
// answers the host's hello with an offer: its CPace share (cpace.h) made
// from the secret, the six digits of the pairing code to pair, or the match
// key to resume. The host asks the session what to check it against (or to
// refuse it, maybe busy) and answers with its share, its tag and the header
// of its sealed stream; the joiner checks the tag and ends with its own tag
// and header. A wrong tag on either side is refused, "wrong pairing code".
// A refusal or failure received ends the pairing with its reason; any other
// message out of its order is a protocol error, answered with a failure.
//
// Each connection is one guess at the secret, and only for its two ends:
// the shares are the secret's generator raised to fresh random scalars, and
// the tags are keyed with what only the two scalars' owners can compute.
// Checking another code against a captured transcript would take that key
// for the other code's generator, which is the Diffie-Hellman problem on
// ristretto255: a transcript carries nothing a code can be tried against.
// A peer playing one end gets its one guess, which the host counts.

#include "net/link_keys.h"
#include "net/messages.h"
#include "net/pairing_code.h"
#include "net/sealed_stream.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace net {

// The secret an exchange proves: the six ASCII digits of the code for
// Purpose::pair, the 32 bytes of the match key for Purpose::resume.
using PairingSecret = std::vector<std::uint8_t>;

// What the joiner pairs with.
struct JoinerSecret {
    Purpose purpose = Purpose::pair;
    // The name of the match to resume (32 hexadecimal digits); empty to pair.
    std::string match;
    PairingSecret secret;
};

// The host's word on an offer: the secret to check it against, or a refusal.
struct HostRefusal {
    std::string reason;
    // A match is on here (or paused for its own player): try later.
    bool busy = false;
};
using HostVerdict = std::variant<PairingSecret, HostRefusal>;
// Asked once a connection, when the offer arrives.
using HostDecision = std::function<HostVerdict(const Offer&)>;

enum class PairingState : std::uint8_t { going, paired, refused };

// A paired link's two sealed directions and its match key.
struct PairedLink {
    Purpose purpose = Purpose::pair;
    // Our direction; its header has gone out in our answer or confirm, so
    // the next frame it seals is the first the peer opens.
    FrameSealer sealer;
    // The peer's direction, opened with the header it sent.
    SealedFrameReader reader;
    // From a "pair" exchange: the new match's key, to keep in memory only.
    // A "resume" proved the key it already had, and this is no key to keep.
    LinkKey match_key{};
};

struct PairingStep {
    std::vector<Message> send;
    PairingState state = PairingState::going;
    // When refused: why, in words for the screen, never empty.
    std::string reason;
    // Host: a guess at the pairing code was spent and did not pair (a wrong
    // tag, or the joiner ended it after our answer). Only "pair" offers
    // count; a failed resume is no wrong code.
    bool guess_spent = false;
    // Joiner: the host refused us busy.
    bool busy = false;
    // With the step that pairs, and only that one.
    std::optional<PairedLink> link;
};

class Pairing {
public:
    // The joiner. `nonce`: this connection's, 32 hexadecimal digits.
    Pairing(Identity me, JoinerSecret secret, std::string nonce = draw_nonce());
    // The host; `decide` is asked about the joiner's offer.
    Pairing(Identity me, HostDecision decide, std::string nonce = draw_nonce());
    // Wipes the secret, the scalar and the keys.
    ~Pairing();
    Pairing(Pairing&&) = default;
    Pairing& operator=(Pairing&&) = default;

    [[nodiscard]] game::MatchRole role() const { return m_role; }
    [[nodiscard]] PairingState state() const { return m_state; }
    // Host: the joiner's offer came and was answered; only its confirm is
    // still to come.
    [[nodiscard]] bool answered() const
    {
        return m_role == game::MatchRole::host && m_stage == Stage::confirm && m_state == PairingState::going;
    }

    // What to send on connecting: our hello.
    [[nodiscard]] std::vector<Message> start() const;

    // Once the state is no longer going, it stays as it is, with the same
    // reason, and nothing more is sent.
    [[nodiscard]] PairingStep receive(const Message& message);

    // The peer closed the connection (or it was lost) while still going:
    // ends the pairing and returns whether that spent a guess (host: the
    // joiner left after our answer to a "pair" offer).
    [[nodiscard]] bool peer_closed();

private:
    enum class Stage : std::uint8_t { hello, offer, answer, confirm };

    PairingStep on_hello(const Hello& hello);
    PairingStep on_offer(const Offer& offer);
    PairingStep on_answer(const Answer& answer);
    PairingStep on_confirm(const Confirm& confirm);
    // Ends it: refused, for this reason.
    PairingStep end(std::vector<Message> send, std::string reason);
    PairingStep protocol_error(std::string reason);
    [[nodiscard]] bool guess_pending() const;
    [[nodiscard]] std::vector<std::uint8_t> sid() const;

    game::MatchRole m_role;
    Identity m_me;
    std::string m_nonce;
    std::string m_peer_nonce;
    JoinerSecret m_secret;
    HostDecision m_decide;
    // What the joiner waits for, or the host.
    Stage m_stage = Stage::hello;
    PairingState m_state = PairingState::going;
    std::string m_reason;

    // Joiner, from its offer on: its scalar and share.
    cpace::Scalar m_scalar{};
    cpace::Point m_own_share{};
    // Host, from its answer on.
    cpace::Tag m_expected_tag{};
    LinkKeys m_keys{};
    std::optional<FrameSealer> m_sealer;
};

} // namespace net
