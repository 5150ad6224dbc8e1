// Copies into the fixed, NUL-terminated text fields of the start-up records.
#pragma once

#include <cstddef>
#include <cstring>

// Copies value (null: "") into field, cut to the field; the field stays NUL-terminated.
template <std::size_t N>
void CopyFixed(char (&field)[N], const char* value) {
    const std::size_t length = value != nullptr ? strnlen(value, N - 1) : 0;
    if (length > 0)
        std::memmove(field, value, length);
    field[length] = '\0';
}
