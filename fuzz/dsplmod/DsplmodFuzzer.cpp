// Display-list playback through the 32-bit dsplmod: each input is one document of drawing commands (one
// byte picks the entry, its fields follow), handed over as the driver core hands them: every record,
// bitmap and glyph in a block of exactly the bytes its header describes (filled by repeating the
// input), and the host refusing what it could not hold. Sizes and counts take any 32-bit value, so that
// dimensions up to 2^31 and counts near 2^30 are reached. Checked: every entry answers 0 or 1, and the
// results the entries owe for sizes that do not fit.
#include "fuzz/support/FuzzSupport.h"
#include "host/base/WinApi.h"
#include "outside/driver/DriverCore.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/BitmapRows.h"
#include "render/dspl/RecordLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::BYTE;
using host::DWORD;
using host::LONG;

// The most bytes the host stand-in gives one block; larger ones it refuses.
constexpr std::size_t kMaxBlock = 1 << 20;

constexpr host::WORD kTypes[] = {1,  3,  4,  5,  6,   7,      18,     20, 22, 23,
                                 39, 72, 80, 81, 256, 0x4014, 0x4016, 2,  99};

std::unique_ptr<driver::DriverCore> core;

// A block of `size` bytes filled with the input's bytes over and over (zeros for an empty input).
std::vector<BYTE> Filled(std::size_t size, const std::uint8_t* data, std::size_t length) {
    std::vector<BYTE> block(size);
    for (std::size_t i = 0; i < size && length > 0; ++i)
        block[i] = data[i % length];
    return block;
}

class Document {
public:
    Document(const std::uint8_t* data, std::size_t size) : in_(data, size), data_(data), size_(size) {}

    void Play() {
        DsplHost& host = core->host();
        for (int commands = 0; commands < 64 && !in_.empty(); ++commands) {
            const LONG result = Command(host);
            FUZZ_CHECK(result == 0 || result == 1 || result == kRefusedByHost);
        }
    }

private:
    static constexpr LONG kRefusedByHost = -1;

    const DsplFunctionTable& Table() { return core->state()->table; }

    template <class T>
    T Take() {
        return in_.Take<T>();
    }
    std::vector<BYTE> Bytes(std::size_t count) {
        const std::string bytes = in_.Bytes(count);
        return {bytes.begin(), bytes.end()};
    }
    void Put(std::vector<BYTE>& out, DWORD value, int width) {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
    std::vector<BYTE> Values(int count, int width) {
        std::vector<BYTE> out;
        for (int i = 0; i < count; ++i)
            Put(out, width == 4 ? Take<DWORD>() : Take<host::WORD>(), width);
        return out;
    }

    LONG Command(DsplHost& host) {
        switch (Take<BYTE>() % 12) {
        case 0:
            return Record(host);
        case 1:
            return Pen(host);
        case 2:
            return Brush(host);
        case 3: {
            const BYTE mix[4] = {0, 0, Take<BYTE>(), Take<BYTE>()};
            return Table().setMix(&host, mix);
        }
        case 4: {
            const BYTE flags[4] = {0, Take<BYTE>(), 0, 0};
            return Take<BYTE>() % 2 == 0 ? Table().beginPath(&host, flags) : Table().endPath(&host, flags);
        }
        case 5: {
            std::vector<BYTE> clip = {0, Take<BYTE>(), 0, 0};
            const auto values = Values(4, (clip[1] & dspl::kRecordWide) != 0 ? 4 : 2);
            clip.insert(clip.end(), values.begin(), values.end());
            return Table().setClip(&host, clip.data());
        }
        case 6: {
            const bool wide = Take<BYTE>() % 2 == 0;
            std::vector<BYTE> rect = Values(4, wide ? 4 : 2);
            Put(rect, Take<DWORD>(), 4);
            return wide ? Table().fillRect(&host, 0, 0, rect.data(), 0)
                        : Table().fillRect16(&host, 0, 0, rect.data(), 0);
        }
        case 7: {
            const LONG point[2] = {Take<LONG>(), Take<LONG>()};
            return Table().moveOrigin(&host, point);
        }
        case 8:
            return Glyph(host);
        case 9:
            return Table().releaseGlyph(&host, Take<host::WORD>());
        case 10:
            return BitBlt(host);
        default: {
            const BYTE colour[4] = {0, Take<BYTE>(), Take<BYTE>(), Take<BYTE>()};
            return Table().setTextColor(&host, colour);
        }
        }
    }

    LONG Record(DsplHost& host) {
        const BYTE flags = Take<BYTE>();
        const host::WORD type = kTypes[Take<BYTE>() % std::size(kTypes)];
        const DWORD count = Take<DWORD>();
        BYTE header[8] = {0, flags};
        drvkeys::WriteAt<host::WORD>(header, 2, type);
        drvkeys::WriteAt<DWORD>(header, 4, count);
        // The host reads what the type and count need; polygon lists and span bands tell it in their data,
        // which it looks at through their first bytes.
        const bool sized = type == dspl::kSpanBands || type == dspl::kPolygonListWinding ||
                           type == dspl::kPolygonListAlternate;
        const std::vector<BYTE> probe = Filled(sized ? kMaxBlock / 16 : 0, data_, size_);
        const auto needed =
            dspl::RecordDataSize(flags, type, count, probe.data(), sized ? probe.size() : kMaxBlock);
        if (!needed)
            return kRefusedByHost;
        const std::vector<BYTE> data = Filled(*needed, data_, size_);
        const LONG result = Table().playRecord(&host, header, data.empty() ? nullptr : data.data());
        // A closed polygon sends its line count in 16 bits: more points than that must be refused.
        if ((type == dspl::kPolygonWinding || type == dspl::kPolygonAlternate) && count > 0x10000)
            FUZZ_CHECK(result == 0);
        return result;
    }

    LONG Pen(DsplHost& host) {
        std::vector<BYTE> pen = {0, 0};
        Put(pen, Take<host::WORD>(), 2); // style
        Put(pen, Take<host::WORD>(), 2); // miter limit
        Put(pen, Take<host::WORD>(), 2); // width
        Put(pen, Take<DWORD>(), 4);
        Put(pen, Take<DWORD>(), 4);
        const DWORD count = Take<DWORD>();
        Put(pen, count, 4);
        const std::uint64_t entries = 4ull * count;
        const bool userDashes = (drvkeys::ReadU16(pen.data(), 2) & 0x0F) == 7;
        if (userDashes && entries > SIZE_MAX - pen.size()) {
            // No host can hold so many entries (2^30 and more): the entry must refuse the count without
            // reading them; it is handed the entries the input has.
            const auto some = Bytes(64);
            pen.insert(pen.end(), some.begin(), some.end());
            const LONG result = Table().setPen(&host, pen.data());
            FUZZ_CHECK(result == 0);
            return result;
        }
        if (userDashes && entries > kMaxBlock)
            return kRefusedByHost;
        const auto dashes = Filled(userDashes ? entries : 0, data_, size_);
        pen.insert(pen.end(), dashes.begin(), dashes.end());
        return Table().setPen(&host, pen.data());
    }

    LONG Brush(DsplHost& host) {
        std::vector<BYTE> brush = {0, 0, Take<BYTE>(), Take<BYTE>()};
        Put(brush, Take<DWORD>(), 4);
        Put(brush, Take<DWORD>(), 4);
        const DWORD size = Take<host::WORD>();
        Put(brush, size, 4);
        const auto pattern = Bytes(size);
        brush.insert(brush.end(), pattern.begin(), pattern.end());
        brush.resize(16 + size, 0); // a pattern's bytes are all there
        return Table().setBrush(&host, brush.data());
    }

    LONG Glyph(DsplHost& host) {
        const bool wide = Take<BYTE>() % 2 == 0;
        const host::WORD number = Take<host::WORD>();
        const DWORD bytes = wide ? Take<DWORD>() : Take<host::WORD>();
        const LONG width = wide ? Take<LONG>() : Take<host::SHORT>();
        const LONG height = wide ? Take<LONG>() : Take<host::SHORT>();
        if (bytes > kMaxBlock)
            return kRefusedByHost;
        std::vector<BYTE> position = Values(4, 4);
        std::vector<BYTE> glyph;
        Put(glyph, number, 2);
        if (wide) {
            Put(glyph, 0, 2);
            Put(glyph, bytes, 4);
            Put(glyph, static_cast<DWORD>(width), 4);
            Put(glyph, static_cast<DWORD>(height), 4);
        } else {
            Put(glyph, bytes, 2);
            Put(glyph, static_cast<DWORD>(width), 2);
            Put(glyph, static_cast<DWORD>(height), 2);
        }
        const auto rows = Filled(bytes, data_, size_);
        glyph.insert(glyph.end(), rows.begin(), rows.end());
        const LONG result = wide ? Table().glyph(&host, position.data(), glyph.data())
                                 : Table().glyph16(&host, position.data(), glyph.data());
        // A glyph stored in a slot is sent with an 8-bit width and height: others must be refused.
        const bool stores = number != 0 && (number & 0x8000) == 0;
        if (stores && (width < 0 || width > 255 || height < 0 || height > 255))
            FUZZ_CHECK(result == 0);
        return result;
    }

    // A source or mask bitmap whose header comes from the input, in a block of the bytes it describes;
    // empty when the host would refuse it (or there is none).
    std::vector<BYTE> Bitmap() {
        if (Take<BYTE>() % 4 == 0)
            return {};
        std::vector<BYTE> header;
        Put(header, Take<BYTE>() % 5, 2);
        Put(header, Take<BYTE>() % 3, 2);
        for (int i = 0; i < 3; ++i)
            Put(header, Take<DWORD>(), 4);
        Put(header, Take<host::WORD>() % 1025, 4); // the palette's bytes
        Put(header, Take<DWORD>(), 4);
        const dspl::SourceBitmap b = dspl::ReadSourceBitmap(header.data());
        const std::uint64_t pixels =
            b.RunLength()
                ? b.runLengthSize
                : static_cast<std::uint64_t>(static_cast<DWORD>(b.stride)) * static_cast<DWORD>(b.height);
        const std::uint64_t size = dspl::kBitmapHeaderSize + std::uint64_t{b.pixelOffset} + pixels;
        if (size > kMaxBlock)
            return {};
        std::vector<BYTE> bitmap = Filled(static_cast<std::size_t>(size), data_, size_);
        std::copy(header.begin(), header.end(), bitmap.begin());
        if (!dspl::SourceBitmapFits(bitmap.data(), bitmap.size()))
            return {};
        return bitmap;
    }

    LONG BitBlt(DsplHost& host) {
        const bool wide = Take<BYTE>() % 2 == 0;
        const int width = wide ? 4 : 2;
        std::vector<BYTE> destination = {0, 0, Take<BYTE>(), Take<BYTE>()};
        const auto corners = Values(4, width);
        destination.insert(destination.end(), corners.begin(), corners.end());
        const auto sourceRect = Values(4, width);
        const auto maskOrigin = Values(2, width);
        const std::vector<BYTE> source = Bitmap();
        const std::vector<BYTE> mask = Bitmap();
        const void* s = source.empty() ? nullptr : source.data();
        const void* m = mask.empty() ? nullptr : mask.data();
        const LONG result =
            wide ? Table().bitBlt(&host, destination.data(), s, sourceRect.data(), m, maskOrigin.data())
                 : Table().bitBlt16(&host, destination.data(), s, sourceRect.data(), m, maskOrigin.data());
        // A run-length source whose decoded rows do not fit in the address space cannot be decoded.
        if (s != nullptr) {
            const dspl::SourceBitmap b = dspl::ReadSourceBitmap(s);
            const LONG x0 =
                wide ? drvkeys::ReadI32(sourceRect.data(), 0) : drvkeys::ReadI16(sourceRect.data(), 0);
            const LONG x1 =
                wide ? drvkeys::ReadI32(sourceRect.data(), 8) : drvkeys::ReadI16(sourceRect.data(), 4);
            const LONG y0 =
                wide ? drvkeys::ReadI32(sourceRect.data(), 4) : drvkeys::ReadI16(sourceRect.data(), 2);
            const LONG y1 =
                wide ? drvkeys::ReadI32(sourceRect.data(), 12) : drvkeys::ReadI16(sourceRect.data(), 6);
            const bool inside = x0 >= 0 && y0 >= 0 && x1 > x0 && y1 > y0 && x1 <= b.width && y1 <= b.height;
            if (b.RunLength() && inside && !dspl::BlockBytes(dspl::DecodedStride(b), b.height))
                FUZZ_CHECK(result == 0);
        }
        return result;
    }

    orbfuzz::InputReader in_;
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orbfuzz::PrivateRoot();
    unsetenv("ORB_DRIVER_LOG");
    unsetenv("ORB_FAIL_GLOBALALLOC");
    driver::JobDescription job = driver::DefaultJob(ORB_DRIVER_DIR "/FUZZDRAW.INI");
    driver::SetJobKey(job, "page-width", "300");
    driver::SetJobKey(job, "page-height", "400");
    // Every document loads and frees the drawing and output modules: one more reference each keeps them
    // mapped, and with them the coverage counters libFuzzer reads.
    for (const char* module : {"/FUZZDRAW.DLL", "/NULLOUT.DLL"}) {
        if (host::LoadLibraryA((std::string(ORB_DRIVER_DIR) + module).c_str()) == nullptr) {
            std::fprintf(stderr, "dsplmod fuzz target: %s cannot be loaded\n", module);
            std::abort();
        }
    }
    std::string error;
    core = driver::DriverCore::Load(job, error);
    if (!core) {
        std::fprintf(stderr, "dsplmod fuzz target: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The entries that take a rectangle answer 1 for none before they look at the host.
    FUZZ_CHECK(core->StartDoc() == 1);
    const DsplFunctionTable& table = core->state()->table;
    FUZZ_CHECK(table.fillRect(nullptr, 0, 0, nullptr, 0) == 1);
    FUZZ_CHECK(table.fillRect16(nullptr, 0, 0, nullptr, 0) == 1);
    host::DWORD bands[2] = {};
    if (size > 0 && data[0] % 2 == 1) // the document is played outside a page otherwise
        FUZZ_CHECK(core->StartPage(bands) == 1);
    Document(data, size).Play();
    core->EndDoc();
    return 0;
}
