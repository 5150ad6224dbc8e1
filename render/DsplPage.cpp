// DsplStartPage and DsplEndPage: a page in the drawing and output modules.
#include "render/DsplEntries.h"

#include "render/dspl/Attributes.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/OutputModule.h"
#include "render/dspl/PageSetup.h"

#include <algorithm>

namespace dspl {

namespace {

// Opens and closes a page, first in the drawing module and then in the output module. The drawing
// module's answers to the page query feed the output module's page block, so that order is fixed.
// A transform, a tone curve and cleared playback state follow, and the band count comes last. The
// pageOpen bit follows the drawing module's page alone: it is set once 1100 succeeds and cleared
// once 1101 does, so a later failure in StartPage leaves it set.
inline constexpr host::DWORD kPageOpen = 1;

// Step 6: the playback state and caches of a fresh page.
void ResetPlayback(DsplState& state) {
    state.pathDepth = 0;
    state.runCounter = 0;
    InvalidateAttributeCaches(state);
    state.clipKind = -1;
    std::fill(std::begin(state.clipRect), std::end(state.clipRect), -1);
    std::fill(std::begin(state.lastPoint), std::end(state.lastPoint), -1);
    state.foregroundRop3 = kRop3PatternCopy;
    state.backgroundRop3 = kRop3PatternCopy;
    state.mix = kDefaultMix;
    state.pageFlag178 = 1;
    state.savedClips = 0;
    state.spanGroup = 0;
    state.lastRecordType = 0;
    ResetPenAndBrush(state);
    state.glyphColour = 0;
}

OutputPageBlock MakeOutputPageBlock(const DsplHost& host, const DsplState& state,
                                    const DrawingPageQuery& query, const DrawingPageSize& pageSize) {
    auto ySixth = static_cast<host::WORD>(state.ySixth);
    auto xSixth = static_cast<host::WORD>(state.xSixth);
    // The doubling affects only the block being built, not the state. At resolution 300, xSixth is
    // 300 / 6 = 50 and goes out as 100.
    if ((host.modeBits & kHostModeBit) != 0 && state.xResolution == 300) {
        ySixth = static_cast<host::WORD>(ySixth * 2);
        xSixth = static_cast<host::WORD>(xSixth * 2);
    }
    return {{query.q[0], static_cast<host::WORD>(pageSize.bandHeight), query.q[1], query.q[2], query.q[3],
             ySixth, xSixth, 0, 0, 0, 0, 0}};
}

bool StartPage(DsplHost& host, DsplState& state, host::DWORD* bands) {
    // The offset enlarges both page sides. At resolution 600 it is 600 / 30 = 20.
    const host::LONG g = state.pageOffset;
    DrawingPageSize pageSize{state.pageWidth + g, state.pageHeight + g, kBandHeight};
    if (!Draw<1100>(state, &pageSize))
        return false;
    state.pageOpen |= kPageOpen;

    DrawingPageQuery query{};
    if (!Draw<1103>(state, &query))
        return false;
    OutputPageBlock pageBlock = MakeOutputPageBlock(host, state, query, pageSize);
    if (!OutputPageSetupSucceeded(
            host::ProcAs<OutputPageSetup>(state.output2100)(state.outputInstance, pageBlock.values)))
        return false;
    if (!OutputSucceeded(host::ProcAs<OutputPageStart>(state.output11)(state.outputInstance, 0)))
        return false;

    const PageTransform transform =
        ChoosePageTransform(state.rotation != 0, host.orientation == kPortrait,
                            (host.pageOptions & kHostTurn) != 0, state.pageWidth, state.pageHeight, g);
    state.transformCase = transform.caseNumber;
    std::copy(transform.values.begin(), transform.values.end(), state.transform);
    if (!Draw<1408>(state, state.transform))
        return false;
    // MoveOrigin sends differences from this point, so each page has to start from zero.
    state.originX = 0;
    state.originY = 0;

    const ToneCurve* curve = ToneCurveForLevel(host.toneLevel);
    // The call gets a local copy of the curve, or null when the level has none.
    ToneCurve sent = curve == nullptr ? ToneCurve{} : *curve;
    if (!Draw<1411>(state, curve == nullptr ? nullptr : sent.data()))
        return false;

    ResetPlayback(state);

    // Bands are counted along the host's own page size, not the state's, which a substitute paper
    // may have replaced.
    const host::LONG along = transform.caseNumber <= 2 ? host.pageHeight : host.pageWidth;
    const BandGeometry geometry = ComputeBands(along, g, state.bandDivisor);
    state.bandExtent = geometry.extent;
    if (bands != nullptr) {
        bands[0] = kBandHeight;
        bands[1] = geometry.count;
    }
    return true;
}

bool EndPage(DsplState& state) {
    RestoreSavedClips(state);
    if (!Draw<1101>(state))
        return false;
    // Cleared before the output call, so a failure there still records that the drawing page has
    // ended.
    state.pageOpen &= ~kPageOpen;
    if (!OutputSucceeded(host::ProcAs<OutputPageEnd>(state.output13)(state.outputInstance)))
        return false;
    ResetPenAndBrush(state);
    return true;
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplStartPage(DsplHost* host, host::DWORD* bands) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || !dspl::StartPage(*host, *state, bands))
        return 0;
    // Success returns the divisor, which StartDocument sets to 1.
    return state->bandDivisor;
}

host::LONG WINAPI DsplEndPage(DsplHost* host) {
    DsplState* state = dspl::StateOf(host);
    return state != nullptr && dspl::EndPage(*state) ? 1 : 0;
}
