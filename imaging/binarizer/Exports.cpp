// The export without a method family of its own.
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"

#define BINARIZER_EXPORT extern "C" __attribute__((visibility("default")))

BINARIZER_EXPORT int FreeBinImg(uint8_t* image) { return binarizer::FreeBinImgBlock(image); }

