// What a printer DC keeps besides the state of every DC (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"
#include "host/spooler/PrinterHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

struct PrinterDevice {
    std::string printer;
    int dpiX = 600;
    int dpiY = 600;
    int width = 0;  // device pixels
    int height = 0; // device pixels
    std::vector<BYTE> devMode;

    // The open document: the spooler's job and the PDF bytes so far.
    std::unique_ptr<PrinterHandle> spooler;
    DWORD job = 0;
    bool pageOpen = false;
    std::string pdf;

    ~PrinterDevice();
    // Drops the open document's job, if any.
    void DropJob();
};

// GetDeviceCaps for a printer DC.
int PrinterDeviceCaps(const DeviceContext& dc, int index);

} // namespace host
