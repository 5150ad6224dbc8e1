// What the stand-in driver modules share: their settings and the call log that tests compare.
//
// Settings come from the environment, read on every call so that one test can change them between
// documents:
//   ORB_DRIVER_LOG      file the modules append one line per call to (none: no log)
//   ORB_DRIVER_JOB      file the output module appends the job data to (none: the data is dropped)
//   ORB_DRIVER_RESULTS  results to answer instead of the usual ones, comma separated: KEY=VALUE or
//                       KEY@N=VALUE (only the N-th call, counted from 1: for the drawing module since
//                       its instance was created, for the output module since it was loaded). Keys are the
//                       drawing ordinals
//                       ("1000", "1703"), the output ordinals with "out" ("out10", "out2100") and, for
//                       output function 100, its kind ("out100.1", "out100.10"). Values are decimal or
//                       0x hexadecimal, negative allowed.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace driver {

// The result configured for the `callNumber`-th call (from 1) of `key`, if any.
std::optional<host::LONG> ConfiguredResult(std::string_view key, unsigned callNumber);

// The next call number of `key` in this module (a per-module counter).
unsigned CountCall(const std::string& key);
// Starts every count of this module again.
void ResetCallCounts();

// Appends `line` and a newline to the call log.
void LogLine(const std::string& line);

// Appends bytes to the job file.
void AppendJobData(const void* data, std::size_t size);

// "[01 02 ff]" for the bytes of a block; "null" for none. At most `limit` bytes, then "...".
std::string FormatBytes(const void* data, std::size_t size, std::size_t limit = 64);

// "{1, -2, 3}" for 32-bit values; "null" for none.
std::string FormatLongs(const void* data, std::size_t count);

// "{1, -2, 3}" for 16-bit values; "null" for none.
std::string FormatShorts(const void* data, std::size_t count);

// "(1,2) (3,4)" for points of two 32-bit or two 16-bit values; "null" for none.
std::string FormatPoints(const void* data, std::size_t count, bool wide);

// Decimal for a 32-bit argument taken as signed.
std::string Signed(host::DWORD value);
// "0x1a2b" for an argument taken as bits.
std::string Hex(host::DWORD value);

} // namespace driver
