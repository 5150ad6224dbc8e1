// Playing the status sounds from the model's sound library or the resource library.
#include "monitor/toolkit/CSoundPlayer.h"

#include "monitor/toolkit/ResourceModule.h"

#include "host/base/Profile.h"
#include "host/base/module/Module.h"
#include "host/sound/Sound.h"
#include "monitor/bidi/CTraceScope.h"
#include "monitor/startup/ResourceLibrary.h"

namespace {

constexpr host::DWORD kStatusSoundFlags =
    host::SND_RESOURCE | host::SND_ASYNC | host::SND_NODEFAULT | host::SND_NOWAIT;
static_assert(kStatusSoundFlags == 0x42007);

} // namespace

CSoundPlayer::CSoundPlayer(const char* modelName) {
    CTraceScope scope("CSoundPlayer::CSoundPlayer", 0);
    if (!GetProfileFilePath(modelName, m_szProfilePath, sizeof m_szProfilePath))
        return;
    if (GetLanguageSection(m_szProfilePath, m_szLanguageSection, sizeof m_szLanguageSection) != 0)
        return;
    // The driver comes from the model (the profile's "DRVNAME", else "NORVA " and the model).
    if (!GetInstallDirectory("", modelName, m_strInstallDir) || m_strInstallDir.empty())
        return;
    char library[kTextSize] = {};
    host::GetPrivateProfileStringA(m_szLanguageSection, "WAVRES", "", library, sizeof library,
                                   m_szProfilePath);
    if (library[0] != '\0') {
        // Only its resources are used: the library is opened as data, so no code of it runs.
        m_hSoundModule = host::LoadLibraryExA((m_strInstallDir + library).c_str(), nullptr,
                                              host::LOAD_LIBRARY_AS_DATAFILE);
    } else {
        m_hSoundModule = GetResourceModule();
    }
    m_nEnabled = m_hSoundModule != nullptr ? 1 : 0;
    TraceLine(scope, "WAVRES : %s , bEnabled : %d\n", library, m_nEnabled);
}

CSoundPlayer::~CSoundPlayer() {
    if (m_hSoundModule != nullptr && m_hSoundModule != GetResourceModule())
        host::FreeLibrary(m_hSoundModule);
}

int CSoundPlayer::IsEnabled() const {
    return m_nEnabled;
}

int CSoundPlayer::Play(int soundId) {
    CTraceScope scope("CSoundPlayer::Play", 0);
    if (m_nEnabled == 0)
        return 0;
    // Only 1 to 65535 name a resource; 0 would read as no sound at all and stop every sound.
    if (soundId <= 0 || soundId > 0xFFFF)
        return 0;
    const int played = host::PlaySoundA(host::MAKEINTRESOURCEA(static_cast<host::WORD>(soundId)),
                                        m_hSoundModule, kStatusSoundFlags);
    TraceLine(scope, "nSoundId : %d , nRet : %d\n", soundId, played);
    return played;
}

void StopAll() {
    host::PlaySoundA(nullptr, nullptr, host::SND_PURGE);
}
