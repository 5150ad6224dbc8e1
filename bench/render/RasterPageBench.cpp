// Pages per second of a mixed 600 dpi A4 page (the status sheet's template: text, lines, rectangles,
// ellipses) through the driver path, the display list played by the 32-bit driver (dsplmod and the raster
// drawing module, one bit per pixel, in 64-line bands), against host drawing the same metafile straight
// with cairo onto an image of the same size. The driver runs in its own (i386) process: one run reads
// the page's display list once and draws it kPages times, so that starting it and reading the list's
// text (which a driver core keeps as binary records) weigh little.
#include "bench/ratio/RatioReporter.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"
#include "outside/driver/MetafilePage.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"
#include "tools/emfgen/EmfCompiler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr int kWidth = 4961;
constexpr int kHeight = 7016;
constexpr int kPages = 100;

struct Page {
    host::HENHMETAFILE emf = nullptr;
    std::string pageRecords; // the display list of one page, between its brackets
};

const Page& MixedPage() {
    static const Page page = [] {
        Page p;
        std::ifstream in(std::string(ORB_SOURCE_DIR) + "/sheet/StatusSheetTemplate.txt");
        std::ostringstream text;
        text << in.rdbuf();
        const auto compiled = emfgen::CompileDescription(text.str());
        p.emf =
            host::SetEnhMetaFileBits(static_cast<host::UINT>(compiled.bytes.size()), compiled.bytes.data());
        const std::string list = driver::RecordMetafile(p.emf, kWidth, kHeight, 600);
        const std::size_t begin = list.find("page\n") + 5, end = list.rfind("endpage\n");
        p.pageRecords = list.substr(begin, end - begin);
        return p;
    }();
    return page;
}

void BM_StraightCairo(benchmark::State& state) {
    const Page& page = MixedPage();
    host::HDC dc = host::CreateCompatibleDC(nullptr);
    host::HBITMAP bitmap = host::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    host::HGDIOBJ old = host::SelectObject(dc, bitmap);
    const host::RECT target{0, 0, kWidth, kHeight};
    // Each page starts white, as the driver's does (FillRect: one cairo fill of the image).
    host::HBRUSH white = host::CreateSolidBrush(host::RGB(255, 255, 255));
    for (auto _ : state) {
        host::FillRect(dc, &target, white);
        benchmark::DoNotOptimize(host::PlayEnhMetaFile(dc, page.emf, &target));
    }
    host::DeleteObject(white);
    host::SelectObject(dc, old);
    host::DeleteObject(bitmap);
    host::DeleteDC(dc);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StraightCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DriverPath(benchmark::State& state) {
    const std::string tree = ORB_I386_TREE;
    const std::string dsplhost = tree + "/outside/driver/dsplhost";
    if (!std::filesystem::exists(dsplhost)) {
        state.SkipWithError("no i386 tree beside this one");
        return;
    }
    const Page& page = MixedPage();
    orbtest::TempRoot root;
    const std::string list = "page\n" + page.pageRecords + "endpage\nenddoc\n";
    std::ofstream(root.path() + "/pages.dspl") << list;
    // RASTER.INI without a page folder: the pages are drawn and dropped, as the straight drawing's are.
    std::ofstream(root.path() + "/job.txt")
        << "config = " << tree << "/driver/RASTER.INI\npage-width = " << kWidth
        << "\npage-height = " << kHeight << "\npage-options = 1\n";
    unsetenv("ORB_DRIVER_PAGES");
    unsetenv("ORB_DRIVER_LOG");
    for (auto _ : state) {
        const auto run =
            orbtest::RunProgram(dsplhost, {"--repeat", std::to_string(kPages), root.path() + "/job.txt",
                                           root.path() + "/pages.dspl"});
        if (run.exitCode != 0) {
            state.SkipWithError(("dsplhost: " + run.err).c_str());
            return;
        }
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverPath)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(argc, argv,
                                   {{"driver path pages/s / straight cairo pages/s", "BM_DriverPath",
                                     "BM_StraightCairo", "pages_per_s"}});
}
