// Node trees of work records drawn by code for the logical-structure tests:
// one node tree per table, made by the real node-work steps from a list of
// parents, with item and data candidates hung on chosen nodes.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <deque>
#include <vector>

namespace lstest {

class Forest {
public:
    // parents[n] is node n's parent, -1 for the root (node 0).
    Forest(const std::vector<int>& parents, int table_count)
        : infos_(parents.size()), tables_(static_cast<size_t>(table_count)) {
        ls_make_params(&params_);
        const auto n = static_cast<uint16_t>(parents.size());
        for (uint16_t i = 0; i < n; ++i) infos_[i].node_no = i;
        for (uint16_t i = 1; i < n; ++i) {
            parent_.push_back(static_cast<uint16_t>(parents[i]));
            child_.push_back(i);
        }
        for (LsWork& t : tables_) {
            ok_ = ok_ && ls_make_nodeinfo(&params_, nullptr, &t, infos_.data(), n) == 0 &&
                  ls_nodeinfo_link(&params_, nullptr, &t, n, static_cast<uint16_t>(parent_.size()), parent_.data(),
                                   child_.data()) == 0;
        }
    }
    ~Forest() {
        for (LsWork& t : tables_) ls_nodeinfo_free(&params_, nullptr, &t);
        for (LsCandidate& c : cands_) {
            OCR_FREE(c.item_bookings);
            OCR_FREE(c.data_bookings);
            OCR_FREE(c.subcells);
        }
    }
    Forest(const Forest&) = delete;
    Forest& operator=(const Forest&) = delete;

    bool ok() const { return ok_; }
    LsWork* tables() { return tables_.data(); }
    LsWork& table(int t) { return tables_[static_cast<size_t>(t)]; }
    LsNodeWork* w(int t, int n) { return tables_[static_cast<size_t>(t)].nodes[n]; }
    LsNodeInfo& info(int n) { return infos_[static_cast<size_t>(n)]; }
    const LsParams* params() const { return &params_; }

    // Item (or data) candidates of node n in table t, with beliefs; each gets
    // a hit at the given area when one is given.
    std::vector<LsCandidate*> Cands(int t, int n, const std::vector<float>& beliefs, bool data = false,
                                    const std::vector<std::vector<uint16_t>>& areas = {}) {
        LsNodeWork* node = w(t, n);
        LsCandidate*** list = data ? &node->data_cands : &node->item_cands;
        uint16_t* count = data ? &node->data_cand_count : &node->item_cand_count;
        std::vector<LsCandidate*> made;
        for (size_t i = 0; i < beliefs.size(); ++i) {
            LsCandidate* c = &cands_.emplace_back();
            c->node = node;
            c->node_no = static_cast<int16_t>(n);
            c->belief = beliefs[i];
            if (i < areas.size()) {
                LsExtract* e = &extracts_.emplace_back();
                for (int k = 0; k < 4; ++k) e->area[k] = areas[i][static_cast<size_t>(k)];
                c->extract = e;
                c->link_weight = 1.0f;
            }
            auto** grown = static_cast<LsCandidate**>(OCR_REALLOC(*list, (*count + 1u) * sizeof(LsCandidate*)));
            if (!grown) break;
            *list = grown;
            (*list)[(*count)++] = c;
            made.push_back(c);
        }
        return made;
    }
    // One item pick (and one data pick) of node n in table t.
    void Picks(int t, int n) {
        if (!w(t, n)->item_cand_count) Cands(t, n, {0.5f});
        if (!w(t, n)->data_cand_count) Cands(t, n, {0.5f}, true);
        ls_nodeinfo_add_cell(w(t, n), 0);
        ls_nodeinfo_add_item(w(t, n), 0);
    }

private:
    LsParams params_{};
    std::vector<LsNodeInfo> infos_;
    std::vector<LsWork> tables_;
    std::vector<uint16_t> parent_, child_;
    std::deque<LsCandidate> cands_;
    std::deque<LsExtract> extracts_;
    bool ok_ = true;
};

}  // namespace lstest
