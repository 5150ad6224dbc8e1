// Decoding the printer's status block into a status record, and telling whose work the printer does.
#include "monitor/status/CStatusInfo.h"

#include "host/base/SystemInfo.h"
#include "monitor/status/ResolveHostAddresses.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

using host::BYTE;
using host::DWORD;
using host::WORD;

namespace {

// Built byte by byte, so the result does not depend on the host's byte order or on alignment: 34
// 12 gives 0x1234.
WORD LittleEndianWord(const BYTE* bytes) {
    return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

// Copies up to the first NUL within the 64 owner bytes and fills the rest with NULs.
void CopyBoundedString(char (&to)[kOwnerHostSize], const BYTE* from) {
    // A name that fills all 64 bytes is stored without a terminator, so readers must stay within
    // kOwnerHostSize. The NUL fill matters too: ClassifyJobHost trims from the end and would count
    // bytes left behind the name as part of it.
    std::size_t n = 0;
    for (; n < kOwnerHostSize && from[n] != 0; ++n)
        to[n] = static_cast<char>(from[n]);
    std::fill(to + n, to + kOwnerHostSize, '\0');
}

bool StartsWithTwoBackslashes(const char* text, DWORD length) {
    return length >= 2 && text[0] == '\\' && text[1] == '\\';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// This computer's name without trailing blanks; empty when it cannot be read.
std::string ComputerName() {
    char name[16] = {};
    DWORD length = sizeof(name);
    if (!host::GetComputerNameA(name, &length))
        return {};
    while (length > 0 && name[length - 1] == ' ')
        --length;
    return std::string(name, length);
}

// Whether `owner` (a dotted address) is one of this computer's addresses. Any lookup failure counts as
// a match: the block must never be taken for another computer's work on a guess.
bool IsOwnAddress(const std::string& computer, const char* owner, DWORD ownerLength) {
    // The first call passes no buffer and must answer -8, leaving the size to allocate in
    // `needed`; the second must answer 1.
    DWORD needed = 0;
    if (ResolveHostAddresses(computer.c_str(), nullptr, &needed) != -8)
        return true;
    std::unique_ptr<char[]> addresses(new (std::nothrow) char[needed]);
    if (!addresses)
        return true;
    DWORD size = needed;
    if (ResolveHostAddresses(computer.c_str(), addresses.get(), &size) != 1)
        return true;
    // The smaller of the two sizes keeps the walk inside the allocation even if the second call
    // reports more than the first.
    const DWORD count = std::min(size, needed) / kHostAddressTextSize;
    if (count == 0)
        return true;
    for (DWORD n = 0; n < count; ++n) {
        const char* entry = addresses.get() + n * kHostAddressTextSize;
        // Entries have a fixed width, so the length is measured within that width. Comparing
        // lengths first keeps an owner that is only the beginning of an entry from matching.
        if (strnlen(entry, kHostAddressTextSize) == ownerLength &&
            std::memcmp(entry, owner, ownerLength) == 0)
            return true;
    }
    return false;
}

} // namespace

bool CStatusInfo::ValidateStatusBlock(StatusBlock* work, const BYTE* block, DWORD size) {
    // The size test comes first because the later ones read at fixed offsets. `work` is written
    // only after the last check passes, so a rejected block leaves it untouched.
    if (!work || !block || size < StatusBlock::kSize)
        return false;
    if (block[StatusBlock::kHeader] != StatusBlock::kHeaderMark)
        return false;
    if (block[StatusBlock::kBlockType] != StatusBlock::kStatusBlockType)
        return false;
    if (block[StatusBlock::kLength] < StatusBlock::kMinimumLength)
        return false;
    const auto allZero = [block](std::size_t offset, std::size_t width) {
        return std::all_of(block + offset, block + offset + width, [](BYTE b) { return b == 0; });
    };
    if (!allZero(StatusBlock::kZeroWord4, 4) || !allZero(StatusBlock::kZeroWord8, 4) ||
        !allZero(StatusBlock::kZeroShort12, 2) || !allZero(StatusBlock::kZeroShort14, 2))
        return false;
    *work = {};
    std::memcpy(work->bytes, block, StatusBlock::kSize);
    // This word arrives high byte first, unlike the other words decoded from the block. After the
    // swap LittleEndianWord can read it too: 01 02 becomes 02 01 and reads as 0x0102.
    std::swap(work->bytes[StatusBlock::kWarningBits], work->bytes[StatusBlock::kWarningBits + 1]);
    return true;
}

bool CStatusInfo::DecodeStatusBlock(StatusRecord* record, const BYTE* block, DWORD size,
                                    DWORD channelKind) const {
    if (!record)
        return false;
    *record = {};
    if (channelKind != kChannelKindStatus)
        return false;
    StatusBlock work;
    if (!ValidateStatusBlock(&work, block, size))
        return false;
    const BYTE* b = work.bytes;

    record->validMark = kRecordValidMark;
    record->formatTag = kRecordFormatTag;
    record->protocolError = b[StatusBlock::kProtocolError];
    record->statusCode = LittleEndianWord(b + StatusBlock::kStatusNumber);
    // One job mode replaces the activity byte with 2, which the test for more than 1 below takes
    // as busy. Otherwise the byte is read as signed, so 0xFF becomes -1 instead of 255.
    record->activity = b[StatusBlock::kJobMode] == StatusBlock::kJobModeForcesBusy
                           ? 2
                           : static_cast<signed char>(b[StatusBlock::kActivity]);
    record->auxCode1 = LittleEndianWord(b + StatusBlock::kAuxCode1);
    record->auxCode2 = LittleEndianWord(b + StatusBlock::kAuxCode2);
    record->holdFlag = b[StatusBlock::kHoldFlag];
    record->warningBits = LittleEndianWord(b + StatusBlock::kWarningBits); // swapped: byte 117 is high
    record->gauge0 = b[StatusBlock::kGauge0];
    record->gauge1 = b[StatusBlock::kGauge0 + 1];
    record->gauge2 = b[StatusBlock::kGauge0 + 2];
    record->tonerLevel = b[StatusBlock::kTonerLevel];
    record->extra0 = b[StatusBlock::kExtra0];
    record->extra1 = b[StatusBlock::kExtra1];
    for (int tray = 0; tray < 4; ++tray) {
        record->traySize[tray] = b[StatusBlock::kTraySize + tray];
        record->trayLevel[tray] = static_cast<signed char>(b[StatusBlock::kTrayLevel + tray]);
    }
    record->extra2 = b[StatusBlock::kExtra2];
    CopyBoundedString(record->ownerHost, b + StatusBlock::kOwnerHost);
    record->locality = kLocalityUnknown;

    // These codes are settled without looking at the owner. The first passes only in one job mode
    // and becomes kStatusJobMode with its locality unknown; the busy and ready codes of another
    // job are both stored as the ready one.
    switch (record->statusCode) {
    case kStatusPrinterStatus16:
        if (b[StatusBlock::kJobMode] != StatusBlock::kJobModeAcceptsStatus16)
            return false;
        record->statusCode = kStatusJobMode;
        return true;
    case kStatusOtherJobBusy:
    case kStatusOtherJobReady:
        record->statusCode = kStatusOtherJobReady;
        record->locality = kLocalityOtherComputer;
        return true;
    case kStatusOtherJob:
        record->locality = kLocalityOtherComputer;
        return true;
    default:
        break;
    }
    // A held record keeps its own status code and an unknown locality.
    if (record->holdFlag != 0)
        return true;
    record->locality = static_cast<BYTE>(ClassifyJobHost(record->ownerHost, kOwnerHostSize, record));
    if (record->locality != kLocalityOtherComputer)
        return true;

    // Another computer's job: the status describes that job, which this user is not to be bothered with.
    const int rowIndex = SearchStatusInfo(channelKind, record->statusCode);
    // Without a row there is no notification type to judge by, so the printer's code stays, still
    // marked as another computer's.
    if (rowIndex < 0)
        return true;
    const StatusRow& row = kStatusTable[rowIndex];
    switch (row.notifyType) {
    case kNotifyWarning:
        if (record->activity > 1) {
            record->statusCode = kStatusOtherJobBusy;
        } else {
            // Blanks rather than NULs: ClassifyJobHost answers unknown for a leading NUL, but
            // trims blanks and then judges by the activity. The locality stays
            // kLocalityOtherComputer.
            std::fill(std::begin(record->ownerHost), std::end(record->ownerHost), ' ');
            record->statusCode = kStatusReady;
        }
        break;
    case kNotifyError:
        if (row.flags & kFlagControlButtons)
            record->statusCode = kStatusOtherJobError;
        break;
    case kNotifyBusy:
        record->statusCode = kStatusOtherJobBusy;
        break;
    default:
        break;
    }
    return true;
}

int CStatusInfo::ClassifyJobHost(const char* text, DWORD length, const StatusRecord* record) const {
    if (!text || length == 0 || text[0] == '\0')
        return kLocalityUnknown;
    if (StartsWithTwoBackslashes(text, length)) {
        text += 2;
        length -= 2;
    }
    // The decoder passes the field at its full 64 bytes, so the padding has to go before the
    // length can be compared with the computer name.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0'))
        --length;
    const std::string computer = ComputerName();

    if (length == 0) {
        if (computer.empty())
            return kLocalityThisComputer;
        // Nobody named: an idle printer is simply ours; a busy one works for someone else.
        return record && record->activity == 1 ? kLocalityThisComputer : kLocalityOtherComputer;
    }
    // When the computer name cannot be read, a named owner counts as another computer, while an
    // unnamed one above counts as this one.
    if (computer.empty())
        return kLocalityOtherComputer;
    if (IsDottedAddress(text, length))
        return IsOwnAddress(computer, text, length) ? kLocalityThisComputer : kLocalityOtherComputer;
    // An exact comparison, so letter case and length both count: PC1 matches neither pc1 nor PC10.
    const bool same = computer.size() == length && std::memcmp(computer.data(), text, length) == 0;
    return same ? kLocalityThisComputer : kLocalityOtherComputer;
}

bool CStatusInfo::IsDottedAddress(const char* text, DWORD length) {
    if (!text)
        return false;
    if (length > 1 && StartsWithTwoBackslashes(text, length)) {
        text += 2;
        length -= 2;
    }
    int dots = 0;
    int digits = 0;
    for (DWORD i = 0; i < length && text[i] != '\0'; ++i) {
        if (IsDigit(text[i])) {
            if (++digits > 3)
                return false;
            continue;
        }
        if (text[i] != '.' || digits == 0)
            return false;
        ++dots;
        digits = 0;
    }
    return dots == 3 && digits > 0;
}
