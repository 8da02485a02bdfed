// The records of a logical tree, the result of logical-structure
// recognition: a tree of item and data nodes and the recognised strings
// attached to them. Everything inside a tree is a block of the engine's
// tracked allocator owned by the tree.
#pragma once

#include <cstdint>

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
    uint32_t flags;
};

inline constexpr uint32_t kLogicalNodeItem = 0, kLogicalNodeData = 1;

// One candidate group of a node: strings of the tree, not owned.
struct LogicalCandidate {
    LogicalString** strings;
    uint32_t count;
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
