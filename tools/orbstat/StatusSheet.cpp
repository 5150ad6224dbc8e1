// orbstat --sheet: a status sheet made from the printer's current status and printed by sheetprt.
#include "tools/orbstat/StatusSheet.h"

#include "monitor/startup/CRegistryKey.h"

#include "host/base/CodePage.h"
#include "host/base/Paths.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Item identifiers of the sheet's item table.
constexpr host::LONG kMultiPurposeTraySize = 768;
constexpr host::LONG kCassetteSize = 2560;
constexpr host::LONG kTonerLevel = 1024;
constexpr host::LONG kConsumablesNotice = 6144;
constexpr host::LONG kTextLine = -1;
// The consumables notice asking for a new toner cartridge, and the status's warning bit of low toner.
constexpr host::LONG kTonerNotice = 0x40;
constexpr host::WORD kTonerLowWarning = 0x0020;
constexpr host::BYTE kTonerNotReported = 255;

class SettingsWriter {
public:
    SettingsWriter(const std::string& config, const std::string& printer, host::WORD model) : bytes_(526, 0) {
        std::memcpy(bytes_.data(), config.data(), std::min<std::size_t>(config.size(), 259));
        std::memcpy(bytes_.data() + 260, printer.data(), std::min<std::size_t>(printer.size(), 259));
        std::memcpy(bytes_.data() + 524, &model, 2);
    }
    void Item(host::LONG id, host::LONG value) {
        Put(id);
        Put(value);
        ++count_;
    }
    // A text item's length counts its terminating NUL, which sheetprt reads as the end.
    void Text(const std::string& text) {
        Put(kTextLine);
        Put(static_cast<host::LONG>(text.size() + 1));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        ++count_;
    }
    std::vector<host::BYTE> Finish() {
        std::memcpy(bytes_.data() + 520, &count_, 4);
        return bytes_;
    }

private:
    template <class T>
    void Put(T value) {
        const auto* p = reinterpret_cast<const host::BYTE*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof value);
    }
    std::vector<host::BYTE> bytes_;
    host::DWORD count_ = 0;
};

// The sheet is a Japanese document: its template, texts and fonts are code page 932, so sheetprt runs in
// that code page and the texts handed to it are converted to it.
constexpr host::UINT kSheetCodePage = 932;

std::string Convert(host::UINT from, const std::string& text) {
    const int wide = host::MultiByteToWideChar(from, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    if (wide <= 0)
        return {};
    std::u16string buffer(static_cast<std::size_t>(wide), u'\0');
    host::MultiByteToWideChar(from, 0, text.c_str(), static_cast<int>(text.size()), buffer.data(), wide);
    const int bytes = host::WideCharToMultiByte(kSheetCodePage, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    host::WideCharToMultiByte(kSheetCodePage, 0, buffer.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The driver's paper number (the sheet's paper names) of a tray's size code as the printer reports it;
// the mark 0x80 is kept. 0 for a code the sheet cannot name.
host::LONG PaperNumberOf(host::BYTE code) {
    static const struct {
        host::BYTE code;
        host::LONG paper;
    } papers[] = {{0x0D, 8},  {0x0E, 9},  {0x0F, 11}, {0x10, 70}, {0x18, 12}, {0x19, 13}, {0x1E, 1},
                  {0x1F, 5},  {0x20, 7},  {0x21, 6},  {0x22, 4},  {0x23, 14}, {0x3C, 88}, {0x48, 43},
                  {0x50, 20}, {0x51, 27}, {0x5A, 28}, {0x5B, 37}, {0x5C, 31}};
    for (const auto& entry : papers)
        if (entry.code == (code & 0x7F))
            return entry.paper | (code & 0x80);
    return 0;
}

std::string ExecutableDirectory() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

} // namespace

bool ReadSheetDriver(const std::string& driver, SheetDriver& out) {
    CRegistryKey key(host::HKEY_LOCAL_MACHINE, ("Software\\NORVA\\ORB3\\Driver\\" + driver).c_str());
    out.configFile = key.ReadString("DriverConfig");
    out.model = static_cast<host::WORD>(key.ReadDword("SheetModel", 108));
    return !out.configFile.empty();
}

std::vector<host::BYTE> StatusSheetSettings(const SheetDriver& driver, const std::string& printer,
                                            const StatusView& view) {
    SettingsWriter settings(driver.configFile, Convert(host::CP_ACP, printer), driver.model);
    if (view.decoded) {
        const StatusRecord& record = view.record;
        if (record.trayLevel[0] >= 0)
            settings.Item(kMultiPurposeTraySize, PaperNumberOf(record.traySize[0]));
        if (record.trayLevel[1] >= 0)
            settings.Item(kCassetteSize, PaperNumberOf(record.traySize[1]));
        if (record.tonerLevel != kTonerNotReported)
            settings.Item(kTonerLevel, std::min<host::LONG>(record.tonerLevel, 100));
        if ((record.warningBits & kTonerLowWarning) != 0)
            settings.Item(kConsumablesNotice, kTonerNotice);
    }
    if (!view.title.empty())
        settings.Text(Convert(host::CP_UTF8, view.title));
    return settings.Finish();
}

int RunSheetPrt(const std::string& sheetprt, const std::vector<host::BYTE>& settings, std::string& error) {
    char temp[host::MAX_PATH + 1] = {};
    host::GetTempPathA(sizeof temp, temp);
    const std::string path =
        host::ResolvePath(temp) + "/orbstat-sheet-" + std::to_string(getpid()) + ".dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(settings.data()), static_cast<std::streamsize>(settings.size()));
        if (!out) {
            error = path + ": cannot be written";
            return -1;
        }
    }
    // The settings file's path is sheetprt's whole command line.
    std::vector<char*> argv = {const_cast<char*>(sheetprt.c_str()), const_cast<char*>(path.c_str()), nullptr};
    std::vector<std::string> variables = {"ORB_CODEPAGE=932"};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "ORB_CODEPAGE=", 13) != 0)
            variables.emplace_back(*variable);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, sheetprt.c_str(), nullptr, nullptr, argv.data(), environment.data()) != 0) {
        std::filesystem::remove(path);
        error = sheetprt + ": cannot be started";
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove(path, ignored); // sheetprt deletes it; a failed run may leave it
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindSheetPrt() {
    const std::string here = ExecutableDirectory();
    for (const std::string& candidate : {here + "/sheetprt", here + "/../../sheet/sheetprt"})
        if (access(candidate.c_str(), X_OK) == 0)
            return std::filesystem::weakly_canonical(candidate).string();
    return {};
}
