// Access tokens: the process's token, its user and groups, and membership checks.
#include "host/security/Security.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/kernel/Process.h"
#include "host/security/UnixAccount.h"

#include <cstring>

namespace host {

namespace {

// The kernel object behind a token handle. It holds its own copy of the account, so a handle keeps
// answering with the identity read when it was opened, even if the process changes its uid or
// groups afterwards.
class Token : public KernelObject {
public:
    explicit Token(security::WindowsAccount account) : account(std::move(account)) {}
    security::WindowsAccount account;
};

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Lays a header of `entries` SID_AND_ATTRIBUTES (after `headerSize` bytes) and the SIDs behind them into
// `buffer`, as Windows returns them: one block, the entries pointing into it.
DWORD LayOut(const std::vector<const security::SidBytes*>& sids, DWORD attributes, std::size_t headerSize,
             SID_AND_ATTRIBUTES* entries, BYTE* buffer, std::size_t* needed) {
    // The total is header, entries and SID bytes. With 8-byte pointers an entry takes 16 bytes, so
    // a TokenUser answer with a two-part SID needs 0 + 16 + 16 = 32.
    std::size_t size = headerSize + sids.size() * sizeof(SID_AND_ATTRIBUTES);
    for (const auto* sid : sids)
        size += sid->size();
    *needed = size;
    // Without a buffer this is a measuring pass: `needed` is set and `entries`, which may be null
    // too, is not touched.
    if (buffer == nullptr)
        return 0;
    // The first SID goes right behind the last entry; each later one follows its predecessor
    // without a gap.
    std::size_t offset = headerSize + sids.size() * sizeof(SID_AND_ATTRIBUTES);
    for (std::size_t i = 0; i < sids.size(); ++i) {
        std::memcpy(buffer + offset, sids[i]->data(), sids[i]->size());
        entries[i].Sid = buffer + offset;
        entries[i].Attributes = attributes;
        offset += sids[i]->size();
    }
    return static_cast<DWORD>(sids.size());
}

} // namespace

HANDLE GetCurrentThread() {
    return kCurrentThread;
}

BOOL OpenProcessToken(HANDLE process, ACCESS_MASK /*access*/, HANDLE* token) {
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *token = InsertHandle(std::make_shared<Token>(security::CurrentAccount()));
    return TRUE;
}

BOOL OpenThreadToken(HANDLE /*thread*/, ACCESS_MASK /*access*/, BOOL /*openAsSelf*/, HANDLE* token) {
    // Clears the caller's variable so that no stale handle is mistaken for a thread token.
    if (token != nullptr)
        *token = nullptr;
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
}

BOOL GetTokenInformation(HANDLE handle, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD length, DWORD* returnLength) {
    auto token = ReferenceHandleAs<Token>(handle);
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (returnLength == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool groups = informationClass == TokenGroups;
    if (!groups && informationClass != TokenUser) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // These point into the token's account and stay valid because `token` holds a reference until
    // the function returns.
    std::vector<const security::SidBytes*> sids;
    if (groups)
        for (const auto& sid : token->account.groups)
            sids.push_back(&sid);
    else
        sids.push_back(&token->account.user);
    // TOKEN_GROUPS' entries start after its count, aligned as the structure aligns them; TOKEN_USER is
    // one entry.
    const std::size_t header = groups ? offsetof(TOKEN_GROUPS, Groups) : 0;
    std::size_t needed = 0;
    // The measuring pass runs before the buffer is looked at, so the caller learns the size even
    // when the call then fails.
    LayOut(sids, 0, header, nullptr, nullptr, &needed);
    *returnLength = static_cast<DWORD>(needed);
    if (information == nullptr || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* buffer = static_cast<BYTE*>(information);
    if (groups) {
        auto* list = static_cast<TOKEN_GROUPS*>(information);
        // Groups are all marked enabled, which matches CheckTokenMembership: it counts every
        // listed group as held.
        list->GroupCount = LayOut(sids, SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED,
                                  header, list->Groups, buffer, &needed);
    } else {
        LayOut(sids, 0, header, &static_cast<TOKEN_USER*>(information)->User, buffer, &needed);
    }
    return TRUE;
}

BOOL CheckTokenMembership(HANDLE handle, PSID sid, BOOL* isMember) {
    if (isMember == nullptr || !IsValidSid(sid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null handle reads the account afresh, while a real handle answers from the account stored
    // at opening; the two can differ if the process's ids changed in between.
    std::shared_ptr<Token> token = handle == nullptr ? std::make_shared<Token>(security::CurrentAccount())
                                                     : ReferenceHandleAs<Token>(handle);
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *isMember = FALSE;
    // Only the groups are searched, so asking for the token's own user SID yields FALSE in
    // `isMember` while the call itself succeeds.
    for (auto& group : token->account.groups)
        if (EqualSid(group.data(), sid))
            *isMember = TRUE;
    return TRUE;
}

} // namespace host
