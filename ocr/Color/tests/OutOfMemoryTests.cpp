// The out-of-memory paths of the conversions and of the document structure:
// this program runs beside a stand-in for the optional allocator library
// that fails one chosen allocation. Each step is run with its first,
// second, ... allocation failing until it runs through; each failing run
// must report its memory code and leak nothing (the leak checker of the
// sanitizer build).
#include "ocr/Color/Clique.h"
#include "ocr/Color/ComponentClean.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/RegionBinarize.h"
#include "ocr/Color/StrokeEdge.h"
#include "ocr/Color/TextImage.h"
#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" void memctl_double_fail_at(long n);
extern "C" long memctl_double_allocations();

namespace {

// Runs `call` with allocation n failing for n = 0, 1, ... until a run makes
// no more than n allocations; that run must succeed, the others give one of
// the codes. Returns the number of failure points met.
template <class Call>
long EveryFailure(Call call, std::initializer_list<uint32_t> codes) {
    for (long n = 0;; ++n) {
        memctl_double_fail_at(n);
        const uint32_t rc = call();
        const long made = memctl_double_allocations();
        memctl_double_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(rc, 0u) << "without a failure";
            return n;
        }
        bool known = false;
        for (uint32_t c : codes) known = known || rc == c;
        EXPECT_TRUE(known) << "allocation " << n << " failing gave " << std::hex << rc;
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

testpage::Grey Page() {
    testpage::Grey page(220, 60, 4, 230);
    EXPECT_TRUE(testpage::DrawText(page, "Mem 7", 12, 200, 5, 40, 20));
    page.fill(5, 50, 210, 51, 30);
    return page;
}

TEST(ConversionsOutOfMemory, EveryStepReportsAndReleases) {
    const testpage::Grey page = Page();
    TextImgPara p{};
    uint32_t tw, th, size;
    yobl_ocr_ExtractTextPara(200, page.width, page.height, &p, &tw, &th, &size);
    std::vector<uint8_t> text(size);
    EXPECT_GT(EveryFailure(
                  [&] {
                      return yobl_ocr_GrayToTextImg(page.pixels.data(), page.width, page.height, 0x10, p,
                                                    text.data());
                  },
                  {0x60001u, 0x10001u}),
              10);
    std::vector<uint8_t> grey(static_cast<size_t>(page.width) * page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) grey[static_cast<size_t>(y) * page.width + x] = page.at(x, y);
    EXPECT_GT(EveryFailure(
                  [&] {
                      uint8_t* image = nullptr;
                      LabelRect* rects = nullptr;
                      uint16_t n = 0;
                      const int rc = stroke_edge_pair_plain(grey.data(), grey.data(), page.width, page.height, &image,
                                                            &rects, &n, 0x10, 1);
                      if (rc) {
                          EXPECT_EQ(image, nullptr);
                      }
                      OCR_FREE(image);
                      OCR_FREE(rects);
                      return static_cast<uint32_t>(rc);
                  },
                  {1u}),
              5);
    BinImgPara bp{};
    yobl_ocr_GrayToBinImgPara(150, page.width, page.height, &bp, &tw, &th, &size);
    std::vector<uint8_t> bin(size);
    EveryFailure(
        [&] {
            return yobl_ocr_GrayToBinImg(page.pixels.data(), page.width, page.height, bp.global_weight, bp.scale,
                                         bp.window, bp.local_weight, bin.data());
        },
        {0x60001u});
}

TEST(DocumentStructureOutOfMemory, BuildingFailsCleanly) {
    for (long n = 0; n < 20; ++n) {
        // A root with one block of one character.
        auto* root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        auto* block = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        auto* ch = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        block->node = root;
        block->chars = static_cast<DocChar**>(OCR_CALLOC(1, sizeof(DocChar*)));
        block->chars[0] = ch;
        block->char_count = 1;
        root->blocks = static_cast<DocBlock**>(OCR_CALLOC(1, sizeof(DocBlock*)));
        root->blocks[0] = block;
        root->block_count = 1;
        memctl_double_fail_at(n);
        DocumentStructure* doc = build_document_structure(root, 2, nullptr);
        const long made = memctl_double_allocations();
        memctl_double_fail_at(-1);
        if (doc) {
            EXPECT_LE(made, n);
            free_document_structure(doc, nullptr);
            return;
        }
        EXPECT_EQ(root->box.x2, 0);  // not scaled: the tree is the caller's as it was
        free_layout_tree(nullptr, root);
    }
    ADD_FAILURE() << "no end";
}

TEST(FigureToolsOutOfMemory, EveryStepReportsAndTheSweepReleases) {
    // The figure code leaves what it made on the thread's texture list when
    // memory runs out; the sweep after each run frees it.
    ASSERT_EQ(global_data_init(), 1);
    ASSERT_NE(global_data_get(), nullptr);
    const uint32_t no_memory = kTextureToolsNoMemory;
    const auto figure = [](auto step) {
        figure_texture_reset();
        const auto rc = static_cast<uint32_t>(step());
        figure_texture_free();
        return rc;
    };
    // The clique search of a pentagon with one chord.
    const int n = 5;
    std::vector<int32_t> m(n * n, 0);
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 2}}) m[a * n + b] = m[b * n + a] = 1;
    EXPECT_GT(EveryFailure(
                  [&] {
                      return figure([&] {
                          int count = 0;
                          int32_t** list = nullptr;
                          return clique_enumerate(n, m.data(), &count, &list);
                      });
                  },
                  {no_memory}),
              5);
    // Pixel lists, rings and empty rings of two components, and the erosion.
    std::vector<uint16_t> map(12 * 6, 0);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) map[y * 12 + x] = 1;
    for (int x = 7; x <= 10; ++x) map[2 * 12 + x] = 2;
    LabelRect list[3] = {{}, {1, 1, 1, 4, 4, 0, 16}, {2, 7, 2, 10, 2, 0, 4}};
    EXPECT_GT(EveryFailure(
                  [&] {
                      return figure([&] {
                          ComponentPixels* pixels = nullptr;
                          RingSet* rings = nullptr;
                          RingSet* empty = nullptr;
                          uint8_t* eroded = nullptr;
                          const std::vector<uint8_t> cut(2 * 6, 0xFF);
                          int rc = components_pixel_lists(12, map.data(), list, 2, &pixels);
                          if (!rc) rc = components_ring_sets(12, map.data(), list, 2, &rings);
                          if (!rc) rc = components_empty_ring_sets(2, &empty);
                          if (!rc) rc = bits_erode_cross(cut.data(), 0, 0, 11, 5, 1, &eroded);
                          return rc;
                      });
                  },
                  {no_memory}),
              5);
}

}  // namespace
