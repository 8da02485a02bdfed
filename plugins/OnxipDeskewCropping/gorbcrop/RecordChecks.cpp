/*
 * Checks caller records field by field and moves image descriptions into and out of the engine's
 * work form. The larger checks are built from the small ones: each settings check ends in the LUT
 * check or a margin check after it, and the duplex and library checks start from the image check.
 * The checks only read, keep no state and fold every breach into kGorbBadRecord, so a caller
 * learns that a record failed but not which field.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/RecordChecks.h"

#include <cstring>

namespace gorbcrop {

namespace {

// 0xFFFF lies outside the range but passes, because ReadSearchSettings later replaces it with the
// value from Gorb.ini.
bool SearchWidthValid(uint16_t v) { return v <= 100 || v == 0xFFFF; }
bool IgnoreLengthValid(uint16_t v) { return v <= 254 || v == 0xFFFF; }
bool FillColorValid(uint32_t v) { return v == kFillWhite || v == kFillAroundHole; }
bool MarginValid(int16_t v) { return v >= -100 && v <= 100; }

// Each half is cast to a signed 16-bit value before the range test, otherwise negative margins
// would fail. For 0x0064FF9C the low half 0xFF9C reads as -100 and the high half 0x0064 as 100, so
// both pass.
bool MarginWordValid(uint32_t word) {
    return MarginValid(static_cast<int16_t>(word & 0xFFFF)) && MarginValid(static_cast<int16_t>(word >> 16));
}

int32_t BadIf(bool breach) { return breach ? kGorbBadRecord : kGorbOk; }

}  // namespace

bool IsCleared(const void* record, size_t count) {
    const auto* p = static_cast<const uint8_t*>(record);
    for (size_t i = 0; i < count; ++i)
        if (p[i] != 0) return false;
    return true;
}

// A field filled up to length with no trailing space gets no terminator, so its readers must also
// stop at length. Text made of spaces alone becomes empty.
bool TrimTrailingSpaces(char* text, size_t length) {
    if (!text) return false;
    size_t end = 0;
    while (end < length && text[end] != '\0') ++end;
    while (end > 0 && text[end - 1] == ' ') text[--end] = '\0';
    return true;
}

int32_t CheckImageRecord(const GorbImageInfo* r) {
    if (!r) return kGorbBadRecord;
    bool bad = r->size <= 0 || !r->data || r->width <= 0 || r->height <= 0 || r->stride <= 0;
    // The colour kind fixes the depth, and only colour images have their channel order tested. An
    // unknown kind is a breach.
    switch (r->colorKind) {
        case kColorKindBinary: bad |= r->bitsPerPixel != 1; break;
        case kColorKindGray: bad |= r->bitsPerPixel != 8; break;
        case kColorKindColor: bad |= r->bitsPerPixel != 24 || (r->channelOrder != 1 && r->channelOrder != 6); break;
        default: bad = true;
    }
    // Both factors must be positive before they are widened, since a negative one would turn into
    // a huge unsigned number. The 64-bit product cannot wrap: a stride of 70000 with 70000 rows
    // needs 4,900,000,000 bytes, more than dataSize can express, and is refused.
    if (r->stride > 0 && r->height > 0)
        bad |= static_cast<uint64_t>(r->dataSize) < static_cast<uint64_t>(r->stride) * static_cast<uint64_t>(r->height);
    bad |= !IsCleared(r->reserved44, sizeof r->reserved44);
    bad |= r->whiteIsZero > 1;
    return BadIf(bad);
}

int32_t CheckToneBlock(uint8_t kind, const uint8_t* set) {
    if (!set) return kGorbBadRecord;
    // Count and range are read before the kind is looked at, so a non-null set must hold at least
    // 8 readable bytes whatever its kind. Bytes 4 and 5 of 0x04 0x00 give a count of 1024.
    const uint32_t count = LutBigEndian(set, kLutCountOffset);
    const uint32_t range = LutBigEndian(set, kLutRangeOffset);
    const bool countOk = count == 256 || count == 1024;
    if (kind == 3) return BadIf(range != 256 || !countOk);
    if (kind == 0x83) {
        const uint8_t format = set[kLutFormatOffset];
        return BadIf((format != 0 && format != 16) || !countOk || range != 256);
    }
    return kGorbBadRecord;
}

int32_t CheckCropSettings(const GorbCropParam* p) {
    if (!p) return kGorbBadRecord;
    const GorbCropHead& h = p->head;
    // The mask leaves only option bits other than 0 and 1, so options 3 passes and 4 fails.
    const bool bad = h.size <= 0 || (h.options & ~(kOptionTabCheck | kOptionPunchHoles)) != 0 || h.word8 > 5 ||
                     h.reserved10 != 0 || !FillColorValid(h.fillColor) || !SearchWidthValid(h.searchWidth) ||
                     !IgnoreLengthValid(h.ignoreLength) || h.word24 < 1 || h.word24 > 255 || !h.notify;
    if (bad) return kGorbBadRecord;
    // The LUT kind sits in the shared head but the set pointer outside it, so the two are handed
    // over separately.
    if (CheckToneBlock(h.lutKind, p->lutSet) != kGorbOk) return kGorbBadRecord;
    return BadIf(!MarginWordValid(p->marginWords[0]) || !MarginWordValid(p->marginWords[1]));
}

int32_t CheckPunchHoleSettings(const GorbPunchParam* p) {
    if (!p) return kGorbBadRecord;
    const bool bad = p->size <= 0 || p->reserved4 != 0 || !FillColorValid(p->fillColor) ||
                     !SearchWidthValid(p->searchWidth) || !IgnoreLengthValid(p->ignoreLength) || p->word24 < 1 ||
                     p->word24 > 255;
    return bad ? kGorbBadRecord : CheckToneBlock(p->lutKind, p->lutSet);
}

int32_t CheckRqmxSettings(const GorbRQMXParam* p) {
    if (!p) return kGorbBadRecord;
    const bool bad = p->size <= 0 || !SearchWidthValid(p->searchWidth) || !IgnoreLengthValid(p->ignoreLength) ||
                     p->word16 < 1 || p->word16 > 255;
    return bad ? kGorbBadRecord : CheckToneBlock(p->lutKind, p->lutSet);
}

int32_t CheckDuplexCall(const GorbImageInfo* const images[2], const GorbDupCropBlock* s,
                        const GorbImageInfo* outputs) {
    // Both images must be valid even when the side selection crops only one of them.
    if (!images || CheckImageRecord(images[0]) != kGorbOk || CheckImageRecord(images[1]) != kGorbOk)
        return kGorbBadRecord;
    if (!s) return kGorbBadRecord;
    const GorbCropHead& f = s->front.head;
    const GorbCropHead& b = s->back.head;
    const bool differ = f.size != b.size || f.options != b.options || f.word8 != b.word8 ||
                        f.reserved10 != b.reserved10 || f.fillColor != b.fillColor || f.feeder != b.feeder ||
                        f.searchWidth != b.searchWidth || f.ignoreLength != b.ignoreLength ||
                        f.word24 != b.word24 || s->front.marginWords[0] != s->back.marginWords[0] ||
                        s->front.marginWords[1] != s->back.marginWords[1];
    if (differ || s->sides > 2) return kGorbBadRecord;
    if (CheckCropSettings(&s->front) != kGorbOk || CheckCropSettings(&s->back) != kGorbOk) return kGorbBadRecord;
    // The two outputs are tested as one block: the first record must be zero to its very last
    // byte, and only the last byte of the second is exempt.
    return BadIf(!outputs || !IsCleared(outputs, 2 * sizeof(GorbImageInfo) - 1));
}

int32_t CheckLibraryCall(const GorbImageInfo* image, const GorbCropWBParam* s, const GorbImageInfo* output) {
    if (CheckImageRecord(image) != kGorbOk) return kGorbBadRecord;
    if (!s || s->head.size <= 0 || s->side > 2 || s->sensorOffset < -1 || !s->head.notify) return kGorbBadRecord;
    return BadIf(!output || !IsCleared(output, kGorbOutputClearBytes));
}

// The work form points at the caller's pixels without copying them, so the image data must outlive
// it. Clip bounds are inclusive: a width of 100 gives clipRight 99, while left and top stay at the
// 0 set by the initial clearing.
void ToWorkForm(WorkImage* work, const GorbImageInfo& image) {
    *work = WorkImage{};
    work->data = static_cast<uint8_t*>(image.data);
    work->bitsPerPixel = image.bitsPerPixel;
    work->colorOrder = image.colorKind == kColorKindColor && image.channelOrder == 6 ? 1 : 0;
    work->width = image.width;
    work->height = image.height;
    work->stride = image.stride;
    work->dataSize = image.dataSize;
    work->xResolution = image.xResolution;
    work->yResolution = image.yResolution;
    work->clipRight = image.width - 1;
    work->clipBottom = image.height - 1;
}

void FromWorkForm(GorbImageInfo* image, const WorkImage& work) {
    image->size = kGorbImageInfoSize;
    image->bitsPerPixel = work.bitsPerPixel;
    // The kind is derived from the depth alone: 24 is colour, 8 is grey, anything else is written
    // as binary. Colour order 1 maps back to channel order 6, which makes the round trip through
    // ToWorkForm keep the order.
    if (work.bitsPerPixel == 24) {
        image->colorKind = kColorKindColor;
        image->channelOrder = work.colorOrder == 1 ? 6 : 1;
    } else {
        image->colorKind = work.bitsPerPixel == 8 ? kColorKindGray : kColorKindBinary;
        image->channelOrder = 0;
    }
    image->width = work.width;
    image->height = work.height;
    image->stride = work.stride;
    image->dataSize = work.dataSize;
    image->xResolution = work.xResolution;
    image->yResolution = work.yResolution;
}

}  // namespace gorbcrop
