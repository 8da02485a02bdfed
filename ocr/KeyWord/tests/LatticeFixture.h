// Lattice tables written as lists: each node's predecessors and, per
// position, a row of '1' (allowed) and '0' characters.
#pragma once

#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/base/TrackedAlloc.h"

#include <string>
#include <vector>

namespace lattice_test {

using Preds = std::vector<std::vector<int32_t>>;

// Tracked node arrays as the matcher makes them; false without memory.
inline bool MakeNodes(const Preds& preds, LatticeNode** nodes, int32_t* count) {
    *count = static_cast<int32_t>(preds.size());
    *nodes = static_cast<LatticeNode*>(OCR_CALLOC(preds.size() + 1, sizeof(LatticeNode)));
    if (!*nodes) return false;
    for (size_t i = 0; i < preds.size(); ++i) {
        if (preds[i].empty()) continue;
        LatticeNode& n = (*nodes)[i];
        n.prev = static_cast<int32_t*>(OCR_CALLOC(preds[i].size(), sizeof(int32_t)));
        if (!n.prev) return false;
        for (int32_t p : preds[i]) n.prev[n.prev_count++] = p;
    }
    return true;
}

// A filled table (skip limits given); false without memory, with what was
// made still owned by the table.
inline bool MakeTable(const Preds& pos, const Preds& chars, const std::vector<std::string>& allowed,
                      LatticeTable* t, int32_t pos_limit = kLatticeSkipLimit,
                      int32_t char_limit = kLatticeSkipLimit) {
    *t = LatticeTable{};
    t->pos_skip_limit = pos_limit;
    t->char_skip_limit = char_limit;
    if (!MakeNodes(pos, &t->pos_nodes, &t->pos_count) || !MakeNodes(chars, &t->char_nodes, &t->char_count))
        return false;
    if (t->pos_count == 0 || t->char_count == 0) return true;
    t->allowed = ltc_MakeGrid(t->pos_count, t->char_count);
    if (!t->allowed) return false;
    for (int32_t j = 0; j < t->pos_count; ++j)
        for (int32_t k = 0; k < t->char_count; ++k)
            t->allowed[j][k] = allowed[static_cast<size_t>(j)][static_cast<size_t>(k)] == '1';
    return true;
}

// A chain of count nodes (node i follows i - 1), with node i also
// following i - 2 where i % every == 0: a lattice with optional steps.
inline Preds Chain(int32_t count, int32_t every = 0) {
    Preds p(static_cast<size_t>(count));
    for (int32_t i = 1; i < count; ++i) {
        p[static_cast<size_t>(i)].push_back(i - 1);
        if (every > 0 && i >= 2 && i % every == 0) p[static_cast<size_t>(i)].push_back(i - 2);
    }
    return p;
}

}  // namespace lattice_test
