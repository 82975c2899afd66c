// A stream's sync points: named positions the sync pass reports as they play.
#include "sound/rorozu_stream.h"

#include "sound/rorozu_stream_parts.h"

#include <cstring>

using namespace sndStreamParts;

// ---- Sync points
// ---------------------------------------------------------------------------------

void sndStreamSyncListInit(sndStream* stream) {
    // The two sentinels form a ring, so inserting and unlinking never meet a null neighbour. The
    // list is empty when the head's next is the tail, and a cursor on the tail means no point is
    // left to pass.
    stream->syncHead = sndSyncPoint{};
    stream->syncTail = sndSyncPoint{};
    stream->syncHead.offset = 0;
    stream->syncTail.offset = 0xFFFFFFFFu;
    stream->syncHead.next = &stream->syncTail;
    stream->syncHead.prev = &stream->syncTail;
    stream->syncTail.next = &stream->syncHead;
    stream->syncTail.prev = &stream->syncHead;
    stream->syncCursor = &stream->syncTail;
}

sndSyncPoint* sndStreamAddSyncPoint(sndStream* stream, uint32_t offset, const char* name) {
    if (stream == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    auto* point = static_cast<sndSyncPoint*>(
        sndMemCalloc(nullptr, sizeof(sndSyncPoint), "src\\rorozu_stream", 0));
    if (point == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    point->offset = offset;
    if (name != nullptr) {
        sndStrNCpy(point->name, name, SND_SYNC_NAME - 1);
    }
    ListHold hold;
    sndSyncPoint* before = stream->syncHead.next;
    // Keeps the list sorted by offset. The walk stops at the first equal offset, so a new point
    // goes ahead of older ones at the same place.
    while (before != &stream->syncTail && before->offset < offset) {
        before = before->next;
    }
    point->next = before;
    point->prev = before->prev;
    before->prev->next = point;
    before->prev = point;
    // A point added just ahead of the cursor is still to be passed.
    if (stream->syncCursor == before) {
        stream->syncCursor = point;
    }
    return point;
}

// Counts from 1 in offset order; a number outside the list gives null without setting an error.
sndSyncPoint* sndStreamGetSyncPoint(sndStream* stream, int n) {
    if (stream == nullptr || n < 1) {
        return nullptr;
    }
    ListHold hold;
    sndSyncPoint* point = stream->syncHead.next;
    for (int i = 1; point != &stream->syncTail; ++i, point = point->next) {
        if (i == n) {
            return point;
        }
    }
    return nullptr;
}

// Takes no stream, so it looks through the linked streams for a cursor on this point. That must
// happen before the free, or the sync pass would follow a dangling cursor.
bool sndStreamDeleteSyncPoint(sndSyncPoint* point) {
    if (point == nullptr || point->next == nullptr || point->prev == nullptr) {
        return false;
    }
    {
        ListHold hold;
        // A cursor on the point moves on to the one after it.
        for (sndStream* s = sndState->streams != nullptr ? listHead.next : nullptr;
             s != nullptr && s != &listHead; s = s->next) {
            if (s->syncCursor == point) {
                s->syncCursor = point->next;
            }
        }
        point->prev->next = point->next;
        point->next->prev = point->prev;
    }
    sndMemFree(nullptr, point);
    return true;
}

void sndStreamDeleteSyncPoints(sndStream* stream) {
    if (stream == nullptr) {
        return;
    }
    ListHold hold;
    while (stream->syncHead.next != &stream->syncTail) {
        sndSyncPoint* point = stream->syncHead.next;
        point->prev->next = point->next;
        point->next->prev = point->prev;
        sndMemFree(nullptr, point);
    }
    // The cursor may have stood on a point just freed, so it goes back to the tail, the empty
    // list's state.
    stream->syncCursor = &stream->syncTail;
}
