#pragma once
// CPace on ristretto255 with SHA-512 (suite CPACE-RISTR255-SHA512 of
// draft-irtf-cfrg-cpace-21): the pairing code (or the match key) becomes a
// shared 64-byte key, and a peer without it gets exactly one guess per
// connection. Everything below is the draft's, on libsodium's primitives;
// its test vectors are in tests/net/cpace_test.cpp.
//
// The game runs it initiator-responder: A is the joiner, B the host.
//
// Key confirmation is the one the draft suggests (its section 10.4), with
// HMAC-SHA-512 as the MAC:
//   mac_key = SHA-512("CPaceMac" || sid || ISK)
//   Ta = HMAC-SHA-512(mac_key, lv_cat(Ya, ADa))     (the joiner's tag)
//   Tb = HMAC-SHA-512(mac_key, lv_cat(Yb, ADb))     (the host's tag)
// Each tag covers the share its sender sent, so neither can be replayed as
// the other's.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace net::cpace {

using Bytes = std::span<const std::uint8_t>;
// Little-endian, below the group's order.
using Scalar = std::array<std::uint8_t, 32>;
// A group element in ristretto255's public encoding.
using Point = std::array<std::uint8_t, 32>;
// The intermediate session key.
using Isk = std::array<std::uint8_t, 64>;
using Tag = std::array<std::uint8_t, 64>;

// The draft's string helpers: a LEB128 length before the bytes, and that
// for each of several strings.
[[nodiscard]] std::vector<std::uint8_t> prepend_len(Bytes data);
[[nodiscard]] std::vector<std::uint8_t> lv_cat(std::initializer_list<Bytes> parts);

// lv_cat(DSI, PRS, zero padding, CI, sid), the padding filling the first
// SHA-512 block (128 bytes) so the secret's length does not show in it.
[[nodiscard]] std::vector<std::uint8_t> generator_string(Bytes prs, Bytes ci, Bytes sid);
// The element derived from SHA-512 of the generator string.
[[nodiscard]] Point calculate_generator(Bytes prs, Bytes ci, Bytes sid);

// Uniform in [1, order - 1], from the system's random source.
[[nodiscard]] Scalar sample_scalar();
// y * X, or nothing when X is no valid encoding or the product is the
// neutral element: a peer's share that must end the exchange.
[[nodiscard]] std::optional<Point> scalar_mult_vfy(const Scalar& y, const Point& x);

struct Share {
    Scalar secret;
    // secret * generator: what goes on the wire.
    Point share;
};
[[nodiscard]] std::optional<Share> make_share(Bytes prs, Bytes ci, Bytes sid);
// With a chosen scalar, for the draft's test vectors.
[[nodiscard]] std::optional<Share> make_share_with(const Scalar& secret, Bytes prs, Bytes ci, Bytes sid);

// ISK = SHA-512(lv_cat("CPaceRistretto255_ISK", sid, K) || lv_cat(Ya, ADa) || lv_cat(Yb, ADb))
// with K = mine * peer. Both sides pass the transcript in the same order
// (A's share first). Nothing when the peer's share is refused.
[[nodiscard]] std::optional<Isk> initiator_responder_isk(const Scalar& mine, const Point& peer, Bytes sid,
                                                         const Point& ya, Bytes ada, const Point& yb, Bytes adb);

// Ta and Tb as above.
[[nodiscard]] Tag initiator_tag(const Isk& isk, Bytes sid, const Point& ya, Bytes ada);
[[nodiscard]] Tag responder_tag(const Isk& isk, Bytes sid, const Point& yb, Bytes adb);
// Whether a received tag is the expected one, in a time that does not
// depend on where they differ; a tag of another length never is.
[[nodiscard]] bool tag_matches(const Tag& expected, Bytes received);

} // namespace net::cpace
