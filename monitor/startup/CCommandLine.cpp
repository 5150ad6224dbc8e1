// Parsing orbmon's options from a command line or command file, and writing command files.
#include "monitor/startup/CCommandLine.h"

#include "host/base/Files.h"
#include "host/base/Handle.h"
#include "host/base/Paths.h"
#include "host/registry/Registry.h"
#include "host/spooler/Spooler.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/FixedText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// A digit ends a name because a count may follow it directly: /P3"a/b" is option P with the count
// 3.
bool IsNameEnd(char c) {
    return c == '\0' || std::isdigit(static_cast<unsigned char>(c)) || c == '"' || c == '/' || c == ' ' ||
           c == '\t' || c == '\r' || c == '\n';
}

// Blanks, CR and letters do not end the count; the scan passes over them and gathers only the
// digits.
bool IsCountEnd(char c) {
    return c == '\0' || c == '\n' || c == '"' || c == '/';
}

// The options that carry a text value, and the field each one fills.
struct TextOption {
    const char* name;
    char* field;
    std::size_t size;
};

} // namespace

CCommandLine::CCommandLine() = default;

CCommandLine::CCommandLine(const char* text) {
    CopyFixed(m_szCommandLine, text);
    Parse();
}

// Keeps no position between calls: each call scans from the start and counts options until it
// reaches number n. A count tells how many characters the quoted value has, so the value may
// itself hold quotes and slashes. In /P3"a/b" /S, option 0 is P with a/b (result 3) and option 1
// is S (result 0). The result is also -1 when a counted option has no quote behind it, which makes
// Parse stop there.
int CCommandLine::GetOption(int n, std::string& name, std::string& value) const {
    name.clear();
    value.clear();
    const char* text = m_szCommandLine;
    const int length = static_cast<int>(std::strlen(text));
    int counter = 0;
    bool quoted = false;
    int lastCount = 0;

    for (int pos = 0; pos < length; ++pos) {
        const char c = text[pos];
        // Behind a counted value the scan resumes on its closing quote. That quote must not toggle
        // the state, or the options after it would seem to be quoted; a nonzero lastCount prevents
        // this.
        if (c == '"' && lastCount == 0) {
            quoted = !quoted;
            continue;
        }
        if (c != '/' || quoted)
            continue;

        // The option's name, then an optional count up to the next LF, NUL, quote or slash.
        int nameEnd = pos + 1;
        while (!IsNameEnd(text[nameEnd]))
            ++nameEnd;
        int count = 0;
        int countEnd = nameEnd;
        for (; !IsCountEnd(text[countEnd]); ++countEnd) {
            // A count beyond the text can only run past its end; capping it keeps the sums in range.
            if (std::isdigit(static_cast<unsigned char>(text[countEnd])) && count <= length)
                count = count * 10 + (text[countEnd] - '0');
        }

        if (counter != n) {
            ++counter;
            lastCount = count;
            // One short of countEnd, so that the loop's own step lands on the character that ended
            // the count. If that is a quote it must be seen, since it opens the value in which
            // slashes are to be skipped.
            pos = countEnd - 1;
            if (count != 0) {
                // Nothing inside a counted value is looked at: resume behind its characters.
                const char* open = std::strchr(text + countEnd, '"');
                if (open == nullptr)
                    return -1;
                // In /P3"a/b" /S the quote is at 3, so pos becomes 6, the last character of the
                // value, and the loop goes on at 7.
                pos = static_cast<int>(open - text) + count; // the loop steps behind the value
                if (pos >= length)
                    return -1;
            }
            continue;
        }

        if (count != 0) {
            const char* open = std::strchr(text + countEnd, '"');
            if (open == nullptr)
                return -1;
            name.assign(text + pos + 1, nameEnd - pos - 1);
            const int openPos = static_cast<int>(open - text);
            // The closing quote has to lie within the text as well. If the count reaches too far,
            // the name is still returned, with an empty value and the result 0.
            if (openPos + count + 1 < length)
                value.assign(open + 1, count);
            return static_cast<int>(value.size());
        }

        name.assign(text + pos + 1, nameEnd - pos - 1);
        int open = countEnd;
        while (text[open] != '"') {
            if (text[open] == '\0' || text[open] == '\n' || text[open] == '/')
                return 0; // an option without a value
            ++open;
        }
        // An uncounted value ends at the next quote, so it can hold slashes and line breaks but no
        // quote.
        const char* close = std::strchr(text + open + 1, '"');
        if (close == nullptr)
            return 0; // no room for the closing quote: the name alone
        value.assign(text + open + 1, close - text - open - 1);
        return static_cast<int>(value.size());
    }
    return -1;
}

bool CCommandLine::IsOptionName(std::string_view name) {
    static constexpr std::string_view kNames[] = {"P",  "D",  "O",   "M",  "F",  "A",   "R",  "U",
                                                  "C",  "E",  "MON", "J",  "S",  "DLG", "BE", "BH",
                                                  "BU", "BD", "BI",  "BN", "BT", "NVM", "CO", "COP"};
    for (std::string_view known : kNames) {
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}

// Looks the name up in two tables, flags first, and compares whole names, so BE never matches E. A
// flag can only be set here, never cleared. A text option overwrites what the field held, so the
// last occurrence wins, and one without a value empties the field.
void CCommandLine::SetOption(const char* name, const char* value) {
    if (name == nullptr)
        return;
    struct FlagOption {
        const char* name;
        host::BOOL* field;
    };
    const FlagOption flags[] = {
        {"R", &m_bR},     {"S", &m_bS},     {"E", &m_bE},   {"C", &m_bC},   {"U", &m_bU},
        {"MON", &m_bMON}, {"DLG", &m_bDLG}, {"BE", &m_bBE}, {"CO", &m_bCO}, {"COP", &m_bCOP},
    };
    for (const auto& flag : flags) {
        if (strcasecmp(name, flag.name) == 0) {
            *flag.field = 1;
            return;
        }
    }
    const TextOption texts[] = {
        {"P", m_szPrinterName, sizeof m_szPrinterName},
        {"D", m_szDriverName, sizeof m_szDriverName},
        {"O", m_szPortName, sizeof m_szPortName},
        {"M", m_szModelName, sizeof m_szModelName},
        {"J", m_szJ, sizeof m_szJ},
        {"BH", m_szBH, sizeof m_szBH},
        {"BU", m_szBU, sizeof m_szBU},
        {"BD", m_szBD, sizeof m_szBD},
        {"BI", m_szBI, sizeof m_szBI},
        {"BN", m_szBN, sizeof m_szBN},
        {"BT", m_szBT, sizeof m_szBT},
        {"NVM", m_szNVM, sizeof m_szNVM},
    };
    for (const auto& option : texts) {
        if (strcasecmp(name, option.name) == 0) {
            // strncpy leaves out the NUL when the value fills the field, so the last byte is set
            // separately; longer values are cut.
            std::strncpy(option.field, value != nullptr ? value : "", option.size - 1);
            option.field[option.size - 1] = '\0';
            return;
        }
    }
}

namespace {

constexpr std::size_t kCommandFileLineMax = 1300;
constexpr const char* kRunKey = "software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Ends names at the same characters as IsNameEnd, so both readers see the same option names.
bool IsFileNameEnd(char c) {
    return c == '\0' || std::isdigit(static_cast<unsigned char>(c)) || c == '\t' || c == '\n' || c == '\r' ||
           c == ' ' || c == '"' || c == '/';
}

// Asks only for attributes, so a directory counts as existing too.
bool FileExists(const std::string& path) {
    return host::GetFileAttributesA(path.c_str()) != host::INVALID_FILE_ATTRIBUTES;
}

// The command file for reading, or none when it cannot be opened or is no regular file: a FIFO would wait
// for a writer and a device could be read without end, and neither is a command file.
host::UniqueHandle OpenCommandFile(const char* path) {
    host::UniqueHandle file(host::CreateFileA(path, host::GENERIC_READ, host::FILE_SHARE_READ, nullptr,
                                              host::OPEN_EXISTING, host::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file && host::GetFileType(file.get()) != host::FILE_TYPE_DISK)
        file.reset();
    return file;
}

// The lines of a command file as a reader with a buffer of kCommandFileLineMax bytes takes them: at most
// kCommandFileLineMax - 1 bytes each, without the LF; a longer line goes on as the next lines. It holds
// two fixed buffers whatever the size of the file, and looks at every byte once.
class CommandFileLines {
public:
    explicit CommandFileLines(host::HANDLE file) : file_(file) {}

    // The next line into `line` (NUL-terminated, `length` bytes); false at the end of the file.
    bool Next(char (&line)[kCommandFileLineMax], std::size_t& length) {
        length = 0;
        for (;;) {
            if (next_ == filled_ && !Fill())
                return length > 0;
            if (continued_ && length == 0 && chunk_[next_] == '\n') {
                ++next_; // the LF right behind a full line ends that line
                continued_ = false;
                continue;
            }
            continued_ = false;
            const std::size_t room = kCommandFileLineMax - 1 - length;
            const std::size_t take = std::min(room, filled_ - next_);
            const char* from = chunk_ + next_;
            const auto* lf = static_cast<const char*>(std::memchr(from, '\n', take));
            const std::size_t part = lf != nullptr ? static_cast<std::size_t>(lf - from) : take;
            std::memcpy(line + length, from, part);
            length += part;
            next_ += part;
            line[length] = '\0';
            if (lf != nullptr) {
                ++next_;
                return true;
            }
            if (length == kCommandFileLineMax - 1) {
                continued_ = true;
                return true;
            }
        }
    }

private:
    bool Fill() {
        host::DWORD got = 0;
        if (!host::ReadFile(file_, chunk_, sizeof chunk_, &got, nullptr) || got == 0)
            return false;
        next_ = 0;
        filled_ = got;
        return true;
    }

    host::HANDLE file_;
    char chunk_[16384];
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool continued_ = false; // the last line filled the buffer
};

// The temporary directory with its trailing backslash, or ".\" when there is none.
std::string TemporaryDirectory() {
    char dir[host::MAX_PATH + 1] = {};
    const host::DWORD length = host::GetTempPathA(sizeof dir, dir);
    // GetTempPathA answers with the size it needs when the buffer is too small, so a length that
    // does not fit means that dir holds no usable path.
    if (length == 0 || length >= sizeof dir)
        return ".\\";
    return dir;
}

// An empty directory stays empty, so that a name appended to it remains relative instead of
// pointing to the root.
std::string WithBackslash(std::string dir) {
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    return dir;
}

std::string Lower(std::string text) {
    // The unsigned char matters: tolower is undefined for negative values, which plain char can
    // give for characters above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A command file that a Run entry names is ours to delete only when it is one we write: "N_L*.tmp" in
// the system directory. A Run value is open to every program of the user, so it must not be able to
// name any other file for deletion.
bool IsOwnRunCommandFile(const std::string& path) {
    char system[host::MAX_PATH + 1] = {};
    const host::UINT length = host::GetSystemDirectoryA(system, sizeof system);
    if (length == 0 || length >= sizeof system)
        return false;
    // With its trailing backslash the prefix matches only whole directory names; a sibling such as
    // system32x is refused.
    const std::string dir = Lower(WithBackslash(system));
    const std::string lower = Lower(path);
    if (lower.size() <= dir.size() || lower.compare(0, dir.size(), dir) != 0)
        return false;
    const std::string file = lower.substr(dir.size());
    // No further separator may follow, which rules out subdirectories and steps through "..". The
    // prefix and the extension take 7 characters, so n_l.tmp is refused and n_l1.tmp passes; the
    // size test also has to come before the subtraction of 4.
    return file.find_first_of("\\/") == std::string::npos && file.rfind("n_l", 0) == 0 && file.size() > 7 &&
           file.compare(file.size() - 4, 4, ".tmp") == 0;
}

} // namespace

// The order matters. The command file is read after the whole text, so its options override those
// of the command line. The spooler and the registry come last and fill only fields that are still
// empty, and the model lookup needs the driver name that the spooler may have supplied.
void CCommandLine::Parse() {
    std::string name, value;
    for (int n = 0; GetOption(n, name, value) != -1; ++n) {
        SetOption(name.c_str(), value.c_str());
        if (strcasecmp(name.c_str(), "F") == 0)
            CopyFixed(m_szReadFile, value.c_str());
        else if (strcasecmp(name.c_str(), "A") == 0)
            CopyFixed(m_szFileName, value.c_str());
    }
    if (m_szFileName[0] != '\0') {
        // A wins when both A and F are given. The name is moved out of m_szFileName before
        // reading, so that an A line inside the file can set it afresh.
        CopyFixed(m_szReadFile, m_szFileName); // /A: read the file and keep it
        m_szFileName[0] = '\0';
        ReadCommandFile();
    } else if (m_szReadFile[0] != '\0') {
        ReadCommandFile(); // /F: read the file, then delete it
        DeleteCommandFile(m_szReadFile);
    }
    // BE counts only with all four of these texts present. The test has to wait until the command
    // file is read, since that may supply them.
    if (m_szBH[0] == '\0' || m_szBU[0] == '\0' || m_szBD[0] == '\0' || m_szBI[0] == '\0')
        m_bBE = 0;
    CompleteFromSpooler();
    CompleteModelFromRegistry();
}

void CCommandLine::CompleteFromSpooler() {
    if (m_szPrinterName[0] == '\0')
        return;
    host::HANDLE printer = nullptr;
    if (!host::OpenPrinterA(m_szPrinterName, &printer, nullptr))
        return;
    host::DWORD needed = 0;
    // The first call has no buffer and serves only to learn the size. The strings of the structure
    // lie in that same buffer, so they are copied out while it still exists.
    host::GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> buffer(needed);
    if (needed > 0 && host::GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
        const auto& info = *reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
        if (m_szDriverName[0] == '\0' && info.pDriverName != nullptr)
            CopyFixed(m_szDriverName, info.pDriverName);
        if (m_szPortName[0] == '\0' && info.pPortName != nullptr)
            CopyFixed(m_szPortName, info.pPortName);
    }
    host::ClosePrinter(printer);
}

void CCommandLine::CompleteModelFromRegistry() {
    if (m_szDriverName[0] == '\0' || m_szModelName[0] != '\0')
        return;
    CRegistryKey driver(host::HKEY_LOCAL_MACHINE,
                        (std::string("software\\NORVA\\ORB3\\Driver\\") + m_szDriverName).c_str());
    driver.ReadString("ModelID", m_szModelName, sizeof m_szModelName);
}

int CCommandLine::ReadCommandFile() {
    host::UniqueHandle file = OpenCommandFile(m_szReadFile);
    if (!file) {
        CopyFixed(m_szCommandFileDir, TemporaryDirectory().c_str());
        char inDir[2 * kTextSize];
        std::snprintf(inDir, sizeof inDir, "%s%s", m_szCommandFileDir, m_szReadFile);
        file = OpenCommandFile(inDir);
        if (!file)
            return 0;
    }
    CommandFileLines lines(file.get());
    char line[kCommandFileLineMax];
    std::size_t length = 0;
    while (lines.Next(line, length))
        ReadCommandFileLine(line, length);
    return 1;
}

void CCommandLine::ReadCommandFileLine(const char* line, std::size_t length) {
    const auto* slash = static_cast<const char*>(std::memchr(line, '/', length));
    if (slash == nullptr)
        return; // no option on this line
    const char* end = line + length;
    const char* nameEnd = slash + 1;
    while (nameEnd < end && !IsFileNameEnd(*nameEnd))
        ++nameEnd;
    char name[kCommandFileLineMax] = {};
    std::memcpy(name, slash + 1, static_cast<std::size_t>(nameEnd - slash - 1));
    // The value runs from the first quote behind the name to the last quote of the line.
    char value[kCommandFileLineMax] = {};
    const auto* open =
        static_cast<const char*>(std::memchr(nameEnd, '"', static_cast<std::size_t>(end - nameEnd)));
    const char* close = end;
    while (close > line && close[-1] != '"')
        --close;
    if (open != nullptr && close > line && close - 1 > open)
        std::memcpy(value, open + 1, static_cast<std::size_t>(close - 1 - open - 1));
    SetOption(name, value);
    if (strcasecmp(name, "A") == 0)
        CopyFixed(m_szFileName, value);
}

// Writes the fields in a form that ReadCommandFile takes back, one option per line. Empty texts
// and cleared flags are left out, so a reader keeps whatever it already had for them. F and A are
// not written either.
int CCommandLine::WriteCommandFile() const {
    std::string text;
    auto valued = [&text](const char* name, const char* value) {
        if (value[0] != '\0')
            text += std::string("/") + name + " \"" + value + "\"\r\n";
    };
    auto flag = [&text](const char* name, host::BOOL set) {
        if (set)
            text += std::string("/") + name + "\r\n";
    };
    valued("P", m_szPrinterName);
    valued("D", m_szDriverName);
    valued("O", m_szPortName);
    valued("M", m_szModelName);
    valued("J", m_szJ);
    flag("S", m_bS);
    flag("R", m_bR);
    flag("E", m_bE);
    flag("U", m_bU);
    flag("C", m_bC);
    flag("DLG", m_bDLG);
    flag("MON", m_bMON);
    flag("BE", m_bBE);
    valued("BH", m_szBH);
    valued("BU", m_szBU);
    valued("BD", m_szBD);
    valued("BI", m_szBI);
    valued("BN", m_szBN);
    valued("BT", m_szBT);
    valued("NVM", m_szNVM);
    flag("CO", m_bCO);
    flag("COP", m_bCOP);

    const std::string path = std::string(m_szCommandFileDir) + m_szFileName;
    // CREATE_ALWAYS is needed because GetTempFileNameA has normally created the file already,
    // empty. The share mode 0 keeps others from opening it half written.
    host::UniqueHandle file(host::CreateFileA(path.c_str(), host::GENERIC_WRITE, 0, nullptr,
                                              host::CREATE_ALWAYS, host::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    host::DWORD written = 0;
    if (!host::WriteFile(file.get(), text.data(), static_cast<host::DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        return 0;
    return 1;
}

int CCommandLine::CreateCommandFileNameIn(const std::string& directory) {
    char path[host::MAX_PATH + 1] = {};
    m_szFileName[0] = '\0';
    if (host::GetTempFileNameA(directory.c_str(), "N_L", 0, path) == 0)
        return 0;
    const std::string full = path;
    const auto split = full.find_last_of("\\/");
    const std::string dir = split == std::string::npos ? WithBackslash(directory) : full.substr(0, split + 1);
    const std::string name = split == std::string::npos ? full : full.substr(split + 1);
    if (dir.size() >= sizeof m_szCommandFileDir || name.size() >= sizeof m_szFileName) {
        // The file already exists at this point and would be left behind if its name could not be
        // kept.
        host::DeleteFileA(path);
        return 0;
    }
    CopyFixed(m_szCommandFileDir, dir.c_str());
    CopyFixed(m_szFileName, name.c_str());
    return 1;
}

int CCommandLine::CreateCommandFileName() {
    return CreateCommandFileNameIn(TemporaryDirectory());
}

int CCommandLine::CreateCommandFileName(const char* directory) {
    return CreateCommandFileNameIn(directory != nullptr ? directory : "");
}

// Looks in the same order as ReadCommandFile: the name as given, then in the command file
// directory, which is set to the temporary one if still empty.
int CCommandLine::DeleteCommandFile(const char* name) {
    if (name == nullptr || *name == '\0')
        return 0;
    if (m_szCommandFileDir[0] == '\0')
        CopyFixed(m_szCommandFileDir, TemporaryDirectory().c_str());
    if (FileExists(name))
        return host::DeleteFileA(name) ? 1 : 0;
    const std::string inDir = std::string(m_szCommandFileDir) + name;
    if (FileExists(inDir))
        return host::DeleteFileA(inDir.c_str()) ? 1 : 0;
    return 0;
}

int CCommandLine::WriteNewCommandFile() {
    if (!CreateCommandFileName())
        return 0;
    return WriteCommandFile();
}

int CCommandLine::MakeCommandFile(const char* printerName, const char* portName, const char* modelName) {
    CreateCommandFileName();
    if (m_szFileName[0] == '\0')
        return 0;
    return WriteNamesToCommandFile(printerName, portName, modelName);
}

// Works in two steps: it deletes the file named by the old Run entry, then makes the new one. The
// entry is looked up under the printer name, or under the port name if there is no printer name.
// The Run entry itself is only read here; the new name is left in m_szCommandFileDir and
// m_szFileName.
int CCommandLine::MakeRunCommandFile(const char* printerName, const char* portName, const char* modelName) {
    const char* entry = printerName != nullptr && *printerName != '\0' ? printerName : portName;
    CRegistryKey run(host::HKEY_CURRENT_USER, kRunKey);
    const std::string command = run.ReadString(entry != nullptr ? entry : "");
    const auto first = command.find('"');
    const auto last = command.rfind('"');
    // Takes everything between the first and the last quote, so a command with more than one
    // quoted part gives a text that IsOwnRunCommandFile refuses.
    if (first != std::string::npos && last > first) {
        const std::string named = Lower(command.substr(first + 1, last - first - 1));
        if (named.find(".tmp") != std::string::npos && IsOwnRunCommandFile(named))
            host::DeleteFileA(named.c_str());
    }
    char system[host::MAX_PATH + 1] = {};
    const host::UINT length = host::GetSystemDirectoryA(system, sizeof system);
    if (length == 0 || length >= sizeof system || !CreateCommandFileName(system) || m_szFileName[0] == '\0')
        return 0;
    return WriteNamesToCommandFile(printerName, portName, modelName);
}

int CCommandLine::WriteNamesToCommandFile(const char* printerName, const char* portName,
                                          const char* modelName) {
    CopyFixed(m_szPrinterName, printerName);
    CopyFixed(m_szPortName, portName);
    CopyFixed(m_szModelName, modelName);
    if (WriteCommandFile())
        return 1;
    const std::string made = m_szFileName;
    DeleteCommandFile(made.c_str());
    return 0;
}
