// Builds the bytes of the driver resources (ModelInfo, PaperSizeTable, RenderParams) from readable
// tables, for the driver resource module and for tests.
#pragma once

#include "host/base/WinTypes.h"

#include <vector>

namespace driver {

using Bytes = std::vector<host::BYTE>;

struct ModelPaperEntry {
    host::WORD paper;
    host::WORD rotation;
    host::BYTE flags; // 0x02: printed with the reference paper's size
};

struct ModelInfoContent {
    host::WORD renderParamsName;
    host::WORD referencePaper;
    std::vector<ModelPaperEntry> papers;
    std::vector<host::DWORD> memorySizes; // listed with bit 7 of byte 178 when not empty
};
Bytes BuildModelInfo(const ModelInfoContent& content);

struct PaperSizeEntry {
    host::WORD paper;
    host::WORD a, b, c, d;
    host::WORD width, height; // in units
    host::DWORD g, h;
};
// Field F of each entry is its paper number as decimal text (empty for paper 0).
Bytes BuildPaperSizeTable(host::WORD unitsPerInch, const std::vector<PaperSizeEntry>& entries);

struct RenderRecordSpec {
    host::DWORD renderDataOffset; // 0 = none; else an offset into the resource
    host::DWORD initialDataOffset;
    host::WORD valueV;
    host::SHORT initialX;
    host::SHORT initialY;
};
struct ResolutionSpec {
    host::WORD resolution; // 0 ends the list
    std::vector<RenderRecordSpec> records;
};
struct RenderParamsContent {
    host::WORD version;                     // 768 or 1024
    std::vector<ResolutionSpec> firstList;  // selector 0
    std::vector<ResolutionSpec> secondList; // selector 1 (found through the self-relative offset)
    Bytes payload;                          // rendering and initial data, placed at kRenderPayloadOffset
};
inline constexpr host::DWORD kRenderPayloadOffset = 0x400;
Bytes BuildRenderParams(const RenderParamsContent& content);

} // namespace driver
