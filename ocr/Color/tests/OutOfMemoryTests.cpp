// The out-of-memory paths of the conversions and of the document structure:
// this program runs beside a stand-in for the optional allocator library
// that fails one chosen allocation. Each step is run with its first,
// second, ... allocation failing until it runs through; each failing run
// must report its memory code and leak nothing (the leak checker of the
// sanitizer build).
#include "ocr/Color/ComponentClean.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/RegionBinarize.h"
#include "ocr/Color/StrokeEdge.h"
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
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

}  // namespace
