// drvresgen: writes the data of the driver resource module (ORBRES.rc names the files).
//
// The stand-in driver knows five models:
//   1  RenderParams 100 (version 768); reference paper A4 (9); paper 70 prints with A4's size
//   2  RenderParams 200 (version 1024); reference paper A5 (11), listed turned; paper 70 prints with it
//   3  RenderParams 300, of an unknown version
//   4  RenderParams 400, which the module does not hold
//   5  RenderParams 100; its reference paper 13 is not listed, so paper 70 keeps its own size
// and, for the status sheet, models 107 (no memory-size list) and 108 (memory sizes 16, 32 and 64 MB,
// in KB).
#include "outside/driver/ResourceBuilder.h"

#include <cstdio>
#include <string>

namespace {

using driver::Bytes;

bool Write(const std::string& folder, const char* name, const Bytes& bytes) {
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Rendering data and initial data in the payload, at offsets from kRenderPayloadOffset.
Bytes Payload(char tag) {
    Bytes payload(64);
    for (int i = 0; i < 8; ++i) {
        payload[i] = static_cast<host::BYTE>(tag);           // rendering data of record 0: "RRRRRRRR"
        payload[16 + i] = static_cast<host::BYTE>(tag + 1);  // of record 1
        payload[32 + i] = static_cast<host::BYTE>(0xA0 + i); // initial data
    }
    return payload;
}

constexpr host::DWORD kData0 = driver::kRenderPayloadOffset;
constexpr host::DWORD kData1 = driver::kRenderPayloadOffset + 16;
constexpr host::DWORD kInitial = driver::kRenderPayloadOffset + 32;

// Record values V tell in the call log which record was chosen: list (1 or 2), resolution (3 or 6,
// 9 for the terminating entry), record index.
driver::RenderParamsContent Params(host::WORD version, host::WORD base, char tag) {
    const auto v = [base](int value) { return static_cast<host::WORD>(base + value); };
    return {version,
            {{300, {{kData0, 0, v(130), 0, 0}}},
             {600, {{kData0, 0, v(160), 0, 0}, {kData1, kInitial, v(161), 2, 3}, {0, 0, v(162), 0, 0}}},
             {0, {{0, 0, v(190), 0, 0}}}},
            {{300, {{kData0, 0, v(230), 0, 0}, {kData1, kInitial, v(231), 0, 3}}},
             {600, {{kData0, 0, v(260), 0, 0}, {kData1, kInitial, v(261), 2, 3}}},
             {0, {{0, 0, v(290), 0, 0}}}},
            Payload(tag)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: drvresgen FOLDER\n", stderr);
        return 1;
    }
    const std::string folder = argv[1];
    const std::vector<driver::ModelPaperEntry> papers = {{9, 0, 0x00},   {11, 1, 0x00},   {70, 0, 0x02},
                                                         {256, 0, 0x02}, {1000, 0, 0x02}, {5, 0, 0x00}};
    const std::vector<host::DWORD> memory = {16, 32, 64};
    bool ok =
        Write(folder, "modelinfo1.bin", driver::BuildModelInfo({100, 9, papers, memory})) &&
        Write(folder, "modelinfo2.bin", driver::BuildModelInfo({200, 11, papers, memory})) &&
        Write(folder, "modelinfo3.bin", driver::BuildModelInfo({300, 9, papers, {}})) &&
        Write(folder, "modelinfo4.bin", driver::BuildModelInfo({400, 9, papers, {}})) &&
        Write(folder, "modelinfo5.bin", driver::BuildModelInfo({100, 13, papers, {}})) &&
        Write(folder, "modelinfo107.bin", driver::BuildModelInfo({100, 9, papers, {}})) &&
        Write(folder, "modelinfo108.bin", driver::BuildModelInfo({100, 9, papers, {16384, 32768, 65536}}));
    // Sizes in hundredths of an inch; value B + 10000 names the paper's string (ORBRES.rc); field F holds
    // the paper's number as text.
    ok = ok && Write(folder, "papersizes.bin",
                     driver::BuildPaperSizeTable(100, {{9, 1, 1, 3, 4, 827, 1169, 7, 8},
                                                       {11, 1, 2, 3, 4, 583, 827, 7, 8},
                                                       {5, 1, 3, 3, 4, 850, 1100, 7, 8},
                                                       {70, 1, 4, 3, 4, 400, 600, 7, 8},
                                                       {12, 1, 5, 3, 4, 1012, 1433, 7, 8},
                                                       // The empty entry that ends the table.
                                                       {0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    ok = ok && Write(folder, "renderparams100.bin", driver::BuildRenderParams(Params(768, 0, 'R')));
    ok = ok && Write(folder, "renderparams200.bin", driver::BuildRenderParams(Params(1024, 1000, 'S')));
    ok = ok && Write(folder, "renderparams300.bin", driver::BuildRenderParams(Params(512, 2000, 'T')));
    if (!ok) {
        std::fprintf(stderr, "drvresgen: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
