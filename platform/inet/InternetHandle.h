// What a session, connection or request handle of the internet stand-in holds, and the table
// that tells live handles from stale ones, so a wrong or closed handle fails instead of crashing.
#pragma once

#include "platform/kernel/wintypes.h"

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

    Kind kind = Session;
    Settings settings;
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

// Removes and frees a live handle; false when there is none.
bool closeInternetHandle(HINTERNET value);

// The one lock over all handles; requests run outside it.
class InternetHandleLock {
public:
    InternetHandleLock();
    ~InternetHandleLock();
    InternetHandleLock(const InternetHandleLock&) = delete;
    InternetHandleLock& operator=(const InternetHandleLock&) = delete;
};
