#include "ocr/base/ColorExports.h"

#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/Profiler.h"

#include <cstring>
#include <limits>

namespace {

struct DibGeometry {
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
};

DibGeometry ReadGeometry(const void* dib) {
    DibGeometry g{};
    const auto* p = static_cast<const uint8_t*>(dib);
    std::memcpy(&g.width, p + 4, 4);
    std::memcpy(&g.height, p + 8, 4);
    std::memcpy(&g.bitCount, p + 14, 2);
    std::memcpy(&g.compression, p + 16, 4);
    return g;
}

ColorHcl FromDib(const uint8_t* bgr) { return color_hcl_from_rgb(bgr[2], bgr[1], bgr[0]); }

bool IsBlack(const uint8_t* c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
bool IsWhite(const uint8_t* c) { return c[0] == 255 && c[1] == 255 && c[2] == 255; }

}  // namespace

OCR_EXPORT uint32_t yobl_ocr_segment_color_recognition(const ColorRecognitionInput* input, const uint32_t* options,
                                                       DocumentStructure** doc) {
    if (const uint32_t status = check_color_recognition_args(input, options, doc)) {
        if (doc) *doc = nullptr;
        return status;
    }
    *doc = nullptr;
    const ColorPageRecord& page = *input->page;
    const DibGeometry g = ReadGeometry(page.dib);
    const int x1 = page.region_start & 0xFFFF, x2 = page.region_end & 0xFFFF;
    if (page.resolution <= 0 || x1 > x2 || x2 > g.width) return kOcrCatArgs | kOcrNothingFound;
    const uint8_t mode = static_cast<uint8_t>(options[kColorOptionModeWord] & 0xFF);
    if (mode != 0 && mode != 1 && mode != 4) return kOcrCatArgs | kOcrNotSupported;
    // Options that ask for no character category leave nothing to recognise.
    if (reinterpret_cast<const DocumentOptions*>(options)->categories == 0) return kOcrCatArgs | kOcrNotSupported;
    if (engine_param_TblMaxLabel() == 0) engine_param_set("TblMaxLabel", "64000");
    profile_begin("yobl_ocr_segment_color_recognition");
    uint32_t status = segment_color_recognition_run(&page, options, doc);
    profile_end("yobl_ocr_segment_color_recognition");
    if (status != 0 && status < 0x10000) status |= kOcrCatArgs;
    profile_write_csv("yobl_ocr_segment_color_recognition_profile.csv");
    return status;
}

OCR_EXPORT uint32_t yobl_ocr_add_color(void* doc, const void* page, uint32_t word, void* out) {
    return add_color_run(doc, page, word, out);
}

OCR_EXPORT float yobl_ocr_get_color_distance(const uint8_t* a, const uint8_t* b, int32_t kind) {
    if (!a || !b) return std::numeric_limits<float>::quiet_NaN();
    float distance = 0.0f;
    color_distance(FromDib(a), kind, FromDib(b), kind, 128, &distance);
    return distance;
}

OCR_EXPORT int32_t yobl_ocr_get_color_is_near(const uint8_t* a, const uint8_t* b, int32_t kind) {
    if (!a || !b) return 0;
    float distance = 0.0f;
    if (kind != 2 && kind != 3) return color_distance(FromDib(a), kind, FromDib(b), kind, 13, &distance);
    static const uint8_t kBlack[3] = {0, 0, 0};
    static const uint8_t kWhite[3] = {255, 255, 255};
    // A pure black or white colour is the reference the other is held against.
    const auto against = [&](const uint8_t* other, bool black) {
        return color_distance(FromDib(other), kind, FromDib(black ? kBlack : kWhite), black ? 130 : 129, 131, &distance);
    };
    if (IsBlack(a)) return against(b, true);
    if (IsWhite(a)) return against(b, false);
    if (IsBlack(b)) return against(a, true);
    if (IsWhite(b)) return against(a, false);
    return color_distance(FromDib(a), kind, FromDib(b), kind, kind, &distance);
}
