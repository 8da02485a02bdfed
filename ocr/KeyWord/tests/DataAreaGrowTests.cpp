// Growing a data string's box over its line on small pages whose result is
// known: reach, the band of the line, cells, regions, neighbouring lines and
// other strings of the tree.
#include "ocr/KeyWord/DataAreaGrow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Obstacle {
    enum Kind { Cell, Region, Item, Data } kind;
    OcrBox box;
    uint32_t region_kind = 1;
};

struct Case {
    const char* name;
    uint32_t char_count;              // of the string being grown
    std::vector<OcrBox> chars;        // the page's characters in list order
    std::vector<Obstacle> obstacles;  // beside the page (0, 0, 999, 999)
    OcrBox grown;
};

constexpr OcrBox kString{100, 50, 159, 69};  // H 20, band 30 to 89

const Case kCases[] = {
    {"no characters", 3, {}, {}, kString},
    // Reach (2 x 60 + 1) / 3 = 40: 170 and 195 are taken, then 60 on the
    // left; 260 lies 50 past 210 and 300 beyond it.
    {"within reach both sides",
     3,
     {{300, 50, 315, 69}, {260, 50, 275, 69}, {195, 50, 210, 69}, {170, 50, 185, 69}, {60, 50, 75, 69}},
     {},
     {60, 50, 210, 69}},
    {"reach of 40 taken", 3, {{199, 50, 210, 69}}, {}, {100, 50, 210, 69}},
    {"beyond reach of 40", 3, {{200, 50, 210, 69}}, {}, kString},
    // Character count 0: twice the height, 40; six characters reach 20.
    {"count 0 reaches twice the height", 0, {{199, 50, 210, 69}}, {}, {100, 50, 210, 69}},
    {"six characters reach 20", 6, {{199, 50, 210, 69}}, {}, kString},
    // A character inside the area's own cell is taken, the next cell's not.
    {"cell border",
     3,
     {{170, 50, 185, 69}, {205, 50, 220, 69}},
     {{Obstacle::Cell, {90, 40, 200, 80}}, {Obstacle::Cell, {201, 40, 400, 80}}},
     {100, 50, 185, 69}},
    // A tall character inside the band is taken; one past it is not.
    {"tall character in the band", 3, {{170, 45, 185, 85}, {190, 40, 200, 95}}, {}, {100, 45, 185, 85}},
    // The tall character would swallow a character of the line below.
    {"line below", 3, {{165, 72, 180, 88}, {170, 45, 185, 85}, {188, 50, 198, 69}}, {}, {100, 50, 198, 69}},
    // Alone in its cell: the character inside is taken, the one reaching
    // past the cell's edge is not, though no cell lies beyond.
    {"leaving its cell", 3, {{170, 50, 185, 69}, {195, 50, 210, 69}}, {{Obstacle::Cell, {90, 40, 200, 80}}},
     {100, 50, 185, 69}},
    // Regions of kinds 1, 2, 4, 5 and 8 stop the growth, others do not, nor
    // one the area already touches.
    {"table region", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}}}, kString},
    {"region kind 2", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 2}}, kString},
    {"region kind 4", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 4}}, kString},
    {"region kind 5", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 5}}, kString},
    {"region kind 8", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 8}}, kString},
    {"text region", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 0}}, {100, 50, 210, 69}},
    {"region kind 3", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 3}}, {100, 50, 210, 69}},
    {"region kind 6", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {190, 40, 300, 80}, 6}}, {100, 50, 210, 69}},
    {"table region already touched", 3, {{195, 50, 210, 69}}, {{Obstacle::Region, {150, 40, 300, 80}}},
     {100, 50, 210, 69}},
    {"item string", 3, {{195, 50, 210, 69}}, {{Obstacle::Item, {190, 50, 230, 69}}}, kString},
    {"item string already touched",
     3,
     {{195, 50, 210, 69}},
     {{Obstacle::Item, {150, 50, 230, 69}}},
     {100, 50, 210, 69}},
    {"other data string", 3, {{170, 50, 185, 69}, {195, 50, 210, 69}}, {{Obstacle::Data, {190, 50, 230, 69}}},
     {100, 50, 185, 69}},
    {"occupied start", 3, {{170, 50, 185, 69}}, {{Obstacle::Data, {150, 60, 170, 80}}}, kString},
};

class DataAreaGrow : public ::testing::TestWithParam<Case> {};

TEST_P(DataAreaGrow, GrowsOverItsLineWithinItsLimits) {
    const Case& c = GetParam();
    std::vector<DocChar> chars(c.chars.size());
    std::vector<DocChar*> char_list;
    for (size_t i = 0; i < c.chars.size(); ++i) {
        chars[i].box = c.chars[i];
        char_list.push_back(&chars[i]);
    }
    std::vector<DocNode> nodes(1 + c.obstacles.size());
    std::vector<DocBlock> blocks(c.obstacles.size());
    std::vector<LogicalString> strings(1 + c.obstacles.size());
    std::vector<DocNode*> node_list{&nodes[0]};
    std::vector<DocBlock*> block_list;
    nodes[0].box = {0, 0, 999, 999};
    LogicalString& grown = strings[0];
    grown.box = kString;
    grown.char_count = c.char_count;
    std::vector<LogicalString*> data_strings{&grown}, item_strings;
    for (size_t i = 0; i < c.obstacles.size(); ++i) {
        const Obstacle& o = c.obstacles[i];
        if (o.kind == Obstacle::Cell) {
            nodes[i + 1].box = o.box;
            node_list.push_back(&nodes[i + 1]);
        } else if (o.kind == Obstacle::Region) {
            blocks[i].box = o.box;
            blocks[i].kind = o.region_kind;
            block_list.push_back(&blocks[i]);
        } else {
            strings[i + 1].box = o.box;
            (o.kind == Obstacle::Item ? item_strings : data_strings).push_back(&strings[i + 1]);
        }
    }
    DocumentStructure doc{};
    doc.chars = char_list.data();
    doc.char_count = static_cast<uint32_t>(char_list.size());
    doc.nodes = node_list.data();
    doc.node_count = static_cast<uint32_t>(node_list.size());
    doc.blocks = block_list.data();
    doc.block_count = static_cast<uint32_t>(block_list.size());
    LogicalNode item{}, data{};
    item.kind = kLogicalNodeItem;
    item.connected = item_strings.data();
    item.connected_count = static_cast<int32_t>(item_strings.size());
    data.kind = kLogicalNodeData;
    data.connected = data_strings.data();
    data.connected_count = static_cast<int32_t>(data_strings.size());
    LogicalNode* tree_nodes[] = {&item, &data};
    LogicalTree tree{};
    tree.root = &item;
    tree.nodes = tree_nodes;
    tree.node_count = 2;

    OcrBox rect{};
    ASSERT_EQ(vda_SetArea(&grown, 2.0f, &doc, &tree, &rect), 0);
    EXPECT_EQ(rect.x1, c.grown.x1);
    EXPECT_EQ(rect.y1, c.grown.y1);
    EXPECT_EQ(rect.x2, c.grown.x2);
    EXPECT_EQ(rect.y2, c.grown.y2);
    EXPECT_EQ(grown.box.x2, kString.x2);  // the string itself stays
}

INSTANTIATE_TEST_SUITE_P(Pages, DataAreaGrow, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

}  // namespace
