// Enhanced metafiles as a file or another program brings them: the bytes are taken or refused, their
// header reads back as given, and playback into a page reads each record within itself and leaves the
// page's DC as it was: its objects, and no saved state of its own left behind.
#include "fuzz/support/FuzzSupport.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"

#include <vector>

namespace {

using namespace host;

struct Page {
    Page() {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(40, 40, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orbfuzz::PrivateRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Page page;
    if (size > (1u << 20))
        return 0;
    // The bytes in an allocation of exactly their size.
    const std::vector<BYTE> bytes(data, data + size);
    HENHMETAFILE emf =
        SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.empty() ? nullptr : bytes.data());
    if (emf == nullptr)
        return 0;
    ENHMETAHEADER header{};
    const UINT copied = GetEnhMetaFileHeader(emf, sizeof header, &header);
    FUZZ_CHECK(copied > 0 && copied <= sizeof header && copied <= bytes.size());
    FUZZ_CHECK(std::memcmp(&header, bytes.data(), copied) == 0);
    const HGDIOBJ brush = GetCurrentObject(page.dc, OBJ_BRUSH);
    const HGDIOBJ pen = GetCurrentObject(page.dc, OBJ_PEN);
    const HGDIOBJ font = GetCurrentObject(page.dc, OBJ_FONT);
    const int level = SaveDC(page.dc);
    const RECT target{0, 0, 40, 40};
    PlayEnhMetaFile(page.dc, emf, &target);
    FUZZ_CHECK(GetCurrentObject(page.dc, OBJ_BRUSH) == brush);
    FUZZ_CHECK(GetCurrentObject(page.dc, OBJ_PEN) == pen);
    FUZZ_CHECK(GetCurrentObject(page.dc, OBJ_FONT) == font);
    FUZZ_CHECK(RestoreDC(page.dc, -1));
    FUZZ_CHECK(SaveDC(page.dc) == level);
    RestoreDC(page.dc, -1);
    FUZZ_CHECK(DeleteEnhMetaFile(emf));
    return 0;
}
