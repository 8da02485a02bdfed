// The colour extraction's dealings with the table library, against a
// stand-in of the library that records what it is given and answers fixed
// codes and results: the arguments of a colour page, the library's codes,
// a cell total that no table carries, and the thread count set for the
// second generation.
#include "ocr/base/ColorTableRecords.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/kkcall/tests/doubles/TableLibraryDouble.h"
#include "ocr/tableocr/TableRecords.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t P(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

class ColorTableLibrary : public ::testing::Test {
protected:
    static constexpr int kWidth = 200, kHeight = 120, kDpi = 300;

    void SetUp() override {
        library_ = plat::LoadLibraryA(KORVANE_TABLE_DOUBLE);
        ASSERT_NE(library_, nullptr);
        set_ = reinterpret_cast<TableDoubleSetFn>(plat::GetProcAddress(library_, "TableDoubleSet"));
        seen_ = reinterpret_cast<TableDoubleSeenFn>(plat::GetProcAddress(library_, "TableDoubleLast"));
        ASSERT_TRUE(set_ && seen_);
        page_.assign(static_cast<size_t>((kWidth + 7) / 8) * kHeight, 0);
    }
    void TearDown() override {
        engine_param_set("UseThread", nullptr);
        engine_param_set("TblMaxLabel", nullptr);
        if (library_) plat::FreeLibrary(library_);
    }
    // The whole page as the region; a colour page when dib is given.
    int Extract(ColorTableExtraction* out, ColorTableImage* patch, const void* dib = nullptr, GridInfo* grid = nullptr,
                int binary_resolution = 0) {
        return kkcall_color_table_extract(library_, dib, page_.data(), kWidth, kHeight, kDpi, nullptr, 0, 0,
                                          binary_resolution, out, patch, P(0, 0), P(kWidth - 1, kHeight - 1), 0, 0,
                                          grid, 0);
    }
    // A white 24-bit packed DIB of the page's size.
    static std::vector<uint8_t> ColourDib() {
        const int stride = (kWidth * 3 + 3) & ~3;
        std::vector<uint8_t> dib(40 + static_cast<size_t>(stride) * kHeight, 0xFF);
        const int32_t header[10] = {40, kWidth, kHeight, 1 | 24 << 16, 0, stride * kHeight, 11811, 11811, 0, 0};
        std::memcpy(dib.data(), header, sizeof(header));
        return dib;
    }

    plat::HMODULE library_ = nullptr;
    TableDoubleSetFn set_ = nullptr;
    TableDoubleSeenFn seen_ = nullptr;
    std::vector<uint8_t> page_;
};

// A colour page without a binary image still gives the library the binary
// resolution with its colour area; a 1-bit page gives zeros.
TEST_F(ColorTableLibrary, AColourPagePassesTheBinaryResolutionA1BitPageZeros) {
    const std::vector<uint8_t> dib = ColourDib();
    ColorTableExtraction out{};
    set_(0, 0);
    EXPECT_EQ(Extract(&out, nullptr, dib.data(), nullptr, 600), 8);
    const TableDoubleSeen& s = *seen_();
    EXPECT_EQ(s.calls1, 1);
    EXPECT_NE(s.colour_header, nullptr);
    EXPECT_NE(s.colour_pixels, nullptr);
    EXPECT_EQ(s.binary, nullptr);
    EXPECT_EQ(s.binary_width, 0);
    EXPECT_EQ(s.binary_height, 0);
    EXPECT_EQ(s.binary_resolution, 600);
    set_(0, 0);
    EXPECT_EQ(Extract(&out, nullptr, nullptr, nullptr, 600), 8);
    EXPECT_EQ(s.colour_header, nullptr);
    EXPECT_EQ(s.colour_pixels, nullptr);
    EXPECT_EQ(s.binary_resolution, 0);
}

// The library's 16-bit code: 1, 2, 8, 9 and 14 come back as they are, any
// other as 3; the result is released once and nothing is left.
TEST_F(ColorTableLibrary, LibraryCodesPassOrBecomeThree) {
    const struct {
        int32_t library;
        int expected;
    } cases[] = {{1, 1}, {2, 2}, {8, 8}, {9, 9}, {14, 14}, {3, 3}, {4, 3}, {13, 3}, {0x7FFF, 3}, {0x10002, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        for (const int shape : {0, 1}) {
            set_(c.library, shape);
            ColorTableExtraction out{};
            ColorTableImage patch{};
            EXPECT_EQ(Extract(&out, &patch), c.expected);
            EXPECT_EQ(seen_()->releases, 1);
            EXPECT_EQ(out.tables, nullptr);
            EXPECT_EQ(out.count, 0u);
            EXPECT_EQ(patch.pixels, nullptr);
        }
    }
}

// A nonzero total of cells over tables that carry none is no cell: 8, with
// the set and the patch empty and the library's result released.
TEST_F(ColorTableLibrary, ACellTotalThatNoTableCarriesIsNoCell) {
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        set_(0, 1);
        GridInfo grid{};
        ColorTableExtraction out{};
        ColorTableImage patch{};
        EXPECT_EQ(Extract(&out, &patch, nullptr, second ? &grid : nullptr), 8);
        EXPECT_EQ(seen_()->calls1 + seen_()->calls2, 1);
        EXPECT_EQ(seen_()->releases, 1);
        EXPECT_EQ(out.tables, nullptr);
        EXPECT_EQ(out.count, 0u);
        EXPECT_EQ(patch.pixels, nullptr);
    }
}

// The second generation's thread count: 2 only with UseThread set, the
// thread library bound and no engine worker running; the label limit is
// the engine's TblMaxLabel. A failing thread lock is the answer, before
// the library is called.
TEST_F(ColorTableLibrary, TheSecondGenerationsThreadCountAndLabelLimit) {
    ASSERT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);
    {
        set_(0, 0);
        GridInfo grid{};
        ColorTableExtraction out{};
        EXPECT_EQ(Extract(&out, nullptr, nullptr, &grid), 14);  // the engine's locks are not made yet
        EXPECT_EQ(seen_()->calls2, 0);
        EXPECT_EQ(seen_()->threads, -1);
    }
    ASSERT_EQ(global_data_init(), 1);
    const struct {
        const char* use_thread;
        uint32_t workers;
        int32_t threads;
    } cases[] = {{nullptr, 0, 0}, {"true", 0, 2}, {"true", 1, 0}, {"false", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.use_thread ? c.use_thread : "unset") << ", " << c.workers);
        engine_param_set("UseThread", c.use_thread);
        worker_thread_count = c.workers;
        set_(0, 0);
        GridInfo grid{};
        ColorTableExtraction out{};
        EXPECT_EQ(Extract(&out, nullptr, nullptr, &grid), 8);
        worker_thread_count = 0;
        EXPECT_EQ(seen_()->calls2, 1);
        EXPECT_EQ(seen_()->threads, c.threads);
        EXPECT_EQ(seen_()->max_label, 0);
    }
    engine_param_set("TblMaxLabel", "77");
    set_(0, 0);
    GridInfo grid{};
    ColorTableExtraction out{};
    EXPECT_EQ(Extract(&out, nullptr, nullptr, &grid), 8);
    EXPECT_EQ(seen_()->max_label, 77);
    global_data_release();
    dyn_pthread_unload();
}

}  // namespace
