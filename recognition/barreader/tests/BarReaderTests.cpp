// The engine's exports on drawn pages: every symbology in every direction,
// the direction and area limits, the count limit, patch codes along each
// edge, and the refused requests.
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/MemBuffer.h"
#include "recognition/barimage/Runlen.h"
#include "recognition/barreader/BarReader.h"
#include "recognition/barreader/EngineFailure.h"
#include "recognition/barreader/LinearReader.h"
#include "recognition/barreader/tests/CodeDrawing.h"

#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

using bartest::Box;
using bartest::Symbology;

constexpr int32_t kDpi = 300;

// Loads the reader as a module and calls its two exports by name, so these tests go through the
// same entry points as a program that loads it. A test builds a page, turns it into a request with
// Request and passes that to recog_ or to ReadEx.
class BarReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib_ = plat::LoadLibraryA(BARREADER_PATH);
        ASSERT_NE(lib_, nullptr);
        recog_ = reinterpret_cast<BarRecogProc>(plat::GetProcAddress(lib_, "BAR_recog"));
        recogEx_ = reinterpret_cast<BarRecogExProc>(plat::GetProcAddress(lib_, "BAR_recogEx"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may call both
        // pointers without checking them.
        ASSERT_NE(recog_, nullptr);
        ASSERT_NE(recogEx_, nullptr);
    }
    // GoogleTest runs TearDown even after SetUp has failed, so the module may not have been
    // loaded.
    void TearDown() override {
        if (lib_) plat::FreeLibrary(lib_);
    }

    // A request over the whole of a 1-bit image made from the page.
    BAR_RECOG_PARAM Request(const bartest::GreyPage& page, uint32_t type, uint32_t options, int max = 1) {
        int32_t bpl = 0;
        // The request only points into mono_, which the next call replaces. A request made earlier
        // must therefore not be used once Request has been called again.
        mono_ = bartest::ToMono(page, 128, &bpl);
        BAR_RECOG_PARAM p{};
        p.image = mono_.data();
        p.width = page.width, p.height = page.height, p.bytesPerLine = bpl;
        p.resX = p.resY = page.dpi;
        p.bitsPerPixel = 1;
        // The corners run top left, bottom left, bottom right, top right, and are inclusive: a
        // page 1200 wide ends at x = 1199.
        p.area[0] = {0, 0}, p.area[1] = {0, page.height - 1}, p.area[2] = {page.width - 1, page.height - 1},
        p.area[3] = {page.width - 1, 0};
        p.type = type;
        p.byte72 = 1;
        p.options = options;
        // The count is kept in one byte, so max must not go above 255.
        p.maxDetect = static_cast<uint8_t>(max);
        return p;
    }

    // Calls the export for several codes and unpacks its output: a 4-byte count, then that many
    // records. The buffer has room for maxDetect records, and the caller checks rc.
    std::vector<BAR_RECOG_RESULT_EX> ReadEx(const BAR_RECOG_PARAM& p, uint32_t* rc) {
        // The vector starts zeroed, so a call that writes nothing is read as a count of 0.
        std::vector<unsigned char> out(4 + sizeof(BAR_RECOG_RESULT_EX) * p.maxDetect);
        *rc = recogEx_(&p, out.data());
        int32_t n = 0;
        std::memcpy(&n, out.data(), 4);
        std::vector<BAR_RECOG_RESULT_EX> r(static_cast<size_t>(n));
        // The records start at offset 4, which need not suit their alignment, so they are copied
        // out rather than read in place.
        if (n > 0) std::memcpy(r.data(), out.data() + 4, sizeof(BAR_RECOG_RESULT_EX) * n);
        return r;
    }

    plat::HMODULE lib_ = nullptr;
    BarRecogProc recog_ = nullptr;
    BarRecogExProc recogEx_ = nullptr;
    // Owns the pixels that the latest request points to, so it must outlive the call made with
    // that request.
    std::vector<uint8_t> mono_;
};

// One symbology as it is drawn, as it is asked for (bit, in the request's type) and as it is
// reported (kind, in bits 16 to 23 of the result's kind).
struct CodeCase {
    Symbology symbology;
    uint32_t bit;
    uint32_t kind;
    const char* text;
};
// The EAN and UPC texts include their check digit: 9638507 weighted 3, 1, 3 and so on gives 86, so
// 4 completes 90. ITF codes digits in pairs, so its text needs an even number of them.
const CodeCase kCodes[] = {
    {Symbology::EAN8, BAR_SYM_EAN8, BAR_KIND_EAN8, "96385074"},
    {Symbology::EAN13, BAR_SYM_EAN13, BAR_KIND_EAN13, "4006381333931"},
    {Symbology::UPCA, BAR_SYM_UPCA, BAR_KIND_UPCA, "036000291452"},
    {Symbology::NW7, BAR_SYM_NW7, BAR_KIND_NW7, "A40156B"},
    {Symbology::ITF, BAR_SYM_ITF, BAR_KIND_ITF, "12345678901231"},
    {Symbology::CODE39, BAR_SYM_CODE39, BAR_KIND_CODE39, "KORVANE-39"},
    {Symbology::CODE128, BAR_SYM_CODE128, BAR_KIND_CODE128, "Scan 128/ok"},
};

// The text as the decoder gives it back (NW7 without start and stop).
std::string Expected(const CodeCase& c) {
    std::string t = c.text;
    // "A40156B" has 7 characters; the 5 from index 1 are "40156".
    if (c.symbology == Symbology::NW7) t = t.substr(1, t.size() - 2);
    return t;
}

// Draws each code alone on a page in each quarter turn and searches all directions, so the
// direction reported has to come from the code and not from the request.
TEST_F(BarReaderTest, EverySymbologyIsReadInEveryDirectionWithItsKindAndPlace) {
    for (const CodeCase& c : kCodes) {
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(std::string(c.text) + " turned " + std::to_string(turns * 90));
            bartest::GreyPage page = bartest::BlankPage(1200, 1200, kDpi);
            const Box box = bartest::DrawCode(&page, c.symbology, c.text, 150, 200, 3, 150, turns);
            // Up to 4 codes are allowed although one is drawn, so that a code reported twice would
            // show in the size check.
            const BAR_RECOG_PARAM p = Request(page, BAR_TYPE_1D | c.bit, BAR_DIR_ALL, 4);
            uint32_t rc = 1;
            const auto found = ReadEx(p, &rc);
            EXPECT_EQ(rc, BAR_RC_OK);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(std::string(found[0].text), Expected(c));
            // The result's kind is a packed word: the symbology in bits 16 to 23 and the quarter
            // turns clockwise in bits 8 to 11.
            EXPECT_EQ(found[0].kind >> 16 & 0xFF, c.kind);
            EXPECT_EQ(found[0].kind >> 8 & 0xF, static_cast<uint32_t>(turns));
            for (const BAR_POINT& pt : found[0].corners) {
                // The box takes in the blank margin drawn with the code, so this only bounds the
                // corners, with one module (3 pixels) to spare.
                EXPECT_GE(pt.x, box.left - 3);
                EXPECT_LE(pt.x, box.right + 3);
                EXPECT_GE(pt.y, box.top - 3);
                EXPECT_LE(pt.y, box.bottom + 3);
            }
        }
    }
}

// One page holds two codes that differ in symbology, direction and place. Each of the three
// requests narrows one of these and must leave exactly one code.
TEST_F(BarReaderTest, OnlyTheAskedDirectionsSymbologiesAndAreaAreSearched) {
    bartest::GreyPage page = bartest::BlankPage(1600, 1000, kDpi);
    bartest::DrawCode(&page, Symbology::CODE128, "upside down", 100, 100, 3, 150, 2);
    bartest::DrawCode(&page, Symbology::CODE39, "UPRIGHT", 100, 600, 3, 150, 0);
    uint32_t rc = 1;
    BAR_RECOG_PARAM p = Request(page, BAR_TYPE_1D | BAR_SYM_CODE128 | BAR_SYM_CODE39, BAR_DIR_UPRIGHT, 4);
    auto found = ReadEx(p, &rc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].text, "UPRIGHT");

    // All directions are allowed here, so only the missing CODE39 bit keeps the upright code out.
    p = Request(page, BAR_TYPE_1D | BAR_SYM_CODE128, BAR_DIR_ALL, 4);
    found = ReadEx(p, &rc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].text, "upside down");
    EXPECT_EQ(found[0].kind >> 8 & 0xF, 2u);

    // An area of the lower half only.
    p = Request(page, BAR_TYPE_1D | BAR_SYM_CODE128 | BAR_SYM_CODE39, BAR_DIR_ALL, 4);
    // Points 0 and 3 are the top corners, so the area becomes rows 500 to 999. The CODE128 bars
    // lie in rows 100 to 249 and the CODE39 bars in rows 600 to 749.
    p.area[0].y = p.area[3].y = 500;
    found = ReadEx(p, &rc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].text, "UPRIGHT");
}

TEST_F(BarReaderTest, SeveralCodesAreReadUpToTheAskedCount) {
    bartest::GreyPage page = bartest::BlankPage(2000, 2400, kDpi);
    // Two columns and three rows: code 5 goes to column 1, row 2, at (1100, 1500).
    for (int i = 0; i < 6; ++i)
        bartest::DrawCode(&page, Symbology::CODE128, "code-" + std::to_string(i), 100 + (i % 2) * 1000,
                          100 + (i / 2) * 700, 3, 150, 0);
    uint32_t rc = 1;
    auto found = ReadEx(Request(page, BAR_TYPE_1D | BAR_SYM_CODE128, BAR_DIR_ALL, 20), &rc);
    EXPECT_EQ(found.size(), 6u);
    // With six codes on the page and three allowed, the count must stop at the limit; which three
    // are returned is left open.
    found = ReadEx(Request(page, BAR_TYPE_1D | BAR_SYM_CODE128, BAR_DIR_ALL, 3), &rc);
    EXPECT_EQ(found.size(), 3u);

    BAR_RECOG_RESULT one{};
    const BAR_RECOG_PARAM p = Request(page, BAR_TYPE_1D | BAR_SYM_CODE128, BAR_DIR_UPRIGHT);
    EXPECT_EQ(recog_(&p, &one), BAR_RC_OK);
    EXPECT_EQ(one.status & 0xFF, BAR_STATUS_READ);
    // Any of the six codes may be the one returned, so only the common start of the text is
    // checked; rfind from position 0 is a starts-with test.
    EXPECT_EQ(std::string(one.text).rfind("code-", 0), 0u);
    EXPECT_LT(one.x0, one.x1);
    EXPECT_LT(one.y0, one.y1);
}

// Draws each patch code in each quarter turn, reads it in the matching direction and then in the
// opposite one.
TEST_F(BarReaderTest, PatchCodesAreReadAlongEachEdgeInTheirDirection) {
    // Indexed by the number of clockwise quarter turns, the same number that DrawPatchCode takes.
    const uint32_t options[4] = {BAR_DIR_UPRIGHT, BAR_DIR_90, BAR_DIR_180, BAR_DIR_270};
    for (char code : std::string("1234T6")) {
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(std::string(1, code) + " turned " + std::to_string(turns * 90));
            // At 200 dpi the marks drawn next are 6 pixels wide and 14 apart. ReadPatchCode wants
            // 24 pixels (3 mm) of quiet on both sides of four bars, so no four of these eight
            // marks pass.
            bartest::GreyPage page = bartest::BlankPage(1000, 1000, 200);
            // Text-like marks beside the code must not disturb it.
            for (int i = 0; i < 8; ++i) bartest::FillBox(&page, {600 + 20 * i, 700, 605 + 20 * i, 720}, 0);
            const Box box = bartest::DrawPatchCode(&page, code, 200, 150, turns);
            BAR_RECOG_RESULT r{};
            BAR_RECOG_PARAM p = Request(page, BAR_TYPE_PATCHCODE, options[turns]);
            ASSERT_EQ(recog_(&p, &r), BAR_RC_OK);
            ASSERT_EQ(r.status & 0xFF, BAR_STATUS_READ);
            // The export reports patch code T as the character '5'.
            EXPECT_EQ(r.text[0], code == 'T' ? '5' : code);
            // ReadPatchCode scans every 4 pixels at 200 dpi, so the extent along the bars can come
            // out up to 3 pixels short of the drawn box.
            EXPECT_NEAR(r.x0, box.left, 6);
            EXPECT_NEAR(r.x1, box.right, 6);
            EXPECT_NEAR(r.y0, box.top, 6);
            EXPECT_NEAR(r.y1, box.bottom, 6);
            // Read the wrong way round, the bars give another code or none.
            p.options = options[(turns + 2) % 4];
            ASSERT_EQ(recog_(&p, &r), BAR_RC_OK);
            // Patterns 2 (WNNW) and 4 (NWWN) are the same read backwards, so they are left out.
            // Pattern 1 (WWNN) reversed is 6 (NNWW), while 3 and T reversed match no pattern.
            if ((r.status & 0xFF) == BAR_STATUS_READ && code != '2' && code != '4') {
                EXPECT_NE(r.text[0], code == 'T' ? '5' : code);
            }
        }
    }
}

// A blank page is a successful call whose status is not "read". The requests after it spoil one
// thing at a time, and each has its own return code.
TEST_F(BarReaderTest, AnEmptyPageReadsNothingAndBadRequestsAreRefused) {
    bartest::GreyPage page = bartest::BlankPage(400, 400, kDpi);
    BAR_RECOG_PARAM p = Request(page, BAR_TYPE_PATCHCODE, BAR_DIR_UPRIGHT);
    BAR_RECOG_RESULT r{};
    EXPECT_EQ(recog_(&p, &r), BAR_RC_OK);
    EXPECT_NE(r.status & 0xFF, BAR_STATUS_READ);

    EXPECT_EQ(recog_(nullptr, &r), BAR_RC_BAD_ARG);
    EXPECT_EQ(recog_(&p, nullptr), BAR_RC_BAD_ARG);
    EXPECT_EQ(recogEx_(&p, nullptr), BAR_RC_BAD_ARG);
    p.resX = 49;
    EXPECT_EQ(recog_(&p, &r), BAR_RC_BAD_ARG);
    // The resolution is put back in range first, so that the next refusal can only come from the
    // pixel depth.
    p.resX = 50;
    p.bitsPerPixel = 8;
    EXPECT_EQ(recog_(&p, &r), BAR_RC_BAD_IMAGE);
    p.bitsPerPixel = 1;
    // The linear type without a symbology bit leaves nothing to look for.
    p.type = BAR_TYPE_1D;
    EXPECT_EQ(recog_(&p, &r), BAR_RC_BAD_TYPE);
}

// NW7 check characters asked for (whatever the check value): a code whose
// modulus-16 check holds is read without its check character, one whose
// check character is wrong is not read, and the other symbologies of the
// request are read as before; without the check both NW7 codes are read
// whole.
TEST_F(BarReaderTest, AnNw7CheckReadsTheCodesWhoseCheckCharacterIsRight) {
    bartest::GreyPage page = bartest::BlankPage(900, 1000, kDpi);
    // A 4 0 1 5 6 B add up to 49: "+" (15) makes 64.
    bartest::DrawCode(&page, Symbology::NW7, "A40156+B", 100, 100, 3, 150, 0);
    // With A = 16 and D = 19 the characters add up to 57, which is not a multiple of 16; "-" (10)
    // in place of the 3 would make 64.
    bartest::DrawCode(&page, Symbology::NW7, "A720193D", 100, 400, 3, 150, 0);  // 3 where "-" is right
    bartest::DrawCode(&page, Symbology::CODE128, "other", 100, 700, 3, 150, 0);
    // Sorted, because the order in which the codes are returned is not part of the test.
    auto texts = [](const std::vector<BAR_RECOG_RESULT_EX>& read) {
        std::vector<std::string> t;
        for (const BAR_RECOG_RESULT_EX& r : read) t.emplace_back(r.text);
        std::sort(t.begin(), t.end());
        return t;
    };
    // The check value must make no difference, so each of these has to give the same texts.
    for (uint32_t value : {0u, 6u, 13u}) {
        SCOPED_TRACE(value);
        const uint32_t check = BAR_NW7_CHECK_ON | value << BAR_NW7_CHECK_SHIFT;
        uint32_t rc = 1;
        BAR_RECOG_PARAM p = Request(page, BAR_TYPE_1D | BAR_SYM_NW7 | check, BAR_DIR_UPRIGHT, 3);
        std::vector<BAR_RECOG_RESULT_EX> read = ReadEx(p, &rc);
        EXPECT_EQ(rc, BAR_RC_OK);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_STREQ(read[0].text, "40156");
        EXPECT_EQ(read[0].kind >> 16 & 0xFF, BAR_KIND_NW7);
        BAR_RECOG_RESULT r{};
        EXPECT_EQ(recog_(&p, &r), BAR_RC_OK);
        EXPECT_EQ(r.status & 0xFF, BAR_STATUS_READ);
        EXPECT_STREQ(r.text, "40156");
        // Adding CODE128 to the request shows that the NW7 check neither drops nor shortens codes
        // of another symbology.
        p = Request(page, BAR_TYPE_1D | BAR_SYM_NW7 | BAR_SYM_CODE128 | check, BAR_DIR_UPRIGHT, 3);
        read = ReadEx(p, &rc);
        EXPECT_EQ(rc, BAR_RC_OK);
        EXPECT_EQ(texts(read), (std::vector<std::string>{"40156", "other"}));
    }
    uint32_t rc = 0;
    // The check value is set but BAR_NW7_CHECK_ON is not, so no check is made: both codes come
    // back, with only their start and stop characters removed.
    BAR_RECOG_PARAM p = Request(page, BAR_TYPE_1D | BAR_SYM_NW7 | 6u << BAR_NW7_CHECK_SHIFT, BAR_DIR_UPRIGHT, 3);
    EXPECT_EQ(texts(ReadEx(p, &rc)), (std::vector<std::string>{"40156+", "720193"}));
    EXPECT_EQ(rc, BAR_RC_OK);
}

// The modulus-16 check on texts with their start and stop characters.
TEST(Nw7Check, Modulus16OfEveryCharacter) {
    struct Case {
        const char* code;
        bool right;
        const char* data;
    };
    // Start and stop characters count in the sum, in either case: A0123B gives 39 and fails, while
    // A01239B gives 48 and passes with the 9 removed. AB has no check character, and X is not an
    // NW7 character.
    const Case cases[] = {
        {"A40156+B", true, "40156"}, {"A401563B", false, ""},  {"a40156+b", true, "40156"},
        {"C-$:/.+0D", true, "-$:/.+"}, {"A72019-D", true, "72019"}, {"A720193D", false, ""},
        {"A0123B", false, ""},       {"A01239B", true, "0123"}, {"AB", false, ""},
        {"A1X5B", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A failed check must leave the caller's string as it was, which this starting value
        // shows.
        std::string data = "unchanged";
        EXPECT_EQ(barreader::CheckNw7Modulus16(c.code, &data), c.right);
        EXPECT_EQ(data, c.right ? c.data : "unchanged");
    }
}

// Rows of 4 bytes (wrapped by the image library) and of 5 (copied into its
// layout first), the rectangle starting at every column of a byte.
TEST(GreyImage, ExpandsBitsAtAnyStartColumnAndRowLayout) {
    alignas(4) const uint8_t rows[2][10] = {{0xA5, 0x0F, 0xF0, 0x81, 0x3C, 0xA5, 0x0F, 0xF0, 0x81, 0x3C},
                                            {0x5A, 0xF0, 0x0F, 0x7E, 0xC3, 0x5A, 0xF0, 0x0F, 0x7E, 0xC3}};
    // The same bytes are read with either row length, so the second row begins at byte 4 or at
    // byte 5. The left edge runs from 0 to 8, through a whole byte and onto the first bit of the
    // next.
    for (const int32_t step : {4, 5})
        for (int32_t left = 0; left < 9; ++left) {
            const uint8_t* data = &rows[0][0];
            // Column 29 ends the rectangle inside the last byte, so the right edge is not on a
            // byte boundary either.
            const int32_t right = 32 - 3;
            const barreader::MonoView view{data, step, 32, 2, 200, left, 0, right, 1};
            const CImpImage grey = barreader::GreyImage(view);
            ASSERT_EQ(grey.bitcnt, 8);
            ASSERT_EQ(grey.xsize, right - left + 1);
            ASSERT_EQ(grey.ysize, 2);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < grey.xsize; ++x) {
                    // The expected value is worked out from the bits directly: with left = 3 and x
                    // = 6 it is bit 9, the second-highest bit of byte 1. A set bit is black and
                    // becomes 0, a clear one 255.
                    const int32_t bit = left + x;
                    const uint8_t byte = data[y * step + bit / 8];
                    EXPECT_EQ(grey.lp(y)[x], (byte >> (7 - bit % 8)) & 1 ? 0 : 255) << step << " " << left << " " << x;
                }
        }
}

// What the image library and the standard library throw, as the exports
// answer it: running out of memory stays no memory whichever form it takes.
TEST(EngineFailure, NoMemoryInAnyFormIsReportedAsNoMemory) {
    // The status expected for every failure that is not a lack of memory, whatever type was
    // thrown.
    constexpr uint32_t kEngineFailure = 0xE6013404u;
    const struct {
        const char* what;
        std::function<void()> raise;
        uint32_t status;
    } cases[] = {
        {"bare status", [] { throw static_cast<LONG>(IMP_E_NOMEMORY); }, BAR_RC_NO_MEMORY},
        {"exception", [] { ImpRaise(IMP_E_NOMEMORY, 363, "imp_image"); }, BAR_RC_NO_MEMORY},
        {"bad_alloc", [] { throw std::bad_alloc(); }, BAR_RC_NO_MEMORY},
        {"bad index", [] { MEM_BUFFER<RUNXPOS> empty; (void)empty[0]; }, kEngineFailure},
        {"bad argument", [] { CImpImage().Create(0, 1, 200, 200, 1); }, kEngineFailure},
        {"anything else", [] { throw 1.5; }, kEngineFailure},
    };
    for (const auto& c : cases) {
        uint32_t status = 0;
        try {
            c.raise();
        } catch (...) {
            // The function takes no argument, so it has to be called inside the handler, while the
            // exception is still current.
            status = barreader::StatusOfCurrentFailure();
        }
        EXPECT_EQ(status, c.status) << c.what;
    }
}

}  // namespace
