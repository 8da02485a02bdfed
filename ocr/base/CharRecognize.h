// The character recognition driver: one character whose place the caller
// knows (a box, or the black extent of a small region of a 1-bit page) is
// classified with the caller's categories and optional code list, and its
// candidates, confidence and boxes are written straight into the caller's
// request record. Nothing is left pending in the thread state.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct MatchingInfo;

// The caller's request, in and out.
struct OcrCharRequest {
    // In: the candidates wanted (the capacity of `candidates`, at most 70);
    // out: the number delivered.
    int16_t count;
    OcrCandidate* candidates;
    int32_t confidence;  // per mille, truncated
    OcrBox char_box;     // the box that was classified
    OcrBox region;       // the region of the request
};

// The most candidates one recognition delivers.
inline constexpr int kCharCandidateCapacity = 70;

// The driver's arguments.
struct CharDriverArgs {
    OcrBitImage image;  // exclusion words unused
    uint32_t mode;      // low byte: 0 horizontal, 1 vertical, 2 treated as horizontal
    uint32_t category;
    const OcrBox* char_box;  // null: the black extent of the region
    OcrCharRequest* request;
    const uint16_t* list;
    uint32_t list_count;
    int language;  // 1: the list is expanded and the first candidate must be in it
    MatchingInfo* matching;
};

// 0, or the failing stage's status: 0x2xxxx arguments, 0x20006 a dictionary
// part missing, 0x3xxxx the classifier, 0x10001 out of memory.
uint32_t ocr_char_recognize(const CharDriverArgs& args);

// The character exports (status as the driver's). The two words after the
// category word are not used. The _1 forms keep the calling thread's
// recognition settings (0x10001 when it has no engine state).
OCR_EXPORT uint32_t yobl_ocr_char(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t unused1,
                                  uint32_t unused2, const OcrBox* char_box, OcrCharRequest* request);
OCR_EXPORT uint32_t yobl_ocr_char3(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t unused1,
                                   uint32_t unused2, const OcrBox* char_box, OcrCharRequest* request,
                                   const uint16_t* list, uint32_t list_count);
OCR_EXPORT uint32_t yobl_ocr_char4(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t unused1,
                                   uint32_t unused2, const OcrBox* char_box, OcrCharRequest* request,
                                   const uint16_t* list, uint32_t list_count);
OCR_EXPORT uint32_t yobl_ocr_char_with_matching_info(OcrBitImage image, uint32_t mode, uint32_t category,
                                                     uint32_t unused1, uint32_t unused2, const OcrBox* char_box,
                                                     OcrCharRequest* request, const uint16_t* list,
                                                     uint32_t list_count, MatchingInfo* matching);
OCR_EXPORT uint32_t yobl_ocr_char3_1(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t unused1,
                                     uint32_t unused2, const OcrBox* char_box, OcrCharRequest* request,
                                     const uint16_t* list, uint32_t list_count);
OCR_EXPORT uint32_t yobl_ocr_char_1(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t unused1,
                                    uint32_t unused2, const OcrBox* char_box, OcrCharRequest* request);
