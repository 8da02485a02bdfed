// Area discrimination of a region on 1-bit pages drawn by code: unit sizes,
// separators, candidate areas, edge flags, and the drivers' lists.
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LabelRect DiscriminateBox(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.x1 = static_cast<uint16_t>(x1);
    r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2);
    r.y2 = static_cast<uint16_t>(y2);
    return r;
}

struct DiscriminatePage {
    int row_bytes, height;
    std::vector<uint8_t> bits;
    DiscriminatePage(int w, int h) : row_bytes((w + 31) / 32 * 4), height(h), bits(static_cast<size_t>(row_bytes) * h) {}
    void set(int x, int y) { bits[static_cast<size_t>(y) * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    void frame(int x1, int y1, int x2, int y2) {
        for (int x = x1; x <= x2; ++x) {
            set(x, y1);
            set(x, y2);
        }
        for (int y = y1; y <= y2; ++y) {
            set(x1, y);
            set(x2, y);
        }
    }
};

TEST(AreaCandidates, UnitFromResolutionAndMinimumExtent) {
    // 400 dpi: f = 583 < 700, so candidates need a mean extent of 3498.
    std::vector<LabelRect> blocks = {DiscriminateBox(0, 0, 3497, 3497), DiscriminateBox(0, 0, 3496, 3496)};
    AreaCandidate* c = nullptr;
    SeparatorSet seps{};
    EXPECT_EQ(ryoiki_area_candidates(blocks.data(), 2, 5000, 700, 600, &c, &seps, 400), 1);
    EXPECT_EQ(c[0].index, 0);
    OCR_FREE(c);
    // f >= unit and a histogram shorter than 6 units: nothing.
    EXPECT_EQ(ryoiki_area_candidates(blocks.data(), 2, 200, 100, 600, &c, &seps, 400), 0);
    OCR_FREE(c);
    EXPECT_EQ(seps.count, 0);
}

TEST(AreaCandidates, LongThinBlocksAreSeparators) {
    std::vector<LabelRect> blocks = {DiscriminateBox(100, 100, 2099, 119), DiscriminateBox(50, 300, 69, 2299), DiscriminateBox(0, 0, 299, 299),
                                     DiscriminateBox(0, 400, 200, 410)};
    AreaCandidate* c = nullptr;
    SeparatorSet seps{};
    // Unit 40 (the histogram length equals it): separators above 160 long
    // and thinner than 3 %, candidates from a mean extent of 240.
    EXPECT_EQ(ryoiki_area_candidates(blocks.data(), 4, 40, 40, 600, &c, &seps, 400), 1);
    EXPECT_EQ(c[0].index, 2);
    ASSERT_EQ(seps.count, 2);
    EXPECT_EQ(seps.entries[0].kind, 4);
    EXPECT_EQ(seps.entries[0].x2, 2099);
    EXPECT_EQ(seps.entries[1].kind, 5);
    EXPECT_EQ(blocks[0].x2, 100);  // collapsed
    EXPECT_EQ(blocks[0].y2, 100);
    EXPECT_EQ(blocks[3].x2, 200);  // 201 x 11 is 5 % thick: neither
    OCR_FREE(c);
    separator_set_release(&seps);
}

TEST(EdgeFlags, RuledSides) {
    DiscriminatePage page(256, 128);
    page.frame(16, 8, 215, 107);
    for (int x = 16; x <= 215; ++x) page.set(x, 150 - 100);  // a line inside: no flag
    int error = 0;
    EXPECT_EQ(ryoiki_edge_flags(page.bits.data(), page.row_bytes, 16, 8, 215, 107, &error), 4 + 8 + 1 + 2);
    EXPECT_EQ(error, 0);
    DiscriminatePage top(256, 128);
    for (int x = 16; x <= 215; ++x) top.set(x, 10);
    for (int y = 20; y < 100; y += 3)
        for (int x = 40; x < 200; x += 4) top.set(x, y);
    EXPECT_EQ(ryoiki_edge_flags(top.bits.data(), top.row_bytes, 16, 8, 215, 107, &error), 4);
}

struct Region {
    DiscriminatePage page{800, 800};
    std::vector<LabelRect> chars, blocks;
    Region() {
        // A framed box of 400 x 400 with character-sized boxes in it, and
        // forty character blocks beside it (dominant size about 40).
        page.frame(20, 20, 419, 419);
        for (int i = 0; i < 40; ++i) {
            const int x = 450 + (i % 8) * 42, y = 20 + (i / 8) * 50;
            chars.push_back(DiscriminateBox(x, y, x + 35, y + 39));
            blocks.push_back(DiscriminateBox(x, y, x + 35, y + 39));
            for (int k = 0; k < 36; ++k) page.set(x + k, y + 20);
        }
        blocks.push_back(DiscriminateBox(20, 20, 419, 419));
    }
};

TEST(Discriminate, WithoutFrameTestEveryCandidateIsOther) {
    Region r;
    AreaSet* set = area_set_new();
    SeparatorSet seps{};
    int dominant = 0;
    ASSERT_EQ(ryoiki_discriminate_ex(r.chars.data(), static_cast<uint16_t>(r.chars.size()), r.blocks.data(),
                                     static_cast<uint16_t>(r.blocks.size()), r.page.bits.data(), r.page.row_bytes,
                                     &seps, set, r.page.height, 400, &dominant, 0, 40),
              0);
    EXPECT_GE(dominant, 36);
    EXPECT_LE(dominant, 40);
    EXPECT_EQ(set->lists[0].count, 0);
    ASSERT_EQ(set->lists[1].count, 1);
    EXPECT_EQ(set->lists[1].kind, 1);
    EXPECT_EQ(set->lists[1].entries[0].index, 40);
    EXPECT_EQ(set->lists[1].entries[0].flags, 15);
    EXPECT_EQ(set->lists[4].count, 0);  // the frame is no photograph
    const LabelRect& cleared = r.blocks[40];
    EXPECT_EQ(cleared.x1 | cleared.y1 | cleared.x2 | cleared.y2, 0);
    area_set_free(set);
    separator_set_release(&seps);
}

TEST(Discriminate, FrameTestNeedsTheTableLibrary) {
    // The plain frame test runs the table extraction, which fails without
    // the table library loaded: its code comes back and the lists are
    // released.
    Region r;
    AreaSet* set = area_set_new();
    SeparatorSet seps{};
    int dominant = 0;
    EXPECT_EQ(ryoiki_discriminate(r.chars.data(), static_cast<uint16_t>(r.chars.size()), r.blocks.data(),
                                  static_cast<uint16_t>(r.blocks.size()), r.page.bits.data(), r.page.row_bytes, &seps,
                                  set, r.page.height, 400, &dominant),
              0x20010);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(set->lists[k].entries, nullptr);
    EXPECT_EQ(seps.entries, nullptr);
    area_set_free(set);
}

}  // namespace
