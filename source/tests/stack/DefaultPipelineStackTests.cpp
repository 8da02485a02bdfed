// Scans with the product's own pipeline (the plug-ins and the pipeline
// settings the installation carries) through the whole stack: the data
// source manager, the source, scanctl, the support library and the
// simulated scanner drawing each sheet as a document on its black backing.
// What each received page shows is measured here and compared with what the
// scanner says it drew.
#include "source/tests/stack/EndToEndSession.h"
#include "source/tests/stack/ProductPipeline.h"
#include "source/tests/stack/ReceivedImage.h"

#include "source/core/CustomVocabulary.h"

#include "pipeline/include/OnxipRecords.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/twain/app/PipelineLog.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

// An info's item (the records are packed: the field may be unaligned).
TW_UINTPTR ItemOf(const TW_INFO& info) {
    TW_UINTPTR v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&info) + offsetof(TW_INFO, Item), sizeof v);
    return v;
}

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

// The skew left on a received page, degrees, measured on the first form
// line below `from` near both its ends.
double SkewLeft(const ReceivedImage& img, uint32_t from) {
    const uint32_t xl = img.width / 5, xr = img.width * 4 / 5;
    const double yl = FirstLineRow(img, xl, from), yr = FirstLineRow(img, xr, from);
    return std::atan2(yr - yl, double(xr - xl)) * 180 / 3.14159265358979323846;
}

// The scanner's record of the sides it drew, one line per side.
std::vector<std::string> DrawnSides() {
    std::ifstream in(plat::JoinPath(plat::StateFolder("simscanner"), "device0/sheets.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A value of a drawn side's line ("size=2100.00x3000.00" -> the two numbers).
std::pair<double, double> Pair(const std::string& line, const std::string& key, char between) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {std::nan(""), std::nan("")};
    std::istringstream in(line.substr(at + key.size() + 2));
    double a = 0, b = 0;
    char sep = 0;
    in >> a >> sep >> b;
    return sep == between ? std::make_pair(a, b) : std::make_pair(std::nan(""), std::nan(""));
}

class DefaultPipeline : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(UseProductPipeline());
    }

    // The sheets the scanner feeds next, one "sheet" command each.
    void Sheets(const std::vector<std::string>& layouts) {
        for (const std::string& l : layouts) ASSERT_EQ(SimScannerControl(0, ("sheet " + l).c_str()), 0) << l;
    }

    // The next page by native transfer, decoded, then MSG_ENDXFER.
    ::testing::AssertionResult Receive(ReceivedImage& img, int& pending) {
        TW_IMAGEINFO info{};
        if (Image(DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return Fail("DAT_IMAGEINFO");
        TW_HANDLE dib = nullptr;
        if (Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) return Fail("native transfer");
        const std::vector<uint8_t> bytes = capstest::Take(dib);
        img = FromDib(bytes.data(), bytes.size());
        lastExt_ = ExtInfo({0x8801, TWEI_BARCODECOUNT, TWEI_BARCODETEXT, 0x8802});
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER");
        pending = static_cast<TW_INT16>(p.Count);
        if (!img.Valid()) return ::testing::AssertionFailure() << "the page did not decode";
        return ::testing::AssertionSuccess();
    }

    // What the extended image information of the page in transfer says:
    // per info, its item (a text for TWEI_BARCODETEXT), empty when not given.
    std::vector<std::string> ExtInfo(const std::vector<TW_UINT16>& ids) {
        std::vector<uint8_t> record(sizeof(TW_EXTIMAGEINFO) + ids.size() * sizeof(TW_INFO));
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(record.data());
        ext->NumInfos = static_cast<TW_UINT32>(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) ext->Info[i].InfoID = ids[i];
        std::vector<std::string> out(ids.size());
        if (Image(DAT_EXTIMAGEINFO, MSG_GET, ext) != TWRC_SUCCESS) return out;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ext->Info[i].ReturnCode != TWRC_SUCCESS) continue;
            if (ids[i] == TWEI_BARCODETEXT) {
                const std::vector<uint8_t> text = capstest::Take(reinterpret_cast<TW_HANDLE>(ItemOf(ext->Info[i])));
                out[i].assign(text.begin(), text.end());
            } else {
                out[i] = std::to_string(ItemOf(ext->Info[i]));
            }
        }
        return out;
    }

    // Scans `sheets` sheets of the source's defaults but for the settings
    // made before, receiving every page the source delivers; the pixel type
    // is set first unless it is kKeep.
    static constexpr TW_UINT16 kKeep = 0xFFFF;
    ::testing::AssertionResult ScanAll(TW_UINT16 pixelType, int sheets, bool duplex, std::vector<ReceivedImage>& pages,
                                       std::vector<std::vector<std::string>>* ext = nullptr) {
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        if (SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, duplex ? 1 : 0) != TWRC_SUCCESS) return Fail("duplex");
        if (pixelType != kKeep && SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType) != TWRC_SUCCESS)
            return Fail("pixel type");
        if (SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(sheets * (duplex ? 2 : 1))) != TWRC_SUCCESS)
            return Fail("count");
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS");
        enabled_ = true;
        int pending = 1;
        while (pending != 0) {
            ReceivedImage img;
            if (auto r = Receive(img, pending); !r) return r;
            pages.push_back(std::move(img));
            if (ext) ext->push_back(lastExt_);
        }
        TW_USERINTERFACE off{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        enabled_ = false;
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> lastExt_;
};

// With the source's defaults (black and white by the dynamic threshold,
// 300 dpi, automatic border detection), sheets fed at a skew come out
// straight and cut to the document, and their number still reads.
TEST_F(DefaultPipeline, SkewedSheetsComeOutStraightAndCutToTheDocument) {
    const double skews[] = {-5, -1.5, 0.3, 4};
    std::vector<std::string> layouts;
    for (double s : skews) layouts.push_back("size 7 9.5 at 0.75 0.7 lines skew " + std::to_string(s));
    Sheets(layouts);
    std::vector<ReceivedImage> pages;
    ASSERT_TRUE(ScanAll(TWPT_BW, 4, false, pages));
    ASSERT_EQ(pages.size(), 4u);
    const std::vector<std::string> drawn = DrawnSides();
    ASSERT_EQ(drawn.size(), 4u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(drawn[i]);
        const ReceivedImage& p = pages[i];
        EXPECT_EQ(p.bits, 1u);
        const auto size = Pair(drawn[i], "size", 'x');
        EXPECT_NEAR(p.width, size.first, 2);
        EXPECT_NEAR(p.height, size.second, 2);
        // The first form line lies 1 inch below the document's top edge (the
        // number's text area starts below it).
        EXPECT_NEAR(SkewLeft(p, 60), 0, 0.1);
        const auto label = p.Label(300);
        EXPECT_TRUE(label.found);
        EXPECT_EQ(label.sheet, i + 1);
    }
}

// The source's blank-page settings: a blank back side is dropped (mode 0)
// or delivered marked blank in its extended image information (mode 1).
TEST_F(DefaultPipeline, ABlankBackIsDroppedOrMarkedAsTheSettingsSay) {
    ASSERT_EQ(SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<uint32_t>(-1)), TWRC_SUCCESS) << Status();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(SetOne(ICAP_EXT_AUTODISCARDBLANKPAGESMODE, TWTY_UINT16, static_cast<uint32_t>(mode)), TWRC_SUCCESS);
        Sheets({"text blankback size 7 9.5 at 0.75 0.7", "text blankback size 7 9.5 at 0.75 0.7 skew 2"});
        std::vector<ReceivedImage> pages;
        std::vector<std::vector<std::string>> ext;
        ASSERT_TRUE(ScanAll(TWPT_BW, 2, true, pages, &ext));
        ASSERT_EQ(pages.size(), mode == 0 ? 2u : 4u);
        for (size_t i = 0; i < pages.size(); ++i) {
            const bool back = mode == 1 && i % 2 == 1;
            EXPECT_EQ(ext[i][0], back ? "1" : "0") << "page " << i;
            if (!back) {
                EXPECT_TRUE(pages[i].Label(300).found) << "page " << i;
            }
        }
    }
}

TEST_F(DefaultPipeline, ABarcodeReachesTheApplication) {
    ASSERT_EQ(SetOne(ICAP_BARCODEDETECTIONENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    capstest::AppCap priorities(ICAP_BARCODESEARCHPRIORITIES, TWON_ARRAY,
                                capstest::Bytes().u16(TWTY_UINT16).u32(1).u16(TWBT_3OF9));
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &priorities.cap), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_BARCODEMAXSEARCHPRIORITIES, TWTY_UINT32, 1), TWRC_SUCCESS) << Status();
    Sheets({"barcode KV-63 text size 7 9.5 at 0.75 0.7 skew -2"});
    std::vector<ReceivedImage> pages;
    std::vector<std::vector<std::string>> ext;
    ASSERT_TRUE(ScanAll(TWPT_BW, 1, false, pages, &ext));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(ext[0][1], "1");
    EXPECT_NE(ext[0][2].find("KV-63"), std::string::npos) << ext[0][2];
}

// Automatic colour detection with grey as the other pixel type: a sheet with
// only grey and black on it comes as a grey page, one with colour on it as a
// colour page.
TEST_F(DefaultPipeline, ColourDetectionNarrowsAGreyPage) {
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    Sheets({"greys text size 7 9.5 at 0.75 0.7", "patches text size 7 9.5 at 0.75 0.7"});
    std::vector<ReceivedImage> pages;
    ASSERT_TRUE(ScanAll(kKeep, 2, false, pages));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].bits, 8u);
    EXPECT_EQ(pages[1].bits, 24u);
}

// The dropout colour: red form lines read as white when the scanner is told
// to drop red, in grey and in black and white; without it, or with another
// colour dropped, they stay. The black number is read either way.
TEST_F(DefaultPipeline, TheDropoutColourRemovesFormLines) {
    struct Case {
        TW_UINT16 pixelType;
        TW_UINT16 filter;
        bool linesStay;
    };
    const Case cases[] = {
        {TWPT_GRAY, TWFT_NONE, true},
        {TWPT_GRAY, TWFT_RED, false},
        {TWPT_GRAY, TWFT_BLUE, true},
        {TWPT_BW, TWFT_RED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel type " << c.pixelType << ", filter " << c.filter);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_FILTER, TWTY_UINT16, c.filter), TWRC_SUCCESS) << Status();
        Sheets({"lines size 7 9.5 at 0.75 0.7"});
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanAll(kKeep, 1, false, pages));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& p = pages[0];
        // The upper third of the page holds form lines and nothing else.
        uint64_t dark = 0;
        for (uint32_t y = 30; y < p.height / 3; ++y)
            for (uint32_t x = 240; x < p.width - 240; ++x) dark += Level(p, x, y) < 128;
        if (c.linesStay) {
            EXPECT_GT(dark, uint64_t(p.width - 480) * 5 * 4);  // at least 4 lines' worth
        } else {
            EXPECT_EQ(dark, 0u);
        }
        EXPECT_TRUE(p.Label(300).found);
    }
}

// Black and white by the source's default dynamic threshold: the text is
// there, and the margins beside it are clean to the page's edges: no
// specks, and no backing left by the cut of a page turned by 2.5 degrees.
TEST_F(DefaultPipeline, BlackAndWhiteByTheDefaultThresholdIsClean) {
    Sheets({"text size 7 9.5 at 0.75 0.7 skew 2.5"});
    std::vector<ReceivedImage> pages;
    ASSERT_TRUE(ScanAll(TWPT_BW, 1, false, pages));
    ASSERT_EQ(pages.size(), 1u);
    const ReceivedImage& p = pages[0];
    ASSERT_EQ(p.bits, 1u);
    // The margins around the text: 3/4 inch beside it, 1 inch above and
    // below it, less what a cut may leave.
    uint64_t marginDark = 0, textDark = 0;
    for (uint32_t y = 0; y < p.height; ++y) {
        const bool aboveOrBelow = y < 240 || y + 240 >= p.height;
        for (uint32_t x = 0; x < p.width; ++x) {
            if (aboveOrBelow || x < 200 || x + 200 >= p.width)
                marginDark += p.Dark(x, y);
            else if (x >= 240 && x + 240 < p.width)
                textDark += p.Dark(x, y);
        }
    }
    EXPECT_EQ(marginDark, 0u);
    EXPECT_GT(textDark, uint64_t(p.width) * p.height / 20);
}

// Punch holes show the black backing; with hole removal they are filled.
TEST_F(DefaultPipeline, PunchHolesAreRemoved) {
    for (const int removal : {0, 1}) {
        SCOPED_TRACE(removal);
        ASSERT_EQ(SetOne(ICAP_EXT_HOLEPUNCHREMOVAL, TWTY_UINT16, static_cast<uint32_t>(removal)), TWRC_SUCCESS)
            << Status();
        Sheets({"holes size 7 9.5 at 0.75 0.7 skew 1"});
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanAll(TWPT_GRAY, 1, false, pages));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& p = pages[0];
        // The holes: 12 mm in from the left edge, 40 mm above and below the middle.
        const uint32_t x = uint32_t(12 / 25.4 * 300);
        for (const double dy : {-40.0, 40.0}) {
            const uint32_t y = uint32_t(p.height / 2.0 + dy / 25.4 * 300);
            if (removal) {
                EXPECT_GT(Level(p, x, y), 200) << dy;
            } else {
                EXPECT_LT(Level(p, x, y), 64) << dy;
            }
        }
    }
}

// Automatic rotation (ICAP_AUTOMATICROTATE, on by default): sheets of text
// fed in each of the four orientations come out upright (their number reads
// and, turned a quarter, they lie across), and the extended image
// information carries the turn the orientation unit chose (0x8802: quarter
// turns clockwise).
TEST_F(DefaultPipeline, TextPagesFedInEachOrientationComeOutUpright) {
    Sheets({"text turn 0 size 7 9.5 at 0.75 0.7", "text turn 90 size 7 9.5 at 0.75 0.7",
            "text turn 180 size 7 9.5 at 0.75 0.7", "text turn 270 size 7 9.5 at 0.75 0.7"});
    std::vector<ReceivedImage> pages;
    std::vector<std::vector<std::string>> ext;
    ASSERT_TRUE(ScanAll(TWPT_BW, 4, false, pages, &ext));
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i * 90);
        const simscanner::PageLabel label = pages[i].Label(300);
        EXPECT_TRUE(label.found);
        EXPECT_EQ(label.sheet, i + 1);
        EXPECT_EQ(ext[i][3], std::to_string((4 - i) % 4));
        EXPECT_EQ(pages[i].width > pages[i].height, i % 2 == 1);
    }
}

// The orientation unit's decision lines ("auto_page_direction_detection
// rc=.. dir=.. confidence=.. diff_rate=..") written to the pipeline log
// after its first `from` bytes, the message part only.
std::vector<std::string> DecisionLines(const twainapp::PipelineLog& log, uint64_t from) {
    std::vector<std::string> lines;
    std::ifstream in(log.Path(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("auto_page_direction_detection ");
        if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
}

// A page with nothing to read goes on as it came, and the pipeline's record
// of it (its log, with trace lines on, as a user turns them on for the
// core) gives the decision's low confidence: 10000, nothing read; with
// automatic rotation off a turned page is not turned back either.
TEST_F(DefaultPipeline, APageWithoutTextOrWithAutomaticRotationOffGoesOnUnturned) {
    // The pipeline core the source opened: its log takes trace lines too.
    plat::HMODULE core = plat::LoadLibraryExA((kCoreDir + "/OnxipCore.dll").c_str(), nullptr, 0);
    ASSERT_NE(core, nullptr);
    const auto setMask = reinterpret_cast<int32_t (*)(uint32_t)>(plat::GetProcAddress(core, "OnxipSetLogMask"));
    ASSERT_NE(setMask, nullptr);
    const twainapp::PipelineLog log;
    std::error_code ec;
    const uint64_t before = std::filesystem::exists(log.Path()) ? std::filesystem::file_size(log.Path(), ec) : 0;
    ASSERT_EQ(setMask(ONXLOG_DEFAULT_MASK | ONXLOG_TRACE), ONXIP_OK);

    Sheets({"blank size 7 9.5 at 0.75 0.7"});
    std::vector<ReceivedImage> pages;
    std::vector<std::vector<std::string>> ext;
    const bool scanned = ScanAll(TWPT_BW, 1, false, pages, &ext);
    setMask(ONXLOG_DEFAULT_MASK);
    plat::FreeLibrary(core);
    ASSERT_TRUE(scanned);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(ext[0][3], "0");
    EXPECT_LT(pages[0].width, pages[0].height);
    std::ifstream in(log.Path(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> decisions = DecisionLines(log, before);

    ASSERT_EQ(SetOne(ICAP_AUTOMATICROTATE, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    Sheets({"text turn 180 size 7 9.5 at 0.75 0.7"});
    pages.clear();
    ext.clear();
    ASSERT_TRUE(ScanAll(TWPT_BW, 1, false, pages, &ext));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(ext[0][3], "0");
    EXPECT_FALSE(pages[0].Label(300).found);  // still upside down

    // The pipeline log's file is named by the process's first core: after an
    // earlier test of the same process it lies under that test's state root
    // (ctest runs each test in a process of its own).
    if (written.find("OnxLogSetMask mask=", before) == std::string::npos)
        GTEST_SKIP() << "the pipeline log of this process is not " << log.Path();
    ASSERT_EQ(decisions.size(), 1u) << log.Path();
    EXPECT_EQ(decisions[0].find("auto_page_direction_detection rc=0 dir=-1 confidence=10000 "), 0u) << decisions[0];
}

// Duplex: each side is judged on its own. A sheet fed turned a quarter
// clockwise shows its back turned the other way; both come out upright.
TEST_F(DefaultPipeline, DuplexBacksAreJudgedOnTheirOwn) {
    Sheets({"text turn 90 size 7 9.5 at 0.75 0.7"});
    std::vector<ReceivedImage> pages;
    std::vector<std::vector<std::string>> ext;
    ASSERT_TRUE(ScanAll(TWPT_BW, 1, true, pages, &ext));
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const simscanner::PageLabel label = pages[i].Label(300);
        EXPECT_TRUE(label.found);
        EXPECT_EQ(label.back, i == 1);
        EXPECT_EQ(ext[i][3], i == 0 ? "3" : "1");
    }
}

}  // namespace
}  // namespace e2e
