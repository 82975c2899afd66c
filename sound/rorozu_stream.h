// Streams: for now the stream record's sync-point list, which the WAV reader fills from a file's
// cue points and their labels. Sync points are kept in offset order around two fixed entries:
// "head" (offset 0), which anchors the circular list and is never visited, and "tail" (offset
// 0xFFFFFFFF), which stays last and is never reached by playback.
#pragma once

#include <cstdint>

enum { SND_SYNC_NAME = 256 };

struct sndSyncPoint {
    sndSyncPoint* next;
    sndSyncPoint* prev;
    uint32_t offset; // frames
    uint32_t identifier;
    char name[SND_SYNC_NAME];
};

struct sndStream {
    sndSyncPoint syncHead;
    sndSyncPoint syncTail;
    sndSyncPoint* syncCursor; // the next point to pass
};

// Sets up an empty list: head and tail linked to each other, the cursor on the tail.
void sndStreamSyncListInit(sndStream* stream);
// Inserts a point before the first entry whose offset is not smaller; error 12 when memory fails.
sndSyncPoint* sndStreamAddSyncPoint(sndStream* stream, uint32_t offset, const char* name);
// The n-th point counting from 1, null when there are fewer.
sndSyncPoint* sndStreamGetSyncPoint(sndStream* stream, int n);
// Unlinks and frees a point.
bool sndStreamDeleteSyncPoint(sndSyncPoint* point);
// Removes every point of the stream (head and tail stay).
void sndStreamDeleteSyncPoints(sndStream* stream);
