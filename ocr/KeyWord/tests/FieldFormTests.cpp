// The fields of drawn business forms (invoices, order forms in cells,
// delivery notes with values below their labels, list tables, cards; in
// Japanese and in English) found through the engine's keyword export, bound
// by name from the tree's engine library: each drawn field's value region
// lies on the value's ink and reads as the value, and a field left off the
// form comes back empty, never filled from a neighbour.
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using fieldtest::FieldForm;
using fieldtest::Key;
using fieldtest::Layout;

using ExtractFn = uint32_t (*)(void*, void*, void*);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);

class FieldForms : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        extract_ = engine_->Entry<ExtractFn>("yobl_ocr_extract_keyword");
        free_ = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
        ASSERT_NE(extract_, nullptr);
        ASSERT_NE(free_, nullptr);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        old_dir_ = here;
        const std::string dir = plat::test::MakeTempDir("fieldforms");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_TRUE(plat::test::WriteFile(dir + "/mitsumori_keyword.txt", fieldtest::KeywordDefinitions()));
    }
    void TearDown() override {
        if (!old_dir_.empty()) {
            EXPECT_EQ(chdir(old_dir_.c_str()), 0);
        }
    }

    DocumentStructure* Extract(const ocrtest::DrawnPage& p) {
        const std::vector<uint8_t> dib = ocrtest::PageDib24(p);
        DocumentImage image{static_cast<uint32_t>(sizeof(DocumentImage)),
                            dib.data(),
                            p.dpi,
                            {0, 0, static_cast<uint16_t>(p.width - 1), static_cast<uint16_t>(p.height - 1)},
                            nullptr,
                            0,
                            0};
        DocumentImage* slot = &image;
        DocumentOptions options{};
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 1;
        DocumentStructure* doc = nullptr;
        EXPECT_EQ(extract_(&slot, &options, &doc), 0u);
        return doc;
    }

    // Reads a drawn form through the export and asks every drawn field right
    // and every left-out field empty; `what` names the form in a failure.
    void ExpectEveryField(const FieldForm& form, const std::string& what) {
        DocumentStructure* doc = Extract(form.page);
        ASSERT_NE(doc, nullptr) << what;
        std::string log;
        const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
        free_(doc, nullptr);
        EXPECT_EQ(score.right, score.fields) << what << ":\n" << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << what << ":\n" << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << what << ":\n" << log;
    }

    // One form of a layout drawn in a Latin face at a size.
    struct DrawnForm {
        const char* face;
        double points;
        Layout layout;
        uint32_t seed;
        int tighten = 0;  // pixels each Latin advance is drawn shorter
    };
    // Draws each form and asks every field right, every left-out and
    // undrawn one empty; `company` asks the seed to print the company name.
    void ExpectEveryFieldOfEach(const std::vector<DrawnForm>& forms, bool company = false) {
        for (const DrawnForm& c : forms) {
            ocrtest::PageDrawer en(c.face);
            ASSERT_TRUE(en.ok()) << c.face;
            en.set_latin_tightening(c.tighten);
            const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, c.points, 300);
            if (company) {
                ASSERT_TRUE(form.fields[static_cast<size_t>(Key::Company)].present);
            }
            ExpectEveryField(form, std::string(c.face) + " " + std::to_string(c.points) + " pt " +
                                       std::to_string(c.tighten) + " px tight " + fieldtest::LayoutName(c.layout) +
                                       ", seed " + std::to_string(c.seed));
        }
    }

    // Reads a drawn form through the export and asks the field of `key`
    // right (a value of the form the other steps still miss is not asked).
    void ExpectField(const FieldForm& form, Key key, const std::string& what) {
        DocumentStructure* doc = Extract(form.page);
        ASSERT_NE(doc, nullptr) << what;
        std::string log;
        fieldtest::ScoreForm(form, doc, 4, &log);
        free_(doc, nullptr);
        EXPECT_EQ(log.find(std::string("  ") + fieldtest::KeyName(key) + " "), std::string::npos) << what << ":\n" << log;
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    ExtractFn extract_ = nullptr;
    FreeDocFn free_ = nullptr;
    std::string old_dir_;
};

// The truth of a drawn value: its ink box holds every black pixel of the
// value on the page, commas included (a comma reaches below the digits), and
// the box of its characters but the commas lies within it.
TEST(FieldFormTruth, AValuesInkHoldsAllItsPixelsCommasIncluded) {
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(ja.ok());
    ASSERT_TRUE(en.ok());
    const int em = static_cast<int>(11.0 * 300 / 72 + 0.5);
    int commasBelow = 0;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const Layout layout = static_cast<Layout>(l);
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja : en, 11, 300);
            const ocrtest::DrawnPage& p = form.page;
            for (const fieldtest::Field& f : form.fields) {
                if (!f.present || !f.cell.empty()) continue;
                const std::string at = std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed) +
                                       " " + fieldtest::KeyName(f.key);
                ASSERT_FALSE(f.ink.empty()) << at;
                EXPECT_TRUE(f.box.x1 >= f.ink.x1 && f.box.y1 >= f.ink.y1 && f.box.x2 <= f.ink.x2 && f.box.y2 <= f.ink.y2)
                    << at;
                // The value's band (its own line, clear of the lines above and
                // below) between its ends has no black pixel off its ink.
                int off = 0;
                for (int y = std::max(0, f.ink.y1 - em / 2); y <= std::min(p.height - 1, f.ink.y1 + em * 3 / 2); ++y)
                    for (int x = f.ink.x1; x <= f.ink.x2; ++x) {
                        const bool black = p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] & (0x80 >> (x % 8));
                        off += black && (y < f.ink.y1 || y > f.ink.y2);
                    }
                EXPECT_EQ(off, 0) << at;
                commasBelow += f.value.find(U',') != std::u32string::npos && f.ink.y2 > f.box.y2;
            }
        }
    }
    EXPECT_GT(commasBelow, 0);
}

// The keys a layout can print are the ones its seeds draw: each is drawn on
// some seed, and no seed draws another (a key counted as left out must be
// one the layout could have printed).
TEST(FieldFormTruth, EachLayoutDrawsTheKeysItCanPrintAndNoOther) {
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(en.ok());
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const Layout layout = static_cast<Layout>(l);
        std::vector<int> drawn(fieldtest::kKeyCount, 0);
        for (uint32_t seed = 101; seed <= 120; ++seed)
            for (const fieldtest::Field& f : fieldtest::MakeFieldForm(layout, seed, en, 11, 300).fields)
                drawn[static_cast<size_t>(f.key)] += f.present;
        for (int k = 0; k < fieldtest::kKeyCount; ++k)
            EXPECT_EQ(drawn[static_cast<size_t>(k)] > 0, fieldtest::Draws(layout, static_cast<Key>(k)))
                << fieldtest::LayoutName(layout) << " " << fieldtest::KeyName(static_cast<Key>(k));
    }
}

// A company name is found by the names the definitions list (the company
// patterns, without word spaces): on the English delivery note and card it
// comes back on its line, read whole, and a page without it leaves its key
// empty.
TEST_F(FieldForms, ACompanyNameTheDefinitionsListIsFoundOnItsLine) {
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(en.ok());
    int with = 0, without = 0;
    for (Layout layout : {Layout::DeliveryEn, Layout::CardEn})
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
            (form.fields[static_cast<size_t>(Key::Company)].present ? with : without) += 1;
            ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
        }
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0);
}

// The small letters of a Latin face at 10 and 11 points reach the page's
// characters. Liberation Serif's x-height there is 19 and 21 pixels on the
// text image, below the recognition's size limit of 22: a, e, n, r, s and u
// were dropped, and every company name was lost or read as its tall letters
// ("KigbidgPpMill", off its place).
TEST_F(FieldForms, TheSmallLettersOfALatinFaceAtTenPointsReadInTheirNames) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    ASSERT_TRUE(en.ok());
    int names = 0;
    for (double points : {10.0, 11.0})
        for (Layout layout : {Layout::DeliveryEn, Layout::CardEn})
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, points, 300);
                names += form.fields[static_cast<size_t>(Key::Company)].present ? 1 : 0;
                ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed) +
                                           ", " + std::to_string(static_cast<int>(points)) + " points");
            }
    EXPECT_GT(names, 0);
}

TEST_F(FieldForms, EachLayoutGivesItsFieldsAndLeavesOutWhatIsMissing) {
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(ja.ok());
    ASSERT_TRUE(en.ok());
    fieldtest::FieldScore total;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        fieldtest::FieldScore layoutScore;
        std::string log;
        const Layout layout = static_cast<Layout>(l);
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja : en, 11, 300);
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            log += "seed " + std::to_string(seed) + "\n";
            const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
            // Every drawn field is read as its value in its place, the
            // regions come key by key in the file's order, a value read right
            // is where it was printed, never a copy from elsewhere, and a
            // field left off the form is reported missing, never filled.
            // One known miss: the English card's company name on seed 1,
            // whose capital I of "Instruments" this face draws as its l (the
            // name's region keeps only the characters its pattern matched).
            const int known = layout == Layout::CardEn && seed == 1 ? 1 : 0;
            EXPECT_GE(score.right, score.fields - known) << fieldtest::LayoutName(layout) << " seed " << seed;
            EXPECT_TRUE(score.ordered) << fieldtest::LayoutName(layout) << " seed " << seed;
            EXPECT_EQ(score.misplacedRight, 0) << fieldtest::LayoutName(layout) << " seed " << seed;
            EXPECT_EQ(score.leftEmpty, score.leftOut) << fieldtest::LayoutName(layout) << " seed " << seed;
            EXPECT_EQ(score.undrawnEmpty, score.undrawn) << fieldtest::LayoutName(layout) << " seed " << seed;
            layoutScore.Add(score);
            free_(doc, nullptr);
        }
        std::printf("%-32s %2d of %2d fields right (%d read, %d placed); %d of %d left out empty\n%s",
                    fieldtest::LayoutName(layout), layoutScore.right, layoutScore.fields, layoutScore.read,
                    layoutScore.placed, layoutScore.leftEmpty, layoutScore.leftOut, log.c_str());
        total.Add(layoutScore);
    }
    std::printf("all: %d of %d fields right (%d read, %d placed); %d of %d left out empty\n", total.right, total.fields,
                total.read, total.placed, total.leftEmpty, total.leftOut);
}

// Hyphens of phone numbers and dates at 10 points: on the page reduced to
// half resolution a hyphen often keeps a single row, which must still reach
// the text image and the recognised value ("05-7183-4315", not
// "0571834315").
TEST_F(FieldForms, HyphenatedValuesKeepTheirHyphensAtTenPoints) {
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(ja.ok());
    ASSERT_TRUE(en.ok());
    int hyphenated = 0, right = 0;
    std::string misses;
    for (Layout layout : {Layout::OrderCellsEn, Layout::ListEn, Layout::CardJa}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja : en, 10, 300);
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            std::string log;
            fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            for (const fieldtest::Field& f : form.fields) {
                if (!f.present || f.value.find(U'-') == std::u32string::npos) continue;
                ++hyphenated;
                // The log names every drawn field that was not read right.
                const std::string entry = std::string("  ") + fieldtest::KeyName(f.key) + " \"" + fieldtest::Folded(f.value) + "\"";
                if (log.find(entry) == std::string::npos)
                    ++right;
                else
                    misses += std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed) + ":" +
                              log.substr(log.find(entry), log.find('\n', log.find(entry)) - log.find(entry)) + "\n";
            }
        }
    }
    std::printf("%d of %d hyphenated values right\n%s", right, hyphenated, misses.c_str());
    ASSERT_GT(hyphenated, 0);
    EXPECT_GE(right * 6, hyphenated * 5) << misses;
}

// In a gothic face at 12 points a phone number's hyphens are read first as
// long bars (ｰ, ー), the hyphen a later candidate, and are narrower than a
// character on the text image: "03-4755-3650" lost one of them on every
// card and Japanese order form of IPA Gothic (a training face), read
// "03-47553650" or "034755-3650".
TEST_F(FieldForms, HyphensReadFirstAsLongBarsStayInTheirPhoneNumbers) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    ASSERT_TRUE(ja.ok());
    int phones = 0;
    for (Layout layout : {Layout::CardJa, Layout::OrderCellsJa}) {
        for (uint32_t seed : {1u, 2u, 3u, 21u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 12, 300);
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            std::string log;
            fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            for (const fieldtest::Field& f : form.fields) {
                if (f.key != Key::Tel || !f.present) continue;
                ++phones;
                EXPECT_EQ(log.find("  TEL "), std::string::npos)
                    << fieldtest::LayoutName(layout) << " seed " << seed << ":\n" << log;
            }
        }
    }
    EXPECT_GE(phones, 4);
}

// Two faults of the label's path to its value, each on forms that showed it.
// At 10 points in DejaVu Sans the colon after an English invoice's labels is
// read first as a semicolon, which the keys' separators must let through, or
// no field of the page is found. In DejaVu Serif at 12 points the serifs of
// "TOTAL" bring the L's box against the A's: "TA" is a partial TAX label
// whose next letter meets its box along an edge only, and it must still
// stand between the label and the total, or a left-out TAX takes the total.
TEST_F(FieldForms, TheLettersAndMarksBetweenALabelAndItsValueAreWeighedRight) {
    struct Case {
        Layout layout;
        const char* face;
        double points;
        const char* leftOut;  // a key left off these forms that must come back empty, or null
    };
    const Case cases[] = {
        {Layout::InvoiceEn, "/DejaVuSans.ttf", 10, nullptr},
        {Layout::OrderCellsEn, "/DejaVuSerif.ttf", 12, "TAX"},
    };
    for (const Case& c : cases) {
        const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, c.face}));
        ASSERT_TRUE(en.ok());
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(c.layout, seed, en, c.points, 300);
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            std::string log;
            const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            const std::string at = std::string(fieldtest::LayoutName(c.layout)) + " in " + c.face + " seed " +
                                   std::to_string(seed) + ":\n" + log;
            EXPECT_EQ(score.right, score.fields) << at;
            if (c.leftOut) {
                EXPECT_EQ(log.find(std::string("  ") + c.leftOut + " left out, filled"), std::string::npos) << at;
            }
        }
    }
}

// The stems of a mincho face at 10 points: on the page reduced to half
// resolution the verticals of "1", "計" or "口" often keep a single column,
// which must still reach the text image, or the Japanese forms' labels and
// digits are not read (IPA Mincho, a training face). The card's left-out
// TAX taking the FAX number through the "AX" it shares is the partial Latin
// labels' fault, not counted here.
TEST_F(FieldForms, TheStemsOfAMinchoFaceAtTenPointsAreRead) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(ja.ok());
    fieldtest::FieldScore total;
    std::string log;
    for (Layout layout : {Layout::InvoiceJa, Layout::OrderCellsJa, Layout::DeliveryJa, Layout::ListJa, Layout::CardJa}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 10, 300);
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            log += std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed) + "\n";
            total.Add(fieldtest::ScoreForm(form, doc, 4, &log));
            free_(doc, nullptr);
        }
    }
    std::printf("%d of %d fields right; %d of %d left out empty\n", total.right, total.fields, total.leftEmpty,
                total.leftOut);
    ASSERT_GT(total.fields, 0);
    EXPECT_GE(total.right * 2, total.fields) << log;
}

// The bars of a mincho face one pixel thick at 300 dpi (those of 日, 月 and
// 計, the foot of 1) fall between the samples of the 2:1 reduction on one
// phase or another: 日 came to the recogniser as its two stems and read
// "11" or nothing, so the dates lost their last character and the sums and
// order numbers their digits (0 to 9 of 10 dates, 21 to 27 of 37 fields
// read). In two training faces at both sizes, nine dates in ten and of the
// fields as many must now read right, and no left-out field be filled.
TEST_F(FieldForms, TheThinBarsOfAMinchoFaceReachTheRecogniser) {
    for (const char* face : {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
                             "/usr/share/fonts/truetype/sawarabi-mincho/sawarabi-mincho-medium.ttf"}) {
        const ocrtest::PageDrawer ja(face);
        ASSERT_TRUE(ja.ok()) << face;
        for (double points : {10.0, 12.0}) {
            fieldtest::FieldScore total;
            int dates = 0, datesRight = 0;
            std::string log;
            for (Layout layout : {Layout::InvoiceJa, Layout::OrderCellsJa, Layout::DeliveryJa, Layout::ListJa}) {
                for (uint32_t seed : {1u, 2u, 3u}) {
                    const FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, points, 300);
                    DocumentStructure* doc = Extract(form.page);
                    ASSERT_NE(doc, nullptr);
                    log += std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed) + "\n";
                    const size_t from = log.size();
                    total.Add(fieldtest::ScoreForm(form, doc, 4, &log));
                    free_(doc, nullptr);
                    for (const fieldtest::Field& f : form.fields)
                        if (f.key == Key::Date && f.present) {
                            ++dates;
                            datesRight += log.find("  DATE ", from) == std::string::npos;
                        }
                }
            }
            const std::string at = std::string(face) + " " + std::to_string(points) + " pt";
            std::printf("%s: %d of %d fields right, %d of %d dates\n", at.c_str(), total.right, total.fields, datesRight, dates);
            ASSERT_GT(dates, 0) << at;
            EXPECT_GE(datesRight * 10, dates * 9) << at << "\n" << log;
            EXPECT_GE(total.right * 10, total.fields * 9) << at << "\n" << log;
            EXPECT_EQ(total.leftEmpty, total.leftOut) << at << "\n" << log;
            EXPECT_EQ(total.undrawnEmpty, total.undrawn) << at << "\n" << log;
        }
    }
}

// A black gothic at 10 points sets the bars of 言 a pixel apart; on a row
// the 2:1 reduction skips that pixel of paper lay between two ink samples,
// and the text image filled it: 計 of 合計 came to the recogniser as a block
// beside 十 and read 叶 (計 not among its candidates), so the invoice's
// TOTAL was not found. The gap on the page stays paper in the text image.
TEST_F(FieldForms, TheBarsOfAHeavyGothicAPixelApartStayApart) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc@Noto Sans CJK JP");
    ASSERT_TRUE(ja.ok());
    const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceJa, 102, ja, 10, 300);
    DocumentStructure* doc = Extract(form.page);
    ASSERT_NE(doc, nullptr);
    std::string log;
    const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
    free_(doc, nullptr);
    bool total = false;
    for (const fieldtest::Field& f : form.fields) total |= f.key == Key::Total && f.present;
    ASSERT_TRUE(total);
    EXPECT_EQ(score.right, score.fields) << log;
    EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
}

// A key left off a form must not be filled through letters of another word
// that read as part of its label: the English invoice's and list's TEL
// through the "TE" of "DATE" or the "T" and "L" of "TOTAL", the card's TAX
// through the "AX" of "FAX" (its F read as another letter or lost). The
// labels that are printed still take their values.
TEST_F(FieldForms, ALeftOutKeyTakesNothingFromWithinAnotherWord) {
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    // In DejaVu Serif at 12 points the English invoice's "TOTAL" reads
    // "T○I笈L": TOTAL was not found, and TEL's "T?L" on it took the total.
    const ocrtest::PageDrawer serif("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_TRUE(ja.ok());
    ASSERT_TRUE(en.ok());
    ASSERT_TRUE(serif.ok());
    struct Case {
        Layout layout;
        double points;
        const ocrtest::PageDrawer* latin;
        bool everyFieldRight;  // the recognition reads every drawn field of these forms
    };
    const Case cases[] = {
        {Layout::InvoiceEn, 10, &en, true},
        {Layout::InvoiceEn, 12, &en, true},
        {Layout::ListEn, 12, &en, true},
        {Layout::CardJa, 10, &en, false},
        {Layout::InvoiceEn, 12, &serif, false},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form =
                fieldtest::MakeFieldForm(c.layout, seed, fieldtest::IsJapanese(c.layout) ? ja : *c.latin, c.points, 300);
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            std::string log;
            const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            const std::string at = std::string(fieldtest::LayoutName(c.layout)) + " at " +
                                   std::to_string(static_cast<int>(c.points)) + " points, seed " +
                                   std::to_string(seed) + ":\n" + log;
            EXPECT_GT(score.leftOut + score.undrawn, 0) << at;
            EXPECT_EQ(score.leftEmpty, score.leftOut) << at;
            EXPECT_EQ(score.undrawnEmpty, score.undrawn) << at;
            if (c.everyFieldRight) {
                EXPECT_EQ(score.right, score.fields) << at;
            }
        }
    }
}

// A list's goods in small letters give no left-out key a value. In Liberation
// Serif Bold at 11 points "Tools" reads "T", "oo" (one mark or two letters)
// and "ls" as one "L": TEL's "T?L" and TOTAL's "TO??L" took the quantity
// beside it. Drawn rows of goods, their pens a pixel apart so that the
// half-resolution page samples each on another phase, and a TAX row read.
TEST_F(FieldForms, AListsGoodsInSmallLettersFillNoLeftOutKey) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf");
    ASSERT_TRUE(en.ok());
    FieldForm form;
    form.layout = Layout::ListEn;
    ocrtest::DrawnPage& p = form.page;
    p.width = 2000, p.height = 1400, p.row_bytes = (p.width + 31) / 32 * 4;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
    const double points = 11;
    const int pitch = 116;
    en.Put(p, 200, 100, U"ITEM", points);
    en.Put(p, 700, 100, U"QTY", points);
    en.Put(p, 1000, 100, U"AMOUNT", points);
    const char32_t* quantities[] = {U"66", U"45", U"35", U"64", U"280", U"568", U"709", U"12"};
    for (int r = 0; r < 8; ++r) {
        const int top = 100 + pitch * (r + 1);
        en.Put(p, 200 + r, top, U"Tools", points);
        en.Put(p, 700, top, quantities[r], points);
        en.Put(p, 1000, top, U"9,080", points);
    }
    const int taxTop = 100 + pitch * 9;
    en.Put(p, 200, taxTop, U"TAX", points);
    const std::vector<ocrtest::InkBox> digits = en.Put(p, 1000, taxTop, U"7,296", points);
    form.fields.resize(fieldtest::kKeyCount);
    for (int k = 0; k < fieldtest::kKeyCount; ++k) form.fields[static_cast<size_t>(k)].key = static_cast<Key>(k);
    fieldtest::Field& tax = form.fields[static_cast<size_t>(Key::Tax)];
    tax.present = true;
    tax.value = U"7,296";
    for (size_t i = 0; i < digits.size(); ++i) {
        tax.ink.Add(digits[i]);
        if (i != 1) tax.box.Add(digits[i]);  // the comma
    }
    ExpectEveryField(form, "goods in Liberation Serif Bold at 11 points");
}

// A label printed whole but read in part keeps its value. In a handwriting
// face at 12 points the English list's "DATE" reads "D??E", and TEL matched
// its "E" and the date's first digit, read as L, a word space apart: that
// occurrence took the date for the left-out TEL, and as the larger share of
// its label it pushed the DATE label aside, so the drawn date came back
// missing. Seeds where the recognition reads the date's label in part.
TEST_F(FieldForms, ALabelReadInPartKeepsItsValueBesideAnotherKeysLettersApart) {
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/breip/Breip.ttf");
    ASSERT_TRUE(ja.ok());
    ASSERT_TRUE(en.ok());
    for (uint32_t seed : {2u, 21u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::ListEn, seed, en, 12, 300);
        ASSERT_TRUE(form.fields[static_cast<size_t>(Key::Dated)].present);
        DocumentStructure* doc = Extract(form.page);
        ASSERT_NE(doc, nullptr);
        std::string log;
        const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
        free_(doc, nullptr);
        const std::string at = "seed " + std::to_string(seed) + ":\n" + log;
        EXPECT_GT(score.leftOut + score.undrawn, 0) << at;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << at;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << at;
        // The date's value region is there (its digits are the recognition's).
        const size_t dated = log.find("  DATED ");
        EXPECT_TRUE(dated == std::string::npos || log.find("not found", dated) > log.find('\n', dated)) << at;
    }
}

// A digit read first as a comma: in Linux Libertine at 10 points, on the page
// reduced to half resolution, the 9 reads ",", "9", "9". Standing as tall as
// the digits beside it, it is the number's digit, not a thousands comma:
// the sums beginning with a 9 read ",8741" and ",,080,484" (tuning seeds
// whose sums begin with a 9; the real commas of the same sums stay commas).
TEST_F(FieldForms, ADigitReadFirstAsACommaReadsAsTheDigitInItsSum) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf");
    ASSERT_TRUE(en.ok());
    struct Case {
        Layout layout;
        uint32_t seed;
        const char* sum;
    };
    const Case cases[] = {
        {Layout::InvoiceEn, 123, "98,741"},
        {Layout::OrderCellsEn, 113, "97,806"},
        {Layout::ListEn, 103, "9,080,484"},
    };
    for (const Case& c : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, 10, 300);
        const fieldtest::Field& total = form.fields[static_cast<size_t>(Key::Total)];
        ASSERT_TRUE(total.present);
        ASSERT_EQ(fieldtest::Folded(total.value), c.sum);
        DocumentStructure* doc = Extract(form.page);
        ASSERT_NE(doc, nullptr);
        std::string log;
        fieldtest::ScoreForm(form, doc, 4, &log);
        free_(doc, nullptr);
        const std::string at = std::string(fieldtest::LayoutName(c.layout)) + " seed " + std::to_string(c.seed) + ":\n" + log;
        EXPECT_EQ(log.find("  TOTAL "), std::string::npos) << at;
    }
}

// A comma read first as a point: in FreeSerif at 12 points, on the page
// reduced to half resolution, a sum's comma keeps only the top of its tail
// and reads ".", with "," among its later candidates; every sum came back
// with points ("76.398"). Its box still reaches below the digits, as a
// point's never does, so the sum reads with its commas.
TEST_F(FieldForms, ACommaReadFirstAsAPointReadsAsTheCommaInItsSum) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
    ASSERT_TRUE(en.ok());
    int sums = 0;
    for (Layout layout : {Layout::InvoiceEn, Layout::ListEn}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
            ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed));
            for (const fieldtest::Field& f : form.fields)
                sums += f.present && f.value.find(U',') != std::u32string::npos;
        }
    }
    EXPECT_GT(sums, 0);
}

// A date's number read through later candidates only: in IPA Mincho at 10
// points the 1 of "11月" or "1日" reads "]" or "l" first, its 1 later, and no
// character read through its first candidate starts that number, so the date
// came back without it ("2020年月26日"). Every date of the Japanese forms
// must read whole, and the month or day a 1 begins among them.
TEST_F(FieldForms, ADatesNumberReadThroughLaterCandidatesOnlyStaysInTheDate) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(ja.ok());
    int ones = 0;
    std::string misses;
    for (Layout layout : {Layout::InvoiceJa, Layout::OrderCellsJa, Layout::DeliveryJa, Layout::ListJa}) {
        for (uint32_t seed : {1u, 2u, 3u, 21u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 10, 300);
            const fieldtest::Field& date = form.fields[static_cast<size_t>(Key::Date)];
            if (!date.present) continue;
            ones += date.value.find(U"年1") != std::u32string::npos || date.value.find(U"月1") != std::u32string::npos;
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            std::string log;
            const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            const size_t at = log.find("  DATE ");
            if (at != std::string::npos)
                misses += std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed) + ":" +
                          log.substr(at, log.find('\n', at) - at) + "\n";
            EXPECT_EQ(score.leftEmpty, score.leftOut) << fieldtest::LayoutName(layout) << " seed " << seed << "\n" << log;
            EXPECT_EQ(score.undrawnEmpty, score.undrawn) << fieldtest::LayoutName(layout) << " seed " << seed << "\n" << log;
        }
    }
    EXPECT_GT(ones, 1);
    EXPECT_EQ(misses, "");
}

// A label read in part under a title that holds more of it: in DejaVu Serif
// at 12 points the English list's "DATE" reads "D??E" (its A a kanji, its T
// "r" first), and the title "STATEMENT" holds "ATE", the longer match, which
// is part of the word and dropped; the label's own match had been set aside
// for it, and the date came back missing. Tuning seeds whose label reads so,
// as no test seed's does.
TEST_F(FieldForms, ALabelReadInPartIsFoundBelowATitleHoldingMoreOfIt) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_TRUE(en.ok());
    for (uint32_t seed : {113u, 132u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::ListEn, seed, en, 12, 300);
        ASSERT_TRUE(form.fields[static_cast<size_t>(Key::Dated)].present);
        ExpectEveryField(form, "seed " + std::to_string(seed));
    }
}

// A label's end read as a letter and a mark: in Linux Libertine Display the
// T of "DATE" reads "I" or its bar's left half "T", the rest of its bar
// joined to the E as one kanji ("DAI氾", "DAT氾"). The first was dropped as
// part of a longer word, the second kept but its kanji blocked the way to the
// date; and where the order form's title "PURCHASE ORDER" holds a longer
// "D?A?E", letters apart and dropped, the label had been set aside for it.
// Every drawn date comes back and every left-out field stays empty (TEL,
// read with one letter of three at 11 points, is not asked).
TEST_F(FieldForms, ALabelsEndReadAsALetterAndAMarkKeepsItsDate) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/linux-libertine/LinLibertine_DR.otf");
    ASSERT_TRUE(en.ok());
    std::string misses;
    for (double points : {11.0, 13.0}) {
        for (Layout layout : {Layout::InvoiceEn, Layout::OrderCellsEn, Layout::ListEn}) {
            for (uint32_t seed : {1u, 2u, 3u, 21u}) {
                const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, points, 300);
                DocumentStructure* doc = Extract(form.page);
                ASSERT_NE(doc, nullptr);
                std::string log;
                const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
                free_(doc, nullptr);
                const std::string at = std::string(fieldtest::LayoutName(layout)) + " at " +
                                       std::to_string(static_cast<int>(points)) + " points, seed " +
                                       std::to_string(seed) + ":";
                if (log.find("  DATED ") != std::string::npos) misses += at + "\n" + log;
                EXPECT_EQ(score.leftEmpty, score.leftOut) << at << "\n" << log;
                EXPECT_EQ(score.undrawnEmpty, score.undrawn) << at << "\n" << log;
            }
        }
    }
    EXPECT_EQ(misses, "");
}

// Letters a pixel apart on the page: where that pixel of paper lies on a
// column the halving skips, the keyword page had the two letters as one
// shape, cut wrongly by the recogniser: in DejaVu Serif Condensed at 10
// points the foot serifs of "AL" in "TOTAL" (read "TO" and two kanji). With
// the gaps kept, the order number of FreeSerif at 10 points (read short) and
// TAX of Open Sans at 12 points (not found) read right too. Every drawn field
// comes back, every left-out one empty.
TEST_F(FieldForms, LettersAPixelApartOnThePageAreReadApart) {
    struct Case {
        Layout layout;
        const char* face;
        double points;
        uint32_t seed;
    };
    const Case cases[] = {
        {Layout::InvoiceEn, "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf", 10, 1},
        {Layout::OrderCellsEn, "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf", 10, 1},
        {Layout::InvoiceEn, "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10, 21},
        {Layout::InvoiceEn, "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", 12, 1},
        {Layout::ListEn, "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", 12, 3},
    };
    for (const Case& c : cases) {
        const ocrtest::PageDrawer en(c.face);
        ASSERT_TRUE(en.ok()) << c.face;
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, c.points, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(c.layout)) + " in " + c.face + ", seed " +
                                   std::to_string(c.seed));
    }
}

// Digits within a pixel of each other on other rows: in a narrow old-style
// serif face at 10 and 12 points a 4's bar ends a pixel before the next 2's
// foot, a 0's side a pixel before the next 2's foot, on a column the halving
// skips; the keyword page had no paper between the two, the recogniser read
// the pair as one mark, and the number left it out ("2024-09-27" read
// "24-09-27", "01-4223-2897" read "01-43-2897"). Every drawn field comes back,
// every left-out one empty.
TEST_F(FieldForms, DigitsAPixelApartOnOtherRowsAreReadApart) {
    struct Case {
        Layout layout;
        double points;
        uint32_t seed;
    };
    const Case cases[] = {
        {Layout::InvoiceEn, 10, 1}, {Layout::OrderCellsEn, 10, 2}, {Layout::OrderCellsEn, 10, 3},
        {Layout::ListEn, 10, 3},    {Layout::ListEn, 12, 1},       {Layout::ListEn, 12, 2},
    };
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf");
    ASSERT_TRUE(en.ok());
    for (const Case& c : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, c.points, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(c.layout)) + " at " +
                                   std::to_string(static_cast<int>(c.points)) + " points, seed " +
                                   std::to_string(c.seed));
    }
}

// A zero whose crown steps to its side one pixel a row: in an old-style
// serif face at 12 points the keyword page broke the ring at its shoulder,
// the 0 read "(" and ")", and the number left it out ("70995" read "7995",
// "500" read "50") or, before the value, blocked its way to the label (a
// phone number "06-..." not found). Tuning seeds whose zeros read so, as no
// test seed's do; every drawn field comes back, every left-out one empty.
TEST_F(FieldForms, AZerosHairlineShoulderKeepsItsRingWhole) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/cardo/Cardo104s.ttf");
    ASSERT_TRUE(en.ok());
    const std::pair<Layout, uint32_t> cases[] = {
        {Layout::InvoiceEn, 139}, {Layout::OrderCellsEn, 108}, {Layout::ListEn, 112}};
    for (const auto& [layout, seed] : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
    }
}

// A serif face's short hyphen (9 by 3 pixels at 12 points) comes off the
// half-resolution page as a blob the recogniser reads as a point, the hyphen
// fifth among its candidates, and the date or phone number lost it
// ("2023-12-09" read "202312-09", "09-3464-9906" read "093464-9906"). Tuning
// seeds whose hyphens read so in this face, as no test seed's do; every
// drawn field comes back, every left-out one empty.
TEST_F(FieldForms, AHyphenReadAsAPointBetweenDigitsStaysInItsNumber) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/fonts-century-catalogue/Century-Catalogue.ttf");
    ASSERT_TRUE(en.ok());
    const std::pair<Layout, uint32_t> cases[] = {
        {Layout::InvoiceEn, 101}, {Layout::OrderCellsEn, 101}, {Layout::ListEn, 105}};
    for (const auto& [layout, seed] : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
    }
}

// Two letters' or digits' foot serifs a pixel apart on a row the halving
// skips: the keyword page kept that row's bar for the samples on both sides
// of the pixel of paper, the two were one shape, and the recogniser read
// "AX" of an old-style serif face's "TAX" at 12 points as one kanji, so the
// tax was not found. The invoice of seed 3 comes back whole; of seed 21 (its
// order number still lost to a pair of digits read as one mark) the tax.
TEST_F(FieldForms, SerifsAPixelApartOnASkippedRowAreReadApart) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf");
    ASSERT_TRUE(en.ok());
    ExpectEveryField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 3, en, 12, 300), "invoice, seed 3");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 21, en, 12, 300), Key::Tax, "invoice, seed 21");
}

// An old-style serif zero at 10 points, round as the letter O, reads "O",
// "o", "Ｏ", "ｏ", the zero only fifth, and the number left it out
// ("2026-05-26" read "226-5-26", "995,014" read "995,14"); the O of a word
// stays a letter (the labels still match, no left-out key is filled).
TEST_F(FieldForms, AZeroReadAsTheLetterOAmongDigitsStaysInItsNumber) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf");
    ASSERT_TRUE(en.ok());
    ExpectEveryField(fieldtest::MakeFieldForm(Layout::ListEn, 21, en, 10, 300), "list, seed 21");
    ExpectField(fieldtest::MakeFieldForm(Layout::ListEn, 2, en, 10, 300), Key::Total, "list, seed 2");
}

// A label's O read as a ring: on the half-resolution page of a serif face
// the O of a label reads "○" (or "◎", "◯") first, O no better than fourth.
// In DejaVu Serif at 12 points "TOTAL" read "T○I笈L", two letters of five,
// and TOTAL was not found; in FreeSerif at 10 points the order form's row
// "ORDER" read "○RDER" and only the title "PURCHASE ORDER" held the label
// whole, so the order number was not found. Every drawn field comes back.
TEST_F(FieldForms, ALabelsOReadAsARingIsTheLabelsO) {
    struct Case {
        Layout layout;
        const char* face;
        double points;
    };
    const Case cases[] = {
        {Layout::InvoiceEn, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 12},
        {Layout::OrderCellsEn, "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10},
    };
    for (const Case& c : cases) {
        const ocrtest::PageDrawer en(c.face);
        ASSERT_TRUE(en.ok()) << c.face;
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(c.layout, seed, en, c.points, 300);
            ExpectEveryField(form, std::string(fieldtest::LayoutName(c.layout)) + " in " + c.face + ", seed " + std::to_string(seed));
        }
    }
}

// A label's letter read through its third candidate: in DejaVu Serif at 12
// points the English invoice's "TAX" reads "I笈Ｘ", its T "I", "Ｉ", then "Ｔ"
// and its A a kanji with no A among its candidates, so the label kept one
// letter of three and the tax was not found. Tuning seeds whose label reads
// so, as no test seed's does.
TEST_F(FieldForms, ALabelsLetterReadThroughItsThirdCandidateIsTheLabelsLetter) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_TRUE(en.ok());
    for (uint32_t seed : {132u, 135u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceEn, seed, en, 12, 300);
        ASSERT_TRUE(form.fields[static_cast<size_t>(Key::Tax)].present);
        ExpectEveryField(form, "seed " + std::to_string(seed));
    }
}

// A label's value on its own line is taken before a number on the next
// line. On the Japanese invoice a date or the next label's sum stands a line
// below the label, and the gap down to it is smaller than the gap to the
// value on the right: seed 3's 合計 took the date "2023年11月3日" below it,
// read "2023113", in every face tried. Every drawn field must come back.
TEST_F(FieldForms, AValueBesideItsLabelIsTakenBeforeANumberOnTheNextLine) {
    struct Case {
        const char* face;
        double points;
    };
    const Case cases[] = {
        {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 10},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12},
    };
    for (const Case& c : cases) {
        const ocrtest::PageDrawer ja(c.face);
        ASSERT_TRUE(ja.ok());
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceJa, seed, ja, c.points, 300);
            ExpectEveryField(form, std::string(c.face) + " seed " + std::to_string(seed));
        }
    }
}

// A comma's tail one pixel thick runs aslant between the samples of the 2:1
// reduction, and on the page reduced by nearest sampling the comma came as
// its dot alone: in Sawarabi Mincho and Noto Serif CJK at 10 points sums
// read "55.106" or "3,874.217". Every sum of the Japanese forms must read
// with its commas, and no left-out field be filled.
TEST_F(FieldForms, ACommasTailAslantReachesTheRecogniser) {
    int commas = 0;
    std::string misses;
    for (const char* face : {"/usr/share/fonts/truetype/sawarabi-mincho/sawarabi-mincho-medium.ttf",
                             "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"}) {
        const ocrtest::PageDrawer ja(face);
        ASSERT_TRUE(ja.ok()) << face;
        for (Layout layout : {Layout::InvoiceJa, Layout::OrderCellsJa, Layout::DeliveryJa, Layout::ListJa}) {
            for (uint32_t seed : {1u, 2u, 3u, 21u}) {
                const FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 10, 300);
                for (const fieldtest::Field& f : form.fields)
                    commas += f.present && (f.key == Key::Total || f.key == Key::Tax) &&
                              f.value.find(U',') != std::u32string::npos;
                DocumentStructure* doc = Extract(form.page);
                ASSERT_NE(doc, nullptr);
                std::string log;
                const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
                free_(doc, nullptr);
                const std::string at = std::string(face) + " " + fieldtest::LayoutName(layout) + " seed " + std::to_string(seed);
                for (size_t from = 0, eol; (eol = log.find('\n', from)) != std::string::npos; from = eol + 1) {
                    const std::string line = log.substr(from, eol - from);
                    if ((line.rfind("  TOTAL ", 0) == 0 || line.rfind("  TAX ", 0) == 0) &&
                        line.find('.', line.find(" read ")) != std::string::npos)
                        misses += at + ":" + line + "\n";
                }
                EXPECT_EQ(score.leftEmpty, score.leftOut) << at << "\n" << log;
                EXPECT_EQ(score.undrawnEmpty, score.undrawn) << at << "\n" << log;
            }
        }
    }
    EXPECT_GT(commas, 8);
    EXPECT_EQ(misses, "");
}

// The crown and foot of a serif face's 0 at 9 points are one pixel thick on
// a row the 2:1 reduction skips, and its shoulders step across one: the
// reduced ring was open or broken, and the 0 read as "(" and ")" or was
// dropped ("2026-02-25" read "226-02-25", "09-1714-4018" "09-1714-418"; a
// DATED "2024-09-27" not found, its date then taken by the left-out TEL).
// In training faces (IPA Mincho for the Japanese forms, Liberation Serif for
// the English) no value read may lack a zero, and no left-out field be
// filled.
TEST_F(FieldForms, ASerifZerosCrownAndFootReachTheRecogniser) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    ASSERT_TRUE(ja.ok());
    ASSERT_TRUE(en.ok());
    int zeros = 0;
    std::string misses;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const Layout layout = static_cast<Layout>(l);
        for (uint32_t seed : {1u, 2u, 3u, 21u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja : en, 9, 300);
            for (const fieldtest::Field& f : form.fields)
                if (f.present) zeros += static_cast<int>(std::count(f.value.begin(), f.value.end(), U'0'));
            DocumentStructure* doc = Extract(form.page);
            ASSERT_NE(doc, nullptr);
            std::string log;
            const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            const std::string at = std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed);
            // A value read wrong is logged as `  KEY "value" read "got"...`.
            for (size_t from = 0, eol; (eol = log.find('\n', from)) != std::string::npos; from = eol + 1) {
                const std::string line = log.substr(from, eol - from);
                const size_t read = line.find("\" read \"");
                if (read == std::string::npos) continue;
                const std::string value = line.substr(0, read), got = line.substr(read + 8, line.find('"', read + 8) - read - 8);
                if (!got.empty() && std::count(got.begin(), got.end(), '0') < std::count(value.begin(), value.end(), '0'))
                    misses += at + ":" + line + "\n";
            }
            EXPECT_EQ(score.leftEmpty, score.leftOut) << at << "\n" << log;
            EXPECT_EQ(score.undrawnEmpty, score.undrawn) << at << "\n" << log;
        }
    }
    EXPECT_GT(zeros, 40);
    EXPECT_EQ(misses, "");
}

// A hyphen read first as a low line: in IPA Mincho at 12 points the hyphen
// of "04-8117-3619", 19 by 3 pixels at the middle of the digits, reads "_"
// first and "-" second on one phase of the 2:1 reduction, and a mark that
// small was dropped from the line unless read first as a hyphen, comma,
// point or dash. No form of the test seeds draws that number; the line is
// drawn alone on the four phases, and the phone number must keep both its
// hyphens on every one.
TEST_F(FieldForms, AHyphenReadFirstAsALowLineStaysInItsPhoneNumber) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(ja.ok());
    std::string misses;
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy) {
            FieldForm form;
            form.layout = Layout::OrderCellsJa;
            ocrtest::DrawnPage& p = form.page;
            p.width = 1200, p.height = 300, p.row_bytes = (p.width + 31) / 32 * 4;
            p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
            form.fields.resize(fieldtest::kKeyCount);
            for (int k = 0; k < fieldtest::kKeyCount; ++k) form.fields[static_cast<size_t>(k)].key = static_cast<Key>(k);
            fieldtest::Field& tel = form.fields[static_cast<size_t>(Key::Tel)];
            tel.present = true;
            tel.value = U"04-8117-3619";
            int end = 0;
            ja.Put(p, 100 + dx, 100 + dy, U"TEL", 12, &end);
            for (const ocrtest::InkBox& b : ja.Put(p, end + 120, 100 + dy, tel.value, 12)) tel.box.Add(b), tel.ink.Add(b);
            DocumentStructure* doc = Extract(p);
            ASSERT_NE(doc, nullptr);
            std::string log;
            const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
            free_(doc, nullptr);
            if (score.right != 1 || score.leftEmpty != score.leftOut)
                misses += "phase " + std::to_string(dx) + ", " + std::to_string(dy) + ":" + log;
        }
    EXPECT_EQ(misses, "");
}

// A narrow sans face's hyphen is short: on the keyword page of a condensed
// face at 10 and 11 points it comes to 7 to 9 pixels wide by 5 high, and the
// line recogniser read it first as a middle dot, the hyphen a later
// candidate; in the bold narrow face at 12 points, a bar 10 by 7 pixels, it
// read as a kanji or a middle dot with no hyphen among the candidates. It was
// dropped, and the dates and phone numbers of the English forms read without
// it ("2024-09-27" read "202409-27", "01-4223-2897" read "01-42232897").
// Every drawn field comes back, every left-out one empty.
TEST_F(FieldForms, ANarrowFacesShortHyphenStaysInItsValue) {
    struct Case {
        const char* face;
        double points;
        Layout layout;
        uint32_t seed;
    };
    const char* const narrow = "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf";
    const char* const condensed = "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf";
    const char* const bold = "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf";
    const Case cases[] = {
        {narrow, 10, Layout::InvoiceEn, 1},     {narrow, 10, Layout::OrderCellsEn, 1},
        {narrow, 10, Layout::OrderCellsEn, 3},  {narrow, 10, Layout::ListEn, 3},
        {condensed, 11, Layout::OrderCellsEn, 2}, {condensed, 11, Layout::OrderCellsEn, 3},
        {condensed, 11, Layout::ListEn, 2},
        {bold, 12, Layout::InvoiceEn, 1},       {bold, 12, Layout::OrderCellsEn, 1},
        {bold, 12, Layout::OrderCellsEn, 21},   {bold, 12, Layout::ListEn, 3},
        {bold, 10, Layout::ListEn, 3},  // beside a zero read "O", "o", then "0"
    };
    for (const Case& c : cases) {
        const ocrtest::PageDrawer en(c.face);
        ASSERT_TRUE(en.ok()) << c.face;
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, c.points, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(c.layout)) + " in " + c.face + " at " +
                                   std::to_string(static_cast<int>(c.points)) + " points, seed " +
                                   std::to_string(c.seed));
    }
}

// "TAX" in a narrow sans face at 12 points: the T's bar and the A's foot
// stand a column of paper apart on the page, the bar at the top and the foot
// at the bottom, and the A's foot and the X's a pixel apart on their last
// row only; on the keyword page no column of paper was left between them, the
// recogniser read the pairs as kanji, and TAX was not found on the English
// invoice and list. Every drawn field comes back, every left-out one empty.
TEST_F(FieldForms, ANarrowFacesLettersApartOnThePageAreReadApart) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf");
    ASSERT_TRUE(en.ok());
    const std::pair<Layout, uint32_t> cases[] = {
        {Layout::InvoiceEn, 2}, {Layout::ListEn, 1},  // the bar and the foot
        {Layout::InvoiceEn, 1}, {Layout::ListEn, 3},  // the two feet
    };
    for (const auto& [layout, seed] : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
    }
}

}  // namespace

// A phone number's leading zero read "O", "o", "○", "ｏ" through every
// candidate the number segmentation tries (a proportional gothic at 11
// points, the zero fifth): the ring "○" among them kept it from being read
// as a round zero, and the card's TEL was lost with its whole number.
TEST_F(FieldForms, AZeroReadAsAnOOrARingLeadsItsPhoneNumber) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf");
    ASSERT_TRUE(ja.ok());
    for (const uint32_t seed : {106u, 112u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::CardJa, seed, ja, 11, 300);
        ExpectEveryField(form, "card, seed " + std::to_string(seed));
    }
}

// A monospaced slab face's hyphen at 12 points: a bar three rows thick that
// the keyword page's text image draws with a pixel jutting out above and
// below each end, so that under three quarters of its box is ink; read
// "ｰ", "ー", "一", "_" with the hyphen fifth, it fell out of its value and
// the dates and phone numbers of the English layouts read without their
// hyphens ("2026-03-13" read "20260313").
TEST_F(FieldForms, AHyphenWithKnobsAtItsEndsStaysInItsValue) {
    const ocrtest::PageDrawer en("/usr/share/fonts/fonts-go/Go-Mono.ttf");
    ASSERT_TRUE(en.ok());
    const std::pair<Layout, uint32_t> cases[] = {
        {Layout::InvoiceEn, 21}, {Layout::ListEn, 1}, {Layout::ListEn, 21},  // DATED
        {Layout::OrderCellsEn, 1},                                           // TEL
    };
    for (const auto& [layout, seed] : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
    }
}

namespace {

// The schoolbook serif face in which both R's of "ORDER" read "E" on the
// half-resolution keyword page at 12 points (tuning seeds: no test seed's
// pages show it otherwise); installed with the faces CI adds.
const char kSchoolbookSerif[] = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";

}  // namespace

// The English invoice's "ORDER" read "OEDEE": the label kept "O?DE?", and
// its last R, a letter that does not read as R, dropped the match as part
// of a longer word, so the order number was lost. The R reads as its twin
// inside the label does; every drawn field comes back, every left-out one
// empty.
TEST_F(FieldForms, ALabelsEndReadAsItsTwinInsideIsTheLabelsEnd) {
    const ocrtest::PageDrawer en(kSchoolbookSerif);
    if (!en.ok()) GTEST_SKIP() << "the schoolbook serif face is not installed";
    for (const uint32_t seed : {103u, 106u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceEn, seed, en, 12, 300);
        ExpectEveryField(form, "invoice, seed " + std::to_string(seed));
    }
}

// The English order form's title "PURCHASE ORDER", larger, holds the label
// whole, its row's "ORDER" reads "OEDEE": only the whole match was kept,
// the title has no value, and the order number was lost. The row's label
// read in part takes it; every drawn field comes back, every left-out one
// empty.
TEST_F(FieldForms, ATitleHoldingTheLabelWholeLeavesTheRowsLabelItsValue) {
    const ocrtest::PageDrawer en(kSchoolbookSerif);
    if (!en.ok()) GTEST_SKIP() << "the schoolbook serif face is not installed";
    for (const uint32_t seed : {105u, 106u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::OrderCellsEn, seed, en, 12, 300);
        ExpectEveryField(form, "order form, seed " + std::to_string(seed));
    }
}

// The English invoice's "TOTAL" at 11 points read "TOTA" and a kanji for the
// L, the colon after it closer than a word space: counted as the word's, the
// colon made it longer than the label's one letter left, the kanji stayed
// outside the label and blocked the way to the total. Every drawn field
// comes back, every left-out one empty.
TEST_F(FieldForms, ALabelsEndReadAsAMarkBeforeItsColonIsTheLabelsEnd) {
    const ocrtest::PageDrawer en(kSchoolbookSerif);
    if (!en.ok()) GTEST_SKIP() << "the schoolbook serif face is not installed";
    for (const uint32_t seed : {111u, 117u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceEn, seed, en, 11, 300);
        ExpectEveryField(form, "invoice, seed " + std::to_string(seed));
    }
}

// At 9 points the invoice's "ORDER:" reads "ORDEE" (the colon too small
// for the keyword page to keep): the first R read right ("R", "R", "H"),
// the last as "E", "E", "H". The label kept "ORDE?", the last letter
// dropped the match as part of a longer word, and the order number was
// lost. The R before the colon's ink reads as its twin inside the label
// does, through their shared "H"; every drawn field comes back, every
// left-out one empty. At 10 points the order form's title "PURCHASE
// ORDER", no colon after it, reads its last R "B", "B", "E" and its first
// "R", "R", "E": taken so, it held the label without a value and the row's
// "OEDEE" lost the order number; without the colon it stays out.
TEST_F(FieldForms, ALabelsEndSharingAReadingWithItsTwinReadRightIsTheLabelsEnd) {
    const ocrtest::PageDrawer en(kSchoolbookSerif);
    if (!en.ok()) GTEST_SKIP() << "the schoolbook serif face is not installed";
    for (const uint32_t seed : {119u, 135u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceEn, seed, en, 9, 300);
        ExpectEveryField(form, "invoice, seed " + std::to_string(seed));
    }
    ExpectEveryField(fieldtest::MakeFieldForm(Layout::OrderCellsEn, 107, en, 10, 300), "order form, seed 107");
}

// An old-style face at 9 points: its figures stand 22 and 23 pixels high on
// the keyword page, and the size limit (more than 22) dropped the 1s and 9s
// from their numbers ("57107" read "5707", "4,984" read ",984"). Every drawn
// field of the English layouts comes back, every left-out one empty.
TEST_F(FieldForms, ADigitAPixelUnderTheSizeLimitStaysInItsNumber) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf");
    ASSERT_TRUE(en.ok());
    for (Layout layout : {Layout::InvoiceEn, Layout::OrderCellsEn, Layout::ListEn})
        for (const uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 9, 300);
            ExpectEveryField(form, std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
        }
}

// A humanist serif face at 9 points: a sum's comma, its tail thinned by the
// halving, reads "." with no comma among its candidates, though it reaches
// below its digits' feet as a point never does, and the sum read with a
// point ("25,338" read "25.338", "8,420" read "8.420"). Every drawn field
// comes back, every left-out one empty (the invoices of tuning seeds 105,
// 120 and 131, as no test seed's comma reads so there).
TEST_F(FieldForms, ACommaReadAsAPointWithNoCommaAmongItsReadingsReadsAsTheComma) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/gentium/Gentium-R.ttf");
    ASSERT_TRUE(en.ok());
    for (const uint32_t seed : {105u, 120u, 131u})
        ExpectEveryField(fieldtest::MakeFieldForm(Layout::InvoiceEn, seed, en, 9, 300),
                         "invoice, seed " + std::to_string(seed));
}

// Two zeros of a mincho face at 11 and 12 points touch on the half-resolution
// page, and the recogniser reads the pair as one mark, "∞" first with no digit
// among its candidates: the number lost both zeros, inside it ("400056" read
// "4056", "07-1700-5774" read "07-17-5774"), at its end ("04-2497-6400" read
// "04-2497-64") and after a comma ("7,005,912" read "7,5,912"). Every drawn
// field comes back, every left-out one empty.
TEST_F(FieldForms, TwoZerosReadAsOneMarkStayTwoDigitsOfTheirNumber) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/truetype/sawarabi-mincho/sawarabi-mincho-medium.ttf");
    ASSERT_TRUE(ja.ok());
    const struct {
        Layout layout;
        uint32_t seed;
        double points;
    } cases[] = {{Layout::InvoiceJa, 15, 11}, {Layout::OrderCellsJa, 15, 11}, {Layout::OrderCellsJa, 19, 11},
                 {Layout::OrderCellsJa, 4, 12}};
    for (const auto& c : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, ja, c.points, 300);
        ExpectEveryField(form, std::string(fieldtest::LayoutName(c.layout)) + " at " +
                                   std::to_string(static_cast<int>(c.points)) + " points, seed " +
                                   std::to_string(c.seed));
    }
}

// A tax "101" of a mincho face at 12 points reads "I", "O", "I", each digit
// through its second candidate: the number's chain held no character read so
// first, no group started from it, and the tax was not found.
TEST_F(FieldForms, ANumberReadWhollyThroughLaterCandidatesIsFound) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(ja.ok());
    ExpectEveryField(fieldtest::MakeFieldForm(Layout::InvoiceJa, 137, ja, 12, 300), "invoice, seed 137");
}

// A day's zero before 日 in a light gothic at 10 points (M+ 1 ExtraLight)
// reads "O", "Ｏ", "ｏ", "o", the zero fifth: a zero so read qualifies where
// only digits and a number's marks stand beside it, and 日 was none of them,
// so "2021年12月10日" read "2021年12月1日".
TEST_F(FieldForms, ADaysZeroReadAsOBeforeItsDayMarkStaysInTheDate) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/mplus/Mplus1-ExtraLight.otf");
    ASSERT_TRUE(ja.ok());
    const std::pair<Layout, uint32_t> pages[] = {
        {Layout::OrderCellsJa, 128}, {Layout::DeliveryJa, 118}, {Layout::DeliveryJa, 126}};
    for (const auto& [layout, seed] : pages)
        ExpectEveryField(fieldtest::MakeFieldForm(layout, seed, ja, 10, 300),
                         std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed));
}

// Two digits a pixel or two apart on the page touch on the keyword page's
// half-resolution text image in a light gothic at 10 points (M+ 1
// ExtraLight: a 4's bar reaches the next 4's slant), and the line recogniser
// read the pair as one kanji with no digit among its first candidates:
// "487449" read "4879", "72448" read "728", "566448" read "5668". Both
// halves of the mark, read on their own, read as digits.
TEST_F(FieldForms, TwoDigitsTouchingOnTheKeywordPageAreReadApart) {
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/mplus/Mplus1-ExtraLight.otf");
    ASSERT_TRUE(ja.ok());
    for (const uint32_t seed : {9u, 25u, 232u})
        ExpectEveryField(fieldtest::MakeFieldForm(Layout::InvoiceJa, seed, ja, 10, 300),
                         "invoice, seed " + std::to_string(seed));
}

// The digits and hyphens of a bold face on the keyword page, magnified from
// the half-resolution page: the threshold of a thick stroke's samples was
// taken over a window no wider than the stroke, so the pixels between ink
// and paper samples stayed paper along the edges and turned ink at the
// corners. A hyphen grew corner spurs and was dropped, a 9's crotch opened
// ("76,398" read "78,38", "670957" read "670857"), a date or a sum was lost;
// both trees read the same pages whole. Every drawn field comes back, every
// left-out one empty.
TEST_F(FieldForms, ABoldFacesThickStrokesKeepTheirEdgesOnTheKeywordPage) {
    const char* serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const std::vector<DrawnForm> cases = {
        {serif, 12, Layout::InvoiceEn, 1}, {serif, 12, Layout::OrderCellsEn, 3}, {serif, 12, Layout::ListEn, 2},
        {sans, 11, Layout::InvoiceEn, 1},  {sans, 11, Layout::OrderCellsEn, 2},  {sans, 11, Layout::ListEn, 3},
    };
    ExpectEveryFieldOfEach(cases);
}

// A mark before a label's first matched letter belongs to another word: in
// Liberation Serif Bold at 10 points the F of "FAX" reads "″" or a kanji on
// the keyword page, "?AX" stayed as TAX's label, and TAX, which a card never
// prints, took the fax number; in Liberation Mono Bold set 3 pixels tight the
// A of "DATE" reads "\" and TEL took the date from its "TE". The keys a
// layout never prints and those the seed left out stay empty, and the
// card's TEL reads right.
TEST_F(FieldForms, AMarkBeforeAPartialLabelGivesTheLabelNoValue) {
    const ocrtest::PageDrawer serif("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf");
    ocrtest::PageDrawer mono("/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf");
    ASSERT_TRUE(serif.ok() && mono.ok());
    mono.set_latin_tightening(3);
    struct Case {
        const ocrtest::PageDrawer* face;
        Layout layout;
        uint32_t seed;
    };
    const Case cases[] = {
        {&serif, Layout::CardEn, 1}, {&serif, Layout::CardEn, 2}, {&serif, Layout::CardEn, 3},
        {&mono, Layout::ListEn, 2},
    };
    for (const Case& c : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, *c.face, 10, 300);
        const std::string what = std::string(c.face == &serif ? "serif " : "tight mono ") +
                                 fieldtest::LayoutName(c.layout) + ", seed " + std::to_string(c.seed);
        DocumentStructure* doc = Extract(form.page);
        ASSERT_NE(doc, nullptr) << what;
        std::string log;
        const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
        free_(doc, nullptr);
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << what << ":\n" << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << what << ":\n" << log;
        if (c.layout == Layout::CardEn) {
            EXPECT_EQ(log.find("  TEL "), std::string::npos) << what << ":\n" << log;
        }
    }
}

// A classic roman bold at 10 points: a zero whose sides begin and end on
// columns the halving skips came two pixels narrower on the keyword page
// than on the page, its crown notched, and read "U" or "1" ("2023-12-09"
// read "2123-12-09", "940020" read "940121"). Liberation Serif Bold and
// Tinos Bold, the three English layouts.
TEST_F(FieldForms, ABoldRomanZeroKeepsItsSidesOnTheKeywordPage) {
    const char* liberation = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";
    const char* tinos = "/usr/share/fonts/truetype/croscore/Tinos-Bold.ttf";
    const std::vector<DrawnForm> cases = {
        {liberation, 10, Layout::InvoiceEn, 1}, {liberation, 10, Layout::OrderCellsEn, 2},
        {liberation, 10, Layout::ListEn, 3},    {tinos, 10, Layout::InvoiceEn, 1},
        {tinos, 10, Layout::OrderCellsEn, 3},   {tinos, 10, Layout::ListEn, 1},
    };
    ExpectEveryFieldOfEach(cases);
}

// A bold serif T whose bar runs into the E after it: in Liberation Serif
// Bold at 10 points the touching split parts the bar inside the E's box on
// the keyword page, the T reads "'" and "I" and the E with the T's serif
// reads poorly as well; the card's and the order form's TEL were never found.
TEST_F(FieldForms, ABoldSerifTRunIntoItsEReadsWhereBothReadPoorly) {
    const char* liberation = "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf";
    ExpectEveryFieldOfEach({{liberation, 10, Layout::CardEn, 1}, {liberation, 10, Layout::OrderCellsEn, 1}});
}

// Letters of a sentence's words that spell a company name apart: in
// FreeSerif Bold at 12 points "Please find the charges below." reads
// "fiIld" and gave "asfildtres" of "EastfieldInstruments" as COMPANY, which
// the English invoice never prints. A name's letters stand close together;
// a bold sans face's wide letters, far apart in a long name, keep theirs
// ("KingsbridgePaperMills" in DejaVu Sans Bold at 12 points).
TEST_F(FieldForms, ASentencesScatteredLettersAreNoCompanyName) {
    ExpectEveryFieldOfEach({{"/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf", 12, Layout::InvoiceEn, 3}});
    const char* dejavu_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    ExpectEveryFieldOfEach({{dejavu_bold, 12, Layout::DeliveryEn, 4}, {dejavu_bold, 12, Layout::CardEn, 4}}, true);
}

// A company name's r read first as a corner bracket: in Open Sans Condensed
// Light at 12 points the r of "Brightwater", "Paper" and "Instruments" reads
// "｢" on the keyword page, r a later candidate about as near, and the names
// came back without it ("BightwateSupplies", "KingsbidgePapeMills",
// "EastfieldInstuments"); after that bracket the l of "Marlow" reads I, which
// no case rule weighs beside a mark ("MarowOpticsLimited"). The invoice,
// which prints no company, stays empty.
TEST_F(FieldForms, ACompanyNamesLetterReadAsAMarkStaysInTheName) {
    const char* condensed = "/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf";
    ExpectEveryFieldOfEach({{condensed, 12, Layout::DeliveryEn, 1},
                            {condensed, 12, Layout::DeliveryEn, 3},
                            {condensed, 12, Layout::DeliveryEn, 8},
                            {condensed, 12, Layout::CardEn, 1}},
                           true);
    ExpectEveryFieldOfEach({{condensed, 12, Layout::InvoiceEn, 3}});
}

// A geometric sans's capital O drawn as a true circle: Comfortaa Light's O at
// 12 points reads "◯" first on the keyword page, "○" and "〇" after it and
// the letter only at twice the ring's distance, and "MarlowOpticsLimited" lost
// it ("MrlowpticsLimited"; the face's a, read Q with no a among its
// candidates, is lost still). The name read keeps its O, every other drawn
// field comes back and every left-out one stays empty.
TEST_F(FieldForms, ACapitalODrawnAsARingStaysInTheCompanyName) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/comfortaa/Comfortaa-Light.ttf");
    ASSERT_TRUE(en.ok());
    for (const auto& [layout, seed] : {std::pair{Layout::DeliveryEn, 8u}, std::pair{Layout::CardEn, 3u}}) {
        const FieldForm form = fieldtest::MakeFieldForm(layout, seed, en, 12, 300);
        const std::string what = std::string(fieldtest::LayoutName(layout)) + ", seed " + std::to_string(seed);
        ASSERT_TRUE(form.fields[static_cast<size_t>(Key::Company)].present) << what;
        DocumentStructure* doc = Extract(form.page);
        ASSERT_NE(doc, nullptr) << what;
        std::string log;
        const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 4, &log);
        free_(doc, nullptr);
        const std::string prefix = "  COMPANY \"MarlowOpticsLimited\" read \"";
        const size_t at = log.find(prefix);
        if (at != std::string::npos) {
            const size_t from = at + prefix.size();
            EXPECT_NE(log.substr(from, log.find('"', from) - from).find("Optics"), std::string::npos) << what << ":\n" << log;
        }
        EXPECT_GE(score.right + 1, score.fields) << what << ":\n" << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << what << ":\n" << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << what << ":\n" << log;
    }
}

// A serif face's small r read first as a tall stroke: in FreeSerif at 10
// points the r of "Brightwater" reads "l" at 1,888 with "ｒ" third at 1,902,
// in Cardo the last r reads "I", and the names came back without it
// ("BightwaterSupplies", "KingsbridgePapeMills", "MalowOpticsLimited",
// "BrightwateSupplies"; Roboto Slab Light too). The box stands no higher
// than the small letters beside it, which an l or an I does not.
TEST_F(FieldForms, ASerifsSmallRReadAsATallStrokeStaysInTheCompanyName) {
    const char* freeserif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";
    const char* cardo = "/usr/share/fonts/truetype/cardo/Cardo104s.ttf";
    const char* slab_light = "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Light.otf";
    ExpectEveryFieldOfEach({{freeserif, 10, Layout::DeliveryEn, 1},
                            {freeserif, 10, Layout::DeliveryEn, 3},
                            {freeserif, 10, Layout::DeliveryEn, 19},
                            {cardo, 10, Layout::DeliveryEn, 1},
                            {slab_light, 10, Layout::DeliveryEn, 10},
                            {slab_light, 10, Layout::CardEn, 4}},
                           true);
}

// "Eastfield" in bold book serif faces at 12 points: the f's hook runs into
// the dot of the i after it, the "fi" is cut at the joint, and the i's piece
// keeps the hook's end over its dot, read first as a stroke or a bracket
// (Junicode Two Beta Bold "l", Accanthis ADF Std Bold "]") with the i later
// among its candidates. The name lost its i ("EastfeldInstruments") on the
// delivery note and the card. In Gentium Book Plus Bold the f's bar touches
// the i's top serif at one corner pixel, every column between the stems
// holds hook and bar, and the box (30 by 39 pixels) was read whole as E
// ("EasteldInstruments"). In DejaVu Serif Bold at 10 points the f's hook
// reaches over the i's stem without touching it; cut from the one box, the
// i's piece kept the hook's end beside its dot and read h. Every drawn field
// comes back, every left-out one empty.
TEST_F(FieldForms, AnIUnderABoldFsHookStaysInTheCompanyName) {
    const char* dejavu_serif_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    const char* junicode_bold = "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Bold.otf";
    const char* accanthis_bold = "/usr/share/fonts/truetype/adf/AccanthisADFStd-Bold.otf";
    const char* gentium_book_bold = "/usr/share/fonts/truetype/gentiumplus/GentiumBookPlus-Bold.ttf";
    ExpectEveryFieldOfEach({{junicode_bold, 12, Layout::DeliveryEn, 9},
                            {junicode_bold, 12, Layout::CardEn, 1},
                            {accanthis_bold, 12, Layout::DeliveryEn, 6},
                            {accanthis_bold, 12, Layout::CardEn, 1},
                            {gentium_book_bold, 12, Layout::DeliveryEn, 9},
                            {gentium_book_bold, 12, Layout::CardEn, 1},
                            {dejavu_serif_bold, 10, Layout::DeliveryEn, 6},
                            {dejavu_serif_bold, 10, Layout::DeliveryEn, 16},
                            {dejavu_serif_bold, 10, Layout::CardEn, 8}},
                           true);
}

// A narrow sans's f read as a plain stroke: Liberation Sans Narrow's f at 12
// points (9 by 37 pixels, its arm and bar two pixels past the stem) reads
// "l" at 1,775 with no f among its candidates, and "Eastfield" lost it
// ("EastieldInstruments") on the delivery note and the card. Every drawn
// field comes back, every left-out one empty.
TEST_F(FieldForms, ANarrowSansFReadAsAStrokeStaysInTheCompanyName) {
    const char* narrow = "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf";
    ExpectEveryFieldOfEach({{narrow, 12, Layout::DeliveryEn, 6},
                            {narrow, 12, Layout::DeliveryEn, 9},
                            {narrow, 12, Layout::CardEn, 1}},
                           true);
}

// A wide sans set tight at 10 points: the t's bar and its foot both run
// into the s after it (DejaVu Sans and Liberation Sans drawn 2 pixels
// tight), the "ts" of "Instruments" is one box with no column of one stroke,
// read as a kanji, and the name came back "EastfieldInstrumen", its region
// short of the drawn one, on the delivery note and the card. Every drawn
// field comes back, every left-out one empty.
TEST_F(FieldForms, ATightSansTsJoinedAtBarAndFootStaysInTheCompanyName) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    ExpectEveryFieldOfEach({{dejavu, 10, Layout::DeliveryEn, 6, 2},
                            {dejavu, 10, Layout::CardEn, 1, 2},
                            {liberation, 10, Layout::DeliveryEn, 16, 2},
                            {liberation, 10, Layout::CardEn, 8, 2}},
                           true);
}

// Cardo Bold's "fi" at 12 points is one box (31 by 41 pixels), the f's hook
// joined to the i's dot, its bar to the i's top serif under the box's middle
// and the two feet along the bottom row; read whole as B (seed 9) or 8 (seed
// 6), "Eastfield" lost both letters ("EasteldInstruments"). Every drawn field
// comes back, every left-out one empty.
TEST_F(FieldForms, ABoldSerifsFiJoinedAtHookBarAndFeetStaysInTheCompanyName) {
    const char* cardo_bold = "/usr/share/fonts/truetype/cardo/Cardob101.ttf";
    ExpectEveryFieldOfEach({{cardo_bold, 12, Layout::DeliveryEn, 6},
                            {cardo_bold, 12, Layout::DeliveryEn, 9},
                            {cardo_bold, 12, Layout::CardEn, 1}},
                           true);
}

// A bold slab face's small r, its ear a short round stub, read first as an i
// with no dot or as a stroke: Roboto Slab Bold's r reads "i" before "ｒ" at 10
// and 12 points ("KingsbidgePaperMills", "EastfieldInstuments",
// "MalowOpticsLimited") and "I" at 12 beside capitals less than four thirds its
// height ("BrightwateSupplies"). The box's top is level with the small letters'
// beside it, where an i's dot or an l's stem stands above them.
TEST_F(FieldForms, ABoldSlabsRReadAsADotlessIStaysInTheCompanyName) {
    const char* slab_bold = "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Bold.otf";
    ExpectEveryFieldOfEach({{slab_bold, 10, Layout::DeliveryEn, 3},
                            {slab_bold, 10, Layout::DeliveryEn, 6},
                            {slab_bold, 10, Layout::DeliveryEn, 17},
                            {slab_bold, 12, Layout::DeliveryEn, 3},
                            {slab_bold, 12, Layout::DeliveryEn, 2},
                            {slab_bold, 12, Layout::CardEn, 4}},
                           true);
}

// A condensed grotesque's small r, its arm a short square stub, read first as
// a corner bracket: in a face narrowed to a condensed display face's
// proportions (the test fixture NarrowCapsCondensed-Bold) at 12 points the
// r reads "｢", "『" and "「" before "r", each r of the company names was
// lost ("BightwateSupplies", "EastfieldInstuments"). The box stands level
// with the small letters beside it, where a bracket reaches above them.
TEST_F(FieldForms, ACondensedRReadAsACornerBracketStaysInTheCompanyName) {
    const std::string face = std::string(KORVANE_OCR_TEST_FIXTURES) + "/NarrowCapsCondensed-Bold.ttf";
    ExpectEveryFieldOfEach({{face.c_str(), 12, Layout::DeliveryEn, 1},
                            {face.c_str(), 12, Layout::DeliveryEn, 2},
                            {face.c_str(), 12, Layout::DeliveryEn, 6},
                            {face.c_str(), 12, Layout::CardEn, 16}},
                           true);
}

// The same face at 10 points: its r ("｢" before "r") and its n ("∥" before
// "n") stand under the keyword page's size limit and never reached its
// characters, and its t reads "l" just before "t", a stroke lower than the
// ascenders beside it ("BighwaeSupplies", "KigsbidgePapeMills",
// "MalowOpicsLimied").
TEST_F(FieldForms, ACondensedFacesSmallRNAndTAtTenPointsStayInTheCompanyName) {
    const std::string face = std::string(KORVANE_OCR_TEST_FIXTURES) + "/NarrowCapsCondensed-Bold.ttf";
    ExpectEveryFieldOfEach({{face.c_str(), 10, Layout::DeliveryEn, 1},
                            {face.c_str(), 10, Layout::DeliveryEn, 3},
                            {face.c_str(), 10, Layout::DeliveryEn, 8},
                            {face.c_str(), 10, Layout::CardEn, 4}},
                           true);
}

// Two figures of a value joined into one box: in Junicode Two Beta Bold at
// 10 points the 0 runs into the diagonal of the 4 after it (the "04" of a
// date between its hyphens, 36 by 29 pixels on the keyword page, read "“" at
// 2,515), and the value lost both figures ("2022--25", a TEL whose area code
// is 04 not found); Accanthis ADF Std's "44" likewise (an ORDER "1449037" not
// found, TEL "09-16-7915"). Every drawn field comes back, every left-out one
// empty.
TEST_F(FieldForms, TwoFiguresJoinedIntoOneBoxStayInTheValue) {
    const char* junicode_bold = "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Bold.otf";
    const char* accanthis = "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf";
    ExpectEveryFieldOfEach({{junicode_bold, 10, Layout::InvoiceEn, 8},
                            {junicode_bold, 10, Layout::OrderCellsEn, 229},
                            {accanthis, 10, Layout::InvoiceEn, 7},
                            {accanthis, 10, Layout::OrderCellsEn, 132}});
}

// An r whose arm touches the u after it: Cardo's and Cardo Bold's "ru" of
// "Instruments" at 10 points come to the recogniser as one box read m (at 964
// in Cardo), and the company name lost both letters ("EastfieldInstments").
// Every drawn field comes back, every left-out one empty.
TEST_F(FieldForms, AnRsArmJoinedToTheNextLetterStaysInTheCompanyName) {
    ExpectEveryFieldOfEach({{"/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 10, Layout::DeliveryEn, 16},
                            {"/usr/share/fonts/truetype/cardo/Cardob101.ttf", 10, Layout::CardEn, 125}},
                           true);
}

// "TAX" in a condensed bold sans face at 10 points: its A and X join at their
// feet and come to the recogniser as one box 43 by 31 pixels on the keyword
// page, read "駅", narrower than the one and a half heights at which such a
// box beside a letter was cut; TAX was not found on the English invoice and
// list. Every drawn field comes back, every left-out one empty.
TEST_F(FieldForms, TwoCondensedCapitalsJoinedAtTheirFeetAreReadApart) {
    const char* condensed_bold = "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf";
    ExpectEveryFieldOfEach({{condensed_bold, 10, Layout::InvoiceEn, 1}, {condensed_bold, 10, Layout::ListEn, 1}});
}

// A company name whose serif letters join at their feet: the "Ki" of
// "Kingsbridge" in DejaVu Serif at 11 points and the "ill" of "Mills" in
// Liberation Serif at 12 points came to the recogniser as one box each, read
// as a kanji, and the name's region lost them ("ngsbridgePaperMills",
// "KingsbridgePaperMs"). In a line that reads as Latin text such a box is
// cut as joined letters; every drawn field comes back, every left-out one
// empty.
TEST_F(FieldForms, SerifLettersJoinedAtTheirFeetStayInTheCompanyName) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    const char* liberation = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    const std::vector<DrawnForm> cases = {
        {dejavu, 11, Layout::DeliveryEn, 3},
        {dejavu, 11, Layout::CardEn, 4},
        {liberation, 12, Layout::DeliveryEn, 3},
        {liberation, 12, Layout::CardEn, 4},
    };
    ExpectEveryFieldOfEach(cases, true);
}

// A company name in a bold sans face, whose l is a bare stroke read I
// ("BrightwaterSuppIies", "KingsbridgePaperMiIls"; Liberation Sans Bold at
// 11 points also reads the p of "Paper" P), and in a monospaced face, whose
// O of "Optics" reads 0: the region of the name lost the letter. The forms'
// pages are read with Japanese scripts beside Latin letters, and the case
// pass's Latin rules now run on their lines that read as Latin text; every
// drawn field comes back, every left-out one empty.
TEST_F(FieldForms, BoldAndMonospacedLettersStayInTheCompanyName) {
    const char* dejavu_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* liberation_bold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    const char* dejavu_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const char* liberation_mono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
    const std::vector<DrawnForm> cases = {
        {dejavu_bold, 11, Layout::DeliveryEn, 1},     {dejavu_bold, 11, Layout::CardEn, 1},
        {liberation_bold, 11, Layout::CardEn, 4},     {liberation_bold, 12, Layout::DeliveryEn, 3},
        {dejavu_mono, 11, Layout::CardEn, 3},         {liberation_mono, 12, Layout::CardEn, 3},
    };
    ExpectEveryFieldOfEach(cases, true);
}

// A company name in a geometric sans face: the single-storey a reads q
// ("BrightwqterSupplies"), a bold o the double ring ◎ and a c the subset
// sign ⊂, which the keyword page drops as marks under its size limit
// ("MrlwOpticsLimited", "MarlowOptisLimited"), and the O of "Optics" the
// ring ○ in Quicksand and Eurofurence; the name's line, its small letters
// read poorly, had no baseline and at times no x-height threshold, so its p
// reaching below the baseline stayed P ("SuPPlies"). On a line that reads
// as Latin text the q standing on the baseline is a, the marks beside
// letters their letters; every drawn field comes back, every left-out one
// empty.
TEST_F(FieldForms, AGeometricFacesRoundLettersStayInTheCompanyName) {
    const char* spartan_bold = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
    const char* spartan_light = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Light.otf";
    const char* quicksand = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
    const char* eurofurence = "/usr/share/fonts/truetype/eurofurence/eurof55.ttf";
    const std::vector<DrawnForm> cases = {
        {spartan_bold, 10, Layout::DeliveryEn, 1},
        {spartan_bold, 10, Layout::DeliveryEn, 2},
        {spartan_bold, 10, Layout::DeliveryEn, 8},
        {spartan_light, 10, Layout::DeliveryEn, 8},
        {quicksand, 10, Layout::DeliveryEn, 8},
        {eurofurence, 12, Layout::DeliveryEn, 8},
    };
    ExpectEveryFieldOfEach(cases, true);
}

// The i of a company name whose dot the line's path left apart: Manrope at
// 10 points reads its bare stem of the x-height l ("BrghtwaterSupplies",
// "MarlowOptcsLimited"). A stroke standing on the baseline no taller than
// the x-height between two small letters is i; every drawn field comes back,
// every left-out one empty.
TEST_F(FieldForms, AnIsStemWithoutItsDotStaysInTheCompanyName) {
    const char* manrope = "/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf";
    ExpectEveryFieldOfEach({{manrope, 10, Layout::DeliveryEn, 10}, {manrope, 10, Layout::DeliveryEn, 11}}, true);
}

// An i's dot three pixels square, which the keyword page's halving keeps as
// a single sample apart from the stem: its region one sample tall drew
// nothing on the text image, and Manrope Light and Dosis Light at 10 points
// read "KingsbridgePaperMlls". Every drawn field comes back, every left-out
// one empty.
TEST_F(FieldForms, AnIsDotOneSampleBigStaysOnTheKeywordPage) {
    const char* manrope = "/usr/share/fonts/truetype/manrope/Manrope-Light.ttf";
    const char* dosis = "/usr/share/fonts/opentype/dosis/Dosis-Light.otf";
    ExpectEveryFieldOfEach({{manrope, 10, Layout::DeliveryEn, 20},
                            {manrope, 10, Layout::CardEn, 11},
                            {dosis, 10, Layout::DeliveryEn, 4},
                            {dosis, 10, Layout::CardEn, 32}},
                           true);
}

// A company name's round small letters a pixel over the x-height threshold:
// in League Spartan Bold at 12 points the letters read well that set it are
// m and r of 21 pixels, and the c and s of 22 were made capitals, which the
// name's region leaves out ("MarlowOptiLimited", "KingbridgePaperMill").
// Every drawn field comes back, every left-out one empty.
TEST_F(FieldForms, RoundSmallLettersOverTheXHeightStaySmallInTheCompanyName) {
    const char* spartan_bold = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
    ExpectEveryFieldOfEach({{spartan_bold, 12, Layout::DeliveryEn, 4}, {spartan_bold, 12, Layout::DeliveryEn, 8}}, true);
}

// A company name's letters with descenders beside letters with ascenders:
// in Cardo Bold the g of "Kingsbridge" and its d, or at 12 points the g and
// h of "Brightwater" (and its p's and l's), have centres the pattern's
// tolerance or more apart, and the name lost them ("KinsbridePaperMills",
// "BrigtwaterSuppies", its region off its place). Letters sharing half
// their heights stand on one line; every drawn field comes back, every
// left-out one empty.
TEST_F(FieldForms, ACompanyNamesDescendersAndAscendersStayInTheName) {
    const char* cardo_bold = "/usr/share/fonts/truetype/cardo/Cardob101.ttf";
    ExpectEveryFieldOfEach({{cardo_bold, 10, Layout::DeliveryEn, 3}, {cardo_bold, 12, Layout::DeliveryEn, 1}}, true);
}

// A company name's p read in full width: in DejaVu Serif Bold at 10 points
// the first p of "Supplies" reads ｐ, and the case pass made it Ｐ by its
// height, which the name leaves out ("BrightwaterSuplies"). A p reaching
// below the baseline is small in either width; every drawn field comes
// back, every left-out one empty.
TEST_F(FieldForms, AFullWidthPReachingBelowTheBaselineStaysSmallInTheCompanyName) {
    const char* dejavu_serif_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    ExpectEveryFieldOfEach({{dejavu_serif_bold, 10, Layout::DeliveryEn, 1}}, true);
}

// An old-style 1, a stroke of the x-height, read I or l on the keyword page
// (EB Garamond Bold at 10 points: the order number "1707681" on its own
// line read "I707681", the 1 sixth, and was lost; "2024-11-23" read
// "2024-II-23"): among digits and the marks of numbers it is the digit.
TEST_F(FieldForms, AnOldStyleOneReadAsAStrokeStaysInItsNumber) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf");
    ASSERT_TRUE(en.ok());
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 1, en, 10, 300), Key::Order, "invoice, seed 1");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 33, en, 10, 300), Key::Dated, "invoice, seed 33");
}

// EB Garamond Bold's descending old-style figures on the keyword page, where
// the line's fit runs through them and a line of figures alone gives no
// x-height: at 10 points its 5 read "J" ("TAX: 5,346,J25") and its 4 as a
// kanji with "+" among the candidates ("4,984" read "1,981"); at 12 points
// its 0 read "o" on the order number's line of its own ("59o22") and the
// 1s of a date read "I" ("2023-II-20"). Each is its digit now.
TEST_F(FieldForms, OldStyleFiguresReadAsMarksLettersOrKanjiStayInTheirNumbers) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf");
    ASSERT_TRUE(en.ok());
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 1, en, 10, 300), Key::Tax, "invoice, seed 1, 10 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 3, en, 10, 300), Key::Tax, "invoice, seed 3, 10 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 4, en, 12, 300), Key::Order, "invoice, seed 4, 12 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 5, en, 12, 300), Key::Dated, "invoice, seed 5, 12 pt");
}

// EB Garamond's old-style 2 at 12 points on the keyword page: the end of its
// base parts from it as a speck on the baseline read as a mark, which broke
// the date's word of figures, so that its 0s and 1s kept their readings as
// a ring and a stroke and the date lost them ("2020-01-28" read "2020--28",
// "2020-02-14" read "2020-02-4").
TEST_F(FieldForms, AnOldStyleTwosPartedFootKeepsTheDatesFigures) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf");
    ASSERT_TRUE(en.ok());
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 22, en, 12, 300), Key::Dated, "invoice, seed 22");
    ExpectField(fieldtest::MakeFieldForm(Layout::OrderCellsEn, 5, en, 12, 300), Key::Dated, "order form, seed 5");
    ExpectField(fieldtest::MakeFieldForm(Layout::ListEn, 3, en, 12, 300), Key::Dated, "list, seed 3");
    ExpectField(fieldtest::MakeFieldForm(Layout::DeliveryEn, 9, en, 12, 300), Key::Dated, "delivery note, seed 9");
}

// EB Garamond's old-style figures where no figure of a word reads as one on
// the baseline, or a word holds a misread that broke it: at 10 points its 1
// reads "]" or "］" ("］o754642" lost the order number), and with no 0, 1
// or 2 read so a line's descending 7s gave it no baseline ("J7,I7J" for
// "57,175"); its 5s read J beside a 3 as tall as they ("JJ3" for "553");
// at 12 points a phone number's hyphen reads "~" ("07~2264~6633", not
// found) and a date's 1s stayed "I" beside its 2's parted foot. Each is its
// figure or mark now.
TEST_F(FieldForms, OldStyleFiguresWithNoFigureOnTheBaselineStayInTheirNumbers) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf");
    ASSERT_TRUE(en.ok());
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 12, en, 10, 300), Key::Order, "invoice, seed 12, 10 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 43, en, 10, 300), Key::Tax, "invoice, seed 43, 10 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::InvoiceEn, 19, en, 10, 300), Key::Total, "invoice, seed 19, 10 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::OrderCellsEn, 1, en, 12, 300), Key::Tel, "order form, seed 1, 12 pt");
    ExpectField(fieldtest::MakeFieldForm(Layout::OrderCellsEn, 16, en, 12, 300), Key::Dated,
                "order form, seed 16, 12 pt");
}

// EB Garamond 08's old-style figures at 10 points on the keyword page: its 0
// is a ring as round and as wide as its o, read "○" with "ｏ" and "〇"
// behind it and no 0 among the candidates, so that every figure field lost
// its zeros ("2024-09-27" read "224-9-27"); a date of 0s, 1s and 2s alone
// has no descending figure to tell the line old-style ("2020-12-21"); the
// descending 5 reads "∫" ("2023-05-26"), the 1 "Ｉ" ("10754642"), a phone
// number's hyphen "_" ("01-4223-2897"), and the 5 of "4,995", read J,
// stands after a comma. At 12 points the 5 reads "1", the semicolon behind
// it ("2025-07-10" read "2021-07-10", "715" read "711"). Each is its figure
// or mark now.
TEST_F(FieldForms, RoundOldStyleZerosAndTheirNeighboursStayInTheirNumbers) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf");
    ASSERT_TRUE(en.ok());
    const struct {
        Layout layout;
        int seed;
        double points;
        Key key;
        const char* what;
    } cases[] = {
        {Layout::InvoiceEn, 1, 10, Key::Dated, "invoice, seed 1"},
        {Layout::InvoiceEn, 4, 10, Key::Dated, "invoice, seed 4"},
        {Layout::InvoiceEn, 7, 10, Key::Dated, "invoice, seed 7"},
        {Layout::InvoiceEn, 12, 10, Key::Order, "invoice, seed 12"},
        {Layout::OrderCellsEn, 2, 10, Key::Tel, "order form, seed 2"},
        {Layout::ListEn, 7, 10, Key::Total, "list, seed 7"},
        {Layout::InvoiceEn, 11, 12, Key::Dated, "invoice, seed 11, 12 pt"},
        {Layout::InvoiceEn, 9, 12, Key::Tax, "invoice, seed 9, 12 pt"},
    };
    for (const auto& c : cases)
        ExpectField(fieldtest::MakeFieldForm(c.layout, c.seed, en, c.points, 300), c.key, c.what);
}

// A number in old-style figures on the line below its label stands at the
// x-height, most of its figures descending: in EB Garamond at 12 points the
// delivery note's total "949" lay 78 pixels under its label, past the
// quarter inch (75) its definition allows, and was not found. The line is
// held to the limit from where its top would stand at its label's height.
TEST_F(FieldForms, AValueInOldStyleFiguresBelowItsLabelIsFound) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf");
    ASSERT_TRUE(en.ok());
    ExpectField(fieldtest::MakeFieldForm(Layout::DeliveryEn, 5, en, 12, 300), Key::Total, "delivery note, seed 5");
    ExpectField(fieldtest::MakeFieldForm(Layout::DeliveryEn, 10, en, 12, 300), Key::Total, "delivery note, seed 10");
}

// A number of descending old-style figures below its label reaches lower
// than its top and height tell: in EB Garamond 08 at 12 points the delivery
// note's ORDER "1354917" stood 78 pixels under its label and 32 tall, taller
// than the label's capitals, its bottom the descenders of 3, 5, 4, 9 and 7.
// The limit is held from the baseline its 0, 1, 2, 6 or 8 stand on.
TEST_F(FieldForms, ADescendingValueBelowItsLabelIsHeldFromItsBaseline) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf");
    ASSERT_TRUE(en.ok());
    const struct {
        int seed;
        Key key;
        const char* what;
    } cases[] = {
        {49, Key::Order, "delivery note, seed 49"},
        {50, Key::Total, "delivery note, seed 50"},
        {51, Key::Order, "delivery note, seed 51"},
        {51, Key::Total, "delivery note, seed 51"},
    };
    for (const auto& c : cases) ExpectField(fieldtest::MakeFieldForm(Layout::DeliveryEn, c.seed, en, 12, 300), c.key, c.what);
}

// A value whose figures all stand under the keyword page's size limit: in
// Eurofurence at 10 points the 0, 1 and 2 stand 22 pixels high on the text
// image (the 3 to 9 reach above or below them), and a date or sum of those
// three figures alone on its line lost every figure, its hyphens and commas
// kept ("2020-01-10" read "--", "2,121" not found). Every drawn field comes
// back, every left-out one empty.
TEST_F(FieldForms, AValueOfShortFiguresAloneOnItsLineKeepsItsFigures) {
    const char* eurofurence = "/usr/share/fonts/truetype/eurofurence/eurof55.ttf";
    ExpectEveryFieldOfEach({{eurofurence, 10, Layout::OrderCellsEn, 36},
                            {eurofurence, 10, Layout::InvoiceEn, 40},
                            {eurofurence, 10, Layout::DeliveryEn, 21},
                            {eurofurence, 10, Layout::DeliveryEn, 28}});
}

// A zero of short figures read first as a round letter: in a humanist sans
// whose figures stand a fifth above its x-height and touch the next figure's
// side (the made face of the fixtures) at 10 points, the figures stand 22
// pixels high on the text image, at the size limit, and the zero after a
// hyphen or at a group's start reads "Ｏ", "O", then "0". Alone under the
// limit it was dropped from the value ("2021-11-05" read "2021-11-5",
// "07-2264-6633" read "7-2264-6633", "574052" read "57452").
TEST_F(FieldForms, AZeroOfShortFiguresReadAsARoundLetterStaysInItsValue) {
    const ocrtest::PageDrawer en(std::string(KORVANE_OCR_TEST_FIXTURES) + "/ShortFigureSans-Regular.ttf");
    ASSERT_TRUE(en.ok());
    const struct {
        Layout layout;
        uint32_t seed;
        Key key;
    } cases[] = {
        {Layout::InvoiceEn, 10, Key::Order},    {Layout::InvoiceEn, 29, Key::Tax},
        {Layout::OrderCellsEn, 1, Key::Dated},  {Layout::OrderCellsEn, 1, Key::Tel},
        {Layout::DeliveryEn, 4, Key::Dated},    {Layout::CardEn, 1, Key::Tel},
        {Layout::ListEn, 34, Key::Total},
    };
    for (const auto& c : cases) {
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, 10, 300);
        ASSERT_TRUE(form.fields[static_cast<size_t>(c.key)].present);
        ExpectField(form, c.key, std::string(fieldtest::LayoutName(c.layout)) + ", seed " + std::to_string(c.seed));
    }
}

// Short figures stand beside a label the page keeps: in Open Sans at 7 points
// the labels' capitals fall under the size limit as well, and the figures
// of the English order form's cells, kept without a label, went to the
// title's ORDER on forms that leave the order number out (seed 1: "8686").
TEST_F(FieldForms, ShortFiguresBesideNoKeptLabelFillNoField) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
    ASSERT_TRUE(en.ok());
    for (const uint32_t seed : {1u, 7u}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::OrderCellsEn, seed, en, 7, 300);
        ASSERT_FALSE(form.fields[static_cast<size_t>(Key::Order)].present);
        ExpectField(form, Key::Order, "order form, seed " + std::to_string(seed));
    }
}

// The O of a label read as a zero in both widths, or as a zero and then the
// small letter, on the half-resolution keyword page: in Open Sans Condensed
// Bold at 10 points the delivery note's O of "ORDER" reads "0", "０", "o",
// in Roboto Condensed Bold "0", "o", "０", and the label kept "?RDER", whose
// O, outside the label's box, stood on the way to the order number below
// it. The O is the label's letter now, and the number is read. A word of
// small letters stays no label: "per" of the English list's "Paper" (its p
// read "D" third) gives the ORDER the list never prints no value.
TEST_F(FieldForms, ALabelsOReadAsAZeroAndItsSmallLetterKeepsTheValueBelow) {
    const char* open_condensed = "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf";
    const char* roboto_condensed = "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf";
    const std::string dejavu = plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"});
    ExpectEveryFieldOfEach({{open_condensed, 10, Layout::DeliveryEn, 1}, {dejavu.c_str(), 10, Layout::ListEn, 117}});
    const ocrtest::PageDrawer en(roboto_condensed);
    ASSERT_TRUE(en.ok());
    ExpectField(fieldtest::MakeFieldForm(Layout::DeliveryEn, 1, en, 10, 300), Key::Order, "delivery note, seed 1");
}

// A digit 1 read "1", then "l", is no L of a label: in DkgHandwriting at 10
// points the English invoice's TOTAL is lost, and its T with a 1 of the sum
// beside it took TEL, which the invoice never prints, with a value.
TEST_F(FieldForms, ADigitOneReadAsASmallLFillsNoLabelTheFormNeverPrints) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/fifthhorseman/dkg.ttf");
    ASSERT_TRUE(en.ok());
    const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceEn, 18, en, 10, 300);
    ASSERT_FALSE(form.fields[static_cast<size_t>(Key::Tel)].present);
    ExpectField(form, Key::Tel, "invoice, seed 18");
}

// A label's missing letter has room for that letter only. In League Spartan
// Black at 10 points the "oo" of the English list's "Tools" gives no
// character and its "ls" reads as one kanji, then "E", then "L": TEL's "T?L",
// an empty place of two letters between, took the quantity beside it. In
// DkgHandwriting Bold at 10 points the list's "TOTAL" reads "T", one kanji
// wider than the T for "OTA", "L": TEL's "T?L" took the total. In
// DkgHandwriting at 10 points the invoice's "TOTAL" reads "T", "D", one
// character for "TA", "L": the two between span two letters, and TEL's
// "T?L" took the total. Neither form prints TEL.
TEST_F(FieldForms, AWordsLostLettersLeaveTooMuchRoomForALabelsMissingOne) {
    const struct {
        const char* face;
        Layout layout;
        int seed;
    } cases[] = {
        {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf", Layout::ListEn, 3},
        {"/usr/share/fonts/truetype/fifthhorseman/dkgBd.ttf", Layout::ListEn, 1},
        {"/usr/share/fonts/truetype/fifthhorseman/dkg.ttf", Layout::InvoiceEn, 11},
    };
    for (const auto& c : cases) {
        const ocrtest::PageDrawer en(c.face);
        ASSERT_TRUE(en.ok()) << c.face;
        const FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, 10, 300);
        ASSERT_FALSE(form.fields[static_cast<size_t>(Key::Tel)].drawable) << c.face;
        ExpectField(form, Key::Tel,
                    std::string(fieldtest::LayoutName(c.layout)) + ", seed " + std::to_string(c.seed) + ", " + c.face);
    }
}

// The end letter after a label's lost one reads as a letter first. In
// DkgHandwriting Bold the English invoice's "TOTAL" reads as three or four
// characters ending in a katakana "ル" for its "TAL" or "AL", the Ｌ a later
// reading: at 10 points (seed 222) "Ｔ" and a kanji before it, at 12 (seed
// 87) a sign whose fourth reading is "Ｔ", a hiragana and "I". TEL's "T?L"
// took the total on an invoice that prints no TEL.
TEST_F(FieldForms, ALabelsEndLetterAfterItsLostOneReadsAsALetterFirst) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/fifthhorseman/dkgBd.ttf");
    ASSERT_TRUE(en.ok());
    for (const auto& [seed, points] : {std::pair{222, 10}, std::pair{87, 12}}) {
        const FieldForm form = fieldtest::MakeFieldForm(Layout::InvoiceEn, static_cast<uint32_t>(seed), en, points, 300);
        ASSERT_FALSE(form.fields[static_cast<size_t>(Key::Tel)].drawable);
        ExpectField(form, Key::Tel, "invoice, seed " + std::to_string(seed));
    }
}

// A letter matched through a later candidate of a character read first as
// another capital is that capital: in DkgHandwriting at 12 points the F of
// the English card's "FAX" reads "F", then "T", its A as no letter, and TAX,
// which the card never prints, took "T?X" with the fax number.
TEST_F(FieldForms, ALabelLetterReadFirstAsAnotherCapitalFillsNoLabelTheFormNeverPrints) {
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/fifthhorseman/dkg.ttf");
    ASSERT_TRUE(en.ok());
    const FieldForm form = fieldtest::MakeFieldForm(Layout::CardEn, 61, en, 12, 300);
    ASSERT_FALSE(form.fields[static_cast<size_t>(Key::Tax)].drawable);
    ExpectField(form, Key::Tax, "card, seed 61");
}
