// What the test doubles of the grey classifier's two libraries record and
// answer. The classifier double keeps it in a block the test reads through
// `grey_double_state`; load, unload, start and release are appended to the
// file named by GREY_DOUBLE_LOG, which outlives an unload.
#pragma once

#include <cstdint>

struct GreyDoubleState {
    // Set by the test.
    int32_t init_result = 1;
    int32_t classify_result = 0;
    int32_t answer_count = 0;
    int32_t answer_codes[30] = {};
    float answer_scores[30] = {};
    // Recorded by the double.
    void* init_args[3] = {};
    int32_t ranges[6] = {};
    int32_t range_calls = 0;
    int32_t graybin_calls = 0;
    int32_t onechar_calls = 0;
    int32_t grey_width = 0, grey_height = 0;
    int32_t window[4] = {};
    uint8_t grey[64] = {};  // the first grey bytes
    int32_t second_width = 0, second_height = 0;
    int32_t box[4] = {};
    const void* mqdf = nullptr;
    int32_t category = 0;
    int32_t count = 0;
    int32_t codes[30] = {};
    float scores[30] = {};
};
