// Mutexes: a recursive owner lock between the threads of this process and, for a named one, an
// exclusive flock on a lock file that tells other processes the name is taken. The system drops a
// flock when its process ends, however it ends, so a crashed game never keeps the next start out.
#include "platform/kernel/KernelObject.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

class Mutex : public kernel_detail::KernelObject {
public:
    // lockFile: the descriptor holding the name's lock, or -1 for none.
    Mutex(bool owned, int lockFile) : m_lockFile(lockFile) {
        if (owned) {
            m_owner = std::this_thread::get_id();
            m_depth = 1;
        }
    }

    ~Mutex() override {
        if (m_lockFile >= 0) {
            ::close(m_lockFile);
        }
    }

    // Gives back one level of ownership; false when the calling thread does not own the mutex.
    bool giveBack() {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_depth == 0 || m_owner != std::this_thread::get_id()) {
            return false;
        }
        if (--m_depth == 0) {
            m_owner = std::thread::id();
            m_signal.notify_one();
        }
        return true;
    }

protected:
    bool takeSignal() override {
        const std::thread::id caller = std::this_thread::get_id();
        if (m_depth > 0 && m_owner != caller) {
            return false;
        }
        m_owner = caller;
        ++m_depth;
        return true;
    }

private:
    int m_lockFile;
    std::thread::id m_owner;
    unsigned m_depth = 0;
};

// The lock file of a mutex name. A name may hold separators ("Global\Name"), which stay inside
// the file name.
std::string lockFilePath(const char* name) {
    std::string file = name;
    for (char& c : file) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        return std::string(runtime) + "/" + file + ".lock";
    }
    // The shared temporary folder: the user id keeps users apart.
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp";
    return folder + "/" + file + "-" + std::to_string(getuid()) + ".lock";
}

} // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_SUCCESS);
        return (new Mutex(initialOwner != FALSE, -1))->open();
    }
    const std::string path = lockFilePath(name);
    // Close-on-exec: a program started later (the web browser) must not inherit the lock and keep
    // the name taken after the game has ended. No symbolic link is followed in a shared folder.
    const int lockFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile < 0) {
        const std::string line = "kernel: cannot open the lock file " + path + " of mutex " + name +
                                 ": " + std::strerror(errno) + "\n";
        OutputDebugStringA(line.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int locked;
    do {
        locked = flock(lockFile, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int reason = errno;
        ::close(lockFile);
        if (reason != EWOULDBLOCK) {
            const std::string line = "kernel: cannot lock " + path + " of mutex " + name + ": " +
                                     std::strerror(reason) + "\n";
            OutputDebugStringA(line.c_str());
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        HANDLE existing = (new Mutex(false, -1))->open();
        SetLastError(ERROR_ALREADY_EXISTS);
        return existing;
    }
    HANDLE created = (new Mutex(initialOwner != FALSE, lockFile))->open();
    SetLastError(ERROR_SUCCESS);
    return created;
}

BOOL ReleaseMutex(HANDLE mutex) {
    bool released = false;
    if (!kernel_detail::withObject<Mutex>(mutex, [&](Mutex& m) { released = m.giveBack(); })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
    }
    return released ? TRUE : FALSE;
}
