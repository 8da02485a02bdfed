// The image-correction path: the order of the stages for the line path (a
// range of target lines at a time, as the raw lines arrive) and for the
// whole-page path of deskew and crop.
#include "minidriver/zimrasti/ImageCorrector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zimrasti {
namespace {

// Owns one working image; frees it unless released.
struct Image {
    uint8_t* p = nullptr;
    ScanImageDesc d;
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { FreeImage(p); }
    // Takes a stage's new image; false (old kept) when the stage failed.
    bool Replace(uint8_t* img, const ScanImageDesc& desc) {
        // Null means the stage failed. Returning before FreeImage keeps the current image and its
        // descriptor valid, so a caller can go on with the uncropped page when ExtractDocument
        // fails.
        if (!img) return false;
        FreeImage(p);
        p = img;
        d = desc;
        return true;
    }
    uint8_t* Release() {
        uint8_t* r = p;
        p = nullptr;
        return r;
    }
};

// Grey from colour lines, in place: each line's values right-aligned in its
// own length, the image then one byte a pixel over the whole line length.
void GreyFromColour(uint8_t* image, ScanImageDesc& d, int choice) {
    // With L = 12 there are N = 4 pixels and the values go to bytes 8 to 11. Pixel 3 is read from
    // bytes 9 to 11 and written to 11, pixel 0 from bytes 0 to 2 to byte 8; running upwards, pixel
    // 0's value would overwrite byte 8 before pixel 2 was read.
    const uint32_t L = d.bytesPerLine, N = L / 3;
    for (uint32_t y = 0; y < d.lines; ++y) {
        uint8_t* line = image + static_cast<size_t>(y) * L;
        uint8_t* out = line + (L - N);
        // Backwards: each value lands at or beyond the pixel it came from.
        if (choice == 4) {
            for (int64_t i = N - 1; i >= 0; --i) {
                const uint8_t* p = line + i * 3;
                // The weights add up to 65535, so the sum fits in 32 bits and the result in a
                // byte: 255, 255, 255 gives 16711425 >> 16 = 254.
                out[i] = static_cast<uint8_t>((p[0] * 19589u + p[1] * 38444u + p[2] * 7502u) >> 16);
            }
        } else {
            const uint32_t c = choice >= 1 && choice <= 3 ? static_cast<uint32_t>(choice - 1) : 0;
            for (int64_t i = N - 1; i >= 0; --i) out[i] = line[i * 3 + c];
        }
        std::memset(line, 0, L - N);
    }
    d.type = 2;
    d.width = L;
}

}  // namespace

// CorrectLines matches the kept X map by its width alone, so it has to go before a page with
// another scale or magnification is corrected; EndPage calls this when a page is closed.
void CImageCorrector::FreeMaps() {
    FreeImage(keptXMap);
    keptXMap = nullptr;
    keptXRows = keptXWidth = 0;
    for (float*& m : keptShift) {
        FreeImage(m);
        m = nullptr;
    }
    keptShiftRows = keptShiftWidth = 0;
}

// pageDesc is left alone, so CorrectedPage() still gives the size after the memory is gone. With
// page null and pageDone false, the next CorrectPageWithDnC call corrects a page anew.
void CImageCorrector::ReleasePage() {
    FreeImage(page);
    page = nullptr;
    remaining = 0;
    pageOffset = 0;
    pageDone = false;
    FreeMaps();
}

void CImageCorrector::ResetPage() {
    ReleasePage();
    dncFallback = 0;
    pageDesc = ScanImageDesc{};
}

// On the line path each call finds the raw lines its target range needs, answers -1 while they are
// still missing, and otherwise rearranges just those lines and runs them through the stages. The
// caller repeats the same request with a larger rawDesc.lines until it succeeds.
int CImageCorrector::CorrectLines(const uint8_t* raw, const ScanImageDesc* rawDesc, const ImageCorrectionParams* params,
                                  uint8_t* out, uint32_t outSize, const ScanImageDesc* target) {
    if (!raw || !rawDesc || !params || !out || !target) return -3;
    if (params->deskewCrop && dncLoaded) return CorrectPageWithDnC(raw, rawDesc, params, out, outSize, target);
    if (target->lines == 0) return 0;
    if (!rawDesc->xres || !rawDesc->yres || !target->xres || !target->yres || !rawDesc->width) return -3;
    chipWidth = params->chipWidth > 0 ? static_cast<uint32_t>(params->chipWidth) : 144;
    for (int k = 0; k < 3; ++k) planeOffsets[k] = params->planeOffsets[k] > 0 ? static_cast<uint32_t>(params->planeOffsets[k]) : 0;

    const bool colourTarget = target->type == 5;
    const bool colourSensor = colourTarget || (busPowered && target->type == 2 && grayFromColor > 0);
    // One context line is added above, except at the page top, and one below. For top 10 and 5
    // lines the range is 9 to 15, 7 lines; for top 0 it is 0 to 5, 6 lines.
    const uint32_t top = target->top > 0 ? target->top - 1 : 0;
    const uint32_t lines = target->lines + (target->top > 0 ? 1 : 0) + 1;
    const bool gaps = modelId == 0x6001 && ((rawDesc->xres == 600 && pelletMode600 != 0 && target->xres > 300) ||
                                            (rawDesc->xres == 300 && pelletMode300 != 0 && target->xres > 220));
    // The reader has already merged the raw lines of this path, so their real vertical resolution
    // is lower than yres: 600 becomes 300 for downConvert 1 and 400 for 2.
    const double effYres = downConvert > 0 ? rawDesc->yres * downConvert / (downConvert + 1.0) : rawDesc->yres;
    const bool direct = effYres == target->yres && params->yMagnification == 0;
    // Line count of the whole page after merging, 7000 device lines giving 3500 or 4666. Zero
    // means that the end is not known, and the caps at the page end are then skipped.
    const uint32_t limit = downConvert == 1 ? totalRawLines / 2 : downConvert == 2 ? totalRawLines * 2 / 3 : totalRawLines;

    // Raw lines first .. last of the request.
    uint32_t first, last;
    // Raw lines per output line, with yMagnification counting in steps of 1/2000: 300 to 200 dpi
    // gives 1.5, and a magnification of 20 makes it 1.515.
    const double I = (effYres / target->yres) * (1.0 + params->yMagnification / 2000.0);
    if (direct) {
        first = top;
        last = top + lines - 1;
        // The page's last raw line serves the lower context line at its end.
        if (limit && last >= limit) last = limit - 1;
        // last is an index, so at least last + 1 lines must have arrived. A request that starts
        // beyond the page end is then pulled back to one line, which the copy at the end repeats.
        if (rawDesc->lines <= last) return -1;
        if (first > last) first = last;
    } else {
        const double p = (top + lines - 1) * I;
        int64_t e = static_cast<int64_t>(std::floor(p));
        if (p > std::floor(p) && e < static_cast<int64_t>(limit) - 1) ++e;
        // Before the page end, line e itself must be there. At the page end one line less is
        // accepted, so a page that comes up one line short still finishes; e then drops to the
        // last line that has arrived.
        if (rawDesc->lines < e || (rawDesc->lines == e && e < static_cast<int64_t>(limit) - 1)) return -1;
        if (limit && e > static_cast<int64_t>(limit) - 1) e = limit - 1;
        if (e >= static_cast<int64_t>(rawDesc->lines)) e = static_cast<int64_t>(rawDesc->lines) - 1;
        if (e < 0) return -1;
        last = static_cast<uint32_t>(e);
        first = std::min(static_cast<uint32_t>(std::floor(I * top)), last);
    }

    // Working page: the rearranged sensor lines.
    const uint32_t gapBytes = gaps ? (colourSensor ? 24 : 8) : 0;
    Image work;
    work.d = ScanImageDesc{};
    work.d.type = colourSensor ? 5 : 2;
    work.d.xres = rawDesc->xres;
    work.d.yres = static_cast<uint16_t>(effYres);
    work.d.bits = 8;
    work.d.bytesPerLine = rawDesc->bytesPerLine + gapBytes;
    work.d.width = colourSensor ? work.d.bytesPerLine / 3 : work.d.bytesPerLine;
    work.d.lines = last - first + 1;
    work.p = AllocImage(static_cast<uint64_t>(work.d.bytesPerLine) * work.d.lines);
    if (!work.p) return -2;
    const bool withGaps = gaps && rawDesc->xres == 600;
    for (uint32_t y = 0; y < work.d.lines; ++y) {
        const uint8_t* src = raw + static_cast<size_t>(first + y) * rawDesc->bytesPerLine;
        uint8_t* dst = work.p + static_cast<size_t>(y) * work.d.bytesPerLine;
        if (colourSensor) (this->*(withGaps ? &CImageCorrector::RearrangeColorWithGaps : &CImageCorrector::RearrangeColor))(src, dst, work.d.bytesPerLine);
        else (this->*(withGaps ? &CImageCorrector::RearrangeGrayWithGaps : &CImageCorrector::RearrangeGray))(src, dst, work.d.bytesPerLine);
    }
    if (colourSensor && !colourTarget) GreyFromColour(work.p, work.d, grayFromColor);
    DumpImageTiff(work.p, work.d, "After_3Para_Correct.tif");
    if (gaps) {
        CorrectChipJoints(work.p, work.d);
        DumpImageTiff(work.p, work.d, "After_Pellet_Hosei.tif");
    }
    ScanImageDesc nd;
    if (!work.Replace(ExtractValidArea(work.p, work.d, *params, nd), nd)) return -2;
    DumpImageTiff(work.p, work.d, "After_ExtractValidArea.tif");
    if (colourTarget && !noColorShift) CorrectColorMisregistration(work.p, work.d);

    // Scaling to the target resolution.
    const uint32_t n = colourTarget ? 3 : 1;
    // Row of the working image that holds the first requested line.
    uint32_t firstOut = target->top > 0 ? 1 : 0;
    if (direct) {
        firstOut = target->top - first;  // context lines and a capped end are both covered
        if (rawDesc->xres != target->xres || params->xMagnification != 0) {
            // A positive xMagnification shrinks the line by thousandths: 600 to 300 dpi with 10
            // gives 0.495, and 5010 pixels become 2479.
            const double xf = (static_cast<double>(target->xres) / rawDesc->xres) * (1.0 - params->xMagnification / 1000.0);
            ScanImageDesc o = work.d;
            o.width = static_cast<uint32_t>(std::floor(work.d.width * xf));
            o.bytesPerLine = o.width * n;
            o.xres = target->xres;
            o.yres = target->yres;
            if (!work.Replace(ResizeByFactors(work.p, work.d, xf, 1.0, o), o)) return -2;
            DumpImageTiff(work.p, work.d, "After_Reso_Conv.tif");
        }
    } else {
        const double H = (static_cast<double>(rawDesc->xres) / target->xres) * (1.0 + params->xMagnification / 1000.0);
        const uint32_t W = work.d.width, L = work.d.lines;
        const uint32_t O = static_cast<uint32_t>(std::floor(W / H)), P = lines;
        if (O == 0) return -2;
        Image maps;
        // One block holds both tables, O * P floats for x followed by as many for y, hence 8 bytes
        // an entry.
        maps.p = AllocImage(static_cast<uint64_t>(O) * P * 8);
        if (!maps.p) return -2;
        float* xMap = reinterpret_cast<float*>(maps.p);
        float* yMap = xMap + static_cast<size_t>(O) * P;
        if (cacheMaps && keptXMap && keptXWidth == O) {
            // The rows of the X map are identical, so a kept map of another height serves as well:
            // 50 kept rows fill 120 as 50, 50 and 20.
            for (uint32_t r = 0; r < P; r += keptXRows)
                std::memcpy(xMap + static_cast<size_t>(r) * O, keptXMap, static_cast<size_t>(std::min(keptXRows, P - r)) * O * 4);
        } else {
            for (uint32_t i = 0; i < O; ++i) xMap[i] = static_cast<float>(std::min(i * H, W - 1.0));
            for (uint32_t r = 1; r < P; ++r) std::memcpy(xMap + static_cast<size_t>(r) * O, xMap, static_cast<size_t>(O) * 4);
            if (cacheMaps && !keptXMap) {
                keptXMap = reinterpret_cast<float*>(AllocImage(static_cast<uint64_t>(O) * P * 4));
                if (keptXMap) {
                    std::memcpy(keptXMap, xMap, static_cast<size_t>(O) * P * 4);
                    keptXRows = P;
                    keptXWidth = O;
                }
            }
        }
        for (uint32_t r = 0; r < P; ++r) {
            // Page position to working-image row: with 1.5, top 9 and first 13, row 0 reads from
            // 0.5 and row 1, the first requested line, from 2.0. The clamp holds the context rows
            // at the page edges inside the image.
            const double y = std::clamp(I * (r + top) - first, 0.0, L - 1.0);
            std::fill_n(yMap + static_cast<size_t>(r) * O, O, static_cast<float>(y));
        }
        ScanImageDesc o = work.d;
        o.type = target->type;
        o.xres = target->xres;
        o.yres = target->yres;
        o.width = O;
        o.lines = P;
        o.bytesPerLine = O * n;
        if (!work.Replace(RemapImage(work.p, work.d, xMap, yMap, O, P, o.bytesPerLine), o)) return -2;
    }
    // Level 0 leaves the image as it is. The filters run while the context lines are still
    // present; the output copy drops them afterwards.
    if (filterLevel >= 1 && filterLevel <= 127) Sharpen(work.p, work.d);
    else if (filterLevel >= 128) AdaptiveSmooth(work.p, work.d);

    // Output: target.bytesPerLine bytes a line from pixel `left`.
    const uint64_t from = static_cast<uint64_t>(target->left) * n;
    const uint32_t have = from < work.d.bytesPerLine ? static_cast<uint32_t>(work.d.bytesPerLine - from) : 0;
    const uint32_t take = std::min(have, target->bytesPerLine);
    for (uint32_t j = 0; j < target->lines; ++j) {
        const uint32_t row = std::min(firstOut + j, work.d.lines - 1);
        uint8_t* dst = out + static_cast<size_t>(j) * target->bytesPerLine;
        if (take) std::memcpy(dst, work.p + static_cast<size_t>(row) * work.d.bytesPerLine + from, take);
        if (take < target->bytesPerLine) std::memset(dst + take, 0, target->bytesPerLine - take);
    }
    return 0;
}

// The first call corrects the complete page and stores it, so the raw lines must be in the buffer
// by then; ReadImage waits for that. Later calls just hand out the next piece, tracked by
// remaining with pageOffset or pieceBytes, and answer 1 together with the last bytes.
int CImageCorrector::CorrectPageWithDnC(const uint8_t* raw, const ScanImageDesc* rawDesc,
                                        const ImageCorrectionParams* params, uint8_t* out, uint32_t,
                                        const ScanImageDesc* target) {
    if (!raw || !rawDesc || !params || !out || !target) return -3;
    if (!page && !pageDone) {
        if (!rawDesc->xres || !rawDesc->yres || !target->xres || !target->yres || !rawDesc->lines) return -3;
        chipWidth = params->chipWidth > 0 ? static_cast<uint32_t>(params->chipWidth) : 144;
        for (int k = 0; k < 3; ++k) planeOffsets[k] = params->planeOffsets[k] > 0 ? static_cast<uint32_t>(params->planeOffsets[k]) : 0;
        SetZebraRecord(*params, *target);
        const bool colourTarget = target->type == 5;
        const bool colourSensor = colourTarget || (busPowered && target->type == 2 && grayFromColor > 0);
        const bool gaps = modelId == 0x6001 && rawDesc->xres == 600;
        const uint32_t gapBytes = modelId == 0x6001 ? (colourSensor ? 24 : 8) : 0;
        Image work;
        work.d = ScanImageDesc{};
        work.d.type = colourSensor ? 5 : 2;
        work.d.xres = rawDesc->xres;
        // The reader does not merge lines for deskew and crop, so the raw resolution holds here
        // and the reduction comes later through ConvertDownTo300or400.
        work.d.yres = rawDesc->yres;
        work.d.bits = 8;
        work.d.bytesPerLine = rawDesc->bytesPerLine + (gaps ? gapBytes : 0);
        work.d.width = colourSensor ? work.d.bytesPerLine / 3 : work.d.bytesPerLine;
        work.d.lines = rawDesc->lines;
        work.p = AllocImage(static_cast<uint64_t>(work.d.bytesPerLine) * work.d.lines);
        if (!work.p) return -2;
        for (uint32_t y = 0; y < work.d.lines; ++y) {
            const uint8_t* src = raw + static_cast<size_t>(y) * rawDesc->bytesPerLine;
            uint8_t* dst = work.p + static_cast<size_t>(y) * work.d.bytesPerLine;
            if (colourSensor) (this->*(gaps ? &CImageCorrector::RearrangeColorWithGaps : &CImageCorrector::RearrangeColor))(src, dst, work.d.bytesPerLine);
            else (this->*(gaps ? &CImageCorrector::RearrangeGrayWithGaps : &CImageCorrector::RearrangeGray))(src, dst, work.d.bytesPerLine);
        }
        if (colourSensor && !colourTarget) GreyFromColour(work.p, work.d, grayFromColor);
        DumpImageTiff(work.p, work.d, "After_3Para_Correct.tif");
        ScanImageDesc nd;
        if (!work.Replace(ExtractValidAreaForDnC(work.p, work.d, *params, *target, nd), nd)) return -2;
        DumpImageTiff(work.p, work.d, "After_ExtractValidArea.tif");

        const bool shift = colourTarget && !noColorShift;
        // Finishes the page when no document can be found: the same zebra, colour and reduction
        // steps without corners, no cropping, and dncFallback set to mark it.
        auto fallback = [&] {
            EraseZebraLines(work.p, work.d);
            if (shift) CorrectColorMisregistration(work.p, work.d);
            if (downConvert > 0) ConvertDownTo300or400(work.p, work.d, nullptr);
            dncFallback = 1;
        };
        bool detected = false;
        DnCCorners corners;
        double angle = 0;
        Image kept;
        bool resizeFailed = false;
        // Detection gets equal resolutions in x and y. With downConvert 1 the unresized image is
        // put aside and comes back after a successful detection; otherwise the resized one goes
        // through the later stages.
        if (work.d.xres != work.d.yres) {
            ScanImageDesc o = work.d;
            o.xres = work.d.yres;
            uint8_t* img = ResizeToResolution(work.p, work.d, o);
            if (!img) {
                resizeFailed = true;
            } else {
                if (downConvert == 1) {
                    kept.p = work.Release();
                    kept.d = work.d;
                }
                work.Replace(img, o);
                DumpImageTiff(work.p, work.d, "After_XReso_Conv.tif");
            }
        }
        if (resizeFailed) {
            fallback();
        } else if (!DetectDocument(work.p, work.d, &corners, &angle)) {
            fallback();
        } else {
            detected = true;
            if (kept.p) work.Replace(kept.Release(), kept.d);
            EraseZebraLines(work.p, work.d);
            DumpImageTiff(work.p, work.d, "After_EraseZebraLine.tif");
            if (shift) CorrectColorMisregistration(work.p, work.d);
            if (downConvert > 0) {
                ConvertDownTo300or400(work.p, work.d, &corners);
                DumpImageTiff(work.p, work.d, downConvert == 1 ? "After_600to300.tif" : "After_600to400.tif");
            }
        }
        if (detected) {
            ScanImageDesc o;
            if (work.Replace(ExtractDocument(work.p, work.d, &corners, angle, o), o))
                DumpImageTiff(work.p, work.d, "After_DnC.tif");
            else
                dncFallback = 1;
        }
        // Final scaling to the target resolution.
        const bool xm = params->xMagnification != 0, ym = params->yMagnification != 0;
        if (work.d.xres != target->xres || work.d.yres != target->yres || xm || ym) {
            const double xf = (static_cast<double>(target->xres) / work.d.xres) * (1.0 - params->xMagnification / 1000.0);
            const double yf = (static_cast<double>(target->yres) / work.d.yres) * (1.0 - params->yMagnification / 2000.0);
            ScanImageDesc o = work.d;
            o.width = static_cast<uint32_t>(std::floor(work.d.width * xf));
            o.lines = static_cast<uint32_t>(std::floor(work.d.lines * yf)) + 1;
            o.bytesPerLine = o.width * (o.type == 5 ? 3 : 1);
            o.xres = target->xres;
            o.yres = target->yres;
            if (!work.Replace(ResizeByFactors(work.p, work.d, xf, yf, o), o)) return -2;
        }
        if (work.d.bytesPerLine % 4 != 0) {
            ScanImageDesc o;
            if (!work.Replace(TrimWidthToMultipleOf4(work.p, work.d, o), o)) return -2;
            DumpImageTiff(work.p, work.d, "After_4BB.tif");
        }
        if (filterLevel >= 1 && filterLevel <= 127) Sharpen(work.p, work.d);
        else if (filterLevel >= 128) AdaptiveSmooth(work.p, work.d);
        pageDesc = work.d;
        page = work.Release();
        pageOffset = 0;
        pieceBytes = 0;
        // Bytes still to hand out, cut to the narrower line and to totalOutputLines, where 0 means
        // no limit. The product never exceeds the stored page, which bounds the copies below.
        remaining = static_cast<uint64_t>(std::min(pageDesc.bytesPerLine, target->bytesPerLine)) *
                    std::min(pageDesc.lines, totalOutputLines ? totalOutputLines : pageDesc.lines);
    }
    if (!page || remaining == 0) {
        pageDone = true;
        return 1;
    }
    // The next piece of the stored page.
    if (target->width < pageDesc.width) {
        const uint32_t each = std::min(pageDesc.bytesPerLine, target->bytesPerLine);
        uint8_t* dst = out;
        lastPiece = 0;
        for (uint32_t j = 0; j < target->lines && remaining > 0; ++j) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(each, remaining));
            std::memcpy(dst, page + static_cast<size_t>(pageOffset) * pageDesc.bytesPerLine, n);
            ++pageOffset;
            lastPiece += target->bytesPerLine;
            dst += target->bytesPerLine;
            remaining -= std::min<uint64_t>(target->bytesPerLine, remaining);
        }
    } else {
        // A page no wider than the target goes out as one run of bytes at its own line length, so
        // a piece may end in the middle of a line. pieceBytes keeps the place and pageOffset stays
        // 0.
        const uint64_t n = std::min<uint64_t>(remaining, static_cast<uint64_t>(target->bytesPerLine) * target->lines);
        std::memcpy(out, page + (static_cast<uint64_t>(pageDesc.bytesPerLine) * pageOffset + pieceBytes), n);
        pieceBytes += n;
        remaining -= n;
        lastPiece = static_cast<uint32_t>(n);
    }
    // The end is reported with the piece that reaches it, so the caller needs lastPiece to know
    // how much of this answer is data.
    if (remaining == 0) {
        pageDone = true;
        return 1;
    }
    return 0;
}

}  // namespace zimrasti
