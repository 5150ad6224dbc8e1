// The status sounds: WAVE resources of the model's sound library ("WAVRES" of its language section), or
// of the resource library when the model names none.
#pragma once

#include "host/base/WinTypes.h"

#include <string>

class CSoundPlayer {
public:
    static constexpr int kTextSize = 260;

    // Finds the sound module of the model; IsEnabled tells whether one was found.
    explicit CSoundPlayer(const char* modelName);
    // Frees a sound library it loaded; the resource library stays with the printer profile.
    virtual ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // 1 when there is a sound module to play from.
    int IsEnabled() const;
    // Plays sound `soundId` of the sound module asynchronously, replacing the one playing; a sound the
    // module does not have plays nothing. PlaySound's result, 0 when not enabled.
    int Play(int soundId);

    char m_szProfilePath[kTextSize] = {};
    char m_szLanguageSection[kTextSize] = {};
    int m_nEnabled = 0;
    host::HMODULE m_hSoundModule = nullptr;
    std::string m_strInstallDir; // with its trailing backslash
};

// Stops every sound of the process.
void StopAll();
