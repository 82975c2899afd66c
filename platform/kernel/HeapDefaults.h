// How the C runtime's heap is set up for the program, before its threads start.
#pragma once

namespace kernel {

// Blocks of a megabyte or more (decoded pictures, texture pages, frame buffers) are mapped on
// their own and go back to the system when freed. Left to itself, the C runtime raises that
// bound to the largest block freed so far, so once a texture page or a decoded background has
// gone, the next blocks of that size are cut from the heap and their holes stay resident. The
// threads other than the first share one more heap rather than one each. What the heap frees at
// its top stays with it up to 4 MB: the GL driver frees a few hundred kilobytes of a frame's
// drawing and takes them again for the next, and each time they went back to the system every
// core running one of the program's threads had to drop its address cache. A bound the player
// set in the environment (MALLOC_MMAP_THRESHOLD_, MALLOC_ARENA_MAX, MALLOC_TRIM_THRESHOLD_) is
// kept.
void setHeapDefaults();

} // namespace kernel
