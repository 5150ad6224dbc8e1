// The owner host a status block carries for a job, from the host an IPP printer says the job came from,
// so that the monitor's rule (the computer name as Windows gives it, or a dotted address it resolves)
// finds this computer's jobs and only those.
#pragma once

#include <string>

namespace twapi {

// `originating` is a job-originating-host-name: a host name (short or fully qualified), "localhost",
// an IPv4 or IPv6 address (brackets allowed). This computer — localhost, a loopback or interface
// address, its host name — gives this computer's name as the host gives it (upper case, at most 15
// characters). Another computer gives its first name label in upper case (at most 15 characters), its
// IPv4 address as it is when this computer's name resolves (so the rule can compare addresses) and in
// brackets otherwise, its IPv6 address as it is. Empty stays empty. At most 64 characters.
std::string OwnerHostOf(const std::string& originating);

} // namespace twapi
