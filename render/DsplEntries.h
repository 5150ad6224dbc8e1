// The exports of dsplmod and the entries of its function table.
#pragma once

#include "render/DsplHost.h"
#include "render/DsplState.h"

extern "C" {

// Ordinal 1: starts a document for the driver core's record; 1 on success, 0 on failure (then nothing
// stays acquired and host->state is null).
host::LONG WINAPI DsplStartDoc(DsplHost* host);
// Ordinal 2: keeps no state; 1 for every reason.
host::BOOL WINAPI DllMain(host::HINSTANCE module, host::DWORD reason, host::LPVOID reserved);
// Ordinal 1000: the drawing module's data, forwarded to output function 2000; 1 when its result is
// zero or positive, else 0.
host::LONG WINAPI NVDataOut(host::DWORD a1, host::DWORD a2, host::DWORD a3, host::DWORD a4, DsplState* state);

host::LONG WINAPI DsplCloseDoc(DsplHost* host);
host::LONG WINAPI DsplEndDoc(DsplHost* host);
host::LONG WINAPI DsplStartPage(DsplHost* host, host::DWORD* bands);
host::LONG WINAPI DsplEndPage(DsplHost* host);
host::LONG WINAPI DsplNop(DsplHost* host, host::DWORD, host::DWORD, host::DWORD);
host::LONG WINAPI DsplBeginPath(DsplHost* host, const void* flags);
host::LONG WINAPI DsplEndPath(DsplHost* host, const void* flags);
host::LONG WINAPI DsplFillRect16(DsplHost* host, host::DWORD, host::DWORD, const void* rect, host::DWORD);
host::LONG WINAPI DsplFillRect(DsplHost* host, host::DWORD, host::DWORD, const void* rect, host::DWORD);
host::LONG WINAPI DsplGlyph16(DsplHost* host, const void* position, const void* glyph);
host::LONG WINAPI DsplGlyph(DsplHost* host, const void* position, const void* glyph);
host::LONG WINAPI DsplReleaseGlyph(DsplHost* host, host::DWORD glyphNumber);
host::LONG WINAPI DsplPlayRecord(DsplHost* host, const void* header, const void* data);
host::LONG WINAPI DsplBitBlt16(DsplHost* host, const void* destination, const void* bitmap,
                               const void* sourceRect, const void* mask, const void* maskOrigin);
host::LONG WINAPI DsplBitBlt(DsplHost* host, const void* destination, const void* bitmap,
                             const void* sourceRect, const void* mask, const void* maskOrigin);
host::LONG WINAPI DsplMoveOrigin(DsplHost* host, const host::LONG* point);
host::LONG WINAPI DsplSetClip(DsplHost* host, const void* clip);
host::LONG WINAPI DsplSetPen(DsplHost* host, const void* pen);
host::LONG WINAPI DsplSetBrush(DsplHost* host, const void* brush);
host::LONG WINAPI DsplSetTextColor(DsplHost* host, const void* colour);
host::LONG WINAPI DsplSetMix(DsplHost* host, const void* mix);
host::LONG WINAPI DsplResetDoc(DsplHost* newHost, DsplHost* oldHost);

} // extern "C"

namespace dspl {

// The pattern generator kept at DsplState offset 672.
host::DWORD WINAPI GeneratePattern(const DsplPatternRequest* request);

// The block of a host record, or null for a null record.
inline DsplState* StateOf(DsplHost* host) {
    return host == nullptr ? nullptr : host->state;
}

} // namespace dspl
