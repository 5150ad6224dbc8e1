// emf2dspl: the front half of the driver path. Plays a page description (emfgen's form) through host's
// recording printer DC into a display list for dsplhost, and can draw the same page straight with host.
#include "host/gdi/EnhMetaFile.h"
#include "outside/driver/MetafilePage.h"
#include "tools/emfgen/EmfCompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using host::HENHMETAFILE;

constexpr const char* kUsage =
    "usage: emf2dspl [--dpi N] [--landscape] [--straight PNG] DESCRIPTION DISPLAY-LIST\n"
    "\n"
    "Compiles the page description DESCRIPTION (emfgen's form) into a metafile, plays it on a page of\n"
    "its frame's size at N dots per inch (300 by default; --landscape: the long side across) through\n"
    "host's recording printer DC and writes the display list to DISPLAY-LIST. --straight also writes\n"
    "the page as host draws it straight, in grey levels, to PNG. Exit status 0 on success, 1 when a\n"
    "file cannot be read or written or the description has an error.\n";

int Fail(const std::string& what) {
    std::fprintf(stderr, "emf2dspl: %s\n", what.c_str());
    return 1;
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
    std::ofstream out(argv[at + 1]);
    out << "# " << width << " x " << height << " pixels at " << dpi << " dpi\n"
        << driver::RecordMetafile(emf, width, height, dpi);
    if (!out)
        return Fail(std::string(argv[at + 1]) + ": cannot write");
    if (!straight.empty()) {
        const driver::PageImage page = driver::DrawMetafileStraight(emf, width, height, dpi);
        if (page.width == 0 || !driver::WritePng(page, straight))
            return Fail(straight + ": cannot write");
    }
    host::DeleteEnhMetaFile(emf);
    return 0;
}
