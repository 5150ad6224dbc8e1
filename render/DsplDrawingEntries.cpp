// The drawing entries of the function table. Each has the exact arguments the driver core pushes, since
// the callee removes them.
// FIXME: display-list playback, attributes, bitmaps and glyphs come next; until then these fail.
#include "render/DsplEntries.h"

host::LONG WINAPI DsplBeginPath(DsplHost*, const void*) {
    return 0;
}
host::LONG WINAPI DsplEndPath(DsplHost*, const void*) {
    return 0;
}
host::LONG WINAPI DsplFillRect16(DsplHost*, host::DWORD, host::DWORD, const void*, host::DWORD) {
    return 0;
}
host::LONG WINAPI DsplFillRect(DsplHost*, host::DWORD, host::DWORD, const void*, host::DWORD) {
    return 0;
}
host::LONG WINAPI DsplGlyph16(DsplHost*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplGlyph(DsplHost*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplReleaseGlyph(DsplHost*, host::DWORD) {
    return 0;
}
host::LONG WINAPI DsplPlayRecord(DsplHost*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplBitBlt16(DsplHost*, const void*, const void*, const void*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplBitBlt(DsplHost*, const void*, const void*, const void*, const void*, const void*) {
    return 0;
}
host::LONG WINAPI DsplSetClip(DsplHost*, const void*) {
    return 0;
}
host::LONG WINAPI DsplSetPen(DsplHost*, const void*) {
    return 0;
}
host::LONG WINAPI DsplSetBrush(DsplHost*, const void*) {
    return 0;
}
host::LONG WINAPI DsplSetTextColor(DsplHost*, const void*) {
    return 0;
}
host::LONG WINAPI DsplSetMix(DsplHost*, const void*) {
    return 0;
}

namespace dspl {

// FIXME: the hatch cells and dash arrays come with the attributes; until then no pattern has a size.
host::DWORD WINAPI GeneratePattern(const DsplPatternRequest*) {
    return 0;
}

} // namespace dspl
