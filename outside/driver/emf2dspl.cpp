// emf2dspl: the front half of the driver path. Plays a page description (emfgen's form) through host's
// recording printer DC into a display list for dsplhost, and can draw the same page straight with host.
#include "host/gdi/Bitmaps.h"
#include "host/gdi/DisplayListDC.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"
#include "outside/driver/PageImage.h"
#include "tools/emfgen/EmfCompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using host::HDC;
using host::HENHMETAFILE;
using host::RECT;

constexpr const char* kUsage =
    "usage: emf2dspl [--dpi N] [--landscape] [--straight PNG] DESCRIPTION DISPLAY-LIST\n"
    "\n"
    "Compiles the page description DESCRIPTION (emfgen's form) into a metafile, plays it on a page of\n"
    "its frame's size at N dots per inch (300 by default; --landscape: the long side across) through\n"
    "host's recording printer DC and writes the display list to DISPLAY-LIST. --straight also writes\n"
    "the page as host draws it straight, one bit per pixel, to PNG. Exit status 0 on success, 1 when a\n"
    "file cannot be read or written or the description has an error.\n";

int Fail(const std::string& what) {
    std::fprintf(stderr, "emf2dspl: %s\n", what.c_str());
    return 1;
}

// The straight drawing: host's own playback on a white image, dark pixels black.
bool WriteStraight(HENHMETAFILE emf, int width, int height, int dpi, const std::string& path) {
    using namespace host;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    const RECT target{0, 0, width, height};
    PlayEnhMetaFile(dc, emf, &target);
    SelectObject(dc, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const int rows = GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (rows != height)
        return false;
    driver::PageImage page;
    page.width = width;
    page.height = height;
    page.resolution = page.yResolution = dpi;
    page.depth = 1;
    page.bytesPerRow = (width + 7) / 8;
    page.rows.assign(static_cast<std::size_t>(page.bytesPerRow) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (((pixels[static_cast<std::size_t>(y) * width + x] >> 16) & 0xFF) < 128)
                page.rows[static_cast<std::size_t>(y) * page.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
        }
    }
    return driver::WritePng(page, path);
}

} // namespace

int main(int argc, char** argv) {
    int dpi = 300;
    bool landscape = false;
    std::string straight;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        const std::string option = argv[at];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--landscape") {
            landscape = true;
        } else if (option == "--dpi" && at + 1 < argc) {
            dpi = std::atoi(argv[++at]);
        } else if (option == "--straight" && at + 1 < argc) {
            straight = argv[++at];
        } else {
            std::fputs(kUsage, stderr);
            return 1;
        }
    }
    if (argc - at != 2 || dpi <= 0) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::ifstream in(argv[at]);
    if (!in)
        return Fail(std::string(argv[at]) + ": cannot read");
    std::ostringstream text;
    text << in.rdbuf();
    const auto compiled = emfgen::CompileDescription(text.str());
    if (compiled.bytes.empty())
        return Fail(std::string(argv[at]) + ": " + compiled.error);
    HENHMETAFILE emf =
        host::SetEnhMetaFileBits(static_cast<host::UINT>(compiled.bytes.size()), compiled.bytes.data());
    host::ENHMETAHEADER header{};
    if (emf == nullptr || host::GetEnhMetaFileHeader(emf, sizeof header, &header) == 0)
        return Fail("the metafile cannot be read back");
    // The frame is in hundredths of a millimetre.
    int width =
        static_cast<int>((header.rclFrame.right - header.rclFrame.left) * static_cast<long>(dpi) / 2540);
    int height =
        static_cast<int>((header.rclFrame.bottom - header.rclFrame.top) * static_cast<long>(dpi) / 2540);
    if (landscape != (width > height))
        std::swap(width, height);
    HDC recording = host::CreateDisplayListDC(width, height, dpi);
    const RECT target{0, 0, width, height};
    host::StartDisplayListPage(recording);
    host::PlayEnhMetaFile(recording, emf, &target);
    host::EndDisplayListPage(recording);
    std::ofstream out(argv[at + 1]);
    out << "# " << width << " x " << height << " pixels at " << dpi << " dpi\n"
        << host::DisplayListText(recording);
    host::DeleteDC(recording);
    if (!out)
        return Fail(std::string(argv[at + 1]) + ": cannot write");
    if (!straight.empty() && !WriteStraight(emf, width, height, dpi, straight))
        return Fail(straight + ": cannot write");
    host::DeleteEnhMetaFile(emf);
    return 0;
}
