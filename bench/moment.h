#pragma once
// A moment of a benchmark's run: wall time and the CPU time of the whole
// process, every thread, both in milliseconds.

#include <ctime>

namespace bench {

inline double now_ms(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Moment {
    double wall = 0; // monotonic
    double cpu = 0;
    static Moment now() { return {now_ms(CLOCK_MONOTONIC), now_ms(CLOCK_PROCESS_CPUTIME_ID)}; }
};

} // namespace bench
