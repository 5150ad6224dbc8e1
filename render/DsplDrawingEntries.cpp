// The drawing entries of the function table. Each has the exact arguments the driver core pushes, since
// the callee removes them.
// FIXME: bitmaps and glyphs come next; until then these fail.
#include "render/DsplEntries.h"

host::LONG WINAPI DsplGlyph16(DsplHost*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplGlyph(DsplHost*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplReleaseGlyph(DsplHost*, host::DWORD) {
    return 0;
}
host::LONG WINAPI DsplBitBlt16(DsplHost*, const void*, const void*, const void*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplBitBlt(DsplHost*, const void*, const void*, const void*, const void*, const void*) {
    return 0;
}
