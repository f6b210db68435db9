#pragma once
// One direction of a paired link, sealed: libsodium's
// crypto_secretstream_xchacha20poly1305 under a key from the pairing
// (link_keys.h). The stream's 24-byte header crosses in plain during the
// pairing; it is no secret, and a tampered one only makes every frame fail.
//
// A frame on the wire: the ciphertext's length N as 2 bytes, big-endian,
// then the N bytes (one message, tag MESSAGE). Every frame moves the
// stream's state on, so a frame flipped, dropped, replayed or moved ends
// the stream at the first frame that does not open.

#include "net/messages.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net {

using StreamKey = std::array<std::uint8_t, crypto_secretstream_xchacha20poly1305_KEYBYTES>;
using StreamHeader = std::array<std::uint8_t, crypto_secretstream_xchacha20poly1305_HEADERBYTES>;

// What sealing adds to a message, and so the bounds of N.
inline constexpr std::size_t sealed_frame_overhead = crypto_secretstream_xchacha20poly1305_ABYTES;
inline constexpr std::size_t max_sealed_message_bytes = max_message_bytes;
inline constexpr std::size_t min_sealed_frame_bytes = sealed_frame_overhead;
inline constexpr std::size_t max_sealed_frame_bytes = max_sealed_message_bytes + sealed_frame_overhead;

// The sending end. Not copyable: two copies would seal with the same nonces.
class FrameSealer {
public:
    // A fresh header from the system's random source.
    explicit FrameSealer(const StreamKey& key);
    FrameSealer(FrameSealer&& other) noexcept;
    FrameSealer& operator=(FrameSealer&& other) noexcept;
    FrameSealer(const FrameSealer&) = delete;
    FrameSealer& operator=(const FrameSealer&) = delete;
    ~FrameSealer();

    [[nodiscard]] const StreamHeader& header() const { return m_header; }

    // The frame for one message of at most max_sealed_message_bytes; empty
    // (and the stream unchanged) for a longer one, or from a sealer moved from.
    [[nodiscard]] QByteArray seal(QByteArrayView plaintext);

private:
    crypto_secretstream_xchacha20poly1305_state m_state{};
    StreamHeader m_header{};
    bool m_spent = false;
};

// The receiving end: frames fed in any pieces come out as the messages
// sealed in them. It holds no more than one frame's bytes between feeds.
class SealedFrameReader {
public:
    // Nothing when the header is not 24 bytes.
    static std::optional<SealedFrameReader> open(const StreamKey& key, QByteArrayView header);
    SealedFrameReader(SealedFrameReader&& other) noexcept;
    SealedFrameReader& operator=(SealedFrameReader&& other) noexcept;
    SealedFrameReader(const SealedFrameReader&) = delete;
    SealedFrameReader& operator=(const SealedFrameReader&) = delete;
    ~SealedFrameReader();

    struct Opened {
        // The messages completed by this feed, in order; those before a fault too.
        std::vector<QByteArray> messages;
        // Why the stream was refused, or empty: "a sealed frame did not
        // open", "a sealed frame of N bytes is out of bounds". Once refused,
        // a reader gives nothing more.
        std::string error;
    };

    // As LineReader::feed: feed what one bounded read of the socket gives.
    Opened feed(QByteArrayView bytes);

    [[nodiscard]] bool refused() const { return m_refused; }

private:
    SealedFrameReader() = default;
    // Opens one whole frame's ciphertext; false refuses the stream.
    bool open_frame(QByteArrayView ciphertext, Opened& out);
    void refuse(Opened& out, std::string why);

    crypto_secretstream_xchacha20poly1305_state m_state{};
    // The start of a frame whose end has not come yet, its length first.
    QByteArray m_partial;
    bool m_refused = false;
};

} // namespace net
