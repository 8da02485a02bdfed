// The hand-over between a data source and feedalert: the 84-byte block
// "mfui_%x" and the page-image mappings "mfui_F_%x_1" and "mfui_B_%x_1"
// (%x: the data source's dialog handle in lower-case hexadecimal).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace feedalert {

// The answers, as exit codes of feedalert.
inline constexpr int kAnswerContinue = 1001;
inline constexpr int kAnswerRetry = 1002;
inline constexpr int kAnswerCancel = 1003;
// feedalert's own failures: no memory for the hand-over, any other failure.
inline constexpr int kFailedNoMemory = 101;
inline constexpr int kFailed = 103;

struct HandOverBlock {
    uint32_t present[2];     // front, back: 1 when the side has an image
    uint32_t length[2];      // image data bytes
    uint32_t zero16[2];
    uint32_t width[2];       // pixels; 0 for JPEG data
    uint32_t height[2];      // pixels; 0 for JPEG data
    uint32_t jpeg[2];        // 1: JPEG data, 0: raw pixels
    uint32_t bitsPerPixel[2];  // 24 for RGB pages, else 8
    uint32_t colour[2];
    uint32_t one;            // 1
    // Left to feedalert: its answer is written into answer before it ends,
    // since an exit code above 255 does not survive on this system.
    uint32_t answer;
    uint8_t reserved[12];
};
static_assert(sizeof(HandOverBlock) == 84);

inline std::string BlockName(uint32_t dialog) {
    char name[32];
    std::snprintf(name, sizeof name, "mfui_%x", dialog);
    return name;
}
inline std::string ImageName(bool back, uint32_t dialog) {
    char name[40];
    std::snprintf(name, sizeof name, "mfui_%c_%x_1", back ? 'B' : 'F', dialog);
    return name;
}

}  // namespace feedalert
