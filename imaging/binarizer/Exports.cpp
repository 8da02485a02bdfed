// The exports without a method family of their own, and those whose method
// is still to come: these refuse every call without writing an image.
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"

#define BINARIZER_EXPORT extern "C" __attribute__((visibility("default")))

BINARIZER_EXPORT int FreeBinImg(uint8_t* image) { return binarizer::FreeBinImgBlock(image); }

// Offered for its name only: it reads nothing and does nothing.
BINARIZER_EXPORT int BlkOtsu_SubPixel_Niblack() { return kBinarizerBadDepth; }

// Not yet available: refused with 1, *out untouched.
BINARIZER_EXPORT int NDG_SPNibFast(BinHeader, BinBits, int, float, float, float, int, int, float, float, float,
                                   uint8_t**, int*, int*, int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int NDG_SPOtsu(BinHeader, BinBits, int, float, float, float, int, int, float, uint8_t**, int*, int*,
                                int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int NDG_TSubNibFast(BinHeader, BinBits, int, float, float, float, int, int, float, uint8_t**, int*,
                                     int*, int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int EdgeNib_SPNibFast(BinHeader, BinBits, int, float, float, float, int, int, float, float, float,
                                       uint8_t**, int*, int*, int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int EdgeNib_SPOtsu(BinHeader, BinBits, int, float, float, float, int, int, float, uint8_t**, int*,
                                    int*, int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int Niblack_DeltaG_PostProcess_SubPixel(BinHeader, BinBits, int, float, float, float, int, float,
                                                         uint8_t**, int*, int*, int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int Niblack_DeltaG_PostProcess_SubPixel_Fast(BinHeader, BinBits, int, float, float, float, int,
                                                              float, uint8_t**, int*, int*, int*, int, int, int,
                                                              int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int Niblack_DeltaG_PostProcess_SubPixel_Smooth2(BinHeader, BinBits, int, float, float, float, int,
                                                                 float, uint8_t**, int*, int*, int*, int, int, int,
                                                                 int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int BlkOtsu_SubPixel_NiblackF(BinHeader, BinBits, int, int, int, float, float, float, int, uint8_t**,
                                               int*, int*, int*, int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int BlkOtsu_SubPixel_Otsu(BinHeader, BinBits, int, int, int, int, float, uint8_t**, int*, int*, int*,
                                           int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int BlkOtsu_TSubNibFast(BinHeader, BinBits, int, int, int, int, float, uint8_t**, int*, int*, int*,
                                         int, int, int, int) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int BinarizeMobile(BinHeader, BinBits, int, int, int, int, int, float, uint8_t**, int*, int*, int*) {
    return kBinarizerBadDepth;
}
BINARIZER_EXPORT int GetCharImg(uint8_t*, int, int, int) { return kBinarizerBadDepth; }
