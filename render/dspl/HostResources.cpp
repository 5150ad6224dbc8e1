// Reading ModelInfo, PaperSizeTable and RenderParams with every offset checked against the size.
#include "render/dspl/HostResources.h"

#include "render/drvkeys/LittleEndian.h"

namespace dspl {

namespace {

using drvkeys::ReadI16;
using drvkeys::ReadU16;
using drvkeys::ReadU32;

// Compares against the space left rather than adding offset and length, a sum that could wrap. For
// size 10, offset 8 and length 4, only 2 bytes are left and the answer is false.
bool Holds(std::size_t size, std::size_t offset, std::size_t length) {
    return offset <= size && length <= size - offset;
}

constexpr std::size_t kResolutionEntrySize = 16;
constexpr std::size_t kRenderRecordSize = 16;

} // namespace

std::optional<ModelPaper> FindModelPaper(const void* modelInfo, std::size_t size, host::WORD paper) {
    // The list offset is the furthest field read here, so this one check also covers the paper
    // count at 142.
    if (!Holds(size, 0, kModelPaperListOffset + 2))
        return std::nullopt;
    const std::size_t count = ReadU16(modelInfo, kModelPaperCount);
    const std::size_t list = ReadU16(modelInfo, kModelPaperListOffset);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = list + i * kModelPaperEntrySize;
        // A count larger than the resource ends the search at the first entry that does not fit;
        // matches before it are still found.
        if (!Holds(size, entry, kModelPaperEntrySize))
            return std::nullopt;
        if (ReadU16(modelInfo, entry) == paper)
            return ModelPaper{paper, ReadU16(modelInfo, entry + 2),
                              static_cast<const host::BYTE*>(modelInfo)[entry + 4]};
    }
    return std::nullopt;
}

// The reference paper is looked up just once and its own flag is not followed, so references
// cannot form a chain or a loop.
std::optional<ModelPaper> FindSubstitutePaper(const void* modelInfo, std::size_t size, host::WORD paper) {
    const std::optional<ModelPaper> own = FindModelPaper(modelInfo, size, paper);
    if (!own || (own->flags & kPaperUsesReferenceSize) == 0)
        return std::nullopt;
    return FindModelPaper(modelInfo, size, ReadU16(modelInfo, kModelReferencePaper));
}

bool MaySubstitutePaper(host::WORD paper, bool noSubstitution) {
    return !noSubstitution && paper != 256 && paper < 1000;
}

// Follows the resource from its header to a list header, then to the resolution entries and
// finally to the record, checking each block before reading from it.
std::optional<RenderRecord> SelectRenderRecord(const void* data, std::size_t size,
                                               const RenderRecordChoice& choice) {
    if (!Holds(size, 0, 8))
        return std::nullopt;
    const std::size_t header = ReadU16(data, 4);
    const host::WORD version = ReadU16(data, 6);
    if (version != kRenderParamsVersion768 && version != kRenderParamsVersion1024)
        return std::nullopt;
    const std::size_t headerSize = version == kRenderParamsVersion768 ? 2 : 64;
    if (!Holds(size, header, headerSize))
        return std::nullopt;
    // The distance is signed and counts from the header: 100 with -20 gives 80. A result below 0
    // wraps to a huge offset, which the next check refuses.
    std::size_t listHeader = header + ReadI16(data, header);
    if (choice.selector == 1) {
        if (!Holds(size, listHeader, 2))
            return std::nullopt;
        // Selector 1 takes one more signed step, counted from the list header just reached.
        listHeader += ReadI16(data, listHeader);
    }
    if (!Holds(size, listHeader, 12))
        return std::nullopt;
    // The first entry of this resolution, else the terminating entry (resolution 0).
    std::size_t entry = ReadU32(data, listHeader + 8);
    // Without a matching or terminating entry, the walk ends when an entry no longer fits in the
    // data.
    for (;; entry += kResolutionEntrySize) {
        if (!Holds(size, entry, kResolutionEntrySize))
            return std::nullopt;
        const host::WORD resolution = ReadU16(data, entry);
        if (resolution == 0 || resolution == choice.xResolution)
            break;
    }
    const host::WORD recordCount = ReadU16(data, entry + 2);
    const std::size_t records = ReadU32(data, entry + 4);
    // An index out of range falls back to the first record: with 3 records, index 2 reads 32 bytes
    // in, while index 3 reads record 0.
    const std::size_t index = choice.useIndex && choice.index < recordCount ? choice.index : 0;
    const std::size_t record = records + index * kRenderRecordSize;
    if (!Holds(size, record, kRenderRecordSize))
        return std::nullopt;
    // Only the record's own 16 bytes have been checked; the two data offsets are passed on as
    // stored.
    return RenderRecord{ReadU32(data, record), ReadU32(data, record + 4), ReadU16(data, record + 8),
                        ReadI16(data, record + 10), ReadI16(data, record + 12)};
}

} // namespace dspl
