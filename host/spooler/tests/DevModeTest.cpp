// Tests of device modes: the driver's default, merging marked fields and the private part, bad arguments.
#include "host/spooler/DevMode.h"

#include "host/spooler/PrinterHandle.h"
#include "host/spooler/PrinterStore.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace host {
namespace {

// Gives each test a fresh root with one printer and an open handle to it. Stored modes are written
// straight to the printer's settings, so the tests can compare what DocumentPropertiesA answers
// with known bytes.
class DevModeTest : public ::testing::Test {
protected:
    static bool AddPrinter() {
        PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<LPSTR>("Sheet Printer");
        info.pPortName = const_cast<LPSTR>("SIM1:");
        info.pDriverName = const_cast<LPSTR>("Demo Driver");
        return ClosePrinter(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    }

    // The printer's device mode through the size query and DM_OUT_BUFFER.
    std::vector<BYTE> Current(HANDLE printer) {
        // Mode 0 without buffers answers the size in bytes, private part included, which is why
        // the buffer cannot simply be one DEVMODEA.
        LONG size = DocumentPropertiesA(nullptr, printer, nullptr, nullptr, nullptr, 0);
        EXPECT_GE(size, static_cast<LONG>(sizeof(DEVMODEA)));
        std::vector<BYTE> bytes(static_cast<std::size_t>(size));
        EXPECT_EQ(DocumentPropertiesA(nullptr, printer, nullptr, Mode(bytes), nullptr, DM_OUT_BUFFER), 1);
        return bytes;
    }
    // The vector must hold at least sizeof(DEVMODEA) bytes; the cast checks nothing.
    static DEVMODEA* Mode(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEA*>(bytes.data()); }

    // Stores a device mode with a private part of `extra` bytes counting up from 1.
    void StoreWithPrivatePart(WORD extra) {
        // The private part lies directly behind the public structure, at offset dmSize, and
        // dmDriverExtra gives its length.
        std::vector<BYTE> bytes(sizeof(DEVMODEA) + extra);
        DEVMODEA& dm = *Mode(bytes);
        dm.dmSize = sizeof(DEVMODEA);
        dm.dmDriverExtra = extra;
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
        dm.dmOrientation = DMORIENT_LANDSCAPE;
        dm.dmPaperSize = DMPAPER_A5;
        dm.dmPrintQuality = 300;
        for (WORD i = 0; i < extra; ++i)
            bytes[sizeof(DEVMODEA) + i] = static_cast<BYTE>(i + 1);
        // Goes past DocumentPropertiesA, so the handle opened earlier has to pick up the stored
        // value at its next query.
        ASSERT_TRUE(WritePrinterBinary("Sheet Printer", kDefaultDevModeValue, bytes));
    }

    // Declaration order is initialization order and matters here: the root must exist before
    // AddPrinter stores the printer, and the printer before the handle opens it.
    orbtest::TempRoot root;
    bool added = AddPrinter();
    PrinterHandle printer{"Sheet Printer"};
};

TEST_F(DevModeTest, WithoutAStoredModeTheDriverDefaultIsA4PortraitAt600Dpi) {
    std::vector<BYTE> bytes = Current(printer.get());
    // Exactly the public structure: the default has no private part.
    ASSERT_EQ(bytes.size(), sizeof(DEVMODEA));
    const DEVMODEA& dm = *Mode(bytes);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Sheet Printer");
    EXPECT_EQ(dm.dmSize, sizeof(DEVMODEA));
    EXPECT_EQ(dm.dmDriverExtra, 0);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmCopies, 1);
    EXPECT_EQ(dm.dmPrintQuality, 600);
    EXPECT_EQ(dm.dmYResolution, 600);
    EXPECT_TRUE(dm.dmFields & DM_PRINTQUALITY);
}

TEST_F(DevModeTest, MergeTakesTheMarkedFieldsAndThePrivatePartBothHold) {
    StoreWithPrivatePart(16);
    std::vector<BYTE> first = Current(printer.get());
    ASSERT_EQ(first.size(), sizeof(DEVMODEA) + 16);
    DEVMODEA& in = *Mode(first);
    EXPECT_EQ(in.dmPrintQuality, 300);
    in.dmFields = DM_ORIENTATION | DM_COPIES; // paper size changed but not marked: not taken
    in.dmOrientation = DMORIENT_PORTRAIT;
    in.dmCopies = 3;
    in.dmPaperSize = DMPAPER_LETTER;
    in.dmDriverExtra = 8; // only its first 8 private bytes
    // All 16 bytes are overwritten although only 8 are offered, so a merge that copied too many
    // would show.
    std::memset(first.data() + sizeof(DEVMODEA), 0xEE, 16);

    std::vector<BYTE> second(first.size());
    ASSERT_EQ(
        DocumentPropertiesA(nullptr, printer.get(), nullptr, Mode(second), &in, DM_IN_BUFFER | DM_OUT_BUFFER),
        1);
    const DEVMODEA& out = *Mode(second);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.dmCopies, 3);
    // The stored A5 stays: the input says Letter, but DM_PAPERSIZE is not marked.
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(out.dmPrintQuality, 300);
    // The shorter input does not shrink the private part. Index 7 is the last byte taken from the
    // input; index 8 keeps its stored value, 8 + 1 = 9.
    EXPECT_EQ(out.dmDriverExtra, 16);
    EXPECT_EQ(second[sizeof(DEVMODEA) + 7], 0xEE);
    EXPECT_EQ(second[sizeof(DEVMODEA) + 8], 9);
    // Without DM_UPDATE the printer keeps its own.
    std::vector<BYTE> kept = Current(printer.get());
    EXPECT_EQ(Mode(kept)->dmOrientation, DMORIENT_LANDSCAPE);

    // DM_UPDATE stores the merged mode and needs no output buffer.
    ASSERT_EQ(DocumentPropertiesA(nullptr, printer.get(), nullptr, nullptr, &in, DM_IN_BUFFER | DM_UPDATE),
              1);
    kept = Current(printer.get());
    EXPECT_EQ(Mode(kept)->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(Mode(kept)->dmCopies, 3);
}

TEST_F(DevModeTest, BadArgumentsAnswerNegative) {
    std::vector<BYTE> bytes = Current(printer.get());
    Mode(bytes)->dmSize = 12; // no device mode is that small
    std::vector<BYTE> out(bytes.size());
    EXPECT_LT(DocumentPropertiesA(nullptr, printer.get(), nullptr, Mode(out), Mode(bytes),
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              0);
    // DM_OUT_BUFFER without a buffer to fill is an error, not a size query.
    EXPECT_LT(DocumentPropertiesA(nullptr, printer.get(), nullptr, nullptr, nullptr, DM_OUT_BUFFER), 0);
    // A null printer fails even when only the size is asked for.
    EXPECT_LT(DocumentPropertiesA(nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    // A stored value that is no whole device mode is not used.
    ASSERT_TRUE(WritePrinterBinary("Sheet Printer", kDefaultDevModeValue, std::vector<BYTE>(40, 0xFF)));
    EXPECT_EQ(DocumentPropertiesA(nullptr, printer.get(), nullptr, nullptr, nullptr, 0),
              static_cast<LONG>(sizeof(DEVMODEA)));
}

} // namespace
} // namespace host
