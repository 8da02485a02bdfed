#include "modelsupport/tamorcap/image/ColorOffset.h"

namespace {

// Planes in colour order per order code; index 0 serves every unknown code.
// 0 is plane A, 1 plane B, 2 plane C.
constexpr int kOrderPlanes[7][3] = {
    {0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0},
};

}  // namespace

void CColorOffset::SetColorOrder(uint32_t type) {
    orderType = type;
    int32_t* planes[3] = {&offsetA, &offsetB, &offsetC};
    const int* order = kOrderPlanes[type <= 6 ? type : 0];
    firstRef = planes[order[0]];
    secondRef = planes[order[1]];
    thirdRef = planes[order[2]];
}

void CColorOffset::Setup(uint32_t type, int32_t res, int32_t gap, int32_t extra) {
    SetColorOrder(type);
    resolution = res;
    lineGap = gap;
    extraGap = extra;
}

void CColorOffset::GetReadOffsets(int32_t* base, int32_t* a, int32_t* b, int32_t* c, int32_t* extra) {
    *base = 0;
    *a = offsetA;
    *b = offsetB;
    *c = offsetC;
    if (extra != nullptr) {
        *extra = 0;
    }
}

void CColorOffset::GetOffsetsAt(int32_t line, int32_t* a, int32_t* b, int32_t* c, int32_t* extra) {
    *a = line + offsetA;
    *b = line + offsetB;
    *c = line + offsetC;
    if (extra != nullptr) {
        *extra = line;
    }
}

void CColorOffs_Tovren3C::Setup(uint32_t type, int32_t res, int32_t gap, int32_t extra) {
    CColorOffset::Setup(type, res, gap, extra);
    // A zero base would divide by zero; it only occurs on the plain class,
    // which no scan path uses, and then no scaling applies.
    scaledGap = baseResolutionX != 0 ? gap * res / baseResolutionX : 0;
    scaledExtra = baseResolutionY != 0 ? extra * res / baseResolutionY : 0;
}

void CColorOffs_Tovren3C::GetReadOffsets(int32_t* base, int32_t* a, int32_t* b, int32_t* c, int32_t* extra) {
    if (firstRef == nullptr) {
        SetColorOrder(orderType);
    }
    *firstRef = 0;
    *secondRef = scaledGap;
    *thirdRef = 2 * scaledGap;
    *base = 2 * scaledGap;
    *a = offsetA;
    *b = offsetB;
    *c = offsetC;
    if (extra != nullptr) {
        *extra = scaledExtra;
    }
}

void CColorOffs_Tovren3C::GetOffsetsAt(int32_t line, int32_t* a, int32_t* b, int32_t* c, int32_t* extra) {
    *a = line + offsetA;
    *b = line + offsetB;
    *c = line + offsetC;
    if (extra != nullptr) {
        *extra = scaledExtra;
    }
}
