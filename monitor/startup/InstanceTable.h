// The instance table shared by all running copies of orbmon: who shows a window for which printer
// and user, and the requests to close them.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <cstdint>

inline constexpr const char* kInstanceTableName = "OrbV3MapFile_Page_01";
// The named mutex our copies hold around every change of the table.
inline constexpr const char* kInstanceTableLockName = "OrbV3MapFile_Page_01_Lock";
inline constexpr int kInstancePositions = 64;

// One position of the table, as every copy reads and writes it.
struct InstanceRecord {
    char keyName[320]; // the printer name, or the port name when there is none; first byte 0 = free,
                       // 0xFF = the end marker
    char portName[320];
    char userName[260];
    std::uint32_t reserved;
    std::uint32_t statusWindow; // kinds 1 and 2
    std::uint32_t prefsWindow;  // kind 0
    std::uint32_t kind3Window;
    std::uint32_t kind5Window;
};
static_assert(offsetof(InstanceRecord, portName) == 320);
static_assert(offsetof(InstanceRecord, userName) == 640);
static_assert(offsetof(InstanceRecord, reserved) == 900);
static_assert(offsetof(InstanceRecord, statusWindow) == 904);
static_assert(offsetof(InstanceRecord, prefsWindow) == 908);
static_assert(offsetof(InstanceRecord, kind3Window) == 912);
static_assert(offsetof(InstanceRecord, kind5Window) == 916);
static_assert(sizeof(InstanceRecord) == 920);

inline constexpr host::DWORD kInstanceTableSize = kInstancePositions * sizeof(InstanceRecord); // 58880

// Results of RegisterInstance.
inline constexpr int kInstanceRegistered = 0;
inline constexpr int kInstanceAlreadyShown = 1; // a live window of the kind is registered
inline constexpr int kInstanceTableFull = 2;    // or a part cannot be mapped
inline constexpr int kInstanceNoTable = 3;      // the table cannot be created

// Registers window (0: a probe) for the printer and user under kind (0 preferences, 1 and 2 status
// window, 3, 5). The caller keeps *table open while the registration should last.
int RegisterInstance(const char* printer, const char* port, const char* user, int kind, host::HWND window,
                     host::HWND* existing, host::HANDLE* table);
// Clears the kind's slot of the record; frees the record when no other slot is in use.
void ReleaseInstance(host::HANDLE table, const char* printer, const char* port, const char* user, int kind);
// The same, only while the slot still holds `window` (0 for a probe): a copy that registered its window
// into the record since then keeps its registration.
void ReleaseInstance(host::HANDLE table, const char* printer, const char* port, const char* user, int kind,
                     host::HWND window);
// Asks the windows registered under either name (either may be empty) to close, waiting for each.
void CloseInstancesByName(const char* name, const char* secondName);
// Asks every registered window to close.
void CloseAllInstances();
// Asks the window named in the "N_ORBS_" mapping of another program to close: 1 when one was asked.
int CloseMappedWindow(const char* printer, const char* port);
// Closes every top-level window of the class, waiting for each to go (at most a bounded time per
// window that does not close). Answers 1.
int CloseWindowsOfClass(const char* className);
// The sleep between looks for a window that was asked to close, 500 ms (20 looks); tests shorten it so
// that a window which ignores WM_CLOSE is given up in moments, not ten seconds.
void SetCloseWaitStep(host::DWORD milliseconds);
