// Sub-cell records: one table record with its grid for every table region
// of the page that holds text and lies in no other such region.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace {

// One nonzero char_count in any block of any cell is enough, and the search stops there. Null
// tables, cells, block lists and blocks are skipped, so a region with tables but no characters
// gives false.
bool HoldsText(const DocRegion* region) {
    DocTable* const* tables = ls_region_tables(region);
    for (uint32_t t = 0; t < ls_region_table_count(region); ++t) {
        if (!tables[t]) continue;
        DocNode* const* cells = ls_table_cells(tables[t]);
        for (uint32_t h = 0; h < ls_table_cell_count(tables[t]); ++h) {
            const DocNode* cell = cells[h];
            for (uint32_t b = 0; cell && cell->blocks && b < cell->block_count; ++b)
                if (cell->blocks[b] && cell->blocks[b]->char_count != 0) return true;
        }
    }
    return false;
}

// True when outer holds inner: two holder links at a time (region, the
// cell's node, the table region that holds the cell) up from inner.
bool Holds(const DocRegion* outer, const DocRegion* inner) {
    const DocRegion* p = inner;
    // The step limit ends the climb if the holder links ever form a loop. The comparison comes
    // after each climb, so in a chain without loops a region does not hold itself.
    for (int guard = 0; p && guard < 0x10000; ++guard) {
        const DocNode* holder = p->node;
        if (!holder) return false;
        p = holder->owner;
        if (p == outer) return true;
    }
    return false;
}

using GridFn = uint32_t (*)(const void* ctx, DocTable* const* tables, uint16_t count, LsWork* table,
                            uint16_t node_count, uint16_t* rejected);

// Collects the table regions with text, drops the nested ones, then lets grid fill one record per
// region left. The array given out has exactly as many entries as the count; both wrappers below
// differ only in the grid function and the ctx they pass.
uint32_t MakeSubcells(const DocStructure* doc, const void* ctx, GridFn grid, LsWork** out, uint16_t* out_count,
                      uint16_t node_count) {
    if (!doc || !out || !out_count) return kLsMissing;
    *out = nullptr;
    const uint32_t n = doc->block_count;
    // Allocating at least one entry keeps a null result meaning lack of memory, even on a page
    // with no blocks.
    auto** list = static_cast<DocRegion**>(OCR_CALLOC(n ? n : 1, sizeof(DocRegion*)));
    if (!list) return kLsNoMemory;
    uint32_t kept = 0;
    for (uint32_t i = 0; doc->blocks && i < n; ++i) {
        DocRegion* r = doc->blocks[i];
        if (r && r->kind == kLsRegionTable && HoldsText(r)) list[kept++] = r;
    }
    // Order does not matter here. If A holds B and B holds C, clearing B first loses nothing,
    // because Holds climbs the whole chain and A clears C too. A holder without text was never
    // listed, so the regions inside it stay.
    for (uint32_t j = 0; j < kept; ++j)
        for (uint32_t k = 0; k < kept; ++k)
            if (j != k && list[j] && list[k] && Holds(list[j], list[k])) list[k] = nullptr;
    uint32_t m = 0;
    for (uint32_t i = 0; i < kept; ++i)
        if (list[i]) list[m++] = list[i];
    // The count goes out as 16 bits, so a longer list is refused before any record is made.
    if (m > 0xFFFF) {
        OCR_FREE(list);
        return kLsOverLimit;
    }
    LsWork* tables = nullptr;
    if (m > 0) {
        tables = static_cast<LsWork*>(OCR_CALLOC(m, sizeof(LsWork)));
        if (!tables) {
            OCR_FREE(list);
            return kLsNoMemory;
        }
    }
    // Counts the finished records and is also the index of the one being filled, so used never
    // exceeds i and the records stay packed.
    uint32_t used = 0;
    for (uint32_t i = 0; i < m; ++i) {
        DocTable* const* region_tables = ls_region_tables(list[i]);
        const uint32_t table_count = ls_region_table_count(list[i]);
        uint16_t count = static_cast<uint16_t>(table_count > 0xFFFF ? 0xFFFF : table_count);
        uint32_t r = ls_trim_subcells(region_tables, &count);
        if (!r) r = ls_work_init(&tables[used]);
        uint16_t rejected = 0;
        if (!r) r = grid(ctx, region_tables, count, &tables[used], node_count, &rejected);
        // Tested before r, so a rejected region is passed over whatever code grid returned with
        // it, and the page goes on.
        if (rejected) {
            // A table without a grid gets no record; its record serves the next region.
            ls_free(&tables[used]);
            continue;
        }
        if (r) {
            // The records made so far are released with the failed one.
            for (uint32_t k = 0; k <= used; ++k) ls_free(&tables[k]);
            OCR_FREE(tables);
            OCR_FREE(list);
            return r;
        }
        ++used;
    }
    OCR_FREE(list);
    if (used == 0) {
        OCR_FREE(tables);
        *out_count = 0;
        return 0;
    }
    // Rejected regions leave spare entries at the end: with m = 5 and two rejected, the array
    // shrinks to 3. Here used is at least 1, so the size asked for is never zero.
    if (used < m) {
        auto* shrunk = static_cast<LsWork*>(OCR_REALLOC(tables, used * sizeof(LsWork)));
        // A failed realloc leaves the old block valid, so its records and the array are still
        // released here.
        if (!shrunk) {
            for (uint32_t k = 0; k < used; ++k) ls_free(&tables[k]);
            OCR_FREE(tables);
            return kLsNoMemory;
        }
        tables = shrunk;
    }
    *out = tables;
    *out_count = static_cast<uint16_t>(used);
    return 0;
}

// Carries both pointers through the untyped ctx argument of GridFn.
struct Params2 {
    const LsParams2* params;
    const LsBooking* stats;
};

}  // namespace

uint32_t ls_make_subcell(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                         LsWork** tables, uint16_t* count, uint16_t node_count) {
    if (!params) return kLsMissing;
    struct Ctx {
        const LsParams* params;
        const LsBooking* stats;
    } ctx{params, stats};
    // The lambda captures nothing, which lets it convert to the plain function pointer GridFn;
    // what it needs travels through ctx. That struct lives on this stack frame, which is enough
    // because grid is called only before MakeSubcells returns.
    return MakeSubcells(
        doc, &ctx,
        [](const void* c, DocTable* const* t, uint16_t n, LsWork* table, uint16_t k, uint16_t* rej) {
            const auto* x = static_cast<const Ctx*>(c);
            return ls_cornertomatrix_first(x->params, x->stats, t, n, table, k, rej);
        },
        tables, count, node_count);
}

uint32_t ls_make_subcell2(const DocStructure* doc, const LsParams2* params, const LsBooking* stats,
                          LsWork** tables, uint16_t* count, uint16_t node_count) {
    const Params2 ctx{params, stats};
    return MakeSubcells(
        doc, &ctx,
        [](const void* c, DocTable* const* t, uint16_t n, LsWork* table, uint16_t k, uint16_t* rej) {
            const auto* g = static_cast<const Params2*>(c);
            return ls_cornertomatrix(g->params, g->stats, t, n, table, k, rej);
        },
        tables, count, node_count);
}
