// The keyword page: its 1-bit text image, the text pattern image (parts of
// it optionally redrawn by the form-recognition library), and the
// recognition of its characters into a document, in line mode (text lines
// read by the text recogniser) or candidate mode (character-sized
// candidates at three scales).
#pragma once

#include "ocr/base/OcrRecords.h"
#include "ocr/base/tools/Label.h"

#include <cstdint>

struct DocumentImage;
struct DocumentOptions;
struct DocumentStructure;

// On the reduced copy (`reduced`, rows from the top) of a 24-bit page
// reduced by `scale`: where two characters stand a pixel of paper apart on
// the page (its column paper on up or down past them) and nearest sampling
// took a sample on each side of that pixel, the sample of the stroke that
// has ink on the page from there back to the sample before it takes the
// paper pixel's colour, so the two stay apart; and where a skipped column
// is paper all along the ink beside it (two characters that come within a
// pixel of each other on different rows), the samples of one side there
// take the paper's colour, so a column of paper stays between them. Other
// pages are left.
void keep_letter_gaps(const void* page, int scale, void* reduced);

// On the text image (`text`, rows from the top) of the reduced copy
// (`reduced`) of a 24-bit page reduced by `scale`, when the text scale
// (`text_scale`) is that same scale, so that the text image's pixels are the
// page's: every pixel between two samples of a stroke's edge (its samples
// not all ink or all paper in the text image) takes ink or paper as the
// page's own pixel there is nearer the colour of its ink samples or of its
// paper samples. Other pages are left.
void keep_stroke_edges(const void* page, const void* reduced, int scale, int text_scale, const OcrBitImage& text);

// The reduced page into the text image at the text scale. 0; 1 out of
// memory or a failed 1-bit copy; the conversion's code otherwise.
int convert_to_text_image(const DocumentImage& input, const void* dib, OcrBitImage* text, TextImgPara* para);
// The text image copied into the pattern image, its selected component
// boxes redrawn by the form-recognition library when
// "form_demo.properties2" asks for it. 0 or a code.
int extract_text_pattern_image(const void* dib, int resolution, const OcrBitImage& text, const TextImgPara& para,
                               OcrBitImage* pattern);

// The settings of the pattern extraction ("form_demo.properties2"): the
// window and size limits of the boxes redrawn, and the extractor's options
// as the form-recognition library takes them.
struct PatternOptions {
    int32_t niblack_area;
    float niblack_k;
    int32_t ext_char_likelyhood_th, rm_line_likelyhood_th, edge_th_for_line_extract, smoothing_filter;
};
struct PatternProperties {
    int32_t x1, x2, y1, y2, dx1, dx2, dy1, dy2;
    PatternOptions options;
};
// 1 when the file was read, 0 when it cannot be opened (all zero then).
int read_pattern_properties(const char* path, PatternProperties* out);
// The n-fold enlargement of a 1-bit image with its box and rectangles.
int sub_pixel_binary_image(const OcrBitImage& image, int n, OcrBitImage* out);
// The pattern's bits into the target at the box (clipped to both).
void paste_pattern_bits(const OcrBitImage& pattern, const OcrBox& box, OcrBitImage* target);

// Keeps the boxes whose width and height are below maximum and whose width
// or height is above minimum; renumbers them; the new count.
uint16_t filter_label_sizes(LabelRect* boxes, uint16_t count, int minimum, int maximum);
// Unites boxes within the tolerances until none are; the new count.
uint16_t merge_close_labels(LabelRect* boxes, uint16_t count, int dx, int dy);
// Appends the merged candidate boxes of size d to the list (*boxes may be
// reallocated). 0 or 0x10001.
int merge_near_labels(LabelRect** boxes, uint16_t* count, int d);

// The characters of the pattern image into the document (which has none),
// in page coordinates: divided by the text scale, multiplied by the page
// scale. Line mode also appends one line per text box. 0 or a code.
int ocr_character(const OcrBitImage& pattern, const DocumentOptions& options, int text_scale, DocumentStructure* doc,
                  int page_scale, const uint16_t* words, uint32_t word_count, int candidate_mode);
