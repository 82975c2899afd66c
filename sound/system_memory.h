// The engine's memory layer: every allocation names its source module and line, and goes either
// to the runtime's allocator (the engine's pool) or to a pool of fixed blocks kept in a bitmap.
// Also the engine's byte-string helpers.
#pragma once

#include <cstddef>
#include <cstdint>

struct sndMemPool {
    uint8_t* bitmap; // one byte per block, nonzero = used; null = the callbacks allocate
    uint8_t* base;
    int blockCount;
    int blocksInUse;
    int peakBlocks;
    int64_t bytesInUse;
    int64_t peakBytes;
    int64_t peakBlockBytes;
    int64_t overheadAtPeak; // peak block bytes minus peak bytes
    bool externalHeaders;
    int blockSize;
    void* (*allocCallback)(size_t size);
    void* (*reallocCallback)(void* pointer, size_t size);
    void (*freeCallback)(void* pointer);
    void** headers; // external headers by first block index (external-headers pools only)
};

// Sets a pool to the runtime's malloc, realloc and free with no bitmap (the engine pool's start).
void sndMemPoolInitRuntime(sndMemPool* pool);
// Sets a pool over `bytes` bytes at `base`, cut into blocks of blockSize; the bitmap comes from the
// engine's pool. False when it cannot be allocated.
bool sndMemPoolInitBlocks(sndMemPool* pool, void* base, int bytes, int blockSize,
                          bool externalHeaders);
void sndMemPoolRelease(sndMemPool* pool);

// A null pool means the engine's pool.
void* sndMemAlloc(sndMemPool* pool, int size, const char* module, int line);
void* sndMemCalloc(sndMemPool* pool, int size, const char* module, int line);
void* sndMemRealloc(sndMemPool* pool, void* pointer, int size, const char* module, int line);
void sndMemFree(sndMemPool* pool, void* pointer);

int sndStrLen(const char* text);
char* sndStrCpy(char* dest, const char* src);
// Copies up to n bytes, stopping after the terminator; adds none when src has n bytes or more.
char* sndStrNCpy(char* dest, const char* src, int n);
char* sndStrCat(char* dest, const char* src);
int sndToLower(int c);
int sndStrNCmp(const char* a, const char* b, int n);
int sndStrNICmp(const char* a, const char* b, int n);
void* sndMemMove(void* dest, const void* src, int n);
