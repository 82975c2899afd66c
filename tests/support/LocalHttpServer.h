// A small HTTP server for tests, on 127.0.0.1 only: it answers each request with what the test's
// handler gives for it, one connection at a time, and can stall until the client gives up.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LocalHttpServer {
public:
    struct Reply {
        std::string
            head; // status line and headers, each line ended by CRLF, without the blank line
        std::string body;
        bool stall = false; // answer nothing and wait until the client closes
    };
    // Gets the request line (without CRLF) and gives the reply.
    typedef std::function<Reply(const std::string& requestLine)> Handler;

    explicit LocalHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LocalHttpServer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_listener >= 0) {
            close(m_listener);
        }
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return m_port; }

    // Every request received so far, request line and headers as sent.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }

private:
    // Waits for the socket in steps, so that stopping is noticed; false when stopping.
    bool waitFor(int fd, short events) {
        while (!m_stop) {
            pollfd entry = {fd, events, 0};
            if (poll(&entry, 1, 20) > 0) {
                return true;
            }
        }
        return false;
    }

    void serve() {
        while (waitFor(m_listener, POLLIN)) {
            int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            answer(client);
            close(client);
        }
    }

    void answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitFor(client, POLLIN)) {
                return;
            }
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(request.substr(0, request.find("\r\n\r\n") + 2));
        }
        Reply reply = m_handler(request.substr(0, request.find("\r\n")));
        if (reply.stall) {
            // Until the client closes its end (or the server stops).
            while (waitFor(client, POLLIN) && recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            return;
        }
        const std::string whole = reply.head + "Connection: close\r\n\r\n" + reply.body;
        for (size_t sent = 0; sent < whole.size();) {
            ssize_t count = send(client, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                return; // the client went away, as a client over its limit does
            }
            sent += static_cast<size_t>(count);
        }
    }

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
};
