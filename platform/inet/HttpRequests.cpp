// Sessions, connections and HTTP requests of the internet stand-in. A request runs whole in
// HttpSendRequestA on a libcurl easy handle; its status and body are kept for the reads after it.
// libcurl is opened at the first request, not linked.
#include "platform/inet/Injection.h"
#include "platform/inet/InternetHandle.h"
#include "platform/inet/inet.h"
#include "platform/modules/LibraryOnFirstUse.h"

#include <cstring>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <string>
#include <strings.h>

namespace {

// The system's defaults where the caller sets no time-out.
const DWORD kDefaultConnectTimeout = 60000;
// Milliseconds, like the two beside it. orDefault() puts them in where a handle's setting is 0.
const DWORD kDefaultSendTimeout = 30000;
const DWORD kDefaultReceiveTimeout = 30000;
// A long because it goes to the variadic curl_easy_setopt, which reads numeric options as long and
// gets no conversion from the compiler.
const long kMostRedirects = 5;

// The libcurl calls a request makes.
struct Curl {
    // The pointers stay null until curl() has filled them, so callers take the table from there
    // and test the result.
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    // Variadic like the real function, so an argument must already have the type the option
    // expects. That is why the calls in perform() write 1L and cast their numbers.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
};

// libcurl, opened and set up by the first request; null when it cannot be had (the request then
// fails as one without a connection does).
const Curl* curl() {
    static Curl calls;
    // Initialised once, even when several threads send their first request together. A failure is
    // remembered too: later requests get null without another attempt to open the library.
    static const bool ready = [] {
        using modules::libraryEntry;
        if (!modules::openLibraryOnFirstUse(
                "libcurl.so.4", {libraryEntry("curl_global_init", &calls.globalInit),
                                 libraryEntry("curl_easy_init", &calls.easyInit),
                                 libraryEntry("curl_easy_setopt", &calls.easySetopt),
                                 libraryEntry("curl_easy_perform", &calls.easyPerform),
                                 libraryEntry("curl_easy_getinfo", &calls.easyGetinfo),
                                 libraryEntry("curl_easy_cleanup", &calls.easyCleanup),
                                 libraryEntry("curl_slist_append", &calls.slistAppend),
                                 libraryEntry("curl_slist_free_all", &calls.slistFreeAll)}))
            return false;
        // libcurl's global set-up has to succeed before an easy handle is made, so it is part of
        // being ready.
        return calls.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    return ready ? &calls : nullptr;
}

// Turns a null argument into an empty string, which perform() treats as not given for the agent,
// proxy and referrer.
std::string textOrEmpty(LPCSTR text) {
    return text != nullptr ? std::string(text) : std::string();
}

// The request target as curl wants it: space, control and non-ASCII bytes escaped.
std::string escapedTarget(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // "%" itself passes through, so a target that is already escaped is not escaped twice: "/a
        // b%20c" becomes "/a%20b%20c".
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            // The high half of the byte comes first, then the low half: 0xE9 gives "%E9". The loop
            // variable is unsigned, which keeps both table indexes within 0 to 15.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // The target is appended straight after the port, so it needs a separator. "index.htm" becomes
    // "/index.htm" and an empty path becomes "/", while "?q=1" is left alone.
    if (out.empty() || (out[0] != '/' && out[0] != '?')) {
        out = "/" + out;
    }
    return out;
}

// What one transfer gathers. collect() fills it during perform(), and HttpSendRequestA moves the
// body into the handle once the transfer has succeeded.
struct Reply {
    std::vector<uint8_t> body;
    bool overLimit = false;
};

// libcurl calls this for each piece of the body as it arrives. Returning fewer bytes than were
// offered makes it give up the transfer with a write error.
size_t collect(char* data, size_t size, size_t count, void* context) {
    Reply& reply = *static_cast<Reply*>(context);
    const size_t length = size * count;
    // Tested before the piece is added, so the body never grows beyond the limit; a reply of
    // exactly the limit is accepted.
    if (reply.body.size() + length > kInternetReplyLimit) {
        reply.overLimit = true;
        return 0; // stops the transfer
    }
    reply.body.insert(reply.body.end(), data, data + length);
    return length;
}

// Ends the transfer once its request, connection or session has been closed.
int stopWhenClosed(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // libcurl calls this during the transfer, and a nonzero answer aborts it. It looks at the
    // closed flags alone, so it does not take the handle table's lock.
    return isInternetHandleClosed(*static_cast<const InternetHandle*>(context)) ? 1 : 0;
}

// A stored 0 means "not set", so a caller cannot ask for a time-out of zero.
DWORD orDefault(DWORD value, DWORD fallback) {
    return value != 0 ? value : fallback;
}

// Performs the request described by a copy of its handle; false when no complete reply came.
bool perform(const InternetHandle& request, long& status, Reply& reply) {
    const Curl* api = curl();
    CURL* handle = api != nullptr ? api->easyInit() : nullptr;
    if (handle == nullptr) {
        return false;
    }
    // Either the flag or the HTTPS port is enough to choose TLS.
    const bool secure =
        (request.flags & INTERNET_FLAG_SECURE) || request.port == INTERNET_DEFAULT_HTTPS_PORT;
    std::string host = request.host;
    // A bare IPv6 address contains colons, which would run into the one before the port. "::1"
    // becomes "[::1]"; a host that already has brackets is kept.
    if (host.find(':') != std::string::npos && host[0] != '[') {
        host = "[" + host + "]";
    }
    const std::string url = std::string(secure ? "https://" : "http://") + host + ":" +
                            std::to_string(request.port) + escapedTarget(request.path);
    const InternetHandle::Settings& settings = request.settings;
    const DWORD connectTimeout = orDefault(settings.connectTimeout, kDefaultConnectTimeout);
    const DWORD receiveTimeout = orDefault(settings.receiveTimeout, kDefaultReceiveTimeout);
    const DWORD sendTimeout = orDefault(settings.sendTimeout, kDefaultSendTimeout);

    // Stays null when no header is wanted. libcurl does not copy the list, so it has to live until
    // the transfer is over and is freed after easyPerform.
    curl_slist* headers = nullptr;
    if (request.flags & (INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_RELOAD)) {
        headers = api->slistAppend(headers, "Pragma: no-cache");
        headers = api->slistAppend(headers, "Cache-Control: no-cache");
    }
    api->easySetopt(handle, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    api->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl does not follow redirects unless told to, so with the caller's no-redirect flag the
    // redirect reply itself is the result.
    if (!(request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
        api->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        api->easySetopt(handle, CURLOPT_MAXREDIRS, kMostRedirects);
        // A redirect target is chosen by the server, so it is held to the same two schemes as the
        // first address.
        api->easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (!settings.agent.empty()) {
        api->easySetopt(handle, CURLOPT_USERAGENT, settings.agent.c_str());
    }
    if (!request.referrer.empty()) {
        api->easySetopt(handle, CURLOPT_REFERER, request.referrer.c_str());
    }
    if (headers != nullptr) {
        api->easySetopt(handle, CURLOPT_HTTPHEADER, headers);
    }
    // "*" turns proxies off for every host, including one named in the environment. For the
    // preconfigured type, or a proxy type without a proxy name, nothing is set and libcurl goes by
    // the environment's proxy variables.
    if (settings.accessType == INTERNET_OPEN_TYPE_DIRECT) {
        api->easySetopt(handle, CURLOPT_NOPROXY, "*");
    } else if (settings.accessType == INTERNET_OPEN_TYPE_PROXY && !settings.proxy.empty()) {
        api->easySetopt(handle, CURLOPT_PROXY, settings.proxy.c_str());
    }
    // An exact comparison is enough because HttpOpenRequestA stores the verb in upper case.
    // Without this option libcurl sends a GET.
    if (request.verb == "HEAD") {
        api->easySetopt(handle, CURLOPT_NOBODY, 1L);
    }
    api->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout));
    // A reply that stalls for the receive time-out ends the request; the whole exchange is
    // bounded too, so a server that trickles bytes cannot hold the caller forever.
    api->easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This option counts whole seconds, so the time is rounded up: 1500 ms becomes 2 s and 1 ms
    // becomes 1 s. Rounding down could give 0, which switches the check off.
    api->easySetopt(handle, CURLOPT_LOW_SPEED_TIME,
                    static_cast<long>((receiveTimeout + 999) / 1000));
    // With no time-outs set the whole exchange may take 60000 + 30000 + 30000 = 120000 ms.
    api->easySetopt(handle, CURLOPT_TIMEOUT_MS,
                    static_cast<long>(connectTimeout) + static_cast<long>(sendTimeout) +
                        static_cast<long>(receiveTimeout));
    // Refuses a reply whose announced size is too large before its body is read. collect() applies
    // the same limit to bytes that arrive without an announced size.
    api->easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                    static_cast<curl_off_t>(kInternetReplyLimit));
    api->easySetopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    api->easySetopt(handle, CURLOPT_WRITEDATA, &reply);
    // Progress reporting is off by default, and stopWhenClosed would not be called without this.
    api->easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
    api->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &stopWhenClosed);
    // libcurl keeps just the pointer, so the request must outlive the transfer; it is the caller's
    // local copy, not the entry in the table.
    api->easySetopt(handle, CURLOPT_XFERINFODATA, &request);

    // Blocks the calling thread until the reply is complete, has failed or has been stopped.
    const CURLcode result = api->easyPerform(handle);
    status = 0;
    // The status belongs to the easy handle, so it has to be read before the clean-up below.
    api->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    api->slistFreeAll(headers);
    api->easyCleanup(handle);
    // An HTTP error status such as 404 still counts as a complete reply; the caller learns of it
    // through HttpQueryInfoA.
    return result == CURLE_OK && !reply.overLimit;
}

// Changes the stored value of this one handle. Connections and requests copy the settings when
// they are opened, so those already open keep their old time-outs.
bool setTimeout(InternetHandle& handle, DWORD option, DWORD value) {
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        handle.settings.connectTimeout = value;
        return true;
    case INTERNET_OPTION_SEND_TIMEOUT:
        handle.settings.sendTimeout = value;
        return true;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        handle.settings.receiveTimeout = value;
        return true;
    default:
        return false;
    }
}

} // namespace

BOOL WINAPI InternetGetConnectedState(LPDWORD lpdwFlags, DWORD) {
    const int forced = inet_injection::forcedConnectedState();
    bool connected = forced == 1;
    ifaddrs* interfaces = nullptr;
    // A forced state of 0 or 1 skips the interfaces. If they cannot be listed, the answer stays
    // "not connected".
    if (forced < 0 && getifaddrs(&interfaces) == 0) {
        for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
            // One interface that is up, has an address and is not loopback is enough. The address
            // is tested because getifaddrs may list an entry without one. Nothing is sent, so this
            // does not show that a server can be reached.
            if (entry->ifa_addr != nullptr && (entry->ifa_flags & IFF_UP) &&
                !(entry->ifa_flags & IFF_LOOPBACK)) {
                connected = true;
                break;
            }
        }
        freeifaddrs(interfaces);
    }
    if (lpdwFlags != nullptr) {
        *lpdwFlags = connected ? INTERNET_CONNECTION_LAN : 0;
    }
    return connected ? TRUE : FALSE;
}

HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy, LPCSTR,
                               DWORD) {
    if (dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG && dwAccessType != INTERNET_OPEN_TYPE_DIRECT &&
        dwAccessType != INTERNET_OPEN_TYPE_PROXY) {
        return nullptr;
    }
    // Opening a session just records its settings, with no network use. The pointer owns the
    // object until openInternetHandle moves it into the table.
    std::unique_ptr<InternetHandle> session(new InternetHandle());
    session->kind = InternetHandle::Session;
    session->settings.agent = textOrEmpty(lpszAgent);
    session->settings.accessType = dwAccessType;
    session->settings.proxy = textOrEmpty(lpszProxy);
    return openInternetHandle(std::move(session));
}

BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                               DWORD dwBufferLength) {
    if (lpBuffer == nullptr || dwBufferLength < sizeof(DWORD)) {
        return FALSE;
    }
    DWORD value;
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD. A longer buffer
    // is accepted and its first bytes are used.
    std::memcpy(&value, lpBuffer, sizeof value);
    InternetHandleLock lock;
    // The empty list accepts a handle of any kind. The lock is held until the value is stored,
    // since the table owns the object.
    InternetHandle* handle = findInternetHandleLocked(hInternet, {});
    return handle != nullptr && setTimeout(*handle, dwOption, value) ? TRUE : FALSE;
}

HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName,
                                  INTERNET_PORT nServerPort, LPCSTR, LPCSTR, DWORD dwService, DWORD,
                                  DWORD_PTR) {
    // No connection is made here, so an unreachable or unknown host shows up when a request is
    // sent.
    if (dwService != INTERNET_SERVICE_HTTP || lpszServerName == nullptr ||
        *lpszServerName == '\0') {
        return nullptr;
    }
    std::unique_ptr<InternetHandle> connection(new InternetHandle());
    {
        // The session pointer is good while the lock is held, so whatever the connection needs
        // from it is copied inside this block.
        InternetHandleLock lock;
        InternetHandle* session = findInternetHandleLocked(hInternet, {InternetHandle::Session});
        if (session == nullptr) {
            return nullptr;
        }
        connection->settings = session->settings;
        // Keeps hold of the session's closed flag, so that closing the session also stops requests
        // made beneath this connection.
        connection->parentsClosed.push_back(session->closed);
    }
    connection->kind = InternetHandle::Connection;
    connection->host = lpszServerName;
    // Port 0 means the caller left the choice open and becomes the HTTP port.
    connection->port =
        nServerPort != INTERNET_INVALID_PORT_NUMBER ? nServerPort : INTERNET_DEFAULT_HTTP_PORT;
    return openInternetHandle(std::move(connection));
}

HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                                  LPCSTR, LPCSTR lpszReferrer, LPCSTR*, DWORD dwFlags, DWORD_PTR) {
    const std::string verb = lpszVerb != nullptr ? lpszVerb : "GET";
    if (strcasecmp(verb.c_str(), "GET") != 0 && strcasecmp(verb.c_str(), "HEAD") != 0) {
        return nullptr; // the program only reads
    }
    std::unique_ptr<InternetHandle> request(new InternetHandle());
    {
        InternetHandleLock lock;
        InternetHandle* connection =
            findInternetHandleLocked(hConnect, {InternetHandle::Connection});
        if (connection == nullptr) {
            return nullptr;
        }
        request->settings = connection->settings;
        // The connection's list already names its session, so after the next line the request
        // watches both: closing either one stops it.
        request->parentsClosed = connection->parentsClosed;
        request->parentsClosed.push_back(connection->closed);
        request->host = connection->host;
        request->port = connection->port;
    }
    request->kind = InternetHandle::Request;
    request->verb = verb;
    // The verb was accepted in any letter case, while perform() compares it with "HEAD" exactly.
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : request->verb) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    request->path = lpszObjectName != nullptr ? lpszObjectName : "/";
    request->referrer = textOrEmpty(lpszReferrer);
    request->flags = dwFlags;
    return openInternetHandle(std::move(request));
}

BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR, DWORD, LPVOID, DWORD) {
    InternetHandle copy;
    {
        InternetHandleLock lock;
        InternetHandle* request = findInternetHandleLocked(hRequest, {InternetHandle::Request});
        if (request == nullptr) {
            return FALSE;
        }
        // The transfer works on a copy so that the lock is not held during it; otherwise other
        // threads could neither use nor close a handle until the reply came. The copied closed
        // flags still show a close made meanwhile.
        copy = *request;
    }
    long status = 0;
    Reply reply;
    const bool answered = !isInternetHandleClosed(copy) && perform(copy, status, reply);
    InternetHandleLock lock;
    // The entry may have been closed and destroyed while the lock was free, so it is looked up
    // again. Handle values are not reused, so a hit is the same request.
    InternetHandle* request = findInternetHandleLocked(hRequest, {InternetHandle::Request});
    if (request == nullptr || !answered) {
        return FALSE;
    }
    request->answered = true;
    request->status = status;
    request->body = std::move(reply.body);
    // A new reply is read from its start, even if an earlier one had been read part of the way.
    request->position = 0;
    return TRUE;
}

BOOL WINAPI HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                           LPDWORD lpdwBufferLength, LPDWORD) {
    if (lpBuffer == nullptr || lpdwBufferLength == nullptr) {
        return FALSE;
    }
    InternetHandleLock lock;
    InternetHandle* request = findInternetHandleLocked(hRequest, {InternetHandle::Request});
    if (request == nullptr || !request->answered) {
        return FALSE;
    }
    DWORD value;
    // The low 16 bits name the item asked for; the bits above them are modifiers such as
    // HTTP_QUERY_FLAG_NUMBER.
    switch (dwInfoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE:
        value = static_cast<DWORD>(request->status);
        break;
    case HTTP_QUERY_CONTENT_LENGTH:
        // The number of body bytes kept, not the value of the server's header.
        value = static_cast<DWORD>(request->body.size());
        break;
    default:
        return FALSE;
    }
    if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) {
        // A buffer that is too small fails, but the size needed is written back so the caller can
        // try again.
        if (*lpdwBufferLength < sizeof(DWORD)) {
            *lpdwBufferLength = sizeof(DWORD);
            return FALSE;
        }
        std::memcpy(lpBuffer, &value, sizeof value);
        *lpdwBufferLength = sizeof(DWORD);
        return TRUE;
    }
    const std::string text = std::to_string(value);
    // The size asked for includes the closing NUL, while the size reported on success does not:
    // status 404 needs 4 bytes and reports 3.
    if (*lpdwBufferLength < text.size() + 1) {
        *lpdwBufferLength = static_cast<DWORD>(text.size() + 1);
        return FALSE;
    }
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    *lpdwBufferLength = static_cast<DWORD>(text.size());
    return TRUE;
}

BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                             LPDWORD lpdwNumberOfBytesRead) {
    if (lpdwNumberOfBytesRead == nullptr || (lpBuffer == nullptr && dwNumberOfBytesToRead > 0)) {
        return FALSE;
    }
    *lpdwNumberOfBytesRead = 0;
    InternetHandleLock lock;
    InternetHandle* request = findInternetHandleLocked(hFile, {InternetHandle::Request});
    if (request == nullptr || !request->answered) {
        return FALSE;
    }
    // Cannot wrap below zero: the position starts at 0, grows here by at most what is left, and is
    // clamped to the body's size by InternetSetFilePointer.
    const size_t left = request->body.size() - request->position;
    // With 10 bytes kept and the position at 8, a read of 4 returns 2. The next one returns TRUE
    // with a count of 0, which tells the caller that the body has ended.
    const size_t count = left < dwNumberOfBytesToRead ? left : dwNumberOfBytesToRead;
    if (count > 0) {
        std::memcpy(lpBuffer, request->body.data() + request->position, count);
    }
    request->position += count;
    *lpdwNumberOfBytesRead = static_cast<DWORD>(count);
    return TRUE;
}

DWORD WINAPI InternetSetFilePointer(HINTERNET hFile, LONG lDistanceToMove,
                                    LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod, DWORD_PTR) {
    InternetHandleLock lock;
    InternetHandle* request = findInternetHandleLocked(hFile, {InternetHandle::Request});
    if (request == nullptr || !request->answered) {
        return INVALID_SET_FILE_POINTER;
    }
    int64_t distance = lDistanceToMove;
    // With a high part the two halves form one signed 64-bit distance. The low half is taken as
    // unsigned so that its sign does not spill into the high one: high -1 with low -10 gives -10.
    // Without a high part the low value carries its own sign.
    if (lpDistanceToMoveHigh != nullptr) {
        distance = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
            static_cast<uint32_t>(lDistanceToMove));
    }
    int64_t base;
    switch (dwMoveMethod) {
    case FILE_BEGIN:
        base = 0;
        break;
    case FILE_CURRENT:
        base = static_cast<int64_t>(request->position);
        break;
    case FILE_END:
        base = static_cast<int64_t>(request->body.size());
        break;
    default:
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t target = base + distance;
    // A target before the start is refused and the position stays where it was. From FILE_END, a
    // distance of -10 in a body of 100 bytes gives 90.
    if (target < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    // Past the end reads as the end: the body is all there is.
    const size_t size = request->body.size();
    request->position = static_cast<uint64_t>(target) > size ? size : static_cast<size_t>(target);
    if (lpDistanceToMoveHigh != nullptr) {
        *lpDistanceToMoveHigh = 0;
    }
    return static_cast<DWORD>(request->position);
}

BOOL WINAPI InternetCloseHandle(HINTERNET hInternet) {
    return closeInternetHandle(hInternet) ? TRUE : FALSE;
}
