// The keyword page: its 1-bit text image, the text pattern image (parts of
// it optionally redrawn by the form-recognition library), and the
// recognition of its characters into a document, in line mode (text lines
// read by the text recogniser) or candidate mode (character-sized
// candidates at three scales).
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct DocumentImage;
struct DocumentOptions;
struct DocumentStructure;

// The reduced page into the text image at the text scale. 0; 1 out of
// memory or a failed 1-bit copy; the conversion's code otherwise.
int convert_to_text_image(const DocumentImage& input, const void* dib, OcrBitImage* text, TextImgPara* para);
// The text image copied into the pattern image, its selected component
// boxes redrawn by the form-recognition library when
// "form_demo.properties2" asks for it. 0 or a code.
int extract_text_pattern_image(const void* dib, int resolution, const OcrBitImage& text, const TextImgPara& para,
                               OcrBitImage* pattern);
// The characters of the pattern image into the document (which has none),
// in page coordinates: divided by the text scale, multiplied by the page
// scale. Line mode also appends one line per text box. 0 or a code.
int ocr_character(const OcrBitImage& pattern, const DocumentOptions& options, int text_scale, DocumentStructure* doc,
                  int page_scale, const uint16_t* words, uint32_t word_count, int candidate_mode);
