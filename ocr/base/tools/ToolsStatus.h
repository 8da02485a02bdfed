// Results of the engine's internal tool stages. The exports fold them into
// their status word with the stage category (1 becomes 0x10001).
#pragma once

namespace ocr::tools {

inline constexpr int kToolOk = 0;
inline constexpr int kToolNoMemory = 1;
inline constexpr int kToolNothing = 8;  // nothing found, or a count limit exceeded

}  // namespace ocr::tools
