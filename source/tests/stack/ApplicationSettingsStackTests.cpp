// What a page comes out as when an application sets the scan up its own
// way, through the data source manager, the source, scanctl, the support
// library, the product's pipeline and the simulated scanner drawing each
// sheet as a document on its black backing: deskew and border detection in
// every combination, a rotation, a custom paper length beyond the model.
#include "source/tests/stack/EndToEndSession.h"
#include "source/tests/stack/ProductPipeline.h"
#include "source/tests/stack/ReceivedImage.h"

#include "source/core/CustomVocabulary.h"
#include "companions/feedalert/tests/FeedAlertAnswer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {
namespace application_settings_stack_tests {
namespace {

constexpr TW_UINT16 kCropPriority = 0xA059;  // ICAP_EXT_A059: 0 speed, 1 accuracy
constexpr TW_UINT16 kDeskewMode = 0xA05B;    // ICAP_EXT_DESKEWMODE: 1 by the contents

// The grey level of pixel (x, y) of a received page (line art: 0 or 255).
int Level(const ReceivedImage& img, uint32_t x, uint32_t y) {
    const uint8_t* row = img.rows.data() + size_t(img.RowBytes()) * y;
    if (img.bits == 1) return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
    if (img.bits == 8) return row[x];
    return (row[3 * x] * 299 + row[3 * x + 1] * 587 + row[3 * x + 2] * 114) / 1000;
}

// The middle row of the first dark run below `from` in columns x-4 .. x+4
// (their mean), or NaN when a column has none.
double FirstLineRow(const ReceivedImage& img, uint32_t x, uint32_t from) {
    double sum = 0;
    for (uint32_t c = x - 4; c <= x + 4; ++c) {
        uint32_t y = from;
        while (y < img.height && Level(img, c, y) >= 128) ++y;
        const uint32_t top = y;
        while (y < img.height && Level(img, c, y) < 128) ++y;
        if (top >= img.height) return std::nan("");
        sum += (top + y - 1) / 2.0;
    }
    return sum / 9;
}

// The skew left on a page, degrees, measured on the first form line below
// `from` near both its ends.
double SkewLeft(const ReceivedImage& img, uint32_t from) {
    const uint32_t xl = img.width / 5, xr = img.width * 4 / 5;
    const double yl = FirstLineRow(img, xl, from), yr = FirstLineRow(img, xr, from);
    return std::atan2(yr - yl, double(xr - xl)) * 180 / 3.14159265358979323846;
}

// An 8-bit page turned clockwise by `quarters` quarter turns.
ReceivedImage TurnedClockwise(const ReceivedImage& in, int quarters) {
    ReceivedImage out = in;
    for (int q = 0; q < quarters; ++q) {
        const ReceivedImage src = out;
        out.width = src.height;
        out.height = src.width;
        for (uint32_t y = 0; y < src.height; ++y)
            for (uint32_t x = 0; x < src.width; ++x)
                out.rows[size_t(x) * out.width + (src.height - 1 - y)] = src.rows[size_t(y) * src.width + x];
    }
    return out;
}

class ApplicationSettings : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(UseProductPipeline());
    }

    void Sheets(const std::vector<std::string>& layouts) {
        for (const std::string& l : layouts) ASSERT_EQ(SimScannerControl(0, ("sheet " + l).c_str()), 0) << l;
    }

    // The current value of a one-value capability (its item bytes as u32).
    uint32_t Current(TW_UINT16 id) {
        TW_CAPABILITY cap{};
        cap.Cap = id;
        cap.ConType = TWON_DONTCARE16;
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return 0xFFFFFFFFu;
        const std::vector<uint8_t> bytes = capstest::Take(cap.hContainer);
        uint32_t v = 0;
        if (cap.ConType == TWON_ONEVALUE && bytes.size() >= 6) std::memcpy(&v, bytes.data() + 2, 4);
        if (bytes.size() >= 2 && (bytes[0] == TWTY_BOOL || bytes[0] == TWTY_UINT16)) v &= 0xFFFF;
        return v;
    }

    // The turn the orientation unit gave a page: quarter turns clockwise.
    static constexpr TW_UINT16 kExtQuarterTurns = 0x8802;
    // An entry of the page just transferred (0xFFFFFFFF when not given).
    uint32_t ExtItem(TW_UINT16 id) {
        std::vector<uint8_t> record(sizeof(TW_EXTIMAGEINFO));
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(record.data());
        ext->NumInfos = 1;
        ext->Info[0].InfoID = id;
        if (Image(DAT_EXTIMAGEINFO, MSG_GET, ext) != TWRC_SUCCESS || ext->Info[0].ReturnCode != TWRC_SUCCESS)
            return 0xFFFFFFFFu;
        TW_UINTPTR item = 0;
        std::memcpy(&item, reinterpret_cast<const char*>(&ext->Info[0]) + offsetof(TW_INFO, Item), sizeof item);
        return static_cast<uint32_t>(item);
    }

    // Scans `sheets` one-sided sheets with the settings made before,
    // receiving every page by native transfer.
    ::testing::AssertionResult ScanAll(TW_UINT16 pixelType, int sheets, std::vector<ReceivedImage>& pages) {
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        if (SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType) != TWRC_SUCCESS) return Fail("pixel type");
        if (SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(sheets)) != TWRC_SUCCESS) return Fail("count");
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS");
        enabled_ = true;
        int pending = 1;
        while (pending != 0) {
            TW_IMAGEINFO info{};
            if (Image(DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return Fail("DAT_IMAGEINFO");
            TW_HANDLE dib = nullptr;
            if (Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) return Fail("native transfer");
            const std::vector<uint8_t> bytes = capstest::Take(dib);
            pages.push_back(FromDib(bytes.data(), bytes.size()));
            deskewStatus_.push_back(ExtItem(TWEI_DESKEWSTATUS));
            skewAngle_.push_back(static_cast<int32_t>(ExtItem(TWEI_SKEWORIGINALANGLE)));
            turns_.push_back(ExtItem(kExtQuarterTurns));
            TW_PENDINGXFERS p{};
            if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER");
            pending = static_cast<TW_INT16>(p.Count);
            if (!pages.back().Valid()) return ::testing::AssertionFailure() << "a page did not decode";
        }
        TW_USERINTERFACE off{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        enabled_ = false;
        return ::testing::AssertionSuccess();
    }

    std::vector<uint32_t> deskewStatus_;  // TWEI_DESKEWSTATUS of each page ScanAll received
    std::vector<int32_t> skewAngle_;      // its TWEI_SKEWORIGINALANGLE (tenths of a degree)
    std::vector<uint32_t> turns_;         // the orientation unit's turn of each page ScanAll received
};

// Automatic rotation (on by default) on sheets fed at a skew from -5 to 5
// degrees in steps of half a degree, with border detection off (the page
// reaches the orientation unit at its skew) and on (straightened first):
// a sheet of word-shaped blocks has nothing to read and keeps its
// orientation. A page once came out sideways (or upside down) at 4.5 and
// 5 degrees: its trials over the one line it kept, which the line model
// classes as not text, were a near tie.
TEST_F(ApplicationSettings, SkewedSheetsKeepTheirOrientationWithBorderDetectionOnAndOff) {
    constexpr int kDpi = 300;
    ASSERT_EQ(SetResolution(kDpi), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SimScannerControl(0, "pages generated 60"), 0);
    // First ten sheets at -4.5 degrees, numbered 1 to 10 as the hopper was
    // loaded: the fourth and fifth of them came out sideways.
    {
        SCOPED_TRACE("ten sheets at -4.5 degrees, border detection off");
        ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
        Sheets(std::vector<std::string>(10, "skew -4.5 text"));
        std::vector<ReceivedImage> pages;
        turns_.clear();
        ASSERT_TRUE(ScanAll(TWPT_BW, 10, pages));
        ASSERT_EQ(pages.size(), 10u);
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(turns_[i], 0u);
            EXPECT_LT(pages[i].width, pages[i].height);
        }
    }
    for (const bool border : {false, true}) {
        SCOPED_TRACE(border ? "border detection on" : "border detection off");
        ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, border), TWRC_SUCCESS) << Status();
        // At most 16 sheets are described ahead: two batches.
        for (int from = -10; from <= 10; from += 11) {
            std::vector<double> skews;
            for (int k = from; k <= std::min(10, from + 10); ++k) skews.push_back(k / 2.0);
            std::vector<std::string> layouts;
            char text[64];
            for (double skew : skews) {
                std::snprintf(text, sizeof text, "skew %.1f text", skew);
                layouts.push_back(text);
            }
            Sheets(layouts);
            std::vector<ReceivedImage> pages;
            turns_.clear();
            ASSERT_TRUE(ScanAll(TWPT_BW, static_cast<int>(skews.size()), pages));
            ASSERT_EQ(pages.size(), skews.size());
            for (size_t i = 0; i < skews.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "skew " << skews[i]);
                EXPECT_EQ(turns_[i], 0u);
                EXPECT_LT(pages[i].width, pages[i].height);
            }
        }
    }
}

// Every combination of border detection, deskew, the deskew mode and the
// crop priority, set by the application in that order, and with both on the
// other way round (deskew first). The capability rules make deskew and
// border detection exclude each other (the later set wins); whichever is
// left on, a document fed at a skew on the dark backing comes out straight
// and cut to the document, never as the whole window at the fed angle
// (deskew by the contents keeps the window's size). Both off gives the whole
// window.
TEST_F(ApplicationSettings, DeskewAndBorderDetectionStraightenAndCropInEveryCombination) {
    const double kSkew = 3.5;
    // 150 dpi: twenty whole pages, a quarter of the pixels of 300 dpi.
    const int kDpi = 150;
    const double docW = 7 * kDpi, docL = 9.5 * kDpi;
    const uint32_t windowW = 17 * kDpi / 2, windowL = 11 * kDpi;  // letter
    ASSERT_EQ(SetResolution(kDpi), TWRC_SUCCESS) << Status();
    for (int bits = 0; bits < 20; ++bits) {
        const bool reversed = bits >= 16;  // deskew set before border detection, both on
        const bool border = reversed || (bits & 1), deskew = reversed || (bits & 2);
        const int mode = reversed ? bits & 1 : (bits >> 2) & 1;
        const int priority = reversed ? (bits >> 1) & 1 : (bits >> 3) & 1;
        SCOPED_TRACE(testing::Message() << "border " << border << ", deskew " << deskew << ", deskew mode " << mode
                                        << ", crop priority " << priority << (reversed ? ", deskew set first" : ""));
        if (reversed) { ASSERT_EQ(SetOne(ICAP_AUTOMATICDESKEW, TWTY_BOOL, 1), TWRC_SUCCESS) << Status(); }
        ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, border), TWRC_SUCCESS) << Status();
        if (!reversed) { ASSERT_EQ(SetOne(ICAP_AUTOMATICDESKEW, TWTY_BOOL, deskew), TWRC_SUCCESS) << Status(); }
        ASSERT_EQ(SetOne(kDeskewMode, TWTY_UINT16, static_cast<uint32_t>(mode)), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(kCropPriority, TWTY_UINT16, static_cast<uint32_t>(priority)), TWRC_SUCCESS) << Status();
        // The rules: the later of the two set on turns the other off.
        const bool deskewLeft = deskew && !reversed, borderLeft = border && (reversed || !deskew);
        EXPECT_EQ(Current(ICAP_AUTOMATICDESKEW), deskewLeft ? 1u : 0u);
        EXPECT_EQ(Current(ICAP_AUTOMATICBORDERDETECTION), borderLeft ? 1u : 0u);
        Sheets({"size 7 9.5 at 0.75 0.7 lines skew " + std::to_string(kSkew)});
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanAll(TWPT_GRAY, 1, pages));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& p = pages[0];
        if (deskewLeft && mode == 1) {
            // Deskew by the contents: the contents are turned straight in
            // an image of the window's size.
            EXPECT_EQ(p.width, windowW);
            EXPECT_EQ(p.height, windowL);
        } else if (borderLeft || deskewLeft) {
            EXPECT_NEAR(p.width, docW, 2);
            EXPECT_NEAR(p.height, docL, 2);
            EXPECT_NEAR(SkewLeft(p, 30), 0, 0.15);
        } else {
            // Neither: the whole window, the document on it at the fed angle.
            EXPECT_EQ(p.width, windowW);
            EXPECT_EQ(p.height, windowL);
        }
    }
}

// A rotation asked for with automatic rotation off turns the page: 90
// degrees a quarter turn clockwise, 180 a half turn; the sheet's number
// reads upright once the test turns the page back.
TEST_F(ApplicationSettings, ARotationTurnsThePage) {
    ASSERT_EQ(SetOne(ICAP_AUTOMATICROTATE, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    const int angles[] = {0, 90, 180};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(angles[i]);
        capstest::AppCap rotation(ICAP_ROTATION, TWON_ONEVALUE,
                                  capstest::Bytes().u16(TWTY_FIX32).fix(static_cast<int16_t>(angles[i]), 0));
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &rotation.cap), TWRC_SUCCESS) << Status();
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanAll(TWPT_GRAY, 1, pages));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& p = pages[0];
        const int quarters = angles[i] / 90;
        EXPECT_EQ(p.width > p.height, quarters == 1) << p.width << " x " << p.height;
        // Unturned the number reads; as delivered it does not.
        const simscanner::PageLabel back = TurnedClockwise(p, (4 - quarters) % 4).Label(300);
        EXPECT_TRUE(back.found);
        EXPECT_EQ(back.sheet, i + 1);
        if (quarters != 0) {
            EXPECT_FALSE(p.Label(300).found);
        }
    }
}

// A custom paper length beyond what the model scans at the resolution is
// corrected to that maximum with TWRC_CHECKSTATUS, and the scan then gives
// the corrected length (not a page cut short elsewhere, nor a window the
// scanner refuses); a length within the limits is taken as it is.
TEST_F(ApplicationSettings, APaperLengthBeyondTheModelIsCorrectedToItsMaximum) {
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    auto setLength = [this](int16_t inches) {
        capstest::AppCap length(ICAP_EXT_PAPERLENGTH, TWON_ONEVALUE,
                                capstest::Bytes().u16(TWTY_FIX32).fix(inches, 0));
        return Call(DAT_CAPABILITY, MSG_SET, &length.cap);
    };
    auto lengthNow = [this] {
        TW_CAPABILITY cap{};
        cap.Cap = ICAP_EXT_PAPERLENGTH;
        cap.ConType = TWON_DONTCARE16;
        if (Call(DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return -1.0;
        const std::vector<uint8_t> bytes = capstest::Take(cap.hContainer);
        if (bytes.size() < 6) return -1.0;
        int16_t whole = 0;
        uint16_t frac = 0;
        std::memcpy(&whole, bytes.data() + 2, 2);
        std::memcpy(&frac, bytes.data() + 4, 2);
        return whole + frac / 65536.0;
    };
    ASSERT_EQ(setLength(14), TWRC_SUCCESS) << Status();
    EXPECT_NEAR(lengthNow(), 14, 0.01);
    // table: resolution, length asked, the length then held (the model's
    // longest page there, inches, or the length asked when within it), and
    // the set's answer; a sheet is scanned at each
    struct Case {
        int dpi;
        int16_t asked;
        double longest;
        TW_UINT16 answer;
    };
    const Case cases[] = {{300, 118, 34, TWRC_CHECKSTATUS}, {200, 130, 125, TWRC_CHECKSTATUS}, {200, 118, 118, TWRC_SUCCESS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(SetResolution(c.dpi), TWRC_SUCCESS) << Status();
        ASSERT_EQ(setLength(c.asked), c.answer);
        if (c.answer == TWRC_CHECKSTATUS) { EXPECT_EQ(Status(), TWCC_BADVALUE); }
        EXPECT_NEAR(lengthNow(), c.longest, 0.01);
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanAll(TWPT_GRAY, 1, pages));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].height, c.longest * c.dpi, 2);
    }
}


// A document that runs past the window (an A4 sheet on the default letter
// window, straight or turned): straightened and cut to what the window
// holds of it, its width whole, the corners the window missed white, never
// a sliver or black wedges of the backing.
TEST_F(ApplicationSettings, ADocumentRunningPastTheWindowIsStraightenedAndCut) {
    struct Case {
        const char* sheet;
        double minLength, maxLength;  // pixels of the document's 3508 the window holds
    };
    const Case cases[] = {
        {"lines skew 5", 3300, 3512},
        {"lines skew -3", 3300, 3512},
        {"lines", 3296, 3301},
    };
    std::vector<std::string> layouts;
    for (const Case& c : cases) layouts.push_back(c.sheet);
    // A document that covers the whole window shows no side to find: the
    // page goes on uncropped, and its deskew status says so.
    layouts.push_back("size 9 12 at -0.25 -0.5 skew 2");
    Sheets(layouts);
    std::vector<ReceivedImage> pages;
    ASSERT_TRUE(ScanAll(TWPT_GRAY, 4, pages));
    ASSERT_EQ(pages.size(), 4u);
    ASSERT_EQ(deskewStatus_.size(), 4u);
    EXPECT_EQ(pages[3].width, 2552u);
    EXPECT_EQ(pages[3].height, 3300u);
    EXPECT_EQ(deskewStatus_[3], TWDSK_FAIL);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(deskewStatus_[i], TWDSK_SUCCESS);
        SCOPED_TRACE(cases[i].sheet);
        const ReceivedImage& p = pages[i];
        EXPECT_NEAR(p.width, 2480, 6);
        EXPECT_GE(p.height, cases[i].minLength);
        EXPECT_LE(p.height, cases[i].maxLength);
        EXPECT_NEAR(SkewLeft(p, 200), 0, 0.15);
        // The corners: paper, or white where the window missed the document.
        uint64_t dark = 0;
        for (uint32_t y = 0; y < 120; ++y)
            for (uint32_t x = 0; x < 120; ++x)
                dark += Level(p, x, y) < 128 || Level(p, p.width - 1 - x, y) < 128 ||
                        Level(p, x, p.height - 1 - y) < 128 || Level(p, p.width - 1 - x, p.height - 1 - y) < 128;
        EXPECT_EQ(dark, 0u);
        EXPECT_TRUE(p.Label(300).found);
    }
}

// A document that runs past both sides of the window (an A4 sheet turned by
// 4.2 degrees: on a legal window, both sides of it, and in black and white
// at 400 dpi on a letter window) with deskew asked for alone (border
// detection off): each page is the document straightened and cut to what
// the window holds of it, its width whole, never a strip of it.
TEST_F(ApplicationSettings, DeskewAloneStraightensADocumentPastBothSidesOfTheWindow) {
    struct Case {
        int dpi;
        TW_UINT16 pixelType, paper;
        bool duplex;
    };
    const Case cases[] = {{100, TWPT_GRAY, TWSS_USLEGAL, true}, {400, TWPT_BW, TWSS_USLETTER, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, paper " << c.paper);
        ASSERT_EQ(SetResolution(c.dpi), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, c.paper), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, c.duplex ? 1 : 0), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_AUTOMATICDESKEW, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(Current(ICAP_AUTOMATICBORDERDETECTION), 0u);
        Sheets({"skew 4.2 text"});
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanAll(c.pixelType, c.duplex ? 2 : 1, pages));
        ASSERT_EQ(pages.size(), c.duplex ? 2u : 1u);
        for (const ReceivedImage& p : pages) {
            EXPECT_NEAR(p.width, 8.27 * c.dpi, 0.02 * c.dpi);
            EXPECT_GE(p.height, 11.0 * c.dpi - 2);
            EXPECT_LE(p.height, 11.75 * c.dpi);
            EXPECT_TRUE(p.Label(c.dpi).found);
        }
    }
}

// Each page carries the skew of its own sheet (TWEI_SKEWORIGINALANGLE,
// tenths of a degree as the scanner reports it), not that of a sheet fed
// after it: sheets at 0, 2, 0 and -2 degrees, simplex and duplex, where
// scanctl reads ahead (100 dpi) and where it reads each sheet as it is
// asked for (400 dpi).
TEST_F(ApplicationSettings, EachPageCarriesItsOwnSheetsSkew) {
    for (const int dpi : {100, 400})
        for (const bool duplex : {false, true}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << (duplex ? "duplex" : "simplex"));
            ASSERT_EQ(SetResolution(dpi), TWRC_SUCCESS) << Status();
            ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, duplex ? 1 : 0), TWRC_SUCCESS) << Status();
            Sheets({"size 5 7 text", "size 5 7 text skew 2", "size 5 7 text", "size 5 7 text skew -2"});
            std::vector<ReceivedImage> pages;
            skewAngle_.clear();
            ASSERT_TRUE(ScanAll(TWPT_BW, duplex ? 8 : 4, pages));
            const std::vector<int32_t> sheets = {0, 20, 0, -20};
            std::vector<int32_t> expected;
            for (const int32_t s : sheets) expected.insert(expected.end(), duplex ? 2 : 1, s);
            EXPECT_EQ(skewAngle_, expected);
        }
}

// A double feed the scanner reports after reading the sheet whole, with
// double-feed detection (CAP_EXT_DOUBLEFEEDCONTROL) and the double-feed
// window (CAP_EXT_FEEDALERT) on: the window asks, and the user's answer
// decides. Continue delivers every sheet; cancel ends the batch before the
// double-fed sheet, the sheet before it delivered.
TEST_F(ApplicationSettings, ADoubleFeedTheScannerReportsIsAskedAbout) {
    struct Case {
        const char* answer;
        size_t pages;  // of three sheets
    };
    const Case cases[] = {{"continue", 3}, {"cancel", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(SetOne(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(CAP_EXT_FEEDALERT, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(CAP_EXT_OUTERRORMSG, TWTY_UINT16, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SimScannerControl(0, "doublefeedat 2"), 0);
        feedalerttest::FeedAlertAnswerer user(feedalerttest::ButtonForAnswer(c.answer));
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 3), TWRC_SUCCESS);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
        enabled_ = true;
        size_t pages = 0;
        TW_UINT16 last = TWRC_SUCCESS, cc = 0;
        for (int guard = 0; guard < 4; ++guard) {
            TW_IMAGEINFO info{};
            if ((last = Image(DAT_IMAGEINFO, MSG_GET, &info)) != TWRC_SUCCESS) break;
            TW_HANDLE dib = nullptr;
            last = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
            if (last != TWRC_XFERDONE) {
                cc = Status();
                break;
            }
            capstest::Take(dib);
            ++pages;
            TW_PENDINGXFERS p{};
            ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
            if (p.Count == 0) break;
        }
        EXPECT_EQ(last, TWRC_XFERDONE) << "condition " << cc;
        EXPECT_EQ(pages, c.pages);
        Close();
        ASSERT_TRUE(Open());
    }
}

// The same double feed where no window can be shown (no display and no Qt
// platform): nobody can answer the double-feed window, so the double feed is
// reported as one the scanner stops at, the sheet before it delivered, never
// a batch that ends as if it were complete.
TEST_F(ApplicationSettings, ADoubleFeedNobodyCanBeAskedAboutIsReported) {
    struct SavedEnv {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<SavedEnv> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
        unsetenv(name);
    }
    ASSERT_EQ(SetOne(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_EXT_FEEDALERT, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SimScannerControl(0, "doublefeedat 2"), 0);
    SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 3), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
    enabled_ = true;
    size_t pages = 0;
    TW_UINT16 last = TWRC_SUCCESS, cc = 0;
    for (int guard = 0; guard < 4; ++guard) {
        TW_IMAGEINFO info{};
        if ((last = Image(DAT_IMAGEINFO, MSG_GET, &info)) != TWRC_SUCCESS) {
            cc = Status();
            break;
        }
        TW_HANDLE dib = nullptr;
        last = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
        if (last != TWRC_XFERDONE) {
            cc = Status();
            break;
        }
        capstest::Take(dib);
        ++pages;
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        if (p.Count == 0) break;
    }
    for (const SavedEnv& e : saved)
        if (e.set) setenv(e.name, e.value.c_str(), 1);
    EXPECT_EQ(pages, 1u);
    EXPECT_EQ(last, TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_PAPERDOUBLEFEED);
}

}  // namespace
}  // namespace application_settings_stack_tests
}  // namespace e2e
