/*
 * Lists the maximal cliques of a graph with a Bron-Kerbosch search that uses a pivot. The public
 * functions go through CliqueEnumerate, which bounds the number of records, lets CliqueRun set up
 * the work arrays, and hands the raw records to one of the two packers. clique_extend calls itself
 * once per vertex added and keeps the current clique on the stack in CliqueSearch. Blocks come
 * from texture_alloc, and failing paths return without freeing them, leaving that to the owner of
 * the memory list.
 */
#include "ocr/Color/Clique.h"

#include "ocr/Color/TextureMemory.h"

#include <algorithm>

namespace clique_detail {

struct CliqueSearch {
    int n;
    const int32_t* matrix;
    int32_t* stack;  // the current clique, depth entries
    int depth;
    int32_t** records;
    int64_t limit;
    int count;
    int largest;

    // The index is computed in 64 bits because a * n passes the int range once n is above 46340.
    bool Compatible(int32_t a, int32_t b) const { return matrix[static_cast<int64_t>(a) * n + b] != 0; }
};

// Records the current clique: members, -1 up to n - 1, the size in entry n.
int RecordClique(CliqueSearch& c) {
    // The records array has exactly limit slots, so a full one takes nothing more.
    if (c.count >= c.limit) return 0;
    auto* r = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(c.n) + 1, sizeof(int32_t)));
    if (!r) return kCliqueNoMemory;
    std::copy(c.stack, c.stack + c.depth, r);
    std::fill(r + c.depth, r + c.n, -1);
    // The size in the last entry tells the packers how many members to copy; they leave -1 there
    // in the result. For n = 5, members 3 and 1 are stored as 3 1 -1 -1 -1 2.
    r[c.n] = c.depth;
    c.records[c.count++] = r;
    c.largest = std::max(c.largest, c.depth);
    return 0;
}

// One level of the search: p[0..ne - 1] are the vertices already tried
// ("not"), p[ne..ce - 1] the candidates.
int clique_extend(CliqueSearch& c, int32_t* p, int ne, int ce) {
    if (ne < 0 || ne >= ce || ce <= 0) return 0;
    // The pivot: the vertex with the fewest incompatible candidates; equal
    // counts move it to the later vertex.
    int minnod = ce, s = 0;
    int32_t pivot = 0;
    for (int i = 0; i < ce && minnod != 0; ++i) {
        const int32_t v = p[i];
        int count = 0, pos = 0;
        for (int j = ne; j < ce; ++j)
            if (!c.Compatible(v, p[j])) {
                // The last incompatible candidate is remembered as the first one to try when the
                // pivot is an already tried vertex.
                pos = j;
                if (++count > minnod) break;
            }
        if (count <= minnod) {
            pivot = v;
            minnod = count;
            s = i < ne ? pos : i;
        }
    }
    // A tried vertex compatible with all candidates would fit every clique found below, so none
    // would be maximal. A candidate counts itself, as the diagonal is 0, and so cannot bring the
    // count to 0.
    if (minnod <= 0) return 0;
    auto* next = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(ce), sizeof(int32_t)));
    if (!next) return kCliqueNoMemory;
    // Only the candidates incompatible with the pivot are tried, one per pass. In a triangle the
    // pivot is vertex 2, incompatible just with itself, so one pass finds the single clique,
    // recorded as 2 0 1.
    for (int pass = minnod; pass >= 1; --pass) {
        std::swap(p[s], p[ne]);
        const int32_t sel = p[ne];
        int new_ne = 0;
        for (int i = 0; i < ne; ++i)
            if (c.Compatible(sel, p[i])) next[new_ne++] = p[i];
        int new_ce = new_ne;
        for (int i = ne + 1; i < ce; ++i)
            if (c.Compatible(sel, p[i])) next[new_ce++] = p[i];
        c.stack[c.depth++] = sel;
        int rc = 0;
        // With nothing left in either set the clique is maximal. If only tried vertices remain, it
        // is part of a clique already reached and is passed over.
        if (new_ce == 0)
            rc = RecordClique(c);
        else if (new_ne < new_ce)
            rc = clique_extend(c, next, new_ne, new_ce);
        if (rc) return rc;
        --c.depth;
        // The vertex swapped to p[ne] now joins the tried ones.
        ++ne;
        if (c.count >= c.limit) break;
        if (pass > 1) {
            s = ne;
            while (s < ce && c.Compatible(pivot, p[s])) ++s;
            if (s >= ce) break;  // cannot happen with minnod counted right; never read past the list
        }
    }
    texture_free(next);
    return 0;
}

// Runs the search with at most limit records; the records stay in *search.
int CliqueRun(int n, const int32_t* matrix, int64_t limit, CliqueSearch& search, int32_t*& order) {
    search = CliqueSearch{n, matrix, nullptr, 0, nullptr, limit, 0, 0};
    search.stack = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(n), sizeof(int32_t)));
    order = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(n), sizeof(int32_t)));
    search.records = static_cast<int32_t**>(texture_alloc(static_cast<uint32_t>(limit), sizeof(int32_t*)));
    if (!search.stack || !order || !search.records) return kCliqueNoMemory;
    for (int i = 0; i < n; ++i) order[i] = i;
    return clique_extend(search, order, 0, n);
}

// For n = 10 the bound is 1000 and from n = 100 the cap of 1000000 rules. A graph can have more
// cliques than n^3 (3^10 = 59049 against 27000 at n = 30), so the search may end at the bound.
int64_t CliqueBound(int n, int64_t cap) {
    const int64_t cube = static_cast<int64_t>(n) * n * n;
    return std::min(cube, cap);
}

// The packer frees the single records as it copies them; the array that held them is freed here
// after it succeeds.
template <class Pack, class Out>
int CliqueEnumerate(int n, const int32_t* matrix, int64_t cap, int* count, Out* out, Pack pack) {
    *count = 0;
    *out = nullptr;
    const int64_t limit = CliqueBound(n, cap);
    if (n <= 0 || !matrix || limit <= 0) return 0;
    CliqueSearch search;
    int32_t* order = nullptr;
    if (int rc = CliqueRun(n, matrix, limit, search, order)) return rc;
    texture_free(search.stack);
    texture_free(order);
    const int rc = pack(n, search.records, search.count, count, out);
    if (rc) return rc;
    texture_free(search.records);
    return 0;
}

}  // namespace clique_detail

int cliques_pack_lists(int n, int32_t** records, int count, int* out_count, int32_t*** out) {
    *out_count = 0;
    *out = nullptr;
    if (count <= 0) return 0;
    auto* list = static_cast<int32_t**>(texture_alloc(static_cast<uint32_t>(count), sizeof(int32_t*)));
    if (!list) return kCliqueNoMemory;
    for (int i = 0; i < count; ++i) {
        auto* members = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(n) + 1, sizeof(int32_t)));
        if (!members) return kCliqueNoMemory;
        std::fill(members, members + n + 1, -1);
        std::copy(records[i], records[i] + std::clamp(records[i][n], 0, n), members);
        texture_free(records[i]);
        records[i] = nullptr;
        list[i] = members;
    }
    *out_count = count;
    *out = list;
    return 0;
}

int cliques_pack_flat(int n, int32_t** records, int count, int* out_count, int32_t** out) {
    *out_count = 0;
    *out = nullptr;
    if (count <= 0) return 0;
    const uint64_t total = static_cast<uint64_t>(count) * (static_cast<uint64_t>(n) + 1);
    // texture_alloc gets a 32-bit count, so a larger total is reported as lack of memory instead
    // of being cut short.
    if (total > 0xFFFFFFFFu) return kCliqueNoMemory;
    auto* flat = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(total), sizeof(int32_t)));
    if (!flat) return kCliqueNoMemory;
    std::fill(flat, flat + total, -1);
    for (int i = 0; i < count; ++i) {
        // Clique i starts at i * (n + 1): for n = 4 the third one begins at entry 10.
        std::copy(records[i], records[i] + std::clamp(records[i][n], 0, n), flat + static_cast<uint64_t>(i) * (n + 1));
        texture_free(records[i]);
        records[i] = nullptr;
    }
    *out_count = count;
    *out = flat;
    return 0;
}

int clique_enumerate(int n, const int32_t* matrix, int* count, int32_t*** cliques) {
    return clique_detail::CliqueEnumerate(n, matrix, kCliqueMaxRecords, count, cliques, cliques_pack_lists);
}

int clique_enumerate_flat(int n, const int32_t* matrix, int* count, int32_t** flat) {
    return clique_detail::CliqueEnumerate(n, matrix, kCliqueMaxRecords, count, flat, cliques_pack_flat);
}

int clique_enumerate_capped(int n, const int32_t* matrix, int* limit_and_count, int32_t** flat) {
    // The cap must be read first, since the call clears the same word before it writes the count.
    const int64_t cap = *limit_and_count;
    return clique_detail::CliqueEnumerate(n, matrix, cap, limit_and_count, flat, cliques_pack_flat);
}

void cliques_free(int count, int32_t** cliques) {
    if (!cliques) return;
    for (int i = 0; i < count; ++i) texture_free(cliques[i]);
    texture_free(cliques);
}
