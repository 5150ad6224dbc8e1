// Acquiring and releasing what a document holds: its modules and its block.
#pragma once

#include "render/DsplHost.h"
#include "render/DsplState.h"

namespace dspl {

// Loads the module named by driver key `key` of the configuration file `configPath`; null when the key
// is absent or the module cannot be loaded.
host::HMODULE LoadModuleByKey(host::WORD key, const char* configPath);

// Releases the pen and brush blocks and the three module references, frees the block and clears the
// host's pointer to it.
void FreeDocument(DsplHost& host, DsplState* state);

} // namespace dspl
