#pragma once
// How long a link waits for each thing. The defaults are the game's; tests
// pass shorter ones so they need not wait for minutes.

#include <chrono>

namespace net {

struct LinkTimes {
    // From the TCP connection to the end of the pairing.
    std::chrono::milliseconds handshake{5'000};
    // Nothing sent for this long: a ping goes out.
    std::chrono::milliseconds ping_after{5'000};
    // No complete line received for this long: the link is lost.
    std::chrono::milliseconds lost_after{20'000};
    // After a lost link the host listens again, with the same code, this long.
    std::chrono::milliseconds listen_again_for{300'000};
    // A joiner's TCP connection, name lookup included, must open within this.
    std::chrono::milliseconds connect_within{10'000};
    // After its last line (failure, refuse) a link reads and discards what
    // still comes for up to this long, so that line is not cut off by a
    // reset, then closes.
    std::chrono::milliseconds closing{1'000};
};

} // namespace net
