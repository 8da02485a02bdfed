// Read bit depth and compression, least form.
#include "vazazu/scanctl/params/ReadDepth.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"

bool IsSlotMultiLevelRead(const ImageSlotParam& slot, const ImageSlotParamEx&) {
    return IsGrayComposition(slot.ImageComposition) || IsColorComposition(slot.ImageComposition);
}

WORD GetReadBitDepth(const ImageSlotParamEx&, WORD* colour, int, const ImageSlotParam& slot) {
    static constexpr WORD kDepth[] = {1, 1, 8, 1, 1, 24, 8, 4, 4};
    if (colour) *colour = 0;
    return slot.ImageComposition < 9 ? kDepth[slot.ImageComposition] : 1;
}

BOOL GetSlotCompressionOfWorking(WORD*, WORD*, int) { return 0; }

bool UsesDeviceJpeg() { return false; }
