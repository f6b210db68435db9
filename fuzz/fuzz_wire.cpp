// The wire under any bytes: the line reader, the codec and a pairing of
// each role, fed what a peer might send.
//   - nothing crashes, and no line over 4096 bytes is ever taken whole;
//   - a refused line says why in one line;
//   - every message decoded encodes back to a line that decodes to the
//     same value, and everything a pairing answers can be sent;
//   - no pairing pairs: lines written in advance cannot hold a tag for the
//     fresh key shares of this run.
//
// Input: the first byte sets the size of the pieces the rest arrives in
// (1 to 256 bytes). The pairings know code "000000", the host's nonce is
// 32 "0"s, the joiner's 32 "1"s and the core "0123456789abcdef"; the seeds
// get as far as they can with them (make_seeds.py).

#include "fail.h"
#include "net/line_reader.h"
#include "net/pairing.h"
#include "net/wire_codec.h"

#include <algorithm>

namespace {

void check_round_trip(const net::Message& message)
{
    const QByteArray line = net::encode(message);
    if (line.isEmpty() || line.size() > static_cast<qsizetype>(net::max_message_bytes) || line.count('\n') != 1)
        fuzz::fail("a decoded message does not encode to one line");
    const net::Decoded again = net::decode(line);
    if (!again.message || !(*again.message == message))
        fuzz::fail("a decoded message does not read back as encoded");
}

void check_sent(const std::vector<net::Message>& sent)
{
    for (const net::Message& message : sent)
        if (net::encode(message).isEmpty())
            fuzz::fail("a pairing answers with a message that cannot be sent");
}

void check_step(const net::PairingStep& step)
{
    check_sent(step.send);
    if (step.state == net::PairingState::refused && step.reason.empty())
        fuzz::fail("a pairing ends without a reason");
    if (step.state == net::PairingState::paired || step.link)
        fuzz::fail("a pairing paired with lines written without this run's keys");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t{data[0]} + 1;
    const QByteArrayView stream(data + 1, static_cast<qsizetype>(size - 1));

    const net::Identity me{"fuzz", "0123456789abcdef"};
    const net::PairingSecret code{'0', '0', '0', '0', '0', '0'};
    net::Pairing host(me, [&code](const net::Offer&) { return net::HostVerdict(code); }, std::string(32, '0'));
    net::Pairing joiner(me, net::JoinerSecret{net::Purpose::pair, "", code}, std::string(32, '1'));
    check_sent(host.start());
    check_sent(joiner.start());

    net::LineReader reader;
    // The bytes since the last line's end, counted apart from the reader.
    qsizetype open_line = 0;
    for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(piece)) {
        const QByteArrayView bytes = stream.sliced(at, std::min<qsizetype>(static_cast<qsizetype>(piece), stream.size() - at));
        const qsizetype end = bytes.lastIndexOf('\n');
        open_line = end < 0 ? open_line + bytes.size() : bytes.size() - end - 1;
        const net::LineReader::Lines fed = reader.feed(bytes);
        for (const QByteArray& line : fed.lines) {
            if (line.size() >= static_cast<qsizetype>(net::max_message_bytes) || line.contains('\n'))
                fuzz::fail("a line over the limit came out whole");
            const net::Decoded decoded = net::decode(line);
            if (!decoded.message) {
                if (decoded.error.empty() || decoded.error.find('\n') != std::string::npos)
                    fuzz::fail("a refusal is one line");
                continue;
            }
            check_round_trip(*decoded.message);
            check_step(host.receive(*decoded.message));
            check_step(joiner.receive(*decoded.message));
        }
        if (!fed.error.empty())
            return 0;
        if (open_line >= static_cast<qsizetype>(net::max_message_bytes))
            fuzz::fail("a line over the limit was not refused");
    }
    return 0;
}
