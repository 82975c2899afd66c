// Small numeric helpers of the class library.
#include "lang/NumberUtil.h"

#include <cstdlib>

namespace lang {

int parseInt(const char* text) {
    return text != nullptr ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

double minDouble(double a, double b) {
    return a < b ? a : b;
}

double maxDouble(double a, double b) {
    return a > b ? a : b;
}

} // namespace lang
