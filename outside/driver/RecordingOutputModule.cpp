// The recording output module: logs each call, creates an output instance, hands out job objects and
// writes the data the drawing module sends through the rendering module to the job file.
#include "outside/driver/DriverControl.h"

#include "host/base/WinApi.h"

#include <string>

namespace {

using host::DWORD;
using host::LONG;
using host::ULONG_PTR;

// The module works with the addresses of these objects and does not read the member.
struct OutputInstance {
    int generation;
};
// There are two, so that recreating can hand out an address that differs from the old one.
// `current` is the index of the one handed out last.
OutputInstance instances[2];
int current = 0;
// Job objects of kinds 1 and 2: 16 bytes each, so that a module that reads them finds bytes.
host::BYTE objectK[16] = {'K'};
host::BYTE objectL[16] = {'L'};
// The answer for job object kind 10 unless a test configures another.
constexpr DWORD kDefaultJobValue = 0x00030001;

void* Pointer(DWORD value) {
    return reinterpret_cast<void*>(static_cast<ULONG_PTR>(value));
}

// Names the values this module handed out; shows the first bytes of any other block.
std::string Name(DWORD value) {
    // The module's own objects are recognised by address before any bytes are read. Both instances
    // show as "O", so the log does not tell which of the two was passed. Any other value must
    // point to at least 8 readable bytes.
    const void* p = Pointer(value);
    if (p == nullptr)
        return "null";
    if (p == &instances[0] || p == &instances[1])
        return "O";
    if (p == objectK)
        return "K";
    if (p == objectL)
        return "L";
    return "block" + driver::FormatBytes(p, 8);
}

// Looking up the result also counts the call, so each export must call this exactly once; a second
// call would shift the results configured by call number.
LONG Answer(const std::string& key, LONG usual) {
    const std::optional<LONG> configured = driver::ConfiguredResult(key, driver::CountCall(key));
    return configured ? *configured : usual;
}

void Log(const std::string& call, LONG result) {
    driver::LogLine("out " + call + " = " + std::to_string(result));
}

} // namespace

// `instance` is the address of the caller's variable, not a handle. It is written only when the
// result is not negative, so after a configured failure the caller's variable keeps its old value.
extern "C" LONG WINAPI Out10(DWORD instance, DWORD k, DWORD l) {
    const LONG result = Answer("out10", 0);
    Log("10 Create(&O, " + Name(k) + ", " + Name(l) + ")", result);
    if (result >= 0)
        *static_cast<void**>(Pointer(instance)) = &instances[current];
    return result;
}

// Nothing is freed, as the instances are static; a closed one can be handed out again by Out10.
extern "C" LONG WINAPI Out14(DWORD instance) {
    const LONG result = Answer("out14", 0);
    Log("14 Close(" + Name(instance) + ")", result);
    return result;
}

extern "C" LONG WINAPI Out11(DWORD instance, DWORD zero) {
    const LONG result = Answer("out11", 0);
    Log("11 PageStart(" + Name(instance) + ", " + driver::Signed(zero) + ")", result);
    return result;
}

extern "C" LONG WINAPI Out13(DWORD instance) {
    const LONG result = Answer("out13", 0);
    Log("13 PageEnd(" + Name(instance) + ")", result);
    return result;
}

// The drawing module's data: a1 points to a2 bytes; a3 and a4 are passed through.
extern "C" LONG WINAPI Out2000(DWORD instance, DWORD a1, DWORD a2, DWORD a3, DWORD a4) {
    const LONG result = Answer("out2000", 0);
    Log("2000 Data(" + Name(instance) + ", " + driver::FormatBytes(Pointer(a1), a2) + ", " +
            driver::Signed(a2) + ", " + driver::Signed(a3) + ", " + driver::Signed(a4) + ")",
        result);
    // Bytes reach the job file only when the call succeeds and there is a block. A configured
    // failure is therefore logged with its data but adds nothing to the file.
    if (result >= 0 && a1 != 0)
        driver::AppendJobData(Pointer(a1), a2);
    return result;
}

// Unlike the other functions here, the usual result is 1. The page block is logged as 12 shorts,
// so it must be at least 24 bytes long.
extern "C" LONG WINAPI Out2100(DWORD instance, DWORD pageBlock) {
    const LONG result = Answer("out2100", 1);
    Log("2100 PageSetup(" + Name(instance) + ", " + driver::FormatShorts(Pointer(pageBlock), 12) + ")",
        result);
    return result;
}

// The old handle is only logged; which instance comes next depends on `current` alone.
extern "C" LONG WINAPI Out2200(DWORD instance, DWORD k, DWORD l, DWORD old) {
    const LONG result = Answer("out2200", 0);
    Log("2200 Recreate(&O, " + Name(k) + ", " + Name(l) + ", " + Name(old) + ")", result);
    if (result >= 0) {
        // Switches between 0 and 1, so the new handle differs from the one handed out before.
        // After a failure neither the index nor the caller's variable changes.
        current = 1 - current;
        *static_cast<void**>(Pointer(instance)) = &instances[current];
    }
    return result;
}

extern "C" ULONG_PTR WINAPI Out100(DWORD kind, DWORD hostRecord, DWORD configPath, DWORD zero1, DWORD zero2,
                                   DWORD value) {
    const char* path = static_cast<const char*>(Pointer(configPath));
    const std::string call = "100 JobObject(" + std::to_string(kind) + ", " +
                             (hostRecord == 0 ? "null" : "host") + ", " +
                             (path == nullptr ? "null" : "config") + ", " + driver::Signed(zero1) + ", " +
                             driver::Signed(zero2) + ", " + driver::Hex(value) + ")";
    // Each kind has its own key and count, such as "out100.1" for kind 1, so a test can refuse one
    // kind and grant another.
    const std::string key = "out100." + std::to_string(kind);
    // Answer is not used here, because a configured value means different things by kind: for kind
    // 10 it is the result itself, for the others only a 0 matters and refuses the object. Kind 1
    // configured as 5 still gives K.
    const std::optional<LONG> configured = driver::ConfiguredResult(key, driver::CountCall(key));
    ULONG_PTR result = 0;
    std::string shown;
    if (kind == 10) {
        result = configured ? static_cast<ULONG_PTR>(*configured) : kDefaultJobValue;
        shown = driver::Hex(static_cast<DWORD>(result));
    } else if (configured && *configured == 0) {
        shown = "null";
    } else if (kind == 1 || kind == 2) {
        result = reinterpret_cast<ULONG_PTR>(kind == 1 ? objectK : objectL);
        shown = kind == 1 ? "K" : "L";
    } else {
        // Kinds other than 1, 2 and 10 have no object and give null.
        shown = "null";
    }
    // Written directly rather than through Log, which would print an address as a number; the name
    // stays the same in every run.
    driver::LogLine("out " + call + " = " + shown);
    return result;
}

// The job objects are static, so a release is only logged and they can be handed out again.
extern "C" LONG WINAPI Out101(DWORD kind, DWORD object) {
    const LONG result = Answer("out101", 0);
    Log("101 Release(" + std::to_string(kind) + ", " + Name(object) + ")", result);
    return result;
}
