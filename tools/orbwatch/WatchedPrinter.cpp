// Polls one printer of the fleet through the communication library and decodes its status.
#include "tools/orbwatch/WatchedPrinter.h"

#include "tools/orbwatch/ResourceModules.h"

#include "monitor/engine/CStatusThread.h"
#include "monitor/engine/GetMonitoringInterval.h"
#include "monitor/startup/ResourceLibrary.h"
#include "monitor/startup/StatusEnvironmentFromProfile.h"

#include "host/base/CodePage.h"
#include "host/base/Profile.h"

#include <cstring>
#include <vector>

namespace {

constexpr host::DWORD kStatusBlockCapability = 4; // the channel carries status blocks
constexpr int kTwNoSuchHandle = -5;               // the library's answer for a handle it does not know

// The model text of a device ID: behind "MDL:" up to the next ";"; " " when there is none, as the
// status thread reads it.
std::string ModelOf(const std::string& id) {
    const std::size_t start = id.find("MDL:");
    const std::size_t end = start == std::string::npos ? start : id.find(';', start + 4);
    if (end == std::string::npos || end == start + 4)
        return " ";
    return id.substr(start + 4, end - start - 4);
}

// A library result that says the printer was not reached (rather than reached without a status).
Communication OutcomeOf(int result) {
    return result < 0 && result != kTwStatusNotAvailable && result != kTwBufferTooSmall
               ? Communication::kError
               : Communication::kNoStatus;
}

} // namespace

WatchedPrinter::WatchedPrinter(PrinterTarget target, int intervalMs)
    : target_(std::move(target)), fixedIntervalMs_(intervalMs),
      configuredIntervalMs_(CStatusThread::kDefaultInterval * 1000) {
    snapshot_.view.printer = host::AcpToUtf8(target_.name);
    snapshot_.view.status = CStatusThread::kStarting;
    snapshot_.intervalMs = static_cast<int>(Interval().count());
    if (auto object = statusInfo_.CreateStatusObject(0, nullptr, 0, CStatusThread::kStarting)) {
        snapshot_.view = ViewOf(*object, 0, target_.name, nullptr);
        snapshot_.view.time.clear(); // nothing was read yet
    }
}

WatchedPrinter::~WatchedPrinter() {
    if (handle_ >= 0 && library_ != nullptr)
        library_->pTWCloseChannel(handle_);
}

std::chrono::milliseconds WatchedPrinter::Interval() const {
    return std::chrono::milliseconds(fixedIntervalMs_ > 0 ? fixedIntervalMs_ : configuredIntervalMs_);
}

PrinterSnapshot WatchedPrinter::Snapshot() const {
    std::lock_guard guard(lock_);
    return snapshot_;
}

int WatchedPrinter::FailureOption() const {
    return confirmSupport_ ? CStatusThread::kNoStatusConfirmed : CStatusThread::kNoStatus;
}

void WatchedPrinter::Poll(const TwApiFunctionTable& library) {
    if (handle_ < 0 && !Connect(library))
        return;
    ReadStatus(library);
}

void WatchedPrinter::Identify(const std::string& model) {
    model_ = model;
    char profileFile[CPrinterProfile::kTextSize] = {};
    const bool hasProfileFile = GetProfileFilePath(model.c_str(), profileFile, sizeof profileFile);
    // A listed device has no spooler driver: its model's files name the driver.
    const std::string driver =
        GetDriverNameForModel(target_.driver.c_str(), model.c_str(), hasProfileFile ? profileFile : nullptr);
    profile_.Build(nullptr, target_.name.c_str(), driver.c_str(), target_.port.c_str(), model.c_str(),
                   nullptr, nullptr);
    profile_.SetTarget("", ("Software\\NORVA\\ORB3\\Driver\\" + driver).c_str());
    resources_ = SharedResourceModule(profile_.m_szResourcePath);
    profile_.m_hResource = resources_;
    statusInfo_ = CStatusInfo(MakeStatusEnvironment(profile_));
    statusInfo_.SetProfileFile(profile_.m_szProfilePath[0] != '\0' ? profile_.m_szProfilePath : nullptr);
    // Without a profile file there is nothing to read: an empty name would read win.ini, whose printer
    // sections the spooler answers by listing every printer.
    confirmSupport_ =
        profile_.m_szProfilePath[0] != '\0' &&
        host::GetPrivateProfileIntA(model.c_str(), "EnableGetStatusErr", 0, profile_.m_szProfilePath) != 0;
}

bool WatchedPrinter::Connect(const TwApiFunctionTable& library) {
    // Asked by port, which the spooler named when the printer was found: a printer name would make the
    // library look the printer up in the spooler on every call, and that look-up reads every printer of
    // the installation, which a fleet of hundreds connecting at once cannot afford.
    constexpr int kByPort = 0;
    const char* name = target_.port.c_str();
    int size = 0;
    int result = library.pTWGetDeviceID(kByPort, name, nullptr, &size);
    std::string id;
    if (result == kTwBufferTooSmall && size > 0) {
        id.assign(static_cast<std::size_t>(size) + 1, '\0');
        result = library.pTWGetDeviceID(kByPort, name, reinterpret_cast<host::BYTE*>(id.data()), &size);
    }
    if (result < 0 || id.empty()) {
        StoreInternal(CStatusThread::kNoStatus, result, OutcomeOf(result));
        return false;
    }
    const std::string model = ModelOf(id.c_str());
    if (model_.empty())
        Identify(model);
    if (model != model_) {
        StoreInternal(CStatusThread::kModelDiffers, 0, Communication::kOtherModel);
        return false;
    }

    size = 0;
    result = library.pTWGetAvailableChannel(kByPort, name, nullptr, &size);
    std::vector<host::BYTE> list;
    if (result == kTwBufferTooSmall && size > 0) {
        list.resize(static_cast<std::size_t>(size));
        result = library.pTWGetAvailableChannel(kByPort, name, list.data(), &size);
    }
    host::DWORD capabilities = 0;
    bool offered = false;
    for (int i = 0; result > 0 && i < result && (i + 1) * 8 <= size; ++i) {
        host::DWORD pair[2];
        std::memcpy(pair, list.data() + 8 * i, sizeof pair);
        if (pair[0] == CStatusThread::kStatusChannelId && (pair[1] & kStatusBlockCapability) != 0) {
            capabilities = pair[1];
            offered = true;
        }
    }
    if (!offered) {
        StoreInternal(FailureOption(), result < 0 ? result : 0, OutcomeOf(result));
        return false;
    }
    const int handle = library.pTWOpenChannel(kByPort, name, CStatusThread::kStatusChannelId);
    if (handle < 0) {
        StoreInternal(FailureOption(), handle, OutcomeOf(handle));
        return false;
    }
    handle_ = handle;
    library_ = &library;
    const int network = (capabilities & CTwApiChannel::kNetworkCapability) != 0 ? 1 : 0;
    if (const int seconds = GetMonitoringInterval(&profile_, network); seconds > 0)
        configuredIntervalMs_ = seconds * 1000;
    return true;
}

void WatchedPrinter::ReadStatus(const TwApiFunctionTable& library) {
    int size = 0;
    const int query = library.pTWGetStatus(handle_, nullptr, &size);
    if (query != kTwBufferTooSmall || size <= 0) {
        if (query == kTwNoSuchHandle) // the library no longer knows the channel: open it again next round
            handle_ = -1;
        StoreInternal(FailureOption(), query == kTwBufferTooSmall ? 0 : query, OutcomeOf(query));
        return;
    }
    std::vector<host::BYTE> block(static_cast<std::size_t>(size));
    const int read = library.pTWGetStatus(handle_, block.data(), &size);
    if (read < 1) {
        StoreInternal(FailureOption(), read, OutcomeOf(read));
        return;
    }
    auto object = statusInfo_.CreateStatusObject(CStatusThread::kStatusChannelId, block.data(),
                                                 static_cast<host::DWORD>(size), 0);
    if (object == nullptr) { // a block the status table rejects reads as a poll without a status
        StoreInternal(FailureOption(), 0, Communication::kNoStatus);
        return;
    }
    Store(*object, 0, Communication::kOk);
}

void WatchedPrinter::StoreInternal(int option, int result, Communication communication) {
    const host::DWORD channel = handle_ >= 0 ? CStatusThread::kStatusChannelId : 0;
    auto object = statusInfo_.CreateStatusObject(channel, nullptr, 0, static_cast<host::DWORD>(option));
    if (object == nullptr)
        object = statusInfo_.CreateStatusObject(0, nullptr, 0, static_cast<host::DWORD>(option));
    if (object != nullptr) {
        Store(*object, result, communication);
        return;
    }
    std::lock_guard guard(lock_); // no row for the number: the poll still counts
    snapshot_.communication = communication;
    ++snapshot_.polls;
    snapshot_.failures += communication == Communication::kError ? 1 : 0;
}

void WatchedPrinter::Store(CStatusObject& object, int result, Communication communication) {
    StatusView view = ViewOf(object, result, target_.name, resources_);
    const auto now = std::chrono::system_clock::now();
    std::lock_guard guard(lock_);
    snapshot_.view = std::move(view);
    snapshot_.communication = communication;
    ++snapshot_.polls;
    if (communication == Communication::kError)
        ++snapshot_.failures;
    if (communication == Communication::kOk)
        snapshot_.lastGood = now;
    snapshot_.intervalMs = static_cast<int>(Interval().count());
}
