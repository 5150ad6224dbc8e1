// Security identifiers: making, comparing and measuring them.
#include "host/security/Security.h"

#include "host/base/LastError.h"

#include <cstdlib>
#include <cstring>

namespace host {

// Reads only the revision and the count, so it cannot tell whether the memory behind the pointer
// is as long as the count claims. GetLengthSid and EqualSid call it first because the count
// decides how many bytes they read.
BOOL IsValidSid(PSID sid) {
    const auto* value = static_cast<const SID*>(sid);
    return value != nullptr && value->Revision == SID_REVISION &&
                   value->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES
               ? TRUE
               : FALSE;
}

DWORD GetLengthSid(PSID sid) {
    if (!IsValidSid(sid))
        return 0;
    // S-1-5-32-544 has two sub-authorities and so takes 16 bytes; the longest valid SID, with 15,
    // takes 68.
    return 8 + 4 * static_cast<DWORD>(static_cast<const SID*>(sid)->SubAuthorityCount);
}

BOOL EqualSid(PSID first, PSID second) {
    if (!IsValidSid(first) || !IsValidSid(second)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD length = GetLengthSid(first);
    // Comparing the lengths first keeps memcmp from reading past the shorter SID.
    return length == GetLengthSid(second) && std::memcmp(first, second, length) == 0 ? TRUE : FALSE;
}

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1,
                              DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
    // Eight is the limit because there are eight sub-authority parameters, although a SID itself
    // may hold 15.
    if (authority == nullptr || sid == nullptr || count == 0 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // malloc'ed, not new'ed: the SID is a variable-length layout freed by FreeSid.
    auto* value = static_cast<BYTE*>(std::calloc(1, 8 + 4 * static_cast<std::size_t>(count)));
    if (value == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    value[0] = SID_REVISION;
    value[1] = count;
    std::memcpy(value + 2, authority->Value, 6);
    const DWORD parts[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    // Only the first `count` values are copied; the remaining arguments are ignored.
    std::memcpy(value + 8, parts, 4 * static_cast<std::size_t>(count)); // little-endian, as on Windows
    *sid = value;
    return TRUE;
}

PSID FreeSid(PSID sid) {
    std::free(sid);
    return nullptr;
}

} // namespace host
