// barreader: the barcode engine. Its two exports read one-dimensional
// barcodes and patch codes on a 1-bit image (set bits black, leftmost pixel
// in the highest bit of a byte).
//
// The engine is not re-entrant: callers serialise every call.
#pragma once

#include <cstddef>
#include <cstdint>

// A corner of a search area or of a code found.
struct BAR_POINT {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(BAR_POINT) == 8);

// The request. The pixel address is a pointer, so the offsets after it and
// the record's size are what this platform gives (kBarRecogParamSize).
struct BAR_RECOG_PARAM {
    const void* image;      // first byte of the top row
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t resX;
    int32_t resY;
    int32_t bitsPerPixel;   // 1
    BAR_POINT area[4];      // search area: its four corners
    uint32_t type;          // 30 patch codes; 0x80000000 | symbology bits
    int32_t reserved64;
    uint32_t flags;         // 0x80 ITF check character, 0x40 CODE39 check character
    uint8_t byte72;
    uint8_t reserved73[3];
    uint32_t options;       // search directions, bit 0 an extra option
    int32_t reserved80[2];
    uint8_t maxDetect;      // most codes to report
    uint8_t reserved89[7];
};
inline constexpr size_t kBarRecogParamSize = sizeof(BAR_RECOG_PARAM);

// The answer of BAR_recog (1044 bytes). A patch code's text is its code
// number: "1" to "4", "5" for the patch T, "6".
struct BAR_RECOG_RESULT {
    char text[1024];
    int32_t x0, y0, x1, y1;  // the code's bounding values
    uint32_t status;         // low byte 0: a code was read
};
static_assert(sizeof(BAR_RECOG_RESULT) == 1044);

// One code of BAR_recogEx (1092 bytes); the answer is an i32 count followed
// by maxDetect of these.
struct BAR_RECOG_RESULT_EX {
    char text[1024];
    BAR_POINT corners[4];
    uint32_t kind;            // bits 16-23 symbology, bits 8-11 direction
    uint8_t engineData[32];
};
static_assert(sizeof(BAR_RECOG_RESULT_EX) == 1092);
static_assert(offsetof(BAR_RECOG_RESULT_EX, kind) == 1056);

// ---- Request words.

inline constexpr uint32_t BAR_TYPE_PATCHCODE = 30;
inline constexpr uint32_t BAR_TYPE_1D = 0x80000000u;
inline constexpr uint32_t BAR_SYM_NW7 = 0x01;
inline constexpr uint32_t BAR_SYM_CODE39 = 0x02;
inline constexpr uint32_t BAR_SYM_CODE128 = 0x04;
inline constexpr uint32_t BAR_SYM_ITF = 0x08;
inline constexpr uint32_t BAR_SYM_EAN13 = 0x10;
inline constexpr uint32_t BAR_SYM_EAN8 = 0x20;
inline constexpr uint32_t BAR_SYM_UPCA = 0x40;
// The NW7 check value travels in bits 8-11 of the type word, outside the
// symbology bits; bit 12 says that NW7 check characters are asked for.
inline constexpr uint32_t BAR_NW7_CHECK_SHIFT = 8;
inline constexpr uint32_t BAR_NW7_CHECK_ON = 1u << 12;
inline constexpr uint32_t BAR_FLAG_ITF_CHECK = 0x80;
inline constexpr uint32_t BAR_FLAG_CODE39_CHECK = 0x40;
inline constexpr uint32_t BAR_DIR_UPRIGHT = 0x20;
inline constexpr uint32_t BAR_DIR_90 = 0x80;
inline constexpr uint32_t BAR_DIR_180 = 0x40;
inline constexpr uint32_t BAR_DIR_270 = 0x100;
inline constexpr uint32_t BAR_DIR_ALL = 0x1E0;

// Symbology numbers of the kind word (bits 16-23).
inline constexpr uint32_t BAR_KIND_NW7 = 0, BAR_KIND_CODE39 = 1, BAR_KIND_CODE128 = 2, BAR_KIND_ITF = 3,
                          BAR_KIND_EAN13 = 4, BAR_KIND_EAN8 = 5, BAR_KIND_UPCA = 6;

// ---- Return codes.

inline constexpr uint32_t BAR_RC_OK = 0;
inline constexpr uint32_t BAR_RC_BAD_ARG = 0xE6013401u;      // null argument or resolution below 50
inline constexpr uint32_t BAR_RC_BAD_IMAGE = 0xE6013402u;    // not a 1-bit image, or no pixels in the area
inline constexpr uint32_t BAR_RC_BAD_TYPE = 0xE6013403u;     // no symbology asked
inline constexpr uint32_t BAR_RC_NO_MEMORY = 0xC6010008u;    // masked with 0xF000FFFF: 0xC0000008
inline constexpr uint32_t BAR_RC_MASK = 0xF000FFFFu;
inline constexpr uint32_t BAR_RC_NO_MEMORY_MASKED = 0xC0000008u;
inline constexpr uint32_t BAR_RC_SEARCHED_MASKED = 0x60003400u;
inline constexpr uint32_t BAR_STATUS_READ = 0;
inline constexpr uint32_t BAR_STATUS_NONE = 1;

extern "C" {
// Reads at most one code. 0 when the search ran (the status tells whether a
// code was read), BAR_RC_BAD_ARG for null arguments or a resolution below
// 50, another code for other failures. With NW7 check characters asked
// for, an NW7 code is read only when its modulus-16 check holds, and its
// text is given without the check character (as the CODE39 check gives its).
typedef uint32_t (*BarRecogProc)(const BAR_RECOG_PARAM* in, BAR_RECOG_RESULT* out);
// Reads up to maxDetect codes into out: i32 count, then the codes. Return
// codes as BAR_recog.
typedef uint32_t (*BarRecogExProc)(const BAR_RECOG_PARAM* in, void* out);
}
