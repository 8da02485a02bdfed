// A page structure for the logical-structure tagging, built as the flow
// builds one (a layout tree flattened by build_document_structure), and a
// cell tagging that stands in for the table side's in unit tests.
//
// The page: a text block "Hi" at the top, then a table block of three
// cells. Cell 0 holds an item node (x 100..299) linked to a value node
// (x 300..499), with "No" and "12" drawn in them; cell 1 (flags 4) holds a
// node with "X"; cell 2 holds a value node with "ab". A last text block
// below the table ends the character list.
#pragma once

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>
#include <string>
#include <vector>

namespace tagged_page {

// The stand-in cell tagging: each node of the cell gets tag information
// with one logical object (a 257-byte text and two small buffers) and one
// value (a 257-byte text). In a cell of several nodes the first is an item
// linked to the others, the rest are values; a lone node is a value. It
// fails with fail_code on call fail_call (0-based; -1 never) after the
// cells before it were tagged, and answers 1 when an allocation fails.
struct CellTaggingDouble {
    static inline int calls = 0;
    static inline int fail_call = -1;
    static inline int fail_code = 0;
    static inline int last_flag = -1;
    static void Reset() {
        calls = 0;
        fail_call = -1;
        fail_code = 0;
        last_flag = -1;
    }
    static int Tag(int mode, DocCell* cell, int flag) {
        last_flag = flag;
        if (mode != 1) return 14;
        if (calls++ == fail_call) return fail_code;
        for (uint32_t i = 0; i < cell->node_count; ++i) {
            DocNode* n = cell->nodes[i];
            auto* aux = static_cast<DocNodeAux*>(OCR_CALLOC(1, sizeof(DocNodeAux)));
            if (!aux) return 1;
            n->aux = aux;
            aux->kind = i == 0 && cell->node_count > 1 ? kDocTagItem : kDocTagValue;
            if (aux->kind == kDocTagItem)
                for (uint32_t k = 1; k < cell->node_count && k <= kDocTagLinks; ++k) aux->first_links[k - 1] = cell->nodes[k];
            aux->objects = static_cast<DocTagObject**>(OCR_CALLOC(1, sizeof(DocTagObject*)));
            aux->values = static_cast<DocTagValue**>(OCR_CALLOC(1, sizeof(DocTagValue*)));
            if (!aux->objects || !aux->values) return 1;
            auto* object = static_cast<DocTagObject*>(OCR_CALLOC(1, sizeof(DocTagObject)));
            if (!object) return 1;
            aux->objects[0] = object;
            aux->object_count = 1;
            object->text = static_cast<char*>(OCR_CALLOC(257, 1));
            object->buffers[0] = OCR_CALLOC(1, 16);
            object->buffers[1] = OCR_CALLOC(1, 16);
            auto* value = static_cast<DocTagValue*>(OCR_CALLOC(1, sizeof(DocTagValue)));
            if (!value) return 1;
            aux->values[0] = value;
            aux->value_count = 1;
            value->text = static_cast<char*>(OCR_CALLOC(257, 1));
            if (!object->text || !object->buffers[0] || !object->buffers[1] || !value->text) return 1;
        }
        return 0;
    }
};

inline OcrBox Box(int x1, int y1, int x2, int y2) {
    return OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                  static_cast<uint16_t>(y2)};
}

template <class T>
T* Zeroed() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}

template <class T>
void Append(T*** list, uint32_t* count, T* item) {
    *list = static_cast<T**>(OCR_REALLOC(*list, (*count + 1) * sizeof(T*)));
    (*list)[(*count)++] = item;
}

// Characters of the text drawn left to right from x, 20 pixels each, on
// the row y..y+19, into the block.
inline void Write(DocBlock* block, const char* text, int x, int y) {
    for (const char* p = text; *p; ++p, x += 20) {
        auto* c = Zeroed<DocChar>();
        c->block = block;
        c->result[0] = static_cast<uint8_t>(*p);
        c->box = Box(x, y, x + 15, y + 19);
        Append(&block->chars, &block->char_count, c);
    }
}

// One cell of the table block with a node per box (each with a text
// block holding its text) and the given flags.
inline DocCell* AddCell(DocBlock* table, OcrBox cell_box, uint32_t flags, const std::vector<OcrBox>& node_boxes,
                        const std::vector<const char*>& texts) {
    auto* cell = Zeroed<DocCell>();
    cell->block = table;
    cell->box = cell_box;
    cell->flags = flags;
    for (size_t i = 0; i < node_boxes.size(); ++i) {
        DocNode* n = doctest_pages::NewNode(node_boxes[i], table);
        DocBlock* text = doctest_pages::AddBlock(n, kDocBlockText, node_boxes[i]);
        Write(text, texts[i], node_boxes[i].x1 + 10, node_boxes[i].y1 + 10);
        Append(&cell->nodes, &cell->node_count, n);
        Append(&table->sub_nodes, &table->sub_node_count, n);
    }
    Append(&table->cells, &table->cell_count, cell);
    return cell;
}

// The page described above, or without the table (a text page).
inline DocumentStructure* MakePage(bool with_table = true) {
    DocNode* root = doctest_pages::NewNode(Box(0, 0, 999, 999));
    DocBlock* text = doctest_pages::AddBlock(root, kDocBlockText, Box(0, 0, 999, 99));
    Write(text, "Hi", 10, 10);
    if (with_table) {
        DocBlock* table = doctest_pages::AddBlock(root, kDocBlockTable, Box(100, 100, 899, 499));
        AddCell(table, Box(100, 100, 499, 199), 0, {Box(100, 100, 299, 199), Box(300, 100, 499, 199)}, {"No", "12"});
        AddCell(table, Box(500, 100, 899, 199), 4, {Box(500, 100, 899, 199)}, {"X"});
        AddCell(table, Box(100, 200, 499, 299), 0, {Box(100, 200, 499, 299)}, {"ab"});
    }
    // The builder makes the last character the end of the list.
    Write(doctest_pages::AddBlock(root, kDocBlockText, Box(0, 900, 999, 999)), ".", 10, 910);
    return build_document_structure(root, 1, nullptr);
}

// The cell nodes of the page in tree order: item, value, flagged, lone value.
inline std::vector<DocNode*> CellNodes(const DocumentStructure* doc) {
    std::vector<DocNode*> out;
    for (uint32_t b = 0; b < doc->block_count; ++b)
        for (uint32_t c = 0; c < doc->blocks[b]->cell_count; ++c)
            for (uint32_t n = 0; n < doc->blocks[b]->cells[c]->node_count; ++n)
                out.push_back(doc->blocks[b]->cells[c]->nodes[n]);
    return out;
}

inline bool AnyTagInfo(const DocumentStructure* doc) {
    for (uint32_t i = 0; i < doc->node_count; ++i)
        if (doc->nodes[i] && doc->nodes[i]->aux) return true;
    return false;
}

}  // namespace tagged_page
