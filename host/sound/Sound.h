// Sound playback: PlaySoundA with the Windows flags the programs use.
//
// One sound plays at a time in a process: a new sound (synchronous or not) stops the one playing, and
// PlaySoundA(NULL, ...) or SND_PURGE stops it. Sounds are RIFF/WAVE PCM data (8 or 16 bits, mono or
// stereo, any rate) from a module's "WAVE" resources, from a file or from memory; the data is checked
// before it plays and copied, so the caller may free it at once.
//
// Settings (environment variables, read on every call):
//   ORB_SOUND_DEVICE  the ALSA device sounds play on; default "default"; "none" plays silently. When the
//                     device cannot be opened the sound plays silently too: it takes its time, and can
//                     be stopped and replaced, as if it were heard.
//   ORB_SOUND_LOG     a file (native or Windows path) that gets one line for each play and stop request
//                     and each sound it cut short (see SoundLog.h), so that tests can read what was played.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

// SND_SYNC: PlaySoundA returns when the sound has ended (or was stopped from another thread).
inline constexpr DWORD SND_SYNC = 0x00000000;
// SND_ASYNC: PlaySoundA returns at once; the sound plays on a worker thread.
inline constexpr DWORD SND_ASYNC = 0x00000001;
// SND_NODEFAULT: a sound that cannot be found (or read) plays nothing instead of the default sound.
inline constexpr DWORD SND_NODEFAULT = 0x00000002;
// SND_MEMORY: the name points at a RIFF/WAVE image in memory; its RIFF header gives its size.
inline constexpr DWORD SND_MEMORY = 0x00000004;
// SND_PURGE: stops the sounds of the process (with a name: only when that sound is playing).
inline constexpr DWORD SND_PURGE = 0x00000040;
// SND_NOWAIT: when the device is busy, PlaySoundA returns FALSE at once instead of waiting for it.
inline constexpr DWORD SND_NOWAIT = 0x00002000;
// SND_FILENAME: the name is a file name.
inline constexpr DWORD SND_FILENAME = 0x00020000;
// SND_RESOURCE: the name is a resource (MAKEINTRESOURCEA id, "#id" or a name) of type "WAVE" in the
// module (NULL: the running program). It includes the SND_MEMORY bit, as on Windows.
inline constexpr DWORD SND_RESOURCE = 0x00040004;

// PlaySoundA: plays the sound named by `sound` as `flags` say (without SND_RESOURCE, SND_MEMORY or
// SND_FILENAME the name is a file name: host keeps no table of sound aliases). TRUE when the sound (or
// the default sound in its place) plays, or, for a NULL sound or SND_PURGE, when the sounds were
// stopped. FALSE when the sound is missing or its data is malformed and SND_NODEFAULT is given, or when
// the device is busy and SND_NOWAIT is given. A sound that is missing or malformed leaves the one
// playing as it was.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

} // namespace host
