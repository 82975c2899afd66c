// lang::StartupGlobal, the storage of a global object that the start-up runs build at its fixed
// place (lang/Startup.h) instead of the C++ runtime's static initialisation, whose order across
// files and libraries is unspecified. The storage itself is constant-initialised: no code runs
// for it before the start-up.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

namespace lang {

template <class T> class StartupGlobal {
public:
    // Builds the object into the given storage (placement new).
    using Builder = void (*)(void* storage);

    // Built with T's default constructor.
    constexpr StartupGlobal() : m_builder(&buildDefault) {}
    constexpr explicit StartupGlobal(Builder builder) : m_builder(builder) {}
    StartupGlobal(const StartupGlobal&) = delete;
    StartupGlobal& operator=(const StartupGlobal&) = delete;

    // Builds the object unless it exists.
    void build() {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_built.load(std::memory_order_relaxed)) {
            m_builder(m_storage);
            m_built.store(true, std::memory_order_release);
        }
    }
    // Destroys the object when it exists.
    void destroy() {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_built.load(std::memory_order_relaxed)) {
            object()->~T();
            m_built.store(false, std::memory_order_release);
        }
    }
    bool isBuilt() const { return m_built.load(std::memory_order_acquire); }

    // The object. In the program the start-up has built it before anything asks; a test or tool
    // that never runs the start-up gets it built on first use.
    T& get() {
        if (!isBuilt()) {
            build();
        }
        return *object();
    }
    T* operator->() { return &get(); }
    T& operator*() { return get(); }

private:
    static void buildDefault(void* storage) { new (storage) T(); }
    T* object() { return std::launder(reinterpret_cast<T*>(m_storage)); }

    Builder m_builder;
    std::atomic<bool> m_built{false};
    std::mutex m_lock;
    alignas(T) unsigned char m_storage[sizeof(T)] = {};
};

} // namespace lang
