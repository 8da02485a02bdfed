// Logical trees drawn by code for the steps that run after tree building:
// nodes with their kinds and identifiers, and cells with their boxes, text
// and document cells, made by the tree builder's own allocation steps.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace lstest {

class Tree {
public:
    Tree() {
        trees_ = static_cast<LogicalTree**>(OCR_CALLOC(1, sizeof(LogicalTree*)));
        trees_[0] = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
    }
    ~Tree() { yobl_ocr_free_logical_tree(trees_, 1); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    LogicalTree* get() { return trees_[0]; }
    LogicalTree** array() { return trees_; }

    // A node of the kind (0 item, 1 data) with the identifier attr.
    LogicalNode* Node(LogicalNode* parent, uint32_t kind, uint32_t attr) {
        LogicalNode* n = nullptr;
        if (ls_make_tree_node(get(), &n)) return nullptr;
        n->kind = kind;
        n->meta_node_id = attr;
        n->attribute = 0;
        n->parent = parent;
        if (parent) {
            parent->children = static_cast<LogicalNode**>(
                OCR_REALLOC(parent->children, (parent->child_count + 1u) * sizeof(LogicalNode*)));
            parent->children[parent->child_count++] = n;
        } else {
            get()->root = n;
        }
        return n;
    }
    // A cell of the node with its box, optional text and document cell.
    LogicalString* Cell(LogicalNode* n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, DocNode* doc = nullptr,
                     const char* text = nullptr) {
        LogicalString** cells = nullptr;
        int32_t count = 0;
        if (ls_make_tree_append(get(), &n->candidates, &n->candidate_count, &cells, &count, 1)) return nullptr;
        n->connected = cells;
        n->connected_count = count;
        LogicalString* c = cells[0];
        c->box.x1 = x1;
        c->box.y1 = y1;
        c->box.x2 = x2;
        c->box.y2 = y2;
        c->owners = static_cast<LogicalNode**>(OCR_CALLOC(1, sizeof(LogicalNode*)));
        c->owners[0] = n;
        c->owner_count = 1;
        if (doc) {
            c->cells = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
            c->cells[0] = doc;
            c->cell_count = 1;
        }
        if (text) {
            const size_t len = std::strlen(text);
            c->text = static_cast<char*>(OCR_MALLOC(len + 1));
            std::memcpy(c->text, text, len + 1);
            c->char_count = static_cast<int32_t>(len);
            c->meta_string_no = 0;
        }
        return c;
    }

private:
    LogicalTree** trees_;
};

}  // namespace lstest
