// What registry tests inject: a store file of their own, or a store that will not open. Both are
// scoped; while either is alive, handles opened before it are no longer valid, and when it ends
// the registry goes back to the store it had. Each opens its store on the first call made under
// it, so a child forked under one opens its own connection. Only tests include this header.
#pragma once

#include <string>

namespace registry_testing {

// While alive, the registry keeps its keys in the file at path (created when missing); an empty
// path is the usual place, found again from the environment.
class StoreRedirect {
public:
    explicit StoreRedirect(const std::string& path);
    ~StoreRedirect();
    StoreRedirect(const StoreRedirect&) = delete;
    StoreRedirect& operator=(const StoreRedirect&) = delete;
};

// While alive, the store behaves as one that will not open: every call but RegCloseKey fails.
class StoreFailure {
public:
    StoreFailure();
    ~StoreFailure();
    StoreFailure(const StoreFailure&) = delete;
    StoreFailure& operator=(const StoreFailure&) = delete;
};

} // namespace registry_testing
