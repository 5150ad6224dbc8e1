// Whether bytes read from the command channel are the printer's answer to a command of this program.
#pragma once

#include "monitor/netcmd/CommandResponseTrace.h"

#include "host/base/WinTypes.h"

// Returns 1 when `size` bytes of `data`, read from the command channel with id `channelId`, are the
// printer's answer to a command, 0 otherwise. On the network channel (4) the data is an SNMP
// GetResponse without error whose bindings include one named below the command object prefix with a
// value of 20 bytes or more carrying 0x77 at byte 5; on a local channel it is a block of more than 16
// bytes with 0x77 at byte 1. What was found goes to `trace` when one is given.
int IsTargetCommandResponce(const host::BYTE* data, int size, int channelId,
                            CommandResponseTrace* trace = nullptr);
