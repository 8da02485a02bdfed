/*
 * Checks the binarizer at its boundaries: the exports of the loaded library, the allocator's
 * fallback, the conversion of page regions to 8-bit grey, and the refusal of unsuitable depths and
 * regions. The binarizing and region calls return 0 on success, and a refused export returns 1 and
 * leaves the caller's outputs untouched. A GreyRegion either points into the page or owns a copy,
 * so the page has to outlive the first kind and the second needs Release.
 */
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/tests/BinarizerImages.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

using bintest::Dib;

namespace {

TEST(BinarizerLibrary, LoadsAndOffersItsTwentyExports) {
    plat::HMODULE lib = plat::LoadLibraryA(BINARIZER_TEST_LIBRARY);
    ASSERT_NE(lib, nullptr);
    for (const char* name :
         {"Niblack_DeltaG_NoizeRemove_fast", "Niblack_DeltaG_NoizeRemove_Tensen_fast", "Niblack_DeltaG_NoizeRemove",
          "NiblackDeltaG", "NDG_SPNibFast", "NDG_SPOtsu", "NDG_TSubNibFast", "EdgeNib_SPNibFast", "EdgeNib_SPOtsu",
          "Niblack_DeltaG_PostProcess_SubPixel", "Niblack_DeltaG_PostProcess_SubPixel_Fast",
          "Niblack_DeltaG_PostProcess_SubPixel_Smooth2", "Otsu", "BlkOtsu_SubPixel_NiblackF", "BlkOtsu_SubPixel_Otsu",
          "BlkOtsu_TSubNibFast", "BlkOtsu_SubPixel_Niblack", "BinarizeMobile", "GetCharImg", "FreeBinImg"})
        EXPECT_NE(plat::GetProcAddress(lib, name), nullptr) << name;

    // A call through the loaded library, released with its own FreeBinImg.
    auto niblack = reinterpret_cast<decltype(&NiblackDeltaG)>(plat::GetProcAddress(lib, "NiblackDeltaG"));
    // The pointer types are taken from the header's declarations, so a signature changed there
    // carries over to these calls.
    auto freeImg = reinterpret_cast<decltype(&FreeBinImg)>(plat::GetProcAddress(lib, "FreeBinImg"));
    auto nothing = reinterpret_cast<decltype(&BlkOtsu_SubPixel_Niblack)>(
        plat::GetProcAddress(lib, "BlkOtsu_SubPixel_Niblack"));
    Dib page(20, 10, 8, 200);
    for (int y = 3; y < 7; ++y) page.Grey(5, y) = 20;
    uint8_t* out = nullptr;
    int stride = 0;
    ASSERT_EQ(niblack(&page.header, page.bits.data(), 5, -0.1f, 0.0f, 8.0f, &out, &stride, 0, 0, 19, 9), 0);
    EXPECT_EQ(stride, 4);
    EXPECT_TRUE(bintest::BinPixel(out, stride, 5, 4));
    EXPECT_EQ(freeImg(out), 0);  // no allocator library beside it: the run-time heap answers 0
    EXPECT_EQ(nothing(), 1);
    // Unloading comes last, because the three function pointers lead into the library and out has
    // to go back through one of them first.
    EXPECT_TRUE(plat::FreeLibrary(lib));
}

TEST(TrackedAllocator, FallsBackToTheRunTimeHeapWithoutTheAllocatorLibrary) {
    // Guards the rest of the test: with an allocator library bound, the calls below would not
    // exercise the run-time heap.
    EXPECT_FALSE(ocr::TrackedAllocatorBound());
    auto* p = static_cast<uint8_t*>(tracked_calloc(7, 9, "test", __LINE__));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 63; ++i) ASSERT_EQ(p[i], 0);
    // A lower bound on 7 * 9 = 63 bytes, as a heap may round a block up.
    EXPECT_GE(tracked_msize(p, "test", __LINE__), 63u);
    EXPECT_EQ(tracked_free(p, "test", __LINE__), 0);
    EXPECT_EQ(tracked_free(nullptr, "test", __LINE__), 0);
}

TEST(GreyRegion, ConvertsColourWithEachFormulaExactly) {
    struct Case {
        uint8_t r, g, b, grey1000, grey1024;
    };
    // Only the last two colours tell the formulas apart, 42 against 43 and 48 against 49; the
    // first five would pass with the formulas exchanged. The seven entries also fix the region's
    // width, so adding one means widening the page, the region and the expected sizes.
    const Case cases[] = {{255, 255, 255, 255, 255}, {0, 0, 0, 0, 0},       {255, 0, 0, 76, 76},
                          {0, 255, 0, 150, 150},     {0, 0, 255, 29, 29},   {17, 34, 153, 42, 43},
                          {51, 17, 204, 48, 49}};
    Dib page(9, 3, 24, 0);
    for (size_t i = 0; i < std::size(cases); ++i) page.SetRgb(1 + static_cast<int>(i), 2, cases[i].r, cases[i].g, cases[i].b);
    for (const auto formula : {binarizer::GreyFormula::Grey1000, binarizer::GreyFormula::Grey1024}) {
        binarizer::GreyRegion grey;
        // A region with an offset: column 1 of row 2 becomes its first pixel.
        ASSERT_EQ(binarizer::BuildGreyRegion(&page.header, page.bits.data(), 1, 2, 7, 2, formula, grey), 0);
        EXPECT_EQ(grey.w, 7);
        EXPECT_EQ(grey.h, 1);
        EXPECT_EQ(grey.stride, 8);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(grey.px[i], formula == binarizer::GreyFormula::Grey1000 ? cases[i].grey1000 : cases[i].grey1024)
                << i;
        EXPECT_EQ(grey.px[7], 0);  // padding
        grey.Release();
    }
}

TEST(GreyRegion, ReadsAWholeGreyImageInPlaceAndCopiesASmallerRegion) {
    Dib page(6, 5, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) page.Grey(x, y) = static_cast<uint8_t>(10 * y + x);
    binarizer::GreyRegion grey;
    ASSERT_EQ(binarizer::BuildGreyRegion(&page.header, page.bits.data(), 0, 0, 5, 4, binarizer::GreyFormula::Grey1000,
                                         grey),
              0);
    // The region covers the whole 8-bit page, so px is the page's own memory and nothing needs
    // releasing before grey is used again.
    EXPECT_EQ(grey.px, page.bits.data());
    EXPECT_EQ(grey.owned, nullptr);
    ASSERT_EQ(binarizer::BuildGreyRegion(&page.header, page.bits.data(), 2, 1, 4, 3, binarizer::GreyFormula::Grey1000,
                                         grey),
              0);
    EXPECT_NE(grey.px, page.bits.data());
    EXPECT_EQ(grey.stride, 4);
    // Column 1 of row 2 in the region is column 3 of row 3 on the page: px[2 * 4 + 1] must be 10 *
    // 3 + 1 + 2 = 33.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(grey.px[y * 4 + x], 10 * (y + 1) + x + 2);
    grey.Release();
}

TEST(BinarizerExports, RefuseOtherDepthsAndRegionsOutsideTheImage) {
    for (const int depth : {1, 16, 32}) {
        // Allocated at 32 bits, so the buffer is large enough for each depth the header then
        // declares.
        Dib page(8, 8, 32, 0);
        page.header.biBitCount = static_cast<uint16_t>(depth);
        // A non-null marker that is only compared; with stride -1 it shows that a refused call
        // writes neither output.
        uint8_t* out = reinterpret_cast<uint8_t*>(&page);
        int stride = -1;
        EXPECT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 0, 8, &out, &stride, 0, 0, 7, 7), 1);
        EXPECT_EQ(out, reinterpret_cast<uint8_t*>(&page));
        EXPECT_EQ(stride, -1);
    }
    Dib page(8, 8, 8, 0);
    uint8_t* out = nullptr;
    int stride = 0;
    // The right edge is inclusive, so 8 lies one past the last column; the next call puts its left
    // edge, 3, beyond its right edge, 2.
    EXPECT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 0, 8, &out, &stride, 0, 0, 8, 7), 1);
    EXPECT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 0, 8, &out, &stride, 3, 0, 2, 7), 1);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
