// The character exports through the engine library loaded from the tree, on
// characters drawn here: a small dictionary of ten characters is made from
// DejaVu Sans glyphs at 9 to 13 points (300 dpi) with the engine's own
// feature code and written in the engine's file formats; recognition is
// checked at sizes the dictionary was not made from.
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/Lineexe/tests/GlyphImage.h"
#include "ocr/base/CharRecognize.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/DictionaryFiles.h"
#include "ocr/base/tests/OrientocrLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ocrtest::Orientocr;

constexpr int kDpi = 300;
constexpr int kDetailBytes = kFeatureDimension;
// Upper case, lower case, digits, symbols: the order of the dictionary's ranges.
const std::u32string kChars = U"ABCeox38%?";
constexpr uint32_t kBasic = 0x10000;
constexpr uint32_t kUpper = 0x100, kLower = 0x200, kDigit = 0x80, kSymbol = 0x1000;
constexpr uint32_t kAll = kBasic | kUpper | kLower | kDigit | kSymbol;
constexpr uint32_t kFullUpper = 0x4;
constexpr uint16_t kFullA = 0x8260;

int ReferenceSize(double points) { return static_cast<int>(points * kDpi / 72 * 0.75); }

using CharFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, uint32_t, const OcrBox*, OcrCharRequest*);
using Char3Fn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, uint32_t, const OcrBox*, OcrCharRequest*,
                             const uint16_t*, uint32_t);
using CharInfoFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, uint32_t, const OcrBox*, OcrCharRequest*,
                                const uint16_t*, uint32_t, MatchingInfo*);
using FreeInfoFn = void (*)(MatchingInfo*);

// The dictionary files: templates are the mean features of the training
// sizes, coarse vectors their 16 sums of 18 values as the reduction table
// below gives them.
struct GlyphDictionary {
    std::string dir = plat::test::MakeTempDir("chardic");
    std::vector<std::string> paths;
    explicit GlyphDictionary(const ocrtest::GlyphRenderer& renderer) {
        const char* names[8] = {"3all_reduceM.evc", "", "3all_reduceM.dic", "3all_reduceM.mag",
                                "USER1.dic",        "USER1.mag", "USER2.dic", "USER2.mag"};
        for (const char* n : names) paths.push_back(*n ? dir + "/" + n : std::string());
        std::string reduction;
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < kDetailBytes; ++j) {
                const uint16_t v = j / 18 == i ? 16 : 0;
                reduction += static_cast<char>(v >> 8);
                reduction += static_cast<char>(v & 0xFF);
            }
        plat::test::WriteFile(paths[0], reduction);
        std::string dic("BASICDICFILE");
        dic.resize(16, '\0');
        // The drawn characters, then a full-width A (Shift_JIS 0x8260); its
        // template is made from an H so that it never ties with the A.
        std::vector<std::pair<uint16_t, char32_t>> entries;
        for (char32_t ch : kChars) entries.emplace_back(static_cast<uint16_t>(ch), ch);
        entries.emplace_back(kFullA, U'H');
        for (const auto& [code, ch] : entries) {
            std::vector<double> mean(kDetailBytes, 0);
            for (double points : {9.0, 10.0, 11.0, 12.0, 13.0}) {
                const std::vector<uint8_t> f = ocrtest::FeaturesOf(renderer.Render(ch, points, kDpi).Ref(),
                                                                   ReferenceSize(points));
                for (int k = 0; k < kDetailBytes && f.size() == kDetailBytes; ++k) mean[k] += f[k] / 5.0;
            }
            uint8_t templ[kDetailBytes];
            for (int k = 0; k < kDetailBytes; ++k) templ[k] = static_cast<uint8_t>(std::lround(mean[k]));
            ocrtest::PutU16(dic, code);
            for (int i = 0; i < 16; ++i) {
                int sum = 0;
                for (int j = 18 * i; j < 18 * i + 18; ++j) sum += templ[j] * 16;
                dic += static_cast<char>(static_cast<int8_t>(sum / 256));
            }
            dic.append(reinterpret_cast<const char*>(templ), kDetailBytes);
        }
        plat::test::WriteFile(paths[2], dic);
        plat::test::WriteFile(paths[3], ocrtest::ManagementText("BASICKANRIFILE", 11,
                                                                "YOKO_ALL 0 11\nTATE_ALL 0 11\nALPH_UPPERH 0 3\n"
                                                                "ALPH_LOWERH 3 6\nNUMH 6 8\nSYMBOL_H 8 10\n"
                                                                "ALPH_UPPERF 10 11\n"));
        for (int u : {4, 6}) {
            plat::test::WriteFile(paths[u], ocrtest::DictionaryBytes("USERDICFILE30", {}));
            plat::test::WriteFile(paths[u + 1], ocrtest::ManagementText("USERKANRIFILE", 0));
        }
    }
    const char* Path(int i) const { return paths[i].empty() ? nullptr : paths[i].c_str(); }
};

// A page with one glyph drawn at (x, y).
struct Page {
    int row_bytes, rows;
    std::vector<uint8_t> bits;
    OcrBox ink{};
    Page(int width, int height) : row_bytes((width + 31) / 32 * 4), rows(height), bits(row_bytes * height) {}
    void Draw(const ocrtest::GlyphImage& g, int x, int y) {
        const int stride = (g.width + 7) / 8;
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.rows[gy * stride + gx / 8] & (0x80 >> (gx % 8)))
                    bits[(y + gy) * row_bytes + (x + gx) / 8] |= static_cast<uint8_t>(0x80 >> ((x + gx) % 8));
        ink = {static_cast<uint16_t>(x + g.box.x1), static_cast<uint16_t>(y + g.box.y1),
               static_cast<uint16_t>(x + g.box.x2), static_cast<uint16_t>(y + g.box.y2)};
    }
    OcrBitImage Image(int x1, int y1, int x2, int y2, const uint8_t* pixels = nullptr) const {
        return {kDpi | static_cast<uint32_t>(row_bytes) << 16, static_cast<uint32_t>(rows),
                pixels ? pixels : bits.data(), static_cast<uint32_t>(x1 | y1 << 16),
                static_cast<uint32_t>(x2 | y2 << 16), nullptr, 0};
    }
    // The ink box grown by a margin.
    OcrBitImage Around(int margin) const { return Image(ink.x1 - margin, ink.y1 - margin, ink.x2 + margin, ink.y2 + margin); }
};

class OcrCharExports : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(renderer_.ok());
        dic_ = std::make_unique<GlyphDictionary>(renderer_);
        const GlyphDictionary& d = *dic_;
        ASSERT_EQ(e_.init(d.Path(0), nullptr, d.Path(2), d.Path(3), d.Path(4), d.Path(5), d.Path(6), d.Path(7),
                          nullptr, nullptr, 0),
                  0u);
        ASSERT_NE(char_, nullptr);
        ASSERT_NE(char3_, nullptr);
        ASSERT_NE(char4_, nullptr);
        ASSERT_NE(char3_1_, nullptr);
        ASSERT_NE(char_1_, nullptr);
        ASSERT_NE(withInfo_, nullptr);
    }
    Page Drawn(char32_t ch, double points) const {
        Page page(160, 120);
        page.Draw(renderer_.Render(ch, points, kDpi), 37, 21);
        return page;
    }
    // A request for n candidates over a sentinel-filled array of 72.
    OcrCharRequest Request(int n) {
        slots_.assign(72, OcrCandidate{0x1234, 0x5678});
        return OcrCharRequest{static_cast<int16_t>(n), slots_.data(), -1, {1, 1, 1, 1}, {1, 1, 1, 1}};
    }

    ocrtest::GlyphRenderer renderer_{"DejaVuSans.ttf"};
    std::unique_ptr<GlyphDictionary> dic_;
    Orientocr e_;
    CharFn char_ = e_.Entry<CharFn>("yobl_ocr_char");
    Char3Fn char3_ = e_.Entry<Char3Fn>("yobl_ocr_char3");
    Char3Fn char4_ = e_.Entry<Char3Fn>("yobl_ocr_char4");
    Char3Fn char3_1_ = e_.Entry<Char3Fn>("yobl_ocr_char3_1");
    CharFn char_1_ = e_.Entry<CharFn>("yobl_ocr_char_1");
    CharInfoFn withInfo_ = e_.Entry<CharInfoFn>("yobl_ocr_char_with_matching_info");
    FreeInfoFn freeInfo_ = e_.Entry<FreeInfoFn>("yobl_ocr_free_mathcing_info");
    std::vector<OcrCandidate> slots_;
};

TEST_F(OcrCharExports, DrawnCharactersAreRecognisedWithTheirCandidates) {
    for (double points : {10.5, 12.5}) {
        for (char32_t ch : kChars) {
            const Page page = Drawn(ch, points);
            const std::string what = std::to_string(points) + " pt U+" + std::to_string(static_cast<int>(ch));
            // The region's black extent is found and classified.
            OcrCharRequest r = Request(3);
            ASSERT_EQ(char_(page.Around(6), 0, kAll, 0, 0, nullptr, &r), 0u) << what;
            EXPECT_EQ(r.candidates[0].code, ch) << what;
            EXPECT_EQ(r.count, 3) << what;
            EXPECT_NE(r.candidates[1].code, ch) << what;
            EXPECT_LE(r.candidates[0].distance, r.candidates[1].distance) << what;
            EXPECT_EQ(slots_[3].code, 0x1234) << what;  // exactly the pairs asked for
            EXPECT_GT(r.confidence, 461) << what;
            EXPECT_LE(r.confidence, 1000) << what;
            EXPECT_EQ(std::memcmp(&r.char_box, &page.ink, sizeof(OcrBox)), 0) << what;
            const OcrBox region{static_cast<uint16_t>(page.ink.x1 - 6), static_cast<uint16_t>(page.ink.y1 - 6),
                                static_cast<uint16_t>(page.ink.x2 + 6), static_cast<uint16_t>(page.ink.y2 + 6)};
            EXPECT_EQ(std::memcmp(&r.region, &region, sizeof(OcrBox)), 0) << what;
            // The same with the box given, through every form; mode 2 reads as mode 0.
            for (uint32_t mode : {0u, 2u}) {
                OcrCharRequest b = Request(3);
                ASSERT_EQ(char3_(page.Around(6), mode, kAll, 0, 0, &page.ink, &b, nullptr, 0), 0u) << what;
                EXPECT_EQ(b.candidates[0].code, ch) << what;
                b = Request(3);
                ASSERT_EQ(char_1_(page.Around(6), mode, kAll, 0, 0, &page.ink, &b), 0u) << what;
                EXPECT_EQ(b.candidates[0].code, ch) << what;
            }
        }
    }
}

TEST_F(OcrCharExports, ArgumentsAreCheckedWithTheirCodes) {
    const Page page = Drawn(U'A', 11);
    const uint16_t list[] = {'A'};
    const OcrBox outside{static_cast<uint16_t>(page.ink.x1 - 10), page.ink.y1, page.ink.x2, page.ink.y2};
    const OcrBox past{page.ink.x1, page.ink.y1, 160, page.ink.y2};
    OcrCharRequest r = Request(3);
    const struct {
        const char* name;
        OcrBitImage image;
        uint32_t category;
        const OcrBox* box;
        OcrCharRequest* request;
        bool with_list;
        uint32_t want;
    } cases[] = {
        {"no request", page.Around(4), kAll, nullptr, nullptr, false, 0x20002},
        {"a wide region", page.Image(30, 10, 80, 80), kAll, nullptr, &r, false, 0},
        {"region past the width", page.Image(0, 0, 160, 50), kAll, nullptr, &r, false, 0x20009},
        {"region past the rows", page.Image(0, 0, 100, 120), kAll, nullptr, &r, false, 0x20009},
        {"box left of the region", page.Around(4), kAll, &outside, &r, false, 0x20009},
        {"box past the image", page.Image(0, 0, 159, 119), kAll, &past, &r, false, 0x20009},
        {"no sub-dictionary", page.Around(4), kUpper, nullptr, &r, false, 0x2000B},
        {"no category, no list", page.Around(4), kBasic, nullptr, &r, false, 0x2000C},
        {"a list for a category", page.Around(4), kBasic, nullptr, &r, true, 0},
    };
    for (const auto& c : cases) {
        r = Request(3);
        EXPECT_EQ(char3_(c.image, 0, c.category, 0, 0, c.box, c.request, c.with_list ? list : nullptr,
                         c.with_list ? 1 : 0),
                  c.want)
            << c.name;
    }
    OcrBitImage no_pixels = page.Around(4);
    no_pixels.pixels = nullptr;
    EXPECT_EQ(char_(no_pixels, 0, kAll, 0, 0, nullptr, &r), 0x20002u);
    // Both classifier stages on need the reduction table; with both off the
    // dictionary alone serves.
    EXPECT_EQ(char_(page.Around(4), 0, kAll | 0x30000000, 0, 0, nullptr, &r), 0u);
    EXPECT_EQ(r.candidates[0].code, 'A');
}

TEST_F(OcrCharExports, SmallBoxesAndBlankRegionsAreRejected) {
    const Page page = Drawn(U'B', 11);
    // A given box too small to read.
    const OcrBox tiny{page.ink.x1, page.ink.y1, static_cast<uint16_t>(page.ink.x1 + 2),
                      static_cast<uint16_t>(page.ink.y1 + 2)};
    OcrCharRequest r = Request(3);
    ASSERT_EQ(char3_(page.Around(4), 0, kAll, 0, 0, &tiny, &r, nullptr, 0), 0u);
    EXPECT_EQ(r.candidates[0].code, kOcrCodeReject);
    EXPECT_EQ(r.candidates[0].distance, 0xFFFF);
    EXPECT_EQ(r.candidates[1].code, 0);
    EXPECT_EQ(r.candidates[1].distance, 0);
    EXPECT_EQ(std::memcmp(&r.char_box, &tiny, sizeof(OcrBox)), 0);
    // A blank region: the box 0, 0, 0, 0 is classified and reported.
    r = Request(2);
    ASSERT_EQ(char_(page.Image(100, 10, 150, 60), 0, kAll, 0, 0, nullptr, &r), 0u);
    EXPECT_EQ(r.candidates[0].code, kOcrCodeReject);
    const OcrBox zero{};
    EXPECT_EQ(std::memcmp(&r.char_box, &zero, sizeof(OcrBox)), 0);
    EXPECT_EQ(r.count, 2);
}

TEST_F(OcrCharExports, CategoriesAndListsAreHonoured) {
    const Page digit = Drawn(U'3', 11.5);
    // Upper case only: a drawn digit gets upper-case candidates and nothing else.
    OcrCharRequest r = Request(3);
    ASSERT_EQ(char_(digit.Around(4), 0, kBasic | kUpper, 0, 0, nullptr, &r), 0u);
    for (int i = 0; i < r.count; ++i)
        EXPECT_TRUE(r.candidates[i].code == 0 || (r.candidates[i].code >= 'A' && r.candidates[i].code <= 'C'))
            << i << ": " << r.candidates[i].code;
    // A list adds its codes to the categories.
    const uint16_t three[] = {'3'};
    r = Request(3);
    ASSERT_EQ(char3_(digit.Around(4), 0, kBasic | kUpper, 0, 0, nullptr, &r, three, 1), 0u);
    EXPECT_EQ(r.candidates[0].code, '3');
    for (int i = 0; i < r.count; ++i)
        EXPECT_TRUE(r.candidates[i].code == '3' || r.candidates[i].code == 0 ||
                    (r.candidates[i].code >= 'A' && r.candidates[i].code <= 'C'));
    // With the language flag the first candidate must be in the list: a
    // drawn A with the list {3} loses its first candidate, and with it the
    // repeats of A that the width check left below it (the classifier's
    // first three are A and its full-width twin, both read as A). When
    // nothing else was asked for, only the reject is left.
    const Page letter = Drawn(U'A', 11.5);
    r = Request(4);
    ASSERT_EQ(char4_(letter.Around(4), 0, kBasic | kUpper, 0, 0, nullptr, &r, three, 1), 0u);
    EXPECT_EQ(r.count, 3);
    EXPECT_GE(r.candidates[0].code, 'B');
    EXPECT_LE(r.candidates[0].code, 'C');
    for (int i = 0; i < r.count; ++i) EXPECT_NE(r.candidates[i].code, 'A') << i;
    for (int wanted : {1, 2, 3}) {
        r = Request(wanted);
        ASSERT_EQ(char4_(letter.Around(4), 0, kBasic | kUpper, 0, 0, nullptr, &r, three, 1), 0u);
        EXPECT_EQ(r.count, 1) << wanted;
        EXPECT_EQ(r.candidates[0].code, kOcrCodeRejectAll) << wanted;
        EXPECT_EQ(r.candidates[0].distance, 10000) << wanted;
    }
    // The settings-keeping form answers as the plain one.
    r = Request(3);
    ASSERT_EQ(char3_1_(digit.Around(4), 0, kBasic | kUpper, 0, 0, nullptr, &r, three, 1), 0u);
    EXPECT_EQ(r.candidates[0].code, '3');
}

// The classifier may weigh the other width of a requested category, but
// only the requested width is delivered.
TEST_F(OcrCharExports, OnlyTheRequestedWidthIsDelivered) {
    const Page page = Drawn(U'A', 11.5);
    const struct {
        uint32_t category;
        uint16_t first, other_width;
    } cases[] = {{kBasic | kUpper, 'A', kFullA}, {kBasic | kFullUpper, kFullA, 'A'}};
    for (const auto& c : cases) {
        OcrCharRequest r = Request(4);
        ASSERT_EQ(char_(page.Around(4), 0, c.category, 0, 0, nullptr, &r), 0u) << c.category;
        EXPECT_EQ(r.candidates[0].code, c.first) << c.category;
        for (int i = 0; i < r.count; ++i) EXPECT_NE(r.candidates[i].code, c.other_width) << c.category << " " << i;
    }
}

TEST_F(OcrCharExports, MatchingInformationAndLargeCounts) {
    const Page page = Drawn(U'x', 11);
    MatchingInfo info{};
    OcrCharRequest r = Request(5);
    ASSERT_EQ(withInfo_(page.Around(4), 0, kAll, 0, 0, nullptr, &r, nullptr, 0, &info), 0u);
    EXPECT_EQ(r.candidates[0].code, 'x');
    ASSERT_GT(info.cityblock.count, 0);
    EXPECT_EQ(info.cityblock.items[0].code, 'x');
    ASSERT_NE(freeInfo_, nullptr);
    freeInfo_(&info);
    EXPECT_EQ(info.cityblock.items, nullptr);
    // More than the buffer holds: 70 are delivered.
    r = Request(71);
    ASSERT_EQ(char_(page.Around(4), 0, kAll, 0, 0, nullptr, &r), 0u);
    EXPECT_EQ(r.count, 70);
    EXPECT_EQ(slots_[70].code, 0x1234);
}

}  // namespace
