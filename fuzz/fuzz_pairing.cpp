// A host's and a joiner's pairing with someone in the middle: each message
// one sends may reach the other as it is, changed, dropped, sent back to
// its maker, or joined by lines the middle makes up.
//   - nothing crashes, everything a pairing sends can be sent, and an end
//     always says why;
//   - a joiner without the secret never pairs, nor the host with it;
//   - the host pairs only with a joiner that paired with the same keys,
//     and, when no stream header was changed, the sealed frames of each
//     side open at the other;
//   - only the host counts guesses, and only at the code.
//
// Input: the first byte chooses the joiner's secret (bit 0: the right one;
// bit 1: resume with the match key, not pair with the code); each byte after
// it is one step of the middle, `step % 12`, some with a byte or a line
// after them (see `Middle`).

#include "fail.h"
#include "net/pairing.h"
#include "net/wire_codec.h"

#include <deque>
#include <optional>
#include <string>

namespace {

using net::Message;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    [[nodiscard]] bool done() const { return at >= size; }
    std::uint8_t byte() { return done() ? 0 : data[at++]; }
    // A length byte, then that many bytes.
    QByteArray line()
    {
        const std::size_t length = byte();
        const std::size_t taken = std::min(length, size - std::min(at, size));
        QByteArray bytes(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(taken));
        at += taken;
        return bytes;
    }
};

// The hexadecimal fields of a message the middle may change, and whether
// that field is a stream header.
struct Field {
    std::string* text;
    bool stream;
};

std::vector<Field> hex_fields(Message& message)
{
    if (auto* m = std::get_if<net::Hello>(&message))
        return {{&m->nonce, false}};
    if (auto* m = std::get_if<net::Offer>(&message))
        return {{&m->share, false}};
    if (auto* m = std::get_if<net::Answer>(&message))
        return {{&m->share, false}, {&m->confirm, false}, {&m->stream, true}};
    if (auto* m = std::get_if<net::Confirm>(&message))
        return {{&m->confirm, false}, {&m->stream, true}};
    return {};
}

struct Side {
    net::Pairing pairing;
    std::optional<net::PairedLink> link;
    std::vector<Message> sent;

    void check(net::PairingStep step, bool is_host, net::Purpose purpose)
    {
        for (const Message& message : step.send)
            if (net::encode(message).isEmpty())
                fuzz::fail("a pairing sends a message that cannot be sent");
        if (step.state == net::PairingState::refused && step.reason.empty())
            fuzz::fail("a pairing ends without a reason");
        if (step.guess_spent && (!is_host || purpose != net::Purpose::pair))
            fuzz::fail("a guess counted that was none at the code");
        if (step.link) {
            if (link)
                fuzz::fail("a pairing paired twice");
            link = std::move(step.link);
        }
        sent.insert(sent.end(), step.send.begin(), step.send.end());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const std::uint8_t setup = in.byte();
    const bool right_secret = (setup & 1) != 0;
    const net::Purpose purpose = (setup & 2) != 0 ? net::Purpose::resume : net::Purpose::pair;

    const net::PairingSecret code{'0', '4', '2', '9', '1', '7'};
    const net::PairingSecret match_key(32, 0x5a);
    const net::PairingSecret& secret = purpose == net::Purpose::pair ? code : match_key;
    net::PairingSecret joiner_secret = secret;
    if (!right_secret)
        joiner_secret.back() ^= 1;
    const std::string match = purpose == net::Purpose::pair ? "" : std::string(32, 'a');

    const net::Identity me{"fuzz", "0123456789abcdef"};
    Side host{net::Pairing(me,
                           [&](const net::Offer& offer) {
                               return net::HostVerdict(offer.purpose == net::Purpose::pair ? code : match_key);
                           }),
              {}, {}};
    Side joiner{net::Pairing(me, net::JoinerSecret{purpose, match, joiner_secret}), {}, {}};

    std::deque<Message> to_host;
    std::deque<Message> to_joiner;
    std::size_t host_forwarded = 0;
    std::size_t joiner_forwarded = 0;
    bool stream_changed = false;
    const auto forward = [&] {
        for (; host_forwarded < host.sent.size(); ++host_forwarded)
            to_joiner.push_back(host.sent[host_forwarded]);
        for (; joiner_forwarded < joiner.sent.size(); ++joiner_forwarded)
            to_host.push_back(joiner.sent[joiner_forwarded]);
    };
    const auto deliver = [&](Side& to, const Message& message) {
        to.check(to.pairing.receive(message), &to == &host, purpose);
    };
    host.sent = host.pairing.start();
    joiner.sent = joiner.pairing.start();
    forward();

    // The middle's steps.
    while (!in.done()) {
        const std::uint8_t step = in.byte() % 12;
        const bool at_host = step % 2 == 0;
        Side& to = at_host ? host : joiner;
        std::deque<Message>& queue = at_host ? to_host : to_joiner;
        switch (step / 2) {
        case 0: // as it is
            if (!queue.empty()) {
                const Message message = queue.front();
                queue.pop_front();
                deliver(to, message);
            }
            break;
        case 1: { // one hexadecimal digit changed
            const std::uint8_t where = in.byte();
            if (queue.empty())
                break;
            Message message = queue.front();
            queue.pop_front();
            std::vector<Field> fields = hex_fields(message);
            if (!fields.empty()) {
                Field& field = fields[where % fields.size()];
                if (!field.text->empty()) {
                    char& digit = (*field.text)[(where / fields.size()) % field.text->size()];
                    digit = digit == '0' ? '1' : '0';
                    stream_changed = stream_changed || field.stream;
                }
            }
            deliver(to, message);
            break;
        }
        case 2: // dropped
            if (!queue.empty())
                queue.pop_front();
            break;
        case 3: { // its own message sent back
            const std::uint8_t which = in.byte();
            if (!to.sent.empty())
                deliver(to, Message(to.sent[which % to.sent.size()]));
            break;
        }
        case 4: { // a line the middle makes up
            const net::Decoded decoded = net::decode(in.line());
            if (decoded.message)
                deliver(to, *decoded.message);
            break;
        }
        default: // the connection closes
            if (to.pairing.peer_closed() && (!at_host || purpose != net::Purpose::pair))
                fuzz::fail("a close counted as a guess that was none at the code");
            break;
        }
        forward();
    }

    if (!right_secret && (host.link || joiner.link))
        fuzz::fail("paired without the secret");
    if (host.link) {
        if (!joiner.link)
            fuzz::fail("the host paired with no joiner paired");
        if (host.link->match_key != joiner.link->match_key || host.link->purpose != joiner.link->purpose)
            fuzz::fail("the two ends paired with different keys");
    }
    if (host.link && joiner.link && !stream_changed) {
        for (auto [from, into] : {std::pair{&*host.link, &*joiner.link}, std::pair{&*joiner.link, &*host.link}}) {
            const net::SealedFrameReader::Opened opened = into->reader.feed(from->sealer.seal("{\"m\":\"ping\"}"));
            if (!opened.error.empty() || opened.messages.size() != 1)
                fuzz::fail("a paired link's frame does not open at the other end");
        }
    }
    return 0;
}
