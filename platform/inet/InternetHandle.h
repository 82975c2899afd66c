// What a session, connection or request handle of the internet stand-in holds, and the table
// that tells live handles from stale ones, so a wrong or closed handle fails instead of crashing.
#pragma once

#include "platform/kernel/wintypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct InternetHandle {
    enum Kind { Session, Connection, Request };

    struct Settings {
        std::string agent;
        DWORD accessType = 0;
        std::string proxy;
        // Milliseconds; 0 leaves the system defaults.
        DWORD connectTimeout = 0;
        DWORD sendTimeout = 0;
        DWORD receiveTimeout = 0;
    };

    typedef std::shared_ptr<std::atomic<bool>> ClosedFlag;

    Kind kind = Session;
    Settings settings;
    // Set when the handle is closed; the handles opened from it keep it among their parents', so
    // closing a session, connection or request from another thread ends a transfer under way.
    ClosedFlag closed = std::make_shared<std::atomic<bool>>(false);
    std::vector<ClosedFlag> parentsClosed;
    std::string host;
    WORD port = 0;
    std::string verb;
    std::string path;
    std::string referrer;
    DWORD flags = 0;
    bool answered = false;
    long status = 0;
    std::vector<uint8_t> body;
    size_t position = 0;
};

// Registers a new handle and gives its value.
HINTERNET openInternetHandle(std::unique_ptr<InternetHandle> handle);

// The live handle of that kind (any kind when kinds is empty), or null; the caller must hold the
// lock of the table while using it.
InternetHandle* findInternetHandleLocked(HINTERNET value, std::initializer_list<int> kinds);

// Whether the handle or one it was opened from has been closed.
bool isInternetHandleClosed(const InternetHandle& handle);

// Removes and frees a live handle, marking it closed; false when there is none.
bool closeInternetHandle(HINTERNET value);

// The one lock over all handles; requests run outside it.
class InternetHandleLock {
public:
    InternetHandleLock();
    ~InternetHandleLock();
    InternetHandleLock(const InternetHandleLock&) = delete;
    InternetHandleLock& operator=(const InternetHandleLock&) = delete;
};
