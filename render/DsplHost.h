// The driver core's record of one job, as far as the rendering module reads and writes it. The core
// addresses these fields at fixed byte offsets, so the layout is an interface of the 32-bit module.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>

struct DsplState;

// Bits of `modelInfoName`.
inline constexpr host::WORD kHostNoJobObjects = 0x4000; // the output module is not asked for job objects
// Bits of `pageOptions`.
inline constexpr host::BYTE kHostNoPaperSubstitution = 0x01;
inline constexpr host::BYTE kHostTrackOrientation = 0x04;
inline constexpr host::BYTE kHostTurn = 0x10;
// Bits of `renderOptions`.
inline constexpr host::BYTE kHostFlagA = 0x08;
inline constexpr host::BYTE kHostFlagB = 0x10;
inline constexpr host::BYTE kHostFirstParamList = 0x20;
inline constexpr host::BYTE kHostIgnoreParamIndex = 0x40;
inline constexpr host::BYTE kHostWidenThinLines = 0x80;
// Bits of `modeBits` and `dashOptions`.
inline constexpr host::DWORD kHostModeBit = 0x80000;
inline constexpr host::DWORD kHostAlternateDashes = 0x02;

inline constexpr host::SHORT kPortrait = 1;

struct DsplHost {
    host::WORD modelInfoName;     // 0: name of the ModelInfo resource, with kHostNoJobObjects
    host::WORD rotation;          // 2: initial rotation flag
    host::BYTE unused4[8];        //
    host::LONG pageWidth;         // 12: device pixels, portrait sense
    host::LONG pageHeight;        // 16
    host::BYTE unused20[16];      //
    host::SHORT orientation;      // 36: 1 portrait, other landscape
    host::SHORT paperSize;        // 38
    host::BYTE unused40[16];      //
    char configPath[596];         // 56: the driver configuration file
    host::WORD xResolution;       // 652: dots per inch
    host::WORD yResolution;       // 654
    host::BYTE unused656[2];      //
    host::BYTE pageOptions;       // 658
    host::BYTE unused659[63];     //
    host::WORD paramIndex;        // 722: record index in the rendering parameters
    host::WORD toneLevel;         // 724: 1 to 5
    host::BYTE unused726[52];     //
    host::BYTE renderOptions;     // 778
    host::BYTE unused779[385];    //
    host::DWORD modeBits;         // 1164
    host::BYTE unused1168[76];    //
    host::DWORD dashOptions;      // 1244
    host::BYTE unused1248[64];    //
    host::DWORD outputValue;      // 1312: passed to output function 100
    host::BYTE unused1316[4];     //
    host::HMODULE resourceModule; // 1320: holds ModelInfo, PaperSizeTable, RenderParams
    host::BYTE unused1324[12];    //
    DsplState* state;             // 1336: written by DsplStartDoc, cleared when the block is freed
};

// The module is 32-bit: these hold where it is built.
static_assert(offsetof(DsplHost, rotation) == 2);
static_assert(offsetof(DsplHost, pageWidth) == 12);
static_assert(offsetof(DsplHost, pageHeight) == 16);
static_assert(offsetof(DsplHost, orientation) == 36);
static_assert(offsetof(DsplHost, paperSize) == 38);
static_assert(offsetof(DsplHost, configPath) == 56);
static_assert(offsetof(DsplHost, xResolution) == 652);
static_assert(offsetof(DsplHost, yResolution) == 654);
static_assert(offsetof(DsplHost, pageOptions) == 658);
static_assert(offsetof(DsplHost, paramIndex) == 722);
static_assert(offsetof(DsplHost, toneLevel) == 724);
static_assert(offsetof(DsplHost, renderOptions) == 778);
static_assert(offsetof(DsplHost, modeBits) == 1164);
static_assert(offsetof(DsplHost, dashOptions) == 1244);
static_assert(offsetof(DsplHost, outputValue) == 1312);
static_assert(offsetof(DsplHost, resourceModule) == 1320);
static_assert(offsetof(DsplHost, state) == 1336);
static_assert(sizeof(DsplHost) == 1340);
