// The tools' out-of-memory paths: this program runs beside a stand-in for
// the optional allocator library that fails one chosen allocation. Every
// tool is run with its first, second, ... allocation failing until it runs
// through; each failing run must report 1, leave its outputs as the tool
// promises and leak nothing (the leak checker of the sanitizer build).
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BandMembership.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/Collection.h"
#include "ocr/base/tools/ColorPalette.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/RectMerge.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/tools/TextLines.h"
#include "ocr/base/tools/tests/TestImages.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Chooses the allocation to fail, counted from 0; the tests pass -1 to switch failing off.
extern "C" void memctl_double_fail_at(long n);
// Must include the failed allocation in its count, and count from the last call of
// memctl_double_fail_at; EveryFailure depends on both.
extern "C" long memctl_double_allocations();

namespace {

using ocrtest::BitImage;

// Runs `call` with allocation n failing for n = 0, 1, ... until a run makes
// no more than n allocations (so nothing failed); that run must succeed.
// Returns the number of failure points met.
template <class Call>
long EveryFailure(Call call) {
    // With a call that needs three allocations, runs 0, 1 and 2 each fail and must return 1. Run 3
    // makes three allocations, which is no more than n, so it must return 0, and the result is 3.
    for (long n = 0;; ++n) {
        memctl_double_fail_at(n);
        const int rc = call();
        const long made = memctl_double_allocations();
        // Switched off before anything else runs, so that set-up for the next run cannot hit the
        // failure. The count has to be read first, while it still belongs to this call.
        memctl_double_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(rc, 0) << "without a failure";
            return n;
        }
        EXPECT_EQ(rc, 1) << "allocation " << n << " failing";
        // Stops a tool that keeps allocating however late the failure comes; the loop has no other
        // bound.
        if (n > 10000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program"; }
};

// The fixed seed gives the same page each time. Every fifth row stays empty, which cuts the page
// into strips of four rows; elsewhere about one pixel in three is set.
BitImage RandomPage(int w, int h, unsigned seed) {
    BitImage img(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        if (y % 5)
            for (int x = 0; x < w; ++x)
                if (rng() % 3 == 0) img.Set(x, y);
    return img;
}

TEST_F(OutOfMemory, LabellingFreesEverythingAndClearsItsOutputs) {
    const BitImage img = RandomPage(70, 40, 3);
    // At least four failure points are required, so the test cannot pass just because the tool
    // made no tracked allocation.
    EXPECT_GT(EveryFailure([&] {
                  LabelRect* rects = nullptr;
                  // Starting at -1 makes the 0 expected after a failure prove that the tool wrote
                  // the count.
                  int32_t count = -1, bands = -1;
                  int32_t* index = nullptr;
                  const int rc = clabel_label_all(&rects, &count, img.data(), img.w, img.h, img.stride, &bands, &index, nullptr);
                  if (rc != 0) {
                      EXPECT_EQ(rects, nullptr);
                      EXPECT_EQ(index, nullptr);
                      EXPECT_EQ(count, 0);
                      return rc;
                  }
                  tracked_free(rects, "test", __LINE__);
                  tracked_free(index, "test", __LINE__);
                  return rc;
              }),
              3);
    EveryFailure([&] {
        // This form writes its boxes into the caller's array, with count going in as the array's
        // size. Only the index is handed out.
        std::vector<LabelRect> caller(2000);
        uint16_t count = 2000;
        int32_t bands = -1;
        int32_t* index = nullptr;
        const int rc = clabel_label_into(img.data(), img.w, img.h, img.stride, &count, caller.data(), &bands, &index, nullptr);
        // The index is not freed after a failure, so one left allocated would show up as a leak.
        if (rc == 0) tracked_free(index, "test", __LINE__);
        return rc;
    });
    // Both map-producing forms take the same arguments and must keep the same promise: on failure,
    // three null pointers and a zero count.
    for (const bool painted : {false, true})
        EveryFailure([&] {
            LabelRect* rects = nullptr;
            uint16_t count = 9;
            int32_t bands = -1;
            int32_t* index = nullptr;
            uint16_t* map = nullptr;
            const int rc = painted ? clabel_label_with_map(&rects, &count, img.data(), img.w, img.h, img.stride, &bands,
                                                           &index, nullptr, &map, 0)
                                   : clabel_label(&rects, &count, img.data(), img.w, img.h, img.stride, &bands, &index,
                                                  nullptr, &map, 0);
            if (rc != 0) {
                EXPECT_EQ(rects, nullptr);
                EXPECT_EQ(index, nullptr);
                EXPECT_EQ(map, nullptr);
                EXPECT_EQ(count, 0);
                return rc;
            }
            tracked_free(rects, "test", __LINE__);
            tracked_free(index, "test", __LINE__);
            tracked_free(map, "test", __LINE__);
            return rc;
        });
    // Keeping the largest of too many components allocates its own tables.
    BitImage many(600, 495);
    // Draws 32787 separate two-pixel dashes, 200 to a row. A step of 3 leaves one empty column and
    // two empty rows between them, so none touch. The last dash lies at y 489, inside the 495
    // rows.
    for (int i = 0; i < 0x7FFF + 20; ++i) many.Fill((i % 200) * 3, (i / 200) * 3, (i % 200) * 3 + 1, (i / 200) * 3);
    EveryFailure([&] {
        LabelRect* rects = nullptr;
        uint16_t count = 0;
        int32_t bands = -1;
        int32_t* index = nullptr;
        const int rc = clabel_label_window(&rects, &count, many.data(), many.w, many.h, many.stride, &bands, &index, nullptr);
        if (rc == 0) {
            // Twenty components more than this were drawn, so the limit really cut some off.
            EXPECT_EQ(count, 0x7FFF);
            tracked_free(rects, "test", __LINE__);
            tracked_free(index, "test", __LINE__);
        }
        return rc;
    });
}

TEST_F(OutOfMemory, GridHistogramsAndMergesReportIt) {
    std::vector<LabelRect> boxes;
    // Widths vary with i % 3, so both situations occur: box 0 ends at x 20, before box 1 starts at
    // 25, while box 1 ends at x 50, where box 2 starts, and their y ranges overlap.
    for (int i = 0; i < 30; ++i)
        boxes.push_back(LabelRect{static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i * 25), static_cast<uint16_t>(i * 7 % 40),
                                  static_cast<uint16_t>(i * 25 + 20 + i % 3 * 5), static_cast<uint16_t>(i * 7 % 40 + 20), 0, 0});
    std::vector<BoxNeighbours> records(boxes.size());
    EXPECT_GT(EveryFailure([&] { return neighbours_build_grid(boxes.data(), 30, records.data(), 0, 800, 600); }), 1);

    EveryFailure([&] {
        uint16_t* h = nullptr;
        uint16_t largest = 0, peak = 0;
        const int rc = size_histogram_rects_min8(boxes.data(), 30, &h, &largest, &peak, kHistogramHeights);
        if (rc == 0) tracked_free(h, "test", __LINE__);
        return rc;
    });
    // Entries 11, 12 and 13 hold 2, 5 and 3. The call below passes 13, the last index, and 5, the
    // highest count.
    const uint16_t counts[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 3};
    EveryFailure([&] {
        uint16_t lower = 0, upper = 0;
        // The return value is the size, so failure is reported through this variable. If it were
        // left at -1, EveryFailure would reject it as neither 0 nor 1.
        int error = -1;
        const uint16_t size = histogram_dominant_size(counts, 13, 5, &lower, &upper, &error);
        if (error) {
            EXPECT_EQ(size, 0);
        }
        return error;
    });
    EveryFailure([&] {
        std::vector<LabelRect> out(boxes.size());
        uint16_t n = 0;
        return merge_touching_rects(boxes.data(), 30, out.data(), &n);
    });
    EveryFailure([&] {
        std::vector<uint16_t*> first(30), second(30);
        std::vector<uint16_t> fc(30), sc(30);
        const int rc = rect_band_membership(boxes.data(), 30, 800, 100, 10, first.data(), fc.data(), second.data(), sc.data());
        // A failure can come after some lists were already made. Those must be released and their
        // entries be null again, for all thirty boxes in both arrays.
        for (int i = 0; i < 30; ++i) {
            if (rc != 0) {
                EXPECT_EQ(first[i], nullptr);
                EXPECT_EQ(second[i], nullptr);
            }
            tracked_free(first[i], "test", __LINE__);
            tracked_free(second[i], "test", __LINE__);
        }
        return rc;
    });
}

TEST_F(OutOfMemory, LineToolsLeaveTheCallersLinesAsTheyWere) {
    std::vector<LabelRect> boxes;
    std::vector<BoxNeighbours> records;
    for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 5; ++c) {
            boxes.push_back(LabelRect{1, static_cast<uint16_t>(c * 30), static_cast<uint16_t>(line * 40),
                                      static_cast<uint16_t>(c * 30 + 19), static_cast<uint16_t>(line * 40 + 24), 0, 0});
            BoxNeighbours r{};
            // Here index carries the number of the line a box belongs to, which is how the fill
            // tool sorts twenty boxes into four lines of five.
            r.index = static_cast<uint16_t>(line);
            records.push_back(r);
        }
    const uint16_t numbers[] = {0, 1, 2, 3};
    auto fill = [&](TextLineNode* nodes) {
        return tools_fill_line_chars(records.data(), boxes.data(), static_cast<uint16_t>(boxes.size()), numbers, 4, nodes, 1);
    };
    // Exactly four failure points: one character array for each line.
    EXPECT_EQ(EveryFailure([&] {
                  TextLineNode nodes[4] = {};
                  const int rc = fill(nodes);
                  for (auto& n : nodes) {
                      // If the third array fails, the first two must be released and their
                      // pointers cleared as well.
                      if (rc != 0) {
                          EXPECT_EQ(n.chars, nullptr);
                      }
                      tracked_free(n.chars, "test", __LINE__);
                  }
                  return rc;
              }),
              4);

    // A tracked line array with its character arrays, freed after each run.
    auto make = [&] {
        // Tracked like the character arrays, because two of the tools below take the address of
        // the array pointer and may replace the array.
        auto* lines = static_cast<TextLineNode*>(tracked_calloc(4, sizeof(TextLineNode), "test", __LINE__));
        EXPECT_EQ(fill(lines), 0);
        return lines;
    };
    auto release = [](TextLineNode* lines, int count) {
        for (int i = 0; i < count; ++i) tracked_free(lines[i].chars, "test", __LINE__);
        tracked_free(lines, "test", __LINE__);
    };
    // After a failure the caller must still own the same line array and the same characters, so
    // that release can free them.
    auto unchanged = [](TextLineNode* lines, TextLineNode* before, const CharBoxNode* chars0) {
        EXPECT_EQ(lines, before);
        EXPECT_EQ(lines[0].chars, chars0);
        EXPECT_EQ(lines[0].charCount, 5);
    };
    for (int tool = 0; tool < 3; ++tool) {
        SCOPED_TRACE(tool);
        long points = 0;
        // EveryFailure does not fit here: each run builds fresh tracked lines first, and those
        // allocations must neither fail nor be counted. So the failure is armed only after make
        // and switched off before release.
        for (long n = 0;; ++n) {
            TextLineNode* lines = make();
            TextLineNode* before = lines;
            const CharBoxNode* chars0 = lines[0].chars;
            int32_t count = 4;
            memctl_double_fail_at(n);
            int rc = 0;
            if (tool == 0) rc = filter_lines_both_extents(&lines, &count, 20);
            if (tool == 1) rc = tools_merge_lines(&lines, 4, 1);
            if (tool == 2) rc = merge_overlapping_rects(&lines[0]);
            const long made = memctl_double_allocations();
            memctl_double_fail_at(-1);
            if (made <= n) {
                EXPECT_EQ(rc, 0);
                // After success, lines and count are whatever the tool left, which may differ from
                // what make returned.
                release(lines, count);
                break;
            }
            EXPECT_EQ(rc, 1);
            unchanged(lines, before, chars0);
            release(lines, count);
            ++points;
        }
        // Without this a tool that allocates nothing would pass with no failure tried.
        EXPECT_GT(points, 0);
    }
}

// Collections and palettes answer 1 for success and 0 without memory; the
// runs below turn that into the 0 / 1 that EveryFailure expects.
TEST_F(OutOfMemory, CollectionsAndPalettesKeepTheirStateWithoutMemory) {
    Collection c;
    collection_init(&c, sizeof(int32_t));
    // Twenty items fill the storage exactly, as the capacity check below confirms. One more item
    // must therefore allocate, and failing allocation 0 hits that growth.
    for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(collection_append(&c, &i), 1);
    const void* storage = c.data;
    for (int insert = 0; insert < 2; ++insert) {
        memctl_double_fail_at(0);
        const int32_t v = 99;
        EXPECT_EQ(insert ? collection_insert_at(&c, 3, &v) : collection_append(&c, &v), 0);
        memctl_double_fail_at(-1);
        EXPECT_EQ(c.data, storage);
        EXPECT_EQ(c.count, 20);
        EXPECT_EQ(c.capacity, 20);
        // A failed insert at position 3 must not have moved the later items already, so item 3
        // still reads 3.
        EXPECT_EQ(*static_cast<int32_t*>(collection_get(&c, 3)), 3);
    }
    collection_free(&c);

    const ColorEntry base[3] = {{1, 1, 1, 0, {0, 0, 0}, 1.0f}, {2, 2, 2, 0, {0, 0, 0}, 1.0f}, {3, 3, 3, 0, {0, 0, 0}, 1.0f}};
    EXPECT_GT(EveryFailure([&] {
                  ColorPalette p;
                  const int ok = color_palette_init(&p, 0, 3, base);
                  if (ok) {
                      color_palette_free(&p);
                  } else {
                      // The palette is not freed on this path, so init must itself release
                      // whatever it had allocated before the failure.
                      EXPECT_EQ(p.clusters, nullptr);
                  }
                  return ok ? 0 : 1;
              }),
              3);

    ColorPalette p;
    ASSERT_EQ(color_palette_init(&p, 0, 3, base), 1);
    ColorSlot first{};
    // 2,2,2 equals the second base colour, so this slot joins cluster 1 and stays there during the
    // runs below.
    ASSERT_EQ(color_clusters_add_rgb(&p, &first, 2, 2, 2), 1);
    // A new cluster (entry, cluster, members, cluster array) and a member
    // array grown for an existing one: each failure leaves the palette and
    // the slot as they were.
    for (int rgb : {9, 2}) {
        EveryFailure([&] {
            ColorSlot slot{};
            // A recognisable value, so a slot written to before the failure is noticed.
            slot.index = 77;
            // Read anew in each run, because the successful run for 9 changes the palette before
            // the runs for 2 begin.
            const uint32_t clusters = p.clusterCount, members = p.clusters[1]->memberCount;
            const int ok = color_clusters_add_rgb(&p, &slot, static_cast<uint8_t>(rgb), 2, 2);
            if (!ok) {
                EXPECT_EQ(slot.color, nullptr);
                EXPECT_EQ(slot.index, 77u);
                EXPECT_EQ(p.clusterCount, clusters);
                EXPECT_EQ(p.clusters[1]->memberCount, members);
            } else {
                // Takes the colour out again after success, so that the slot, a local of this run,
                // does not stay linked in the palette.
                color_clusters_unlink_color(&p, &slot);
            }
            return ok ? 0 : 1;
        });
    }
    EveryFailure([&] {
        ColorEntry** table = nullptr;
        // Starts at a wrong value, so the 0 expected after a failure shows that the tool cleared
        // it.
        uint32_t n = 5;
        const int ok = color_palette_list_entries(&p, &table, &n);
        if (ok) {
            EXPECT_EQ(n, 3u);  // the cluster of 9,2,2 lost its only member
            // Only the table of pointers is freed here; the entries it points to are left to the
            // palette.
            tracked_free(table, "test", __LINE__);
            for (uint32_t k = 0; k < p.clusterCount; ++k) p.clusters[k]->handedOut = 0;
        } else {
            EXPECT_EQ(table, nullptr);
            EXPECT_EQ(n, 0u);
        }
        return ok ? 0 : 1;
    });
    color_palette_free(&p);
}

}  // namespace
