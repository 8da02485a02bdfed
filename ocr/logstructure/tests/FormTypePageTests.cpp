// Form-type identification end to end: a form drawn with FreeType in a face
// the dictionary builder never saw (DejaVu Serif, 12 points, 300 dpi) is
// recognised by the engine library of the tree, bound by name and started
// with the tree's dictionaries, and its document is given to
// yobl_ocr_identify_formtype with three form types: the invoice, whose two
// levels are on the page, ranks first; an order form found on its first
// level only second; a delivery note not on the page last.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/logstructure/IdentifyFormTypeAPI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
using IdentifyFn = uint32_t (*)(void*, void*, void*, void*);
using FreeDataFn = uint32_t (*)(void*);
using MqdfFn = uint32_t (*)(const char*);

std::vector<uint8_t> Dib(const ocrtest::DrawnPage& page) {
    const int stride = (page.width + 31) / 32 * 4;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * page.height, 0);
    const int32_t v[] = {40, page.width, page.height};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    const int32_t ppm = static_cast<int32_t>(page.dpi * 100 / 2.54 + 0.5);
    std::memcpy(d.data() + 24, &ppm, 4);
    std::memcpy(d.data() + 28, &ppm, 4);
    d[40] = d[41] = d[42] = 0xFF;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(d.data() + 48 + static_cast<size_t>(page.height - 1 - y) * stride,
                    page.bits.data() + static_cast<size_t>(y) * page.row_bytes, static_cast<size_t>(stride));
    return d;
}

struct Group {
    std::vector<std::string> words;
    std::vector<char*> pointers;
    KeywordGroup group{};
    KeywordGroup* slot = nullptr;
};

TEST(FormTypePage, TheTypeWhoseKeywordsThePageHoldsRanksFirst) {
    ocrtest::Orientocr engine;
    ASSERT_NE(engine.module, nullptr);
    const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
    std::vector<std::string> p;
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag", "USER1.dic",
                          "USER1.mag", "USER2.dic", "USER2.mag"})
        p.push_back(dir + n);
    ASSERT_EQ(engine.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                          p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0),
              0u);
    ASSERT_EQ(engine.Entry<MqdfFn>("yobl_ocr_init_mqdf")((dir + "3all_reduceM.mqdf").c_str()), 0u);
    const auto segment = engine.Entry<SegmentFn>("yobl_ocr_segment_color_recognition");
    const auto free_doc = engine.Entry<FreeDocFn>("yobl_ocr_free_document_structure");
    const auto identify = engine.Entry<IdentifyFn>("yobl_ocr_identify_formtype");
    const auto free_data = engine.Entry<FreeDataFn>("yobl_ocr_identify_formtype_free_data");
    ASSERT_TRUE(segment && free_doc && identify && free_data);

    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnPage page = drawer.Draw({U"INVOICE", U"", U"TOTAL 2026", U"NAME KORVANE"}, 12, 300, false);
    const std::vector<uint8_t> dib = Dib(page);
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x00010380;  // half-width digits and letters
    options.direction = 4;
    options.flags = 15;
    const ColorPageRecord record{0, dib.data(), 300, 0,
                                 static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16,
                                 nullptr, 0};
    const ColorRecognitionInput input{&record, {0, 0}};
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(segment(&input, reinterpret_cast<const uint32_t*>(&options), &doc), 0u);
    ASSERT_NE(doc, nullptr);

    // Keywords of at least 4 of their characters, so that one misread
    // character of the held-out face does not lose a keyword.
    LsParams2Text text{};
    text.min_char_no = 4;
    MetaLogicalItem definition{};
    definition.params.text = &text;
    std::vector<Group> groups(5);
    // The order form's second level and the delivery note are Japanese
    // words (注文, 納品): a page recognised as Latin text never holds them,
    // whereas ten candidates of Latin letters can spell many Latin words.
    const char* words[5] = {"INVOICE", "TOTAL", "\x92\x8d\x95\xb6", "KORVANE", "\x94\x5b\x95\x69"};
    for (int g = 0; g < 5; ++g) {
        groups[g].words = {words[g]};
        for (std::string& w : groups[g].words) groups[g].pointers.push_back(w.data());
        groups[g].group = {1, groups[g].pointers.data(), &definition};
        groups[g].slot = &groups[g].group;
    }
    // invoice: INVOICE, then TOTAL; order: KORVANE, then 注文; note: 納品.
    FormTypeKey keys[5] = {{0, 1, &groups[0].slot}, {1, 1, &groups[1].slot}, {0, 1, &groups[3].slot},
                           {1, 1, &groups[2].slot}, {0, 1, &groups[4].slot}};
    FormTypeKey* invoice_keys[2] = {&keys[0], &keys[1]};
    FormTypeKey* order_keys[2] = {&keys[2], &keys[3]};
    FormTypeKey* note_keys[1] = {&keys[4]};
    FormType note{{}, 1, note_keys, 0, nullptr, 0};
    FormType order{{}, 2, order_keys, 0, nullptr, 0};
    FormType invoice{{}, 2, invoice_keys, 0, nullptr, 0};
    FormType* types[3] = {&note, &order, &invoice};
    FormTypeList list{3, types, nullptr};
    ASSERT_EQ(identify(nullptr, nullptr, doc, &list), 0u);
    EXPECT_EQ(invoice.levels_passed, 2);
    EXPECT_EQ(invoice.level_scores[1], 2000);
    EXPECT_EQ(order.levels_passed, 1);
    EXPECT_EQ(note.levels_passed, 0);
    ASSERT_NE(list.ranking, nullptr);
    EXPECT_EQ(list.ranking[0], &invoice);
    EXPECT_EQ(list.ranking[1], &order);
    EXPECT_EQ(list.ranking[2], &note);
    EXPECT_EQ(free_data(&list), 0u);
    EXPECT_EQ(list.ranking, nullptr);
    free_doc(doc, nullptr);
}

}  // namespace
