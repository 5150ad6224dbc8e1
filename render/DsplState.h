// The rendering state block of one document: 764 bytes, zero-filled at allocation, whose first 24 words
// are the function table through which the driver core drives the document. The core reads and writes
// fields at fixed byte offsets, so the layout is an interface of the 32-bit module.
#pragma once

#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"
#include "host/base/module/Module.h"

#include <cstddef>

// Declared but not defined here: the table below needs only pointers to it, which an incomplete
// type allows.
struct DsplHost;

// The function table the driver core calls; every entry answers 1 for success and 0 for failure.
struct DsplFunctionTable {
    // An entry's position is its contract: entry n sits at byte 4 * n, so endPage (4) is at 16 and
    // resetDoc (23) at 92. Inserting, removing or reordering entries makes the core call the wrong
    // function. WINAPI matters as much, because under this convention the called function removes
    // its own arguments from the stack.
    host::LONG(WINAPI* startDoc)(DsplHost* host);                                    // 0
    host::LONG(WINAPI* closeDoc)(DsplHost* host);                                    // 1
    host::LONG(WINAPI* endDoc)(DsplHost* host);                                      // 2
    host::LONG(WINAPI* startPage)(DsplHost* host, host::DWORD* bands);               // 3
    host::LONG(WINAPI* endPage)(DsplHost* host);                                     // 4
    // The three unnamed values must stay in the signature even for an entry that ignores them. The
    // callee pops all four arguments, 16 bytes, and a shorter list would leave the caller's stack
    // unbalanced.
    host::LONG(WINAPI* nop5)(DsplHost* host, host::DWORD, host::DWORD, host::DWORD); // 5
    host::LONG(WINAPI* beginPath)(DsplHost* host, const void* flags);                // 6
    host::LONG(WINAPI* endPath)(DsplHost* host, const void* flags);                  // 7
    // Entries 8 and 9 have the same type, as do 10 and 11, and 14 and 15. Swapping the two of a
    // pair therefore still compiles and passes the size checks below, and the untyped pointers do
    // not show which coordinate width is meant.
    host::LONG(WINAPI* fillRect16)(DsplHost* host, host::DWORD, host::DWORD, const void* rect,
                                   host::DWORD); // 8
    host::LONG(WINAPI* fillRect)(DsplHost* host, host::DWORD, host::DWORD, const void* rect,
                                 host::DWORD);                                            // 9
    host::LONG(WINAPI* glyph16)(DsplHost* host, const void* position, const void* glyph); // 10
    host::LONG(WINAPI* glyph)(DsplHost* host, const void* position, const void* glyph);   // 11
    // The glyph is named by its number, passed by value, where the two entries above take a
    // pointer to glyph data.
    host::LONG(WINAPI* releaseGlyph)(DsplHost* host, host::DWORD glyphNumber);            // 12
    host::LONG(WINAPI* playRecord)(DsplHost* host, const void* header, const void* data); // 13
    host::LONG(WINAPI* bitBlt16)(DsplHost* host, const void* destination, const void* bitmap,
                                 const void* sourceRect, const void* mask,
                                 const void* maskOrigin); // 14
    host::LONG(WINAPI* bitBlt)(DsplHost* host, const void* destination, const void* bitmap,
                               const void* sourceRect, const void* mask,
                               const void* maskOrigin);                               // 15
    host::LONG(WINAPI* moveOrigin)(DsplHost* host, const host::LONG* point);          // 16
    host::LONG(WINAPI* setClip)(DsplHost* host, const void* clip);                    // 17
    host::LONG(WINAPI* setPen)(DsplHost* host, const void* pen);                      // 18
    host::LONG(WINAPI* setBrush)(DsplHost* host, const void* brush);                  // 19
    host::LONG(WINAPI* setTextColor)(DsplHost* host, const void* colour);             // 20
    host::LONG(WINAPI* setMix)(DsplHost* host, const void* mix);                      // 21
    host::LONG(WINAPI* nop22)(DsplHost* host, host::DWORD, host::DWORD, host::DWORD); // 22
    // Both parameters have the same type, so the compiler cannot notice exchanged arguments: the
    // new host comes first.
    host::LONG(WINAPI* resetDoc)(DsplHost* newHost, DsplHost* oldHost);               // 23
};

// The current pen (offsets 220 to 311 of the block).
struct DsplPen {
    host::WORD style;            // 220: style, dash flags, cap and join bits
    host::SHORT miterLimit;      // 222
    host::WORD width;            // 224
    // Fills bytes 226 and 227, so that colour starts on a 4-byte boundary at 228 without hidden
    // padding.
    host::WORD unused226;        //
    host::DWORD colour;          // 228
    host::DWORD secondColour;    // 232: the gaps of dashed lines
    host::DWORD dashCount;       // 236
    // When this points at inlineDashes it points into the block itself. A byte copy of the pen
    // would still refer to the array of the old block, so after a copy the pointer has to be set
    // again.
    host::LONG* dashEntries;     // 240: inlineDashes or allocatedDashes
    // Sixteen entries take 64 bytes, from 244 to 307. A seventeenth would overwrite
    // allocatedDashes at 308, hence the separate block for longer patterns.
    host::LONG inlineDashes[16]; // 244
    // Kept apart from dashEntries because that pointer may refer to inlineDashes, which must not
    // be passed to GlobalFree.
    host::LONG* allocatedDashes; // 308: a GlobalAlloc block for more than 16 entries
};

// The current brush (offsets 312 to 327).
struct DsplBrush {
    host::BYTE style;        // 312: 0 solid, 1 null, 2 hatched, 3 pattern
    host::BYTE hatch;        // 313
    host::BYTE unused314[2]; //
    host::DWORD colour;      // 316
    host::DWORD background;  // 320
    // Copying the struct copies only this address. Two brushes would then share one global block,
    // which may be freed only once.
    host::BYTE* pattern;     // 324: a GlobalAlloc copy of the pattern bitmap (style 3)
};

// The pattern generator's request: nine 32-bit values.
struct DsplPatternRequest {
    host::DWORD valueP;
    host::DWORD valueQ;
    host::DWORD xResolution;
    host::DWORD yResolution;
    host::DWORD lineWidth;
    host::DWORD kind; // 1 hatch cell, 2 dash array
    host::DWORD style;
    // With a null buffer there is nowhere to write and the request itself is const, so the size
    // has to come back as the DWORD result. A caller can ask first, allocate, then repeat the
    // request with the buffer filled in.
    void* buffer;      // null asks for the size only
    host::DWORD flags; // bit 0: alternate dot gap
};
using DsplPatternGenerator = host::DWORD(WINAPI*)(const DsplPatternRequest* request);

// Fixes the layout from the drawing array onwards: 53 pointers of 4 bytes are 212 bytes, and 340 +
// 212 = 552 is where renderParamsName must start. Changing the count moves every later field.
inline constexpr int kDrawingFunctionCount = 53;

// Fields may not be moved, resized or inserted, since the core finds them by byte offset. The
// unused members spell out the gaps, and 16-bit fields stand in pairs before a 32-bit one, so the
// compiler has no padding to add. To use a gap, replace filler bytes by a field of equal size and
// keep its neighbours in place.
struct DsplState {
    // Being the first member, the table shares the address of the whole block, so one pointer
    // serves for both.
    DsplFunctionTable table;                      // 0
    host::DWORD constant500;                      // 96
    host::DWORD forHost100;                       // 100: 0x500000
    host::DWORD forHost104;                       // 104: 0
    host::DWORD forHost108;                       // 108: 248
    host::DWORD forHost112;                       // 112: 248
    // Covers bytes 116 to 127, which keeps rotation at 128.
    host::BYTE unused116[12];                     //
    host::DWORD rotation;                         // 128
    host::LONG pageWidth;                         // 132: as rendered
    host::LONG pageHeight;                        // 136
    // At a horizontal resolution of 600 this is 600 / 30 = 20, and xSixth is 600 / 6 = 100.
    host::LONG pageOffset;                        // 140: g = horizontal resolution / 30
    // A signed 16-bit field is wide enough: even the largest xResolution, 65535, gives 10922.
    host::SHORT xSixth;                           // 144: horizontal resolution / 6
    host::SHORT ySixth;                           // 146
    host::WORD xResolution;                       // 148
    host::WORD yResolution;                       // 150
    host::WORD jobValueHigh;                      // 152
    host::WORD jobValueLow;                       // 154
    // Orientation and turn are neighbouring 16-bit fields. A 32-bit write at 156 would overwrite
    // currentTurn at 158 too, so each needs a write of its own width. The same goes for the saved
    // pair at 168 and 170.
    host::WORD currentOrientation;                // 156: written by DsplResetDoc, for the host
    host::WORD currentTurn;                       // 158
    // Zero, the value after allocation, and anything above 2 count as not set, so a plain test for
    // nonzero is not equivalent.
    host::WORD hostResetValue;                    // 160: 1 or 2 counts as set
    host::WORD unused162;                         //
    host::DWORD alternation;                      // 164
    host::WORD savedOrientation;                  // 168: host-supplied
    host::WORD savedTurn;                         // 170: host-supplied
    host::WORD bandHeight;                        // 172: 64
    host::WORD transformCase;                     // 174: 1 to 4
    host::WORD bandDivisor;                       // 176: 1, also DsplStartPage's result
    host::WORD pageFlag178;                       // 178: set to 1 by DsplStartPage
    host::LONG bandExtent;                        // 180: page extent along the bands, whole bands
    host::BYTE unused184[16];                     //
    // Holds 0 or 0x80, not 0 or 1: options of 0x1C1 give 0x80, options of 0x141 give 0. Test it
    // for nonzero rather than comparing it with 1.
    host::DWORD widening;                         // 200: host render options AND 0x80
    host::DWORD shrinkNullPen;                    // 204: set by the host
    host::HMODULE drawingModule;                  // 208
    host::HMODULE outputModule;                   // 212
    // Functions obtained from a module can be called only while that module stays loaded, so
    // output100 and output101 depend on this handle.
    host::HMODULE outputModule2;                  // 216: source of output functions 100 and 101
    DsplPen pen;                                  // 220
    DsplBrush brush;                              // 312
    host::DWORD glyphColour;                      // 328
    // A value of 0x0D0B means foreground ROP2 0x0B and background ROP2 0x0D. Mask or shift before
    // comparing with a single ROP2 code.
    host::WORD mix;                               // 332: foreground ROP2 low byte, background ROP2 high byte
    host::SHORT foregroundRop3;                   // 334
    host::SHORT backgroundRop3;                   // 336
    host::WORD unused338;                         //
    // Indexed by position in kDrawingOrdinals, not by ordinal, so that list and this array must
    // change together. FARPROC carries no real signature: each entry has to be cast to the exact
    // parameter list and calling convention before the call.
    host::FARPROC drawing[kDrawingFunctionCount]; // 340: in the order of kDrawingOrdinals
    host::WORD renderParamsName;                  // 552: 0 after the output module has been queried
    host::WORD paramSelector;                     // 554
    host::DWORD constant500Copy;                  // 556: sent to drawing function 1703
    host::HANDLE drawingInstance;                 // 560: H
    // Test bit 0 alone; only that bit is given a meaning.
    host::DWORD pageOpen;                         // 564: bit 0
    // The translation is in elements 4 and 5, at offsets 584 and 588. A freshly zeroed block holds
    // all zeros here, which is not the identity, so the matrix must be filled before any point
    // goes through it.
    host::LONG transform[6];                      // 568: m11, m12, m21, m22, dx, dy
    // Moves add up instead of replacing one another: 100 followed by -40 leaves 60.
    host::LONG originX;                           // 592: accumulated origin sent to the drawing module
    host::LONG originY;                           // 596
    host::LONG pathDepth;                         // 600
    host::LONG runCounter;                        // 604
    // Zero is also a real value for these fields, black for instance as a colour, so zero-filled
    // memory cannot by itself say that nothing has been cached yet.
    host::DWORD foregroundCache;                  // 608
    host::DWORD backgroundCache;                  // 612
    // LONG holds the full range of the 16-bit unsigned pen.width. A SHORT would turn a width of
    // 40000 into -25536 and never compare equal to it.
    host::LONG widthCache;                        // 616
    host::SHORT dashCache;                        // 620
    host::SHORT capCache;                         // 622
    host::SHORT joinCache;                        // 624
    host::SHORT miterCache;                       // 626
    host::SHORT brushCache;                       // 628
    host::SHORT hatchCache;                       // 630
    host::DWORD opaqueCache;                      // 632
    host::SHORT ropCache;                         // 636
    host::WORD savedClips;                        // 638
    host::WORD spanGroup;                         // 640
    host::SHORT clipKind;                         // 642
    host::LONG clipRect[4];                       // 644
    host::LONG lastPoint[2];                      // 660
    host::SHORT lastRecordType;                   // 668
    host::WORD unused670;                         //
    // Has a full function type, so unlike the FARPROC members it can be called without a cast.
    DsplPatternGenerator patternGenerator;        // 672
    // The members stand in call-table order, not numeric order: 10, 14, 11, 13. In use, 10 comes
    // first, 11 and 13 enclose each page, and 14 comes last.
    host::FARPROC output10;                       // 676: creates the output instance
    host::FARPROC output14;                       // 680: closes it
    host::FARPROC output11;                       // 684: page start
    host::FARPROC output13;                       // 688: page end
    host::DWORD unused692;                        //
    // Objects obtained here are given back through output101, which comes from the same module.
    host::FARPROC output100;                      // 696: job objects
    host::FARPROC output101;                      // 700: releases job objects
    host::FARPROC output2000;                     // 704: data from the drawing module
    host::FARPROC output2100;                     // 708: page set-up
    host::FARPROC output2200;                     // 712: re-creates the output instance
    // Created through output10, replaced through output2200 and closed through output14; the
    // handle means nothing after that close.
    host::HANDLE outputInstance;                  // 716: O
    // Each point takes two elements, so five fill all ten. A sixth would run into dashFlags at
    // 760. The array is shared by everything that uses the block, so its contents last only until
    // the next widening.
    host::LONG scratch[10];                       // 720: up to five points widened to 32 bits
    host::DWORD dashFlags;                        // 760: bit 0 alternate dash lengths
};

// The module is 32-bit: these hold where it is built.
static_assert(sizeof(DsplFunctionTable) == 96);
// Proves that the 24 table pointers take 4 bytes each. With 8-byte pointers the table would be 192
// bytes and the build would stop here.
static_assert(offsetof(DsplState, constant500) == 96);
static_assert(offsetof(DsplState, forHost100) == 100);
static_assert(offsetof(DsplState, forHost104) == 104);
static_assert(offsetof(DsplState, forHost108) == 108);
static_assert(offsetof(DsplState, forHost112) == 112);
static_assert(offsetof(DsplState, rotation) == 128);
static_assert(offsetof(DsplState, pageWidth) == 132);
static_assert(offsetof(DsplState, pageHeight) == 136);
static_assert(offsetof(DsplState, pageOffset) == 140);
static_assert(offsetof(DsplState, xSixth) == 144);
static_assert(offsetof(DsplState, ySixth) == 146);
static_assert(offsetof(DsplState, xResolution) == 148);
static_assert(offsetof(DsplState, yResolution) == 150);
static_assert(offsetof(DsplState, jobValueHigh) == 152);
static_assert(offsetof(DsplState, jobValueLow) == 154);
static_assert(offsetof(DsplState, currentOrientation) == 156);
static_assert(offsetof(DsplState, currentTurn) == 158);
static_assert(offsetof(DsplState, hostResetValue) == 160);
static_assert(offsetof(DsplState, alternation) == 164);
static_assert(offsetof(DsplState, savedOrientation) == 168);
static_assert(offsetof(DsplState, savedTurn) == 170);
static_assert(offsetof(DsplState, bandHeight) == 172);
static_assert(offsetof(DsplState, transformCase) == 174);
static_assert(offsetof(DsplState, bandDivisor) == 176);
static_assert(offsetof(DsplState, pageFlag178) == 178);
static_assert(offsetof(DsplState, bandExtent) == 180);
static_assert(offsetof(DsplState, widening) == 200);
static_assert(offsetof(DsplState, shrinkNullPen) == 204);
static_assert(offsetof(DsplState, drawingModule) == 208);
static_assert(offsetof(DsplState, outputModule) == 212);
static_assert(offsetof(DsplState, outputModule2) == 216);
static_assert(offsetof(DsplState, pen) == 220);
// The pen's inner fields are checked from the start of the block, so a change inside DsplPen is
// caught even if its total size stays 92 bytes.
static_assert(offsetof(DsplState, pen.miterLimit) == 222);
static_assert(offsetof(DsplState, pen.width) == 224);
static_assert(offsetof(DsplState, pen.colour) == 228);
static_assert(offsetof(DsplState, pen.secondColour) == 232);
static_assert(offsetof(DsplState, pen.dashCount) == 236);
static_assert(offsetof(DsplState, pen.dashEntries) == 240);
static_assert(offsetof(DsplState, pen.inlineDashes) == 244);
static_assert(offsetof(DsplState, pen.allocatedDashes) == 308);
static_assert(offsetof(DsplState, brush) == 312);
static_assert(offsetof(DsplState, brush.hatch) == 313);
static_assert(offsetof(DsplState, brush.colour) == 316);
static_assert(offsetof(DsplState, brush.background) == 320);
static_assert(offsetof(DsplState, brush.pattern) == 324);
static_assert(offsetof(DsplState, glyphColour) == 328);
static_assert(offsetof(DsplState, mix) == 332);
static_assert(offsetof(DsplState, foregroundRop3) == 334);
static_assert(offsetof(DsplState, backgroundRop3) == 336);
// Fillers have no check of their own; a wrong unused338 shows up here, at the next named field.
static_assert(offsetof(DsplState, drawing) == 340);
static_assert(offsetof(DsplState, renderParamsName) == 552);
static_assert(offsetof(DsplState, paramSelector) == 554);
static_assert(offsetof(DsplState, constant500Copy) == 556);
static_assert(offsetof(DsplState, drawingInstance) == 560);
static_assert(offsetof(DsplState, pageOpen) == 564);
static_assert(offsetof(DsplState, transform) == 568);
static_assert(offsetof(DsplState, originX) == 592);
static_assert(offsetof(DsplState, originY) == 596);
static_assert(offsetof(DsplState, pathDepth) == 600);
static_assert(offsetof(DsplState, runCounter) == 604);
static_assert(offsetof(DsplState, foregroundCache) == 608);
static_assert(offsetof(DsplState, backgroundCache) == 612);
static_assert(offsetof(DsplState, widthCache) == 616);
static_assert(offsetof(DsplState, dashCache) == 620);
static_assert(offsetof(DsplState, capCache) == 622);
static_assert(offsetof(DsplState, joinCache) == 624);
static_assert(offsetof(DsplState, miterCache) == 626);
static_assert(offsetof(DsplState, brushCache) == 628);
static_assert(offsetof(DsplState, hatchCache) == 630);
static_assert(offsetof(DsplState, opaqueCache) == 632);
static_assert(offsetof(DsplState, ropCache) == 636);
static_assert(offsetof(DsplState, savedClips) == 638);
static_assert(offsetof(DsplState, spanGroup) == 640);
static_assert(offsetof(DsplState, clipKind) == 642);
static_assert(offsetof(DsplState, clipRect) == 644);
static_assert(offsetof(DsplState, lastPoint) == 660);
static_assert(offsetof(DsplState, lastRecordType) == 668);
static_assert(offsetof(DsplState, patternGenerator) == 672);
static_assert(offsetof(DsplState, output10) == 676);
static_assert(offsetof(DsplState, output14) == 680);
static_assert(offsetof(DsplState, output11) == 684);
static_assert(offsetof(DsplState, output13) == 688);
static_assert(offsetof(DsplState, output100) == 696);
static_assert(offsetof(DsplState, output101) == 700);
static_assert(offsetof(DsplState, output2000) == 704);
static_assert(offsetof(DsplState, output2100) == 708);
static_assert(offsetof(DsplState, output2200) == 712);
static_assert(offsetof(DsplState, outputInstance) == 716);
static_assert(offsetof(DsplState, scratch) == 720);
static_assert(offsetof(DsplState, dashFlags) == 760);
// Catches what no offset can: a field or padding added after dashFlags, which ends at 760 + 4 =
// 764.
static_assert(sizeof(DsplState) == 764);
