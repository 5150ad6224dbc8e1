// The bound of command_file_child's address space, and a file that cannot fit into it.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kCommandFileChildMemory = 768ull << 20;
inline constexpr std::uint64_t kLargerThanTheChild = 1ull << 30;
