#pragma once
// The proof that a side knows the pairing code, without the code crossing
// the wire: HMAC-SHA-256 keyed with the code's six ASCII digits over
//   "zwackpliff-pair-1\n" + prover's role + "\n" + host nonce + "\n" + joiner nonce
// (roles "host" and "joiner", nonces as their hexadecimal digits). The role
// makes the host's proof useless as the joiner's, and the nonces make every
// connection's proofs new.

#include "net/messages.h"

#include <string>
#include <string_view>

namespace net {

// As 64 lower-case hexadecimal digits.
[[nodiscard]] std::string pairing_proof(std::string_view code, Role prover, std::string_view host_nonce,
                                        std::string_view joiner_nonce);

// Whether two proofs are the same, in a time that does not depend on where
// they first differ.
[[nodiscard]] bool same_proof(std::string_view a, std::string_view b);

} // namespace net
