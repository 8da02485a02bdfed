// The second-generation definition of a form: a tree of meta nodes (items
// and their data), each with string definitions that say which keyword
// texts identify an item and which character patterns a data value may
// take, and the parameter blocks that steer recognition. Every block is the
// engine's tracked allocator's.
#pragma once

#include "ocr/base/KeywordRecords.h"
#include "ocr/base/LsParamBlocks.h"

#include <cstdint>

struct MetaNode;
struct MetaString;

// A parameter record: seven owned blocks (LsParamBlocks.h); a missing block
// reads as the defaults.
struct LsParams2 {
    LsParams2Chars* chars;
    LsParams2Mode* mode;
    LsParams2Text* text;
    LsParams2Geometry* geometry;
    LsParams2Match* match;
    LsParams2Fix* fix;
    LsParams2Spare* spare;
};

struct MetaLogicalItem {
    MetaString* owner;
    char* text;  // keyword text
    LsParams2 params;
};

// The data patterns of one data record.
struct MetaDataPatterns {
    DataCharInfo* patterns;
    int32_t pattern_count;
};

struct MetaLogicalData {
    MetaString* owner;
    MetaDataPatterns* patterns;
    LsParams2 params;
};

struct MetaString {
    uint32_t flags;  // 1 cell, 2 vertical, 4 whole area, 8 per cell, 0x10 multiple
    MetaNode* owner;
    MetaLogicalData* data;
    int32_t data_count;
    MetaLogicalItem* items;
    int32_t item_count;
    LsParams2 params;
};

struct MetaClass {
    int32_t id;
    char* name;
    uint32_t words[2];
    int32_t data_count;
    MetaLogicalData* data;
};

struct MetaNode {
    uint32_t attribute;
    uint32_t kind;  // 0 item, 1 data
    int32_t id;     // the root has 0
    char* name;
    MetaClass* link;
    MetaNode* parent;
    MetaNode** children;
    int32_t child_count;
    MetaString** strings;
    int32_t string_count;
    LsParams2 params;
};

struct MetaLogicalStructure {
    MetaNode* root;  // also the first entry of nodes
    MetaString** strings;
    int32_t string_count;
    MetaNode** nodes;
    int32_t node_count;
    MetaClass** classes;
    int32_t class_count;
    LsParams2 defaults;
};
