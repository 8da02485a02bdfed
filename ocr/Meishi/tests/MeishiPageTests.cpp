// Card matching end to end through the exports of the engine library,
// started with the tree's dictionaries: a business card drawn with FreeType
// in a face the dictionary builder never saw is recognised, and the entries
// of the database in the working folder are ranked by their keywords found
// on it.
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;

struct Result {
    int32_t id;
    uint32_t score;
};
using MatchFn = uint32_t (*)(const void*, const void*, DocumentStructure**, Result**, int32_t*);
using FreeResultFn = uint32_t (*)(Result*);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
using MqdfFn = uint32_t (*)(const char*);

// Shift_JIS keywords of the card.
const char kCompany[] = "\x8a\x94\x8e\xae\x89\xef\x8e\xd0";  // 株式会社
const char kSales[] = "\x89\x63\x8b\xc6\x95\x94";            // 営業部
const char kAbsent[] = "\x90\x85\x91\xb0\x8a\xd9";            // 水族館

const std::vector<std::u32string> kCard = {U"株式会社 山田商事", U"営業部 部長", U"TEL 03 1234 5678"};

TEST(MeishiPage, RanksTheCardsOfTheDatabase) {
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
    const auto match = engine.Entry<MatchFn>("yobl_ocr_document_matching");
    const auto free_result = engine.Entry<FreeResultFn>("yobl_ocr_free_match_result");
    const auto free_doc = engine.Entry<FreeDocFn>("yobl_ocr_free_document_structure");
    ASSERT_NE(match, nullptr);
    ASSERT_NE(free_result, nullptr);

    const ocrtest::PageDrawer drawer(KORVANE_HELD_OUT_JAPANESE_FACE);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage card = drawer.Draw(kCard, 14, 300, false);
    const std::vector<uint8_t> dib = ocrtest::PageDib24(card);
    DocumentImage image{sizeof(DocumentImage),
                        dib.data(),
                        card.dpi,
                        {0, 0, static_cast<uint16_t>(card.width - 1), static_cast<uint16_t>(card.height - 1)},
                        nullptr,
                        0,
                        0};
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof(DocumentOptions);
    options.categories = 0x0201FFFF;
    options.flags = 15;

    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    const std::string work = plat::test::MakeTempDir("meishipage");
    ASSERT_EQ(chdir(work.c_str()), 0);
    struct Back {
        std::string to;
        ~Back() { EXPECT_EQ(chdir(to.c_str()), 0); }
    } back{here};

    // Without a database: refused, the document made all the same.
    DocumentStructure* doc = nullptr;
    Result* result = nullptr;
    int32_t count = 5;
    EXPECT_EQ(match(&input, &options, &doc, &result, &count), 0x10000u);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->root, nullptr);
    EXPECT_EQ(result, nullptr);
    free_doc(doc, nullptr);
    doc = nullptr;

    // Card 12 has both keywords of the page, card 30 one of them and an
    // absent one (its weight still counts), card 7 only the absent one, card
    // 8 no keywords; 5 ties with 7. More results are asked than there are.
    ASSERT_TRUE(plat::test::WriteFile(
        work + "/meishi_db.txt",
        plat::Cat({"\n12 Yamada Shoji\n2 ", kCompany, "\n1 ", kSales, "\n\n\n30\n1 ", kCompany, "\n1 ", kAbsent,
                   "\n\n7\n1 ", kAbsent, "\n\n8 no keywords\n\n5\n2 ", kAbsent, "\n\n"})));
    count = 9;
    ASSERT_EQ(match(&input, &options, &doc, &result, &count), 0u);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(count, 5);
    ASSERT_NE(result, nullptr);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < count; ++i) ids.push_back(result[i].id);
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 30, 7, 8, 5})) << result[0].score << " " << result[1].score;
    // Both keywords read well on the held-out face; the half-found card
    // scores about half as much.
    EXPECT_GE(result[0].score, 700u);
    EXPECT_LE(result[1].score, 500u);
    EXPECT_GT(result[1].score, 0u);
    for (int32_t i = 2; i < count; ++i) EXPECT_EQ(result[i].score, 0u) << i;
    EXPECT_EQ(free_result(result), 0u);
    result = nullptr;

    // Two results wanted: the best two; the caller's document is reused.
    count = 2;
    ASSERT_EQ(match(&input, &options, &doc, &result, &count), 0u);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(result[0].id, 12);
    EXPECT_EQ(result[1].id, 30);
    EXPECT_EQ(free_result(result), 0u);
    free_doc(doc, nullptr);
}

}  // namespace
