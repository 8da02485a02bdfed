// A recognised page made by hand for the word evaluation: lines of digits
// in text regions (their boxes and codes known), a figure region, a
// first-generation definition of a number and a reference tree with one
// character-based data area per line.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace evaltest {

// Builds the inputs of a word evaluation directly in memory, with no recognition run. The line
// boxes computed by the page are what a test passes to the reference, which turns each into one
// data node. This identifier ties the reference to the definition: both store it, one as the
// node's meta identifier and the other as its own. The records point into the objects that hold
// them, so these must stay alive and in place while an evaluation uses them.
constexpr int32_t kNumberNode = 104;

// Owns the records and the pointer arrays that doc, root and input refer to. Pass it by reference:
// a copy would still point into the page it was copied from.
struct DigitPage {
    // Deques keep the addresses of their elements when they grow, so blocks, lines and characters
    // can point at each other while the page is still being built.
    std::deque<DocChar> chars;
    std::deque<DocLine> lines;
    std::deque<DocBlock> blocks;
    std::vector<std::vector<DocChar*>> line_chars;
    std::vector<DocChar*> char_list;
    std::vector<DocLine*> line_list;
    std::vector<DocBlock*> block_list;
    std::vector<OcrBox> line_boxes;
    DocNode root{};
    DocumentStructure doc{};
    DocumentImage image{};
    DocumentInput input{};
    DocumentOptions options{};

    // Line i holds texts[i] at y = 40 + 60 i, characters 30 wide, 40 high.
    explicit DigitPage(const std::vector<std::string>& texts) {
        line_chars.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto y = static_cast<uint16_t>(40 + 60 * i);
            DocBlock& b = blocks.emplace_back();
            DocLine& l = lines.emplace_back();
            b.kind = kDocBlockText;
            b.node = &root;
            l.block = &b;
            // Starts inverted so that the first character sets both x edges. "31415" gives x 100
            // to 266; an empty text keeps the inverted box.
            OcrBox box{0xFFFF, y, 0, static_cast<uint16_t>(y + 40)};
            for (size_t k = 0; k < texts[i].size(); ++k) {
                DocChar& c = chars.emplace_back();
                const auto x = static_cast<uint16_t>(100 + 34 * k);
                c.block = &b;
                c.line = &l;
                // Going through unsigned char keeps a byte above 0x7F from being sign-extended
                // into a different code.
                c.result[0] = static_cast<uint16_t>(static_cast<unsigned char>(texts[i][k]));
                c.box = c.extent_box = OcrBox{x, y, static_cast<uint16_t>(x + 30), static_cast<uint16_t>(y + 40)};
                box.x1 = std::min(box.x1, x);
                box.x2 = std::max(box.x2, static_cast<uint16_t>(x + 30));
                line_chars[i].push_back(&c);
                char_list.push_back(&c);
            }
            l.box = b.box = box;
            line_boxes.push_back(box);
            block_list.push_back(&b);
            line_list.push_back(&l);
        }
        // A second pass, because line_list is a vector and may move while it grows; pointers into
        // it hold only once it is complete.
        for (size_t i = 0; i < texts.size(); ++i) {
            DocBlock& b = blocks[i];
            b.lines = &line_list[i];
            b.line_count = 1;
            b.chars = line_chars[i].data();
            b.char_count = static_cast<uint32_t>(line_chars[i].size());
            lines[i].chars = line_chars[i].data();
            lines[i].char_count = b.char_count;
        }
        // A figure at the right margin.
        DocBlock& figure = blocks.emplace_back();
        figure.kind = kDocBlockFigure;
        figure.node = &root;
        // It starts at x 1500, so a line of up to 41 characters, ending at x 1490, stays left of
        // it.
        figure.box = OcrBox{1500, 40, 1900, 400};
        block_list.push_back(&figure);
        // The bottom stays at 2999 up to 48 lines and then grows: 49 lines end at y 2960 and give
        // 3040. The result must fit 16 bits, which holds up to 1090 lines.
        root.box = OcrBox{0, 0, 1999, static_cast<uint16_t>(std::max<size_t>(2999, 60 * texts.size() + 100))};
        // Taken after the figure was added, for the same reason as the line pointers. Three texts
        // give four blocks but three lines.
        root.blocks = block_list.data();
        root.block_count = static_cast<uint32_t>(block_list.size());
        doc.root = &root;
        doc.blocks = block_list.data();
        doc.block_count = root.block_count;
        doc.lines = line_list.data();
        doc.line_count = static_cast<uint32_t>(line_list.size());
        doc.chars = char_list.data();
        doc.char_count = static_cast<uint32_t>(char_list.size());
        doc.scale = 1;
        // The pixel pointer is null: the page offers its records, not an image to read.
        image = DocumentImage{sizeof(DocumentImage), nullptr, 300, {0, 0, root.box.x2, root.box.y2}, nullptr, 0, 0};
        input = DocumentInput{&image, nullptr, 0};
        options.size = sizeof options;
        options.categories = 0x0201FFFF;
        options.flags = 1;
    }
};

// A data node of numbers: one string with one pattern of digits.
struct NumberDefinition {
    // The pattern's one wildcard takes its kind from this array. The members below point at each
    // other, so a copied definition would still refer to the original's members.
    uint8_t digits[1] = {1};
    LsPatternPiece piece{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0};
    LsPatternDef group{&piece, 1};
    LsStringDef string{};
    LsNodeDef node{};
    LsNodeDef* list[1] = {&node};
    LsNodeDefSet defs{};
    NumberDefinition() {
        string.patterns = &group;
        string.pattern_count = 1;
        string.data_merge_param = 100;
        node.kind = 1;
        node.id = kNumberNode;
        node.strings = &string;
        node.string_count = 1;
        defs.nodes = list;
        defs.node_count = 1;
    }
};

// One data node per box, each a character area of the number node.
struct AreaReference {
    // Each node is reached through a chain of one-element arrays, made by taking the address of
    // the newest element. That needs containers whose elements stay put, hence deques.
    std::deque<LogicalString> strings;
    std::deque<LogicalString*> string_ptrs;
    std::deque<LogicalCandidate> groups;
    std::deque<LogicalCandidate*> group_ptrs;
    std::deque<LogicalNode> nodes;
    std::vector<LogicalNode*> node_list;
    LogicalTree tree{};
    explicit AreaReference(const std::vector<OcrBox>& boxes) {
        for (const OcrBox& b : boxes) {
            LogicalString& s = strings.emplace_back();
            // A character area is searched beyond its own box, over the page area around it. Three
            // such nodes on a page of three numbers therefore yield nine words, not three.
            s.area_kind = kLogicalAreaChars;
            s.box = b;
            string_ptrs.push_back(&s);
            groups.push_back(LogicalCandidate{&string_ptrs.back(), 1});
            group_ptrs.push_back(&groups.back());
            LogicalNode& n = nodes.emplace_back();
            n.kind = kLogicalNodeData;
            n.meta_node_id = kNumberNode;
            n.candidates = &group_ptrs.back();
            n.candidate_count = 1;
            node_list.push_back(&n);
        }
        // The node list has to be one contiguous array, so it is a vector and its address is taken
        // after the last push.
        tree.nodes = node_list.data();
        tree.node_count = static_cast<int32_t>(node_list.size());
        // The first data node doubles as the root; without boxes the tree has no nodes and a null
        // root.
        tree.root = node_list.empty() ? nullptr : node_list[0];
    }
};

}  // namespace evaltest
