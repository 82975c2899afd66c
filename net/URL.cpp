// net::URL over the internet stand-in's address cracking and building.
#include "net/URL.h"

#include "net/URLConnection.h"
#include "platform/inet/inet.h"

#include <vector>

namespace net {

// Takes an address text apart once, at construction, and afterwards works from the stored pieces
// alone. The valid flag decides whether openConnection gives a connection, and toString joins the
// pieces again. The query stays attached to the path, so a request built from the path carries it
// too.
URL::URL(const char* text) : m_port(0), m_valid(0) {
    if (text == nullptr) {
        return;
    }
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    // A length with a null pointer asks for a pointer into the text.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
        parts.dwExtraInfoLength = 1;
    // A failed parse returns here with the pieces still empty and the flag still 0.
    if (!InternetCrackUrlA(text, 0, 0, &parts)) {
        return;
    }
    m_scheme = lang::String(parts.lpszScheme, 0, static_cast<int>(parts.dwSchemeLength));
    m_port = parts.nPort;
    m_host = lang::String(parts.lpszHostName, 0, static_cast<int>(parts.dwHostNameLength));
    m_path = lang::String(parts.lpszUrlPath, 0, static_cast<int>(parts.dwUrlPathLength));
    // The extra information runs from "?" (or "#") to the end of the text.
    m_path.append(parts.lpszExtraInfo);
    m_valid = 1;
}

URL::URL(const URL& other)
    : Object(other), m_scheme(other.m_scheme), m_port(other.m_port), m_host(other.m_host),
      m_path(other.m_path), m_valid(other.m_valid) {}

// Assigns the five address fields and leaves the Object base of the target as it is.
URL& URL::operator=(const URL& other) {
    m_scheme = other.m_scheme;
    m_port = other.m_port;
    m_host = other.m_host;
    m_path = other.m_path;
    m_valid = other.m_valid;
    return *this;
}

URL::~URL() {}

URLConnection* URL::openConnection() const {
    return isValid() ? new URLConnection(*this) : nullptr;
}

lang::String URL::toString() const {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszScheme = const_cast<char*>(m_scheme.getBytes());
    parts.dwSchemeLength = static_cast<DWORD>(m_scheme.length());
    parts.lpszHostName = const_cast<char*>(m_host.getBytes());
    parts.dwHostNameLength = static_cast<DWORD>(m_host.length());
    parts.nPort = static_cast<INTERNET_PORT>(m_port);
    parts.lpszUrlPath = const_cast<char*>(m_path.getBytes());
    parts.dwUrlPathLength = static_cast<DWORD>(m_path.length());
    // The extra 20 bytes hold what the pieces lack: "://", a colon, up to five port digits and the
    // terminator.
    std::vector<char> buffer(m_scheme.length() + m_host.length() + m_path.length() + 20);
    DWORD length = static_cast<DWORD>(buffer.size());
    // On lack of room the call stores the needed size in length, which the second try uses; any
    // other failure gives the empty String.
    if (!InternetCreateUrlA(&parts, ICU_ESCAPE, buffer.data(), &length)) {
        // Escaping can need more room than the pieces' lengths; the call says how much.
        if (length <= buffer.size()) {
            return lang::String();
        }
        buffer.resize(length);
        if (!InternetCreateUrlA(&parts, ICU_ESCAPE, buffer.data(), &length)) {
            return lang::String();
        }
    }
    return lang::String(buffer.data());
}

bool URL::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "URL") == 0 || Object::isInstanceOf(className);
}

} // namespace net
