#include "net/cpace.h"

#include "net/sodium_ready.h"

#include <sodium.h>

#include <algorithm>
#include <string_view>

namespace net::cpace {

namespace {

// SHA-512's input block, H.s_in_bytes.
constexpr std::size_t sha512_block_bytes = 128;

constexpr std::string_view dsi = "CPaceRistretto255";
constexpr std::string_view dsi_isk = "CPaceRistretto255_ISK";
constexpr std::string_view mac_label = "CPaceMac";

static_assert(sizeof(Point) == crypto_core_ristretto255_BYTES);
static_assert(sizeof(Scalar) == crypto_core_ristretto255_SCALARBYTES);
static_assert(sizeof(Isk) == crypto_hash_sha512_BYTES);
static_assert(sizeof(Tag) == crypto_auth_hmacsha512_BYTES);
static_assert(crypto_core_ristretto255_HASHBYTES == crypto_hash_sha512_BYTES);

Bytes bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void append(std::vector<std::uint8_t>& out, Bytes data)
{
    out.insert(out.end(), data.begin(), data.end());
}

std::size_t leb128_size(std::size_t length)
{
    std::size_t size = 1;
    while (length >= 128) {
        length >>= 7;
        ++size;
    }
    return size;
}

// Wipes what it holds when it goes, for buffers with K or keys in them.
struct SecretBytes {
    std::vector<std::uint8_t> bytes;
    ~SecretBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

Tag mac_of_message(const Isk& isk, Bytes sid, const Point& y, Bytes ad)
{
    sodium_ready();
    std::array<std::uint8_t, crypto_hash_sha512_BYTES> mac_key{};
    crypto_hash_sha512_state hash;
    crypto_hash_sha512_init(&hash);
    crypto_hash_sha512_update(&hash, bytes_of(mac_label).data(), mac_label.size());
    crypto_hash_sha512_update(&hash, sid.data(), sid.size());
    crypto_hash_sha512_update(&hash, isk.data(), isk.size());
    crypto_hash_sha512_final(&hash, mac_key.data());

    const std::vector<std::uint8_t> message = lv_cat({y, ad});
    Tag tag{};
    crypto_auth_hmacsha512_state mac;
    crypto_auth_hmacsha512_init(&mac, mac_key.data(), mac_key.size());
    crypto_auth_hmacsha512_update(&mac, message.data(), message.size());
    crypto_auth_hmacsha512_final(&mac, tag.data());
    sodium_memzero(mac_key.data(), mac_key.size());
    sodium_memzero(&hash, sizeof hash);
    sodium_memzero(&mac, sizeof mac);
    return tag;
}

} // namespace

std::vector<std::uint8_t> prepend_len(Bytes data)
{
    std::vector<std::uint8_t> out;
    out.reserve(leb128_size(data.size()) + data.size());
    std::size_t length = data.size();
    do {
        const auto low = static_cast<std::uint8_t>(length & 0x7f);
        length >>= 7;
        out.push_back(length == 0 ? low : static_cast<std::uint8_t>(low | 0x80));
    } while (length != 0);
    append(out, data);
    return out;
}

std::vector<std::uint8_t> lv_cat(std::initializer_list<Bytes> parts)
{
    std::vector<std::uint8_t> out;
    for (Bytes part : parts)
        append(out, prepend_len(part));
    return out;
}

std::vector<std::uint8_t> generator_string(Bytes prs, Bytes ci, Bytes sid)
{
    const std::size_t taken = 1 + leb128_size(prs.size()) + prs.size() + leb128_size(dsi.size()) + dsi.size();
    const std::vector<std::uint8_t> zpad(sha512_block_bytes > taken ? sha512_block_bytes - taken : 0, 0);
    return lv_cat({bytes_of(dsi), prs, zpad, ci, sid});
}

Point calculate_generator(Bytes prs, Bytes ci, Bytes sid)
{
    sodium_ready();
    SecretBytes gen_str{generator_string(prs, ci, sid)};
    std::array<std::uint8_t, crypto_hash_sha512_BYTES> hash{};
    crypto_hash_sha512(hash.data(), gen_str.bytes.data(), gen_str.bytes.size());
    Point g{};
    crypto_core_ristretto255_from_hash(g.data(), hash.data());
    sodium_memzero(hash.data(), hash.size());
    return g;
}

Scalar sample_scalar()
{
    sodium_ready();
    Scalar y{};
    crypto_core_ristretto255_scalar_random(y.data());
    return y;
}

std::optional<Point> scalar_mult_vfy(const Scalar& y, const Point& x)
{
    sodium_ready();
    // libsodium refuses both an encoding that does not decode and a
    // product that is the neutral element.
    std::optional<Point> product(std::in_place);
    if (crypto_scalarmult_ristretto255(product->data(), y.data(), x.data()) != 0) {
        sodium_memzero(product->data(), product->size());
        return std::nullopt;
    }
    return product;
}

std::optional<Share> make_share_with(const Scalar& secret, Bytes prs, Bytes ci, Bytes sid)
{
    Point g = calculate_generator(prs, ci, sid);
    std::optional<Point> y = scalar_mult_vfy(secret, g);
    sodium_memzero(g.data(), g.size());
    if (!y)
        return std::nullopt;
    return Share{secret, *y};
}

std::optional<Share> make_share(Bytes prs, Bytes ci, Bytes sid)
{
    Scalar secret = sample_scalar();
    std::optional<Share> share = make_share_with(secret, prs, ci, sid);
    sodium_memzero(secret.data(), secret.size());
    return share;
}

std::optional<Isk> initiator_responder_isk(const Scalar& mine, const Point& peer, Bytes sid, const Point& ya,
                                           Bytes ada, const Point& yb, Bytes adb)
{
    std::optional<Point> k = scalar_mult_vfy(mine, peer);
    if (!k)
        return std::nullopt;
    SecretBytes input{lv_cat({bytes_of(dsi_isk), sid, *k})};
    sodium_memzero(k->data(), k->size());
    append(input.bytes, lv_cat({ya, ada}));
    append(input.bytes, lv_cat({yb, adb}));
    Isk isk{};
    crypto_hash_sha512(isk.data(), input.bytes.data(), input.bytes.size());
    return isk;
}

Tag initiator_tag(const Isk& isk, Bytes sid, const Point& ya, Bytes ada)
{
    return mac_of_message(isk, sid, ya, ada);
}

Tag responder_tag(const Isk& isk, Bytes sid, const Point& yb, Bytes adb)
{
    return mac_of_message(isk, sid, yb, adb);
}

bool tag_matches(const Tag& expected, Bytes received)
{
    sodium_ready();
    return received.size() == expected.size() && sodium_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

} // namespace net::cpace
