#pragma once
// The keys a paired link takes from the CPace session key: one sealed
// stream each way, and the match key that lets the joiner take its seat
// again after a drop. Each is BLAKE2b of its label keyed with the ISK
// (libsodium's crypto_generichash), so none tells anything of another.

#include "net/cpace.h"

#include <array>
#include <cstdint>

namespace net {

using LinkKey = std::array<std::uint8_t, 32>;

struct LinkKeys {
    LinkKey host_to_joiner;  // label "zwackpliff host to joiner"
    LinkKey joiner_to_host;  // label "zwackpliff joiner to host"
    // Label "zwackpliff match key"; kept only from a "pair" exchange, and
    // only in memory.
    LinkKey match_key;
};

[[nodiscard]] LinkKeys derive_link_keys(const cpace::Isk& isk);

} // namespace net
