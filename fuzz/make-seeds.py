#!/usr/bin/env python3
"""Writes the seed corpora of the native fuzz targets (FOLDER/seeds/) from the examples of the tests
(dsplmod/make-seeds.py writes the dsplmod target's). Run from anywhere; build-made fixtures are copied
from a built tree when one is given: make-seeds.py [BUILD-TREE-OF-THE-I386-TESTS]."""
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def put(folder, name, data):
    path = os.path.join(HERE, folder, "seeds")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def u16(*v): return b"".join(struct.pack("<H", x & 0xFFFF) for x in v)
def u32(*v): return b"".join(struct.pack("<I", x & 0xFFFFFFFF) for x in v)
def u64(*v): return b"".join(struct.pack("<Q", x & 0xFFFFFFFFFFFFFFFF) for x in v)


# Status blocks (monitor/status/tests/StatusBlockBuilder.h); the first byte picks the status channel.
def status_block(status=1000, job_mode=0, activity=1, hold=0, owner=b"ORBHOST", warnings=0, size=251):
    b = bytearray(size)
    def at(i, v):
        if i < size:
            b[i] = v & 0xFF
    at(0, 0xFF); at(3, 0xF7); at(16, 0xC2); at(17, job_mode); at(18, status); at(19, status >> 8)
    at(36, hold); at(41, activity)
    for i, c in enumerate(owner[:64]):
        at(45 + i, c)
    at(117, warnings >> 8); at(118, warnings); at(122, 80)
    for t, (s, l) in enumerate(zip((1, 2, 3, 4), (50, 60, 0xFF, 0xFF))):
        at(129 + t, s); at(135 + t, l)
    return bytes([1]) + bytes(b)


for name, block in {
    "ready": status_block(),
    "printing-for-another-host": status_block(status=1002, activity=3, owner=b"\\\\OTHER"),
    "paper-jam": status_block(status=4008, job_mode=1, warnings=0x8001),
    "status-16-job-mode-2": status_block(status=16, job_mode=2, owner=b"127.0.0.1"),
    "short-block": status_block(size=240),
}.items():
    put("status-block", name, block)

# SNMP messages: the BER reader's corpus, as bytes.
corpus = os.path.join(TOP, "monitor", "netcmd", "tests", "corpus")
for entry in sorted(os.listdir(corpus)):
    if entry.endswith(".hex"):
        with open(os.path.join(corpus, entry)) as text:
            put("snmp-ber", entry[:-4], bytes(int(v, 16) for v in text.read().split()))

# Command lines (even first byte) and command files (odd first byte), from the startup tests.
for name, text in {
    "line-printer-and-port": "\0/P \"first\" /O \"LPT1:\" /P \"second\" /m \"Model-1\" /MON /dlg /X \"ignored\"",
    "line-restart": "\0/R /P3",
    "line-b-values": "\0/BE /BH \"h\" /BU \"u\" /BD \"d\" /BI \"i\"",
    "file-options": "\1/P \"a \"quoted\" name\"\r\nno option here\r\n/A \"other.tmp\"\r\n/MON\r\n/m3 \"abc\"\r\n",
    "file-printer": "\1/P \"Demo Printer\" /O \"Ne01:\" /M \"Mine\"\r\n",
}.items():
    put("command-line", name, text)

# Profile files (host/base/tests/ProfileTest.cpp).
put("ini-file", "model", "; settings of the model\r\n[Model]\r\n  Name =  \"Page Printer 5\"  \r\nCount=42\r\n"
    "Negative=-7\r\nText=abc\r\nLeading=12abc\r\nEmpty=\r\nQuoted='single'\r\nUnbalanced=\"open\r\n;Hidden=1\r\n"
    "\r\n[Other]\r\nk = v\r\n[model]\r\nName=second section of the same name\r\n")
put("ini-file", "language", "[Language]\nEnglish=9,1\n[English]\nResDll=ORBEN.DLL\n")


# Status-sheet settings (sheet/tests/SheetSettingsTest.cpp): names, count, model, items, private part.
def settings(config, printer, count, model, items, rest=b""):
    return (config.encode().ljust(260, b"\0") + printer.encode().ljust(260, b"\0") + u32(count) + u16(model) +
            items + rest)


put("sheet-settings", "items-and-texts",
    settings("C:\\Drv\\ORBDRV.INI", "Sheet Printer", 4, 108,
             u32(512, 514) + u32(-5, 9) + b"skipped\0\0" + u32(2304, 20050523) + u32(-1, 4) + b"ABCD", b"\1\2\3"))
put("sheet-settings", "no-items", settings("C:\\Drv\\ORBDRV.INI", "Printer", 0, 1, b""))


# Enhanced metafiles (host/gdi/tests/EnhMetaFileTest.cpp): a header for a frame of w x h hundredths of
# a millimetre, records of 32-bit fields, the end record.
def emf(records, w=2000, h=2000, handles=4):
    body = b"".join(u32(t, 8 + 4 * len(f)) + u32(*f) for t, f in records) + u32(14, 20, 0, 16, 20)
    header = (u32(1, 108) + u32(0, 0, 0, 0) + u32(0, 0, w, h) + u32(0x464D4520, 0x10000, 0, len(records) + 2) +
              u16(handles, 0) + u32(0, 0, 0) + u32(w, h, w // 100, h // 100) + u32(0, 0, 0) + u32(0, 0))
    data = bytearray(header + body)
    data[48:52] = u32(len(data))
    return bytes(data)


STOCK = 0x80000000
text = [0, 0, 0, 0, 1, 0, 0, 5, 5, 1, 76, 0, 0, 0, 0, 0, 0, ord("A")]
font = [1, 20, 0, 0, 0, 400, 0, 0] + [0] * 16
for name, records in {
    "square": [(37, [STOCK | 4]), (37, [STOCK | 8]), (43, [1000, 1000, 2050, 2050])],
    "mapping-and-saves": [(39, [1, 0, 0xFF, 0]), (37, [1]), (37, [STOCK | 8]), (33, []), (17, [8]), (9, [100, 100]),
                          (11, [2000, 2000]), (43, [0, 0, 26, 26]), (34, [0xFFFFFFFF]), (40, [1])],
    "font-and-text": [(82, font), (37, [1]), (24, [0xFF]), (18, [1]), (84, text)],
    "lines": [(38, [1, 0, 3, 0, 0]), (37, [1]), (87, [0, 0, 0, 0, 3, 0x00050005, 0x000A0005, 0x000A000A]),
              (27, [1, 1]), (54, [30, 30]), (3, [0, 0, 0, 0, 3, 1, 1, 20, 1, 20, 20]), (42, [0, 0, 500, 500])],
}.items():
    put("enhmetafile", name, emf(records))
shutil.copy(os.path.join(TOP, "host", "base", "tests", "fixtures", "sheet.emf"),
            os.path.join(HERE, "enhmetafile", "seeds", "sheet"))
# Hatches, patterns, styled pens, mixes, clips, pixels and block transfers, written by emfgen when a native
# tree has built it (the committed seeds stay otherwise).
EMFGEN = os.path.join(TOP, "build", "native", "tools", "emfgen", "emfgen")
BITMAP = "bitmap 3 2 FF0000 00FF00 0000FF 000000 FFFFFF 808080"
for name, description in {
    "kinds-brushes": "bkcolor 0000FF\nbrush 1 hatch diagcross FF0000\nselect 1\nrect 100 100 1500 1500\n"
                     "patternbrush 2 2 2 FF0000 00FF00 0000FF FFFF00\nselect 2\nellipse 0 0 2000 1000\n"
                     "monobrush 3 3 2 100 011\nselect 3\npatblt 0 0 2000 2000 patinvert\n",
    "kinds-pens-and-mixes": "pen 1 dashdot 0 FF0000\nselect 1\npolyline 0 0 1000 0 1000 1000\n"
                            "extpen 2 geometric dash 300 00FF00\nselect 2\nrop2 xorpen\nline 0 500 2000 500\n"
                            "polyfill winding\npolygon 1000 0 1500 2000 0 700 2000 700 500 2000\n"
                            "clip 100 100 900 900\nrect 0 0 2000 2000\nclip reset\nsetpixel 10 10 FF00FF\n",
    "kinds-transfers": f"bitblt 100 100 300 200 srccopy 0 0 {BITMAP}\n"
                       f"stretchblt 500 500 900 -400 srcand 0 0 3 2 {BITMAP}\n"
                       f"stretchdibits 0 1000 1500 500 srcpaint 0 0 3 2 {BITMAP}\n"
                       f"maskblt 100 1500 300 200 srccopy dstinvert 0 0 0 0 {BITMAP} mask 3 2 110 011\n",
}.items():
    if os.access(EMFGEN, os.X_OK):
        source = os.path.join(HERE, "enhmetafile", "seeds", name + ".txt")
        with open(source, "w") as out:
            out.write("frame 2000 2000\n" + description)
        subprocess.run([EMFGEN, "-o", os.path.join(HERE, "enhmetafile", "seeds", name), source], check=True)
        os.remove(source)

# .reg files (tools/orbreg/tests/RegImportFuzzTest.cpp); the first byte picks code page 932 or 1252.
for name, text in {
    "regedit4": "\1REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Norva\\ORB3]\n@=\"x\"\n\"log\"=dword:0000001f\n"
                "\"Path\"=\"C:\\\\ORB3 \\\"q\\\"\"\n\"b\"=hex:01,02,\\\n  03,04\n[-HKLM\\Software\\Gone]\n",
    "version-5": "\1Windows Registry Editor Version 5.00\r\n\r\n[HKCU\\Software\\A\\B]\r\n"
                 "\"m\"=hex(7):61,00,00,00,00,00\r\n\"e\"=hex(2):25,00,41,00,25,00,00,00\r\n\"d\"=-\r\n; comment\r\n",
    "shift-jis": "\0REGEDIT4\n[HKLM\\S\\\x95\\]\n\"\x95\\\"=\"\x83\x41\x83\x61\"\n\"n\"=hex(0):\n\"t\"=hex(20000):ff\n",
}.items():
    put("reg-import", name, text)

# Resource scripts (tools/orbrc/tests/OrbrcTest.cpp and the test fixtures).
for name, text in {
    "strings": "LANGUAGE 0x11, 0x01\nSTRINGTABLE\nBEGIN\n 5 \"a\"\n 6 L\"wide\"\nEND\n",
    "dialog": "#define IDC_TEXT 100\n1 DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION \"Status\"\n"
              "FONT 9, \"MS Shell Dlg\"\nBEGIN\n  LTEXT \"a\", IDC_TEXT, 0, 0, 5, 5\n  PUSHBUTTON \"OK\", 1, 10, 30, 40, 14\n"
              "  CONTROL \"\", 2, \"Button\", 0x50010000, 1, 2, 3, 4\nEND\n",
    "data-and-accelerators": "#if 1\n1 RCDATA BEGIN 1, 2, \"ab\", L\"c\" END\n#endif\n300 MYTYPE BEGIN 0x1234 END\n"
                             "500 ACCELERATORS\nBEGIN\n \"A\", 1, VIRTKEY, CONTROL\nEND\n",
    "version": open(os.path.join(TOP, "host", "base", "tests", "fixtures", "ProgramVersion.rc"), encoding="utf-8").read(),
}.items():
    put("orbrc-script", name, text.encode("utf-8"))


# Desktop frames (host/window/DesktopProtocol.cpp): u32 payload size, u16 kind, u16 0, u32 sequence.
def frame(kind, sequence, payload): return u32(len(payload)) + u16(kind, 0) + u32(sequence) + payload
def text_bytes(s): return u32(len(s)) + s


put("desktop-frames", "post-and-send",
    frame(1, 1, u32(0x10002, 0x111) + u64(5, 0)) +
    frame(2, 2, u32(0x10002, 0x4A) + u64(0, 0) + u32(0, 1) + u64(7) + text_bytes(b"copied block")))
put("desktop-frames", "operate-describe-list",
    frame(3, 3, u32(0x10004, 2) + u64(1, 2, 3, 4, 5, 6)) + frame(4, 4, u32(0x10004)) + frame(5, 5, b""))
put("desktop-frames", "reply-and-window-list",
    frame(6, 2, u64(1) + u32(0) + text_bytes(b"title")) +
    frame(7, 4, u32(1) + u32(0x10004, 100, 101, 0x10000000, 0, 0, 0) + u64(9) + u32(0, 0, 40, 20) +
          text_bytes(b"#32770") + text_bytes(b"Status")))

# Resource files and ELF files from the built test fixtures.
if len(sys.argv) > 1:
    fixtures = os.path.join(sys.argv[1], "host", "base", "tests", "fixtures")
    for name in ("ORBTESTRES.DLL", "host_base_version_tests_ProgramVersion.res"):
        put("resource-file", name.split(".")[0].lower(), open(os.path.join(fixtures, name), "rb").read())
    put("resource-file", "keyres", open(os.path.join(sys.argv[1], "render", "tests", "KEYRES.DLL"), "rb").read())
    stripped = os.path.join(HERE, "elf-section", "seeds", "carrier")
    os.makedirs(os.path.dirname(stripped), exist_ok=True)
    subprocess.run(["strip", "--strip-all", "-o", stripped, os.path.join(fixtures, "CARRIER.DLL")], check=True)
