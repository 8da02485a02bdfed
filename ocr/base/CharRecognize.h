// The character recognition driver: one character whose place the caller
// knows (a box, or the black extent of a small region of a 1-bit page) is
// classified with the caller's categories and optional code list, and its
// candidates, confidence and boxes are written straight into the caller's
// request record. Nothing is left pending in the thread state.
#pragma once

#include "ocr/base/EngineDrivers.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>


// 0, or the failing stage's status: 0x2xxxx arguments, 0x20006 a dictionary
// part missing, 0x3xxxx the classifier, 0x10001 out of memory.
uint32_t ocr_char_recognize(const CharDriverArgs& args);
// The same, the thread's recognition settings put back afterwards.
uint32_t ocr_char_recognize_keeping(const CharDriverArgs& args);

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
