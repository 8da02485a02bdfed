// The hand-over between a data source and feedalert: the 84-byte block
// "mfui_%x" and the page-image mappings "mfui_F_%x_1" and "mfui_B_%x_1"
// (%x: the data source's dialog handle in lower-case hexadecimal).
#pragma once

#include "source/engine/MultifeedControlBlock.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace feedalert {

// The answers, as exit codes of feedalert.
inline constexpr int kAnswerContinue = 1001;
inline constexpr int kAnswerRetry = 1002;
inline constexpr int kAnswerCancel = 1003;
// feedalert's own failures.
inline constexpr int kFailedNoMemory = 101;
inline constexpr int kFailedImage = 102;  // an image cannot be prepared for display
inline constexpr int kFailed = 103;

// An exit code as this system keeps it (its low eight bits) turned back
// into the window's answer or failure code; the codes differ in those bits.
inline int AnswerFromExitCode(uint32_t code) {
    for (int answer : {kAnswerContinue, kAnswerRetry, kAnswerCancel, kFailedNoMemory, kFailedImage, kFailed})
        if ((code & 0xFF) == (static_cast<uint32_t>(answer) & 0xFF)) return answer;
    return static_cast<int>(code);
}

inline std::string BlockName(uint32_t dialog) { return MultifeedBlockName(dialog); }
inline std::string ImageName(bool back, uint32_t dialog) {
    char name[40];
    std::snprintf(name, sizeof name, "mfui_%c_%x_1", back ? 'B' : 'F', dialog);
    return name;
}

}  // namespace feedalert
