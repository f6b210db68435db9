// One sealed direction of the link under any bytes: frames of a real
// sealer, changed, moved and mixed with arbitrary bytes, fed to its reader.
//   - nothing crashes;
//   - what the reader opens is, in order, what the sealer sealed: never a
//     message it did not seal, never one out of its place;
//   - frames left as sealed all open, with no error;
//   - once it refuses, it says why in one of its two ways and opens no more.
//
// Input: the first byte sets the size of the pieces the stream is fed in
// (1 to 256 bytes). Then steps, each a byte (modulo 5) and its operands:
//   0 seal: 2 bytes (little-endian) modulo 4098 for the message's length,
//     then the message (4097 bytes is one too many, and seals nothing)
//   1 raw: 1 byte n, then n bytes added to the stream as they are
//   2 flip: 2 bytes for a place in the stream so far, 1 for the bit
//   3 replay: 1 byte choosing a frame sealed so far, added again
//   4 cut: 2 bytes for how many bytes to take off the stream's end
// The sealer's header is fresh from the system's random source every run,
// so no input can carry a frame of its own that opens.

#include "fail.h"
#include "fuzz_input.h"
#include "net/sealed_stream.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

bool is_refusal(const std::string& error)
{
    if (error == "a sealed frame did not open")
        return true;
    const std::string before = "a sealed frame of ", after = " bytes is out of bounds";
    if (error.size() <= before.size() + after.size() || !error.starts_with(before) || !error.ends_with(after))
        return false;
    const std::string number = error.substr(before.size(), error.size() - before.size() - after.size());
    if (number.size() > 5 || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long n = std::stoul(number);
    return n < net::min_sealed_frame_bytes || n > net::max_sealed_frame_bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const qsizetype piece = qsizetype{in.byte()} + 1;

    net::StreamKey key{};
    std::iota(key.begin(), key.end(), std::uint8_t{7});
    net::FrameSealer sealer(key);
    const QByteArrayView header(reinterpret_cast<const char*>(sealer.header().data()),
                                static_cast<qsizetype>(sealer.header().size()));
    std::optional<net::SealedFrameReader> reader = net::SealedFrameReader::open(key, header);
    if (!reader)
        fuzz::fail("a sealer's own header is refused");

    QByteArray stream;
    std::vector<QByteArray> sealed;
    std::vector<QByteArray> frames;
    bool as_sealed = true;
    while (!in.empty()) {
        switch (in.byte() % 5) {
        case 0: {
            const auto length = static_cast<std::size_t>(static_cast<std::uint16_t>(in.int16()) % 4098);
            QByteArray message;
            while (static_cast<std::size_t>(message.size()) < length && !in.empty())
                message.append(static_cast<char>(in.byte()));
            const QByteArray frame = sealer.seal(message);
            if (message.size() > static_cast<qsizetype>(net::max_sealed_message_bytes)) {
                if (!frame.isEmpty())
                    fuzz::fail("a message over the limit was sealed");
                break;
            }
            if (frame.size() != message.size() + 2 + static_cast<qsizetype>(net::sealed_frame_overhead))
                fuzz::fail("a frame is not its message's size");
            sealed.push_back(message);
            frames.push_back(frame);
            stream += frame;
            break;
        }
        case 1: {
            const int n = in.byte();
            for (int i = 0; i < n && !in.empty(); ++i) {
                stream.append(static_cast<char>(in.byte()));
                as_sealed = false;
            }
            break;
        }
        case 2: {
            const auto at = static_cast<std::uint16_t>(in.int16());
            const int bit = in.byte() % 8;
            if (!stream.isEmpty()) {
                const qsizetype i = at % stream.size();
                stream[i] = static_cast<char>(stream[i] ^ (1 << bit));
                as_sealed = false;
            }
            break;
        }
        case 3: {
            const std::uint8_t which = in.byte();
            if (!frames.empty()) {
                stream += frames[which % frames.size()];
                as_sealed = false;
            }
            break;
        }
        default: {
            const auto n = static_cast<std::uint16_t>(in.int16()) % (stream.size() + 1);
            if (n > 0) {
                stream.chop(n);
                as_sealed = false;
            }
            break;
        }
        }
    }

    std::size_t opened = 0;
    bool refused = false;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        const auto fed = reader->feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
        if (refused && !fed.messages.empty())
            fuzz::fail("a refused reader opened a message");
        for (const QByteArray& message : fed.messages) {
            if (opened >= sealed.size() || message != sealed[opened])
                fuzz::fail("the reader opened what was not sealed in that place");
            ++opened;
        }
        if (!fed.error.empty()) {
            if (!is_refusal(fed.error))
                fuzz::fail("a refusal is not in the reader's words");
            if (!reader->refused())
                fuzz::fail("a reader that refused goes on");
            refused = true;
        }
    }
    if (as_sealed && (refused || opened != sealed.size()))
        fuzz::fail("frames as sealed did not all open");
    return 0;
}
