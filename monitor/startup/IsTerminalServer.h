// Whether the system runs terminal services, decided by the means each Windows version offers.
#pragma once

// 1 when it does, else 0: never on the Windows 95 family; on NT 4 by the "Terminal Server" entry of
// the product suite; on versions after 5.0 always; on 5.0 by VerifyVersionInfoA for the terminal suite.
int IsTerminalServer();
