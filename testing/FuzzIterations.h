// How many inputs a seeded fuzz test feeds: ORB_FUZZ_ITERATIONS for a longer run by hand, else the
// test's own count (a few seconds' worth under the sanitizers).
#pragma once

#include <cstdlib>

namespace orbtest {

// `usual` unless ORB_FUZZ_ITERATIONS holds a positive count.
inline int FuzzIterations(int usual) {
    const char* configured = std::getenv("ORB_FUZZ_ITERATIONS");
    const int iterations = configured != nullptr ? std::atoi(configured) : 0;
    return iterations > 0 ? iterations : usual;
}

} // namespace orbtest
