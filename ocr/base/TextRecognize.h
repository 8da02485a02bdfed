// The text recognition driver: one rectangular region of a 1-bit page
// recognised as text (components, character size, ruled lines, direction,
// lines, slant, a line recogniser, spaces) into the calling thread's
// pending result; the text exports that reach it.
#pragma once

#include "ocr/base/EngineDrivers.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct TextLineNode;

struct GlobalData;
struct SpaceRecordSet;


// The status (0, or category << 16 | detail); on success the thread's
// pending result (kind 1) and the caller's counts.
uint32_t ocr_text_recognize(const TextDriverArgs& args);
// The extended variant: single lines always horizontal without the category
// and mask steps, no alphanumeric or ANKS recogniser, spaces without boxes on
// every code page, the grey stage over weak kanji when a grey image is given,
// the language-model correction on every code page, and no missed-character
// recovery, horizontal-in-vertical pass or half-width symbol filter.
uint32_t ocr_text_recognize_ex(const TextDriverArgs& args);

// Export: as yobl_ocr_text3 without a character list or size hints, through
// the extended driver; greyImage (null: no grey stage) and greyScale feed its
// grey stage.
OCR_EXPORT uint32_t yobl_ocr_text_ex(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                     OcrProgressFn callback, const void* greyImage, uint32_t greyScale,
                                     OcrTextCounts* counts);

// The candidates of every character of the lines filtered by a character
// list (the step after the outside cutter's recogniser).
void filter_candidates_by_list(TextLineNode* lines, const uint16_t* list, uint32_t list_count);
// The same for the orientation plug-in: a recogniser that finds 32 768 or
// more character cells gives -100 and no result.
uint32_t ocr_text_recognize_auto_orientation(const TextDriverArgs& args);
// The path of the text exports: the outside cutter's request first when it
// is loaded and the words allow it, then the driver.
uint32_t ocr_text_request(const TextDriverArgs& args);

// The result steps of the driver: the working records become the thread's
// pending characters (boxes moved to the page by origin x, y; spaces keep
// their boxes with EUC_KR only), the ruled-line boxes its marks, and the
// counts are set in the state and copied to the caller. 0 or 0x10001 (the
// caller's counts cleared).
uint32_t text_result_from_records(const SpaceRecordSet& records, int origin_x, int origin_y, int direction,
                                  const OcrBox* ruled, int ruled_count, GlobalData* global, OcrTextCounts* counts);

// The language-model step of the lattice mode, under the language lock:
// the pending characters are copied; when their confidence (line and page
// ends and codes 0xFFFD-0xFFFF left out) averages above 543, the library
// first builds the search text into the thread's buffer from the
// recognisers' lattice (lang_seg_record) and the pending characters; the
// lattice is released and the corrected copy replaces the pending
// characters. 0, or the language-model call's code (1 out of memory or no
// characters, 13 or the library's own); on failure the pending characters
// stay for the caller to release.
struct LangLine;
uint32_t text_lattice_language_step(GlobalData* g, const LangLine& line, uint8_t direction);

// The text exports (status as the driver's).
OCR_EXPORT uint32_t yobl_ocr_text3(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                   OcrProgressFn callback, OcrTextCounts* counts, const uint16_t* list,
                                   uint32_t list_count);
OCR_EXPORT uint32_t yobl_ocr_text3_auto_orientation(OcrBitImage image, uint32_t mode, uint32_t category,
                                                    uint32_t language, OcrProgressFn callback, OcrTextCounts* counts,
                                                    const uint16_t* list, uint32_t list_count);
OCR_EXPORT uint32_t yobl_ocr_text(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                  OcrProgressFn callback, OcrTextCounts* counts);
