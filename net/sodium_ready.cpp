#include "net/sodium_ready.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace net {

void sodium_ready()
{
    // A function-local static is started exactly once, whatever the threads.
    static const bool ready = [] {
        if (sodium_init() < 0) {
            std::fputs("zwackpliff: libsodium could not start\n", stderr);
            std::abort();
        }
        return true;
    }();
    (void)ready;
}

} // namespace net
