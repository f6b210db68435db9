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
    // No complete message received for this long: the link is lost.
    std::chrono::milliseconds lost_after{20'000};
    // Bytes waiting to be written and none taken by the other game for this
    // long: it stopped reading, and the link is dropped.
    std::chrono::milliseconds write_stall{20'000};
    // After a lost link the match waits this long for the other game to
    // come back: the host listening, the joiner trying again.
    std::chrono::milliseconds come_back_within{300'000};
    // A joiner's TCP connection, name lookup included, must open within this.
    std::chrono::milliseconds connect_within{10'000};
    // A joiner tries again this often: after a drop, and when the host
    // answered busy (then for at most come_back_within).
    std::chrono::milliseconds retry_every{2'000};
    // An address that just spent a wrong guess is turned away this long.
    std::chrono::milliseconds after_wrong_guess{1'000};
    // After its last line (failure, refuse) a link reads and discards what
    // still comes for up to this long, so that line is not cut off by a
    // reset, then closes.
    std::chrono::milliseconds closing{1'000};
};

} // namespace net
