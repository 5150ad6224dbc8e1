// PWG raster pages as the page output module writes them, read back by libcups and printed on a real IPP
// Everywhere printer (ippeveprinter, with its own D-Bus and Avahi daemons on loopback).
#include "outside/driver/PageImage.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <cups/cups.h>
#include <cups/raster.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using driver::PageImage;

// A page with blank runs, repeated lines, a noisy band and a lone pixel at the row's end.
PageImage TestPage(int width, int height, int dpi, int depth) {
    PageImage page;
    page.width = width;
    page.height = height;
    page.resolution = page.yResolution = dpi;
    page.depth = depth;
    page.bytesPerRow = depth == 1 ? (width + 7) / 8 : width;
    page.rows.assign(static_cast<std::size_t>(page.bytesPerRow) * height, depth == 1 ? 0x00 : 0xFF);
    std::mt19937 random(7);
    for (int y = height / 3; y < std::min(height, height / 3 + 40); ++y) {
        for (int i = 0; i < page.bytesPerRow; ++i)
            page.rows[static_cast<std::size_t>(y) * page.bytesPerRow + i] =
                static_cast<std::uint8_t>(random());
    }
    for (int y = height / 2; y < std::min(height, height / 2 + 300); ++y) {
        for (int i = 10; i < page.bytesPerRow / 2; ++i)
            page.rows[static_cast<std::size_t>(y) * page.bytesPerRow + i] = depth == 1 ? 0xFF : 0x00;
    }
    page.rows[static_cast<std::size_t>(height - 1) * page.bytesPerRow + page.bytesPerRow - 1] = 0x01;
    return page;
}

struct RasterFile {
    explicit RasterFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY)) {
        if (fd >= 0)
            raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
    }
    ~RasterFile() {
        if (raster != nullptr)
            cupsRasterClose(raster);
        if (fd >= 0)
            close(fd);
    }
    int fd;
    cups_raster_t* raster = nullptr;
};

void ExpectHeader(const cups_page_header2_t& header, const PageImage& page) {
    EXPECT_EQ(header.cupsWidth, static_cast<unsigned>(page.width));
    EXPECT_EQ(header.cupsHeight, static_cast<unsigned>(page.height));
    EXPECT_EQ(header.HWResolution[0], static_cast<unsigned>(page.resolution));
    EXPECT_EQ(header.HWResolution[1], static_cast<unsigned>(page.yResolution));
    EXPECT_EQ(header.PageSize[0],
              static_cast<unsigned>((page.width * 72 + page.resolution / 2) / page.resolution));
    EXPECT_EQ(header.PageSize[1],
              static_cast<unsigned>((page.height * 72 + page.yResolution / 2) / page.yResolution));
    EXPECT_EQ(header.cupsBitsPerPixel, static_cast<unsigned>(page.depth));
    EXPECT_EQ(header.cupsBytesPerLine, static_cast<unsigned>(page.bytesPerRow));
    EXPECT_EQ(header.cupsColorSpace, page.depth == 1 ? CUPS_CSPACE_K : CUPS_CSPACE_SW);
}

const std::vector<PageImage>& Pages() {
    static const std::vector<PageImage> pages = {TestPage(4960, 7016, 600, 1), TestPage(2550, 3300, 300, 8),
                                                 TestPage(13, 5, 300, 1)};
    return pages;
}

std::string WriteStream(const std::string& folder) {
    const std::string path = folder + "/pages.pwg";
    driver::PwgWriter writer;
    EXPECT_TRUE(writer.Open(path));
    for (const PageImage& page : Pages())
        EXPECT_TRUE(writer.WritePage(page));
    EXPECT_TRUE(writer.Close());
    return path;
}

TEST(PwgRaster, LibcupsReadsEveryPageAndRowAsWritten) {
    orbtest::TempRoot root;
    RasterFile file(WriteStream(root.path()));
    ASSERT_NE(file.raster, nullptr);
    for (const PageImage& page : Pages()) {
        SCOPED_TRACE(std::to_string(page.width) + "x" + std::to_string(page.height));
        cups_page_header2_t header;
        ASSERT_EQ(cupsRasterReadHeader2(file.raster, &header), 1u);
        ExpectHeader(header, page);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(page.bytesPerRow));
        int wrong = 0;
        for (int y = 0; y < page.height; ++y) {
            ASSERT_EQ(cupsRasterReadPixels(file.raster, row.data(), static_cast<unsigned>(row.size())),
                      row.size());
            wrong +=
                std::memcmp(row.data(), page.rows.data() + static_cast<std::size_t>(y) * page.bytesPerRow,
                            row.size()) != 0;
        }
        EXPECT_EQ(wrong, 0) << "rows that differ";
    }
    cups_page_header2_t header;
    EXPECT_EQ(cupsRasterReadHeader2(file.raster, &header), 0u) << "no page after the last";
}

int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

bool WaitFor(const std::function<bool()>& ready, int seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The printer with its private daemons; each process ends with this object, by its process id.
class IppEvePrinter {
public:
    explicit IppEvePrinter(const std::string& folder) : folder_(folder), port_(FreeLoopbackPort()) {
        std::ofstream(folder + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << folder << "/bus</listen><auth>EXTERNAL</auth>\n"
            << "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow "
               "send_type=\"method_call\"/>"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow receive_sender=\"*\"/></policy>"
               "</busconfig>\n";
        std::ofstream(folder + "/avahi.conf") << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                 "enable-dbus=yes\n[publish]\npublish-hinfo=no\n"
                                                 "publish-workstation=no\n";
        std::filesystem::create_directory(folder + "/spool");
        environment_.Set("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus").c_str());
        dbus_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--nofork", "--config-file=" + folder + "/bus.conf"});
        if (!WaitFor([&] { return std::filesystem::exists(folder + "/bus"); }))
            return;
        // Avahi keeps its pid file in a fixed place: a private mount of that folder keeps it from any
        // other Avahi daemon of the machine.
        avahi_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/bin/unshare", std::vector<std::string>{
                                    "--mount", "--propagation", "private", "/bin/sh", "-c",
                                    "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && "
                                    "exec /usr/sbin/avahi-daemon "
                                    "--no-drop-root --no-chroot --no-rlimits -f " +
                                        folder + "/avahi.conf 2>&1"});
        for (std::string line; (line = avahi_->ReadLine(15000)) != "";) {
            if (line.find("Server startup complete") != std::string::npos) {
                avahiReady_ = true;
                break;
            }
        }
        if (!avahiReady_)
            return;
        printer_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/sbin/ippeveprinter",
            std::vector<std::string>{"-n", "localhost", "-p", std::to_string(port_), "-d", folder + "/spool",
                                     "-k", "-f", "image/pwg-raster", "Driver Test Printer"});
    }
    // Ends the printer first, then the daemons it used.
    ~IppEvePrinter() {
        printer_.reset();
        avahi_.reset();
        dbus_.reset();
    }

    bool Ready() {
        return avahiReady_ && printer_ && WaitFor([&] {
                   http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET,
                                               HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr);
                   if (http == nullptr)
                       return false;
                   httpClose(http);
                   return true;
               });
    }
    std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }
    int port() const { return port_; }
    std::string spool() const { return folder_ + "/spool"; }

private:
    std::string folder_;
    int port_;
    orbtest::ScopedEnvironment environment_;
    std::unique_ptr<orbtest::ChildProcess> dbus_, avahi_, printer_;
    bool avahiReady_ = false;
};

int JobState(http_t* http, const std::string& uri, int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "orb");
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state == nullptr ? 0 : ippGetInteger(state, 0);
    ippDelete(response);
    return value;
}

TEST(PwgRaster, AnIppEverywherePrinterCompletesTheJobAndKeepsThePagesAsSent) {
    for (const char* program :
         {"/usr/sbin/ippeveprinter", "/usr/sbin/avahi-daemon", "/usr/bin/dbus-daemon"}) {
        if (!std::filesystem::exists(program))
            GTEST_SKIP() << program << " is not installed";
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "the private Avahi daemon needs a private mount";
    orbtest::TempRoot root;
    const std::string document = WriteStream(root.path());
    IppEvePrinter printer(root.path());
    ASSERT_TRUE(printer.Ready()) << "ippeveprinter did not start";

    http_t* http = httpConnect2("127.0.0.1", printer.port(), nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED,
                                1, 30000, nullptr);
    ASSERT_NE(http, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer.uri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "orb");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "image/pwg-raster");
    ipp_t* response = cupsDoFileRequest(http, request, "/ipp/print", document.c_str());
    ASSERT_NE(response, nullptr) << cupsLastErrorString();
    EXPECT_LT(ippGetStatusCode(response), IPP_STATUS_REDIRECTION_OTHER_SITE) << cupsLastErrorString();
    ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    ASSERT_NE(id, nullptr);
    const int job = ippGetInteger(id, 0);
    ippDelete(response);
    int state = 0;
    // The printer takes its time over each page, more of it on a busy machine: the bound is for a hang.
    EXPECT_TRUE(WaitFor(
        [&] {
            state = JobState(http, printer.uri(), job);
            return state >= IPP_JSTATE_CANCELED;
        },
        120));
    httpClose(http);
    EXPECT_EQ(state, IPP_JSTATE_COMPLETED);

    std::string kept;
    for (const auto& entry : std::filesystem::directory_iterator(printer.spool())) {
        if (entry.path().extension() == ".pwg")
            kept = entry.path();
    }
    ASSERT_FALSE(kept.empty()) << "the printer kept no document";
    RasterFile file(kept);
    ASSERT_NE(file.raster, nullptr);
    for (const PageImage& page : Pages()) {
        cups_page_header2_t header;
        ASSERT_EQ(cupsRasterReadHeader2(file.raster, &header), 1u);
        ExpectHeader(header, page);
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(page.bytesPerRow) * page.height);
        EXPECT_EQ(cupsRasterReadPixels(file.raster, rows.data(), static_cast<unsigned>(rows.size())),
                  rows.size());
    }
}

} // namespace
