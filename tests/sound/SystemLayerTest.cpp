// The engine's platform layer: files over memory, disk and user callbacks with swap and view
// windows, the memory pools' bookkeeping, the clocks, threads and the string helpers.
#include "sound/rorozu.h"

#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The step of 7 is odd, so the values repeat only after 256 bytes. A read that starts a few bytes
// off therefore gives different data: index 10 holds 73, index 11 holds 80.
std::vector<uint8_t> countingBytes(int n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// Returns the path of a new file holding the given bytes. The caller has to unlink it.
std::string writeTemporary(const std::vector<uint8_t>& bytes) {
    // A writable array is needed because mkstemp replaces the six X characters in place.
    char path[] = "/tmp/sndfileXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

TEST(SystemFile, MemoryFileReadsSeeksAndClampsAtItsEnds) {
    std::vector<uint8_t> data = countingBytes(100);
    // A zero length is refused even with valid data, and the next line shows that null data is
    // refused even with a valid length.
    EXPECT_EQ(sndFileOpen(data.data(), SND_FILE_MEMORY, 0), nullptr);
    EXPECT_EQ(sndFileOpen(nullptr, SND_FILE_MEMORY, 100), nullptr);
    sndFile* file = sndFileOpen(data.data(), SND_FILE_MEMORY, 100);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->windowEnd, -1);
    EXPECT_EQ(file->synchronous, 1);

    // Out-of-range offsets are clamped, not rejected: -5 becomes 0 and 500 becomes the length,
    // 100. For a memory file the seek returns the resulting position.
    EXPECT_EQ(sndFileSeek(file, -5, SEEK_SET), 0);
    EXPECT_EQ(sndFileTell(file), 0);
    EXPECT_EQ(sndFileSeek(file, 500, SEEK_SET), 100);
    EXPECT_EQ(sndFileSeek(file, -4, SEEK_END), 96);
    uint8_t out[10] = {};
    // From position 96 just four bytes remain, so a request for ten is cut to 4. The next read, at
    // the end, gives 0, which keeps end of data apart from the -1 of a bad argument.
    EXPECT_EQ(sndFileRead(out, 1, 10, file), 4);
    EXPECT_EQ(0, std::memcmp(out, data.data() + 96, 4));
    EXPECT_EQ(sndFileRead(out, 1, 10, file), 0);
    // An unknown whence is an error, unlike an offset out of range.
    EXPECT_EQ(sndFileSeek(file, 0, 7), -1);
    EXPECT_EQ(sndFileRead(nullptr, 1, 1, file), -1);
    EXPECT_EQ(sndFileRead(out, 1, 1, nullptr), -1);
    EXPECT_EQ(sndFileSeek(nullptr, 0, SEEK_SET), -1);
    // A null file gives 0 here, while read and seek answer -1.
    EXPECT_EQ(sndFileTell(nullptr), 0);
    sndFileClose(file);
}

TEST(SystemFile, SwapBitTurnsBigEndianWordsAndLongs) {
    const uint8_t bytes[] = {0x12, 0x34, 0x01, 0x02, 0x03, 0x04};
    // The kind and the swap flag share one argument, so they are combined with a bitwise or.
    sndFile* file = sndFileOpen(bytes, SND_FILE_MEMORY | SND_FILE_SWAP, sizeof(bytes));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(sndFileReadWord(file), 0x1234);
    uint32_t value = 0;
    // The swap works on the element size: one element of 4 bytes is turned as a whole. The result
    // counts bytes, so it is 4 and not 1.
    EXPECT_EQ(sndFileRead(&value, 4, 1, file), 4);
    EXPECT_EQ(value, 0x01020304u);
    sndFileClose(file);
}

TEST(SystemFile, ViewWindowBoundsReadsTellAndSeeks) {
    std::vector<uint8_t> data = countingBytes(100);
    sndFile* file = sndFileOpen(data.data(), SND_FILE_MEMORY, 100);
    ASSERT_NE(file, nullptr);
    sndFileSetWindowStart(file, 10);
    // The window's end is inclusive, hence 29 - 10 + 1 = 20 bytes.
    sndFileSetWindowEnd(file, 29); // 20 readable bytes: 10..29
    // Tell counts from the window's start, so the file position 10 reads as 0.
    EXPECT_EQ(sndFileTell(file), 0);
    uint8_t out[64];
    EXPECT_EQ(sndFileRead(out, 1, 64, file), 20);
    EXPECT_EQ(out[0], data[10]);
    EXPECT_EQ(out[19], data[29]);
    // Seek returns a position in the whole file while tell gives one in the window. The end lies
    // at 30, one past the last byte, so -5 lands on 25, and tell then reports 25 - 10 = 15.
    EXPECT_EQ(sndFileSeek(file, -5, SEEK_END), 25);
    EXPECT_EQ(sndFileTell(file), 15);
    EXPECT_EQ(sndFileSeek(file, 40, SEEK_SET), 30); // lowered to the window's end
    sndFileClose(file);
}

// Disk and buffered disk files read the same bytes whatever the read sizes and seeks, across
// the 2048-byte buffer's edges.
TEST(SystemFile, DiskAndBufferedFilesAgreeAcrossBufferEdges) {
    std::vector<uint8_t> data = countingBytes(7000);
    std::string path = writeTemporary(data);
    for (int kind : {SND_FILE_DISK, SND_FILE_BUFFERED}) {
        SCOPED_TRACE(kind);
        // The length argument is 0 for files opened by path; the length checked below comes from
        // the file itself.
        sndFile* file = sndFileOpen(path.c_str(), kind, 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->length, 7000);
        std::vector<uint8_t> out(7000);
        int position = 0;
        // The reads end at 1, 101, 2148, 2150 and 6246. The third crosses the edge at 2048, the
        // 4096-byte one crosses two more, at 4096 and 6144, and the last is cut from 3000 to the
        // remaining 754.
        for (int size : {1, 100, 2047, 2, 4096, 3000}) {
            int got = sndFileRead(out.data(), 1, size, file);
            int expected = std::min(size, 7000 - position);
            ASSERT_EQ(got, expected);
            EXPECT_EQ(0, std::memcmp(out.data(), data.data() + position, static_cast<size_t>(got)));
            position += got;
        }
        // The targets step back over the 2048 edge, take the last byte, return to the start and
        // land exactly on an edge at 4096.
        for (int target : {2050, 2040, 6999, 0, 4096}) {
            // The return value depends on the kind: a plain disk file gives 0 for success, a
            // buffered one the new position. Tell agrees for both.
            EXPECT_EQ(sndFileSeek(file, target, SEEK_SET), kind == SND_FILE_DISK ? 0 : target);
            EXPECT_EQ(sndFileTell(file), target);
            uint8_t byte = 0;
            EXPECT_EQ(sndFileRead(&byte, 1, 1, file), 1);
            EXPECT_EQ(byte, data[static_cast<size_t>(target)]);
        }
        sndFileClose(file);
    }
    EXPECT_EQ(sndFileOpen("/nonexistent/sound.wav", SND_FILE_DISK, 0), nullptr);
    unlink(path.c_str());
}

// The callbacks below are passed as plain function pointers, so their lambdas cannot capture
// anything and share their state through these globals.
std::vector<uint8_t>* userData = nullptr;
int userPosition = 0;
int userCloses = 0;

TEST(SystemFile, UserCallbacksServeKindTwo) {
    std::vector<uint8_t> data = countingBytes(50);
    userData = &data;
    EXPECT_FALSE(sndFileCallbacksSet());
    // Without callbacks a user file cannot be opened, whatever its name.
    EXPECT_EQ(sndFileOpen("x", SND_FILE_USER, 0), nullptr);
    // The order is open, close, read, seek, tell. A handle of 0 from the open callback makes the
    // open fail; 7 is passed through and kept in userHandle.
    sndFileSetCallbacks(
        [](const char* name) { return std::strcmp(name, "good") == 0 ? 7 : 0; },
        [](int) { ++userCloses; },
        [](void* buffer, int bytes, int) {
            // The read is cut to what is left, so a short count marks the end of the data.
            int left = static_cast<int>(userData->size()) - userPosition;
            int n = std::min(bytes, left);
            std::memcpy(buffer, userData->data() + userPosition, static_cast<size_t>(n));
            userPosition += n;
            return n;
        },
        [](int, int offset, int whence) {
            userPosition =
                whence == SEEK_END ? static_cast<int>(userData->size()) + offset : offset;
            return 0;
        },
        [](int) { return userPosition; });
    EXPECT_TRUE(sndFileCallbacksSet());
    EXPECT_EQ(sndFileOpen("bad", SND_FILE_USER, 0), nullptr);
    sndFile* file = sndFileOpen("good", SND_FILE_USER, 0);
    ASSERT_NE(file, nullptr);
    // The length passed in was 0, so the 50 has to come through the callbacks.
    EXPECT_EQ(file->length, 50);
    EXPECT_EQ(file->userHandle, 7);
    sndFileSeek(file, 20, SEEK_SET);
    EXPECT_EQ(sndFileReadByte(file), data[20]);
    EXPECT_EQ(sndFileTell(file), 21);
    sndFileClose(file);
    // A total of one also shows that the failed open of "bad" did not call the close callback.
    EXPECT_EQ(userCloses, 1);
    // The callbacks are global to the library. Clearing them keeps later code from reaching
    // userData, which points at a vector local to this test.
    sndFileSetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(SystemMemory, RuntimePoolCountsBytesAndPeaks) {
    sndMemPool pool;
    sndMemPoolInitRuntime(&pool);
    void* a = sndMemAlloc(&pool, 100, "src\\test", 1);
    uint8_t* b = static_cast<uint8_t*>(sndMemCalloc(&pool, 50, "src\\test", 2));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(b[i], 0);
    }
    // The count holds the requested sizes, 100 + 50, without any bookkeeping overhead.
    EXPECT_EQ(pool.bytesInUse, 150);
    // The result must replace b, since a reallocation may move the block. The count becomes 150 -
    // 50 + 10 = 110, while the peak stays at 150.
    b = static_cast<uint8_t*>(sndMemRealloc(&pool, b, 10, "src\\test", 3));
    EXPECT_EQ(pool.bytesInUse, 110);
    EXPECT_EQ(pool.peakBytes, 150);
    sndMemFree(&pool, a);
    sndMemFree(&pool, b);
    sndMemFree(&pool, nullptr);
    EXPECT_EQ(pool.bytesInUse, 0);
}

// A block pool: first fit with a 16-byte header in the first block, runs freed and found again,
// growth in place when the following blocks are free, a move (with the data) when they are not.
TEST(SystemMemory, BlockPoolFirstFitGrowsInPlaceAndMoves) {
    // Both layouts go through the same steps. With external set, data starts right at a block's
    // edge; otherwise the header comes first. The sizes are chosen so that the block counts match
    // in both.
    for (bool external : {false, true}) {
        SCOPED_TRACE(external);
        std::vector<uint8_t> arena(64 * 10);
        sndMemPool pool;
        ASSERT_TRUE(sndMemPoolInitBlocks(&pool, arena.data(), 640, 64, external));
        int header = external ? 0 : 16;
        uint8_t* a = static_cast<uint8_t*>(sndMemAlloc(&pool, 40, "src\\test", 1));
        uint8_t* b = static_cast<uint8_t*>(sndMemAlloc(&pool, 100, "src\\test", 1));
        ASSERT_EQ(a, arena.data() + header);
        ASSERT_EQ(b, arena.data() + 64 + header); // 100 (+16) bytes take two blocks
        EXPECT_EQ(pool.blocksInUse, 3);
        // Bytes in use are the requested 40 + 100, not the 192 bytes that three blocks cover.
        EXPECT_EQ(pool.bytesInUse, 140);
        // Marks the 40 bytes that the later move has to carry along.
        std::memset(a, 0xAB, 40);
        // Frees blocks 1 and 2. Growing a to 150 bytes needs three blocks with or without the
        // header, so it fills blocks 0 to 2.
        sndMemFree(&pool, b);
        // The blocks after a are free: a grows where it is.
        uint8_t* grown = static_cast<uint8_t*>(sndMemRealloc(&pool, a, 150, "src\\test", 2));
        EXPECT_EQ(grown, a);
        // Now pin the next free block and grow beyond it: the data moves.
        uint8_t* pin = static_cast<uint8_t*>(sndMemAlloc(&pool, 10, "src\\test", 3));
        ASSERT_EQ(pin, arena.data() + 3 * 64 + header);
        // 300 bytes need five blocks in either layout. Block 3 is pinned, so the run cannot grow
        // in place and goes to blocks 4 to 8.
        uint8_t* moved = static_cast<uint8_t*>(sndMemRealloc(&pool, grown, 300, "src\\test", 4));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved, arena.data() + 4 * 64 + header);
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(moved[i], 0xAB);
        }
        // The request equals the whole arena, but six blocks are taken, so it fails with null.
        EXPECT_EQ(sndMemAlloc(&pool, 640, "src\\test", 5), nullptr);
        // The old three-block run is not counted together with the new one; that would give 9.
        EXPECT_EQ(pool.peakBlocks, 6); // the moved run of 5 beside the pinned block
        sndMemFree(&pool, moved);
        sndMemFree(&pool, pin);
        EXPECT_EQ(pool.blocksInUse, 0);
        EXPECT_EQ(pool.bytesInUse, 0);
        EXPECT_EQ(pool.overheadAtPeak, pool.peakBlockBytes - pool.peakBytes);
        // The pool's blocks lie in the arena vector, so it is released before the vector ends with
        // this pass.
        sndMemPoolRelease(&pool);
    }
}

TEST(SystemStrings, CopyCompareAndFold) {
    char dest[8];
    // The filler makes visible which bytes a copy leaves alone.
    std::memset(dest, 'x', sizeof(dest));
    sndStrNCpy(dest, "abcdef", 3);
    EXPECT_EQ(std::string(dest, 4), "abcx"); // no terminator added
    sndStrNCpy(dest, "ab", 5);
    // The explicit length of 4 keeps the embedded null and the byte after it in the comparison.
    EXPECT_EQ(std::string(dest, 4), std::string("ab\0x", 4)); // stops after the terminator
    EXPECT_EQ(sndToLower('Z'), 'z');
    // The character '[' directly follows 'Z', so this checks the upper edge of the folded range.
    EXPECT_EQ(sndToLower('['), '[');
    EXPECT_EQ(sndStrNCmp("abc", "abd", 2), 0);
    // The result is the difference of the first unequal characters, here -1.
    EXPECT_EQ(sndStrNCmp("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(sndStrNCmp("a", "b", 0), 'a' - 'b'); // at least one character
    EXPECT_EQ(sndStrNICmp("HeLLo", "hello", 5), 0);
    // As a signed byte 0x80 is -128, giving -225; unsigned bytes would give 31.
    EXPECT_EQ(sndStrNCmp("\x80", "a", 1), -128 - 'a'); // signed bytes
    char text[16] = "ab";
    sndStrCat(text, "cd");
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(sndStrLen(text), 4);
    char overlap[] = "0123456789";
    // Source and destination overlap with the destination higher. A plain forward copy would
    // reread its own output and give "0101010189".
    sndMemMove(overlap + 2, overlap, 6);
    EXPECT_STREQ(overlap, "0101234589");
    // The opposite overlap, where copying from the end backwards would spoil the source.
    sndMemMove(overlap, overlap + 2, 6);
    EXPECT_STREQ(overlap, "0123454589");
}

TEST(SystemClock, MicrosecondClockFallsBackToMillisecondsWithoutACounter) {
    kernel_testing::FakeClock clock(5000);
    EXPECT_EQ(sndClockMicros(), 5000000u);
    clock.advanceMicroseconds(1234);
    EXPECT_EQ(sndClockMicros(), 5001234u);
    EXPECT_EQ(sndClockMillis(), 5001u);
    // The counter counts as absent from here to the end of the scope.
    kernel_testing::PerformanceCounterAbsent absent;
    EXPECT_EQ(sndClockMicros(), 5001000u);
    // The fake time is now 5002233 microseconds. The millisecond clock shows 5002, which is
    // multiplied by 1000.
    clock.advanceMicroseconds(999);
    EXPECT_EQ(sndClockMicros(), 5002000u); // steps of 1000
}

TEST(SystemClock, CpuTimerReportsTheShareOfTimeBetweenStartAndEnd) {
    kernel_testing::FakeClock clock(1000);
    sndCpuTimer timer = {};
    // Seeds the timer with the current time, so the first period does not reach back to zero.
    timer.previousEnd = sndClockMicros();
    double use = 0.0;
    // Busy 2 ms of every 10 ms: the smoothed figure settles at 20 %.
    for (int i = 0; i < 200; ++i) {
        clock.advanceMilliseconds(8);
        sndCpuTimerStart(&timer);
        clock.advanceMilliseconds(2);
        // A period runs from one end to the next: 8 ms idle plus 2 ms busy, so 2 / 10 is 20 %. The
        // many passes let the smoothing forget its starting value.
        use = sndCpuTimerEnd(&timer, 90);
    }
    EXPECT_NEAR(use, 20.0, 0.1);
}

// A thread body that sets the caller's int to 1, to prove that it ran.
DWORD WINAPI recordPriority(void* argument) {
    *static_cast<int*>(argument) = 1;
    return 0;
}

TEST(SystemThread, PriorityCodesAndNoOpsWithoutRealTime) {
    struct Case {
        int code;
        int priority;
    };
    // The codes do not rise with priority: 0 is above normal, while 1 is normal.
    const Case cases[] = {{-1, THREAD_PRIORITY_BELOW_NORMAL},
                          {0, THREAD_PRIORITY_ABOVE_NORMAL},
                          {1, THREAD_PRIORITY_NORMAL},
                          {2, THREAD_PRIORITY_HIGHEST},
                          {3, THREAD_PRIORITY_TIME_CRITICAL}};
    for (const Case& c : cases) {
        int ran = 0;
        HANDLE thread = sndThreadCreate(recordPriority, &ran, c.code);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(GetThreadPriority(thread), c.priority) << c.code;
        // The join matters because the thread writes to ran, a local of this pass; it also makes
        // the check below reliable.
        sndThreadKill(thread); // joins
        EXPECT_EQ(ran, 1);
    }
    sndLock* lock = sndLockCreate();
    ASSERT_NE(lock, nullptr);
    sndLockEnter(lock);
    sndLockEnter(lock); // recursive
    sndLockLeave(lock);
    sndLockLeave(lock);
    sndLockFree(lock);
    HANDLE event = sndEventCreate();
    ASSERT_NE(event, nullptr);
    sndEventSet(event);
    sndEventWait(event); // auto-reset: set once, taken once
    // A timeout of 0 polls without blocking, so a still-set event would show at once.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    sndHandleClose(event);

    int saved = sndState->outputType;
    // With output type 12 no threads, locks or events are made. The calls further down must
    // therefore accept the null results.
    sndState->outputType = 12;
    int ran = 0;
    // The returned handle is a non-null marker, so a caller testing for null sees success although
    // the function never ran.
    EXPECT_EQ(sndThreadCreate(recordPriority, &ran, 3), reinterpret_cast<HANDLE>(1));
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(sndLockCreate(), nullptr);
    EXPECT_EQ(sndEventCreate(), nullptr);
    sndLockEnter(nullptr);
    sndLockLeave(nullptr);
    sndEventWait(nullptr);
    sndSleep(100000); // returns at once
    // The state is shared by the whole program, and the test below expects the output type to be
    // -1.
    sndState->outputType = saved;
}

TEST(EngineState, PreStartValuesAndTheErrorRule) {
    EXPECT_EQ(sndState->driver, nullptr);
    EXPECT_EQ(sndState->outputType, -1);
    EXPECT_EQ(sndState->effectsVolume, 255);
    EXPECT_EQ(sndState->panSeparation, 1.0f);
    EXPECT_EQ(sndState->mixerType, 4);
    EXPECT_EQ(sndState->mixRate, 44100);
    EXPECT_EQ(sndState->bufferLength, -1);
    EXPECT_EQ(sndState->memoryPool.bitmap, nullptr);

    // Only the creator thread clears the last error on entry.
    DWORD saved = sndState->creatorThread;
    // An id other than the current one makes this thread a non-creator, so the reset below must
    // leave the error in place.
    sndState->creatorThread = GetCurrentThreadId() + 1;
    sndSetError(SND_ERR_INVALID_PARAM);
    sndResetError();
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    sndState->creatorThread = GetCurrentThreadId();
    sndResetError();
    EXPECT_EQ(sndGetError(), SND_ERR_NONE);
    sndSetError(SND_ERR_MEMORY);
    // The real creator id goes back before the final clear, so the test leaves neither a changed
    // id nor a pending error.
    sndState->creatorThread = saved;
    sndClearError();
    EXPECT_EQ(sndGetError(), SND_ERR_NONE);
}

} // namespace
