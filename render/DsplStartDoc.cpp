// DsplStartDoc: the block, the modules, the resources and the two module instances of a document.
#include "render/DsplEntries.h"

#include "host/base/GlobalMemory.h"
#include "host/base/module/Resource.h"
#include "render/drvkeys/CopyResource.h"
#include "render/drvkeys/DriverKeyTable.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/drvkeys/LookupPaper.h"
#include "render/dspl/DocumentResources.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/HostResources.h"
#include "render/dspl/OutputModule.h"

#include <utility>

namespace dspl {

namespace {

// Sets up a document: a zeroed state block is attached to the host record, then filled from the
// host's settings, the modules' functions and the model's resources, until a drawing and an output
// instance exist. StartDocument runs these steps in a fixed order, since later ones read fields
// that earlier ones set. Its helpers report failure with false and leave cleanup to DsplStartDoc.
// The table is initialised by position, so moving an entry changes which function a caller
// reaches.
constexpr DsplFunctionTable kFunctionTable = {
    DsplStartDoc,     DsplCloseDoc,   DsplEndDoc,       DsplStartPage, DsplEndPage,    DsplNop,
    DsplBeginPath,    DsplEndPath,    DsplFillRect16,   DsplFillRect,  DsplGlyph16,    DsplGlyph,
    DsplReleaseGlyph, DsplPlayRecord, DsplBitBlt16,     DsplBitBlt,    DsplMoveOrigin, DsplSetClip,
    DsplSetPen,       DsplSetBrush,   DsplSetTextColor, DsplSetMix,    DsplNop,        DsplResetDoc,
};

// A GlobalAlloc block that is freed when its owner leaves scope.
class GlobalBlock {
public:
    // Takes ownership of the block; null is allowed and stands for a resource that could not be
    // copied.
    explicit GlobalBlock(void* block) : block_(block) {}
    // Copying is disabled because two owners would free the same block twice.
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock() {
        if (block_ != nullptr)
            host::GlobalFree(block_);
    }
    const void* get() const { return block_; }
    // GlobalSize may report more bytes than were requested, so this is an upper bound on the
    // resource's length.
    std::size_t size() const { return block_ == nullptr ? 0 : host::GlobalSize(block_); }

private:
    void* block_;
};

// Steps 3 and 8: the page size as rendered, from the host's page and, when the paper is printed with
// the size of a reference paper, from that paper's entry in the paper-size table.
void SetPageSize(const DsplHost& host, DsplState& state) {
    state.rotation = host.rotation;
    // A job that is not portrait swaps the host's sides, and a rotation swaps them again. A host
    // page of 4760 by 6800 becomes 6800 by 4760 unrotated, and 4760 by 6800 rotated.
    host::LONG width = host.orientation == kPortrait ? host.pageWidth : host.pageHeight;
    host::LONG height = host.orientation == kPortrait ? host.pageHeight : host.pageWidth;
    if (state.rotation != 0)
        std::swap(width, height);
    state.pageWidth = width;
    state.pageHeight = height;
}

// Step 8. A paper whose reference paper is not listed, or whose table cannot be read or has no entry
// for it, keeps the job's own size: printing at the requested size beats failing the job.
void SubstitutePaper(const DsplHost& host, DsplState& state, const GlobalBlock& modelInfo) {
    const auto paper = static_cast<host::WORD>(host.paperSize);
    if (!MaySubstitutePaper(paper, (host.pageOptions & kHostNoPaperSubstitution) != 0))
        return;
    const std::optional<ModelPaper> reference = FindSubstitutePaper(modelInfo.get(), modelInfo.size(), paper);
    if (!reference)
        return;
    const GlobalBlock table(drvkeys::CopyResource(host.resourceModule, drvkeys::kPaperSizeTableName,
                                                  drvkeys::kPaperSizeTableType));
    const auto size = static_cast<host::DWORD>(
        drvkeys::LookupPaper(table.get(), reference->paper, drvkeys::kPaperPixelSize, state.xResolution));
    // Rotation and page size are written only below, so each early return keeps what SetPageSize
    // stored.
    if (size == 0)
        return;
    // The size packs two 16-bit sides. For 0x12C00A00, high is 4800 and low is 2560, so without
    // rotation the page is 4800 wide and 2560 high.
    const host::LONG high = size >> 16, low = size & 0xFFFF;
    state.rotation = reference->rotation;
    state.pageWidth = reference->rotation == 0 ? high : low;
    state.pageHeight = reference->rotation == 0 ? low : high;
}

bool TakeDrawingFunctions(DsplState& state) {
    for (int i = 0; i < kDrawingFunctionCount; ++i) {
        const host::WORD ordinal = kDrawingOrdinals[i];
        state.drawing[i] = host::GetProcAddress(state.drawingModule, host::MAKEINTRESOURCEA(ordinal));
        // One ordinal may be missing. Its slot then stays null and has to be tested before use, as
        // StartDocument does before call 1414.
        if (state.drawing[i] == nullptr && ordinal != kOptionalDrawingOrdinal)
            return false;
    }
    return true;
}

bool TakeOutputFunctions(DsplState& state) {
    const std::pair<host::WORD, host::FARPROC*> first[] = {
        {kOutputCreate, &state.output10},    {kOutputClose, &state.output14},
        {kOutputPageStart, &state.output11}, {kOutputPageEnd, &state.output13},
        {kOutputData, &state.output2000},    {kOutputPageSetup, &state.output2100},
        {kOutputRecreate, &state.output2200}};
    for (auto [ordinal, slot] : first) {
        *slot = host::GetProcAddress(state.outputModule, host::MAKEINTRESOURCEA(ordinal));
        if (*slot == nullptr)
            return false;
    }
    return true;
}

bool TakeJobObjectFunctions(DsplState& state) {
    // These come from the second module handle, so outputModule2 must be loaded first.
    state.output100 = host::GetProcAddress(state.outputModule2, host::MAKEINTRESOURCEA(kOutputJobObject));
    state.output101 =
        host::GetProcAddress(state.outputModule2, host::MAKEINTRESOURCEA(kOutputReleaseJobObject));
    return state.output100 != nullptr && state.output101 != nullptr;
}

// The RenderParams resource, used in place.
struct RenderParams {
    // Points into the module's own resource memory. It is not owned here, must not be freed, and
    // is valid only while the module stays loaded.
    const host::BYTE* data = nullptr;
    std::size_t size = 0;
};

RenderParams LocateRenderParams(host::HMODULE module, host::WORD name) {
    host::HRSRC found =
        host::FindResourceA(module, host::MAKEINTRESOURCEA(name), host::MAKEINTRESOURCEA(kRenderParamsType));
    if (found == nullptr)
        return {};
    host::HGLOBAL loaded = host::LoadResource(module, found);
    const void* data = loaded == nullptr ? nullptr : host::LockResource(loaded);
    if (data == nullptr)
        return {};
    return {static_cast<const host::BYTE*>(data), host::SizeofResource(module, found)};
}

host::DWORD ResolutionMode(const DsplHost& host) {
    if ((host.modeBits & kHostModeBit) == 0)
        return 0;
    // The mode bit selects 1 at resolution 600 and 2 at other resolutions; without the bit the
    // mode is 0.
    return host.xResolution == 600 ? 1 : 2;
}

// Steps 2 to 18 on a block already stored in the host record; false at the first failing step, with
// whatever was acquired left in the block for the caller to release.
bool StartDocument(DsplHost& host, DsplState& state) {
    state.table = kFunctionTable;
    state.constant500 = 500;
    state.constant500Copy = 500;
    state.forHost100 = 0x500000;
    state.forHost104 = 0;
    state.forHost108 = 248;
    state.forHost112 = 248;
    state.bandHeight = 64;
    state.bandDivisor = 1;

    SetPageSize(host, state);
    // Must be set before SubstitutePaper, which looks up the reference paper's size at this
    // resolution.
    state.xResolution = host.xResolution;
    state.yResolution = host.yResolution;

    state.drawingModule = LoadModuleByKey(drvkeys::kIMMDModule, host.configPath);
    if (state.drawingModule == nullptr)
        return false;
    state.outputModule = LoadModuleByKey(drvkeys::kOutputModuleI, host.configPath);
    if (state.outputModule == nullptr)
        return false;
    // The same key is loaded again into a handle of its own, from which the job-object functions
    // are taken.
    state.outputModule2 = LoadModuleByKey(drvkeys::kOutputModuleI, host.configPath);
    if (state.outputModule2 == nullptr)
        return false;

    state.patternGenerator = GeneratePattern;
    if (!TakeDrawingFunctions(state))
        return false;

    state.paramSelector = (host.renderOptions & kHostFirstParamList) != 0 ? 0 : 1;
    state.widening = host.renderOptions & kHostWidenThinLines;
    state.shrinkNullPen = 0;
    // At resolution 600 the offset is 20 and xSixth is 100.
    state.pageOffset = host.xResolution / 30;
    state.xSixth = static_cast<host::SHORT>(host.xResolution / 6);
    state.ySixth = static_cast<host::SHORT>(host.yResolution / 6);

    {
        // The inner scope frees the model information as soon as the resource name and the
        // substitute paper have been read.
        const GlobalBlock modelInfo(
            drvkeys::CopyResource(host.resourceModule, host.modelInfoName, kModelInfoType));
        // The size test covers the two bytes of the name read next.
        if (modelInfo.get() == nullptr || modelInfo.size() < kModelRenderParamsName + 2)
            return false;
        state.renderParamsName = drvkeys::ReadU16(modelInfo.get(), kModelRenderParamsName);
        // Runs after SetPageSize because it may replace the page size and rotation stored there.
        SubstitutePaper(host, state, modelInfo);
    }

    if (!TakeOutputFunctions(state))
        return false;

    const RenderParams params = LocateRenderParams(host.resourceModule, state.renderParamsName);
    if (params.data == nullptr)
        return false;
    // The record is chosen by parameter list, resolution and, unless the host turns it off, the
    // parameter index. No match fails the document.
    const std::optional<RenderRecord> record =
        SelectRenderRecord(params.data, params.size,
                           {state.paramSelector, host.xResolution,
                            (host.renderOptions & kHostIgnoreParamIndex) == 0, host.paramIndex});
    if (!record)
        return false;

    DrawingCreationBlock creation{};
    creation.xResolution = host.xResolution;
    creation.valueV = record->valueV;
    // Offsets in the record count from the start of the resource, and 0 means there is no data.
    creation.renderData = record->renderDataOffset == 0 ? nullptr : params.data + record->renderDataOffset;
    creation.paramSelector = state.paramSelector;
    // Takes bit 3 of the options: 0x08 gives 1.
    creation.flagA = (host.renderOptions >> 3) & 1;
    creation.dataOut = NVDataOut;
    // The drawing module is given the address of the block itself, so the block must stay in place
    // while the instance exists.
    creation.state = &state;
    creation.flagB = (host.renderOptions & kHostFlagB) != 0 ? 1 : 0;
    creation.resolutionMode = ResolutionMode(host);
    using CreateDrawing = host::HANDLE(WINAPI*)(DrawingCreationBlock*);
    state.drawingInstance = host::ProcAs<CreateDrawing>(state.drawing[DrawingSlot(1000)])(&creation);
    if (state.drawingInstance == nullptr)
        return false;

    // This call is optional: it needs the function, the data and two positive sizes. Once
    // attempted, though, its failure fails the document.
    if (state.drawing[DrawingSlot(kOptionalDrawingOrdinal)] != nullptr && record->initialDataOffset != 0 &&
        record->initialX > 0 && record->initialY > 0) {
        if (!Draw<1414>(state, host::LONG{record->initialX}, host::LONG{record->initialY},
                        params.data + record->initialDataOffset))
            return false;
    }
    if (!Draw<1703>(state, host::DWORD{500}))
        return false;

    if (!TakeJobObjectFunctions(state))
        return false;

    // Without job objects, the RenderParams data itself takes the place of both objects and of the
    // value.
    void* objectK = const_cast<host::BYTE*>(params.data);
    void* objectL = objectK;
    host::ULONG_PTR valueM = reinterpret_cast<host::ULONG_PTR>(params.data);
    if ((host.modelInfoName & kHostNoJobObjects) == 0) {
        objectK = RequestJobObject(state, &host, kJobObjectK);
        if (objectK == nullptr)
            return false;
        objectL = RequestJobObject(state, &host, kJobObjectL);
        if (objectL == nullptr) {
            // The first object is known only to this function, so it has to be released here
            // before giving up.
            ReleaseJobObject(state, kJobObjectK, objectK);
            return false;
        }
        valueM = host::ProcAs<OutputJobObject>(state.output100)(kJobValueM, &host, nullptr, 0, 0, 0);
        state.renderParamsName = 0;
    }
    // The low 32 bits are kept as two words: 0x00120034 is stored as 0x0012 and 0x0034.
    state.jobValueHigh = static_cast<host::WORD>(valueM >> 16);
    state.jobValueLow = static_cast<host::WORD>(valueM & 0xFFFF);

    const host::LONG created =
        host::ProcAs<OutputCreate>(state.output10)(&state.outputInstance, objectK, objectL);
    // Both objects are released before the result is tested, so a failed creation gives them back
    // as well.
    ReleaseJobObject(state, kJobObjectK, objectK);
    ReleaseJobObject(state, kJobObjectL, objectL);
    if (!OutputSucceeded(created))
        return false;

    // Replaces bit 0 only and keeps the other dash flags.
    state.dashFlags =
        (state.dashFlags & ~host::DWORD{1}) | ((host.dashOptions & kHostAlternateDashes) != 0 ? 1 : 0);
    return true;
}

} // namespace

// Needs output100 to be set. StartDocument treats a null result as failure, and pairs each object
// it gets with a ReleaseJobObject call of the same kind.
void* RequestJobObject(const DsplState& state, DsplHost* host, host::DWORD kind) {
    const host::ULONG_PTR object =
        host::ProcAs<OutputJobObject>(state.output100)(kind, host, host->configPath, 0, 0, host->outputValue);
    return reinterpret_cast<void*>(object);
}

void ReleaseJobObject(const DsplState& state, host::DWORD kind, void* object) {
    host::ProcAs<OutputReleaseJobObject>(state.output101)(kind, object);
}

} // namespace dspl

host::LONG WINAPI DsplStartDoc(DsplHost* host) {
    if (host == nullptr)
        return 0;
    // GPTR zeroes the block, so fields that StartDocument never reached read as null during
    // cleanup.
    auto* state = static_cast<DsplState*>(host::GlobalAlloc(host::GPTR, sizeof(DsplState)));
    // Stored before the null test, so after a failed allocation the host record holds null and not
    // an older pointer.
    host->state = state;
    if (state == nullptr)
        return 0;
    if (dspl::StartDocument(*host, *state))
        return 1;
    // A drawing instance created before the failing step is destroyed before its module goes.
    if (state->drawingInstance != nullptr)
        dspl::CallDrawing<1001>(*state);
    // Takes a block that may be only partly filled, depending on the step that failed.
    dspl::FreeDocument(*host, state);
    return 0;
}
