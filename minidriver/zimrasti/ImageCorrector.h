// CImageCorrector: turns the raw sensor lines of the page buffer into the
// lines the window asks for: segment rearrangement, chip-joint correction,
// valid area, colour misregistration, scaling, filters, and for deskew and
// crop the whole-page path through the filter library.
#pragma once

#include "minidriver/zimrasti/ScanSetup.h"

#include <cstdint>

namespace zimrasti {

// The image record given to the filter library and the dump writer.
struct FilterImageInfo {
    uint16_t type = 0;
    uint16_t bitsPerPixel = 0;
    uint16_t xres = 0, yres = 0;
    uint32_t width = 0, height = 0;
    uint16_t eight = 8;
    uint8_t bits = 8;
    uint8_t zero = 0;
    uint8_t unset[12] = {};
};
static_assert(sizeof(FilterImageInfo) == 32);

struct ZebraRecord {
    uint32_t enabled = 1, firstLine = 2, period = 4, allChannels = 1;
};
static_assert(sizeof(ZebraRecord) == 16);

struct DnCCorners {
    int32_t xy[8] = {};
};
static_assert(sizeof(DnCCorners) == 32);

class CImageCorrector {
public:
    CImageCorrector() = default;
    ~CImageCorrector();
    CImageCorrector(const CImageCorrector&) = delete;
    CImageCorrector& operator=(const CImageCorrector&) = delete;

    // Corrects target.lines lines from target.top into `out` (target
    // bytesPerLine apart): 0 done, 1 the last piece of a whole-page
    // correction, -1 too few raw lines yet, -2 out of memory, -3 a null argument.
    int CorrectLines(const uint8_t* raw, const ScanImageDesc* rawDesc, const ImageCorrectionParams* params,
                     uint8_t* out, uint32_t outSize, const ScanImageDesc* target);
    // The whole-page path of deskew and crop; results as CorrectLines.
    int CorrectPageWithDnC(const uint8_t* raw, const ScanImageDesc* rawDesc, const ImageCorrectionParams* params,
                           uint8_t* out, uint32_t outSize, const ScanImageDesc* target);
    // Loads the deskew-and-crop filter of the installation; dncLoaded tells
    // whether both entry points were found.
    bool LoadDnCFilter();
    // Merges raw 600-dpi grey lines in place by downConvert; the lines kept.
    uint32_t AverageLines(uint8_t* lines, uint32_t byteCount, uint32_t lineCount, uint32_t bytesPerLine);
    // Frees the stored page of the whole-page path and the kept maps.
    void ReleasePage();
    // Starts a new page of the whole-page path.
    void ResetPage();
    // Frees the remap tables kept for the page.
    void FreeMaps();

    // Stages; new images are zero-filled global memory owned by the caller,
    // null on failure.
    void RearrangeColor(const uint8_t* raw, uint8_t* out, uint32_t outLength) const;
    void RearrangeColorWithGaps(const uint8_t* raw, uint8_t* out, uint32_t outLength) const;
    void RearrangeGray(const uint8_t* raw, uint8_t* out, uint32_t outLength) const;
    void RearrangeGrayWithGaps(const uint8_t* raw, uint8_t* out, uint32_t outLength) const;
    void CorrectChipJoints(uint8_t* image, const ScanImageDesc& d) const;
    uint8_t* ExtractValidArea(const uint8_t* image, const ScanImageDesc& d, const ImageCorrectionParams& p,
                              ScanImageDesc& out) const;
    uint8_t* ExtractValidAreaForDnC(const uint8_t* image, const ScanImageDesc& d, const ImageCorrectionParams& p,
                                    const ScanImageDesc& target, ScanImageDesc& out) const;
    uint8_t* TrimWidthToMultipleOf4(const uint8_t* image, const ScanImageDesc& d, ScanImageDesc& out) const;
    void Sharpen(uint8_t* image, const ScanImageDesc& d) const;
    void AdaptiveSmooth(uint8_t* image, const ScanImageDesc& d) const;
    uint8_t* ResizeToResolution(const uint8_t* image, const ScanImageDesc& d, ScanImageDesc& out) const;
    uint8_t* ResizeByFactors(const uint8_t* image, const ScanImageDesc& d, double xf, double yf,
                             const ScanImageDesc& out) const;
    uint8_t* RemapImage(const uint8_t* image, const ScanImageDesc& d, const float* xMap, const float* yMap,
                        uint32_t width, uint32_t lines, uint32_t lineBytes) const;
    // Page path: merges the page's lines; image and descriptor replaced.
    bool ConvertDownTo300or400(uint8_t*& image, ScanImageDesc& d, DnCCorners* corners);
    void EraseZebraLines(uint8_t* image, const ScanImageDesc& d);
    void EraseZebraLinesSimple(uint8_t* image, const ScanImageDesc& d);
    void CorrectColorMisregistration(uint8_t* image, const ScanImageDesc& d);
    bool DetectDocument(const uint8_t* image, const ScanImageDesc& d, DnCCorners* corners, double* angle);
    uint8_t* ExtractDocument(const uint8_t* image, const ScanImageDesc& d, DnCCorners* corners, double angle,
                             ScanImageDesc& out);
    void DumpImageTiff(const uint8_t* image, const ScanImageDesc& d, const char* stage);
    void SetZebraRecord(const ImageCorrectionParams& p, const ScanImageDesc& target);

    uint32_t modelId = 0x6001;
    int busPowered = 0;
    uint32_t totalRawLines = 0;
    int32_t downConvert = 0;
    int32_t grayFromColor = 0;
    int32_t pelletMode300 = 0, pelletMode600 = 0;
    int32_t noColorShift = 0;
    uint8_t filterLevel = 0;
    uint8_t polarity = 0;
    int32_t dumpMode = 0;
    const char* dumpPrefix = "";
    int32_t pageNumber = 0;
    int32_t cacheMaps = 0;
    bool dncLoaded = false;
    int dncFallback = 0;
    // Lines of the page's output descriptor (the page path hands out no more).
    uint32_t totalOutputLines = 0;
    // Bytes of the last piece the page path handed out.
    uint32_t lastPiece = 0;
    // The descriptor of the page path's corrected page (width 0 before it).
    const ScanImageDesc& CorrectedPage() const { return pageDesc; }
    ZebraRecord zebra;

    // Chip width and plane offsets of the running call.
    uint32_t chipWidth = 144;
    uint32_t planeOffsets[3] = {0, 958, 1916};

private:
    void* dncLibrary = nullptr;
    void* getPrm = nullptr;
    void* getImg = nullptr;
    // The corrected page of the whole-page path.
    uint8_t* page = nullptr;
    ScanImageDesc pageDesc;
    uint64_t remaining = 0;
    uint32_t pageOffset = 0;
    uint64_t pieceBytes = 0;
    bool pageDone = false;
    // Kept maps of the page (line-path X map; colour-shift maps).
    float* keptXMap = nullptr;
    uint32_t keptXRows = 0, keptXWidth = 0;
    float* keptShift[3] = {};
    uint32_t keptShiftRows = 0, keptShiftWidth = 0;
};

// Zero-filled global memory of n bytes, null on failure; and its release.
uint8_t* AllocImage(uint64_t n);
void FreeImage(void* p);

}  // namespace zimrasti
