// The steps of the article segmentation on block layouts made by hand:
// neighbour links, cuts at rules and long gaps, growth from titles, and the
// articles collected from the labels.
#include "ocr/base/ArticleSegment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

ArticleBlock B(uint16_t kind, int x1, int y1, int x2, int y2) {
    ArticleBlock b{};
    b.kind = kind;
    b.x1 = static_cast<uint16_t>(x1), b.y1 = static_cast<uint16_t>(y1);
    b.x2 = static_cast<uint16_t>(x2), b.y2 = static_cast<uint16_t>(y2);
    return b;
}

struct Links {
    std::vector<ArticleBlock> blocks;
    BlockLinks* links = nullptr;
    explicit Links(std::vector<ArticleBlock> b) : blocks(std::move(b)) {
        EXPECT_EQ(article_build_links(blocks.data(), static_cast<int>(blocks.size()), &links), 0);
    }
    ~Links() { article_free_links(links, static_cast<int>(blocks.size())); }
    // The neighbours of a side as (index, distance, state) triples.
    std::vector<std::vector<int>> Side(int i, int side) const {
        std::vector<std::vector<int>> out;
        for (int k = 0; k < links[i].count[side]; ++k) {
            const BlockLink& l = links[i].list[side][k];
            out.push_back({l.index, l.distance, l.state});
        }
        return out;
    }
};

using V = std::vector<std::vector<int>>;

TEST(ArticleLinks, NearestPerColumnAndRowInIndexOrder) {
    // 0 on top spans both columns; 1 and 2 under it side by side; 3 under 1
    // (hidden from 0 by 1); 4 right of 1, level with it.
    Links l({B(0, 0, 0, 199, 19), B(0, 0, 40, 89, 59), B(0, 110, 40, 199, 59), B(0, 0, 80, 89, 99),
             B(0, 95, 42, 105, 58)});
    EXPECT_EQ(l.Side(0, kSideBelow), (V{{1, 22, 0}, {2, 22, 0}, {4, 24, 0}}));
    EXPECT_EQ(l.Side(3, kSideAbove), (V{{1, 22, 0}}));
    EXPECT_EQ(l.Side(1, kSideAbove), (V{{0, 22, 0}}));
    EXPECT_EQ(l.Side(1, kSideRight), (V{{2, 22, 0}, {4, 7, 0}}));
    EXPECT_EQ(l.Side(2, kSideLeft), (V{{1, 22, 0}, {4, 6, 0}}));
    EXPECT_TRUE(l.Side(0, kSideAbove).empty());
    EXPECT_TRUE(l.Side(3, kSideBelow).empty());
}

TEST(ArticleLinks, CutAtExactlyTheLimitAndAcrossRules) {
    // 1 right of 0 and 2 below it, both at distance 100: cut at limit 100,
    // kept at 101.
    const std::vector<ArticleBlock> page{B(0, 0, 0, 99, 19), B(0, 198, 0, 297, 19), B(0, 0, 118, 99, 139)};
    Links l(page);
    EXPECT_EQ(article_cut_links(l.blocks.data(), l.links, 3, 100), 0);
    EXPECT_EQ(l.Side(0, kSideRight), (V{{1, 100, -1}}));
    EXPECT_EQ(l.Side(0, kSideBelow), (V{{2, 100, -1}}));
    Links m(page);
    EXPECT_EQ(article_cut_links(m.blocks.data(), m.links, 3, 101), 0);
    EXPECT_EQ(m.Side(0, kSideRight), (V{{1, 100, 0}}));
    EXPECT_EQ(m.Side(0, kSideBelow), (V{{2, 100, 0}}));

    // A vertical rule between two columns, a horizontal rule under the left one.
    Links r({B(0, 0, 0, 99, 99), B(kArticleVRule, 110, 0, 111, 300), B(0, 120, 0, 219, 99),
             B(kArticleHRule, 0, 110, 99, 111), B(0, 0, 120, 99, 199), B(0, 120, 120, 219, 199)});
    EXPECT_EQ(article_cut_links(r.blocks.data(), r.links, 6, 1000), 0);
    EXPECT_EQ(r.Side(0, kSideRight), (V{{1, 12, -1}}));
    EXPECT_EQ(r.Side(2, kSideLeft), (V{{1, 10, -1}}));
    EXPECT_EQ(r.Side(0, kSideBelow), (V{{3, 12, -1}}));
    EXPECT_EQ(r.Side(4, kSideAbove), (V{{3, 10, -1}}));
    EXPECT_EQ(r.Side(2, kSideBelow), (V{{5, 22, 0}}));
    // The rules keep their own links.
    EXPECT_EQ(r.Side(1, kSideLeft)[0][2], 0);
}

struct Grown {
    std::vector<ArticleBlock> blocks;
    BlockLinks* links = nullptr;
    ArticleSet set{};
    std::vector<OcrBlockResult> result;
    explicit Grown(std::vector<ArticleBlock> b, int limit = 1000) : blocks(std::move(b)) {
        const int n = static_cast<int>(blocks.size());
        EXPECT_EQ(article_build_links(blocks.data(), n, &links), 0);
        EXPECT_EQ(article_cut_links(blocks.data(), links, n, limit), 0);
        EXPECT_EQ(article_label_and_grow(blocks.data(), links, n, nullptr), 0);
        result.resize(blocks.size());
        EXPECT_EQ(article_collect(blocks.data(), n, result.data(), &set), 0);
    }
    ~Grown() {
        article_free_links(links, static_cast<int>(blocks.size()));
        yobl_ocr_segment_article_free(nullptr, &set);
    }
    std::vector<int> Indexes(OcrBlockResult** list, int count) const {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(static_cast<int>(list[i] - result.data()));
        return out;
    }
};

TEST(ArticleGrowth, ArticlesStopAtRulesAndCollectByKind) {
    // Two articles side by side with a vertical rule between: each title over
    // its text and a table; a horizontal rule under the left one belongs to
    // no list.
    Grown g({B(kArticleTitle, 0, 0, 99, 29), B(0, 0, 40, 99, 99), B(kArticleTable, 0, 110, 99, 159),
             B(kArticleVRule, 110, 0, 111, 300), B(kArticleTitle, 120, 0, 219, 29), B(0, 120, 40, 219, 99),
             B(kArticleHRule, 0, 170, 99, 171)});
    ASSERT_EQ(g.set.count, 2);
    const Article& a = g.set.articles[0];
    EXPECT_EQ(g.Indexes(a.titles, a.title_count), (std::vector<int>{0}));
    EXPECT_EQ(g.Indexes(a.texts, a.text_count), (std::vector<int>{1}));
    EXPECT_EQ(g.Indexes(a.tables, a.table_count), (std::vector<int>{2}));
    EXPECT_EQ(a.figure_count, 0);
    const Article& b = g.set.articles[1];
    EXPECT_EQ(g.Indexes(b.titles, b.title_count), (std::vector<int>{4}));
    EXPECT_EQ(g.Indexes(b.texts, b.text_count), (std::vector<int>{5}));
    EXPECT_EQ(b.table_count, 0);
}

TEST(ArticleGrowth, BlockReachedFromTwoTitlesTakesTheLastOne) {
    // Title 0 grows over text 1 into title 2 and text 3; title 2, relabelled,
    // starts no article.
    Grown g({B(kArticleTitle, 0, 0, 99, 29), B(0, 0, 40, 99, 99), B(kArticleTitle, 0, 110, 99, 139),
             B(0, 0, 150, 99, 199)});
    ASSERT_EQ(g.set.count, 1);
    const Article& a = g.set.articles[0];
    EXPECT_EQ(g.Indexes(a.titles, a.title_count), (std::vector<int>{0, 2}));
    EXPECT_EQ(g.Indexes(a.texts, a.text_count), (std::vector<int>{1, 3}));

    // Two titles over one text, a short rule between them: the text joins
    // title 0 first, then title 2 (grown after it) takes it over.
    Grown h({B(kArticleTitle, 0, 0, 49, 29), B(kArticleVRule, 52, 0, 53, 29), B(kArticleTitle, 60, 0, 109, 29),
             B(0, 0, 40, 109, 99)});
    ASSERT_EQ(h.set.count, 2);
    EXPECT_EQ(h.Indexes(h.set.articles[0].titles, h.set.articles[0].title_count), (std::vector<int>{0}));
    EXPECT_EQ(h.set.articles[0].text_count, 0);
    EXPECT_EQ(h.Indexes(h.set.articles[1].titles, h.set.articles[1].title_count), (std::vector<int>{2}));
    EXPECT_EQ(h.Indexes(h.set.articles[1].texts, h.set.articles[1].text_count), (std::vector<int>{3}));
}

TEST(ArticleGrowth, NoTitlesNoArticles) {
    Grown g({B(0, 0, 0, 99, 29), B(0, 0, 40, 99, 99)});
    EXPECT_EQ(g.set.count, 0);
    EXPECT_EQ(g.set.articles, nullptr);
}

TEST(ArticleGrowth, GrowthGoesDepthFirstLeftBelowRight) {
    // A title over two columns of two texts each: the growth enters the left
    // column down to its foot, crosses right there, and meets the top right
    // text last, from the first text's right link.
    std::vector<ArticleBlock> blocks{B(kArticleTitle, 0, 0, 199, 29), B(0, 0, 40, 89, 99), B(0, 110, 40, 199, 99),
                                     B(0, 0, 110, 89, 159), B(0, 110, 110, 199, 159)};
    const int n = static_cast<int>(blocks.size());
    BlockLinks* links = nullptr;
    ASSERT_EQ(article_build_links(blocks.data(), n, &links), 0);
    ASSERT_EQ(article_cut_links(blocks.data(), links, n, 1000), 0);
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(article_label_and_grow(blocks.data(), links, n, trace), 0);
    article_free_links(links, n);
    std::rewind(trace);
    std::string text;
    for (int c; (c = std::fgetc(trace)) != EOF;) text += static_cast<char>(c);
    std::fclose(trace);
    EXPECT_EQ(text,
              "start 0(0,0)-(199,29)7\n"
              "labeling:1:1 -> 0\nstart 1(0,40)-(89,99)0\n"
              "labeling:3:3 -> 0\nstart 3(0,110)-(89,159)0\n"
              "labeling:4:4 -> 0\nstart 4(110,110)-(199,159)0\n"
              "labeling:2:2 -> 0\nstart 2(110,40)-(199,99)0\n"
              "start 0(0,0)-(199,29)7\n");
    for (const ArticleBlock& b : blocks) EXPECT_EQ(b.label, 0);
}

TEST(ArticleGrowth, BlocksBeyondIndex255KeepTheirOwnLabels) {
    // Title 0 alone; 255 small blocks far off; an unreached text at 256;
    // title 257 over text 258. Block 256 is in no article, title 257 starts
    // its own.
    std::vector<ArticleBlock> blocks{B(kArticleTitle, 0, 0, 99, 29)};
    for (int i = 1; i < 256; ++i)
        blocks.push_back(B(0, 5000 + (i % 16) * 30, 5000 + (i / 16) * 30, 5009 + (i % 16) * 30, 5009 + (i / 16) * 30));
    blocks.push_back(B(0, 3000, 3000, 3099, 3099));
    blocks.push_back(B(kArticleTitle, 1500, 1500, 1599, 1529));
    blocks.push_back(B(0, 1500, 1540, 1599, 1599));
    Grown g(blocks);
    ASSERT_EQ(g.set.count, 2);
    const Article& a = g.set.articles[0];
    EXPECT_EQ(g.Indexes(a.titles, a.title_count), (std::vector<int>{0}));
    EXPECT_EQ(a.text_count, 0);
    const Article& b = g.set.articles[1];
    EXPECT_EQ(g.Indexes(b.titles, b.title_count), (std::vector<int>{257}));
    EXPECT_EQ(g.Indexes(b.texts, b.text_count), (std::vector<int>{258}));
}

}  // namespace
