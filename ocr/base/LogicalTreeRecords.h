// The records of a logical tree, the result of logical-structure
// recognition: a tree of item and data nodes and the recognised strings
// attached to them. Everything inside a tree is a block of the engine's
// tracked allocator owned by the tree.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct DocCell;
struct DocNode;
struct DocChar;
struct DocLine;
struct LogicalCandidate;
struct LogicalString;

// One item or data node.
struct LogicalNode {
    uint32_t attribute;  // first attribute word of the defining meta node
    uint32_t kind;       // 0 item node, 1 data node
    LogicalNode* parent;
    LogicalNode** children;
    uint32_t child_count;
    LogicalCandidate** candidates;
    uint32_t candidate_count;
    LogicalString** connected;  // the first candidate group's strings
    int32_t connected_count;
    int32_t node_id;       // position in the tree's nodes
    int32_t meta_node_id;  // identifier of the defining meta node
    char* meta_node_name;
    int32_t link_id;
    char* link_name;
    uint32_t flags;  // 1: rebuilt by the next update run on this tree
};

inline constexpr uint32_t kLogicalNodeItem = 0, kLogicalNodeData = 1;

// One candidate group of a node: strings of the tree, not owned.
struct LogicalCandidate {
    LogicalString** strings;
    uint32_t count;
};

inline constexpr uint32_t kLogicalAreaChars = 0, kLogicalAreaCell = 1, kLogicalAreaUndefined = 2;

// One recognised string area. Its characters are owned copies whose line
// link points at the word of `words` that holds them; the words' character
// arrays point into `chars`.
struct LogicalString {
    uint32_t area_kind;  // kLogicalArea*
    OcrBox box;
    char* text;  // Shift_JIS, null when none
    DocChar** chars;
    uint32_t char_count;
    DocLine** words;
    int32_t word_count;
    char* keyword;  // the definition's keyword this string matched
    uint32_t keyword_length;  // in characters
    DocNode** cells;  // the table cells (cell nodes) the area covers (not owned by the array)
    uint32_t cell_count;
    LogicalNode** owners;
    int32_t owner_count;
    uint16_t mark;
    int32_t meta_string_no;  // position of the defining meta string in its node
    int32_t meta_id_no;      // position of the defining item or data record in that string
    uint32_t source_value;
};

// One tree: its nodes (root first) and strings.
struct LogicalTree {
    LogicalNode* root;
    uint32_t reserved;
    LogicalNode** nodes;
    int32_t node_count;
    LogicalString** strings;
    int32_t string_count;
};

// A deep copy of a tree (its strings without their cells), or null when out
// of memory or when the source is inconsistent (no root among its nodes, a
// link that points outside the tree). Nothing is left behind on failure.
LogicalTree* logical_tree_copy(const LogicalTree* source);
// The parts of a character that travel with a copied string: its direction,
// its candidates, the word after them, both boxes, the spare word and its
// size (links stay as d has them).
void logical_char_copy(const DocChar& s, DocChar& d);
// Releases everything a tree owns; the tree record itself stays. Null
// entries and arrays are skipped, released pointers are set to null.
void logical_tree_release(LogicalTree* tree);
