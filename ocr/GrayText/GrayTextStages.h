// The start-up and end of the grey-image recogniser (the extended exports'
// grey stage). Its full form is not in this build yet: the start-up answers
// "not supported" (14) and starts nothing; the end has nothing to release.
#pragma once

#include <cstdint>

inline constexpr uint32_t kGrayTextNotSupported = 14;

uint32_t gray_text_init(void* w0, void* w1, void* w2, void* w3, void* w4);
void gray_text_release();
