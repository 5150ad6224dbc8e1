// One rendered page and the files it is written to: PNG, PBM/PGM and PWG raster.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace driver {

struct PageImage {
    int width = 0;
    int height = 0;
    int resolution = 600; // horizontal dots per inch
    int yResolution = 600;
    int depth = 1; // 1: bits, 1 = black, most significant bit leftmost; 8: levels, 0 = black
    int bytesPerRow = 0;
    std::vector<std::uint8_t> rows;

    // Whether the pixel at (x, y) is black (a level below 128 on a grey page).
    bool Black(int x, int y) const;
    // Whether a one-bit printer shows the pixel at (x, y) black where it lies on the sheet's device pixel
    // (deviceX, deviceY): a grey page's level through the printer's screen (Halftone.h), a one-bit
    // page's own bit.
    bool ScreenedBlack(int x, int y, int deviceX, int deviceY) const;
};

// Writes a grey PNG of the page's depth (one bit: 0 black). False when the file cannot be written.
bool WritePng(const PageImage& page, const std::string& path);
// Reads a grey PNG of one or eight bits as WritePng writes them; false for anything else.
bool ReadPng(const std::string& path, PageImage& page);
// Writes a binary PBM (P4) for one-bit pages, a PGM (P5) for grey pages.
bool WritePnm(const PageImage& page, const std::string& path);
// Reads a P4 or P5 file; false when it is not one.
bool ReadPnm(const std::string& path, PageImage& page);

// A PWG raster stream: the sync word, then per page its 1796-byte header and its rows in the format's
// run-length coding (black_1 for one-bit pages, sgray_8 for grey ones).
class PwgWriter {
public:
    PwgWriter() = default;
    ~PwgWriter();
    PwgWriter(const PwgWriter&) = delete;
    PwgWriter& operator=(const PwgWriter&) = delete;

    bool Open(const std::string& path);
    bool WritePage(const PageImage& page);
    bool Close();

private:
    std::FILE* file_ = nullptr;
};

// The page's rows in PWG run-length coding (no header).
std::vector<std::uint8_t> EncodePwgRows(const PageImage& page);
// The 1796-byte PWG page header.
std::vector<std::uint8_t> PwgPageHeader(const PageImage& page);

} // namespace driver
