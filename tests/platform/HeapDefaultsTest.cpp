// The heap set up for the program: a block of megabytes is mapped on its own and goes back to the
// system when freed, even after a larger block went (the C runtime's own rule would then cut
// blocks up to that size from the heap, where their holes stay resident).
#include "platform/kernel/HeapDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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

} // namespace
