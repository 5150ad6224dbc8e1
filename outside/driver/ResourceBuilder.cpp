// Building the bytes of the driver resources (ModelInfo, PaperSizeTable, RenderParams) from tables.
#include "outside/driver/ResourceBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/drvkeys/LittleEndian.h"

#include <algorithm>

namespace driver {

namespace {

using drvkeys::WriteAt;

// Grows `bytes` to hold `size` bytes from `offset`.
void Reserve(Bytes& bytes, std::size_t offset, std::size_t size) {
    // Only ever grows, so bytes already written stay. Growing may move the storage, which is why
    // callers fetch bytes.data() anew for each write.
    if (bytes.size() < offset + size)
        bytes.resize(offset + size);
}

// Writes one resolution list at `at` with its record arrays after it; answers the end.
std::size_t WriteResolutionList(Bytes& bytes, std::size_t at, const std::vector<ResolutionSpec>& list) {
    // The records start behind all the 16-byte entries: a list of three entries at 56 has its
    // records from 104.
    std::size_t records = at + list.size() * 16;
    Reserve(bytes, at, list.size() * 16);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t entry = at + i * 16;
        WriteAt<host::WORD>(bytes.data(), entry, list[i].resolution);
        WriteAt<host::WORD>(bytes.data(), entry + 2, static_cast<host::WORD>(list[i].records.size()));
        // This offset counts from the start of the resource, not from the entry. An entry without
        // records still gets one, with a count of 0.
        WriteAt<host::DWORD>(bytes.data(), entry + 4, static_cast<host::DWORD>(records));
        Reserve(bytes, records, list[i].records.size() * 16);
        for (const RenderRecordSpec& r : list[i].records) {
            WriteAt(bytes.data(), records, r.renderDataOffset);
            WriteAt(bytes.data(), records + 4, r.initialDataOffset);
            WriteAt(bytes.data(), records + 8, r.valueV);
            WriteAt(bytes.data(), records + 10, r.initialX);
            WriteAt(bytes.data(), records + 12, r.initialY);
            // The fields fill 14 bytes of each record; the last two stay zero.
            records += 16;
        }
    }
    return records;
}

} // namespace

Bytes BuildModelInfo(const ModelInfoContent& content) {
    constexpr std::size_t kPaperList = 224;
    // Six papers and three memory sizes give 224 + 48 + 12 = 284 bytes.
    Bytes bytes(kPaperList + content.papers.size() * 8 + content.memorySizes.size() * 4);
    WriteAt(bytes.data(), 4, content.renderParamsName);
    WriteAt(bytes.data(), 72, content.referencePaper);
    WriteAt(bytes.data(), 142, static_cast<host::WORD>(content.papers.size()));
    WriteAt(bytes.data(), 202, static_cast<host::WORD>(kPaperList));
    for (std::size_t i = 0; i < content.papers.size(); ++i) {
        WriteAt(bytes.data(), kPaperList + i * 8, content.papers[i].paper);
        WriteAt(bytes.data(), kPaperList + i * 8 + 2, content.papers[i].rotation);
        bytes[kPaperList + i * 8 + 4] = content.papers[i].flags;
    }
    const std::size_t memoryList = kPaperList + content.papers.size() * 8;
    WriteAt(bytes.data(), 160, static_cast<host::WORD>(content.memorySizes.size()));
    // The offset is a WORD, so the paper list has to end below 65536. With six papers it is 272.
    WriteAt(bytes.data(), 220, static_cast<host::WORD>(memoryList));
    if (!content.memorySizes.empty())
        bytes[178] |= 0x80;
    for (std::size_t i = 0; i < content.memorySizes.size(); ++i)
        WriteAt(bytes.data(), memoryList + i * 4, content.memorySizes[i]);
    return bytes;
}

Bytes BuildPaperSizeTable(host::WORD unitsPerInch, const std::vector<PaperSizeEntry>& entries) {
    Bytes bytes(6 + entries.size() * 42);
    // The count takes in every entry passed, including an empty one that a caller adds to end the
    // table.
    WriteAt(bytes.data(), 0, static_cast<host::DWORD>(entries.size()));
    WriteAt(bytes.data(), 4, unitsPerInch);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        host::BYTE* e = bytes.data() + 6 + i * 42;
        const PaperSizeEntry& p = entries[i];
        WriteAt(e, 0, p.paper);
        WriteAt(e, 2, p.a);
        WriteAt(e, 4, p.b);
        WriteAt(e, 6, p.c);
        WriteAt(e, 8, p.d);
        WriteAt(e, 10, p.width);
        WriteAt(e, 12, p.height);
        // Field F: the paper's number as decimal text (what the status sheet compares).
        const std::string number = p.paper != 0 ? std::to_string(p.paper) : std::string();
        // A WORD has at most five digits, so the text fits and zero bytes follow it up to the
        // field at 34.
        std::memcpy(e + 24, number.data(), std::min<std::size_t>(number.size(), 9));
        WriteAt(e, 34, p.g);
        WriteAt(e, 38, p.h);
    }
    return bytes;
}

// Layout: the version header at 16, the first list header after it, whose first i16 leads to the
// second list header (the selector-1 list), then the resolution lists and their records.
Bytes BuildRenderParams(const RenderParamsContent& content) {
    constexpr std::size_t kHeader = 16;
    // Only 1024 gets the long header; any other version gets the two bytes that hold just the
    // offset. The first list header thus lies at 86 or at 24.
    const std::size_t headerSize = content.version == 1024 ? 64 : 2;
    const std::size_t firstListHeader = kHeader + headerSize + 6; // W = headerSize + 6
    const std::size_t secondListHeader = firstListHeader + 16;
    const std::size_t firstList = secondListHeader + 16;
    Bytes bytes(firstList);
    WriteAt(bytes.data(), 4, static_cast<host::WORD>(kHeader));
    WriteAt(bytes.data(), 6, content.version);
    // Relative to the header at 16, so 8 for version 768. The list offsets at +8 are absolute
    // instead.
    WriteAt(bytes.data(), kHeader, static_cast<host::SHORT>(firstListHeader - kHeader));
    WriteAt(bytes.data(), firstListHeader, static_cast<host::SHORT>(secondListHeader - firstListHeader));
    WriteAt(bytes.data(), firstListHeader + 8, static_cast<host::DWORD>(firstList));
    const std::size_t secondList = WriteResolutionList(bytes, firstList, content.firstList);
    // Known only now that the first list is written. For version 768, a first list of three
    // entries with five records in all runs from 56 to 184.
    WriteAt(bytes.data(), secondListHeader + 8, static_cast<host::DWORD>(secondList));
    WriteResolutionList(bytes, secondList, content.secondList);
    if (!content.payload.empty()) {
        // The payload has a fixed place because records refer to it by absolute offset. The copy
        // overwrites what is there, so both lists must end at or before 0x400.
        Reserve(bytes, kRenderPayloadOffset, content.payload.size());
        std::copy(content.payload.begin(), content.payload.end(), bytes.begin() + kRenderPayloadOffset);
    }
    return bytes;
}

} // namespace driver
