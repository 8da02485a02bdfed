// The barcode plug-in's units in the real pipeline core, on drawn pages:
// codes recognised in the pipeline's process and through the runner
// ZorqIpProcOnxa, the three passes, the count and area limits, the unit
// pair, the refused pages, and patch codes along each edge.
#include "plugins/OnxipBarcode/Barcode.h"
#include "plugins/tests/support/PluginPipeline.h"
#include "setup/InstallState/InstallationState.h"
#include "recognition/barreader/BarReader.h"
#include "recognition/barreader/tests/CodeDrawing.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Errors.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bartest::Box;
using bartest::Symbology;
using plugin_test::PluginPipeline;

// A run ends when the host has no more pages (its callback's 17).
constexpr int32_t kRunEnded = 0x1011;
constexpr const char* kSetupKey = "SOFTWARE\\Korvane\\Vondra\\IpCore\\dirlookup";

CodeList List(std::initializer_list<uint8_t> codes) {
    CodeList l{};
    l.size = sizeof l;
    l.count = static_cast<int32_t>(codes.size());
    int i = 0;
    for (uint8_t c : codes) l.codes[i++] = c;
    return l;
}

struct Code {
    std::string text;
    int8_t kind;
    int8_t direction;
    Box box;
};

class BarcodeUnits : public PluginPipeline {
protected:
    // The state the installation leaves, as its first-run step writes it.
    void SetUp() override { ASSERT_EQ(kvrsetup::ApplyInstallationState(), plat::ERROR_SUCCESS); }

    // The plug-in in the core, the engine (with the image library it links)
    // beside it, and the runner with the libraries it finds beside itself.
    void OpenBarcode() {
        // The page-geometry plug-in brings the pipeline-level path values
        // (the result file); its units leave the pages as they are.
        Open({BARCODE_PLUGIN, ROTATION_PLUGIN}, {ONXIP_KIND_MASK_GRAY, ONXIP_KIND_MASK_GRAY, 0});
        const auto over = fs::copy_options::overwrite_existing;
        fs::copy_file(BARREADER_ENGINE, folder + "/barreader.so", over);
        fs::copy_file(BARCODE_RUNNER, folder + "/ZorqIpProcOnxa", over);
        fs::create_symlink(BARIMAGE_LIBRARY, folder + "/barimage.so");
        SetSymbologies(List({1, 2, 3, 4, 5, 6, 7}));
        SetDirections(List({1, 2, 3, 4}));
    }
    void SetSymbologies(const CodeList& l) { SetStruct(0x1D001, &l); }
    void SetDirections(const CodeList& l) { SetStruct(0x1D003, &l); }
    void SetResultFile(const std::string& path) {
        OnxipPathParam p{};
        p.size = sizeof p;
        p.length = static_cast<uint16_t>(path.size());
        std::memcpy(p.text, path.data(), path.size());
        ASSERT_EQ(api.SetParamStruct(pl, ONXIP_PIPELINE_IP_CODE, 0xFFF003, &p), ONXIP_OK);
    }

    // Gives the page the drawn grey image on a stream.
    void Give(uint32_t page, const bartest::GreyPage& g, uint32_t stream = 0) {
        OnxipImageInfo image = plugin_test::NewImage(g.width, g.height, 8, static_cast<uint16_t>(g.dpi));
        for (int32_t y = 0; y < g.height; ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine,
                        g.pixels.data() + static_cast<size_t>(y) * g.width, g.width);
        ASSERT_EQ(api.SetPageDataEx(page, nullptr, stream, ONXIP_KIND_GRAY, &image), ONXIP_OK);
    }

    // A page outside a run, holding the drawn image.
    uint32_t NewPage(const bartest::GreyPage& g) {
        uint32_t page = 0;
        EXPECT_EQ(api.CreatePage(&page), ONXIP_OK);
        OnxipPageInfo record{};
        record.size = kOnxipPageInfoSize;
        record.side = 0;
        EXPECT_EQ(api.SetPageData(page, &record, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
        Give(page, g);
        return page;
    }

    // The codes of the page's result block.
    std::vector<Code> Codes(uint32_t page) {
        std::vector<Code> codes;
        const OnxipPageInfo r = Record(page);
        const auto* list = static_cast<const BarcodeResultList*>(r.attachedData);
        if (!list) return codes;
        for (int32_t i = 0; i < list->count; ++i) {
            const BarcodeResultEntry& e = list->entries[i];
            EXPECT_EQ(e.length, static_cast<int16_t>(std::strlen(e.text)));
            codes.push_back({e.text, e.kind, e.direction, {e.left, e.top, e.right, e.bottom}});
        }
        return codes;
    }

    // The stream's copy of the result list (0x17F): its count, -1 without one.
    int32_t StreamCount(uint32_t page, uint32_t stream) {
        void* block = nullptr;
        EXPECT_EQ(api.GetPageParamStructEx(page, stream, 0x17F, &block), ONXIP_OK);
        if (!block) return -1;
        int32_t n = static_cast<const BarcodeResultList*>(block)->count;
        api.FreeMem(block);
        return n;
    }

    int32_t RunOne(const bartest::GreyPage& g, const std::function<void(uint32_t)>& take) {
        return Run(1, [&](uint32_t page, int) { Give(page, g); }, [&](uint32_t page, int) { take(page); });
    }
};

bool Inside(const Box& found, const Box& drawn, int tolerance) {
    return found.left >= drawn.left - tolerance && found.right <= drawn.right + tolerance &&
           found.top >= drawn.top - tolerance && found.bottom <= drawn.bottom + tolerance;
}

// A page of codes of every symbology in the four directions, read in the
// pipeline's process and through the runner.
TEST_F(BarcodeUnits, CodesInEveryDirectionReachThePageInProcessAndThroughTheRunner) {
    struct Drawn {
        Symbology s;
        const char* text;
        int8_t kind;
        int turns;
    };
    const Drawn drawn[] = {{Symbology::EAN13, "4006381333931", 2, 0}, {Symbology::CODE39, "SCAN-39", 6, 1},
                           {Symbology::CODE128, "Page 7/12", 7, 2},   {Symbology::ITF, "12345678901231", 5, 3},
                           {Symbology::EAN8, "96385074", 1, 0},       {Symbology::NW7, "A123456B", 4, 0},
                           {Symbology::UPCA, "036000291452", 3, 2}};
    bartest::GreyPage g = bartest::BlankPage(1700, 2200, 300);
    std::vector<Box> boxes;
    const int32_t spots[7][2] = {{100, 100}, {1300, 100}, {100, 800}, {950, 800}, {100, 1550}, {700, 1550}, {100, 1850}};
    for (size_t i = 0; i < std::size(drawn); ++i)
        boxes.push_back(bartest::DrawCode(&g, drawn[i].s, drawn[i].text, spots[i][0], spots[i][1], 3, 120,
                                          drawn[i].turns, 20));
    OpenBarcode();
    SetNum(0x1D008, 20);
    for (int runner : {0, 1}) {
        SCOPED_TRACE(runner ? "through the runner" : "in the process");
        SetNum(0x1D00D, runner);
        const std::string resultFile = plat::test::MakeTempDir("result") + "/codes.log";
        SetResultFile(resultFile);
        int runs = 0;
        EXPECT_EQ(RunOne(g,
                         [&](uint32_t page) {
                             ++runs;
                             const OnxipPageInfo r = Record(page);
                             EXPECT_EQ(static_cast<int8_t>(r.byte70), 7);
                             const std::vector<Code> codes = Codes(page);
                             ASSERT_EQ(codes.size(), 7u);
                             for (size_t i = 0; i < std::size(drawn); ++i) {
                                 SCOPED_TRACE(drawn[i].text);
                                 std::string text = drawn[i].text;
                                 if (drawn[i].s == Symbology::NW7) text = text.substr(1, text.size() - 2);
                                 bool seen = false;
                                 for (const Code& c : codes) {
                                     if (c.text != text) continue;
                                     seen = true;
                                     EXPECT_EQ(c.kind, drawn[i].kind);
                                     EXPECT_EQ(c.direction, drawn[i].turns + 1);
                                     EXPECT_TRUE(Inside(c.box, boxes[i], 4))
                                         << c.box.left << "," << c.box.top << "-" << c.box.right << "," << c.box.bottom;
                                 }
                                 EXPECT_TRUE(seen);
                             }
                             EXPECT_EQ(StreamCount(page, 0), 7);
                             EXPECT_EQ(StreamCount(page, 1), 7) << "stream 1 outputs the front side";
                         }),
                  kRunEnded);
        EXPECT_EQ(runs, 1);
        const std::string log = plat::test::ReadFile(resultFile);
        EXPECT_NE(log.find("CODE39 \"SCAN-39\" length=7 dir=90 pos="), std::string::npos) << log;
        EXPECT_NE(log.find("stream=0\r\n"), std::string::npos);
    }
}

// A faint code needs the later passes; without them the page ends unread.
TEST_F(BarcodeUnits, FaintCodesAreFoundByTheLaterPassesOnly) {
    bartest::GreyPage g = bartest::BlankPage(1000, 700, 300);
    const Box box = bartest::DrawCode(&g, Symbology::CODE128, "faint", 100, 200, 3, 150, 0, 100);
    struct Case {
        int32_t t1, t2, t3;
        int8_t byte70;
    };
    // The tone curve maps 100 to about 71: below 110, not below 60 or 65.
    const Case cases[] = {{60, 110, 0, 1}, {60, 65, 0, -1}, {60, 65, 110, 1}, {0, 0, 0, 1}};
    OpenBarcode();
    SetNum(0x1D00D, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t1) + "/" + std::to_string(c.t2) + "/" + std::to_string(c.t3));
        SetNum(0x1D00E, c.t1);
        SetNum(0x1D00F, c.t2);
        SetNum(0x1D010, c.t3);
        const uint32_t page = NewPage(g);
        EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
        EXPECT_EQ(static_cast<int8_t>(Record(page).byte70), c.byte70);
        if (c.byte70 > 0) {
            ASSERT_EQ(Codes(page).size(), 1u);
            EXPECT_TRUE(Inside(Codes(page)[0].box, box, 4));
        } else {
            EXPECT_EQ(StreamCount(page, 0), -1);
        }
        api.DeletePage(page);
    }
}

// A page whose rotation code says it lies upside down is searched turned
// upright: its code reads upright, placed in the turned page.
TEST_F(BarcodeUnits, ThePageIsSearchedInItsReadingOrientation) {
    // A width that is no multiple of the line alignment: rows are walked by
    // their step, not by the width.
    bartest::GreyPage g = bartest::BlankPage(1001, 700, 300);
    const Box drawn = bartest::DrawCode(&g, Symbology::CODE128, "turned", 100, 150, 3, 150, 2);
    OpenBarcode();
    SetNum(0x1D00D, 0);
    const uint32_t page = NewPage(g);
    OnxipPageInfo record = Record(page);
    record.bytes64[3] = 3;  // two quarter turns
    StoreRecord(page, record);
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
    const std::vector<Code> codes = Codes(page);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].direction, 1);
    const Box turned{g.width - 1 - drawn.right, g.height - 1 - drawn.bottom, g.width - 1 - drawn.left,
                     g.height - 1 - drawn.top};
    EXPECT_TRUE(Inside(codes[0].box, turned, 4));
    OnxipImageInfo grey{};
    EXPECT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey)) << "the page keeps its own image";
    api.DeletePage(page);
}

// NW7 check characters asked for (0x1D009 = 1): the NW7 code whose
// modulus-16 check holds is read without its check character, the one whose
// check character is wrong is not read, every other listed code on the page
// is still read and the page succeeds; without the check both NW7 codes are
// read as they stand.
TEST_F(BarcodeUnits, AnNw7CheckReadsOnlyTheNw7CodesWithARightCheckCharacter) {
    bartest::GreyPage g = bartest::BlankPage(1200, 1100, 300);
    bartest::DrawCode(&g, Symbology::CODE128, "not NW7", 100, 100, 3, 150, 0);
    bartest::DrawCode(&g, Symbology::NW7, "A01239B", 100, 400, 3, 150, 0);  // A 0 1 2 3 B and 9: 48
    bartest::DrawCode(&g, Symbology::NW7, "A01235B", 100, 700, 3, 150, 0);  // 44: a wrong check character
    OpenBarcode();
    SetNum(0x1D00D, 0);
    SetNum(0x1D008, 5);
    SetNum(0x1D00B, 6);
    struct Case {
        int32_t check;
        std::initializer_list<uint8_t> list;
        std::vector<std::string> texts;
    };
    const Case cases[] = {{1, {4}, {"0123"}},
                          {1, {7, 4}, {"not NW7", "0123"}},
                          {1, {4, 7}, {"not NW7", "0123"}},
                          {0, {4, 7}, {"not NW7", "01239", "01235"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.check << " " << c.list.size() << " " << int(*c.list.begin()));
        SetNum(0x1D009, c.check);
        SetSymbologies(List(c.list));
        const uint32_t page = NewPage(g);
        EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
        std::vector<std::string> texts;
        for (const Code& code : Codes(page)) texts.push_back(code.text);
        std::sort(texts.begin(), texts.end());
        std::vector<std::string> want = c.texts;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(texts, want);
        api.DeletePage(page);
    }
}

TEST_F(BarcodeUnits, TheCountLimitAndTheSearchAreaBoundWhatIsRead) {
    bartest::GreyPage g = bartest::BlankPage(2480, 3508, 300);  // A4
    for (int i = 0; i < 8; ++i)
        bartest::DrawCode(&g, Symbology::CODE128, "code " + std::to_string(i), 150 + (i % 2) * 1200,
                          200 + (i / 2) * 800, 3, 150, 0);
    struct Case {
        int32_t max;
        int32_t top, bottom;  // hundredths of a millimetre
        int8_t byte70;
    };
    const Case cases[] = {{3, 0, 0, 3}, {0, 0, 0, 1}, {25, 0, 0, 8}, {20, 0, 14000, 4}};
    OpenBarcode();
    SetNum(0x1D00D, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        SetNum(0x1D008, c.max);
        SetNum(0x1D005, c.bottom);
        const uint32_t page = NewPage(g);
        EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
        EXPECT_EQ(static_cast<int8_t>(Record(page).byte70), c.byte70);
        if (c.bottom) {
            for (const Code& code : Codes(page)) EXPECT_LE(code.box.bottom, 1654);
        }
        api.DeletePage(page);
    }
}

TEST_F(BarcodeUnits, OneUnitOfThePairWorksAndRefusedPagesAreMarked) {
    bartest::GreyPage g = bartest::BlankPage(900, 600, 300);
    bartest::DrawCode(&g, Symbology::EAN8, "96385074", 100, 100, 3, 150, 0);
    OpenBarcode();
    SetNum(0x1D00D, 0);
    SetNum(0x1D014, 2);
    uint32_t page = NewPage(g);
    ASSERT_EQ(api.SetPageParamInt32(page, 0x0F83, 1), ONXIP_OK);
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    EXPECT_EQ(Record(page).byte70, 0);
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-2", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
    EXPECT_EQ(Record(page).byte70, 1);
    // Searched already: stream 0 passes it on.
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-2", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    ASSERT_EQ(api.SetPageParamInt32(page, 0x0F83, 0), ONXIP_OK);
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-2", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    api.DeletePage(page);

    // Resolutions outside 200-600 dpi.
    for (int dpi : {199, 200, 600, 601}) {
        bartest::GreyPage d = bartest::BlankPage(900, 600, dpi);
        bartest::DrawCode(&d, Symbology::EAN8, "96385074", 100, 100, 3, 150, 0);
        page = NewPage(d);
        const bool refused = dpi < 200 || dpi > 600;
        EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), refused ? 1 : 0) << dpi;
        EXPECT_EQ(static_cast<int8_t>(Record(page).byte70), refused ? -3 : 1) << dpi;
        api.DeletePage(page);
    }

    // Lists that name no searchable symbology leave the page alone; a
    // two-dimensional one without its library finds nothing.
    page = NewPage(g);
    SetSymbologies(List({0, 9, 30}));
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    EXPECT_EQ(Record(page).byte70, 0);
    SetSymbologies(List({17}));
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
    EXPECT_EQ(static_cast<int8_t>(Record(page).byte70), -1);
    api.DeletePage(page);
}

// A page searched on stream 0 keeps its result block. On a page whose
// streams may differ, a stream with settings of its own is searched again
// and its list reaches only its own copy; other streams are passed over.
TEST_F(BarcodeUnits, AStreamWithItsOwnSettingsIsSearchedAgainAndThePageKeepsItsResult) {
    bartest::GreyPage front = bartest::BlankPage(1000, 800, 300);
    bartest::DrawCode(&front, Symbology::CODE128, "stream 0", 100, 100, 3, 150, 0);
    bartest::GreyPage other = front;
    bartest::DrawCode(&other, Symbology::CODE128, "stream 1", 100, 450, 3, 150, 0);
    OpenBarcode();
    SetNum(0x1D00D, 0);
    SetNum(0x1D008, 5);
    for (int32_t own : {0, 1}) {
        SCOPED_TRACE(own);
        const uint32_t page = NewPage(front);
        Give(page, other, 1);
        ASSERT_EQ(api.SetPageParamInt32(page, 0x0F83, 1), ONXIP_OK);
        ASSERT_EQ(api.SetPageParamInt32Ex(page, 1, 0x10083, own), ONXIP_OK);
        EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
        EXPECT_EQ(StreamCount(page, 1), 1) << "stream 0's result reaches stream 1";
        EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 1, ONXIP_KIND_MASK_GRAY), own ? ONXIP_OK : 1);
        EXPECT_EQ(StreamCount(page, 1), own ? 2 : 1);
        EXPECT_EQ(StreamCount(page, 0), 1);
        EXPECT_EQ(Record(page).byte70, 1);
        const std::vector<Code> codes = Codes(page);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].text, "stream 0");
        api.DeletePage(page);
    }
}

// With the two-dimensional library beside the plug-in, QR codes are read
// too, and the symbology listed first is searched first.
TEST_F(BarcodeUnits, TwoDimensionalCodesAreReadThroughTheOptionalLibraryInListOrder) {
    bartest::GreyPage g = bartest::BlankPage(1200, 900, 300);
    const Box qr = bartest::DrawCode(&g, Symbology::QR, "https://example.invalid/p?1", 700, 300, 8, 0, 1);
    const Box c128 = bartest::DrawCode(&g, Symbology::CODE128, "one-d", 100, 100, 3, 150, 0);
    OpenBarcode();
    fs::copy_file(BARCODE_PT, folder + "/OnxipBarcodePT.so", fs::copy_options::overwrite_existing);
    struct Case {
        std::initializer_list<uint8_t> list;
        int32_t max;
        int runner;
        std::vector<int8_t> kinds;
    };
    const Case cases[] = {{{17, 7}, 1, 0, {17}}, {{7, 17}, 1, 0, {7}}, {{7, 17}, 5, 0, {7, 17}}, {{17, 7}, 5, 1, {17, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max * 10 + c.runner);
        SetSymbologies(List(c.list));
        SetNum(0x1D008, c.max);
        SetNum(0x1D00D, c.runner);
        EXPECT_EQ(RunOne(g,
                         [&](uint32_t page) {
                             const std::vector<Code> codes = Codes(page);
                             ASSERT_EQ(codes.size(), c.kinds.size());
                             for (size_t i = 0; i < codes.size(); ++i) {
                                 EXPECT_EQ(codes[i].kind, c.kinds[i]);
                                 if (codes[i].kind == 17) {
                                     EXPECT_EQ(codes[i].text, "https://example.invalid/p?1");
                                     EXPECT_EQ(codes[i].direction, 2);
                                     EXPECT_TRUE(Inside(codes[i].box, qr, 4));
                                 } else {
                                     EXPECT_EQ(codes[i].text, "one-d");
                                     EXPECT_TRUE(Inside(codes[i].box, c128, 4));
                                 }
                             }
                         }),
                  kRunEnded);
    }
}

TEST_F(BarcodeUnits, WithoutTheSetupKeyEveryRecognitionFailsAndTheKeyIsLookedForAgain) {
    ASSERT_EQ(plat::RegDeleteKey(plat::HKEY_LOCAL_MACHINE, kSetupKey), plat::ERROR_SUCCESS);
    bartest::GreyPage g = bartest::BlankPage(900, 600, 300);
    bartest::DrawCode(&g, Symbology::EAN8, "96385074", 100, 100, 3, 150, 0);
    OpenBarcode();
    SetNum(0x1D00D, 0);
    uint32_t page = NewPage(g);
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), kBarcodeNoSetupKey);
    EXPECT_EQ(static_cast<int8_t>(Record(page).byte70), -1);
    api.DeletePage(page);
    SetUp();
    page = NewPage(g);
    EXPECT_EQ(CallUnit("OnxipBarcode", "Barcode-1", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
    EXPECT_EQ(Record(page).byte70, 1);
    api.DeletePage(page);
}

// Patch codes along each edge, found in the direction that names the edge,
// in the process and through the runner.
TEST_F(BarcodeUnits, PatchCodesAlongEachEdgeAreWrittenIntoThePageRecord) {
    struct Case {
        char code;
        int turns;  // the sheet turned clockwise: its top edge lies at the top, right, bottom, left
        int8_t expected;
    };
    const Case cases[] = {{'1', 0, 1}, {'2', 1, 2}, {'T', 2, 5}, {'6', 3, 6}, {'4', 0, -1}};
    OpenBarcode();
    const CodeList accepted = List({1, 2, 5, 6});
    SetStruct(0x15001, &accepted);
    const CodeList directions = List({0, 1, 2, 3, 4, 5});
    SetStruct(0x15003, &directions);
    for (int runner : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(1, c.code) + (runner ? " runner" : " in process"));
            bartest::GreyPage g = bartest::BlankPage(1300, 1500, 200);
            // The patch lies 20 mm inside the sheet's top edge.
            const int32_t in = 160, across = 600;
            int32_t x = across, y = in;
            if (c.turns == 1) x = g.width - in - 315, y = across;
            if (c.turns == 2) x = across, y = g.height - in - 315;
            if (c.turns == 3) x = in, y = across;
            bartest::DrawPatchCode(&g, c.code, x, y, c.turns);
            SetNum(0x15009, runner);
            const std::string resultFile = plat::test::MakeTempDir("result") + "/patch.log";
            SetResultFile(resultFile);
            EXPECT_EQ(RunOne(g, [&](uint32_t page) { EXPECT_EQ(static_cast<int8_t>(Record(page).patchCode), c.expected); }),
                      kRunEnded);
            if (c.expected == 5) {
                EXPECT_NE(plat::test::ReadFile(resultFile).find(" PatchCode-T\r\n"), std::string::npos);
            }
            }
    }
}

TEST_F(BarcodeUnits, ThePatchCodeUnitLeavesPagesAloneWhenOffAndMarksRefusedResolutions) {
    OpenBarcode();
    SetNum(0x15009, 0);
    const CodeList directions = List({1});
    SetStruct(0x15003, &directions);
    bartest::GreyPage g = bartest::BlankPage(800, 800, 1201);
    uint32_t page = NewPage(g);
    EXPECT_EQ(CallUnit("OnxipBarcode", "PatchCode", page, 0, ONXIP_KIND_MASK_GRAY), 1) << "no accepted codes";
    EXPECT_EQ(Record(page).patchCode, 0);
    const CodeList accepted = List({1});
    SetStruct(0x15001, &accepted);
    EXPECT_EQ(CallUnit("OnxipBarcode", "PatchCode", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    EXPECT_EQ(static_cast<int8_t>(Record(page).patchCode), -3);
    api.DeletePage(page);
    g = bartest::BlankPage(800, 800, 1200);
    page = NewPage(g);
    EXPECT_EQ(CallUnit("OnxipBarcode", "PatchCode", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
    EXPECT_EQ(static_cast<int8_t>(Record(page).patchCode), -1);
    // Searched once: later calls leave it.
    EXPECT_EQ(CallUnit("OnxipBarcode", "PatchCode", page, 0, ONXIP_KIND_MASK_GRAY), ONXIP_OK);
    api.DeletePage(page);
}

// A patch-code request asks the engine for one code, over the whole packet
// image, in the packet's direction (2-4 turned, anything else upright).
TEST(BarcodeRequests, APatchCodeRequestAsksForOneCodeInItsDirection) {
    uint8_t pixels[4] = {};
    OnxipPatchCodeCall call{};
    call.packet.image.width = 200;
    call.packet.image.height = 100;
    call.packet.image.bytesPerLine = 25;
    call.packet.image.dpi = 200;
    call.packet.image.bitsPerPixel = 1;
    call.imageData = pixels;
    const std::pair<int32_t, uint32_t> directions[] = {
        {1, BAR_DIR_UPRIGHT}, {2, BAR_DIR_90}, {3, BAR_DIR_180}, {4, BAR_DIR_270}, {0, BAR_DIR_UPRIGHT}};
    for (const auto& [direction, option] : directions) {
        SCOPED_TRACE(direction);
        call.packet.direction = direction;
        BAR_RECOG_PARAM p;
        std::memset(&p, 0xAB, sizeof p);
        Barcode::PatchCodeEngineRequest(call, &p);
        EXPECT_EQ(p.maxDetect, 1);
        EXPECT_EQ(p.type, BAR_TYPE_PATCHCODE);
        EXPECT_EQ(p.options, option);
        EXPECT_EQ(p.image, pixels);
        EXPECT_EQ(p.width, 200);
        EXPECT_EQ(p.height, 100);
        EXPECT_EQ(p.area[2].x, 199);
        EXPECT_EQ(p.area[2].y, 99);
        EXPECT_EQ(p.flags, 0u);
    }
}

TEST(BarcodeAreas, AreaValuesBecomePixelsFromEitherEdge) {
    struct Case {
        int32_t nearIn, farIn, nearOut, farOut;
    };
    // 300 dpi: 2540 hundredths are 300 pixels; a length of 1000 pixels.
    const Case cases[] = {{0, 0, 0, 999}, {2540, 0, 300, 999}, {0, 2540, 0, 300}, {-2540, 0, 700, 999},
                          {5080, 2540, 300, 600}, {0, 999999, 0, 999}};
    for (const Case& c : cases) {
        int32_t n = c.nearIn, f = c.farIn;
        EXPECT_EQ(Barcode::AreaToPixels(1000, 300, &n, &f), ONXIP_OK);
        EXPECT_EQ(n, c.nearOut) << c.nearIn << " " << c.farIn;
        EXPECT_EQ(f, c.farOut) << c.nearIn << " " << c.farIn;
    }
}

TEST(BarcodeKernels, BinarisingSetsTheBitsOfDarkPixelsFromTheRowStart) {
    const uint8_t grey[2][11] = {{0, 200, 79, 80, 81, 0, 0, 0, 255, 10, 90}, {90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    uint8_t mono[2][4] = {};
    Barcode::BinarizeRows(&grey[0][0], 11, &mono[0][0], 4, 11, 2, 80);
    EXPECT_EQ(mono[0][0], 0xA7);  // 1 0 1 0 0 1 1 1
    EXPECT_EQ(mono[0][1], 0x40);  // 0 1 0, then zero bits
    EXPECT_EQ(mono[1][0], 0x7F);
    EXPECT_EQ(mono[1][1], 0xE0);
}

}  // namespace
