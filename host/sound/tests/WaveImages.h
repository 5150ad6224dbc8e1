// WAVE images for tests, built chunk by chunk so that a case can change the one field it is about.
#pragma once

#include "host/base/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

using Bytes = std::vector<host::BYTE>;

inline void PutU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<host::BYTE>(v));
    out.push_back(static_cast<host::BYTE>(v >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, static_cast<std::uint16_t>(v));
    PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// Byte by byte: GCC 12 takes an insert into an empty vector for an overflow (stringop-overflow).
inline void PutId(Bytes& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<host::BYTE>(id[i]));
}

struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 8;
    int blockAlign = -1; // -1: channels * bits / 8
};

// A chunk with its header; an odd-sized body gets its pad byte.
inline Bytes Chunk(const char* id, const Bytes& body, std::int64_t declaredSize = -1) {
    Bytes out;
    PutId(out, id);
    PutU32(out, static_cast<std::uint32_t>(declaredSize >= 0 ? declaredSize : body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        out.push_back(0);
    return out;
}

inline Bytes FormatChunk(const Format& f, std::size_t size = 16) {
    Bytes body;
    const std::uint16_t align =
        static_cast<std::uint16_t>(f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8);
    PutU16(body, f.tag);
    PutU16(body, f.channels);
    PutU32(body, f.rate);
    PutU32(body, f.rate * align);
    PutU16(body, align);
    PutU16(body, f.bits);
    body.resize(size, 0);
    return Chunk("fmt ", body);
}

// Sample bytes counting up, so that a test sees which ones were kept.
inline Bytes Samples(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<host::BYTE>(i * 7);
    return out;
}

// "RIFF" size "WAVE" and the chunks; the RIFF size is theirs unless declared.
inline Bytes Riff(const std::vector<Bytes>& chunks, std::int64_t declaredSize = -1,
                  const char* form = "WAVE") {
    Bytes body;
    PutId(body, form);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out;
    PutId(out, "RIFF");
    PutU32(out, static_cast<std::uint32_t>(declaredSize >= 0 ? declaredSize : body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A plain sound of `frames` frames.
inline Bytes Wave(const Format& f, std::size_t frames) {
    return Riff({FormatChunk(f), Chunk("data", Samples(frames * f.channels * f.bits / 8))});
}

} // namespace soundtest
