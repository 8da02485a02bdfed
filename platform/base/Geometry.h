// The rectangle and point records of the Win32 vocabulary: four and two
// signed 32-bit fields. Whether right and bottom are inclusive is up to the
// code that uses them.
#pragma once

#include "platform/base/Types.h"

namespace plat {

struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECT = tagRECT;
static_assert(sizeof(RECT) == 16);

struct tagPOINT {
    LONG x;
    LONG y;
};
using POINT = tagPOINT;
static_assert(sizeof(POINT) == 8);

}  // namespace plat

using plat::POINT;
using plat::RECT;
using plat::tagPOINT;
using plat::tagRECT;
