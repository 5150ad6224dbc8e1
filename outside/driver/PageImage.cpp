// Page files: PNG through libpng, PBM and PGM, and PWG raster written to the format's published layout.
#include "outside/driver/PageImage.h"

#include "outside/driver/Halftone.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>

namespace driver {

namespace {

// Lets a unique_ptr close the file on each way out of the PNG functions. The result of fclose is
// dropped here.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr)
            std::fclose(file);
    }
};

// Most significant byte first, as PWG raster stores its numbers: 600 is 0x258 and becomes 00 00 02
// 58.
void PutU32(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t value) {
    block[offset] = static_cast<std::uint8_t>(value >> 24);
    block[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    block[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    block[offset + 3] = static_cast<std::uint8_t>(value);
}

// Copies no terminating zero, so the block must already be zero behind the text and long enough to
// hold it.
void PutString(std::vector<std::uint8_t>& block, std::size_t offset, const char* text) {
    std::memcpy(block.data() + offset, text, std::strlen(text));
}

// The media name of the PWG self-describing size when the page is one of the usual papers.
const char* MediaName(int widthPoints, int heightPoints) {
    struct Media {
        int width, height;
        const char* name;
    };
    static const Media kMedia[] = {{595, 842, "iso_a4_210x297mm"},
                                   {612, 792, "na_letter_8.5x11in"},
                                   {612, 1008, "na_legal_8.5x14in"},
                                   {420, 595, "iso_a5_148x210mm"}};
    for (const Media& media : kMedia) {
        // One point of play either way absorbs the rounding from pixels to points: a page of 594 x
        // 843 points still counts as A4.
        if (std::abs(media.width - widthPoints) <= 1 && std::abs(media.height - heightPoints) <= 1)
            return media.name;
    }
    return "";
}

} // namespace

// On a one-bit page x = 10 is byte 1, shifted right by 5. The coordinates are not checked, so the
// caller keeps them inside the page.
bool PageImage::Black(int x, int y) const {
    const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * bytesPerRow;
    if (depth == 8)
        return row[x] < 128;
    return (row[x >> 3] >> (7 - (x & 7)) & 1) != 0;
}

// The device position matters only for grey pages, where it picks the place in the halftone
// screen.
bool PageImage::ScreenedBlack(int x, int y, int deviceX, int deviceY) const {
    if (depth != 8)
        return Black(x, y);
    return HalftoneBlack(rows[static_cast<std::size_t>(y) * bytesPerRow + x], deviceX, deviceY);
}

bool WritePng(const PageImage& page, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, so a failure in a later png call
    // ends in this branch. The null test comes first because info must exist for the calls that
    // follow.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width), static_cast<png_uint_32>(page.height),
                 page.depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PNG stores dots per metre: 600 dpi is 600 / 0.0254 = 23622.05, rounded to 23622.
    const auto perMetre = [](int dpi) { return static_cast<png_uint_32>(dpi / 0.0254 + 0.5); };
    png_set_pHYs(png, info, perMetre(page.resolution), perMetre(page.yResolution), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // A buffer of its own, because the page is const and one-bit rows have to be inverted on the
    // way out.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(page.bytesPerRow));
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* source = page.rows.data() + static_cast<std::size_t>(y) * page.bytesPerRow;
        // A one-bit grey PNG has 0 for black: the page's bits turned over.
        for (int i = 0; i < page.bytesPerRow; ++i)
            row[i] = page.depth == 1 ? static_cast<std::uint8_t>(~source[i]) : source[i];
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out a failed write of buffered data, which the closer would not report.
    return std::fflush(file.get()) == 0;
}

// Fills in the size, depth and rows and leaves the page's resolutions as they were. A file of
// another kind is refused before the page is changed.
bool ReadPng(const std::string& path, PageImage& page) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    // The loop below reads each row once, which suits only a PNG without interlacing.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY || (depth != 1 && depth != 8) ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    page.width = static_cast<int>(png_get_image_width(png, info));
    page.height = static_cast<int>(png_get_image_height(png, info));
    page.depth = depth;
    // One-bit rows are padded to whole bytes: 10 pixels take 2 bytes.
    page.bytesPerRow = depth == 1 ? (page.width + 7) / 8 : page.width;
    page.rows.assign(static_cast<std::size_t>(page.bytesPerRow) * page.height, 0);
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = page.rows.data() + static_cast<std::size_t>(y) * page.bytesPerRow;
        png_read_row(png, row, nullptr);
        // The page keeps 1 for black.
        for (int i = 0; depth == 1 && i < page.bytesPerRow; ++i)
            row[i] = static_cast<std::uint8_t>(~row[i]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// PBM also has 1 for black with the leftmost pixel in the highest bit, so the rows go out
// unchanged. P4 has no line for the greatest value, P5 needs one.
bool WritePnm(const PageImage& page, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << (page.depth == 1 ? "P4\n" : "P5\n") << page.width << " " << page.height << "\n"
        << (page.depth == 1 ? "" : "255\n");
    out.write(reinterpret_cast<const char*>(page.rows.data()),
              static_cast<std::streamsize>(page.rows.size()));
    return static_cast<bool>(out);
}

bool ReadPnm(const std::string& path, PageImage& page) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> page.width >> page.height;
    // The width and height are already stored in the page here, so a page must not be used after a
    // false result.
    if (!in || (magic != "P4" && magic != "P5") || page.width <= 0 || page.height <= 0)
        return false;
    page.depth = magic == "P4" ? 1 : 8;
    if (page.depth == 8) {
        int maximum = 0;
        in >> maximum;
    }
    // Exactly one whitespace character ends the header. Skipping more could swallow pixel bytes
    // that happen to look like whitespace.
    in.get();
    page.bytesPerRow = page.depth == 1 ? (page.width + 7) / 8 : page.width;
    page.rows.resize(static_cast<std::size_t>(page.bytesPerRow) * page.height);
    in.read(reinterpret_cast<char*>(page.rows.data()), static_cast<std::streamsize>(page.rows.size()));
    // A file with fewer bytes than the size calls for sets the stream's fail state and gives
    // false.
    return static_cast<bool>(in);
}

// Fields that are not set stay zero from the initial fill. Both resolutions must be above zero
// because the size in points is divided by them.
std::vector<std::uint8_t> PwgPageHeader(const PageImage& page) {
    std::vector<std::uint8_t> header(1796, 0);
    PutString(header, 0, "PwgRaster");
    PutU32(header, 276, static_cast<std::uint32_t>(page.resolution));
    PutU32(header, 280, static_cast<std::uint32_t>(page.yResolution));
    PutU32(header, 340, 1); // NumCopies
    // Pixels to points, rounded to nearest: 4960 pixels at 600 dpi give (357120 + 300) / 600 =
    // 595, the width of A4.
    const int widthPoints = (page.width * 72 + page.resolution / 2) / page.resolution;
    const int heightPoints = (page.height * 72 + page.yResolution / 2) / page.yResolution;
    PutU32(header, 352, static_cast<std::uint32_t>(widthPoints));
    PutU32(header, 356, static_cast<std::uint32_t>(heightPoints));
    PutU32(header, 372, static_cast<std::uint32_t>(page.width));
    PutU32(header, 376, static_cast<std::uint32_t>(page.height));
    PutU32(header, 384, static_cast<std::uint32_t>(page.depth)); // BitsPerColor
    PutU32(header, 388, static_cast<std::uint32_t>(page.depth)); // BitsPerPixel
    PutU32(header, 392, static_cast<std::uint32_t>(page.bytesPerRow));
    PutU32(header, 400, page.depth == 1 ? 3u : 18u); // ColorSpace: black or sgray
    PutU32(header, 420, 1);                          // NumColors
    PutU32(header, 456, 1);                          // CrossFeedTransform
    PutU32(header, 460, 1);                          // FeedTransform
    PutString(header, 1732, MediaName(widthPoints, heightPoints));
    return header;
}

// Each group of equal lines is one repeat byte followed by the line's coded bytes. A line AA AA AA
// 01 02 that occurs once becomes 00, then 02 AA for the run of three, then FF 01 02 for the two
// different bytes.
std::vector<std::uint8_t> EncodePwgRows(const PageImage& page) {
    std::vector<std::uint8_t> out;
    const int n = page.bytesPerRow;
    const auto rowAt = [&](int y) { return page.rows.data() + static_cast<std::size_t>(y) * n; };
    for (int y = 0; y < page.height;) {
        // Identical lines that follow go into the line's repeat count (up to 256 lines in all).
        int repeat = 1;
        while (y + repeat < page.height && repeat < 256 && std::memcmp(rowAt(y), rowAt(y + repeat), n) == 0)
            ++repeat;
        // The count is stored less one, so that 256 lines fit into a byte as 255.
        out.push_back(static_cast<std::uint8_t>(repeat - 1));
        const std::uint8_t* row = rowAt(y);
        for (int i = 0; i < n;) {
            int run = 1;
            // A run stops at 128 so that its code stays within 0 to 127; the codes from 129 up
            // mean literal bytes.
            while (i + run < n && run < 128 && row[i + run] == row[i])
                ++run;
            if (run >= 2) {
                out.push_back(static_cast<std::uint8_t>(run - 1));
                out.push_back(row[i]);
                i += run;
                continue;
            }
            int j = i;
            // The literal stretch ends before the next pair of equal bytes, which then starts a
            // run. It holds at least one byte, because a pair at i would have been taken as a run
            // above.
            while (j < n && j - i < 128 && !(j + 1 < n && row[j] == row[j + 1]))
                ++j;
            const int count = j - i;
            // A single byte is written as a run of one, since 257 - 1 would not fit into the code
            // byte. Counts of 2 to 128 give the codes 255 down to 129.
            if (count == 1) {
                out.push_back(0);
            } else {
                out.push_back(static_cast<std::uint8_t>(257 - count));
            }
            out.insert(out.end(), row + i, row + j);
            i = j;
        }
        y += repeat;
    }
    return out;
}

PwgWriter::~PwgWriter() {
    Close();
}

// Closes a file still open from before. The sync word is written once per file, ahead of its
// pages.
bool PwgWriter::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr && std::fwrite("RaS2", 1, 4, file_) == 4;
}

// Appends one header and its rows, so it can be called repeatedly between Open and Close to build
// a stream of several pages.
bool PwgWriter::WritePage(const PageImage& page) {
    if (file_ == nullptr)
        return false;
    const std::vector<std::uint8_t> header = PwgPageHeader(page);
    const std::vector<std::uint8_t> rows = EncodePwgRows(page);
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
           std::fwrite(rows.data(), 1, rows.size(), file_) == rows.size();
}

// Calling it with no file open succeeds. Clearing file_ keeps the destructor from closing the same
// file again, and the result of fclose shows whether the last buffered bytes were written.
bool PwgWriter::Close() {
    if (file_ == nullptr)
        return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

} // namespace driver
