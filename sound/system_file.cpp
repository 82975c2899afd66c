// The file layer: one handle over disk files, memory blocks, user callbacks and buffered disk
// files. Every file opens synchronous: the asynchronous request service is never started.
#include "sound/system_file.h"

#include "sound/rorozu.h"

#include <cstring>

namespace {

// One set serves the whole process. A user-kind handle keeps only its userHandle, so each call on
// it goes to whichever callbacks are installed at that moment, not those present when it was
// opened.
struct UserCallbacks {
    sndFileOpenCallback open;
    sndFileCloseCallback close;
    sndFileReadCallback read;
    sndFileSeekCallback seek;
    sndFileTellCallback tell;
};
UserCallbacks userCallbacks = {};

// The low four bits of kind pick the backend; higher bits are flags such as SND_FILE_SWAP, so a
// switch on the raw value would miss flagged files.
int kindOf(const sndFile* file) {
    return file->kind & 0xF;
}

// While the buffer is loaded, position minus bufferOffset is the file offset of data[0]. Returns
// the bytes delivered, fewer than asked at the end of the file.
int readBuffered(sndFile* file, uint8_t* out, int bytes) {
    int left = file->length - file->position;
    if (bytes > left) {
        bytes = left < 0 ? 0 : left;
    }
    int done = 0;
    while (done < bytes) {
        int remaining = bytes - done;
        // Whole blocks skip the buffer only when it is empty with offset 0, because only then does
        // the stdio position equal file->position. A request for two blocks and 100 bytes reads
        // two blocks straight into the caller's memory, then takes 100 from a fresh fill.
        if (remaining >= SND_FILE_BUFFER_SIZE && file->bufferEmpty && file->bufferOffset == 0) {
            int direct = remaining / SND_FILE_BUFFER_SIZE * SND_FILE_BUFFER_SIZE;
            int got = static_cast<int>(
                std::fread(out + done, 1, static_cast<size_t>(direct), file->runtimeFile));
            done += got;
            file->position += got;
            if (got < direct) {
                break;
            }
            continue;
        }
        // After a seek the buffer can be empty with a nonzero bufferOffset: the fill loads the
        // block from its start and the offset then skips to the target byte.
        if (file->bufferEmpty) {
            file->bufferFill = static_cast<int>(
                std::fread(file->data, 1, SND_FILE_BUFFER_SIZE, file->runtimeFile));
            file->bufferEmpty = 0;
        }
        int available = file->bufferFill - file->bufferOffset;
        if (available <= 0) {
            break; // the file ended early
        }
        int take = remaining < available ? remaining : available;
        std::memcpy(out + done, file->data + file->bufferOffset, static_cast<size_t>(take));
        done += take;
        file->position += take;
        file->bufferOffset += take;
        // The test is against the full block size, not bufferFill. A short last block therefore
        // stays loaded, and the next pass finds nothing available and stops instead of reading
        // again.
        if (file->bufferOffset >= SND_FILE_BUFFER_SIZE) {
            file->bufferOffset = 0;
            file->bufferEmpty = 1;
        }
    }
    return done;
}

// Reverses each item in place, so 11 22 33 44 becomes 44 33 22 11 for size 4. Other sizes are left
// alone, as is an incomplete item at the end.
void swapBytes(uint8_t* data, int bytes, int size) {
    if (size == 2) {
        for (int i = 0; i + 1 < bytes; i += 2) {
            uint8_t t = data[i];
            data[i] = data[i + 1];
            data[i + 1] = t;
        }
    } else if (size == 4) {
        for (int i = 0; i + 3 < bytes; i += 4) {
            uint8_t a = data[i];
            uint8_t b = data[i + 1];
            data[i] = data[i + 3];
            data[i + 1] = data[i + 2];
            data[i + 2] = b;
            data[i + 3] = a;
        }
    }
}

bool openDisk(sndFile* file, const char* name) {
    file->runtimeFile = crtFopen(name, "rb");
    if (file->runtimeFile == nullptr) {
        return false;
    }
    // Length is measured by seeking to the end; the seek back matters because reading starts at
    // position 0. A failed ftell gives length 0, and larger sizes are capped to fit the 32-bit
    // field.
    std::fseek(file->runtimeFile, 0, SEEK_END);
    long end = std::ftell(file->runtimeFile);
    std::fseek(file->runtimeFile, 0, SEEK_SET);
    file->length = end < 0 ? 0 : (end > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(end));
    return true;
}

} // namespace

void sndFileSetCallbacks(sndFileOpenCallback open, sndFileCloseCallback close,
                         sndFileReadCallback read, sndFileSeekCallback seek,
                         sndFileTellCallback tell) {
    userCallbacks = {open, close, read, seek, tell};
}

bool sndFileCallbacksSet() {
    return userCallbacks.open != nullptr && userCallbacks.close != nullptr &&
           userCallbacks.read != nullptr && userCallbacks.seek != nullptr &&
           userCallbacks.tell != nullptr;
}

// Returns null on failure; a handle that is returned must go to sndFileClose. For the memory kind
// the block is used in place, not copied, so it must outlive the handle.
sndFile* sndFileOpen(const void* nameOrData, int kind, int length) {
    if (nameOrData == nullptr) {
        return nullptr;
    }
    sndFile* file =
        static_cast<sndFile*>(sndMemCalloc(nullptr, sizeof(sndFile), "src\\system_file", 239));
    if (file == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    // Zero would be a valid end, a window closing after the file's first byte, so "no end" needs a
    // negative value.
    file->windowEnd = -1;
    file->kind = kind;
    file->synchronous = 1;
    bool opened = false;
    switch (kind & 0xF) {
    case SND_FILE_DISK:
        opened = openDisk(file, static_cast<const char*>(nameOrData));
        break;
    case SND_FILE_MEMORY:
        if (length > 0) {
            file->data = static_cast<uint8_t*>(const_cast<void*>(nameOrData));
            file->length = length;
            opened = true;
        }
        break;
    case SND_FILE_USER:
        if (userCallbacks.open != nullptr) {
            file->userHandle = userCallbacks.open(static_cast<const char*>(nameOrData));
            if (file->userHandle != 0) {
                if (userCallbacks.seek != nullptr && userCallbacks.tell != nullptr) {
                    userCallbacks.seek(file->userHandle, 0, SEEK_END);
                    file->length = userCallbacks.tell(file->userHandle);
                    userCallbacks.seek(file->userHandle, 0, SEEK_SET);
                }
                opened = true;
            }
        }
        break;
    case SND_FILE_BUFFERED:
        if (openDisk(file, static_cast<const char*>(nameOrData))) {
            file->data = static_cast<uint8_t*>(
                sndMemAlloc(nullptr, SND_FILE_BUFFER_SIZE, "src\\system_file", 0));
            if (file->data == nullptr) {
                // The shared failure path below frees only the handle, so the stdio file has to be
                // closed here.
                std::fclose(file->runtimeFile);
                sndSetError(SND_ERR_MEMORY);
            } else {
                file->bufferEmpty = 1;
                opened = true;
            }
        }
        break;
    default:
        break;
    }
    if (!opened) {
        sndMemFree(nullptr, file);
        return nullptr;
    }
    return file;
}

void sndFileClose(sndFile* file) {
    if (file == nullptr) {
        return;
    }
    // Pending requests must drain before the file and its buffer are released.
    sndFileWaitIdle(file);
    switch (kindOf(file)) {
    case SND_FILE_DISK:
        std::fclose(file->runtimeFile);
        break;
    case SND_FILE_BUFFERED:
        std::fclose(file->runtimeFile);
        sndMemFree(nullptr, file->data);
        break;
    // A memory file falls to the default case: its block still belongs to the caller.
    case SND_FILE_USER:
        if (userCallbacks.close != nullptr) {
            userCallbacks.close(file->userHandle);
        }
        break;
    default:
        break;
    }
    sndMemFree(nullptr, file);
}

// Returns bytes, not items as fread does, and -1 for a null argument or a failed read. The item
// size also sets the swap unit: with SND_FILE_SWAP, bytes read with size 1 keep their file order.
int sndFileRead(void* buffer, int size, int count, sndFile* file) {
    if (buffer == nullptr || file == nullptr) {
        return -1;
    }
    if (size == 0) {
        size = 1;
    }
    // The product is formed in 64 bits so that a large size times count cannot overflow before it
    // is capped.
    int64_t request = static_cast<int64_t>(size) * count;
    if (request < 0) {
        request = 0;
    }
    // windowEnd is inclusive, hence the + 1. A request that crosses it is cut to whole items: with
    // windowEnd 99, position 90, size 4 and count 5, room is 10 and the request drops from 20 to
    // 8.
    if (file->windowEnd >= 0) {
        int64_t room = static_cast<int64_t>(file->windowEnd) + 1 - file->position;
        if (room < 0) {
            room = 0;
        }
        if (request > room) {
            request = room / size * size;
        }
    }
    int bytes = request > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(request);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int got = 0;
    switch (kindOf(file)) {
    case SND_FILE_DISK:
        got = static_cast<int>(std::fread(out, 1, static_cast<size_t>(bytes), file->runtimeFile));
        file->position += got;
        break;
    case SND_FILE_MEMORY: {
        int left = file->length - file->position;
        got = bytes < left ? bytes : (left < 0 ? 0 : left);
        std::memcpy(out, file->data + file->position, static_cast<size_t>(got));
        file->position += got;
        break;
    }
    case SND_FILE_USER:
        got = userCallbacks.read != nullptr ? userCallbacks.read(out, bytes, file->userHandle) : -1;
        file->position += bytes;
        break;
    case SND_FILE_BUFFERED:
        got = readBuffered(file, out, bytes);
        break;
    default:
        got = -1;
        break;
    }
    if (got > 0 && (file->kind & SND_FILE_SWAP) != 0) {
        swapBytes(out, got, size);
    }
    if (got < 0) {
        file->error = 1;
    } else {
        file->logicalPosition += got;
    }
    return got;
}

int sndFileReadByte(sndFile* file) {
    uint8_t value = 0;
    sndFileRead(&value, 1, 1, file);
    return value;
}

// The two bytes land in host order unless SND_FILE_SWAP is set. On a little-endian machine, 34 12
// reads as 0x1234, or 0x3412 with the swap. If nothing is read the result is 0.
int sndFileReadWord(sndFile* file) {
    uint16_t value = 0;
    sndFileRead(&value, 2, 1, file);
    return value;
}

// The result depends on the kind: disk files give fseek's 0 on success, memory and buffered files
// the absolute offset reached, user files whatever their callback returns. An unknown whence or
// kind gives -1.
int sndFileSeek(sndFile* file, int offset, int whence) {
    if (file == nullptr) {
        return -1;
    }
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        // SEEK_SET counts from the window's start, while position stays absolute. With a window of
        // 100 to 199 in a longer file, seeking to 500 gives 600, is clamped to 200, and leaves
        // logicalPosition at 100.
        target = static_cast<int64_t>(offset) + file->windowStart;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(file->position) + offset;
        break;
    case SEEK_END:
        target = file->windowEnd >= 0 ? static_cast<int64_t>(file->windowEnd) + 1 + offset
                                      : static_cast<int64_t>(file->length) + offset;
        break;
    default:
        return -1;
    }
    // The window's end is its last readable byte; a seek may go one past it (the end).
    if (file->windowEnd >= 0 && target > static_cast<int64_t>(file->windowEnd) + 1) {
        target = static_cast<int64_t>(file->windowEnd) + 1;
    }
    if (target < 0) {
        target = 0;
    }
    if (target > file->length) {
        target = file->length;
    }
    int to = static_cast<int>(target);
    int answer = to;
    switch (kindOf(file)) {
    case SND_FILE_DISK:
        answer = std::fseek(file->runtimeFile, to, SEEK_SET);
        break;
    case SND_FILE_MEMORY:
        break;
    case SND_FILE_USER:
        answer =
            userCallbacks.seek != nullptr ? userCallbacks.seek(file->userHandle, to, SEEK_SET) : -1;
        break;
    case SND_FILE_BUFFERED: {
        int bufferStart = file->position - file->bufferOffset;
        // A target inside the loaded bytes only moves bufferOffset; the stdio position stays at
        // the end of the block, ready for the next fill.
        if (!file->bufferEmpty && to >= bufferStart && to < bufferStart + file->bufferFill) {
            file->bufferOffset = to - bufferStart;
        } else {
            // Otherwise the stdio file goes to the start of the block holding the target, keeping
            // fills block-aligned; the read itself waits for readBuffered. If blocks were 100
            // bytes, target 250 would give aligned 200 and bufferOffset 50.
            int aligned = to / SND_FILE_BUFFER_SIZE * SND_FILE_BUFFER_SIZE;
            std::fseek(file->runtimeFile, aligned, SEEK_SET);
            file->bufferOffset = to - aligned;
            file->bufferEmpty = 1;
        }
        break;
    }
    default:
        return -1;
    }
    file->position = to;
    file->logicalPosition = to - file->windowStart;
    return answer;
}

// Returns an offset relative to the window's start. Buffered files must use position, since their
// stdio file has already read ahead to the end of the block.
int sndFileTell(sndFile* file) {
    if (file == nullptr) {
        return 0;
    }
    int position = file->position;
    if (kindOf(file) == SND_FILE_DISK) {
        position = static_cast<int>(std::ftell(file->runtimeFile));
    } else if (kindOf(file) == SND_FILE_USER && userCallbacks.tell != nullptr) {
        position = userCallbacks.tell(file->userHandle);
    }
    return position - file->windowStart;
}

// Also moves to the new start. That seek obeys the windowEnd in force, so an old end lying before
// the new start would hold the position back; change or clear the end first when moving a window
// forward.
void sndFileSetWindowStart(sndFile* file, int offset) {
    if (file == nullptr) {
        return;
    }
    file->windowStart = offset < 0 ? 0 : offset;
    sndFileSeek(file, 0, SEEK_SET);
}

// The offset is absolute in the file, not relative to windowStart, and names the last readable
// byte. A negative value removes the limit. The position does not move; if it is already past the
// end, reads return 0 bytes.
void sndFileSetWindowEnd(sndFile* file, int offset) {
    if (file != nullptr) {
        file->windowEnd = offset;
    }
}

// Polls until the count reaches zero, so something on another thread has to lower it. Returns at
// once for null or an idle file.
void sndFileWaitIdle(sndFile* file) {
    while (file != nullptr && file->pendingRequests > 0) {
        sndSleep(10);
    }
}

void sndFileServiceStop() {
    // Nothing to stop: every file opens synchronous and the request service never runs.
}
