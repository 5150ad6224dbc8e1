// The preferences mode: the monitoring preferences of one printer, then the resident helper.
#pragma once

// Runs the preferences dialog; after OK registers the resident helper in the Run key (or removes it)
// and starts it. Answers 0 after OK, 1 after Cancel, 253 for any other end of the dialog, 255 when the
// resource library or the model's profile file is missing.
int RunPreferences(const char* printer, const char* model, const char* port, const char* resourceLibrary);
