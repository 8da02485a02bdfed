// The first-generation definition of a drawn invoice's fields: root -> item
// "合計"/"TOTAL" -> its amount (node 102); root -> item "注文番号" -> the order
// number (node 104); both numbers digits. With the date: root -> an item
// without words -> a date "*年*月*日" (node 106), found by its pattern alone.
#pragma once

#include "ocr/base/LsNodeDefs.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace ocrtest {

struct InvoiceDefinition {
    char* total_texts[2] = {const_cast<char*>("\x8d\x87\x8c\x76"), const_cast<char*>("TOTAL")};
    char* order_texts[1] = {const_cast<char*>("\x92\x8d\x95\xb6\x94\xd4\x8d\x86")};
    uint8_t digits[1] = {1};
    LsPatternPiece number[1] = {{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0}};
    LsPatternPiece date[1] = {{const_cast<char*>("*\x94\x4e*\x8c\x8e*\x93\xfa"), digits, 1, nullptr, 0, 1, 0}};
    LsPatternDef number_group{number, 1}, date_group{date, 1};
    LsStringDef strings[5]{};
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsNodeDefSet defs{};

    explicit InvoiceDefinition(bool with_date = false) {
        const int parent[7] = {-1, 0, 1, 0, 3, 0, 5};
        const uint32_t kind[7] = {0, 0, 1, 0, 1, 0, 1};
        const int node_count = with_date ? 7 : 5, string_count = with_date ? 5 : 4;
        for (int i = 0; i < node_count; ++i) {
            LsNodeDef& d = nodes.emplace_back();
            d.kind = kind[i];
            d.id = static_cast<uint32_t>(100 + i);
            d.parent = parent[i] < 0 ? nullptr : &nodes[static_cast<size_t>(parent[i])];
            // A data node takes its belief along the chain of its ancestors
            // (the root has no words of its own).
            d.clique_flag = kind[i];
            list.push_back(&d);
        }
        strings[0].texts = total_texts;
        strings[0].text_count = 2;
        strings[1].patterns = &number_group;
        strings[2].texts = order_texts;
        strings[2].text_count = 1;
        strings[3].patterns = &number_group;
        strings[4].patterns = &date_group;
        const int owner[5] = {1, 2, 3, 4, 6};
        for (int s = 0; s < string_count; ++s) {
            strings[s].prior = 1000;
            strings[s].data_merge_param = 100;
            if (strings[s].patterns) strings[s].pattern_count = 1;
            nodes[static_cast<size_t>(owner[s])].strings = &strings[s];
            nodes[static_cast<size_t>(owner[s])].string_count = 1;
        }
        if (with_date) nodes[6].independent_flag = 1;
        defs.nodes = list.data();
        defs.node_count = node_count;
        defs.string_total = string_count;
    }
    InvoiceDefinition(const InvoiceDefinition&) = delete;
    InvoiceDefinition& operator=(const InvoiceDefinition&) = delete;
};

}  // namespace ocrtest
