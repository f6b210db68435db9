// The handshake of two games, driven against each other or against a peer
// written by hand: the right code pairs, anything else ends it in words
// both players read, and the host never proves the code to a peer that
// did not prove it first.

#include "net/handshake.h"
#include "net/pairing_proof.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace net;

// A version followed by a core. The tests vary the two separately, because only a different core
// stops a pairing while the version merely appears in the wording.
const Identity ours{"1.0.0", "cccccccccccccccc"};
// Fixed nonces make the proofs reproducible: the worked values further down hold only for this
// pair, in this order, with the code 042917.
const std::string host_nonce = "00112233445566778899aabbccddeeff";
const std::string joiner_nonce = "ffeeddccbbaa99887766554433221100";

// Two handshakes over a connection that keeps each direction's order.
struct Meeting {
    Handshake host;
    Handshake joiner;
    // Each side's step that ended its handshake, or its latest.
    HandshakeStep host_last;
    HandshakeStep joiner_last;
    // Everything each side sent, in order and with its hello first, kept after the queues have
    // drained.
    std::vector<Message> host_sent;
    std::vector<Message> joiner_sent;

    // The defaults give two compatible games, so a test names only what differs. The nonces are
    // fixed per side, which lets a test use the worked proofs against a meeting with the code
    // 042917.
    Meeting(const std::string& host_code, const std::string& joiner_code, Identity host_is = ours,
            Identity joiner_is = ours, Role joiner_role = Role::joiner)
        : host(Role::host, std::move(host_is), host_code, host_nonce),
          joiner(joiner_role, std::move(joiner_is), joiner_code, joiner_nonce)
    {
    }

    // Both hellos cross; `host_heard_first`: which one arrives first.
    void run(bool host_heard_first)
    {
        // Messages under way, named by their receiver. One queue per direction lets the two
        // directions interleave while each keeps its own order.
        std::deque<Message> to_host;
        std::deque<Message> to_joiner;
        const auto sent_by = [](std::vector<Message>& log, std::deque<Message>& queue, const std::vector<Message>& out) {
            log.insert(log.end(), out.begin(), out.end());
            queue.insert(queue.end(), out.begin(), out.end());
        };
        // Hands over the oldest message and returns the replies. The message is popped only after
        // receive has returned, because receive is given the queue's own front element.
        const auto deliver = [](Handshake& to, std::deque<Message>& queue, HandshakeStep& last) {
            HandshakeStep step = to.receive(queue.front());
            queue.pop_front();
            // Freezes the first step that ended the handshake. When both sides refuse, each still
            // receives the other's refusal afterwards, and that later step must not replace the
            // recorded reason. This relies on a fresh step counting as going.
            if (last.state == HandshakeState::going)
                last = step;
            return step.send;
        };
        // Both sides start before anything is delivered, so neither hello is an answer to the
        // other.
        sent_by(host_sent, to_joiner, host.start());
        sent_by(joiner_sent, to_host, joiner.start());
        bool host_turn = host_heard_first;
        // Runs until neither side has anything left to read, so it ends only because a finished
        // handshake stops replying.
        while (!to_host.empty() || !to_joiner.empty()) {
            if (host_turn && !to_host.empty())
                sent_by(host_sent, to_joiner, deliver(host, to_host, host_last));
            else if (!host_turn && !to_joiner.empty())
                sent_by(joiner_sent, to_host, deliver(joiner, to_joiner, joiner_last));
            // The turn changes even when nothing was delivered. Otherwise a side with an empty
            // queue would keep the turn forever while a message waits for the other.
            host_turn = !host_turn;
        }
    }

    // Looks through the whole log, so a proof sent at any point counts, not just a final one.
    [[nodiscard]] bool host_proved() const
    {
        return std::any_of(host_sent.begin(), host_sent.end(),
                           [](const Message& m) { return std::holds_alternative<Prove>(m); });
    }
};

// With the host hearing first, it takes the joiner's hello and sends nothing; the joiner answers
// the host's hello with its proof; the host checks it, replies with its own and is paired; the
// joiner checks that and is paired. The other order must end the same way.
TEST(Handshake, RightCodePairsBoth)
{
    for (bool host_heard_first : {true, false}) {
        Meeting meeting("042917", "042917");
        meeting.run(host_heard_first);
        EXPECT_EQ(meeting.host.state(), HandshakeState::paired);
        EXPECT_EQ(meeting.joiner.state(), HandshakeState::paired);
        EXPECT_FALSE(meeting.host_last.wrong_code);
        // Hello and one proof each.
        EXPECT_EQ(meeting.host_sent.size(), 2U);
        EXPECT_EQ(meeting.joiner_sent.size(), 2U);
    }
}

TEST(Handshake, WrongCodeTellsBothAndTheHostNeverProves)
{
    for (bool host_heard_first : {true, false}) {
        // The codes differ in the last digit only. The joiner proves 042918, the host finds that
        // it does not match 042917 and refuses.
        Meeting meeting("042917", "042918");
        meeting.run(host_heard_first);
        EXPECT_EQ(meeting.host.state(), HandshakeState::refused);
        EXPECT_EQ(meeting.joiner.state(), HandshakeState::refused);
        EXPECT_EQ(meeting.host_last.reason, "wrong pairing code");
        // The joiner cannot tell by itself that its code is wrong here; it repeats the words of
        // the host's refusal.
        EXPECT_EQ(meeting.joiner_last.reason, "wrong pairing code");
        EXPECT_TRUE(meeting.host_last.wrong_code);
        EXPECT_FALSE(meeting.host_proved());
    }
}

// The worked proofs of one connection, from Python's hmac module:
//   hmac.new(b"042917", ("zwackpliff-pair-1\n" + role + "\n" + host_nonce
//            + "\n" + joiner_nonce).encode(), hashlib.sha256).hexdigest()
const std::string joiner_proof = "34f111805265509032e93587f002ca99d6e0d92ce78f4d244747383a1359fc53";
const std::string host_proof = "08db1737761958e22991f54c45eea704c4617be7ab171f0d8b64ff6ae4b6018d";

TEST(Handshake, ProofsAsWorked)
{
    // The host's nonce comes first for both roles, so the two sides compute over the same order.
    // Only the role separates the two proofs.
    EXPECT_EQ(pairing_proof("042917", Role::joiner, host_nonce, joiner_nonce), joiner_proof);
    EXPECT_EQ(pairing_proof("042917", Role::host, host_nonce, joiner_nonce), host_proof);
    EXPECT_TRUE(same_proof(host_proof, host_proof));
    EXPECT_FALSE(same_proof(host_proof, joiner_proof));
    // A proof cut to 63 of its 64 characters must not match, even though every character present
    // agrees.
    EXPECT_FALSE(same_proof(host_proof, host_proof.substr(0, 63)));

    // What the joiner sends for it, and what the host answers.
    Handshake joiner(Role::joiner, ours, "042917", joiner_nonce);
    // The joiner is the side that proves first, directly on the host's hello. Its own start is not
    // needed for that.
    const HandshakeStep proved = joiner.receive(Hello{protocol_number, Role::host, "1.0.0", ours.core, host_nonce});
    ASSERT_EQ(proved.send.size(), 1U);
    EXPECT_EQ(proved.send[0], Message(Prove{joiner_proof}));
    Handshake host(Role::host, ours, "042917", host_nonce);
    // The host stays silent on a good hello and gives its proof only in the step that accepts the
    // joiner's.
    EXPECT_TRUE(host.receive(Hello{protocol_number, Role::joiner, "1.0.0", ours.core, joiner_nonce}).send.empty());
    const HandshakeStep answered = host.receive(Prove{joiner_proof});
    EXPECT_EQ(answered.state, HandshakeState::paired);
    ASSERT_EQ(answered.send.size(), 1U);
    EXPECT_EQ(answered.send[0], Message(Prove{host_proof}));
}

// Each side's proof is refused where the other's belongs: sent back to its
// maker, or made by someone without the code.
TEST(Handshake, ReflectedOrForgedProofsRefused)
{
    const Hello joiner_hello{protocol_number, Role::joiner, "1.0.0", ours.core, joiner_nonce};
    // The first value is the host's own valid proof returned to it, which fails because the role
    // is part of what is hashed. The second has the full length of a proof, so length alone cannot
    // decide.
    for (const std::string& mac : {host_proof, std::string(64, '0')}) {
        Handshake host(Role::host, ours, "042917", host_nonce);
        (void)host.receive(joiner_hello);
        const HandshakeStep step = host.receive(Prove{mac});
        EXPECT_EQ(step.state, HandshakeState::refused);
        EXPECT_TRUE(step.wrong_code);
        ASSERT_EQ(step.send.size(), 1U);
        EXPECT_EQ(step.send[0], Message(Refuse{"wrong pairing code"}));
    }
    const Hello host_hello{protocol_number, Role::host, "1.0.0", ours.core, host_nonce};
    // The joiner has already sent its proof on the host's hello, so this step's single message is
    // the refusal. Its reason differs from the host's, as here it is the host that failed to
    // prove.
    for (const std::string& mac : {joiner_proof, std::string(64, '0')}) {
        Handshake joiner(Role::joiner, ours, "042917", joiner_nonce);
        (void)joiner.receive(host_hello);
        const HandshakeStep step = joiner.receive(Prove{mac});
        EXPECT_EQ(step.state, HandshakeState::refused);
        EXPECT_EQ(step.reason, "the host did not prove the pairing code");
        ASSERT_EQ(step.send.size(), 1U);
        EXPECT_EQ(step.send[0], Message(Refuse{step.reason}));
    }
}

// Both screens name both games, each from where it stands.
TEST(Handshake, OtherCoreRefusedNamingBoth)
{
    // The codes agree, so the core must be what stops the pairing, before any proof is made.
    Meeting meeting("042917", "042917", ours, Identity{"1.1.0", "dddddddddddddddd"});
    meeting.run(true);
    EXPECT_EQ(meeting.host_last.reason, "the other game is version 1.1.0 (protocol 1, core dddddddddddddddd); "
                                        "this one is version 1.0.0 (protocol 1, core cccccccccccccccc)");
    EXPECT_EQ(meeting.joiner_last.reason, "the other game is version 1.0.0 (protocol 1, core cccccccccccccccc); "
                                          "this one is version 1.1.0 (protocol 1, core dddddddddddddddd)");
    // Each side sends its own wording, with itself as "this one", and sends nothing after it. The
    // refusals cross and reach handshakes that have already ended.
    EXPECT_EQ(meeting.host_sent.back(), Message(Refuse{meeting.host_last.reason}));
    EXPECT_EQ(meeting.joiner_sent.back(), Message(Refuse{meeting.joiner_last.reason}));
    EXPECT_FALSE(meeting.host_proved());
}

TEST(Handshake, OtherProtocolRefusedNamingBoth)
{
    for (Role role : {Role::host, Role::joiner}) {
        Handshake handshake(role, ours, "042917", host_nonce);
        const Role other = role == Role::host ? Role::joiner : Role::host;
        // The core is the same on both sides, so protocol 2 against 1 is enough for a refusal.
        // Each role is driven by hand, as the check must not depend on which one hears the hello.
        const HandshakeStep step = handshake.receive(Hello{2, other, "2.0.0", ours.core, joiner_nonce});
        EXPECT_EQ(step.state, HandshakeState::refused);
        EXPECT_EQ(step.reason, "the other game is version 2.0.0 (protocol 2, core cccccccccccccccc); "
                               "this one is version 1.0.0 (protocol 1, core cccccccccccccccc)");
        ASSERT_EQ(step.send.size(), 1U);
        EXPECT_EQ(step.send[0], Message(Refuse{step.reason}));
    }
}

// Another version of the same core and protocol plays the same match.
TEST(Handshake, OtherVersionOfTheSameCorePairs)
{
    // Only the version differs from the test of another core above, and that difference alone must
    // not refuse.
    Meeting meeting("042917", "042917", ours, Identity{"1.0.1", ours.core});
    meeting.run(false);
    EXPECT_EQ(meeting.host.state(), HandshakeState::paired);
    EXPECT_EQ(meeting.joiner.state(), HandshakeState::paired);
}

TEST(Handshake, SameRolesRefused)
{
    for (Role role : {Role::host, Role::joiner}) {
        Handshake a(role, ours, "042917", host_nonce);
        Handshake b(role, ours, "042917", joiner_nonce);
        const HandshakeStep a_step = a.receive(b.start().front());
        // By now a has already refused, yet its start must still return the hello, since front
        // needs a message to take.
        const HandshakeStep b_step = b.receive(a.start().front());
        const std::string reason = role == Role::host ? "both games are hosting" : "both games are joining";
        for (const HandshakeStep& step : {a_step, b_step}) {
            EXPECT_EQ(step.state, HandshakeState::refused);
            EXPECT_EQ(step.reason, reason);
            ASSERT_EQ(step.send.size(), 1U);
            EXPECT_EQ(step.send[0], Message(Refuse{reason}));
        }
    }
}

// Each case brings a fresh handshake to a point with the messages in before, then sends one that
// does not belong there. The breach is answered with a Failure, where a mismatch or a wrong code
// gets a Refuse.
TEST(Handshake, OutOfOrderIsAProtocolError)
{
    const Hello host_hello{protocol_number, Role::host, "1.0.0", ours.core, host_nonce};
    const Hello joiner_hello{protocol_number, Role::joiner, "1.0.0", ours.core, joiner_nonce};
    const struct {
        Role role;
        // Messages that are in order for this role; each must leave the handshake going, so the
        // refusal can come only from the one that follows.
        std::vector<Message> before;
        Message out_of_order;
        const char* reason;
    } cases[] = {
        {Role::host, {}, Prove{joiner_proof}, "a proof before the hello"},
        {Role::joiner, {}, Prove{host_proof}, "a proof before the hello"},
        {Role::host, {joiner_hello}, joiner_hello, "a second hello"},
        {Role::joiner, {host_hello}, Start{std::string(32, 'a'), 0}, "a message out of order in the handshake"},
        {Role::host, {}, Join{"", 0}, "a message out of order in the handshake"},
        {Role::host, {joiner_hello}, Propose{0, game::NewGame{}}, "a message out of order in the handshake"},
        {Role::joiner, {}, Numbered{0, game::MatchBegins{}}, "a message out of order in the handshake"},
        {Role::joiner, {host_hello}, DigestCheck{0, 0}, "a message out of order in the handshake"},
    };
    for (const auto& c : cases) {
        // The nonce follows the role, so the proofs in the first two rows are the correct ones for
        // this connection and are refused for coming too early, not for their value.
        Handshake handshake(c.role, ours, "042917", c.role == Role::host ? host_nonce : joiner_nonce);
        for (const Message& m : c.before)
            EXPECT_EQ(handshake.receive(m).state, HandshakeState::going);
        const HandshakeStep step = handshake.receive(c.out_of_order);
        EXPECT_EQ(step.state, HandshakeState::refused) << c.reason;
        EXPECT_EQ(step.reason, c.reason);
        ASSERT_EQ(step.send.size(), 1U);
        // The reason shown on this side is also the text sent to the peer.
        EXPECT_EQ(step.send[0], Message(Failure{c.reason}));
        // Ended for good: nothing more is sent, whatever comes.
        const HandshakeStep after = handshake.receive(joiner_hello);
        EXPECT_EQ(after.state, HandshakeState::refused);
        EXPECT_EQ(after.reason, c.reason);
        EXPECT_TRUE(after.send.empty());
    }
}

// A refusal or failure from the other side ends it with the other side's
// words; a keep-alive changes nothing; a peer that leaves ends it.
TEST(Handshake, EndedByThePeer)
{
    // Words from the peer are passed on unchanged. An empty text gets a fixed sentence instead, a
    // different one for Refuse and Failure, so the player still reads a reason.
    const struct {
        Message message;
        HandshakeState state;
        const char* reason;
    } cases[] = {
        {Refuse{"wrong pairing code"}, HandshakeState::refused, "wrong pairing code"},
        {Failure{"a second hello"}, HandshakeState::refused, "a second hello"},
        {Refuse{""}, HandshakeState::refused, "the other game refused to play"},
        {Failure{""}, HandshakeState::refused, "the other game closed the link"},
        {Bye{}, HandshakeState::refused, "the other player left the game"},
        {Ping{}, HandshakeState::going, ""},
    };
    for (const auto& c : cases) {
        Handshake joiner(Role::joiner, ours, "042917", joiner_nonce);
        const HandshakeStep step = joiner.receive(c.message);
        EXPECT_EQ(step.state, c.state);
        EXPECT_EQ(step.reason, c.reason);
        // An ending is not answered, so two games cannot keep sending refusals back and forth, and
        // a ping needs no reply either.
        EXPECT_TRUE(step.send.empty());
    }
}

TEST(Handshake, PairedStaysPaired)
{
    Meeting meeting("042917", "042917");
    meeting.run(true);
    // This is the same proof the host already accepted during the run. Repeating it neither undoes
    // the pairing nor makes the host send its own proof again.
    const HandshakeStep step = meeting.host.receive(Prove{joiner_proof});
    EXPECT_EQ(step.state, HandshakeState::paired);
    EXPECT_TRUE(step.send.empty());
}

} // namespace
