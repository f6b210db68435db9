// The pairing of two games, driven against each other or against a peer
// written by hand: the same secret pairs with the same keys on both sides,
// anything else ends it in words both players read after one exchange, the
// host counts each spent guess at the code, and no share or tag a peer
// makes up pairs it.

#include "net/pairing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string_view>

namespace {

using namespace net;
using game::MatchRole;

const Identity ours{"2.0.0", "cccccccccccccccc"};
const std::string host_nonce = "00112233445566778899aabbccddeeff";
const std::string joiner_nonce = "ffeeddccbbaa99887766554433221100";
const std::string match_name = "0123456789abcdef0123456789abcdef";

PairingSecret bytes(std::string_view text) { return {text.begin(), text.end()}; }
PairingSecret key_bytes(const LinkKey& key) { return {key.begin(), key.end()}; }

const PairingSecret code = bytes("042917");

JoinerSecret pair_with(std::string_view typed) { return {Purpose::pair, "", bytes(typed)}; }

// A host that checks "pair" offers against `pair_secret` and "resume" ones
// against `resume_secret`, as the session decides.
HostDecision host_checking(PairingSecret pair_secret, PairingSecret resume_secret = {})
{
    return [pair_secret, resume_secret](const Offer& offer) -> HostVerdict {
        return offer.purpose == Purpose::pair ? pair_secret : resume_secret;
    };
}

Hello hello_of(MatchRole role, const std::string& nonce, int protocol = protocol_number, const Identity& who = ours)
{
    return {protocol, role, who.game_version, who.core, nonce};
}

// Two pairings over a connection that keeps each direction's order.
struct Meeting {
    Pairing host;
    Pairing joiner;
    std::vector<Message> host_sent;
    std::vector<Message> joiner_sent;
    // The step that ended each side, once one did.
    std::optional<PairingStep> host_end;
    std::optional<PairingStep> joiner_end;

    Meeting(HostDecision decide, JoinerSecret secret, Identity host_is = ours, Identity joiner_is = ours)
        : host(std::move(host_is), std::move(decide), host_nonce),
          joiner(std::move(joiner_is), std::move(secret), joiner_nonce)
    {
    }

    // Both hellos cross; `host_heard_first`: which one arrives first.
    void run(bool host_heard_first = true)
    {
        std::deque<Message> to_host;
        std::deque<Message> to_joiner;
        const auto sent_by = [](std::vector<Message>& log, std::deque<Message>& queue, const std::vector<Message>& out) {
            log.insert(log.end(), out.begin(), out.end());
            queue.insert(queue.end(), out.begin(), out.end());
        };
        const auto deliver = [](Pairing& to, std::deque<Message>& queue, std::optional<PairingStep>& ended) {
            PairingStep step = to.receive(queue.front());
            queue.pop_front();
            std::vector<Message> out = step.send;
            if (!ended && step.state != PairingState::going)
                ended = std::move(step);
            return out;
        };
        sent_by(host_sent, to_joiner, host.start());
        sent_by(joiner_sent, to_host, joiner.start());
        bool host_turn = host_heard_first;
        while (!to_host.empty() || !to_joiner.empty()) {
            if (host_turn && !to_host.empty())
                sent_by(host_sent, to_joiner, deliver(host, to_host, host_end));
            else if (!host_turn && !to_joiner.empty())
                sent_by(joiner_sent, to_host, deliver(joiner, to_joiner, joiner_end));
            host_turn = !host_turn;
        }
    }

    [[nodiscard]] bool paired() const
    {
        return host.state() == PairingState::paired && joiner.state() == PairingState::paired;
    }
};

template <class M>
const M* last_of(const std::vector<Message>& sent)
{
    return sent.empty() ? nullptr : std::get_if<M>(&sent.back());
}

// A message sealed by one end opens at the other.
void expect_sealed_link(PairedLink& from, PairedLink& to, const char* text)
{
    const QByteArray frame = from.sealer.seal(text);
    ASSERT_FALSE(frame.isEmpty());
    const SealedFrameReader::Opened opened = to.reader.feed(frame);
    EXPECT_TRUE(opened.error.empty()) << opened.error;
    ASSERT_EQ(opened.messages.size(), 1U);
    EXPECT_EQ(opened.messages[0], QByteArray(text));
}

TEST(Pairing, SameCodePairsWithTheSameKeys)
{
    for (bool host_heard_first : {true, false}) {
        Meeting meeting(host_checking(code), pair_with("042917"));
        meeting.run(host_heard_first);
        ASSERT_TRUE(meeting.paired());
        ASSERT_TRUE(meeting.host_end && meeting.host_end->link);
        ASSERT_TRUE(meeting.joiner_end && meeting.joiner_end->link);
        PairedLink& host = *meeting.host_end->link;
        PairedLink& joiner = *meeting.joiner_end->link;
        EXPECT_EQ(host.purpose, Purpose::pair);
        EXPECT_EQ(host.match_key, joiner.match_key);
        EXPECT_NE(host.match_key, LinkKey{});
        EXPECT_FALSE(meeting.host_end->guess_spent);
        expect_sealed_link(host, joiner, R"({"m":"start"})");
        expect_sealed_link(joiner, host, R"({"m":"join"})");
        // Hello and offer, confirm; hello and answer.
        ASSERT_EQ(meeting.joiner_sent.size(), 3U);
        EXPECT_TRUE(std::holds_alternative<Offer>(meeting.joiner_sent[1]));
        EXPECT_TRUE(last_of<Confirm>(meeting.joiner_sent));
        ASSERT_EQ(meeting.host_sent.size(), 2U);
        EXPECT_TRUE(last_of<Answer>(meeting.host_sent));
    }
}

// Every connection makes new keys, even with the same code and nonces.
TEST(Pairing, EachConnectionItsOwnKeys)
{
    Meeting first(host_checking(code), pair_with("042917"));
    Meeting second(host_checking(code), pair_with("042917"));
    first.run();
    second.run();
    ASSERT_TRUE(first.paired() && second.paired());
    EXPECT_NE(first.host_end->link->match_key, second.host_end->link->match_key);
    EXPECT_NE(first.joiner_sent[1], second.joiner_sent[1]);
}

// One exchange and it is over on both sides: the joiner finds the host's
// tag wrong and says so, and never proves anything in turn; the host counts
// the guess.
TEST(Pairing, WrongCodeEndsAfterOneExchange)
{
    for (bool host_heard_first : {true, false}) {
        Meeting meeting(host_checking(code), pair_with("042918"));
        meeting.run(host_heard_first);
        EXPECT_EQ(meeting.host.state(), PairingState::refused);
        EXPECT_EQ(meeting.joiner.state(), PairingState::refused);
        ASSERT_TRUE(meeting.host_end && meeting.joiner_end);
        EXPECT_EQ(meeting.joiner_end->reason, "wrong pairing code");
        EXPECT_EQ(meeting.host_end->reason, "wrong pairing code");
        EXPECT_TRUE(meeting.host_end->guess_spent);
        EXPECT_FALSE(meeting.host_end->link);
        ASSERT_EQ(meeting.joiner_sent.size(), 3U);
        EXPECT_EQ(meeting.joiner_sent.back(), Message(Refuse{"wrong pairing code"}));
        ASSERT_EQ(meeting.host_sent.size(), 2U);
        EXPECT_TRUE(last_of<Answer>(meeting.host_sent));
    }
}

// A joiner that skips the check of the host's tag and confirms anyway is
// refused by the host, which counts the guess.
TEST(Pairing, MadeUpConfirmRefusedAndCounted)
{
    Pairing host(ours, host_checking(code), host_nonce);
    Pairing joiner(ours, pair_with("042918"), joiner_nonce);
    (void)host.receive(joiner.start().front());
    const PairingStep offered = joiner.receive(host.start().front());
    ASSERT_EQ(offered.send.size(), 1U);
    const PairingStep answered = host.receive(offered.send[0]);
    ASSERT_EQ(answered.send.size(), 1U);
    const auto& answer = std::get<Answer>(answered.send[0]);
    // Made up, and the host's own tag sent back.
    for (const std::string& tag : {std::string(confirm_hex_digits, '0'), answer.confirm}) {
        Pairing fresh_host(ours, host_checking(code), host_nonce);
        (void)fresh_host.receive(joiner.start().front());
        (void)fresh_host.receive(offered.send[0]);
        const PairingStep step = fresh_host.receive(Confirm{tag, answer.stream});
        EXPECT_EQ(step.state, PairingState::refused);
        EXPECT_EQ(step.reason, "wrong pairing code");
        EXPECT_TRUE(step.guess_spent);
        EXPECT_EQ(step.send, std::vector<Message>{Refuse{"wrong pairing code"}});
        EXPECT_FALSE(step.link);
    }
}

// The joiner that leaves, refuses or fails after the host's answer spent a
// guess just as a wrong tag does; before the answer it spent none.
TEST(Pairing, LeavingAfterTheAnswerSpendsAGuess)
{
    const Message endings[] = {Refuse{"no"}, Failure{"gone"}, Bye{}};
    const auto answered_host = [](Pairing& host) {
        Pairing joiner(ours, pair_with("000000"), joiner_nonce);
        (void)host.receive(joiner.start().front());
        (void)host.receive(joiner.receive(host.start().front()).send.at(0));
    };
    for (const Message& ending : endings) {
        Pairing host(ours, host_checking(code), host_nonce);
        answered_host(host);
        EXPECT_TRUE(host.receive(ending).guess_spent);
        EXPECT_FALSE(host.peer_closed());
    }
    Pairing closed(ours, host_checking(code), host_nonce);
    answered_host(closed);
    EXPECT_TRUE(closed.peer_closed());
    EXPECT_EQ(closed.state(), PairingState::refused);

    Pairing early(ours, host_checking(code), host_nonce);
    (void)early.receive(hello_of(MatchRole::joiner, joiner_nonce));
    EXPECT_FALSE(early.peer_closed());
    // A resume is never a guess at the code.
    Pairing resumed(ours, host_checking(code, PairingSecret(32, 7)), host_nonce);
    Pairing joiner(ours, JoinerSecret{Purpose::resume, match_name, PairingSecret(32, 8)}, joiner_nonce);
    (void)resumed.receive(joiner.start().front());
    (void)resumed.receive(joiner.receive(resumed.start().front()).send.at(0));
    EXPECT_FALSE(resumed.peer_closed());
}

// The match key from pairing takes the seat again; the code, held by
// anyone the player told it, does not.
TEST(Pairing, ResumeWithTheMatchKey)
{
    Meeting paired(host_checking(code), pair_with("042917"));
    paired.run();
    ASSERT_TRUE(paired.paired());
    const LinkKey match_key = paired.host_end->link->match_key;

    Meeting resumed(host_checking(code, key_bytes(match_key)), {Purpose::resume, match_name, key_bytes(match_key)});
    resumed.run();
    ASSERT_TRUE(resumed.paired());
    EXPECT_EQ(resumed.host_end->link->purpose, Purpose::resume);
    EXPECT_EQ(resumed.joiner_end->link->purpose, Purpose::resume);
    const auto& offer = std::get<Offer>(resumed.joiner_sent[1]);
    EXPECT_EQ(offer.purpose, Purpose::resume);
    EXPECT_EQ(offer.match, match_name);
    expect_sealed_link(*resumed.host_end->link, *resumed.joiner_end->link, R"({"m":"ping"})");

    Meeting with_code(host_checking(code, key_bytes(match_key)), {Purpose::resume, match_name, code});
    with_code.run();
    EXPECT_EQ(with_code.joiner.state(), PairingState::refused);
    EXPECT_EQ(with_code.host.state(), PairingState::refused);
    EXPECT_EQ(with_code.joiner_end->reason, "the other game does not hold this match's key");
    EXPECT_FALSE(with_code.host_end->guess_spent);
}

// The session's refusal goes out as it is, and the joiner learns it may try later.
TEST(Pairing, HostRefusalReachesTheJoiner)
{
    for (bool busy : {true, false}) {
        const std::string reason = "a match is on here: try later";
        std::vector<Offer> asked;
        Meeting meeting(
            [&](const Offer& offer) -> HostVerdict {
                asked.push_back(offer);
                return HostRefusal{reason, busy};
            },
            pair_with("042917"));
        meeting.run();
        ASSERT_EQ(asked.size(), 1U);
        EXPECT_EQ(asked[0].purpose, Purpose::pair);
        EXPECT_EQ(meeting.host_sent.back(), Message(Refuse{reason, busy}));
        ASSERT_TRUE(meeting.host_end && meeting.joiner_end);
        EXPECT_FALSE(meeting.host_end->guess_spent);
        EXPECT_EQ(meeting.joiner_end->reason, reason);
        EXPECT_EQ(meeting.joiner_end->busy, busy);
        EXPECT_EQ(meeting.joiner.state(), PairingState::refused);
    }
}

// Both screens name both games, each from where it stands, and nobody offers.
TEST(Pairing, OtherCoreRefusedNamingBoth)
{
    Meeting meeting(host_checking(code), pair_with("042917"), ours, Identity{"2.1.0", "dddddddddddddddd"});
    meeting.run();
    ASSERT_TRUE(meeting.host_end && meeting.joiner_end);
    EXPECT_EQ(meeting.host_end->reason, "the other game is version 2.1.0 (protocol 2, core dddddddddddddddd); "
                                        "this one is version 2.0.0 (protocol 2, core cccccccccccccccc)");
    EXPECT_EQ(meeting.joiner_end->reason, "the other game is version 2.0.0 (protocol 2, core cccccccccccccccc); "
                                          "this one is version 2.1.0 (protocol 2, core dddddddddddddddd)");
    EXPECT_EQ(meeting.host_sent.back(), Message(Refuse{meeting.host_end->reason}));
    EXPECT_EQ(meeting.joiner_sent.back(), Message(Refuse{meeting.joiner_end->reason}));
    for (const Message& m : meeting.joiner_sent)
        EXPECT_FALSE(std::holds_alternative<Offer>(m));
}

TEST(Pairing, OtherProtocolOrSameRoleRefused)
{
    const struct {
        MatchRole role;
        Hello heard;
        const char* reason;
    } cases[] = {
        {MatchRole::host, hello_of(MatchRole::joiner, joiner_nonce, 1, {"1.4.0", ours.core}),
         "the other game is version 1.4.0 (protocol 1, core cccccccccccccccc); "
         "this one is version 2.0.0 (protocol 2, core cccccccccccccccc)"},
        {MatchRole::joiner, hello_of(MatchRole::host, host_nonce, 3, {"3.0.0", ours.core}),
         "the other game is version 3.0.0 (protocol 3, core cccccccccccccccc); "
         "this one is version 2.0.0 (protocol 2, core cccccccccccccccc)"},
        {MatchRole::host, hello_of(MatchRole::host, joiner_nonce), "both games are hosting"},
        {MatchRole::joiner, hello_of(MatchRole::joiner, host_nonce), "both games are joining"},
    };
    for (const auto& c : cases) {
        Pairing pairing = c.role == MatchRole::host ? Pairing(ours, host_checking(code), host_nonce)
                                                    : Pairing(ours, pair_with("042917"), joiner_nonce);
        const PairingStep step = pairing.receive(c.heard);
        EXPECT_EQ(step.state, PairingState::refused);
        EXPECT_EQ(step.reason, c.reason);
        EXPECT_EQ(step.send, std::vector<Message>{Refuse{c.reason}});
    }
}

// What a peer might send in the wrong place, and messages sent back to
// their maker: each is a protocol error answered with a failure, for good.
TEST(Pairing, OutOfOrderOrReflectedIsAProtocolError)
{
    const Hello host_hello = hello_of(MatchRole::host, host_nonce);
    const Hello joiner_hello = hello_of(MatchRole::joiner, joiner_nonce);
    // A real offer and answer of this connection.
    Pairing host(ours, host_checking(code), host_nonce);
    Pairing joiner(ours, pair_with("042917"), joiner_nonce);
    (void)host.receive(joiner_hello);
    const Message offer = joiner.receive(host_hello).send.at(0);
    const Message answer = host.receive(offer).send.at(0);
    const Message confirm = Confirm{std::string(confirm_hex_digits, '0'), std::string(stream_hex_digits, '0')};
    const struct {
        MatchRole role;
        std::vector<Message> before;
        Message out_of_order;
        const char* reason;
    } cases[] = {
        {MatchRole::host, {}, offer, "an offer before the hello"},
        {MatchRole::host, {joiner_hello, offer}, offer, "a second offer"},
        {MatchRole::host, {}, confirm, "a confirm before the hello"},
        {MatchRole::host, {joiner_hello}, confirm, "a confirm before the offer"},
        {MatchRole::host, {joiner_hello}, joiner_hello, "a second hello"},
        {MatchRole::joiner, {}, answer, "an answer before the hello"},
        {MatchRole::joiner, {host_hello}, host_hello, "a second hello"},
        // Sent back to the one that made it.
        {MatchRole::host, {joiner_hello, offer}, answer, "a message out of order in the pairing"},
        {MatchRole::joiner, {host_hello}, offer, "a message out of order in the pairing"},
        {MatchRole::joiner, {host_hello}, confirm, "a message out of order in the pairing"},
        // Sealed-phase messages in plain.
        {MatchRole::joiner, {host_hello}, Start{match_name, 0, 0}, "a message out of order in the pairing"},
        {MatchRole::host, {}, Join{"", 0}, "a message out of order in the pairing"},
        {MatchRole::host, {joiner_hello}, Propose{0, game::NewGame{}}, "a message out of order in the pairing"},
        {MatchRole::joiner, {}, Numbered{0, game::MatchBegins{}}, "a message out of order in the pairing"},
        {MatchRole::joiner, {host_hello}, BoxClosed{0}, "a message out of order in the pairing"},
    };
    for (const auto& c : cases) {
        Pairing pairing = c.role == MatchRole::host ? Pairing(ours, host_checking(code), host_nonce)
                                                    : Pairing(ours, pair_with("042917"), joiner_nonce);
        for (const Message& m : c.before)
            EXPECT_EQ(pairing.receive(m).state, PairingState::going) << c.reason;
        const PairingStep step = pairing.receive(c.out_of_order);
        EXPECT_EQ(step.state, PairingState::refused) << c.reason;
        EXPECT_EQ(step.reason, c.reason);
        EXPECT_EQ(step.send, std::vector<Message>{Failure{c.reason}});
        EXPECT_FALSE(step.link);
        // Ended for good: nothing more is sent, whatever comes.
        const PairingStep after = pairing.receive(c.role == MatchRole::host ? joiner_hello : host_hello);
        EXPECT_EQ(after.state, PairingState::refused);
        EXPECT_EQ(after.reason, c.reason);
        EXPECT_TRUE(after.send.empty());
    }
}

// The joiner's own share sent back as the host's, with a tag and header
// of the real host's: refused before any tag is looked at.
TEST(Pairing, ReflectedShareRefused)
{
    Pairing host(ours, host_checking(code), host_nonce);
    Pairing joiner(ours, pair_with("042917"), joiner_nonce);
    (void)host.receive(hello_of(MatchRole::joiner, joiner_nonce));
    const Message offer = joiner.receive(hello_of(MatchRole::host, host_nonce)).send.at(0);
    const auto answer = std::get<Answer>(host.receive(offer).send.at(0));
    const PairingStep step = joiner.receive(Answer{std::get<Offer>(offer).share, answer.confirm, answer.stream});
    EXPECT_EQ(step.state, PairingState::refused);
    EXPECT_EQ(step.reason, "the other game sent our own key share back");
    EXPECT_EQ(step.send, std::vector<Message>{Failure{step.reason}});
    EXPECT_FALSE(step.link);
}

// Shares that are no point of the group, or its neutral element (which
// would make the key known to anyone), end the pairing before any tag.
TEST(Pairing, InvalidSharesRefused)
{
    const std::string shares[] = {
        std::string(share_hex_digits, '0'),                                   // the neutral element
        std::string(share_hex_digits, 'f'),                                   // not canonical
        "0100000000000000000000000000000000000000000000000000000000000000",   // odd: no encoding
    };
    for (const std::string& share : shares) {
        Pairing host(ours, host_checking(code), host_nonce);
        (void)host.receive(hello_of(MatchRole::joiner, joiner_nonce));
        const PairingStep step = host.receive(Offer{Purpose::pair, "", share});
        EXPECT_EQ(step.state, PairingState::refused) << share;
        EXPECT_EQ(step.reason, "the joiner's key share is no valid point");
        EXPECT_EQ(step.send, std::vector<Message>{Failure{step.reason}});
        EXPECT_FALSE(step.guess_spent);

        Pairing joiner(ours, pair_with("042917"), joiner_nonce);
        (void)joiner.receive(hello_of(MatchRole::host, host_nonce));
        const PairingStep answered = joiner.receive(
            Answer{share, std::string(confirm_hex_digits, '0'), std::string(stream_hex_digits, '0')});
        EXPECT_EQ(answered.state, PairingState::refused) << share;
        EXPECT_EQ(answered.reason, "the host's key share is no valid point");
        EXPECT_EQ(answered.send, std::vector<Message>{Failure{answered.reason}});
    }
}

// A refusal or failure from the other side ends it with the other side's
// words; a keep-alive changes nothing; a peer that leaves ends it.
TEST(Pairing, EndedByThePeer)
{
    const struct {
        Message message;
        PairingState state;
        const char* reason;
        bool busy;
    } cases[] = {
        {Refuse{"wrong pairing code"}, PairingState::refused, "wrong pairing code", false},
        {Refuse{"try later", true}, PairingState::refused, "try later", true},
        {Failure{"a second hello"}, PairingState::refused, "a second hello", false},
        {Failure{"out of step", 3}, PairingState::refused, "out of step", false},
        {Refuse{""}, PairingState::refused, "the other game refused to play", false},
        {Failure{""}, PairingState::refused, "the other game closed the link", false},
        {Bye{}, PairingState::refused, "the other player left the game", false},
        {Ping{}, PairingState::going, "", false},
    };
    for (const auto& c : cases) {
        Pairing joiner(ours, pair_with("042917"), joiner_nonce);
        const PairingStep step = joiner.receive(c.message);
        EXPECT_EQ(step.state, c.state);
        EXPECT_EQ(step.reason, c.reason);
        EXPECT_EQ(step.busy, c.busy);
        EXPECT_TRUE(step.send.empty());
    }
}

TEST(Pairing, PairedStaysPaired)
{
    Meeting meeting(host_checking(code), pair_with("042917"));
    meeting.run();
    ASSERT_TRUE(meeting.paired());
    const PairingStep step = meeting.host.receive(meeting.joiner_sent.back());
    EXPECT_EQ(step.state, PairingState::paired);
    EXPECT_TRUE(step.send.empty());
    EXPECT_FALSE(step.link);
    EXPECT_FALSE(meeting.host.peer_closed());
}

} // namespace
