// One document printed on a test's IPP printer (testing/IppEvePrinter.h), for the driver tests whose pages
// end on a real printer.
#pragma once

#include "testing/IppEvePrinter.h"

#include <optional>
#include <string>

namespace orbtest {

// Sends `document` in `format` as one Print-Job, waits until the printer ends the job, and answers the
// file it kept; nullopt, with what went wrong in `error`, when the job is refused or does not complete.
std::optional<std::string> PrintAndKeep(const IppEvePrinter& printer, const std::string& document,
                                        const std::string& format, std::string& error);

} // namespace orbtest
