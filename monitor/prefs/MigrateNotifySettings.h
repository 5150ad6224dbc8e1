// The model's default notification states, copied into a target entry's "Notify" key.
#pragma once

// Writes "ITEMnnn" of the model's section as DWORD "nnn" under keyPath\Notify (values already there
// are kept when the key existed). Answers 1 when the model's section was read, else 0.
int MigrateNotifySettings(const char* keyPath, const char* model, const char* profileFile);
