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
        trees_ = static_cast<LsTree**>(OCR_CALLOC(1, sizeof(LsTree*)));
        trees_[0] = static_cast<LsTree*>(OCR_CALLOC(1, sizeof(LsTree)));
    }
    ~Tree() { yobl_ocr_free_logical_tree(trees_, 1); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    LsTree* get() { return trees_[0]; }
    LsTree** array() { return trees_; }

    // A node of the kind (0 item, 1 data) with the identifier attr.
    LsTreeNode* Node(LsTreeNode* parent, uint32_t kind, uint32_t attr) {
        LsTreeNode* n = nullptr;
        if (ls_make_tree_node(get(), &n)) return nullptr;
        n->kind = kind;
        n->attr = attr;
        n->node_type = 0;
        n->parent = parent;
        if (parent) {
            parent->children = static_cast<LsTreeNode**>(
                OCR_REALLOC(parent->children, (parent->child_count + 1u) * sizeof(LsTreeNode*)));
            parent->children[parent->child_count++] = n;
        } else {
            get()->root = n;
        }
        return n;
    }
    // A cell of the node with its box, optional text and document cell.
    LsTreeCell* Cell(LsTreeNode* n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, DocCell* doc = nullptr,
                     const char* text = nullptr) {
        LsTreeCell** cells = nullptr;
        int32_t count = 0;
        if (ls_make_tree_append(get(), &n->groups, &n->group_count, &cells, &count, 1)) return nullptr;
        n->cells = cells;
        n->cell_count = count;
        LsTreeCell* c = cells[0];
        c->x1 = x1;
        c->y1 = y1;
        c->x2 = x2;
        c->y2 = y2;
        c->owners = static_cast<LsTreeNode**>(OCR_CALLOC(1, sizeof(LsTreeNode*)));
        c->owners[0] = n;
        c->owner_count = 1;
        if (doc) {
            c->doc_cells = static_cast<DocCell**>(OCR_CALLOC(1, sizeof(DocCell*)));
            c->doc_cells[0] = doc;
            c->doc_cell_count = 1;
        }
        if (text) {
            const size_t len = std::strlen(text);
            c->text = static_cast<char*>(OCR_MALLOC(len + 1));
            std::memcpy(c->text, text, len + 1);
            c->char_count = static_cast<int32_t>(len);
            c->string_no = 0;
        }
        return c;
    }

private:
    LsTree** trees_;
};

}  // namespace lstest
