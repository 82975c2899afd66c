// The menus' web link: the desktop's opener is started for the address and watched for a while,
// so that a machine with no browser tells the player instead of doing nothing.
#pragma once

#include "lang/String.h"
#include "platform/user/user.h"

class WebLink {
public:
    // An opener that ends with a failure within this long of its start found no program for
    // the address; one still running then has opened a browser that it waits for.
    static const DWORD VerdictMs = 20000;

    WebLink() = default;
    ~WebLink();
    WebLink(const WebLink&) = delete;
    WebLink& operator=(const WebLink&) = delete;

    // Opens the address as the browser program's parameter, else as the file itself; false
    // when neither started an opener. An opener still watched from before is let go.
    bool open(const lang::String& address);
    // An opener is being watched.
    bool isWatching() const { return m_process != nullptr; }
    // Looks at the opener watched: true (once) when it has ended with a failure in time; the
    // address it was given goes to failedAddress.
    bool takeFailure(lang::String* failedAddress);

private:
    void forget();

    HANDLE m_process = nullptr;
    DWORD m_started = 0;
    lang::String m_address;
};

// Tells the player, in a box over owner, that no browser could be opened for the address.
void tellWebLinkFailed(HWND owner, const lang::String& address);
