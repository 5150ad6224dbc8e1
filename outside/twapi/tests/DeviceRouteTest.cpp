// A port that is a device URI, as a CUPS queue's port is, names its device when no setting routes it;
// a setting still wins, and a URI that does not check out names none.
#include "outside/twapi/DeviceRoute.h"

#include "outside/twapi/TwApi.h"
#include "outside/twapi/tests/LibraryExports.h"

#include "testing/TempRoot.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceRoute, APortThatIsADeviceUriNamesItsDevice) {
    orbtest::TempRoot root;
    const struct {
        const char* port;
        twapi::DeviceKind kind;
        const char* host;
        int port_;
    } reached[] = {
        {"ipp://localhost:8631/ipp/print", twapi::DeviceKind::Ipp, "localhost", 8631},
        {"ipps://printer.example/printers/Q", twapi::DeviceKind::Ipp, "printer.example", 631},
        {"socket://10.0.0.5:9100", twapi::DeviceKind::Snmp, "10.0.0.5", 161},
        {"socket://printer.example", twapi::DeviceKind::Snmp, "printer.example", 161},
        {"lpd://printer.example:515/queue?reserve=none", twapi::DeviceKind::Snmp, "printer.example", 161},
        {"socket://[fe80::1]:9100", twapi::DeviceKind::Snmp, "fe80::1", 161},
    };
    for (const auto& c : reached) {
        twapi::DeviceAddress device;
        ASSERT_EQ(twapi::FindDevice(0, c.port, &device), 0) << c.port;
        EXPECT_EQ(device.kind, c.kind) << c.port;
        EXPECT_EQ(device.host, c.host) << c.port;
        EXPECT_EQ(device.port, c.port_) << c.port;
        if (c.kind == twapi::DeviceKind::Ipp)
            EXPECT_EQ(device.uri, c.port);
        else
            EXPECT_EQ(device.community, "public") << c.port;
    }
    // What a URI does not say is not guessed; what is not a plain host never reaches a resolver.
    for (const char* port :
         {"socket://", "socket://[fe80::1", "lpd://a b/q", "socket://host;reboot", "ipp://host",
          "lpd:///queue", "file:///dev/null", "usb://Maker/Model", "dnssd://Printer._ipp._tcp.local/"}) {
        twapi::DeviceAddress device;
        EXPECT_EQ(twapi::FindDevice(0, port, &device), TW_ERR_NO_DEVICE) << port;
    }
}

TEST(DeviceRoute, ASettingOfTheUriPortWins) {
    orbtest::TempRoot root;
    twapitest::RouteDevice("socket://10.0.0.5:9100", "snmp:10.0.0.5/private");
    twapi::DeviceAddress device;
    ASSERT_EQ(twapi::FindDevice(0, "socket://10.0.0.5:9100", &device), 0);
    EXPECT_EQ(device.community, "private");
}

} // namespace
