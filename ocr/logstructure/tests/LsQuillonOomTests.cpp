// The list-form assembly with each of its allocations failing in turn: no
// document and nothing left behind (the sanitizer's leak check), until a
// run with no failure gives the whole document.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/logstructure/ForQuillon.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// The loop below uses n as a zero-based index: the first n allocations succeed and the next one
// fails; -1 turns the failing off.
extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

TEST(QuillonOom, EveryFailedAllocationLeavesNoDocumentAndNothingBehind) {
    const plat::HMODULE library = plat::LoadLibraryA(plat::test::TreeFile(KORVANE_OCR_DIR "/tableocr.dll").c_str());
    ASSERT_NE(library, nullptr);
    // Two tables sharing a line, a character in a cell, two page text lines.
    std::vector<DocRuledLine> lines;
    const auto line = [&lines](uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
        DocRuledLine l{};
        l.box = {x1, y1, x2, y2};
        lines.push_back(l);
    };
    // The first two loops rule two cells, 100 to 400 and 400 to 700 across; the next two rule one
    // below them. Both grids draw y = 200 from 100 to 400, and 2 + 1 cells give the count of 3
    // checked at the end.
    for (uint16_t y : {100, 200}) line(100, y, 700, y);
    for (uint16_t x : {100, 400, 700}) line(x, 100, x, 200);
    for (uint16_t y : {200, 300}) line(100, y, 400, y);
    for (uint16_t x : {100, 400}) line(x, 200, x, 300);
    std::vector<DocChar> chars(4);
    const OcrBox boxes[4] = {{120, 120, 140, 160}, {800, 120, 820, 160}, {830, 120, 850, 160}, {800, 400, 820, 440}};
    for (int i = 0; i < 4; ++i) {
        chars[i].result[0] = static_cast<uint16_t>('A' + i);
        chars[i].box = chars[i].extent_box = boxes[i];
    }
    // Addresses are taken only once the vectors are full, since growth would move the records.
    std::vector<DocRuledLine*> lp;
    for (auto& l : lines) lp.push_back(&l);
    std::vector<DocChar*> cp;
    for (auto& c : chars) cp.push_back(&c);
    const uint16_t area[4] = {0, 0, 999, 999};
    long n = 0;
    for (;; ++n) {
        memctl_fail_at(n);
        DocumentStructure* d = for_quillon_impl::assemble_document(library, area, lp.data(), static_cast<int32_t>(lp.size()),
                                                                   cp.data(), static_cast<int32_t>(cp.size()));
        // Read before the failing is turned off. If a whole run makes 40 allocations, n = 0 to 39
        // each hit one, and at n = 40 the count of 40 shows that nothing failed.
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            ASSERT_NE(d, nullptr) << "without a failure";
            EXPECT_EQ(d->char_count, 4u);
            EXPECT_EQ(d->cell_count, 3u);
            free_document_structure(d, nullptr);
            break;
        }
        EXPECT_EQ(d, nullptr) << "allocation " << n << " failing";
        free_document_structure(d, nullptr);
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    // n is now the allocation count of the whole run; a counter that saw nothing would end the
    // loop at 0 and fail here.
    EXPECT_GT(n, 30);
    plat::FreeLibrary(library);
}

}  // namespace
