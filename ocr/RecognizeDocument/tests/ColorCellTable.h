// A table frame of rows x columns cell nodes laid out by hand, for the
// colour cell tagging: shared ruled-line records between the cells (each
// with its own running number), cells 200 x 100 pixels from (0, 0), and
// marks put into a cell as characters of a text block. Everything hangs
// under one root node and is released with it.
#pragma once

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/TrackedAlloc.h"

#include <vector>

namespace colortag {

template <class T>
T* New() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}
template <class T>
void Push(T*** list, uint32_t* count, T* item) {
    *list = static_cast<T**>(OCR_REALLOC(*list, (*count + 1) * sizeof(T*)));
    (*list)[(*count)++] = item;
}
inline OcrBox Box(int x1, int y1, int x2, int y2) {
    return OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                  static_cast<uint16_t>(y2)};
}

struct CellTable {
    int rows, columns;
    DocNode* root = New<DocNode>();
    DocBlock* table = New<DocBlock>();
    DocCell* frame = New<DocCell>();
    std::vector<DocRuledLine*> h, v;  // h[r] above row r, v[c] left of column c

    CellTable(int r, int c) : rows(r), columns(c) {
        table->node = root;
        table->kind = kDocBlockTable;
        Push(&root->blocks, &root->block_count, table);
        frame->block = table;
        frame->flags = 1;
        Push(&table->cells, &table->cell_count, frame);
        int number = 0;
        for (int i = 0; i <= rows; ++i) h.push_back(Line(Box(0, 100 * i, 200 * columns, 100 * i), ++number));
        for (int i = 0; i <= columns; ++i) v.push_back(Line(Box(200 * i, 0, 200 * i, 100 * rows), ++number));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                DocNode* n = New<DocNode>();
                n->owner = table;
                n->box = Box(200 * x, 100 * y, 200 * x + 199, 100 * y + 99);
                n->border_left = v[x], n->border_right = v[x + 1], n->border_top = h[y], n->border_bottom = h[y + 1];
                Push(&table->sub_nodes, &table->sub_node_count, n);
                Push(&frame->nodes, &frame->node_count, n);
            }
    }
    ~CellTable() {
        for (uint32_t i = 0; i < table->sub_node_count; ++i) free_node_tag_info(table->sub_nodes[i]);
        free_layout_tree(nullptr, root);
    }
    DocRuledLine* Line(const OcrBox& b, int number) {
        DocRuledLine* l = New<DocRuledLine>();
        l->block = table;
        l->box = b;
        l->number = number;
        Push(&table->ruled_lines, &table->ruled_line_count, l);
        return l;
    }
    DocNode* At(int r, int c) const { return table->sub_nodes[r * columns + c]; }
    // A character of the code with the box, in the cell's text block.
    void Mark(DocNode* n, const OcrBox& b, uint16_t code = 0x8250) {
        DocBlock* text = nullptr;
        for (uint32_t i = 0; i < n->block_count; ++i)
            if (n->blocks[i]->kind == kDocBlockText) text = n->blocks[i];
        if (!text) {
            text = New<DocBlock>();
            text->node = n;
            text->kind = kDocBlockText;
            Push(&n->blocks, &n->block_count, text);
        }
        DocChar* c = New<DocChar>();
        c->block = text;
        c->result[0] = code;
        c->box = b;
        Push(&text->chars, &text->char_count, c);
    }
    // A filled cell: a word across its middle.
    void Fill(int r, int c) { Mark(At(r, c), Box(200 * c + 40, 100 * r + 30, 200 * c + 160, 100 * r + 70)); }
};

}  // namespace colortag
