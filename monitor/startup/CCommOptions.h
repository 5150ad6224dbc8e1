// The two settings of the communication library that it stores itself (category 101 records).
#pragma once

#include "host/base/WinTypes.h"

#include <cstdint>

// One setting as the library exchanges it: the name NUL-padded, then the value.
struct CommOptionRecord {
    char szName[32];
    std::int32_t nValue;
};
static_assert(sizeof(CommOptionRecord) == 36, "a category 101 record is 36 bytes");

inline constexpr int kCommOptionCategory = 101;

// Reads the settings asked for (a null pointer skips one). The outputs start as 0 and -1 (not
// available) and keep them when the library is not ready or does not answer. Answers 1.
int GetCommOptions(int* notUseMailSlot, int* overRouter);
// Writes the settings that are 0 or more; a negative value is left alone. Answers 1.
int SetCommOptions(int notUseMailSlot, int overRouter);
