// The size limits of a page's output image: the largest width and height in
// pixels that the engines' output call-backs allow (0: no limit).
#pragma once

#include <cstdint>

namespace onxdc {

struct SizeLimits {
    uint32_t width;
    uint32_t height;
};

}  // namespace onxdc
