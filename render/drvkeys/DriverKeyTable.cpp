// The names of the driver configuration file's numbered keys, by number.
#include "render/drvkeys/DriverKeyTable.h"

#include <array>

namespace drvkeys {

namespace {

// Index = key number. The gaps are numbers the driver no longer uses; the names, misspellings included,
// are what the driver's installer writes.
constexpr std::array<const char*, kLastDriverKey + 1> kKeyNames = {
    nullptr,                // 0
    "SplResourceModule",    // 1
    "UserIFModule",         // 2
    nullptr,                // 3
    nullptr,                // 4
    nullptr,                // 5
    "CompressModule",       // 6
    "OutputModule",         // 7
    nullptr,                // 8
    nullptr,                // 9
    "OutputModule95",       // 10
    "NjlGenModule",         // 11
    "PtnGenModule",         // 12
    "NameDBModuleP",        // 13
    "NameDBModuleI",        // 14
    nullptr,                // 15
    "DrvPageModule",        // 16
    "PrnPageModule",        // 17
    nullptr,                // 18
    "CMTableData",          // 19
    "ColorTransModule",     // 20
    "PrnMonoModule",        // 21
    "DrvMonoModule",        // 22
    nullptr,                // 23
    "Form3Module",          // 24
    "HelpFile",             // 25
    "HelpFileS",            // 26
    "IMMDModule",           // 27
    "JobConModule",         // 28
    "CfgFileI",             // 29
    "DatFileI",             // 30
    "UcfFileI",             // 31
    "WatFileI",             // 32
    "ReplayModuleI",        // 33
    "OutputModuleI",        // 34
    "UIModuleI",            // 35
    "UIRESModuleI",         // 36
    "UIRES2ModuleI",        // 37
    "UtilModuleI",          // 38
    "DispMsgModule",        // 39
    "PrnInfoModuleI",       // 40
    "PrnInfo2ModuleI",      // 41
    "PrnModelIDI",          // 42
    "UMDModule",            // 43
    "LangIDI",              // 44
    "ORBModuleI",           // 45
    "ORB2ModuleI",          // 46
    "ModelNameI",           // 47
    "ICMCheckSumI",         // 48
    "ProgressMeterI",       // 49
    "ExeNameI",             // 50
    "ManualSetData",        // 51
    "StampMarkData",        // 52
    "MNLFile",              // 53
    "ORBFile",              // 54
    "TagData",              // 55
    "RAWHandlerModule",     // 56
    "PrePrnI",              // 57
    "PreviewUII",           // 58
    "PrePrnJobConI",        // 59
    "PrePrnUMRI",           // 60
    "PrePrnIMMDI",          // 61
    "PrePrnOutputI",        // 62
    nullptr,                // 63
    nullptr,                // 64
    "MWModule",             // 65
    "HalftoneEngineModule", // 66
    "OutPutResource",       // 67
    "WaterMarkDialog",      // 68
    "InkDispControl",       // 69
    "OutPutResouceNum",     // 70
    "PreviewUI2I",          // 71
    "InfFileNameI",         // 72
    "ORB3ModuleI",          // 73
    "NVWSRUN",              // 74
    "NVWSENV",              // 75
    "NVWORBS",              // 76
    "NVWSRCV",              // 77
    nullptr,                // 78
    "UMDModule95",          // 79
    "FreePaperData",        // 80
    "FRPFile",              // 81
    "UserIFModuleHighEnd",  // 82
    "UMDModuleNT4",         // 83
    nullptr,                // 84
    "StampResourceModule",  // 85
    "StampMarkDll",         // 86
    "IMMDMonoModule",       // 87
    "NameDBModuleMonoP",    // 88
    "OutputModuleI_QSCP3",  // 89
    nullptr,                // 90
    nullptr,                // 91
    nullptr,                // 92
    "EventLogI",            // 93
    "StampSpec",            // 94
    "ORB3Module",           // 95
    "LocalizeFileI",        // 96
    "RLInstI",              // 97
    "RLDatI",               // 98
    nullptr,                // 99
    "TWPLPTI",              // 100
    "TWPrflI",              // 101
    "TWAPII",               // 102
    "TWPShareI",            // 103
    "TWPRelayI",            // 104
    "TWAPIX",               // 105
    "D4PacketI",            // 106
    "DevIDNCT",             // 107
    "StatusNCT",            // 108
    "TWRcvCTO",             // 109
};

} // namespace

// Maps a key number straight to its slot in the table, without a search. The result points to a
// string literal, so it stays valid for the whole run and must not be freed or changed. Callers
// have to test for null before using it: ReadDriverKey does so before its profile call, because a
// null key name makes GetPrivateProfileStringA list the key names of the section instead of
// reading one value.
const char* DriverKeyName(host::WORD number) {
    // The table has kLastDriverKey + 1 entries, so 109 is the last valid index and 110 is turned
    // away here. The test is needed because operator[] of std::array does no range check of its
    // own. WORD is unsigned, so no lower limit has to be tested.
    if (number > kLastDriverKey)
        return nullptr;
    // The position in the table is the key number; the numbers beside the entries are only
    // comments. Adding or removing a line in the middle would shift each later name, so an unused
    // number has to keep its nullptr. Number 34 gives "OutputModuleI", which is what
    // kOutputModuleI stands for, and number 3 gives null from its empty slot.
    return kKeyNames[number];
}

} // namespace drvkeys
