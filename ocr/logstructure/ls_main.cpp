// The first-generation recognition run: from a recognised page and a node
// definition set to one logical tree. The run makes its parameters, page
// statistics, keyword sets and node tables, then runs the table, tree and
// area steps in a fixed order; the first failing step ends the run, and
// everything but the tree is released whatever the outcome.
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsBookingArea.h"
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>

namespace {

// What the steps after the keyword step allocate.
struct MnWork {
    // Held by reference, so the input must outlive this object: the destructor still reads
    // in.params and in.stats.
    const LsMainInput& in;
    LsWork* tables = nullptr;
    uint16_t table_count = 0;
    int32_t* order = nullptr;
    LsWork* outer = nullptr;
    LsWork* itemless[2] = {nullptr, nullptr};
    LsSubCellMap* maps = nullptr;

    explicit MnWork(const LsMainInput& input) : in(input) {}
    // The releases need in.params and in.stats, so ls_main frees those two after ls_main_steps has
    // returned. The tables form one array and are released in place, while outer and the itemless
    // tables are records of their own and are freed as well. The map loop covers table_count
    // entries, including those a failed run did not reach, which are still zero from OCR_CALLOC.
    ~MnWork() {
        OCR_FREE(order);
        for (uint16_t t = 0; tables && t < table_count; ++t) Release(&tables[t], false);
        OCR_FREE(tables);
        Release(outer, true);
        for (LsWork* t : itemless) Release(t, true);
        if (maps) {
            for (uint16_t t = 0; t < table_count; ++t) ls_SetSubCellMap_free(&maps[t]);
            OCR_FREE(maps);
        }
    }
    MnWork(const MnWork&) = delete;
    MnWork& operator=(const MnWork&) = delete;

    // Frees the content of a table first and its node info second. The record flag may be true
    // just for a table that is an allocation of its own; for an element of the tables array it
    // would free a pointer into the middle of a block.
    void Release(LsWork* t, bool record) const {
        if (!t) return;
        ls_free(t);
        ls_nodeinfo_free(in.params, in.stats, t);
        if (record) OCR_FREE(t);
    }
    // Copies the counts from the input into a table, with class_count narrowed to 16 bits. For the
    // outer table this has to follow ls_work_init, so that the initialisation cannot overwrite the
    // counts.
    void Shape(LsWork* t) const {
        t->node_count = in.node_count;
        t->string_total = in.string_total;
        t->extra_count = static_cast<uint16_t>(in.class_count);
    }
};

// While *first is set, the next non-null document cell replaces the box; after that the box
// becomes the union of itself and the cell. A box (10,10,50,20) joined with (40,5,90,30) gives
// (10,5,90,30). A null cell is skipped and leaves the flag set for the next one.
void MnGrowBox(LogicalString* cell, const DocNode* d, bool* first) {
    if (!d) return;
    if (*first) {
        cell->box.x1 = static_cast<int16_t>(d->box.x1);
        cell->box.y1 = static_cast<int16_t>(d->box.y1);
        cell->box.x2 = static_cast<int16_t>(d->box.x2);
        cell->box.y2 = static_cast<int16_t>(d->box.y2);
        *first = false;
        return;
    }
    cell->box.x1 = std::min<int16_t>(cell->box.x1, static_cast<int16_t>(d->box.x1));
    cell->box.y1 = std::min<int16_t>(cell->box.y1, static_cast<int16_t>(d->box.y1));
    cell->box.x2 = std::max<int16_t>(cell->box.x2, static_cast<int16_t>(d->box.x2));
    cell->box.y2 = std::max<int16_t>(cell->box.y2, static_cast<int16_t>(d->box.y2));
}

// The tree cell takes the listed document cells: its box grows over theirs
// (from the first one's when start_fresh), and it becomes cell based.
uint32_t MnTakeCells(LogicalString* cell, DocNode* const* cells, int32_t count, bool start_fresh) {
    // At least one slot is requested, so a null result means lack of memory and not an empty list.
    // The new list is complete before the old one is freed, so a failure here leaves the tree cell
    // as it was. The list copies pointers; the document cells stay with the document.
    auto* list = static_cast<DocNode**>(OCR_CALLOC(count ? count : 1, sizeof(DocNode*)));
    if (!list) return kLsNoMemory;
    bool first = start_fresh;
    for (int32_t i = 0; i < count; ++i) {
        list[i] = cells[i];
        MnGrowBox(cell, cells[i], &first);
    }
    OCR_FREE(cell->cells);
    cell->cells = list;
    cell->cell_count = count;
    cell->area_kind = 1;
    return 0;
}

// Finds the tree node by id, not by position: meta_node_id must equal the attr of the table node's
// info. The result is null when the node has no info or the tree holds no such node.
LogicalNode* MnTreeNode(const LogicalTree* tree, const LsNodeWork* w) {
    if (!w->info) return nullptr;
    for (int32_t i = 0; tree->nodes && i < tree->node_count; ++i)
        if (tree->nodes[i] && tree->nodes[i]->meta_node_id == w->info->attr) return tree->nodes[i];
    return nullptr;
}

// The document cells of a candidate's sub-cells, in order.
uint32_t MnCellsOf(const LsCandidate* c, DocNode*** out, int32_t* count) {
    *count = 0;
    *out = static_cast<DocNode**>(OCR_CALLOC(c && c->subcell_count ? c->subcell_count : 1, sizeof(DocNode*)));
    if (!*out) return kLsNoMemory;
    // Sub-cells without a document cell are left out, so the count can be lower than
    // subcell_count. A null candidate gives an empty list and no error.
    for (uint16_t i = 0; c && i < c->subcell_count; ++i)
        if (c->subcells[i] && c->subcells[i]->doc_cell) (*out)[(*count)++] = c->subcells[i]->doc_cell;
    return 0;
}

// Every document cell of a table's used sub-cells, in table order.
uint32_t MnTableCells(const LsWork* t, DocNode*** out, int32_t* count) {
    // The first pass sums the used cells to size the list, and the second fills it and skips cells
    // without a document cell. The count therefore ends at or below n.
    int32_t n = 0;
    for (uint16_t g = 0; t->groups && g < t->group_count; ++g) n += t->cell_counts[g];
    *count = 0;
    *out = static_cast<DocNode**>(OCR_CALLOC(n ? n : 1, sizeof(DocNode*)));
    if (!*out) return kLsNoMemory;
    for (uint16_t g = 0; t->groups && g < t->group_count; ++g)
        for (uint16_t h = 0; t->groups[g] && h < t->cell_counts[g]; ++h)
            if (t->groups[g][h].doc_cell) (*out)[(*count)++] = t->groups[g][h].doc_cell;
    return 0;
}

}  // namespace

// Hands the document cells behind picked data to the tree. No tables means success with nothing
// done. For a table node with a data pick, the matching tree node is looked up and its first
// connected cell is filled; a node without such a cell is passed over without an error. The first
// failure ends both loops through r.
uint32_t ls_main_set_areas(LsWork* tables, int32_t table_count, uint16_t node_count, LogicalTree* tree) {
    if (!tree || (table_count > 0 && !tables)) return kLsMissing;
    if (table_count <= 0) return 0;
    auto* with_data = static_cast<int32_t*>(OCR_CALLOC(table_count, sizeof(int32_t)));
    if (!with_data) return kLsNoMemory;
    // Counts per table how many nodes have picked data. This must be complete before the next
    // loop, because a node that is alone in its table is treated differently from one that shares
    // it.
    for (int32_t t = 0; t < table_count; ++t)
        for (uint16_t i = 0; tables[t].nodes && i < std::min(node_count, tables[t].node_count); ++i)
            if (tables[t].nodes[i] && tables[t].nodes[i]->data_pick_count) ++with_data[t];
    uint32_t r = 0;
    // Tables run inside nodes, so when the picks of two tables lead to the same tree cell, the
    // later table's cell list replaces the earlier one.
    for (uint16_t i = 0; i < node_count && !r; ++i)
        for (int32_t t = 0; t < table_count && !r; ++t) {
            const LsWork& table = tables[t];
            const LsNodeWork* w = table.nodes && i < table.node_count ? table.nodes[i] : nullptr;
            if (!w || !w->data_pick_count) continue;
            LogicalNode* node = MnTreeNode(tree, w);
            if (!node || !node->connected || node->connected_count <= 0 || !node->connected[0]) continue;
            LogicalString* cell = node->connected[0];
            DocNode** cells = nullptr;
            int32_t count = 0;
            // A node that is alone with its data in the table and has exactly mode 2 may take the
            // whole table. If a second node has data there, with_data is 2 and mode 2 falls to the
            // next branch, since 2 & 0x12 is nonzero, where the node takes the cells of its own
            // first pick. A mode of 4 matches neither branch and leaves the tree cell untouched.
            if (with_data[t] == 1 && w->mode == 2) {
                if (table.cell_total == 1) {
                    r = MnCellsOf(w->data_picks[0], &cells, &count);
                    // In a one-cell table the box starts afresh from that cell, and the minimum
                    // keeps an empty pick at zero cells.
                    if (!r) r = MnTakeCells(cell, cells, std::min(count, 1), true);
                } else {
                    r = MnTableCells(&table, &cells, &count);
                    if (!r) r = MnTakeCells(cell, cells, count, false);
                }
            } else if (w->mode & (0x10 | 0x02)) {
                r = MnCellsOf(w->data_picks[0], &cells, &count);
                if (!r) r = MnTakeCells(cell, cells, count, false);
            }
            OCR_FREE(cells);
        }
    OCR_FREE(with_data);
    return r;
}

// Runs the steps over one MnWork, whose destructor releases the tables, maps and order on any
// return, so the early returns below need no cleanup. The tree is not part of MnWork: once the
// array has grown it stays with the caller, also when a later step fails.
uint32_t ls_main_steps(const LsMainInput& in, LogicalTree*** trees, int32_t* tree_count) {
    if (!in.doc || !in.defs || !in.params || !in.stats || !in.sets || !trees || !tree_count) return kLsMissing;
    MnWork w(in);
    const DocStructure* doc = in.doc;
    uint32_t r = ls_make_set(doc, in.params, in.stats);
    if (!r) r = ls_make_subcell(doc, in.params, in.stats, &w.tables, &w.table_count, in.node_count);
    for (uint16_t t = 0; !r && t < w.table_count; ++t) {
        r = ls_cell_fill(&w.tables[t]);
        // The counts are set even if the fill of this table failed, so the table has them when the
        // destructor releases it.
        w.Shape(&w.tables[t]);
    }
    if (!r) r = ls_alltbl(in.infos, in.string_infos, in.sets, nullptr, in.conv_no, in.node_count, in.node_strings,
                          in.string_total);
    if (!r && w.table_count > 0) {
        // The order array starts zeroed and goes to ls_spot_node before the inner-table and pick
        // steps receive it, so these three calls cannot be swapped. Without tables the block is
        // skipped and order stays null.
        w.order = static_cast<int32_t*>(OCR_CALLOC(w.table_count, sizeof(int32_t)));
        if (!w.order) return kLsNoMemory;
        r = ls_spot_node(w.tables, w.table_count, w.order);
        if (!r) r = ls_innertable(in.page, doc, in.defs, in.params, in.stats, w.tables, w.table_count, w.order,
                                  in.infos, in.node_count, in.sets, nullptr, in.string_infos, in.conv_no,
                                  in.node_strings, in.parent_index, in.child_index, in.link_count);
        if (!r) r = ls_pick_inner(w.tables, w.table_count, w.order);
    }
    if (r) return r;
    // The outer table is made even when the page has no inner tables; in that case it becomes the
    // root of the tree.
    w.outer = static_cast<LsWork*>(OCR_CALLOC(1, sizeof(LsWork)));
    if (!w.outer) return kLsNoMemory;
    ls_work_init(w.outer);
    w.Shape(w.outer);
    r = ls_outertable(in.page, doc, in.defs, in.params, in.stats, w.tables, w.table_count, w.outer, in.infos,
                      in.string_infos, in.node_count, in.string_total, in.sets, nullptr, in.conv_no, in.node_strings,
                      in.parent_index, in.child_index, in.link_count);
    if (!r) r = ls_pick_outer(w.outer);
    if (!r) r = ls_polate_items(doc, w.tables, w.table_count, in.node_strings);
    if (!r) r = ls_make_tree_grow(trees, tree_count);
    if (r) return r;
    // The new tree is the last entry after the growth. The slot is an address inside the array, so
    // it must be taken after ls_make_tree_grow and holds just as long as the array is not moved
    // again.
    LogicalTree** slot = &(*trees)[*tree_count - 1];
    // The root comes from the first inner table if there is one. With three tables, table 0 makes
    // the root, tables 1 and 2 are added, and the outer table follows last. With none, the outer
    // table is the root already, and the condition below keeps it from being added twice.
    r = ls_make_tree_root(slot, w.table_count > 0 ? &w.tables[0] : w.outer);
    for (uint16_t t = 1; !r && t < w.table_count; ++t) r = ls_make_tree_add_table(*slot, &w.tables[t]);
    if (!r && w.table_count > 0) r = ls_make_tree_add_table(*slot, w.outer);
    // The areas can be set now because the inner tables and the outer one are in the tree; the
    // refinement after it works on the cells this step has filled.
    if (!r) r = ls_main_set_areas(w.tables, w.table_count, in.node_count, *slot);
    if (!r) r = ls_refine_data_areas(in.params, in.stats, w.outer, in.node_count, *slot, in.defs, doc, 4);
    for (uint16_t t = 0; !r && t < w.table_count; ++t)
        r = ls_refine_data_areas(in.params, in.stats, &w.tables[t], in.node_count, *slot, in.defs, doc, 1);
    if (!r && w.table_count > 0) {
        // One map per table, zeroed, because the destructor walks the full table count whenever
        // maps is set. The maps must all be filled before FU_FixDataLocation, which takes them
        // together.
        w.maps = static_cast<LsSubCellMap*>(OCR_CALLOC(w.table_count, sizeof(LsSubCellMap)));
        if (!w.maps) return kLsNoMemory;
        for (uint16_t t = 0; !r && t < w.table_count; ++t)
            r = ls_SetSubCellMap(&w.tables[t], &w.maps[t], *slot, doc->root, doc);
        if (!r) r = FU_FixDataLocation(w.maps, w.table_count, in.params, in.stats, *slot, in.defs);
        for (uint16_t t = 0; !r && t < w.table_count; ++t)
            r = fu_list_data_location(&w.tables[t], doc, *slot, in.defs, in.params, in.stats);
    }
    if (!r) r = LS_Extend_AreaData(*trees, *tree_count, in.defs, doc, in.params, in.stats);
    if (r) return r;
    // Zeroed first, so a field not assigned below is null or zero. The inner pointer is null when
    // the page has no tables, with inner_count 0 to match.
    LsItemlessArgs a{};
    a.page = in.page;
    a.doc = doc;
    a.defs = in.defs;
    a.tree = *slot;
    a.params = in.params;
    a.stats = in.stats;
    a.outer = w.outer;
    a.inner = w.tables;
    a.inner_count = w.table_count;
    a.infos = in.infos;
    a.node_count = in.node_count;
    a.node_strings = in.node_strings;
    a.string_total = in.string_total;
    a.sets = in.sets;
    a.string_infos = in.string_infos;
    a.node_list = in.conv_no;
    a.parent_index = in.parent_index;
    a.child_index = in.child_index;
    a.link_count = in.link_count;
    a.extra_count = in.class_count;
    // The first itemless table is added to the tree before the alternative search starts, so that
    // search gets a tree that already holds the first result. Both tables belong to MnWork and are
    // released after the tree has taken what it needs.
    r = ls_itemless(a, &w.itemless[0]);
    if (!r) r = ls_make_tree_add_table(*slot, w.itemless[0]);
    if (!r) r = ls_itemless_alt(a, &w.itemless[1]);
    if (!r) r = ls_make_tree_add_table(*slot, w.itemless[1]);
    return r;
}

uint32_t ls_main(const DocPageImage* page, void* options, DocStructure** doc, const LsNodeDefSet* defs,
                 LogicalTree*** trees, int32_t* tree_count) {
    // Cleared before the argument check, so a call that is refused still reports zero trees.
    if (tree_count) *tree_count = 0;
    if (!doc || !*doc || !defs || !trees || !tree_count) return kLsMissing;
    LsMainInput in{};
    LsBooking stats{};
    auto* params = static_cast<LsParams*>(OCR_CALLOC(1, sizeof(LsParams)));
    if (!params) return kLsNoMemory;
    ls_make_params(params);
    auto* lists = static_cast<LsKeywordSet**>(OCR_CALLOC(1, sizeof(LsKeywordSet*)));
    // Entry 0 receives the number of node keyword sets. The class sets are counted apart in
    // class_count, so the length of lists[0] is the sum of the two wherever it is used.
    auto* counts = static_cast<int32_t*>(OCR_CALLOC(2, sizeof(int32_t)));
    int32_t class_count = 0;
    uint32_t r = lists && counts ? 0 : kLsNoMemory;
    if (!r) {
        // The keys are needed just to build the keyword sets and are freed in this block, whether
        // the building succeeded or not.
        YOBLOCR_KEYWORD* keys = nullptr;
        r = ext_set_YOBLOCR_KEYWORD(defs, &keys, &counts[0], &class_count);
        if (!r) r = ext_keyword_sets_from(defs, keys, counts[0] + class_count, &lists[0]);
        ext_FreeKeyWord(keys, counts[0] + class_count);
    }
    if (!r) {
        in.node_count = static_cast<uint16_t>(defs->node_count);
        in.string_total = static_cast<uint16_t>(defs->string_total);
        r = ls_read_nodeinfo(defs, &in.parent_index, &in.child_index, &in.infos, &in.string_infos, &in.conv_no,
                             &in.node_strings, &in.link_count);
    }
    // The page statistics come before the keyword step, which takes them as input.
    if (!r) r = ls_calculate_bookingarea(page, *doc, params, &stats);
    if (!r) r = ls_main_keyword(page, options, doc, params, &stats, lists, counts, 1, class_count);
    if (!r) {
        in.page = page;
        // Read after the keyword step and not before: that step receives the address of the
        // document pointer and may leave another document there.
        in.doc = *doc;
        in.defs = defs;
        in.params = params;
        in.stats = &stats;
        in.sets = lists[0];
        in.class_count = class_count;
        r = ls_main_steps(in, trees, tree_count);
    }
    if (lists && counts) {
        // The list content is freed with the same length it was built with, then the array itself.
        // Without counts that length is unknown, hence the guard around both.
        if (lists[0]) ls_ext_free_list(lists[0], counts[0] + class_count);
        OCR_FREE(lists[0]);
    }
    OCR_FREE(lists);
    OCR_FREE(counts);
    // Runs on every path that gets this far; if an earlier step failed, the arrays are still null
    // from the initialisation of in.
    ls_read_nodeinfo_free(defs, &in.parent_index, &in.child_index, &in.infos, &in.string_infos, &in.conv_no,
                          &in.node_strings);
    // The statistics record lives on the stack, so just its bar boxes are given back here.
    OCR_FREE(stats.bar_boxes);
    OCR_FREE(params);
    return r;
}
