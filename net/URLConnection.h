// net::URLConnection performs one HTTP GET for an address and hands out the reply body as an
// input stream; every failure (no network, time-out, a status other than 200) gives no stream.
#pragma once

#include "io/InputStream.h"
#include "net/URL.h"
#include "platform/kernel/wintypes.h"

#include <atomic>

namespace net {

class URLConnection : public lang::Object {
public:
    // The reply body of an open request, read straight from the request.
    class URLInputStream : public io::InputStream {
    public:
        URLInputStream();
        ~URLInputStream() override;
        URLInputStream(const URLInputStream&) = delete;
        URLInputStream& operator=(const URLInputStream&) = delete;

        // Sends the GET for the address; the request handle stays set only for a status of 200.
        void open(int timeout, const URL& url);
        bool hasRequest() const { return m_request != nullptr; }

        // Callable from another thread: closes the handles, which ends a request under way at
        // once, and makes open stop at its next step.
        void abort();

        // The number of bytes read, 0 at the end of the body, -1 without a request or on failure.
        int read(char* buffer, int offset, int length) override;
        int read() override;
        void close() override;
        void reset() override;
        int skip(int n) override;
        int seek(int position) override;

    private:
        // Stores a handle open gave, unless the stream was aborted meanwhile; false then.
        bool keep(std::atomic<HINTERNET>& slot, HINTERNET handle);

        // Atomic, so that abort on another thread takes each handle exactly once.
        std::atomic<HINTERNET> m_session;
        std::atomic<HINTERNET> m_connection;
        std::atomic<HINTERNET> m_request;
        std::atomic<bool> m_aborted;
    };

    explicit URLConnection(const URL& url);
    ~URLConnection() override;
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Milliseconds for connecting, sending and receiving; 0 leaves the system's defaults.
    void setTimeout(int ms) { m_timeout = ms; }
    int getTimeout() const { return m_timeout; }

    // True once a request has been answered with status 200; a failed try is repeated next time.
    bool connect();
    // The reply body with a reference for the caller, or null when the request failed.
    io::InputStream* getInputStream();
    // Callable from another thread: ends the request under way (its connect fails) and keeps
    // every later connect from sending anything.
    void abort();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "URLConnection"; }

private:
    int m_timeout;
    URL m_url;
    URLInputStream* m_inputStream;
    // The stream being opened, under the monitor, so that abort can reach it.
    URLInputStream* m_opening;
    bool m_aborted;
};

} // namespace net
