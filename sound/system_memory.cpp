// The memory layer: a 16-byte header in front of every allocation keeps its size and blocks, so
// the counters can follow what is in use, and block pools can find their runs again.
#include "sound/system_memory.h"

#include "sound/rorozu.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Serves each request in one of two ways, chosen by the pool's bitmap: with none, the pool's
// callbacks allocate; with one, a run of free blocks is marked used. Both ways write a Header that
// the free and realloc paths read back, so a pointer must return to the pool it came from. A null
// pool stands for the one in sndState, which must be set up before block pools, since their
// bitmaps and external headers are allocated from it. The string helpers at the end share none of
// this state.
const int headerBytes = 16;

// The counters are plain numbers in the pool record; allocations may come from the game, loader
// and stream threads at once, so their bookkeeping is serialised here.
std::mutex& counterMutex() {
    // Built on first use, so it is ready even for an allocation made while other globals are still
    // being constructed.
    static std::mutex mutex;
    return mutex;
}

// Callback allocations keep blocks and firstBlock at 0. In a block pool they describe the run, so
// freeing needs no search of the bitmap.
struct Header {
    int32_t size;
    int32_t blocks;
    int32_t firstBlock;
    int32_t spare;
};
// Pointers are stepped by headerBytes but read as Header, so the two sizes must agree or the
// caller's bytes would overlap the header.
static_assert(sizeof(Header) == headerBytes, "the header is 16 bytes");

sndMemPool* poolOf(sndMemPool* pool) {
    return pool != nullptr ? pool : &sndState->memoryPool;
}

void countIn(sndMemPool* pool, int64_t size, int blocks) {
    std::lock_guard<std::mutex> hold(counterMutex());
    pool->bytesInUse += size;
    pool->blocksInUse += blocks;
    // The byte peak is raised before the block peak because overheadAtPeak below subtracts it. A
    // first allocation of 100 bytes in two 64-byte blocks gives 128 - 100 = 28.
    if (pool->bytesInUse > pool->peakBytes) {
        pool->peakBytes = pool->bytesInUse;
    }
    if (pool->blocksInUse > pool->peakBlocks) {
        pool->peakBlocks = pool->blocksInUse;
        pool->peakBlockBytes = static_cast<int64_t>(pool->peakBlocks) * pool->blockSize;
        pool->overheadAtPeak = pool->peakBlockBytes - pool->peakBytes;
    }
}

void countOut(sndMemPool* pool, int64_t size, int blocks) {
    std::lock_guard<std::mutex> hold(counterMutex());
    pool->bytesInUse -= size;
    pool->blocksInUse -= blocks;
}

// First fit from `from`: the index of a run of `blocks` free entries, or -1.
int findRun(const sndMemPool* pool, int blocks, int from) {
    // With entries 1,0,0,1,0,0,0 and blocks = 3, the run restarts at index 3, reaches 3 at index 6
    // and gives 4. blocks must be at least 1: a count of 0 would match at the first used entry.
    int run = 0;
    for (int i = from; i < pool->blockCount; ++i) {
        run = pool->bitmap[i] == 0 ? run + 1 : 0;
        if (run == blocks) {
            return i - blocks + 1;
        }
    }
    return -1;
}

void markRun(sndMemPool* pool, int first, int blocks, uint8_t value) {
    std::memset(pool->bitmap + first, value, static_cast<size_t>(blocks));
}

int blocksFor(const sndMemPool* pool, int64_t bytes) {
    // Rounds up: 116 bytes in 64-byte blocks is (116 + 63) / 64 = 2. The sum is 64-bit, so a size
    // near the int limit does not overflow once the header is added.
    return static_cast<int>((bytes + pool->blockSize - 1) / pool->blockSize);
}

// The header of a block-pool allocation, wherever it is kept.
Header* blockHeader(sndMemPool* pool, void* pointer) {
    if (pool->externalHeaders) {
        // Only the first block of a run has an entry in headers. An address in a later block finds
        // null, which freeBlocks and sndMemRealloc take as nothing to do.
        int index =
            static_cast<int>((static_cast<uint8_t*>(pointer) - pool->base) / pool->blockSize);
        if (index < 0 || index >= pool->blockCount) {
            return nullptr;
        }
        return static_cast<Header*>(pool->headers[index]);
    }
    return reinterpret_cast<Header*>(static_cast<uint8_t*>(pointer) - headerBytes);
}

void* allocBlocks(sndMemPool* pool, int size, int from) {
    // A header inside the pool uses up block space and an external one does not. A size of 0
    // therefore takes a block with inner headers, but fails with external ones because it needs 0
    // blocks.
    int64_t withHeader = static_cast<int64_t>(size) + (pool->externalHeaders ? 0 : headerBytes);
    int blocks = blocksFor(pool, withHeader);
    if (blocks <= 0 || blocks > pool->blockCount) {
        return nullptr;
    }
    int first = findRun(pool, blocks, from);
    // The second search starts at 0 and runs through the whole pool, so it also finds a run that
    // begins before `from` and reaches past it.
    if (first < 0 && from > 0) {
        first = findRun(pool, blocks, 0);
    }
    if (first < 0) {
        return nullptr;
    }
    uint8_t* address = pool->base + static_cast<size_t>(first) * pool->blockSize;
    Header* header;
    void* result;
    if (pool->externalHeaders) {
        // Taken before the run is marked or counted, so a failure here leaves the pool as it was.
        header = static_cast<Header*>(sndMemAlloc(nullptr, headerBytes, "src\\system_memory", 0));
        if (header == nullptr) {
            return nullptr;
        }
        pool->headers[first] = header;
        result = address;
    } else {
        header = reinterpret_cast<Header*>(address);
        result = address + headerBytes;
    }
    markRun(pool, first, blocks, 1);
    header->size = size;
    header->blocks = blocks;
    header->firstBlock = first;
    header->spare = 0;
    countIn(pool, size, blocks);
    return result;
}

void freeBlocks(sndMemPool* pool, void* pointer) {
    Header* header = blockHeader(pool, pointer);
    if (header == nullptr) {
        return;
    }
    // Copied out first because an external header is freed at the end of this function. The run's
    // own bytes are not touched, which sndMemRealloc relies on when it copies from a run it has
    // already freed.
    int first = header->firstBlock;
    int blocks = header->blocks;
    countOut(pool, header->size, blocks);
    markRun(pool, first, blocks, 0);
    if (pool->externalHeaders) {
        pool->headers[first] = nullptr;
        sndMemFree(nullptr, header);
    }
}

} // namespace

void sndMemPoolInitRuntime(sndMemPool* pool) {
    std::memset(pool, 0, sizeof(*pool));
    pool->blockSize = 1;
    pool->allocCallback = std::malloc;
    pool->reallocCallback = std::realloc;
    pool->freeCallback = std::free;
}

bool sndMemPoolInitBlocks(sndMemPool* pool, void* base, int bytes, int blockSize,
                          bool externalHeaders) {
    std::memset(pool, 0, sizeof(*pool));
    // A refused pool has neither bitmap nor callbacks, so sndMemAlloc on it returns null.
    if (base == nullptr || blockSize <= 0 || bytes < blockSize) {
        return false;
    }
    pool->base = static_cast<uint8_t*>(base);
    pool->blockSize = blockSize;
    // A tail shorter than a block stays unused: 1000 bytes in 64-byte blocks give 15 blocks and
    // leave 40 bytes over.
    pool->blockCount = bytes / blockSize;
    pool->externalHeaders = externalHeaders;
    pool->bitmap =
        static_cast<uint8_t*>(sndMemCalloc(nullptr, pool->blockCount, "src\\system_memory", 0));
    if (pool->bitmap == nullptr) {
        return false;
    }
    if (externalHeaders) {
        pool->headers = static_cast<void**>(sndMemCalloc(
            nullptr, pool->blockCount * static_cast<int>(sizeof(void*)), "src\\system_memory", 0));
        if (pool->headers == nullptr) {
            sndMemPoolRelease(pool);
            return false;
        }
    }
    return true;
}

// Ends every allocation of the pool at once. The memory at base belongs to whoever passed it in
// and is not freed; entries without a header are null, which sndMemFree ignores.
void sndMemPoolRelease(sndMemPool* pool) {
    if (pool->headers != nullptr) {
        for (int i = 0; i < pool->blockCount; ++i) {
            sndMemFree(nullptr, pool->headers[i]);
        }
        sndMemFree(nullptr, pool->headers);
    }
    sndMemFree(nullptr, pool->bitmap);
    std::memset(pool, 0, sizeof(*pool));
}

void* sndMemAlloc(sndMemPool* pool, int size, const char*, int) {
    pool = poolOf(pool);
    if (size < 0) {
        return nullptr;
    }
    if (pool->bitmap == nullptr) {
        if (pool->allocCallback == nullptr) {
            return nullptr;
        }
        // The 16 extra bytes mean that a size of 0 still yields a real block and a non-null
        // pointer.
        void* block = pool->allocCallback(static_cast<size_t>(size) + headerBytes);
        if (block == nullptr) {
            return nullptr;
        }
        Header* header = static_cast<Header*>(block);
        header->size = size;
        header->blocks = 0;
        header->firstBlock = 0;
        header->spare = 0;
        countIn(pool, size, 0);
        return static_cast<uint8_t*>(block) + headerBytes;
    }
    return allocBlocks(pool, size, 0);
}

void* sndMemCalloc(sndMemPool* pool, int size, const char* module, int line) {
    void* pointer = sndMemAlloc(pool, size, module, line);
    if (pointer != nullptr) {
        std::memset(pointer, 0, static_cast<size_t>(size));
    }
    return pointer;
}

void* sndMemRealloc(sndMemPool* pool, void* pointer, int size, const char* module, int line) {
    if (pointer == nullptr) {
        return sndMemAlloc(pool, size, module, line);
    }
    pool = poolOf(pool);
    if (size < 0) {
        return nullptr;
    }
    if (pool->bitmap == nullptr) {
        if (pool->reallocCallback == nullptr) {
            return nullptr;
        }
        // The size is read before the callback runs, since reallocation may release the old block.
        Header* old = reinterpret_cast<Header*>(static_cast<uint8_t*>(pointer) - headerBytes);
        int oldSize = old->size;
        void* block = pool->reallocCallback(old, static_cast<size_t>(size) + headerBytes);
        if (block == nullptr) {
            return nullptr;
        }
        static_cast<Header*>(block)->size = size;
        // The old size goes out before the new one comes in, so the peak does not count both at
        // once.
        countOut(pool, oldSize, 0);
        countIn(pool, size, 0);
        return static_cast<uint8_t*>(block) + headerBytes;
    }
    Header* header = blockHeader(pool, pointer);
    if (header == nullptr) {
        return nullptr;
    }
    int oldSize = header->size;
    int oldFirst = header->firstBlock;
    int oldBlocks = header->blocks;
    // Free the run (keeping its bytes), then search from the old place first, so that a block
    // that can grow in place stays where it is.
    Header saved = *header;
    freeBlocks(pool, pointer);
    void* moved = allocBlocks(pool, size, oldFirst);
    if (moved == nullptr) {
        // Put the old run back as it was.
        markRun(pool, oldFirst, oldBlocks, 1);
        // freeBlocks has already released the external header, so a new one takes the saved
        // values. An inner header is written back in place.
        if (pool->externalHeaders) {
            Header* again =
                static_cast<Header*>(sndMemAlloc(nullptr, headerBytes, "src\\system_memory", 0));
            if (again != nullptr) {
                *again = saved;
            }
            pool->headers[oldFirst] = again;
        } else {
            *reinterpret_cast<Header*>(static_cast<uint8_t*>(pointer) - headerBytes) = saved;
        }
        countIn(pool, oldSize, oldBlocks);
        return nullptr;
    }
    // A run in blocks 2 and 3 that grows to three blocks stays put if block 4 is free. Otherwise
    // the smaller of the two sizes is copied, and old and new runs may overlap.
    if (moved != pointer) {
        sndMemMove(moved, pointer, oldSize < size ? oldSize : size);
    }
    return moved;
}

void sndMemFree(sndMemPool* pool, void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    pool = poolOf(pool);
    if (pool->bitmap == nullptr) {
        Header* header = reinterpret_cast<Header*>(static_cast<uint8_t*>(pointer) - headerBytes);
        countOut(pool, header->size, 0);
        if (pool->freeCallback != nullptr) {
            pool->freeCallback(header);
        }
        return;
    }
    freeBlocks(pool, pointer);
}

int sndStrLen(const char* text) {
    int n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

char* sndStrCpy(char* dest, const char* src) {
    char* out = dest;
    while ((*out++ = *src++) != '\0') {
    }
    return dest;
}

char* sndStrNCpy(char* dest, const char* src, int n) {
    for (int i = 0; i < n; ++i) {
        dest[i] = src[i];
        // The rest of dest keeps its old bytes; it is not filled with zeros as strncpy would do.
        if (src[i] == '\0') {
            break;
        }
    }
    return dest;
}

char* sndStrCat(char* dest, const char* src) {
    sndStrCpy(dest + sndStrLen(dest), src);
    return dest;
}

int sndToLower(int c) {
    // Only ASCII letters fold, so the negative values compareBytes passes for bytes from 0x80 up
    // come back unchanged.
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

namespace {

template <typename Fold> int compareBytes(const char* a, const char* b, int n, Fold fold) {
    int difference = 0;
    // At least one byte is compared even when n is 0 or negative, where strncmp would return 0.
    for (int i = 0; i < (n < 1 ? 1 : n); ++i) {
        // Bytes compare as signed, so 0xE9 counts as -23 and sorts before 'a'.
        int x = fold(static_cast<signed char>(a[i]));
        int y = fold(static_cast<signed char>(b[i]));
        difference = x - y;
        // Testing the end of a is enough: if b ends first, the difference is already nonzero.
        // "abc" against "abd" gives -1 with n = 3 and 0 with n = 2.
        if (difference != 0 || a[i] == '\0') {
            break;
        }
    }
    return difference;
}

} // namespace

int sndStrNCmp(const char* a, const char* b, int n) {
    return compareBytes(a, b, n, [](int c) { return c; });
}

int sndStrNICmp(const char* a, const char* b, int n) {
    return compareBytes(a, b, n, sndToLower);
}

void* sndMemMove(void* dest, const void* src, int n) {
    uint8_t* d = static_cast<uint8_t*>(dest);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    // When dest lies above src, copying from the top down reads each overlapping byte before it is
    // overwritten. The other direction needs the forward loop for the same reason.
    if (d > s) {
        for (int i = n - 1; i >= 0; --i) {
            d[i] = s[i];
        }
    } else {
        for (int i = 0; i < n; ++i) {
            d[i] = s[i];
        }
    }
    return dest;
}
