// The process-wide switches that decide whether image loads decode real pixels or only sizes.
#include "window/ImageBase.h"

namespace window {

std::atomic<unsigned char> ImageBase::loadingForced{1};
std::atomic<int> ImageBase::loadingDepth{0};

} // namespace window
