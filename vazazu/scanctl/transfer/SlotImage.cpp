// The primary and secondary images of a multi-image side, made from the
// side's one read.
#include "vazazu/scanctl/transfer/SlotImage.h"

#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/twain/Twain.h"

#include <algorithm>
#include <cstring>

namespace {

// Makes the image of the current multi-image slot from the one read a side gets. TakeSlotImage
// compares the slot's depth with the read's and either hands out the page buffer itself or sends
// it, view by view, through ReduceRows into work buffer 4. ApplySlotImageInfo takes the same depth
// decision for the image information, so the two must change together. Both depend on
// MultiImageParam.CurrentSlot standing at the wanted slot. A secondary image repeats the step
// without a device read, using the row size kept in SideLineBytes.
constexpr WORD kSlotImageNoMemory = 265;
constexpr BYTE kDefaultThreshold = 128;

// Bits per pixel of the delivered depths: 1, 8 or 24.
int DepthRank(WORD bits) { return bits >= 24 ? 2 : bits >= 8 ? 1 : 0; }

const ImageSlotParam& CurrentSlotRecord() {
    // The clamp keeps an index outside 0 to 3 from reaching past the slot arrays;
    // CurrentSlotExtension must clamp alike, or record and extension would belong to different
    // slots.
    const LONG slot = std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3);
    return MultiImageParam.Slot[slot];
}
const ImageSlotParamEx& CurrentSlotExtension() {
    const LONG slot = std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3);
    return MultiImageParam.SlotEx[slot];
}

// Grey level of an RGB pixel, with the weights the device uses for its own
// grey and line-art reads.
inline BYTE Luma(const BYTE* p) {
    // The weights add up to 1000, so white stays 255 and the cast cannot overflow. The division
    // rounds down: pure red gives 255 * 299 / 1000 = 76.
    return static_cast<BYTE>((p[0] * 299u + p[1] * 587u + p[2] * 114u) / 1000u);
}

// The device reads the side compressed: its images are not reduced.
bool CompressedRead() {
    WORD compression = TWCP_NONE;
    GetSlotCompression(&compression, nullptr, 1, WorkingParam, WorkingParamEx);
    return compression != TWCP_NONE;
}

}  // namespace

bool DeliversSecondaryImages() {
    const WORD mode = GetImageOutputMode();
    const WORD code = mode & kOutputModeCodeMask;
    return (mode & kOutputModeFlag8000) == 0 && code >= 3 && code <= 18;
}

WORD SlotImageBits(WORD readBits) {
    const WORD bits = GetReadBitDepth(CurrentSlotExtension(), nullptr, 0, CurrentSlotRecord());
    // Ranks are compared, not bit counts, and a tie returns readBits. A 24-bit slot over an 8-bit
    // read gives 8, a 1-bit slot over a 24-bit read gives 1.
    return DepthRank(bits) < DepthRank(readBits) ? bits : readBits;
}

void ApplySlotImageInfo(TW_IMAGEINFO* info) {
    if (info == nullptr || !DeliversSecondaryImages() || CompressedRead()) return;
    const WORD bits = SlotImageBits(static_cast<WORD>(info->BitsPerPixel));
    if (bits == static_cast<WORD>(info->BitsPerPixel)) return;
    // A colour read describes three samples; clearing the array keeps the second and third from
    // lingering beside SamplesPerPixel 1.
    std::memset(info->BitsPerSample, 0, sizeof info->BitsPerSample);
    info->SamplesPerPixel = 1;
    info->BitsPerSample[0] = static_cast<TW_INT16>(bits);
    info->BitsPerPixel = static_cast<TW_INT16>(bits);
    info->PixelType = bits == 1 ? TWPT_BW : TWPT_GRAY;
}

void ReduceRows(const BYTE* src, size_t srcStride, int srcBits, BYTE* dst, size_t dstStride, int dstBits,
                DWORD width, DWORD rows, BYTE threshold) {
    const bool colour = srcBits == 24;
    for (DWORD y = 0; y < rows; ++y, src += srcStride, dst += dstStride) {
        // The loops below write only bytes that hold pixels: 10 pixels at 1 bit fill two bytes of
        // a four-byte row, and the other two stay zero from here.
        std::memset(dst, 0, dstStride);
        if (dstBits == 8) {
            if (colour) {
                for (DWORD x = 0; x < width; ++x) dst[x] = Luma(src + 3 * size_t(x));
            } else {
                std::memcpy(dst, src, width);
            }
            continue;
        }
        // Eight pixels per destination byte, the first in the high bit.
        for (DWORD x0 = 0; x0 < width; x0 += 8) {
            const DWORD n = std::min<DWORD>(8, width - x0);
            BYTE bits = 0;
            for (DWORD k = 0; k < n; ++k) {
                const BYTE grey = colour ? Luma(src + 3 * size_t(x0 + k)) : src[x0 + k];
                // The comparison is strict: at threshold 128, grey 127 sets its bit and 128 does
                // not. A short last group fills the high bits only.
                bits |= static_cast<BYTE>((grey < threshold ? 0x80u : 0u) >> k);
            }
            dst[x0 >> 3] = bits;
        }
    }
}

WORD TakeSlotImage(CImageReader& reader, bool freshRead) {
    if (!DeliversSecondaryImages()) return 8;
    ImageBuffer* page = reader.PageBuffer;
    if (!reader.HasPage() || page == nullptr || reader.DetectedWidth <= 0 || reader.ResultLength < 0) return kSlotImageNoMemory;
    // LineBytes is overwritten with the reduced row size further down, so the read's own size is
    // kept first; the next slot needs it to walk the same read.
    if (freshRead) reader.SideLineBytes = reader.LineBytes;
    const int readBits = page->Header.depth * page->Header.nChannels;
    const WORD bits = SlotImageBits(static_cast<WORD>(readBits));
    reader.RestartHandOut();
    if (bits == readBits || CompressedRead() || (readBits != 24 && readBits != 8)) {
        // The slot takes the read as it is (a compressed read is not reduced).
        reader.CurrentImage = page;
        // An earlier slot may have left its reduced row size here.
        reader.LineBytes = reader.SideLineBytes;
        return 8;
    }
    const DWORD width = static_cast<DWORD>(reader.DetectedWidth);
    const DWORD rows = static_cast<DWORD>(reader.ResultLength);
    const DWORD srcLine = reader.SideLineBytes;
    const DWORD dstLine = PaddedRowBytes(static_cast<LONG>(width), bits);
    // Shorter rows than the pixels need would make ReduceRows read past them. With a width above
    // zero this also keeps srcLine from being zero in the division below.
    if (srcLine < width * (readBits / 8)) return kSlotImageNoMemory;
    const DWORD bytes = std::max<DWORD>(dstLine * rows, 1);
    ImageBuffer* image = WorkBuffer(4);
    if (image == nullptr || image->MappingBytes < bytes) {
        if (!EnsureWorkBuffer(4, bytes)) return kSlotImageNoMemory;
        image = WorkBuffer(4);
    }
    // A threshold of 0 selects the default, and larger values are capped before the cast, since
    // 256 would otherwise wrap to 0.
    const BYTE threshold = CurrentSlotRecord().Threshold != 0 ? static_cast<BYTE>(std::min<WORD>(CurrentSlotRecord().Threshold, 255))
                                                               : kDefaultThreshold;
    // Whole rows per view of the read, at least one.
    const DWORD view = std::max<DWORD>(page->ViewSize ? page->ViewSize : 65536, srcLine);
    for (DWORD y = 0; y < rows;) {
        const DWORD n = std::max<DWORD>(1, std::min<DWORD>(view / srcLine, rows - y));
        MappedView from(*page, y * srcLine, n * srcLine);
        MappedView to(*image, y * dstLine, n * dstLine);
        if (!from || !to) return kSlotImageNoMemory;
        ReduceRows(from.Data(), srcLine, readBits, to.Data(), dstLine, bits, width, n, threshold);
        y += n;
    }
    SetImageBufferGeometry(dstLine * rows, *image, static_cast<LONG>(width), static_cast<LONG>(rows),
                           bits, 1);
    // The reader is switched over only after all rows are reduced, so a failed mapping above
    // leaves its current image and row size as they were.
    reader.CurrentImage = image;
    reader.LineBytes = dstLine;
    reader.ImageBytes = dstLine * rows;
    return 8;
}

WORD StartSecondaryImage(CImageReader& reader) {
    PendingSecondaryImage = 0;
    TransferPhase = 5;
    return TakeSlotImage(reader, false);
}
