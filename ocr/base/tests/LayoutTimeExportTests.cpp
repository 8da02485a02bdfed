// The stage times of the last layout-structure recognition as the debug
// export hands them out.
#include "ocr/RecognizeDocument/NodeRecognition.h"
#include "ocr/base/LayoutTimeExport.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LayoutStructureTimes, CopiesTheNineStageTimes) {
    EXPECT_EQ(yobl_ocr_debug_get_layout_structure_process_time(nullptr), 0u);
    layout_process_time().table_calls = 3;
    layout_process_time().total_time = 41;
    uint32_t times[9];
    std::memset(times, 0xAB, sizeof(times));
    EXPECT_EQ(yobl_ocr_debug_get_layout_structure_process_time(times), 0u);
    EXPECT_EQ(std::memcmp(times, &layout_process_time(), sizeof(times)), 0);
    EXPECT_EQ(times[2], 3u);
    EXPECT_EQ(times[8], 41u);
    layout_process_time() = LayoutProcessTime{};
}
