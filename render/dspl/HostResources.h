// The driver core's resources the rendering module reads: ModelInfo (type 514), PaperSizeTable (type 513,
// name 1025) and RenderParams (type 525). Readers check every offset against the resource's size.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <optional>

namespace dspl {

inline constexpr host::WORD kModelInfoType = 514;
inline constexpr host::WORD kRenderParamsType = 525;

// ModelInfo fields.
inline constexpr std::size_t kModelRenderParamsName = 4;
inline constexpr std::size_t kModelReferencePaper = 72;
inline constexpr std::size_t kModelPaperCount = 142;
inline constexpr std::size_t kModelPaperListOffset = 202;
inline constexpr std::size_t kModelPaperEntrySize = 8;
inline constexpr host::BYTE kPaperUsesReferenceSize = 0x02;

// One entry of ModelInfo's paper list.
struct ModelPaper {
    host::WORD paper;
    host::WORD rotation;
    host::BYTE flags;
};

// The first paper-list entry of `paper`, if the list has one.
std::optional<ModelPaper> FindModelPaper(const void* modelInfo, std::size_t size, host::WORD paper);

// The reference paper whose size replaces that of `paper`: present when `paper` is listed with flag 0x02
// and the reference paper (ModelInfo offset 72) is listed too.
std::optional<ModelPaper> FindSubstitutePaper(const void* modelInfo, std::size_t size, host::WORD paper);

// Whether the job's paper is ever substituted: not with the host's no-substitution bit, not for 256,
// not for identifiers of 1000 or more.
bool MaySubstitutePaper(host::WORD paper, bool noSubstitution);

// The rendering-parameter record DsplStartDoc uses.
struct RenderRecord {
    host::DWORD renderDataOffset;  // 0 = none
    host::DWORD initialDataOffset; // 0 = none
    host::WORD valueV;
    host::SHORT initialX;
    host::SHORT initialY;
};

inline constexpr host::WORD kRenderParamsVersion768 = 768;
inline constexpr host::WORD kRenderParamsVersion1024 = 1024;

// How the record is chosen: the list selector (DsplState offset 554), the horizontal resolution and the
// host's record index (used when `useIndex` and below the entry's record count).
struct RenderRecordChoice {
    host::WORD selector;
    host::WORD xResolution;
    bool useIndex;
    host::WORD index;
};

// The record of RenderParams `data` of `size` bytes; nullopt for another version or an offset outside.
std::optional<RenderRecord> SelectRenderRecord(const void* data, std::size_t size,
                                               const RenderRecordChoice& choice);

} // namespace dspl
