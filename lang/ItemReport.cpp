// reportItemOnce: the process-wide record of the items already named on the debug output.
#include "lang/ItemReport.h"

#include "platform/kernel/kernel.h"

#include <mutex>
#include <set>
#include <string>

namespace lang {

void reportItemOnce(const char* subsystem, const char* kind, const String& name,
                    const char* problem) {
    static std::mutex guard;
    static std::set<std::string> reported;
    const std::string item = std::string(kind) + " \"" + name.getBytes() + "\"";
    {
        std::lock_guard<std::mutex> lock(guard);
        if (!reported.insert(item).second)
            return;
    }
    OutputDebugStringA((std::string(subsystem) + ": the " + item + " " + problem + "\n").c_str());
}

} // namespace lang
