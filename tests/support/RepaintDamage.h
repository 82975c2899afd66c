// The damage a repaint walk found, as text a failing comparison shows whole.
#pragma once

#include "sprite/RepaintRegion.h"

#include <string>

namespace test_support {

inline std::string describeDamage(const sprite::RepaintRegion& damage) {
    std::string text;
    for (int i = 0; i < damage.count(); ++i) {
        const sprite::RepaintBox& b = damage.at(i);
        text += "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" +
                std::to_string(b.right) + "," + std::to_string(b.bottom) + ") ";
    }
    return text.empty() ? "nothing" : text;
}

} // namespace test_support
