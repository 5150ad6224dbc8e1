// Serves the watcher's pages with libmicrohttpd.
#include "tools/orbwatch/HttpServer.h"

#include "tools/common/OptionTable.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// Runs a libmicrohttpd daemon that hands GET and HEAD requests to one stored handler and sends
// back its reply. Start stores the handler before the daemon exists and passes its address, and
// Answer calls it through that pointer on the daemon's thread. The handler must therefore stay in
// place until Stop has ended the thread, which the destructor sees to. A slow handler holds up the
// other requests, as one thread serves them all.
constexpr unsigned kConnectionTimeoutS = 10;
constexpr unsigned kConnectionLimit = 64;

MHD_Result Answer(void* context, MHD_Connection* connection, const char* url, const char* method,
                  const char* /*version*/, const char* /*upload*/, std::size_t* uploadSize,
                  void** /*state*/) {
    const auto& handler = *static_cast<const HttpServer::Handler*>(context);
    HttpReply reply;
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    // A request with body data is refused whatever its method; zeroing the size tells the library
    // the data was consumed.
    if (*uploadSize != 0 || (!head && std::strcmp(method, MHD_HTTP_METHOD_GET) != 0)) {
        *uploadSize = 0;
        reply = {MHD_HTTP_METHOD_NOT_ALLOWED, "text/plain; charset=utf-8", "only GET and HEAD\n"};
    } else {
        const char* accept = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT);
        reply = handler(url, accept != nullptr ? accept : "");
    }
    // Copied because reply ends with this call while the library may send later. For HEAD the
    // library sends the headers and leaves out the body.
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    if (reply.status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // Gives up this function's reference; a queued response is kept alive by the connection.
    MHD_destroy_response(response);
    return queued;
}

} // namespace

bool SplitListenAddress(const std::string& text, std::string* address, int* port) {
    // The last colon parts off the port: "[::1]:9877" gives "::1" and 9877, while "::1:9877" is
    // refused for lack of brackets.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        return false; // an IPv6 address goes in brackets
    const auto number = orbtool::ParseInteger(text.substr(colon + 1), 0, 65535);
    if (!number || host.empty() || text[colon + 1] == '+' || text[colon + 1] == '-')
        return false;
    *address = host;
    *port = static_cast<int>(*number);
    return true;
}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const std::string& address, int port, Handler handler, std::string* error) {
    handler_ = std::move(handler);
    // Declared out here because bound points into one of them until the daemon has started.
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* bound = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL;
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        bound = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        bound = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        *error = address + ": not a numeric IPv4 or IPv6 address";
        return false;
    }
    daemon_ =
        MHD_start_daemon(flags, static_cast<std::uint16_t>(port), nullptr, nullptr, &Answer, &handler_,
                         MHD_OPTION_SOCK_ADDR, bound, MHD_OPTION_CONNECTION_TIMEOUT, kConnectionTimeoutS,
                         MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        *error = address + ":" + std::to_string(port) + ": cannot listen there";
        return false;
    }
    // With port 0 the system picks the port, so the real one is asked for.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : port;
    return true;
}

void HttpServer::Stop() {
    // A second Stop, or one without a started daemon, does nothing.
    if (daemon_ == nullptr)
        return;
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}
