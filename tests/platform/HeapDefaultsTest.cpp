// The heap set up for the program: a block of megabytes is mapped on its own and goes back to the
// system when freed, even after a larger block went (the C runtime's own rule would then cut
// blocks up to that size from the heap, where their holes stay resident); what a frame's drawing
// frees at the heap's top stays for the next frame.
#include "platform/kernel/HeapDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace {

// Keeps the compiler from dropping a block that is made and freed unread.
void* volatile kept;

void* make(size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    kept = block;
    return block;
}

TEST(HeapDefaults, BlocksOfMegabytesGoBackToTheSystemAfterALargerOneWent) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C runtime's heap";
#endif
    unsetenv("MALLOC_MMAP_THRESHOLD_");
    kernel::setHeapDefaults();
    std::free(make(24u << 20));

    const size_t mappedBefore = mallinfo2().hblkhd;
    void* picture = make(4u << 20);
    const size_t mappedWith = mallinfo2().hblkhd;
    std::free(picture);
    EXPECT_GE(mappedWith, mappedBefore + (4u << 20)) << "the block was cut from the heap";
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the freed block stayed mapped";
}

TEST(HeapDefaults, WhatAFrameFreesAtTheTopOfTheHeapStaysForTheNext) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C runtime's heap";
#endif
    unsetenv("MALLOC_TRIM_THRESHOLD_");
    kernel::setHeapDefaults();
    malloc_trim(0);
    char* const top = static_cast<char*>(sbrk(0));
    // Blocks below the bound for blocks mapped on their own, cut from the top of the heap.
    constexpr size_t Block = 256u << 10;
    void* blocks[3];
    for (void*& block : blocks)
        block = make(Block);
    for (int i = 2; i >= 0; --i)
        std::free(blocks[i]);
    EXPECT_GE(static_cast<char*>(sbrk(0)) - top, static_cast<ptrdiff_t>(3 * Block))
        << "the heap gave its top back to the system";
}

} // namespace
