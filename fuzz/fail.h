#pragma once
// How a fuzz target reports a broken rule.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Ends the run with `what` on standard error: libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "zwack fuzz: %s\n", what);
    std::abort();
}

} // namespace fuzz
