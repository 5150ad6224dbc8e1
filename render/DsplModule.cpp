// The module's own exports besides DsplStartDoc, and the table's empty entries.
#include "render/DsplEntries.h"

#include "render/dspl/OutputModule.h"

host::BOOL WINAPI DllMain(host::HINSTANCE, host::DWORD, host::LPVOID) {
    return host::TRUE;
}

host::LONG WINAPI NVDataOut(host::DWORD a1, host::DWORD a2, host::DWORD a3, host::DWORD a4,
                            DsplState* state) {
    // StartDocument passes this callback and the state pointer in DrawingCreationBlock.
    if (state == nullptr)
        return 0;
    const host::LONG result =
        host::ProcAs<dspl::OutputData>(state->output2000)(state->outputInstance, a1, a2, a3, a4);
    return dspl::OutputSucceeded(result) ? 1 : 0;
}

host::LONG WINAPI DsplNop(DsplHost*, host::DWORD, host::DWORD, host::DWORD) {
    return 1;
}
