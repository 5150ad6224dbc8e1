// One option set of orbmon: parsed from a command line or a command file, written to command files.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

class CCommandLine {
public:
    // Field widths; every field is NUL-terminated, so it holds one character less.
    static constexpr int kTextSize = 260;
    static constexpr int kNameSize = 320;

    // Parses the text behind the program name (cut to 259 characters) and reads the command file it
    // names; then completes driver, port and model from the spooler and the registry.
    explicit CCommandLine(const char* text);
    // An empty option set; the caller fills the fields and uses the readers and writers.
    CCommandLine();

    // Option number n of the text (counted from 0): the value length, 0 for an option without a value,
    // -1 when the text ends before option n.
    int GetOption(int n, std::string& name, std::string& value) const;
    // Stores one option by name (without regard to case); flags ignore the value; unknown names,
    // "F" and "A" among them, are ignored.
    void SetOption(const char* name, const char* value);

    // Whether name (without regard to case) is one of the options above, "F" and "A" among them.
    static bool IsOptionName(std::string_view name);

    // Reads the command file F (as named, else in the temporary directory): 1 read, 0 not found.
    int ReadCommandFile();
    // Writes the command file directory + A: 1 written, 0 not.
    int WriteCommandFile() const;
    // Makes a unique empty "N_L*.tmp" in the temporary directory (or in `directory`), keeps the
    // directory and the bare file name in A: 1 made, 0 not (A emptied).
    int CreateCommandFileName();
    int CreateCommandFileName(const char* directory);
    // Deletes the named file, else the file of that name in the command file directory: 1 deleted.
    int DeleteCommandFile(const char* name);
    // CreateCommandFileName in the temporary directory, then WriteCommandFile: 1 when both worked.
    int WriteNewCommandFile();
    // A new command file in the temporary directory holding these three names: 1 written.
    int MakeCommandFile(const char* printerName, const char* portName, const char* modelName);
    // As MakeCommandFile, in the system directory, after deleting the command file the printer's
    // Run entry named before.
    int MakeRunCommandFile(const char* printerName, const char* portName, const char* modelName);

    // The option fields, in their order.
    char m_szCommandLine[kTextSize] = {};
    char m_szCommandFileDir[kTextSize] = {};
    host::BOOL m_bR = 0, m_bS = 0, m_bE = 0, m_bC = 0, m_bU = 0, m_bMON = 0, m_bDLG = 0;
    char m_szPrinterName[kNameSize] = {};
    char m_szDriverName[kTextSize] = {};
    char m_szPortName[kNameSize] = {};
    char m_szModelName[kTextSize] = {};
    char m_szReadFile[kTextSize] = {}; // F
    char m_szFileName[kTextSize] = {}; // A
    char m_szJ[kTextSize] = {};
    host::BOOL m_bBE = 0;
    char m_szBH[kTextSize] = {}, m_szBU[kTextSize] = {}, m_szBD[kTextSize] = {}, m_szBI[kTextSize] = {};
    char m_szBN[kTextSize] = {}, m_szBT[kTextSize] = {}, m_szNVM[kTextSize] = {};
    host::BOOL m_bCO = 0, m_bCOP = 0;

private:
    void Parse();
    void CompleteFromSpooler();
    void CompleteModelFromRegistry();
    int CreateCommandFileNameIn(const std::string& directory);
    // One line of a command file (`length` bytes, NULs among them possible): its option through SetOption.
    void ReadCommandFileLine(const char* line, std::size_t length);
    // Stores the three names and writes the command file just named; deletes it when writing fails.
    int WriteNamesToCommandFile(const char* printerName, const char* portName, const char* modelName);
};
