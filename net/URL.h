// net::URL, an address taken apart into scheme, host, port and path (the query kept with the path),
// from which an HTTP connection is opened.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace net {

class URLConnection;

class URL : public lang::Object {
public:
    // Parses the text; an address that does not parse leaves the URL not valid.
    explicit URL(const char* text);
    URL(const URL& other);
    URL& operator=(const URL& other);
    ~URL() override;

    // A new connection (count 1, the caller's) for a copy of this address; null when not valid.
    URLConnection* openConnection() const;

    // The address rebuilt from its pieces, with unsafe characters escaped.
    lang::String toString() const override;

    const lang::String& getScheme() const { return m_scheme; }
    const lang::String& getHost() const { return m_host; }
    int getPort() const { return m_port; }
    // The path followed by any query text.
    const lang::String& getPath() const { return m_path; }
    bool isValid() const { return m_valid != 0; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "URL"; }

private:
    lang::String m_scheme;
    int m_port;
    lang::String m_host;
    lang::String m_path;
    unsigned char m_valid;
};

} // namespace net
