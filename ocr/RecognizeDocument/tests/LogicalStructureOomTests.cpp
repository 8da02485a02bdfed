// The logical-structure tagging with each tracked allocation failing in
// turn (the stand-in cell tagging allocates through the same allocator):
// every failing run reports out of memory and leaves no tag information,
// and nothing leaks (the sanitizer's leak check).
#include <gtest/gtest.h>

#include "ocr/RecognizeDocument/LogicalStructure.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/RecognizeDocument/tests/TaggedPage.h"
#include "ocr/Ryouiki/tests/OomRuns.h"

namespace {

TEST(LogicalStructureOutOfMemory, EveryFailureIsReportedAndLeavesNoTagInformation) {
    ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
    TagSettings s{};
    s.first_limit = s.second_limit = -1;
    const long points = ryotest::EveryFailure([&](long n) {
        tagged_page::CellTaggingDouble::Reset();
        DocumentStructure* doc = tagged_page::MakePage();
        EXPECT_NE(doc, nullptr);
        auto* sentinel = reinterpret_cast<TagSet*>(&s);
        TagSet* tags = sentinel;
        uint32_t status = 0;
        const ryotest::Outcome r = ryotest::FailingTracked(n, [&] {
            status = recognize_logical_structure(1, &s, 0, doc, &tags, tagged_page::CellTaggingDouble::Tag);
            return status == 0;
        });
        if (status != 0) {
            EXPECT_EQ(status, 0x10001u) << n;
            EXPECT_FALSE(tagged_page::AnyTagInfo(doc)) << n;
            // Only a tag set that could not be allocated clears the slot.
            EXPECT_TRUE(tags == sentinel || tags == nullptr) << n;
            tags = nullptr;
        }
        free_document_structure(doc, tags);
        return r;
    });
    // The cell tagging's records, the texts' work arrays and the set.
    EXPECT_GE(points, 20);
}

}  // namespace
