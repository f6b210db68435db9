#pragma once
// libsodium is started once, on first use, from whichever thread comes
// first; the modules on it call this before anything else, so their
// callers need not.

namespace net {

// Ends the program when libsodium cannot start (no random source): no key
// made without one could be trusted.
void sodium_ready();

} // namespace net
