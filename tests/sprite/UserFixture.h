// A settings store of its own for each test: the registry redirected to a file in a fresh
// folder, and a sprite::User opened on it as the program opens its own.
#pragma once

#include "platform/registry/registry_testing.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class UserFixture : public ::testing::Test {
protected:
    UserFixture() : m_path(m_folder.file("registry.sqlite")) { restart(); }
    ~UserFixture() override { close(); }

    // As the next run of the program finds the store: a new connection and a new User.
    void restart() {
        close();
        m_store = std::make_unique<registry_testing::StoreRedirect>(m_path);
        user = new sprite::User();
        user->open(lang::String("Game"));
    }

    void close() {
        lang::safeRelease(user);
        user = nullptr;
        sprite::HeldWrites::instance().forget();
        m_store.reset();
    }

    test_support::TempFolder m_folder;
    std::string m_path;
    std::unique_ptr<registry_testing::StoreRedirect> m_store;
    sprite::User* user = nullptr;
};

// The sub-key names the store lists, in its order.
inline std::vector<std::string> listedKeys(sprite::User* user) {
    lang::ObjectArray keys;
    user->listKeys(&keys);
    std::vector<std::string> names;
    for (int i = 0; i < keys.length; ++i) {
        names.emplace_back(static_cast<lang::String*>(keys.data[i])->getBytes());
        keys.data[i]->release();
    }
    return names;
}

// n bytes that differ from one position to the next and from one seed to another.
inline lang::ByteArray patternBytes(int n, int seed) {
    lang::ByteArray bytes(n);
    for (int i = 0; i < n; ++i) {
        bytes.data[i] = static_cast<unsigned char>((i * 31 + seed * 7 + i / 251) & 0xFF);
    }
    return bytes;
}
