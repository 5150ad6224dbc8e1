// The record of sound requests that the setting ORB_SOUND_LOG asks for.
//
// One line per event, in the order they happen in the process:
//   play <source> <sync|async> <channels>ch <bits>bit <rate>Hz <frames> frames on <device|silent>
//   play default <sync|async> ...      the default sound, played for a missing or malformed one
//   missing <source>                   no such resource or file
//   rejected <source>: <why>           malformed data (WaveStatusText)
//   busy <source>                      the device was busy and SND_NOWAIT was given
//   stop all                           PlaySoundA(NULL, ...) or SND_PURGE without a name
//   purge <source>                     SND_PURGE with a name
//   stopped <source>                   a sound that was still playing was cut short
// Sources read "resource 7001 of ORBEN.DLL", "resource \"CHIME\" of program", "file C:\a.wav", "memory".
#pragma once

#include <string>

namespace host::sound {

// Appends the line to the file ORB_SOUND_LOG names; nothing without the setting. Lines of several
// threads and processes do not mix.
void LogSoundEvent(const std::string& line);

} // namespace host::sound
