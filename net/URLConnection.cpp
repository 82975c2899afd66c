// net::URLConnection and its reply stream over the internet stand-in.
#include "net/URLConnection.h"

#include "lang/ObjectLock.h"
#include "platform/inet/inet.h"

namespace net {

namespace {

// Performs an HTTP GET in three nested handles, session, connection and request, and reads the
// reply straight from the request. connect creates a stream, publishes it so that another thread
// can abort it, runs open without holding the monitor, and keeps the stream if its request handle
// survived. A null request handle is the common sign of failure: open clears it on a bad send or
// status, and the read methods answer -1 without it.
const char kAgent[] = "TALLOWICK.NET.URL";
const char kReferrer[] = "TW";
// Every request goes to the server, nothing is cached, no cookies, never a dialog.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                            INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                            INTERNET_FLAG_PRAGMA_NOCACHE;

// The slot is emptied in the same atomic step that reads it, so when close and abort meet, one
// gets the handle and the other gets null. A second call on an empty slot does nothing.
void closeHandle(std::atomic<HINTERNET>& slot) {
    HINTERNET handle = slot.exchange(nullptr);
    if (handle != nullptr) {
        InternetCloseHandle(handle);
    }
}

} // namespace

URLConnection::URLInputStream::URLInputStream()
    : m_session(nullptr), m_connection(nullptr), m_request(nullptr), m_aborted(false) {}

URLConnection::URLInputStream::~URLInputStream() {
    close();
}

// Also covers a failed internet call: its null handle gives false, and open stops.
bool URLConnection::URLInputStream::keep(std::atomic<HINTERNET>& slot, HINTERNET handle) {
    if (handle == nullptr) {
        return false;
    }
    slot.store(handle);
    // abort sets the flag before it takes the handles: either it sees this one, or this sees it.
    if (m_aborted.load()) {
        closeHandle(slot);
        return false;
    }
    return true;
}

void URLConnection::URLInputStream::abort() {
    m_aborted.store(true);
    // Handles are closed from the innermost outward, the request before the connection and session
    // it was made from.
    closeHandle(m_request);
    closeHandle(m_connection);
    closeHandle(m_session);
}

void URLConnection::URLInputStream::open(int timeout, const URL& url) {
    HINTERNET session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!keep(m_session, session)) {
        return;
    }
    // Set on the session before the connection and request are made, because handles derived from
    // it take over its options.
    if (timeout != 0) {
        DWORD value = static_cast<DWORD>(timeout);
        InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value);
        InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value);
        InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &value, sizeof value);
    }
    HINTERNET connection = InternetConnectA(session, url.getHost().getBytes(),
                                            static_cast<INTERNET_PORT>(url.getPort()), nullptr,
                                            nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    if (!keep(m_connection, connection)) {
        return;
    }
    HINTERNET request = HttpOpenRequestA(connection, "GET", url.getPath().getBytes(), nullptr,
                                         kReferrer, nullptr, kRequestFlags, 1);
    if (!keep(m_request, request)) {
        return;
    }
    // A handle closed by abort from here on fails the send, or ends it while it runs.
    if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
        // Clearing the request is enough to report failure through hasRequest; the other two
        // handles wait for close.
        closeHandle(m_request);
        return;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    // The number flag makes the call store a DWORD instead of text. A 404 reply therefore compares
    // as 404, and its body is never handed out.
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr) ||
        status != 200) {
        closeHandle(m_request);
    }
}

// The caller must provide room for offset + length bytes, as the size of the buffer is not known
// here.
int URLConnection::URLInputStream::read(char* buffer, int offset, int length) {
    if (m_request == nullptr || buffer == nullptr || offset < 0 || length < 0) {
        return -1;
    }
    DWORD got = 0;
    if (!InternetReadFile(m_request, buffer + offset, static_cast<DWORD>(length), &got)) {
        return -1;
    }
    return static_cast<int>(got);
}

int URLConnection::URLInputStream::read() {
    // Unsigned, so a byte 0xFF returns 255 and cannot be mistaken for the -1 that marks the end.
    unsigned char byte;
    DWORD got = 0;
    if (m_request == nullptr || !InternetReadFile(m_request, &byte, 1, &got) || got == 0) {
        return -1;
    }
    return byte;
}

void URLConnection::URLInputStream::close() {
    closeHandle(m_request);
    closeHandle(m_connection);
    closeHandle(m_session);
}

void URLConnection::URLInputStream::reset() {
    if (m_request != nullptr) {
        InternetSetFilePointer(m_request, 0, nullptr, FILE_BEGIN, 0);
    }
}

int URLConnection::URLInputStream::skip(int n) {
    if (m_request == nullptr || InternetSetFilePointer(m_request, n, nullptr, FILE_CURRENT, 0) ==
                                    INVALID_SET_FILE_POINTER) {
        return -1;
    }
    // Gives back the distance moved, not the new position.
    return n;
}

int URLConnection::URLInputStream::seek(int position) {
    reset();
    // Counted from the start, distance and position are the same number, so seek(10) returns 10 on
    // success.
    return skip(position);
}

URLConnection::URLConnection(const URL& url)
    : m_timeout(0), m_url(url), m_inputStream(nullptr), m_opening(nullptr), m_aborted(false) {}

URLConnection::~URLConnection() {
    lang::safeRelease(m_inputStream);
}

// The stream is stored only after success, so a failed try leaves nothing behind and the next call
// starts with a new one.
bool URLConnection::connect() {
    if (m_inputStream != nullptr) {
        return true;
    }
    URLInputStream* stream = new URLInputStream();
    bool aborted;
    {
        // Reading the flag and publishing the stream under one lock leaves abort no gap: it either
        // ran earlier and is seen here, or finds m_opening set.
        ObjectLock hold(this, true);
        aborted = m_aborted;
        m_opening = stream;
    }
    if (aborted) {
        // Marks the new stream as aborted, so that open gives up at its first handle, before
        // anything is sent.
        stream->abort();
    }
    stream->open(m_timeout, m_url);
    {
        ObjectLock hold(this, true);
        // Must come before the release below, or abort could reach a stream that has been deleted.
        m_opening = nullptr;
    }
    if (stream->hasRequest()) {
        m_inputStream = stream;
        return true;
    }
    stream->close();
    stream->release();
    return false;
}

// Acts on a stream still being opened. One that connect has already stored is not touched.
void URLConnection::abort() {
    ObjectLock hold(this, true);
    m_aborted = true;
    if (m_opening != nullptr) {
        m_opening->abort();
    }
}

io::InputStream* URLConnection::getInputStream() {
    if (!connect()) {
        return nullptr;
    }
    // Repeated calls hand out the same stream, with a shared read position, and send no new
    // request.
    m_inputStream->addRef();
    return m_inputStream;
}

bool URLConnection::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "URLConnection") == 0 || Object::isInstanceOf(className);
}

} // namespace net
