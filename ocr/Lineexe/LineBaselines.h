// Line baselines: a bottom line and a top line fitted through the
// characters of a recognised horizontal line whose shape says where they
// reach; the frames of small symbols stretched to those lines; and the
// letter case and small kana decided by their position in the line. Under
// GBK each operation with a GBK form hands over to it.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CharBoxNode;
struct RecognitionWork;
struct TextLineNode;

// The fitted lines of one text line; the caller allocates one zeroed record
// per line. y = slope * x + intercept; the bottom line is one past the ink.
struct LineBaseline {
    float slope;
    float bottom_intercept;
    float top_intercept;
    uint8_t has_bottom;
    uint8_t has_top;
    uint8_t mode;  // 0 letters, 1 kana, other values square kanji
    uint8_t spare;
};
static_assert(sizeof(LineBaseline) == 16);

// One character of the evaluation recogniser's lists.
struct EvalCharNode {
    EvalCharNode* next;
    CandidatePair* cands;
    int16_t x1, y1, x2, y2;      // ink box
    int16_t fx1, fy1, fx2, fy2;  // frame box
};

inline constexpr uint8_t kNoShapeClass = 255;

// Shape classes (255: none).
uint8_t checkchar2_letter_class(uint16_t code);
uint8_t checkchar2_kana_class(uint16_t code);
uint8_t checkchar2_digit_kanji_class(uint16_t code, int width, int height);

// Path forms, over a line list whose candidate blocks hold 10 entries.
// A character whose first distance is 1000 or more takes no part in the
// fits and thresholds. 0, or 1 when memory runs out (nothing written).
int checkchar2_fit_line_baselines(TextLineNode* lines, LineBaseline* records, int count, int mode);
// Stretches the frames of the mode's characters to the fitted lines. 0.
int checkchar2_extend_frames(TextLineNode* lines, const LineBaseline* records, int image_height, int mode);
// Letter case by the x-height threshold of each line: 0 or the status of
// checkchar2_xheight_threshold (the lines before it already corrected).
int checkchar2_case_by_xheight(TextLineNode* lines, const LineBaseline* records, int mode, RecognitionWork* work);
// Small and large kana by the height of their centre above the bottom line:
// 0, or 1 when memory runs out (nothing changed).
int checkchar2_small_kana_by_baseline(TextLineNode* lines, const LineBaseline* records, RecognitionWork* work);

// List forms for the evaluation recogniser (count sizes the work arrays).
int checkchar2_fit_list_baselines(EvalCharNode* first, LineBaseline* record, int count, int mode);
int checkchar2_extend_list_frames(EvalCharNode* first, const LineBaseline* record, int mode);

// The x-height threshold of one line (flags: has_bottom in the low byte):
// 0, 1 out of memory, or the status of the Otsu threshold.
int checkchar2_xheight_threshold(const TextLineNode* line, float slope, float bottom_intercept, float top_intercept,
                                 uint32_t flags, int* threshold, int mode);
// Otsu's threshold of histogram[0..length) holding count entries: 0 or 1.
int checkchar2_otsu_threshold(const int* histogram, int length, int count, int* index);
// The height of the ink above the bottom line, or -1 when it does not
// reach below it.
int checkchar2_height_above_baseline(const CharBoxNode& c, float slope, float bottom_intercept, uint32_t, uint32_t);
uint16_t checkchar2_case_by_xheight_decide(int threshold, int value, uint16_t code, int letter_class,
                                           const RecognitionWork* work);
uint16_t checkchar2_kana_by_baseline_decide(float threshold, int value, uint16_t code, int kana_class,
                                            const RecognitionWork* work);

// The GBK forms; the letters-only ones answer 14 for another mode. The
// table analysis calls some of them whatever the code page.
uint8_t checkchar2_gbk_alpha_class(uint16_t code);
uint8_t checkchar2_gbk_digit_hanzi_class(uint16_t code, int width, int height);
int checkchar2_gbk_height_above_baseline(const CharBoxNode& c, float slope, float bottom_intercept, uint32_t, uint32_t);
int checkchar2_gbk_otsu_threshold(const int* histogram, int length, int count, int* index);
uint16_t checkchar2_gbk_case_by_xheight_decide(int threshold, int value, uint16_t code, int letter_class,
                                               const RecognitionWork* work);
int checkchar2_gbk_fit_line_baselines(TextLineNode* lines, LineBaseline* records, int count, int mode);
int checkchar2_gbk_fit_list_baselines(EvalCharNode* first, LineBaseline* record, int count, int mode);
int checkchar2_gbk_extend_frames(TextLineNode* lines, const LineBaseline* records, int image_height, int mode);
int checkchar2_gbk_extend_list_frames(EvalCharNode* first, const LineBaseline* record, int mode);
int checkchar2_gbk_xheight_threshold(const TextLineNode* line, float slope, float bottom_intercept,
                                     float top_intercept, uint32_t flags, int* threshold, int mode);
int checkchar2_gbk_case_by_xheight(TextLineNode* lines, const LineBaseline* records, int mode, RecognitionWork* work);

// The Latin case pass of lines recognised under GBK: each size-ambiguous
// letter takes the case its height gives against its line's x-height
// threshold, the decided code going to the head of its candidates with the
// former head's distance (the others shift down, the last of a full block
// drops). 0, 14 when refuse is set (nothing changed), or the first nonzero
// status of a line's threshold (that line and the later ones unchanged).
// A line whose threshold comes out 0 has no reference and stays as it is.
int correct_latin_case(TextLineNode* first, const LineBaseline* records, int refuse, RecognitionWork* work);
