#include "net/link_keys.h"

#include "net/sodium_ready.h"

#include <sodium.h>

#include <string_view>

namespace net {

namespace {

static_assert(sizeof(cpace::Isk) <= crypto_generichash_KEYBYTES_MAX);

LinkKey derive(const cpace::Isk& isk, std::string_view label)
{
    LinkKey key{};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(label.data()), label.size(),
                       isk.data(), isk.size());
    return key;
}

} // namespace

LinkKeys derive_link_keys(const cpace::Isk& isk)
{
    sodium_ready();
    return {
        derive(isk, "zwackpliff host to joiner"),
        derive(isk, "zwackpliff joiner to host"),
        derive(isk, "zwackpliff match key"),
    };
}

} // namespace net
