// The outside grey-scale classifier (DualEigen1.dll with the image
// primitives of ImageBase.dll): binding and release, the process-wide grey
// recognition state, the category mapping and one classification of one
// character box.
//
// The state is process-wide and unguarded: bind and release once per
// process, outside recognition, and run one grey recognition at a time.
#pragma once

#include <cstdint>

struct CandidatePair;
struct RecognitionWork;

// The images the next classification works on.
struct GreyImageSet {
    uint8_t* grey;  // 8-bit, rows of `width` bytes without padding
    int32_t width, height;
    const uint8_t* second;  // the packed 1-bit image of the same region
    int32_t second_width;   // its row length in bits
    int32_t second_height;
    int32_t box[4];     // left, top, right, bottom of the character in the second image
    int32_t window[4];  // the part of the grey image used: 0, 0, width, height
};

// The record exchanged with the classifier; its layout is the library's.
struct GreyClassifierWork {
    int32_t category;
    int32_t count;
    int32_t codes[30];
    float scores[30];
    uint8_t zero[4360 - 248];
};
static_assert(sizeof(GreyClassifierWork) == 4360);
static_assert(__builtin_offsetof(GreyClassifierWork, codes) == 8);
static_assert(__builtin_offsetof(GreyClassifierWork, scores) == 128);

// 2 when no grey recognition runs (at load and after release), 1 while one
// runs (the text path hands its boxes to the grey classifier), 0 after one
// has finished.
extern int32_t gray_text_mode;
// The set the next classification uses; set and freed by the grey flows.
extern GreyImageSet* gray_text_current_set;

// Result codes of the binding.
inline constexpr uint32_t kGrayNoClassifierLibrary = 0x10016;
inline constexpr uint32_t kGrayNoImageLibrary = 0x10017;
inline constexpr uint32_t kGrayNotReady = 0x10000;

// Loads and binds both libraries and readies the classifier with the three
// values: 0 or one of the codes above (everything released on failure).
uint32_t gray_text_init(void* v0, void* v1, void* v2);
// Releases the classifier and unloads both libraries; mode back to 2.
void gray_text_release();
// True while both libraries are bound.
bool gray_text_bound();

// Limits the classifier to the requested categories (the second word of the
// options record); nothing when it is not bound.
void call_set_range_JP(uint32_t category_flags);
// The six arguments call_set_range_JP gives set_range_JP.
void gray_range_flags(uint32_t category_flags, int32_t out[6]);
// The category word of the work record for the requested flags.
int32_t gray_category_word(uint32_t category_flags);

// One classification of the current set's character box: the candidates
// (best first) re-ranked in place; the new distance of the first candidate.
// When the classifier fails or is not bound: status 8, result 0, the
// candidates unchanged. `mqdf` is the engine's loaded MQDF parameter set.
uint16_t gray_text_classify_graybin(CandidatePair* candidates, int count, int32_t* status, const void* mqdf,
                                    float unused, RecognitionWork* work);
// The same for a box of the text path, through the classifier's
// one-character entry (`recogonechar`), without a grey window.
uint16_t gray_text_classify_box(int x1, int y1, int x2, int y2, CandidatePair* candidates, int count, int32_t* status,
                                RecognitionWork* work);
