// The page output module: takes the raster drawing module's pages (RasterPageData.h) and writes them to
// the folder named by ORB_DRIVER_PAGES (none: the pages are dropped) in the job's format, chosen by the
// host record's output value (JobDescription key output-format): 0 or 1 PNG per page (page-001.png ...),
// 2 PBM per page (PGM for grey pages), 3 one PWG raster stream of every page (pages.pwg).
#include "outside/driver/PageImage.h"
#include "outside/driver/RasterPageData.h"
#include "render/DsplHost.h"

#include "host/base/WinApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using driver::PageImage;
using host::DWORD;
using host::LONG;
using host::ULONG_PTR;

constexpr LONG kFailed = -1;

enum class Format { kPng, kPnm, kPwg };

// What the job objects carry from the host record to the output instance.
struct JobObject {
    Format format = Format::kPng;
    int xResolution = 0;
    int yResolution = 0;
};
JobObject jobObjects[2];

struct OutputInstance {
    JobObject job;
    std::string folder;
    int pages = 0;
    bool pageStarted = false;
    PageImage page;
    driver::PwgWriter pwg;
    bool pwgOpen = false;
};
OutputInstance instance;

template <typename T>
T* Pointer(DWORD value) {
    return reinterpret_cast<T*>(static_cast<ULONG_PTR>(value));
}

Format FormatOf(DWORD value) {
    return value == 2 ? Format::kPnm : value == 3 ? Format::kPwg : Format::kPng;
}

void Start(DWORD out, DWORD k) {
    instance.page.rows.clear();
    instance.pageStarted = false;
    instance.pages = 0;
    instance.pwg.Close();
    instance.pwgOpen = false;
    // The rendering module passes its own data for K when the host asks for no job objects.
    instance.job =
        k == static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(&jobObjects[0])) ? jobObjects[0] : JobObject{};
    const char* folder = std::getenv("ORB_DRIVER_PAGES");
    instance.folder = folder == nullptr ? std::string() : std::string(folder);
    *Pointer<void*>(out) = &instance;
}

bool WritePage() {
    if (instance.folder.empty())
        return true;
    const PageImage& page = instance.page;
    char name[32];
    switch (instance.job.format) {
    case Format::kPwg:
        if (!instance.pwgOpen) {
            instance.pwgOpen = instance.pwg.Open(instance.folder + "/pages.pwg");
            if (!instance.pwgOpen)
                return false;
        }
        return instance.pwg.WritePage(page);
    case Format::kPnm:
        std::snprintf(name, sizeof name, "/page-%03d.%s", instance.pages, page.depth == 1 ? "pbm" : "pgm");
        return driver::WritePnm(page, instance.folder + name);
    case Format::kPng:
    default:
        std::snprintf(name, sizeof name, "/page-%03d.png", instance.pages);
        return driver::WritePng(page, instance.folder + name);
    }
}

} // namespace

extern "C" LONG WINAPI Out10(DWORD out, DWORD k, DWORD) {
    if (out == 0)
        return kFailed;
    Start(out, k);
    return 0;
}

extern "C" LONG WINAPI Out14(DWORD) {
    return instance.pwg.Close() ? 0 : kFailed;
}

extern "C" LONG WINAPI Out11(DWORD, DWORD) {
    instance.pageStarted = false;
    return 0;
}

extern "C" LONG WINAPI Out13(DWORD) {
    if (!instance.pageStarted)
        return 0;
    instance.pageStarted = false;
    ++instance.pages;
    return WritePage() ? 0 : kFailed;
}

// The drawing module's data: a page header, then its rows.
extern "C" LONG WINAPI Out2000(DWORD, DWORD data, DWORD size, DWORD kind, DWORD rows) {
    if (data == 0)
        return kFailed;
    PageImage& page = instance.page;
    if (kind == driver::kRasterPageHeader) {
        driver::RasterPageHeader header;
        if (size != sizeof header)
            return kFailed;
        std::memcpy(&header, Pointer<void>(data), sizeof header);
        if (std::memcmp(header.magic, "ORBP", 4) != 0 || (header.depth != 1 && header.depth != 8) ||
            header.bytesPerRow != (header.depth == 1 ? (header.width + 7) / 8 : header.width))
            return kFailed;
        // The rows' storage is kept from page to page.
        page.rows.clear();
        page.width = static_cast<int>(header.width);
        page.height = static_cast<int>(header.height);
        page.depth = header.depth;
        page.bytesPerRow = static_cast<int>(header.bytesPerRow);
        page.resolution = instance.job.xResolution > 0 ? instance.job.xResolution : header.resolution;
        page.yResolution = instance.job.yResolution > 0 ? instance.job.yResolution : header.resolution;
        page.rows.reserve(static_cast<std::size_t>(page.bytesPerRow) * page.height);
        instance.pageStarted = true;
        return 0;
    }
    if (kind != driver::kRasterPageRows || !instance.pageStarted ||
        size != rows * static_cast<DWORD>(page.bytesPerRow) ||
        page.rows.size() + size > static_cast<std::size_t>(page.bytesPerRow) * page.height)
        return kFailed;
    const auto* bytes = Pointer<const std::uint8_t>(data);
    page.rows.insert(page.rows.end(), bytes, bytes + size);
    return 0;
}

extern "C" LONG WINAPI Out2100(DWORD, DWORD) {
    return 1;
}

extern "C" LONG WINAPI Out2200(DWORD out, DWORD, DWORD, DWORD) {
    // A new output instance within the same document: the pages go on in the same files.
    if (out == 0)
        return kFailed;
    *Pointer<void*>(out) = &instance;
    return 0;
}

extern "C" ULONG_PTR WINAPI Out100(DWORD kind, DWORD hostRecord, DWORD, DWORD, DWORD, DWORD value) {
    if (kind == 10)
        return 0x00030001;
    if ((kind != 1 && kind != 2) || hostRecord == 0)
        return 0;
    const DsplHost& host = *Pointer<const DsplHost>(hostRecord);
    JobObject& object = jobObjects[kind - 1];
    object.format = FormatOf(value);
    object.xResolution = host.xResolution;
    object.yResolution = host.yResolution;
    return reinterpret_cast<ULONG_PTR>(&object);
}

extern "C" LONG WINAPI Out101(DWORD, DWORD) {
    return 0;
}
