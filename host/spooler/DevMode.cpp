// The printer's DEVMODEA: the driver's default, merging a caller's fields, and DocumentPropertiesA.
#include "host/spooler/DevMode.h"

#include "host/base/LastError.h"
#include "host/spooler/PrinterStore.h"
#include "host/spooler/Spooler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr LONG kFailed = -1;
// The oldest device mode a caller may hand in: the fields through dmCollate.
constexpr WORD kSmallestDevModeSize = offsetof(DEVMODEA, dmFormName);

// Asks GetPrinterA twice, first for the size and then for the data. An empty result means that
// either call failed, and DocumentPropertiesA takes it as failure.
std::string PrinterName(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterA(printer, 2, buffer.data(), needed, &needed))
        return {};
    return reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pPrinterName;
}

// What the driver starts a printer with.
std::vector<BYTE> DriverDefault(const std::string& printer) {
    // The vector starts zeroed, so dmDriverExtra is 0 and the fields not set below are 0 as well.
    std::vector<BYTE> bytes(sizeof(DEVMODEA));
    auto& dm = *reinterpret_cast<DEVMODEA*>(bytes.data());
    // Copies at most 31 bytes, so the 32nd stays zero and ends the name; a 40-character name keeps
    // its first 31.
    std::memcpy(dm.dmDeviceName, printer.c_str(), std::min<std::size_t>(printer.size(), CCHDEVICENAME - 1));
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEA);
    // These bits must match the fields filled in below; a field set without its bit would not
    // count as given.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 600;
    dm.dmYResolution = 600;
    dm.dmColor = DMCOLOR_MONOCHROME;
    return bytes;
}

// The length is tested first because dmSize and dmDriverExtra are read from the block itself. A
// block with 20 private bytes must be exactly 176 long. The copies in DocumentPropertiesA rely on
// this.
bool IsWholeDevMode(const std::vector<BYTE>& bytes) {
    if (bytes.size() < sizeof(DEVMODEA))
        return false;
    const auto& dm = *reinterpret_cast<const DEVMODEA*>(bytes.data());
    return dm.dmSize == sizeof(DEVMODEA) && bytes.size() == std::size_t{dm.dmSize} + dm.dmDriverExtra;
}

std::vector<BYTE> CurrentDevMode(const std::string& printer) {
    std::vector<BYTE> stored = ReadPrinterBinary(printer, kDefaultDevModeValue);
    return IsWholeDevMode(stored) ? stored : DriverDefault(printer);
}

// Copies the public fields `in` marks, for as much of them as its dmSize holds.
void MergeFields(DEVMODEA& to, const DEVMODEA& in) {
    struct Field {
        DWORD bit;
        std::size_t offset;
        std::size_t size;
    };
    static constexpr Field kFields[] = {
        {DM_ORIENTATION, offsetof(DEVMODEA, dmOrientation), sizeof(SHORT)},
        {DM_PAPERSIZE, offsetof(DEVMODEA, dmPaperSize), sizeof(SHORT)},
        {DM_PAPERLENGTH, offsetof(DEVMODEA, dmPaperLength), sizeof(SHORT)},
        {DM_PAPERWIDTH, offsetof(DEVMODEA, dmPaperWidth), sizeof(SHORT)},
        {DM_SCALE, offsetof(DEVMODEA, dmScale), sizeof(SHORT)},
        {DM_COPIES, offsetof(DEVMODEA, dmCopies), sizeof(SHORT)},
        {DM_DEFAULTSOURCE, offsetof(DEVMODEA, dmDefaultSource), sizeof(SHORT)},
        {DM_PRINTQUALITY, offsetof(DEVMODEA, dmPrintQuality), sizeof(SHORT)},
        {DM_COLOR, offsetof(DEVMODEA, dmColor), sizeof(SHORT)},
        {DM_DUPLEX, offsetof(DEVMODEA, dmDuplex), sizeof(SHORT)},
        {DM_YRESOLUTION, offsetof(DEVMODEA, dmYResolution), sizeof(SHORT)},
        {DM_TTOPTION, offsetof(DEVMODEA, dmTTOption), sizeof(SHORT)},
        {DM_COLLATE, offsetof(DEVMODEA, dmCollate), sizeof(SHORT)},
        {DM_FORMNAME, offsetof(DEVMODEA, dmFormName), CCHFORMNAME},
    };
    auto* target = reinterpret_cast<BYTE*>(&to);
    const auto* source = reinterpret_cast<const BYTE*>(&in);
    for (const Field& f : kFields) {
        // A field must lie wholly inside the caller's dmSize. With dmSize 70, dmCollate ends at 70
        // and is copied, while dmFormName would end at 102 and is skipped even if marked.
        if ((in.dmFields & f.bit) == 0 || f.offset + f.size > in.dmSize)
            continue;
        std::memcpy(target + f.offset, source + f.offset, f.size);
        // Bits are only added, so fields the printer already had stay marked.
        to.dmFields |= f.bit;
    }
}

} // namespace

LONG DocumentPropertiesA(HWND, HANDLE printer, LPSTR, DEVMODEA* out, DEVMODEA* in, DWORD mode) {
    const std::string name = PrinterName(printer);
    if (name.empty())
        return kFailed;
    std::vector<BYTE> current = CurrentDevMode(name);
    // Answered before either buffer is looked at, so both may be null; the default block gives
    // 156.
    if (mode == 0)
        return static_cast<LONG>(current.size());
    if ((mode & DM_IN_BUFFER) && in != nullptr) {
        // Must come before the merge: dmSize bounds the fields read and is also the offset of the
        // caller's private part.
        if (in->dmSize < kSmallestDevModeSize || in->dmSize > sizeof(DEVMODEA)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return kFailed;
        }
        auto& merged = *reinterpret_cast<DEVMODEA*>(current.data());
        MergeFields(merged, *in);
        // The private part belongs to this driver: as much of it as both blocks hold.
        const std::size_t extra = std::min<std::size_t>(in->dmDriverExtra, merged.dmDriverExtra);
        // The two private parts may start at different offsets. With an input dmSize of 70 and 16
        // private bytes, against 8 of the printer's, 8 bytes go from offset 70 to offset 156. The
        // printer's own sizes do not change.
        std::memcpy(current.data() + merged.dmSize, reinterpret_cast<const BYTE*>(in) + in->dmSize, extra);
        // Storing comes before the output copy, so a failed write leaves `out` untouched.
        if ((mode & DM_UPDATE) && !WritePrinterBinary(name, kDefaultDevModeValue, current))
            return kFailed;
    }
    if (mode & DM_OUT_BUFFER) {
        if (out == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return kFailed;
        }
        // The input was already merged into `current`, so `in` and `out` may be the same block.
        std::memcpy(out, current.data(), current.size());
    }
    return 1; // IDOK
}

} // namespace host
