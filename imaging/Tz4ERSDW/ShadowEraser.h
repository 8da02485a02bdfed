// The shadow eraser: finds the dark band that a document's edge throws in a
// carrier-sheet scan along one chosen edge and paints it, and everything
// between it and the image border, white.
#pragma once

#include <cstdint>

class CABitmap;
struct Tz4ImageInfo;

namespace ersdw {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNotErased = -1001;  // position or depth refused, or an unknown edge type
inline constexpr int32_t kFailed = -1002;     // conversion, turn or work memory

// Edge types: the edge of the page that is cleaned.
inline constexpr int32_t kEdgeTop = 0;
inline constexpr int32_t kEdgeRight = 1;
inline constexpr int32_t kEdgeBottom = 2;
inline constexpr int32_t kEdgeLeft = 3;

// The settings of the three sections of Tz4ERSDW.INI, raw as read.
struct ShadowSettings {
    // PRDELSDW
    int32_t searchRange = 100;     // 0.1 mm
    int32_t existRange = 60;       // 0.1 mm
    int32_t lengthMax = 30;        // 0.1 mm
    int32_t noiseLength = 0;       // pixels
    int32_t jointRate = 50;        // percent
    // JUDSDW
    int32_t judgeLengthMax = 30;       // 0.1 mm
    int32_t leaveLengthMin = 0;        // points
    int32_t leaveLengthMax = 12;       // points
    int32_t leaveRateBeyondMax = 1;    // percent
    int32_t leaveRateBeyondExist = 1;  // percent
    int32_t degreeLength1 = 30;        // 0.1 mm
    int32_t degreeLength2 = 50;        // 0.1 mm
    int32_t degreeMargin = 500;        // 0.01 degree
    // COMMON
    int32_t logMode = 0;
};

// Builds the settings path (the library's folder and "Tz4ERSDW.INI") into
// the process-wide buffer and reads the file; missing keys keep their
// defaults. The log file's path is given too.
ShadowSettings ReadShadowSettings();
const char* ShadowLogPath();

// A length in tenths of a millimetre in pixels at r dpi.
int32_t TenthsMmToPixels(int32_t r, int32_t tenths);

// One column's run: during the search {lower, upper, height}, after the
// choice {upper, lower, height}; all zero = none.
struct ShadowRun {
    int32_t a;
    int32_t b;
    int32_t height;
};

struct ShadowSegment {
    int32_t first;
    int32_t last;
    int32_t count;
    uint8_t shadow;
};

// Decides for every segment whether it is the shadow of a document edge.
void JudgeShadowSegments(ShadowSegment* segments, const ShadowRun* chosen, int32_t count, int32_t r, int32_t e,
                         int32_t span, const ShadowSettings& settings);

// The search and erasure on the 1-bit search bitmap, whose document edge
// lies near row p with the outside below it. image: the caller's 8- or
// 24-bit image to paint (edge type maps the coordinates back), or null to
// paint the bitmap. 0, -1001 or -1002.
int32_t FindAndEraseShadow(CABitmap& search, int32_t p, Tz4ImageInfo* image, int32_t edgeType,
                           const ShadowSettings& settings);

// The export's body.
int32_t EraseShadow(Tz4ImageInfo* image, int32_t edgeType, int32_t position);

}  // namespace ersdw
