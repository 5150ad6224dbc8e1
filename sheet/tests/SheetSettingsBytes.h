// Builds settings files byte by byte for the tests.
#pragma once

#include "host/base/WinTypes.h"

#include <cstring>
#include <string>
#include <vector>

// Items are appended in call order, and the appending methods return the object so that calls can
// be chained.
class SettingsBytes {
public:
    // The header is zeroed, so a name shorter than its 260 bytes ends with a NUL; a longer one
    // must not be passed. The count is taken as given, which lets a test declare more items than
    // it writes.
    SettingsBytes(const std::string& config, const std::string& printer, host::DWORD count, host::WORD model)
        : bytes_(526) {
        std::memcpy(bytes_.data(), config.data(), config.size());
        std::memcpy(bytes_.data() + 260, printer.data(), printer.size());
        std::memcpy(bytes_.data() + 520, &count, 4);
        std::memcpy(bytes_.data() + 524, &model, 2);
    }
    SettingsBytes& Item(host::LONG id, host::LONG value) {
        Put(id);
        Put(value);
        return *this;
    }
    // A text item of `length` bytes holding `text` (cut or padded with NULs).
    SettingsBytes& Text(host::LONG id, const std::string& text, host::LONG length) {
        // The length must not be negative here, as it sizes the string; Item can write such a
        // length.
        Put(id);
        Put(length);
        std::string padded = text;
        padded.resize(static_cast<std::size_t>(length), '\0');
        bytes_.insert(bytes_.end(), padded.begin(), padded.end());
        return *this;
    }
    SettingsBytes& Raw(const std::vector<host::BYTE>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    const std::vector<host::BYTE>& bytes() const { return bytes_; }

private:
    // Copies the value's bytes as they lie in memory, which matches the file's layout on a
    // little-endian machine.
    template <class T>
    void Put(T value) {
        const auto* p = reinterpret_cast<const host::BYTE*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof value);
    }
    std::vector<host::BYTE> bytes_;
};
