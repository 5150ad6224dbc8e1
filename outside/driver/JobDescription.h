// The job a driver core stand-in renders: the fields of its host record and where the driver lives.
//
// Text form, one "key = value" per line, '#' starts a comment; numbers are decimal or 0x hexadecimal:
//   config          the driver configuration file (relative to the job file's folder)
//   dsplmod         the rendering module's file (default DSPLMOD.DLL beside the configuration file)
//   resources       the driver resource module (default ORBRES.DLL beside the configuration file)
//   model-info      host offset 0: name of the ModelInfo resource (with bit 0x4000)
//   rotation        offset 2          page-width / page-height   offsets 12, 16
//   orientation     offset 36         paper                      offset 38
//   x-resolution    offset 652        y-resolution               offset 654
//   page-options    offset 658        param-index                offset 722
//   tone-level      offset 724        render-options             offset 778
//   mode-bits       offset 1164       dash-options               offset 1244
//   output-value    offset 1312
//   output-format   png, pbm or pwg: the page output module's format, as output value 1, 2 or 3
#pragma once

#include "render/DsplHost.h"

#include <optional>
#include <string>
#include <string_view>

namespace driver {

struct JobDescription {
    std::string configPath;
    std::string dsplmodPath;
    std::string resourcePath;
    DsplHost host{}; // every field but configPath, resourceModule and state
};

// A job of A4 portrait at 600 dpi on model 1, with the given configuration file.
JobDescription DefaultJob(const std::string& configPath);

// Sets one key of the text form; false for an unknown key or a value that is no number.
bool SetJobKey(JobDescription& job, std::string_view key, std::string_view value);

// Parses the text form over the defaults; relative paths are taken from `folder`. On failure nullopt,
// with "line N: what" in `error`.
std::optional<JobDescription> ParseJobDescription(std::string_view text, const std::string& folder,
                                                  std::string& error);

} // namespace driver
