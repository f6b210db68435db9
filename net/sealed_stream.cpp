#include "net/sealed_stream.h"

#include "net/sodium_ready.h"

#include <algorithm>
#include <utility>

namespace net {

namespace {

constexpr qsizetype length_bytes = 2;

static_assert(max_sealed_frame_bytes <= 0xffff, "a frame's length must fit its two bytes");

const unsigned char* data_of(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

std::size_t frame_length(QByteArrayView two_bytes)
{
    return std::size_t{static_cast<std::uint8_t>(two_bytes[0])} << 8 | static_cast<std::uint8_t>(two_bytes[1]);
}

} // namespace

FrameSealer::FrameSealer(const StreamKey& key)
{
    sodium_ready();
    crypto_secretstream_xchacha20poly1305_init_push(&m_state, m_header.data(), key.data());
}

FrameSealer::FrameSealer(FrameSealer&& other) noexcept
    : m_state(other.m_state), m_header(other.m_header), m_spent(other.m_spent)
{
    // The state moves, never copies: a second sealer on it would reuse nonces.
    sodium_memzero(&other.m_state, sizeof other.m_state);
    other.m_spent = true;
}

FrameSealer& FrameSealer::operator=(FrameSealer&& other) noexcept
{
    if (this != &other) {
        m_state = other.m_state;
        m_header = other.m_header;
        m_spent = other.m_spent;
        sodium_memzero(&other.m_state, sizeof other.m_state);
        other.m_spent = true;
    }
    return *this;
}

FrameSealer::~FrameSealer()
{
    sodium_memzero(&m_state, sizeof m_state);
}

QByteArray FrameSealer::seal(QByteArrayView plaintext)
{
    if (m_spent || plaintext.size() > static_cast<qsizetype>(max_sealed_message_bytes))
        return {};
    const std::size_t n = static_cast<std::size_t>(plaintext.size()) + sealed_frame_overhead;
    QByteArray frame(length_bytes + static_cast<qsizetype>(n), Qt::Uninitialized);
    frame[0] = static_cast<char>(n >> 8);
    frame[1] = static_cast<char>(n & 0xff);
    crypto_secretstream_xchacha20poly1305_push(&m_state, reinterpret_cast<unsigned char*>(frame.data() + length_bytes),
                                               nullptr, data_of(plaintext),
                                               static_cast<unsigned long long>(plaintext.size()), nullptr, 0,
                                               crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    return frame;
}

std::optional<SealedFrameReader> SealedFrameReader::open(const StreamKey& key, QByteArrayView header)
{
    sodium_ready();
    if (header.size() != static_cast<qsizetype>(crypto_secretstream_xchacha20poly1305_HEADERBYTES))
        return std::nullopt;
    SealedFrameReader reader;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&reader.m_state, data_of(header), key.data()) != 0)
        return std::nullopt;
    return reader;
}

SealedFrameReader::SealedFrameReader(SealedFrameReader&& other) noexcept
    : m_state(other.m_state), m_partial(std::exchange(other.m_partial, {})), m_refused(other.m_refused)
{
    sodium_memzero(&other.m_state, sizeof other.m_state);
    other.m_refused = true;
}

SealedFrameReader& SealedFrameReader::operator=(SealedFrameReader&& other) noexcept
{
    if (this != &other) {
        m_state = other.m_state;
        m_partial = std::exchange(other.m_partial, {});
        m_refused = other.m_refused;
        sodium_memzero(&other.m_state, sizeof other.m_state);
        other.m_refused = true;
    }
    return *this;
}

SealedFrameReader::~SealedFrameReader()
{
    sodium_memzero(&m_state, sizeof m_state);
}

void SealedFrameReader::refuse(Opened& out, std::string why)
{
    m_refused = true;
    m_partial.clear();
    sodium_memzero(&m_state, sizeof m_state);
    out.error = std::move(why);
}

bool SealedFrameReader::open_frame(QByteArrayView ciphertext, Opened& out)
{
    QByteArray message(ciphertext.size() - static_cast<qsizetype>(sealed_frame_overhead), Qt::Uninitialized);
    unsigned char tag = 0;
    const int opened = crypto_secretstream_xchacha20poly1305_pull(
        &m_state, reinterpret_cast<unsigned char*>(message.data()), nullptr, &tag, data_of(ciphertext),
        static_cast<unsigned long long>(ciphertext.size()), nullptr, 0);
    // The sealer only ever writes MESSAGE; any other tag would change how
    // the stream goes on, so it is as bad as a frame that fails.
    if (opened != 0 || tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
        refuse(out, "a sealed frame did not open");
        return false;
    }
    out.messages.push_back(std::move(message));
    return true;
}

SealedFrameReader::Opened SealedFrameReader::feed(QByteArrayView bytes)
{
    Opened out;
    if (m_refused)
        return out;
    while (!bytes.empty()) {
        if (m_partial.size() < length_bytes) {
            const qsizetype taken = std::min(length_bytes - m_partial.size(), bytes.size());
            m_partial.append(bytes.first(taken));
            bytes = bytes.sliced(taken);
            if (m_partial.size() < length_bytes)
                break;
            // Refused as soon as its length is known, before any of it is held.
            const std::size_t n = frame_length(m_partial);
            if (n < min_sealed_frame_bytes || n > max_sealed_frame_bytes) {
                refuse(out, "a sealed frame of " + std::to_string(n) + " bytes is out of bounds");
                return out;
            }
        }
        const qsizetype whole = length_bytes + static_cast<qsizetype>(frame_length(m_partial));
        // A whole frame in the feed is opened where it lies.
        if (m_partial.size() == length_bytes && bytes.size() >= whole - length_bytes) {
            const qsizetype n = whole - length_bytes;
            m_partial.clear();
            if (!open_frame(bytes.first(n), out))
                return out;
            bytes = bytes.sliced(n);
            continue;
        }
        const qsizetype taken = std::min(whole - m_partial.size(), bytes.size());
        m_partial.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_partial.size() < whole)
            break;
        const QByteArray frame = std::exchange(m_partial, {});
        if (!open_frame(QByteArrayView(frame).sliced(length_bytes), out))
            return out;
    }
    return out;
}

} // namespace net
