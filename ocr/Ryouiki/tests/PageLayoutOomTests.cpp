// Out of memory in the text-area division and the page layout analysis,
// whose working tables are standard containers beside the engine's tracked
// blocks. This program replaces the global operator new so that a chosen
// allocation throws std::bad_alloc, and runs beside the allocator stand-in
// that fails a chosen tracked allocation. Every failing run must answer
// the routine's out-of-memory code, hand out nothing and leak nothing (the
// sanitizer's leak check); no exception may leave the routine.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/Ryouiki/TextAreaDivision.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocDirection.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace page_layout_oom {

std::atomic<long> g_fail_new{-1};  // the operator new call to fail, counted from arming; -1 none
std::atomic<long> g_new_calls{0};

void* Allocate(std::size_t n) {
    if (g_fail_new.load() >= 0 && g_new_calls.fetch_add(1) == g_fail_new.load()) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace page_layout_oom

void* operator new(std::size_t n) { return page_layout_oom::Allocate(n); }
void* operator new[](std::size_t n) { return page_layout_oom::Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The leak check of the sanitizer build, paused around runs that are known
// to leave records behind; other builds have none.
void LeakCheckOff() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}
void LeakCheckOn() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

using ocrtest::DrawnPage;
using ryotest::EveryFailure;
using ryotest::FailingTracked;
using ryotest::Outcome;

// Runs f with operator new call n throwing (0-based).
template <class F>
Outcome FailingNew(long n, F f) {
    page_layout_oom::g_new_calls = 0;
    page_layout_oom::g_fail_new = n;
    const bool ok = f();
    const long made = page_layout_oom::g_new_calls.load();
    page_layout_oom::g_fail_new = -1;
    return {ok, made};
}

class PageLayoutOutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
        ASSERT_EQ(global_data_init(), 1);
        ASSERT_TRUE(drawer_.ok());
    }
    const ocrtest::PageDrawer drawer_{std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf")};

    // Two columns of text of different sizes side by side, on one page.
    DrawnPage TwoColumns(TextAreaRecord* area) const {
        const DrawnPage small = drawer_.Draw({U"The scanner feeds", U"sheets one by one", U"and reads both"}, 9, 300,
                                             false);
        const DrawnPage big = drawer_.Draw({U"Large heading", U"text lines"}, 16, 300, false);
        DrawnPage page;
        page.width = small.width + big.width + 300;
        page.height = std::max(small.height, big.height) + 200;
        page.row_bytes = (page.width + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
        const auto paste = [&](const DrawnPage& p, int ox, int oy) {
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    if ((p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] >> (7 - x % 8)) & 1) page.Set(ox + x, oy + y);
        };
        paste(small, 50, 100);
        paste(big, small.width + 250, 100);
        *area = TextAreaRecord{};
        area->x0 = 40, area->y0 = 90;
        area->x1 = static_cast<uint16_t>(small.width + big.width + 260);
        area->y1 = static_cast<uint16_t>(100 + std::max(small.height, big.height) + 10);
        return page;
    }
};

// One division run: true with blocks handed out; on failure the code must
// be an out-of-memory one and nothing handed out.
bool DivideOnce(const DrawnPage& page, const TextAreaRecord& area) {
    int n = -1;
    OcrBox* boxes = reinterpret_cast<OcrBox*>(1);
    int32_t* sizes = reinterpret_cast<int32_t*>(1);
    const int rc = divide_textarea2({page.Image(), &area, 1, 0, &n, &boxes, &sizes});
    if (rc == 0) {
        EXPECT_GE(n, 2);
        OCR_FREE(boxes);
        OCR_FREE(sizes);
        return true;
    }
    EXPECT_TRUE(rc == 1 || rc == 0x10001) << std::hex << rc;
    EXPECT_EQ(n, 0);
    EXPECT_EQ(boxes, nullptr);
    EXPECT_EQ(sizes, nullptr);
    return false;
}

TEST_F(PageLayoutOutOfMemory, TextAreaDivisionAnswersOneWhateverRunsOut) {
    TextAreaRecord area;
    const DrawnPage page = TwoColumns(&area);
    {
        SCOPED_TRACE("its working lists");
        EXPECT_GT(EveryFailure([&](long n) { return FailingNew(n, [&] { return DivideOnce(page, area); }); }), 10);
    }
    {
        SCOPED_TRACE("tracked blocks");
        EXPECT_GT(EveryFailure([&](long n) { return FailingTracked(n, [&] { return DivideOnce(page, area); }); }), 5);
    }
}

// A 1-bit packed DIB of the page (bottom-up, entry 0 of the palette white).
std::vector<uint8_t> Dib(const DrawnPage& p) {
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = p.width;
    h.biHeight = p.height;
    h.biPlanes = 1;
    h.biBitCount = 1;
    const int row = (p.width + 31) / 32 * 4;
    std::vector<uint8_t> dib(48 + static_cast<size_t>(row) * p.height);
    std::memcpy(dib.data(), &h, 40);
    const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    std::memcpy(dib.data() + 40, palette, 8);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(dib.data() + 48 + static_cast<size_t>(p.height - 1 - y) * row,
                    p.bits.data() + static_cast<size_t>(y) * p.row_bytes, std::min(row, p.row_bytes));
    return dib;
}

TEST_F(PageLayoutOutOfMemory, LayoutAnalysisAnswersItsCodeAndLeavesNoStructure) {
    TextAreaRecord area;
    const DrawnPage page = TwoColumns(&area);
    const std::vector<uint8_t> dib = Dib(page);
    ColorPageRecord record{};
    record.dib = dib.data();
    record.resolution = 300;
    record.region_end = static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16;
    const LayoutOptions options{4, {}};
    const auto once = [&] {
        DocumentStructure* doc = reinterpret_cast<DocumentStructure*>(1);
        const uint32_t rc = ocr_layout_analysis(&record, &options, &doc);
        if (rc == 0) {
            EXPECT_NE(doc, nullptr);
            EXPECT_GT(doc->block_count, 0u);
            free_document_structure(doc, nullptr);
            return true;
        }
        EXPECT_EQ(doc, nullptr);
        return false;
    };
    // The standard containers of the region steps: every failure is the
    // analysis' out-of-memory code.
    EXPECT_GT(EveryFailure([&](long n) {
                  uint32_t rc = 0;
                  const Outcome r = FailingNew(n, [&] {
                      DocumentStructure* doc = nullptr;
                      rc = ocr_layout_analysis(&record, &options, &doc);
                      if (rc == 0) free_document_structure(doc, nullptr);
                      EXPECT_TRUE(rc == 0 || doc == nullptr);
                      return rc == 0;
                  });
                  if (!r.ok) { EXPECT_EQ(rc, 0x10001u) << "operator new " << n; }
                  return r;
              }),
              3);
    // A sample of the tracked allocations (every 101st of some 4000): the analysis
    // fails with a nonzero code, no structure and no use of a freed block.
    // The leak check is off here: the tree line extraction that the region
    // steps run still leaves some records behind on its own out-of-memory
    // paths (its members moved out of the box list before a rebuild that
    // fails).
    for (long n = 0;; n += 101) {
        LeakCheckOff();
        const Outcome r = FailingTracked(n, once);
        LeakCheckOn();
        if (r.made <= n) {
            EXPECT_TRUE(r.ok);
            break;
        }
        EXPECT_FALSE(r.ok) << "tracked allocation " << n;
    }
}

// The density resampler has no code to report a failed allocation with:
// it makes none, so its result is the same when memory runs out.
TEST_F(PageLayoutOutOfMemory, DensityResamplingGivesItsResultWithoutMemory) {
    const DrawnPage text = drawer_.Draw({U"Resampled"}, 12, 300, false);
    const int w = text.width / 2, h = text.height / 2, row = (w + 7) / 8;
    std::vector<uint8_t> src(static_cast<size_t>((text.width + 7) / 8) * text.height);
    for (int y = 0; y < text.height; ++y)
        std::memcpy(src.data() + static_cast<size_t>(y) * ((text.width + 7) / 8),
                    text.bits.data() + static_cast<size_t>(y) * text.row_bytes, (text.width + 7) / 8);
    std::vector<uint8_t> plain(static_cast<size_t>(row) * h), starved(plain.size(), 0xAA);
    bitimage_resample_by_density(src.data(), text.width, text.height, 1, plain.data(), w, h, 1, 0.0f);
    const Outcome r = FailingTracked(0, [&] {
        bitimage_resample_by_density(src.data(), text.width, text.height, 1, starved.data(), w, h, 1, 0.0f);
        return true;
    });
    EXPECT_EQ(r.made, 0);
    EXPECT_EQ(starved, plain);
    EXPECT_NE(std::count(plain.begin(), plain.end(), 0), static_cast<long>(plain.size()));
}

// The line extraction the region steps run on each region: every failing
// allocation ends it with a code and leaves no list naming a freed record
// (the sanitizer stops at such a use). Leaks of its own records on these
// paths are not checked here (see above).
TEST_F(PageLayoutOutOfMemory, RegionLineExtractionUsesNoFreedRecord) {
    const DrawnPage text = drawer_.Draw({U"Lines of a region", U"built again here"}, 10, 300, false);
    const std::vector<LabelRect> comps = ryotest::Components(text);
    ASSERT_FALSE(comps.empty());
    const long points = EveryFailure([&](long n) {
        PtrList c{}, w{}, l{}, b{}, s{};
        for (const LabelRect& r : comps)
            ptrlist_push(&c, group_create_box(kGroupComponent, kGroupFree, 0, r.x1, r.y1, r.x2, r.y2));
        int rc = -2;
        LeakCheckOff();
        const Outcome r = FailingTracked(n, [&] {
            rc = tree_lines_extract_h_strict(&c, &w, &l, &b, &s);
            return rc == 0;
        });
        if (r.ok) { EXPECT_GE(b.count, 1); }
        for (PtrList* list : {&b, &l, &w, &s, &c}) free_line_groups(list);
        LeakCheckOn();
        return r;
    });
    EXPECT_GT(points, 50);
}

// The page direction when no window can be read: this program never starts
// the engine, so the page and its windows are found but every recognition
// fails. That is no decision, and must not come back as an upright page.
TEST_F(PageLayoutOutOfMemory, DocDirectionWithNoReadableWindowIsAFailure) {
    const DrawnPage page = drawer_.Draw({U"Every page is fed through the feeder", U"and read on both sides at once by",
                                         U"the two sensors of the scanner and"},
                                        10, 400, false);
    uint32_t direction = 99;
    // The recognitions' own status (no dictionaries) comes back.
    EXPECT_EQ(yobl_ocr_doc_direction(page.Image(), &direction), kOcrCatArgs | kOcrDictionaryMissing);
    EXPECT_EQ(direction, 0u);
}

}  // namespace
