// ScoreRequest, one request to the high-score service, run on a worker thread: it reads the whole
// reply of one address and keeps it for the window thread to take.
#pragma once

#include "lang/Object.h"
#include "lang/Runnable.h"
#include "lang/String.h"

#include <atomic>

namespace net {
class URLConnection;
}

class ScoreRequest : public lang::Object, public lang::Runnable {
public:
    // Milliseconds a request may take to connect, to send and to receive.
    static const int kTimeout = 12000;

    ScoreRequest(int mode, const lang::String& address);
    ~ScoreRequest() override;
    ScoreRequest(const ScoreRequest&) = delete;
    ScoreRequest& operator=(const ScoreRequest&) = delete;

    // Fetches the address: the reply body, or none when nothing arrived.
    void run() override;
    // Callable from another thread: ends the request under way, or keeps run from sending one.
    void cancel();

    int getMode() const { return m_mode; }
    const lang::String& getAddress() const { return m_address; }
    // Whether run has ended; only then may the reply be read.
    bool isDone() const { return m_done.load(); }
    // The reply body, or null when nothing arrived (no reference added).
    const lang::String* getReply() const { return m_reply; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ScoreRequest"; }

private:
    int m_mode;
    lang::String m_address;
    lang::String* m_reply;
    std::atomic<bool> m_done;
    // Under the monitor: the connection of a run under way, and whether cancel was called.
    net::URLConnection* m_connection;
    bool m_cancelled;
};
