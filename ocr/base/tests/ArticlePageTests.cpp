// Article segmentation end to end: a two-column page drawn with FreeType
// (a title over each column's text, a vertical rule between the columns,
// a horizontal rule closing the left article and a third article under it)
// goes through yobl_ocr_segment_article of the engine library of the tree.
#include "ocr/base/ArticleSegment.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;
using ocrtest::PageDrawer;

using SegmentArticleFn = uint32_t (*)(OcrBitImage, OcrBlockResult**, uint32_t*, ArticleSet*);
using SegmentArticleFreeFn = uint32_t (*)(OcrBlockResult*, ArticleSet*);

const std::string kSerif = std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf";

// Each test builds its own engine and must check start before calling segment or release. A
// missing entry point or a refused set of dictionaries shows up there and not as a crash later.
struct Engine {
    // Members are initialised in the order they are declared, so e has to stay above segment and
    // release, whose initialisers look their entry points up through it.
    ocrtest::Orientocr e;
    SegmentArticleFn segment = e.Entry<SegmentArticleFn>("yobl_ocr_segment_article");
    SegmentArticleFreeFn release = e.Entry<SegmentArticleFreeFn>("yobl_ocr_segment_article_free");
    // Stays 1 when the library offers no init, because the constructor then returns early; only an
    // init that ran and returned 0 makes it 0.
    uint32_t start = 1;
    Engine() {
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        // Owns the path strings behind the c_str() pointers given to init, so it must be complete
        // before the first pointer is taken and outlive the call. The order of the names is the
        // order of init's arguments.
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        if (!e.init) return;
        start = e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
    }
};

// A page made of drawn pieces placed at offsets, with the ink box of each.
struct Page {
    DrawnPage page;
    Page(int width, int height) {
        page.width = width, page.height = height, page.dpi = 300;
        // Rows are padded to whole 32-bit words: a width of 400 needs 50 bytes of pixels and gets
        // (400 + 31) / 32 * 4 = 52.
        page.row_bytes = (width + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * height, 0);
    }
    // Merges only the set bits of a piece into the page, so blank margins of one piece never erase
    // ink already there. The returned box is in page coordinates and bounds the ink, not the
    // piece's rectangle.
    InkBox Put(const DrawnPage& piece, int x, int y) {
        InkBox ink;
        for (int py = 0; py < piece.height; ++py)
            for (int px = 0; px < piece.width; ++px)
                if (piece.bits[static_cast<size_t>(py) * piece.row_bytes + px / 8] & (0x80 >> (px % 8))) {
                    page.Set(x + px, y + py);
                    ink.Add(x + px, y + py);
                }
        return ink;
    }
    InkBox Rule(int x1, int y1, int x2, int y2) {
        page.Fill(x1, y1, x2, y2);
        InkBox b;
        b.Add(x1, y1), b.Add(x2, y2);
        return b;
    }
};

// Both boxes include their end coordinates, so sharing a single row and column is enough: a box
// ending at x 20 meets ink starting at 20, but not ink starting at 21.
bool Overlaps(const OcrBox& b, const InkBox& ink) {
    return b.x1 <= ink.x2 && ink.x1 <= b.x2 && b.y1 <= ink.y2 && ink.y1 <= b.y2;
}

// Widens byte by byte, one code point for each char, so it suits ASCII text only; a multi-byte
// UTF-8 character would come out as several code points.
std::u32string U(const char* s) { return std::u32string(s, s + std::char_traits<char>::length(s)); }

// The working folder for one call, restored afterwards.
struct InFolder {
    std::string old;
    explicit InFolder(const std::string& dir) {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions return from the function and
        // cannot be used in a constructor or destructor.
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(old.c_str()), 0); }
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ArticlePage, TwoColumnsWithRules) {
    Engine eng;
    ASSERT_EQ(eng.start, 0u);
    ASSERT_TRUE(eng.segment && eng.release);
    PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::u32string> body{U("the ferry leaves at"), U("nine from the north"), U("pier and returns"),
                                           U("before noon daily")};
    // Titles are drawn at 30 against 9 for the text, since the engine picks titles by size.
    const DrawnPage title_a = drawer.Draw({U("Harbour")}, 30, 300, false);
    const DrawnPage title_b = drawer.Draw({U("Market")}, 30, 300, false);
    const DrawnPage title_c = drawer.Draw({U("Weather")}, 30, 300, false);
    const DrawnPage text = drawer.Draw(body, 9, 300, false);
    Page p(1600, 1500);
    // Left column: article A, a horizontal rule, article C, its title close
    // enough under A's text to be linked to it but for the rule; right
    // column: article B; a vertical rule between the columns.
    const InkBox ta = p.Put(title_a, 20, 0);
    const InkBox xa = p.Put(text, 20, 230);
    p.Rule(60, 600, 700, 602);
    // 480 is where the piece begins, not where its ink does; tc holds the true ink rows, and the
    // checks below compare against those.
    const InkBox tc = p.Put(title_c, 20, 480);
    const InkBox xc = p.Put(text, 20, 730);
    p.Rule(757, 0, 762, 1440);
    const InkBox tb = p.Put(title_b, 900, 0);
    const InkBox xb = p.Put(text, 800, 230);

    const std::string dir = plat::test::MakeTempDir("article");
    OcrBlockResult* blocks = nullptr;
    uint32_t count = 0;
    ArticleSet set{};
    uint32_t rc = 0;
    {
        InFolder in(dir);
        rc = eng.segment(p.page.Image(), &blocks, &count, &set);
    }
    // Holds references, so it releases whatever blocks and set contain when the test ends,
    // including after a failed ASSERT. Being declared after eng, it is destroyed while the library
    // is still loaded.
    struct Release {
        const Engine& eng;
        OcrBlockResult*& blocks;
        ArticleSet& set;
        ~Release() { eng.release(blocks, &set); }
    } release{eng, blocks, set};
    // Read before the first assertion so that a failure can print it.
    const std::string trace = ReadFile(dir + "/trace.txt");
    ASSERT_EQ(rc, 0u) << trace;
    ASSERT_GT(count, 0u);
    // The block array keeps the segmentation's kinds: titles are seen only
    // through the articles.
    for (uint32_t i = 0; i < count; ++i) EXPECT_NE(blocks[i].kind, kArticleTitle) << i;
    // The horizontal rule, found by the segmentation, is in no article.
    int rules = 0;
    for (uint32_t i = 0; i < count; ++i) rules += blocks[i].kind == kArticleHRule;
    EXPECT_EQ(rules, 1);
    ASSERT_EQ(set.count, 3) << trace;
    // The two arrays are paired by index, in the order A, C, B. The engine may return its articles
    // in another order, as each is matched by where its title lies.
    const InkBox titles[] = {ta, tc, tb}, texts[] = {xa, xc, xb};
    for (int a = 0; a < set.count; ++a) {
        const Article& art = set.articles[a];
        ASSERT_EQ(art.title_count, 1);
        EXPECT_EQ(art.titles[0]->kind, kArticleText);
        int which = -1;
        for (int k = 0; k < 3; ++k)
            if (Overlaps(art.titles[0]->box, titles[k])) which = k;
        // Stops before which indexes texts: it is still -1 if the title lies on none of the drawn
        // ones.
        ASSERT_GE(which, 0);
        EXPECT_GE(art.text_count, 1);
        for (int k = 0; k < art.text_count; ++k) {
            // The lists point into the block array and hold no copies, so an article's blocks
            // cannot be used once the array is released.
            EXPECT_TRUE(art.texts[k] >= blocks && art.texts[k] < blocks + count);
            EXPECT_TRUE(Overlaps(art.texts[k]->box, texts[which])) << a << " text " << k;
        }
    }
    EXPECT_NE(trace.find("TITLE by size:"), std::string::npos);
    EXPECT_NE(trace.find("labeling:"), std::string::npos);
    EXPECT_EQ(eng.release(blocks, &set), 0u);
    // The release takes the pointer by value and cannot clear it; without this line the guard
    // above would pass the same array a second time.
    blocks = nullptr;
    EXPECT_EQ(set.articles, nullptr);
    EXPECT_EQ(set.count, 0);
}

TEST(ArticlePage, BlankPageAndNullOutputs) {
    Engine eng;
    ASSERT_EQ(eng.start, 0u);
    Page p(400, 300);
    const std::string dir = plat::test::MakeTempDir("article");
    OcrBlockResult* blocks = nullptr;
    // Starts at a value other than 0, so the check for 0 proves that the call wrote it.
    uint32_t count = 7;
    ArticleSet set{};
    InFolder in(dir);
    EXPECT_EQ(eng.segment(p.page.Image(), &blocks, &count, &set), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(ReadFile(dir + "/trace.txt"), "");
    EXPECT_EQ(eng.segment(p.page.Image(), nullptr, &count, &set), 0x20002u);
    EXPECT_EQ(eng.release(blocks, &set), 0u);
    EXPECT_EQ(eng.release(nullptr, nullptr), 0u);
}

TEST(ArticlePage, ALinkNamedTraceIsNotFollowed) {
    Engine eng;
    ASSERT_EQ(eng.start, 0u);
    Page p(400, 300);
    // Puts ink on the page, so this run has something to segment, unlike the blank page.
    p.Rule(50, 50, 120, 90);
    const std::string dir = plat::test::MakeTempDir("article");
    const std::string target = dir + "/kept.txt";
    ASSERT_TRUE(plat::test::WriteFile(target, "kept\n"));
    ASSERT_EQ(symlink(target.c_str(), (dir + "/trace.txt").c_str()), 0);
    OcrBlockResult* blocks = nullptr;
    uint32_t count = 0;
    ArticleSet set{};
    {
        InFolder in(dir);
        // The trace cannot be made; the segmentation goes on without it.
        EXPECT_EQ(eng.segment(p.page.Image(), &blocks, &count, &set), 0u);
    }
    EXPECT_EQ(ReadFile(target), "kept\n");
    struct stat st{};
    // lstat looks at the link itself; stat would follow it to kept.txt and S_ISLNK could not hold.
    ASSERT_EQ(lstat((dir + "/trace.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(eng.release(blocks, &set), 0u);
}

TEST(ArticlePage, SmallPrintMakesNoTitles) {
    // Blocks of print whose characters are all under 10 pixels high: the
    // character height is then the tallest component, and nothing on the
    // page passes for large.
    Engine eng;
    ASSERT_EQ(eng.start, 0u);
    PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::u32string> body{U("the ferry leaves at"), U("nine from the north"), U("pier and returns"),
                                           U("before noon daily")};
    const DrawnPage text = drawer.Draw(body, 2.5, 300, false);
    Page p(1200, 900);
    // Lays the four copies out two by two: k = 3 goes to x = 40 + 500 = 540, y = 60 + 300 = 360.
    for (int k = 0; k < 4; ++k) p.Put(text, 40 + (k % 2) * 500, 60 + (k / 2) * 300);
    int tallest = 0;
    for (const auto& line : text.chars)
        for (const InkBox& c : line) tallest = std::max(tallest, c.y2 - c.y1 + 1);
    // Checks the test's own premise on the drawn characters. Box rows are inclusive, so rows 4 to
    // 12 count as 9 high.
    ASSERT_LT(tallest, 10);
    const std::string dir = plat::test::MakeTempDir("article");
    OcrBlockResult* blocks = nullptr;
    uint32_t count = 0;
    ArticleSet set{};
    uint32_t rc = 0;
    {
        InFolder in(dir);
        rc = eng.segment(p.page.Image(), &blocks, &count, &set);
    }
    const std::string trace = ReadFile(dir + "/trace.txt");
    ASSERT_EQ(rc, 0u) << trace;
    // Blocks were found, so the zero articles below come from the lack of titles and not from an
    // empty result.
    EXPECT_GT(count, 0u);
    EXPECT_EQ(set.count, 0) << trace;
    EXPECT_EQ(trace.find("TITLE"), std::string::npos) << trace;
    EXPECT_EQ(eng.release(blocks, &set), 0u);
}

}  // namespace
