// A small HTTP server for the watcher's read-only pages, over libmicrohttpd: one thread of its own
// answers GET and HEAD requests with what the handler gives.
#pragma once

#include <functional>
#include <string>

struct MHD_Daemon;

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// Splits "ADDR:PORT" ("127.0.0.1:9877", "[::1]:9877", "0.0.0.0:9877"): false when it is not of that form
// or the port is not a number from 0 to 65535.
bool SplitListenAddress(const std::string& text, std::string* address, int* port);

class HttpServer {
public:
    // Answers a request for `path` with the request's Accept header.
    using Handler = std::function<HttpReply(const std::string& path, const std::string& accept)>;

    HttpServer() = default;
    // Stop.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on numeric `address` (IPv4 or IPv6) and `port` (0: one the system picks). False with
    // "what: why" in *error.
    bool Start(const std::string& address, int port, Handler handler, std::string* error);
    // The port listened on; 0 before Start.
    int port() const { return port_; }
    // Closes the listener and ends the server's thread.
    void Stop();

private:
    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
};
