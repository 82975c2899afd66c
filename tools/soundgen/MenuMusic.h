// The menu music: an original piece in A minor at 125 beats per minute, 24 bars (six patterns of
// four bars, 46 seconds), written as an S3M module that loops back to its start without a seam:
// every voice that sounds at the end has faded or is re-struck on the first row.
#pragma once

#include "tools/soundgen/S3mWriter.h"

namespace soundgen {

class MenuMusic {
public:
    static S3mModule compose();
    // Rows from the start of the song to its loop point, and the song's length in seconds at its
    // speed and tempo.
    static int rows();
    static double seconds();
};

} // namespace soundgen
