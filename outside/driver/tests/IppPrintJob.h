// One document printed on a test's IPP printer (testing/IppEvePrinter.h), and the raster pages it kept
// read back with libcups, for the driver tests whose pages end on a real printer.
#pragma once

#include "testing/IppEvePrinter.h"

#include <cups/raster.h>

#include <optional>
#include <string>

namespace orbtest {

// A PWG (or CUPS) raster stream opened for reading; raster is null when it cannot be.
struct RasterFile {
    explicit RasterFile(const std::string& path);
    ~RasterFile();
    RasterFile(const RasterFile&) = delete;
    RasterFile& operator=(const RasterFile&) = delete;
    int fd;
    cups_raster_t* raster = nullptr;
};

// Sends `document` in `format` as one Print-Job, waits until the printer ends the job, and answers the
// file it kept; nullopt, with what went wrong in `error`, when the job is refused or does not complete.
std::optional<std::string> PrintAndKeep(const IppEvePrinter& printer, const std::string& document,
                                        const std::string& format, std::string& error);

} // namespace orbtest
