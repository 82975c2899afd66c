// The engine's file layer: disk files, memory blocks, user callbacks and buffered disk files
// behind one handle, with an optional byte swap and a view window.
#pragma once

#include <cstdint>
#include <cstdio>

enum {
    SND_FILE_DISK = 0,
    SND_FILE_MEMORY = 1,
    SND_FILE_USER = 2,
    SND_FILE_BUFFERED = 3,
    SND_FILE_SWAP = 0x10,
    SND_FILE_BUFFER_SIZE = 2048,
};

struct sndFile {
    int32_t kind;
    FILE* runtimeFile;
    uint8_t* data; // the memory block (kind 1) or the read buffer (kind 3)
    int32_t position;
    int32_t userHandle;
    int32_t length;
    int32_t bufferOffset;
    int32_t bufferEmpty;
    int32_t synchronous;
    int32_t logicalPosition;
    int32_t pendingRequests;
    int32_t error;
    int32_t windowStart;
    int32_t windowEnd;  // -1 = none
    int32_t bufferFill; // kind 3: valid bytes in the buffer after a refill
};

typedef int (*sndFileOpenCallback)(const char* name);
typedef void (*sndFileCloseCallback)(int handle);
typedef int (*sndFileReadCallback)(void* buffer, int bytes, int handle);
typedef int (*sndFileSeekCallback)(int handle, int offset, int whence);
typedef int (*sndFileTellCallback)(int handle);

// Installs (or, with nulls, removes) the process-wide user callbacks.
void sndFileSetCallbacks(sndFileOpenCallback open, sndFileCloseCallback close,
                         sndFileReadCallback read, sndFileSeekCallback seek,
                         sndFileTellCallback tell);
bool sndFileCallbacksSet();

sndFile* sndFileOpen(const void* nameOrData, int kind, int length);
void sndFileClose(sndFile* file);
int sndFileRead(void* buffer, int size, int count, sndFile* file);
int sndFileReadByte(sndFile* file);
int sndFileReadWord(sndFile* file);
int sndFileSeek(sndFile* file, int offset, int whence);
int sndFileTell(sndFile* file);
void sndFileSetWindowStart(sndFile* file, int offset);
void sndFileSetWindowEnd(sndFile* file, int offset);
void sndFileWaitIdle(sndFile* file);
// Stops the asynchronous file service when it runs (it is never started here).
void sndFileServiceStop();
