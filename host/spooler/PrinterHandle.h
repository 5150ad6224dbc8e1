// Scoped ownership of one open printer, for host and system code alike.
#pragma once

#include "host/spooler/Spooler.h"

namespace host {

// Opens the printer with OpenPrinterA and closes it with ClosePrinter; get() is null when it did not open
// (GetLastError() says why).
class PrinterHandle {
public:
    explicit PrinterHandle(LPCSTR name, const PRINTER_DEFAULTSA* defaults = nullptr) {
        if (!OpenPrinterA(name, &handle_, defaults))
            handle_ = nullptr;
    }
    ~PrinterHandle() {
        if (handle_ != nullptr)
            ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

} // namespace host
