/*
 * Collects the distinct cell-node background colours of each table as numbered regions, then
 * answers per-table questions about them. cluster_table_regions walks the node tree into growing
 * vectors and copies them to tracked buffers. make_table_color_record then narrows that page-wide
 * result to one table, and the lookups at the end read such a record. table_nodes is the walk they
 * share: called without an array it gives a size, called with one it fills it. Region 0 means
 * "none" throughout.
 */
#include "ocr/RecognizeDocument/ColorRegions.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

namespace color_regions_impl {

// Compares just the three channels, so entries that differ in their other members still fall into
// one region.
bool same_rgb(const ColorEntry& a, const ColorEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Declared ahead because nodes and tables call each other: a node holds table blocks, and a table
// holds nodes.
void regions_of_node(DocNode* node, std::vector<ColorRegionItem>& items, std::vector<ColorRegionColor>& regions);

void regions_of_table(DocBlock* block, std::vector<ColorRegionItem>& items, std::vector<ColorRegionColor>& regions) {
    // This count can include duplicates and null nodes, so the second call may leave null slots at
    // the end. The loops below therefore have to accept a null node.
    const uint32_t n = table_nodes(block, nullptr);
    std::vector<DocNode*> nodes(n);
    table_nodes(block, nodes.data());
    for (DocNode* x : nodes) regions_of_node(x, items, regions);
    // Taken after the recursion, so the colour search covers this table alone. If nested tables
    // used regions 1 and 2, first is 2 and the first new colour here becomes region 3, even if it
    // equals region 1.
    const size_t first = regions.size();
    for (DocNode* x : nodes) {
        const ColorEntry* c = x ? x->background_color.color : nullptr;
        if (!c) continue;
        int32_t region = 0;
        for (size_t k = first; k < regions.size() && !region; ++k)
            if (same_rgb(regions[k].color, *c)) region = regions[k].region;
        if (!region) {
            // Regions are appended and not removed, so region k sits at index k - 1 and 0 stays
            // free for "not found".
            region = static_cast<int32_t>(regions.size()) + 1;
            regions.push_back({*c, region});
        }
        items.push_back({x, region, 0});
    }
}

void regions_of_node(DocNode* node, std::vector<ColorRegionItem>& items, std::vector<ColorRegionColor>& regions) {
    for (uint32_t b = 0; node && b < node->block_count; ++b)
        if (DocBlock* block = node->blocks[b]; block && block->kind == kDocBlockTable)
            regions_of_table(block, items, regions);
}

template <typename T>
T* copy_out(const std::vector<T>& v) {
    // At least one element is allocated, so a null result means out of memory and not an empty
    // list.
    auto* p = static_cast<T*>(OCR_CALLOC(std::max<size_t>(v.size(), 1), sizeof(T)));
    if (p && !v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
    return p;
}

}  // namespace color_regions_impl

uint32_t table_nodes(const DocBlock* block, DocNode** out) {
    uint32_t n = 0;
    auto add = [&](DocNode* x) {
        if (!x) return;
        if (out) {
            // A node can be both a sub-node and a cell node. Sub-nodes A, B and a cell with B, C
            // give 4 in the counting pass but A, B, C and 3 here.
            for (uint32_t k = 0; k < n; ++k)
                if (out[k] == x) return;
            out[n] = x;
        }
        ++n;
    };
    if (!out) {
        // Upper bound first: the caller sizes its array with it.
        for (uint32_t i = 0; i < block->sub_node_count; ++i) n += block->sub_nodes[i] ? 1 : 0;
        for (uint32_t c = 0; c < block->cell_count; ++c) n += block->cells[c] ? block->cells[c]->node_count : 0;
        return n;
    }
    for (uint32_t i = 0; i < block->sub_node_count; ++i) add(block->sub_nodes[i]);
    for (uint32_t c = 0; c < block->cell_count; ++c)
        for (uint32_t k = 0; block->cells[c] && k < block->cells[c]->node_count; ++k) add(block->cells[c]->nodes[k]);
    return n;
}

int cluster_table_regions(DocNode* root, ColorRegionClustering* out) {
    using namespace color_regions_impl;
    *out = ColorRegionClustering{};
    try {
        std::vector<ColorRegionItem> items;
        std::vector<ColorRegionColor> regions;
        regions_of_node(root, items, regions);
        out->items = copy_out(items);
        out->regions = copy_out(regions);
        if (!out->items || !out->regions) {
            free_region_clustering(out);
            return 0;
        }
        // The counts are set once both buffers exist, so a failed call leaves zero counts with
        // null pointers.
        out->item_count = static_cast<uint32_t>(items.size());
        out->region_count = static_cast<uint32_t>(regions.size());
    } catch (const std::bad_alloc&) {
        free_region_clustering(out);
        return 0;
    }
    return 1;
}

void free_region_clustering(ColorRegionClustering* c) {
    if (!c) return;
    OCR_FREE(c->items);
    OCR_FREE(c->regions);
    *c = ColorRegionClustering{};
}

int make_table_color_record(DocBlock* block, const ColorRegionClustering& clustering, TableColorRecord* out) {
    using namespace color_regions_impl;
    *out = TableColorRecord{};
    out->block = block;
    const uint32_t bound = table_nodes(block, nullptr);
    auto* nodes = static_cast<DocNode**>(OCR_CALLOC(std::max<uint32_t>(bound, 1), sizeof(DocNode*)));
    // Sized for the whole clustering, since the filter below can drop items but not add any.
    out->items = static_cast<ColorRegionItem*>(OCR_CALLOC(std::max<uint32_t>(clustering.item_count, 1),
                                                          sizeof(ColorRegionItem)));
    out->regions = static_cast<ColorRegionColor*>(OCR_CALLOC(std::max<uint32_t>(clustering.region_count, 1),
                                                             sizeof(ColorRegionColor)));
    if (!nodes || !out->items || !out->regions) {
        OCR_FREE(nodes);
        free_table_color_record(out);
        return 0;
    }
    const uint32_t n = table_nodes(block, nodes);
    for (uint32_t i = 0; i < clustering.item_count; ++i) {
        const ColorRegionItem& it = clustering.items[i];
        if (!it.node || (it.node->flags & 0x80000000u)) continue;
        if (std::find(nodes, nodes + n, it.node) != nodes + n) out->items[out->item_count++] = it;
    }
    OCR_FREE(nodes);
    // All regions are copied, so the numbers in the kept items stay valid without renumbering. An
    // empty clustering may have a null array, hence the test.
    if (clustering.region_count)
        std::memcpy(out->regions, clustering.regions, clustering.region_count * sizeof(ColorRegionColor));
    out->region_count = clustering.region_count;
    return 1;
}

void free_table_color_record(TableColorRecord* r) {
    if (!r) return;
    OCR_FREE(r->items);
    OCR_FREE(r->regions);
    *r = TableColorRecord{};
}

int32_t first_region_of(const TableColorRecord& r, const DocNode* node) {
    int32_t best = 0, order = 0;
    // The lowest order wins and a tie keeps the earlier item. Region 4 with order 1 followed by
    // region 2 with order 0 gives 2.
    for (uint32_t i = 0; i < r.item_count; ++i)
        if (r.items[i].node == node && (!best || r.items[i].order < order))
            best = r.items[i].region, order = r.items[i].order;
    return best;
}

int32_t common_first_region(const TableColorRecord& r) {
    const uint32_t bound = table_nodes(r.block, nullptr);
    if (!bound) return 0;
    auto* nodes = static_cast<DocNode**>(OCR_CALLOC(bound, sizeof(DocNode*)));
    if (!nodes) return 0;
    const uint32_t n = table_nodes(r.block, nodes);
    int32_t common = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t f = first_region_of(r, nodes[i]);
        // One node without a region is enough for the answer 0. First regions 3, 3 give 3, while
        // 3, 5 or 3, 0 give 0.
        if (!f || (common && f != common)) {
            common = 0;
            break;
        }
        common = f;
    }
    OCR_FREE(nodes);
    return common;
}

// The pointer leads into the record's own array and ends with free_table_color_record.
const ColorEntry* region_color(const TableColorRecord& r, int32_t region) {
    for (uint32_t i = 0; i < r.region_count; ++i)
        if (r.regions[i].region == region) return &r.regions[i].color;
    return nullptr;
}
