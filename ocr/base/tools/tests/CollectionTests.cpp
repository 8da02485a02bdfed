/*
 * Exercises the byte-copying collection and the colour palette through their C-style functions,
 * checking results and raw fields side by side. The collection tests store small fixed-size
 * records and read them back as key lists, so one comparison covers both order and content. The
 * palette tests attach slots to colour clusters, detach or move some, then list the colours still
 * in use. Ownership is part of what is tested: listed entries outlive the palette, so the test
 * frees them itself with the tracked allocator.
 */
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Collection.h"
#include "ocr/base/tools/ColorPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Item {
    int32_t key;
    int16_t tag;
    int16_t pad;  // zero, so byte comparison sees only key and tag
};

// Sets pad explicitly, because searches compare whole elements and a stray byte there would make
// equal keys differ.
Item It(int32_t key, int16_t tag = 0) { return Item{key, tag, 0}; }

// Reads through collection_get in index order, so a comparison with a literal list checks the
// order as well as the values.
std::vector<int32_t> Keys(const Collection& c) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < c.count; ++i) keys.push_back(static_cast<const Item*>(collection_get(&c, i))->key);
    return keys;
}

TEST(Collection, GrowsInStepsOfTwentyAndKeepsItsElements) {
    Collection c;
    collection_init(&c, sizeof(Item));
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.elementSize, sizeof(Item));
    EXPECT_EQ(c.capacity, 0);
    // The cast to a const reference gives the temporary an address. It lives only until the end of
    // the full expression, so the collection has to copy the bytes during the call.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(collection_append(&c, &(const Item&)It(i)), 1);
    EXPECT_EQ(c.count, 20);
    EXPECT_EQ(c.capacity, 20);
    const void* first = c.data;
    // The 21st element meets a full block of 20, which forces a move to a larger one.
    ASSERT_EQ(collection_append(&c, &(const Item&)It(20)), 1);
    EXPECT_EQ(c.capacity, 40);
    EXPECT_NE(c.data, first);
    EXPECT_EQ(Keys(c).size(), 21u);
    EXPECT_EQ(Keys(c)[20], 20);
    // The new room is zero-filled.
    EXPECT_EQ(static_cast<const Item*>(c.data)[39].key, 0);
    // Room that is there is not made again; more than there is grows by the
    // need rounded up to 20.
    EXPECT_EQ(collection_reserve(&c, 19), 1);
    // 21 elements plus 19 more make exactly 40, so the capacity already suffices.
    EXPECT_EQ(c.capacity, 40);
    // 21 + 25 = 46 exceeds 40. The request of 25 is rounded up to 40 and added to the capacity,
    // giving 80, not the 60 that rounding the total of 46 would give.
    EXPECT_EQ(collection_reserve(&c, 25), 1);
    EXPECT_EQ(c.capacity, 80);
    EXPECT_EQ(c.count, 21);
    collection_free(&c);
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.capacity, 0);
    EXPECT_EQ(c.elementSize, sizeof(Item));

    // From an empty collection the same request gives 0 + 40, and reserving leaves the count at 0.
    collection_init(&c, sizeof(Item));
    ASSERT_EQ(collection_reserve(&c, 25), 1);
    EXPECT_EQ(c.capacity, 40);
    EXPECT_EQ(c.count, 0);
    collection_free(&c);
}

TEST(Collection, InsertRemoveGetAndSearch) {
    Collection c;
    collection_init(&c, sizeof(Item));
    for (int k : {10, 20, 30}) ASSERT_EQ(collection_append(&c, &(const Item&)It(k)), 1);
    ASSERT_EQ(collection_insert_at(&c, 1, &(const Item&)It(15)), 1);
    ASSERT_EQ(collection_insert_at(&c, 0, &(const Item&)It(5)), 1);
    ASSERT_EQ(collection_insert_at(&c, 99, &(const Item&)It(40)), 1);  // beyond the count: appended
    ASSERT_EQ(collection_insert_at(&c, 6, &(const Item&)It(50)), 1);   // at the count: appended
    EXPECT_EQ(Keys(c), (std::vector<int32_t>{5, 10, 15, 20, 30, 40, 50}));

    // Seven elements are stored, so 7 is the first index past the end.
    EXPECT_EQ(collection_get(&c, 7), nullptr);
    EXPECT_EQ(collection_get(&c, -1), nullptr);
    EXPECT_EQ(static_cast<const Item*>(collection_get(&c, 6))->key, 50);

    EXPECT_EQ(collection_contains(&c, &(const Item&)It(20)), 1);
    EXPECT_EQ(collection_contains(&c, &(const Item&)It(20, 1)), 0);  // every byte counts
    collection_remove_value(&c, &(const Item&)It(20));
    collection_remove_value(&c, &(const Item&)It(21));  // absent: nothing
    collection_remove_at(&c, 0);
    // After the two removals above, 10, 15, 30, 40, 50 remain. This drops the 50 and leaves four
    // elements, which puts the same index outside on the next call.
    collection_remove_at(&c, 4);  // the last
    collection_remove_at(&c, 4);  // outside: nothing
    collection_remove_at(&c, -1);
    EXPECT_EQ(Keys(c), (std::vector<int32_t>{10, 15, 30, 40}));

    // Clearing resets the count but keeps the block, unlike collection_free, which also gives up
    // the storage.
    collection_clear(&c);
    EXPECT_EQ(c.count, 0);
    EXPECT_NE(c.data, nullptr);
    EXPECT_EQ(c.capacity, 20);
    ASSERT_EQ(collection_append(&c, &(const Item&)It(7)), 1);
    collection_remove_at(&c, 0);  // the only element
    EXPECT_EQ(c.count, 0);
    EXPECT_NE(c.data, nullptr);
    collection_free(&c);
}

TEST(Collection, AnElementOfItsOwnSurvivesTheGrowth) {
    Collection c;
    collection_init(&c, sizeof(Item));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(collection_append(&c, &(const Item&)It(i)), 1);
    // Full: both calls move the storage while the element comes from it.
    ASSERT_EQ(collection_append(&c, collection_get(&c, 3)), 1);
    for (int i = 21; i < 40; ++i) ASSERT_EQ(collection_append(&c, &(const Item&)It(i)), 1);
    // The collection holds 40 of 40 here, so this insertion grows it too. Key 5 lands at index 1
    // and everything from key 1 on shifts up by one.
    ASSERT_EQ(collection_insert_at(&c, 1, collection_get(&c, 5)), 1);
    ASSERT_EQ(collection_insert_at(&c, 8, collection_get(&c, 2)), 1);  // room left; the source lies before the gap
    EXPECT_EQ(c.count, 42);
    const std::vector<int32_t> keys = Keys(c);
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(keys[1], 5);
    EXPECT_EQ(keys[2], 1);
    EXPECT_EQ(keys[8], 1);
    // The copy of key 3 was appended at index 20, and the two insertions before it moved it to 22.
    EXPECT_EQ(keys[22], 3);
    collection_free(&c);
}

TEST(Collection, SortsWithTheCallersComparison) {
    Collection c;
    collection_init(&c, sizeof(Item));
    collection_sort(&c, nullptr);  // empty: the comparison is never called
    for (int k : {4, -2, 9, 0, 4, 7}) ASSERT_EQ(collection_append(&c, &(const Item&)It(k)), 1);
    collection_sort(&c, [](const void* a, const void* b) {
        const int32_t ka = static_cast<const Item*>(a)->key, kb = static_cast<const Item*>(b)->key;
        // Yields -1, 0 or 1 without subtracting the keys, a difference that could overflow for
        // values far apart.
        return (ka > kb) - (ka < kb);
    });
    EXPECT_EQ(Keys(c), (std::vector<int32_t>{-2, 0, 4, 4, 7, 9}));
    collection_free(&c);
}

ColorEntry Rgb(uint8_t r, uint8_t g, uint8_t b) { return ColorEntry{r, g, b, 0, {0, 0, 0}, 1.0f}; }

// Starts with no colour and an index no cluster here has, so a passing check shows that the call
// wrote them. The 1 to 5 in caller are a pattern that must still be there after listing.
ColorSlot Slot() { return ColorSlot{nullptr, 0xFFFFFFFFu, {1, 2, 3, 4, 5}, 0}; }

TEST(ColorPalette, ClustersSlotsOfEqualColourAndListsTheUsedOnes) {
    const ColorEntry base[] = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    ColorPalette p;
    ASSERT_EQ(color_palette_init(&p, 0xC0FFEE, 2, base), 1);
    EXPECT_EQ(p.owner, 0xC0FFEEu);
    EXPECT_EQ(p.clusterCount, 2u);
    EXPECT_EQ(p.baseCount, 2u);
    EXPECT_NE(p.clusters[0]->representative, &base[0]);  // a copy
    EXPECT_EQ(color_entry_equal(p.clusters[1]->representative, &base[1]), 1);

    ColorSlot text = Slot(), more = Slot(), red = Slot(), red2 = Slot(), gone = Slot(), grey = Slot();
    // Black equals the first base colour, so the slot joins cluster 0 and no cluster is added.
    ASSERT_EQ(color_clusters_add_rgb(&p, &text, 0, 0, 0), 1);
    EXPECT_EQ(text.color, p.clusters[0]->representative);
    EXPECT_EQ(text.index, 0u);
    // Two slots of one new colour share a cluster, its entry and its index.
    ASSERT_EQ(color_clusters_add_rgb(&p, &red, 200, 10, 10), 1);
    ASSERT_EQ(color_clusters_add_rgb(&p, &red2, 200, 10, 10), 1);
    ASSERT_EQ(p.clusterCount, 3u);
    EXPECT_EQ(red.color, red2.color);
    EXPECT_EQ(red.index, 2u);
    EXPECT_EQ(red2.index, 2u);
    EXPECT_EQ(red.color->weight, 1.0f);
    EXPECT_EQ(p.clusters[2]->memberCount, 2u);
    // By entry: the same pointer or the same fields find the cluster.
    ColorEntry* black = p.clusters[0]->representative;
    ASSERT_EQ(color_clusters_add_entry(&p, &more, &black), 1);
    EXPECT_EQ(more.index, 0u);
    ColorEntry lightGrey{180, 180, 180, 0, {0.7f, 0.f, 0.f}, 1.0f};
    ColorEntry* pointer = &lightGrey;
    ASSERT_EQ(color_clusters_add_entry(&p, &grey, &pointer), 1);
    EXPECT_EQ(p.clusterCount, 4u);
    EXPECT_EQ(grey.color->values[0], 0.7f);
    ASSERT_EQ(color_clusters_add_float(&p, &gone, 0.25f, 0.5f, 0.75f), 1);
    EXPECT_EQ(p.clusterCount, 5u);
    EXPECT_EQ(gone.index, 4u);
    EXPECT_EQ(color_cluster_has_self(p.clusters[4]), 1);
    // The only member of the float cluster is unlinked, and the grey slot
    // is taken over by the black cluster: neither colour is listed.
    color_clusters_unlink_color(&p, &gone);
    EXPECT_EQ(p.clusters[4]->members[0], nullptr);
    EXPECT_EQ(color_cluster_has_self(p.clusters[4]), 0);
    // Only cluster 0 is passed in, yet cluster 3 loses its claim on the slot, because the slot now
    // refers to black's entry.
    ASSERT_EQ(color_cluster_add_member(p.clusters[0], &grey, 0), 1);
    EXPECT_EQ(color_cluster_has_self(p.clusters[3]), 0);

    ColorEntry** table = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(color_palette_list_entries(&p, &table, &count), 1);
    ASSERT_EQ(count, 3u);  // black, white (a base colour without members), red
    EXPECT_EQ(table[0], black);
    EXPECT_EQ(table[1], p.clusters[1]->representative);
    EXPECT_EQ(table[2], red.color);
    EXPECT_EQ(red.index, 2u);
    EXPECT_EQ(red2.listed, 1);
    EXPECT_EQ(text.listed, 1);
    // Grey was moved to black's cluster, so it carries black's position in the table.
    EXPECT_EQ(grey.index, 0u);
    EXPECT_EQ(gone.listed, 0);
    EXPECT_EQ(p.clusters[4]->handedOut, 0);
    EXPECT_EQ(text.caller[4], 5u);
    // The listed entries now belong to the table: freeing the palette keeps
    // them (the leak checker sees the rest freed).
    color_palette_free(&p);
    EXPECT_EQ(p.clusters, nullptr);
    EXPECT_EQ(table[2]->red, 200);
    // The entries go first, since their addresses are read from the table.
    for (uint32_t i = 0; i < count; ++i) tracked_free(table[i], "test", __LINE__);
    tracked_free(table, "test", __LINE__);
}

TEST(ColorPalette, EmptyPaletteAndManyMembers) {
    ColorPalette p;
    ASSERT_EQ(color_palette_init(&p, 1, 0, nullptr), 1);
    EXPECT_EQ(p.clusterCount, 0u);
    // A non-null pointer and a count of 7 go in, so the checks below prove that an empty palette
    // overwrites both.
    ColorEntry** table = reinterpret_cast<ColorEntry**>(&p);
    uint32_t count = 7;
    ASSERT_EQ(color_palette_list_entries(&p, &table, &count), 1);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0u);

    // Sized once and not resized afterwards, because the clusters hold the addresses of these
    // slots.
    std::vector<ColorSlot> slots(1000, Slot());
    for (size_t i = 0; i < slots.size(); ++i)
        ASSERT_EQ(color_clusters_add_rgb(&p, &slots[i], static_cast<uint8_t>(i % 3), 0, 0), 1);
    ASSERT_EQ(p.clusterCount, 3u);
    // Colours added later raise clusterCount only; baseCount stays at the number given to init.
    EXPECT_EQ(p.baseCount, 0u);
    for (uint32_t k = 0; k < 3; ++k) {
        // Indices 0, 3, ... 999 give 334 slots for the first colour; the other two get 333 each.
        ASSERT_EQ(p.clusters[k]->memberCount, k == 0 ? 334u : 333u);
        // Members stay in the order they were added: cluster 1 holds slots 1, 4, 7 and so on.
        for (uint32_t m = 0; m < p.clusters[k]->memberCount; ++m)
            ASSERT_EQ(p.clusters[k]->members[m], &slots[k + 3 * m]);
    }
    // Unlinking leaves a null in the member's place and does not close the gap, so code walking
    // the members must expect nulls.
    color_cluster_unlink_value(p.clusters[1], &slots[1]);
    EXPECT_EQ(p.clusters[1]->members[0], nullptr);
    EXPECT_EQ(p.clusters[1]->members[1], &slots[4]);
    color_palette_free(&p);
}

TEST(ColorPalette, EntryToolsAndComparisons) {
    ColorEntry* a = color_entry_new_rgb(1, 2, 3);
    ColorEntry* f = color_entry_new_float(0.5f, 1.5f, 2.5f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(a->weight, 1.0f);
    EXPECT_EQ(a->values[2], 0.0f);
    EXPECT_EQ(f->red, 0);
    EXPECT_EQ(f->values[1], 1.5f);
    ColorEntry* b = color_entry_clone(a);
    EXPECT_NE(b, a);
    EXPECT_EQ(color_entry_equal(a, b), 1);
    b->weight = 2.0f;
    EXPECT_EQ(color_entry_equal(a, b), 0);  // all fields count
    // The weights now differ, but this comparison looks past them to the colour bytes.
    EXPECT_EQ(color_entry_rgb_equal(a, b), 1);
    EXPECT_EQ(color_entry_float_equal(a, f), 0);
    EXPECT_EQ(color_entry_equal(f, f), 1);

    // The final 1 is the handedOut flag, which makes release leave the entry to its new owner; the
    // test frees it at the end.
    ColorCluster handed{a, nullptr, 0, 1};
    color_cluster_release(&handed);  // handed out: the entry stays
    EXPECT_EQ(a->red, 1);
    ColorCluster own{b, nullptr, 0, 0};
    ColorSlot s = Slot();
    // The last argument is the index written into the slot, next to the cluster's colour.
    ASSERT_EQ(color_cluster_add_member(&own, &s, 9), 1);
    EXPECT_EQ(s.color, b);
    EXPECT_EQ(s.index, 9u);
    color_cluster_release(&own);  // frees b and the member array
    EXPECT_EQ(own.members, nullptr);
    // b is not freed here because releasing its cluster already did so.
    tracked_free(a, "test", __LINE__);
    tracked_free(f, "test", __LINE__);
}

}  // namespace
