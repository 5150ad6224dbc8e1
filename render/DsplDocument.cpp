// DsplCloseDoc, DsplEndDoc and DsplResetDoc: the end of a document and the move to a new host record.
#include "render/DsplEntries.h"

#include "render/dspl/DocumentResources.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/OutputModule.h"

namespace dspl {

namespace {

bool CloseDocument(DsplHost& host, DsplState& state) {
    if (state.drawingInstance != nullptr && !Draw<1001>(state))
        return false;
    host::ProcAs<OutputClose>(state.output14)(state.outputInstance);
    FreeDocument(host, &state);
    return true;
}

bool EndDocument(DsplHost& host, DsplState& state) {
    if (state.drawingInstance != nullptr && (state.pageOpen & 1) != 0) {
        if (!Draw<1102>(state))
            return false;
        state.pageOpen &= ~host::DWORD{1};
    }
    return CloseDocument(host, state);
}

// Step 3 of DsplResetDoc: the orientation and turn flag the host reads back.
void TrackOrientation(const DsplHost& host, DsplState& state) {
    const auto orientation = static_cast<host::WORD>(host.orientation);
    const bool turn = (host.pageOptions & kHostTurn) != 0;
    if ((host.pageOptions & kHostTrackOrientation) == 0) {
        state.currentOrientation = orientation;
        state.currentTurn = turn ? 1 : 0;
        return;
    }
    if (state.currentOrientation == orientation)
        return;
    if (state.alternation != 0) {
        state.currentOrientation = state.savedOrientation;
        state.currentTurn = state.savedTurn;
        state.alternation = 0;
        return;
    }
    const bool set = state.hostResetValue == 1 || state.hostResetValue == 2;
    if (state.savedOrientation == 1) {
        state.currentOrientation = 2;
        state.currentTurn = (set ? !turn : turn) ? 1 : 0;
    } else {
        state.currentOrientation = 1;
        state.currentTurn = (set ? turn : !turn) ? 1 : 0;
    }
    state.alternation = 1;
}

bool ResetDocument(DsplHost& newHost, DsplState& state) {
    void* objectK = RequestJobObject(state, &newHost, kJobObjectK);
    if (objectK == nullptr)
        return false;
    void* objectL = RequestJobObject(state, &newHost, kJobObjectL);
    if (objectL == nullptr) {
        ReleaseJobObject(state, kJobObjectK, objectK);
        return false;
    }
    const host::LONG recreated = host::ProcAs<OutputRecreate>(state.output2200)(
        &state.outputInstance, objectK, objectL, state.outputInstance);
    ReleaseJobObject(state, kJobObjectK, objectK);
    ReleaseJobObject(state, kJobObjectL, objectL);
    if (!OutputSucceeded(recreated))
        return false;
    TrackOrientation(newHost, state);
    return true;
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplCloseDoc(DsplHost* host) {
    DsplState* state = dspl::StateOf(host);
    return state != nullptr && dspl::CloseDocument(*host, *state) ? 1 : 0;
}

// Like DsplCloseDoc, a record without a block fails rather than being read through a null block.
host::LONG WINAPI DsplEndDoc(DsplHost* host) {
    DsplState* state = dspl::StateOf(host);
    return state != nullptr && dspl::EndDocument(*host, *state) ? 1 : 0;
}

// The block follows the new record; a record pair without a block fails.
host::LONG WINAPI DsplResetDoc(DsplHost* newHost, DsplHost* oldHost) {
    if (newHost == nullptr || oldHost == nullptr)
        return 0;
    DsplState* state = oldHost->state;
    newHost->state = state;
    return state != nullptr && dspl::ResetDocument(*newHost, *state) ? 1 : 0;
}
