// WebLink: the opener started for the address and watched until it ends or the verdict time runs
// out; a failure is told in a plain box.
#include "game/shell/WebLink.h"

#include "game/shell/NoticeBox.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"

#include <string>

namespace {

// One try as the shell is asked: the opener's handle when one started.
HANDLE startOpener(const char* file, const char* parameters) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&info) ? info.hProcess : nullptr;
}

} // namespace

WebLink::~WebLink() {
    forget();
}

void WebLink::forget() {
    if (m_process != nullptr)
        CloseHandle(m_process);
    m_process = nullptr;
}

bool WebLink::open(const lang::String& address) {
    forget();
    HANDLE process = startOpener("iexplore.exe", address.getBytes());
    if (process == nullptr)
        process = startOpener(address.getBytes(), nullptr);
    if (process == nullptr)
        return false;
    m_process = process;
    m_started = GetTickCount();
    m_address = address;
    return true;
}

bool WebLink::takeFailure(lang::String* failedAddress) {
    if (m_process == nullptr)
        return false;
    DWORD code = STILL_ACTIVE;
    if (!GetExitCodeProcess(m_process, &code) || code == STILL_ACTIVE) {
        if (GetTickCount() - m_started >= VerdictMs)
            forget();
        return false;
    }
    forget();
    if (code == 0)
        return false;
    if (failedAddress != nullptr)
        *failedAddress = m_address;
    return true;
}

void tellWebLinkFailed(HWND owner, const lang::String& address) {
    const std::string text = std::string("No web browser could be opened to show\n    ") +
                             address.getBytes() +
                             "\n\nTo visit our site, open this address in your web browser.";
    tellPlayer(owner, text, MB_ICONINFORMATION);
}
