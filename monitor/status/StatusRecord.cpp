// Decoding the printer's 100-byte status block into the status record.
#include "monitor/status/StatusRecord.h"

void NormalizeTraySizes(StatusRecord& record) {
    for (host::BYTE& code : record.traySize) {
        if (code > 0x80 && code != 0xFE && code != 0xFF)
            code = static_cast<host::BYTE>(code - 0x80);
    }
}
