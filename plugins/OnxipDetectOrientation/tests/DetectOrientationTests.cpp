// The orientation plug-in in the real pipeline core: its descriptor and
// tables, the page-parameter and page-flag rules of its two units, the
// work image, the OCR context it creates from its "dic" folder (the engine
// and dictionaries of the tree, the models a test writes), and the rotation
// code it records, on grey pages drawn by code.
#include "plugins/OnxipDetectBlankPage/judge/tests/GreyPage.h"
#include "plugins/OnxipDetectOrientation/tests/ModelWriter.h"
#include "plugins/tests/support/PluginPipeline.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/log/Etw.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using blank_test::GreyPage;
using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr uint32_t kGrey = ONXIP_KIND_MASK_GRAY;
constexpr uint32_t kPageFlags = 0x0F83, kRefStream = 0x10083, kRotation = 0x30083;
constexpr int32_t kNothingDone = 1;

// The pipeline log of this program: one file, named before any test.
class OrientationLog : public ::testing::Environment {
public:
    static const std::string& Path() {
        static const std::string path =
            (fs::temp_directory_path() / ("orientation_" + std::to_string(::getpid()) + ".log")).string();
        return path;
    }
    void SetUp() override {
        OnxLogInit(Path().c_str(), 64);
        OnxLogTerm();
    }
    void TearDown() override { fs::remove(Path()); }
};
[[maybe_unused]] ::testing::Environment* const kLog = ::testing::AddGlobalTestEnvironment(new OrientationLog);

class DetectOrientationTest : public PluginPipeline {
protected:
    // The plug-in beside the core with OnxHelper, and its dic folder with the
    // engine and the dictionary set of the tree; the tests' small models only
    // when asked (the trained ones are tested on their own).
    void Open(bool models = true, std::array<uint32_t, 3> streams = {kGrey, kGrey, 0}) {
        PluginPipeline::Open({ORIENTATION_PLUGIN}, streams);
        const auto over = fs::copy_options::overwrite_existing;
        fs::copy_file(ONXHELPER_LIBRARY, folder + "/OnxHelper.so", over);
        dic = folder + "/dic";
        fs::create_directories(dic);
        for (const auto& e : fs::directory_iterator(OCR_DIC_DIR)) {
            const std::string name = e.path().filename().string();
            // The tests' own models or none (and no checksum list of the trained ones).
            if (name == "lang_model.dat" || name == "model.dat" || name == "models.crc32") continue;
            if (name.ends_with(".so")) fs::copy_file(e.path(), dic + "/" + name, over);
            else if (!fs::exists(dic + "/" + name)) fs::create_symlink(e.path(), dic + "/" + name);
        }
        if (models) WriteModels();
        OnxLogSetMask(0x5);
    }
    void WriteModels() {
        ASSERT_TRUE(plat::test::WriteFile(dic + "/lang_model.dat", orient_test::LangModel(16, 5, 2, -1)));
        ASSERT_TRUE(plat::test::WriteFile(dic + "/model.dat",
                                          orient_test::CascadeModel(24, 24, {{{0, 0.5f, -1, -2}}})));
    }
    uint32_t NewPage(const GreyPage& p) {
        uint32_t page = 0;
        EXPECT_EQ(api.CreatePage(&page), ONXIP_OK);
        AttachGrey(page, p);
        return page;
    }
    void AttachGrey(uint32_t page, const GreyPage& p, uint32_t stream = 0) {
        OnxipImageInfo image = NewImage(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), 8,
                                        static_cast<uint16_t>(p.dpi));
        for (int32_t y = 0; y < p.height; ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + y * image.bytesPerLine,
                        p.pixels.data() + static_cast<size_t>(y) * p.width, static_cast<size_t>(p.width));
        Attach(page, stream, image);
    }
    int32_t Code(uint32_t page, uint32_t stream) {
        int32_t v = -1;
        EXPECT_EQ(api.GetPageParamInt32Ex(page, stream, kRotation, &v), ONXIP_OK);
        return v;
    }
    int32_t Call(uint32_t page, const char* unit = "Detect-Orientation-1", int8_t stream = 0) {
        return CallUnit("OnxipDetectOrientation", unit, page, stream, kGrey);
    }
    // The log lines written since the mark.
    std::string LogSince(size_t mark) { return plat::test::ReadFile(OrientationLog::Path()).substr(mark); }
    size_t LogMark() { return plat::test::ReadFile(OrientationLog::Path()).size(); }

    std::string dic;
};

// A page of text lines, 200 dpi A5.
GreyPage TextPage(uint32_t seed = 1) {
    GreyPage p(1169, 1654, 200, 235, 6, seed);
    for (int32_t y = 200; y < 1400; y += 70) p.TextLine(150, y, 850, 30);
    return p;
}

TEST_F(DetectOrientationTest, DescriptorAndTables) {
    Open();
    plat::HMODULE module = plat::LoadLibraryA((folder + "/OnxipDetectOrientation.onxu").c_str());
    ASSERT_NE(module, nullptr);
    auto init = reinterpret_cast<OnxipIpunitInitProc>(plat::GetProcAddress(module, "OnxipIpunitInit"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init(nullptr), ONXIP_ERR_INVALID_ARG);
    OnxipIpunitInfo info{};
    info.size = kOnxipIpunitInfoSize - 1;
    EXPECT_EQ(init(&info), ONXIP_ERR_RECORD_SIZE);
    EXPECT_EQ(info.unitCount, 0);  // nothing written
    info.size = kOnxipIpunitInfoSize;
    ASSERT_EQ(init(&info), ONXIP_OK);
    EXPECT_EQ(info.version, 0x00070001u);  // 1.7
    EXPECT_EQ(info.build, 0x00080000u);    // 0.8
    EXPECT_EQ(info.interfaceVersion, 1u);
    ASSERT_EQ(info.unitCount, 2);
    ASSERT_EQ(info.paramCount, 4);
    EXPECT_NE(info.shutdown, nullptr);
    const struct {
        uint32_t order;
        const char* name;
    } units[] = {{0x1A000, "Detect-Orientation-1"}, {0x16999, "Detect-Orientation-2"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(info.units[i].ipCode, 6u);
        EXPECT_EQ(info.units[i].order, units[i].order);
        EXPECT_STREQ(info.units[i].name, units[i].name);
        EXPECT_EQ(info.units[i].kindMask, 0x1Cu);
        EXPECT_EQ(info.units[i].flags, 1);
        EXPECT_EQ(info.units[i].process, info.units[0].process);
    }
    const OnxipParamEntry params[] = {{0x6001, 1, 1, 0, 1, 3, nullptr},
                                      {0x6002, 99999, 1, 0, 99999, 3, nullptr},
                                      {0x6003, 0, 1000, 0, 99999, 3, nullptr},
                                      {0x6004, 0, 1, INT32_MIN, INT32_MAX, 3, nullptr}};
    for (int i = 0; i < 4; ++i) {
        const OnxipParamEntry& p = info.params[i];
        EXPECT_EQ(p.id, params[i].id);
        EXPECT_EQ(p.value, params[i].value);
        EXPECT_EQ(p.kind, params[i].kind);
        EXPECT_EQ(p.minimum, params[i].minimum);
        EXPECT_EQ(p.maximum, params[i].maximum);
        EXPECT_EQ(p.sharing, 3u);
        EXPECT_EQ(p.data, nullptr);
    }
    plat::FreeLibrary(module);
}

// The number of times the text occurs in the log.
size_t Count(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// Without models in its dic folder (the fixture leaves the trained ones out)
// no decision can be made: the context's creation says so once, with the
// reason, and every page goes on as scanned (nothing done, no code).
TEST_F(DetectOrientationTest, WithoutModelsThePageStaysUndecided) {
    Open(false);
    const size_t mark = LogMark();
    const uint32_t page = NewPage(TextPage());
    EXPECT_EQ(Call(page), kNothingDone);
    EXPECT_EQ(Code(page, 0), 0);
    EXPECT_EQ(Record(page).bytes64[3], 0);
    // A page run through the pipeline goes on too, untouched.
    const int32_t rc = Run(
        2, [&](uint32_t p, int) { AttachGrey(p, TextPage(2)); },
        [&](uint32_t p, int) { EXPECT_EQ(Code(p, 0), 0); });
    EXPECT_EQ(rc & 0xFFF, 0x011);
    const std::string log = LogSince(mark);
    EXPECT_EQ(Count(log, "orientation detection off: model.dat refused, lang_model.dat refused; the pages are left as "
                         "scanned"),
              1u)
        << log;
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// Damaged files: a line-direction model whose stroke-crossing count is -1
// (once a write before the feature vector), a cascade whose rectangle lies
// near the 32-bit limit, and a reduction table with one flipped byte (read
// as data, it turned pages wrongly; its checksum list refuses it, and the
// engine's start fails with 0x20006). Each is refused once, with its reason,
// and the pages go on as scanned, never turned.
class DamagedFilesTest : public DetectOrientationTest {
protected:
    void Check(const std::string& what, const std::string& reason) {
        Open();
        if (what == "lang_model") {
            // Type 4 (crossings, then codes) with -1 crossing bins.
            std::string bytes = orient_test::LangModel(104, 5, 2, -1);
            for (const auto& [word, v] : {std::pair{1, 4}, {8, 16}, {9, 3}, {10, 2}, {11, -1}})
                std::memcpy(bytes.data() + word * 4, &v, 4);
            ASSERT_TRUE(plat::test::WriteFile(dic + "/lang_model.dat", bytes));
        } else if (what == "model") {
            std::string bytes = orient_test::CascadeModel(24, 24, {{{0, 0.5f, -1, -2}}});
            const int32_t x = 0x7FFFFFFF;
            std::memcpy(bytes.data() + 8 * 4, &x, 4);
            ASSERT_TRUE(plat::test::WriteFile(dic + "/model.dat", bytes));
        } else {
            std::string bytes = plat::test::ReadFile(dic + "/3all_reduceM.evc");
            ASSERT_EQ(bytes.size(), 9216u);
            bytes[2930] = static_cast<char>(bytes[2930] ^ 0x10);
            fs::remove(dic + "/3all_reduceM.evc");
            ASSERT_TRUE(plat::test::WriteFile(dic + "/3all_reduceM.evc", bytes));
        }
        const size_t mark = LogMark();
        for (int i = 0; i < 2; ++i) {
            const uint32_t page = NewPage(TextPage(static_cast<uint32_t>(i + 3)));
            EXPECT_EQ(Call(page), kNothingDone);
            EXPECT_EQ(Code(page, 0), 0);
            EXPECT_EQ(Record(page).bytes64[3], 0);
            EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
        }
        const std::string log = LogSince(mark);
        EXPECT_EQ(Count(log, "orientation detection off: "), 1u) << log;
        EXPECT_EQ(Count(log, reason + "; the pages are left as scanned"), 1u) << log;
    }
};

TEST_F(DamagedFilesTest, LineDirectionModel) { Check("lang_model", "lang_model.dat refused"); }
TEST_F(DamagedFilesTest, Cascade) { Check("model", "model.dat refused"); }
TEST_F(DamagedFilesTest, ReductionTable) {
    Check("evc", "the OCR engine refused its dictionaries (0x00020006)");
}

// With the models present the context is complete and the decision runs;
// the page's grey image stays as it was (also the busy page, which the
// decision smooths for itself), and the page is recorded as upright (code
// 1) in every stream.
TEST_F(DetectOrientationTest, DecisionLeavesThePageAsItIsAndRecordsTheCode) {
    Open();
    const size_t mark = LogMark();
    GreyPage busy(1200, 900, 300, 200, 60, 9);  // noisy: the preparation smooths its page
    int32_t results = 0;
    const int32_t rc = Run(
        2, [&](uint32_t p, int i) { AttachGrey(p, i == 0 ? TextPage() : busy); },
        [&](uint32_t p, int i) {
            ++results;
            for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(Code(p, s), 1) << i << " " << s;
            EXPECT_EQ(Record(p).bytes64[3], 1);
            OnxipImageInfo grey;
            ASSERT_TRUE(Image(p, 0, ONXIP_KIND_GRAY, &grey));
            const GreyPage& want = i == 0 ? TextPage() : busy;
            for (int32_t y = 0; y < want.height; y += 7)
                ASSERT_EQ(0, std::memcmp(static_cast<uint8_t*>(grey.data) + y * grey.bytesPerLine,
                                         want.pixels.data() + static_cast<size_t>(y) * want.width,
                                         static_cast<size_t>(want.width)))
                    << "page " << i << " row " << y;
        });
    EXPECT_EQ(rc & 0xFFF, 0x011);
    EXPECT_EQ(results, 2);
    const std::string log = LogSince(mark);
    // The page stages find the text lines; with no line scored by the
    // cascade yet, no candidate reaches recognition and the layout of the
    // lines decides: upright, with the layout-only confidence and rate.
    EXPECT_NE(log.find("auto_page_direction_detection rc=0 dir=0 confidence=10000 diff_rate=-1.000000"),
              std::string::npos)
        << log;
}

// With the image-dump level in the log mask the work image is written
// beside the log, its name carrying the decision.
TEST_F(DetectOrientationTest, WorkImageIsDumpedWhenTheLevelIsOn) {
    Open();
    OnxLogSetMask(0x8000005);
    const uint32_t page = NewPage(TextPage());
    EXPECT_EQ(Call(page), 0);
    OnxLogSetMask(0x5);
    int found = 0;
    for (const auto& e : fs::directory_iterator(fs::path(OrientationLog::Path()).parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(fs::path(OrientationLog::Path()).stem().string()) &&
            name.ends_with("_DetectOrientation_0_10000_-1.000000.bmp")) {
            ++found;
            EXPECT_GT(fs::file_size(e.path()), 1169u * 1654u);
            fs::remove(e.path());
        }
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// Barcode types set up and zone mode 1: the second unit settles the page
// early (page flags bit 4), and the first decides it again.
TEST_F(DetectOrientationTest, SecondUnitSettlesZonePagesWithBarcodes) {
    PluginPipeline::Open({ORIENTATION_PLUGIN, BARCODE_PLUGIN}, {kGrey, kGrey, 0});
    fs::copy_file(ONXHELPER_LIBRARY, folder + "/OnxHelper.so", fs::copy_options::overwrite_existing);
    struct CodeList {
        uint32_t size = 40;
        int32_t count = 1;
        uint8_t codes[32] = {1};
    } list;
    SetStruct(0x1D001, &list);
    const uint32_t page = NewPage(TextPage());
    ASSERT_EQ(api.SetPageParamInt32(page, kPageFlags, 1), ONXIP_OK);
    // No dic folder here: no context to decide with, the page goes on as scanned.
    EXPECT_EQ(Call(page, "Detect-Orientation-2"), kNothingDone);
    int32_t flags = 0;
    ASSERT_EQ(api.GetPageParamInt32(page, kPageFlags, &flags), ONXIP_OK);
    EXPECT_EQ(flags, 0x11);
    ASSERT_EQ(api.SetPageParamInt32Ex(page, 0, kRotation, 2), ONXIP_OK);
    // Bit 4 skips the check for an earlier decision: the first unit decides
    // (here: finds no context, and leaves the page).
    EXPECT_EQ(Call(page), kNothingDone);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// OnxHelper missing (55) or lacking a kernel (60, logged with the six
// addresses): the page is left undecided, and the next page tries again.
TEST_F(DetectOrientationTest, HelperLibraryMissingOrIncomplete) {
    Open();
    fs::remove(folder + "/OnxHelper.so");
    const uint32_t page = NewPage(TextPage());
    EXPECT_EQ(Call(page), 55);
    EXPECT_EQ(Code(page, 0), 0);
    fs::copy_file(INCOMPLETE_HELPER, folder + "/OnxHelper.so");
    const size_t mark = LogMark();
    EXPECT_EQ(Call(page), 60);
    EXPECT_EQ(Code(page, 0), 0);
    const std::string log = LogSince(mark);
    const size_t at = log.find("Binarization::LoadOnxHelper 0x");
    ASSERT_NE(at, std::string::npos) << log;
    // In the order 16s8u, 8u8u, 8u16s, 8u, BinarizeTo8u, Combined: the third is missing.
    EXPECT_EQ(log.substr(at + 28 + 2 * 11, 10), "0x00000000") << log.substr(at, 100);
    fs::remove(folder + "/OnxHelper.so");  // a new file, not the one that was mapped
    fs::copy_file(ONXHELPER_LIBRARY, folder + "/OnxHelper.so");
    EXPECT_EQ(Call(page), 0);
    EXPECT_EQ(Code(page, 0), 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// A decision that ends unfinished (here a crossing set of more lines than
// the line extraction takes) is only logged: the unit records the rotation
// code of the direction, confidence and rate it gave back, and succeeds.
TEST_F(DetectOrientationTest, AnUnfinishedDecisionIsLoggedAndItsDirectionRecorded) {
    Open();
    // 1002 rows of three dots: each row a horizontal line, each column of
    // dots a vertical line crossing all of them.
    GreyPage grid(40, 5040, 100);
    for (int32_t r = 0; r < 1002; ++r)
        for (int32_t c = 0; c < 3; ++c) grid.Box(10 + 5 * c, 10 + 5 * r, 3, 3, 20);
    const uint32_t page = NewPage(grid);
    // The code the decision's answer gives, from its log line.
    auto decided = [&](size_t mark) {
        const std::string log = LogSince(mark);
        const size_t at = log.find("auto_page_direction_detection rc=65532");
        EXPECT_NE(at, std::string::npos) << log;
        int rc = 0, d = 0, c = 0;
        float q = 0;
        if (at == std::string::npos ||
            std::sscanf(log.c_str() + at, "auto_page_direction_detection rc=%d dir=%d confidence=%d diff_rate=%f", &rc,
                        &d, &c, &q) != 4)
            return -1;
        return d >= 1 && d <= 3 ? d + 1 : 1;
    };
    size_t mark = LogMark();
    EXPECT_EQ(Call(page), 0);
    const int code = decided(mark);
    ASSERT_GE(code, 1);
    for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(Code(page, s), code) << s;
    EXPECT_EQ(Record(page).bytes64[3], code);
    // Settled early by the other unit (bit 4): the decision runs again and
    // its code replaces the one recorded.
    ASSERT_EQ(api.SetPageParamInt32(page, kPageFlags, 0x10), ONXIP_OK);
    ASSERT_EQ(api.SetPageParamInt32Ex(page, 0, kRotation, code == 3 ? 4 : 3), ONXIP_OK);
    mark = LogMark();
    EXPECT_EQ(Call(page), 0);
    EXPECT_EQ(Code(page, 0), decided(mark));
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

TEST_F(DetectOrientationTest, InPlaceOptionLetsTheDecisionSmoothThePage) {
    Open();
    SetNum(0x6004, 1);
    GreyPage busy(1200, 900, 300, 200, 60, 9);
    const uint32_t page = NewPage(busy);
    EXPECT_EQ(Call(page), 0);
    OnxipImageInfo grey;
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
    int32_t sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += busy.At(100 + dx, 100 + dy);
    EXPECT_EQ(static_cast<uint8_t*>(grey.data)[100 * grey.bytesPerLine + 100], sum / 9);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// The switch, pages decided already, and the two units' rules.
TEST_F(DetectOrientationTest, ParameterAndPageFlagRules) {
    Open();
    const GreyPage p = TextPage();
    // Switched off: nothing written.
    SetNum(0x6001, 0);
    uint32_t page = NewPage(p);
    EXPECT_EQ(Call(page), kNothingDone);
    EXPECT_EQ(Code(page, 0), 0);
    SetNum(0x6001, 1);
    // Stream 0 decided already: stream 0 is done, stream 1 takes its code.
    ASSERT_EQ(api.SetPageParamInt32Ex(page, 0, kRotation, 3), ONXIP_OK);
    EXPECT_EQ(Call(page), kNothingDone);
    EXPECT_EQ(Call(page, "Detect-Orientation-1", 1), ONXIP_OK);
    EXPECT_EQ(Code(page, 1), 3);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    // A zone stream takes the code of its reference stream.
    page = NewPage(p);
    ASSERT_EQ(api.SetPageParamInt32(page, kPageFlags, 1), ONXIP_OK);
    ASSERT_EQ(api.SetPageParamInt32Ex(page, 2, kRefStream, 1), ONXIP_OK);
    ASSERT_EQ(api.SetPageParamInt32Ex(page, 1, kRotation, 4), ONXIP_OK);
    EXPECT_EQ(Call(page, "Detect-Orientation-1", 2), ONXIP_OK);
    EXPECT_EQ(Code(page, 2), 4);
    EXPECT_EQ(Code(page, 0), 0);
    // The second unit answers only for zone-cropped pages with barcode
    // types set up (none here: the barcode unit is not in the pipeline) or
    // zone mode 2; the first leaves pages of zone mode 2 to it.
    const struct {
        int32_t flags;
        const char* unit;
        int32_t want;
    } rules[] = {{0, "Detect-Orientation-2", kNothingDone},
                 {1, "Detect-Orientation-2", kNothingDone},
                 {3, "Detect-Orientation-1", kNothingDone},
                 {3, "Detect-Orientation-2", ONXIP_OK},
                 {1, "Detect-Orientation-1", ONXIP_OK}};
    for (const auto& r : rules) {
        const uint32_t q = NewPage(p);
        ASSERT_EQ(api.SetPageParamInt32(q, kPageFlags, r.flags), ONXIP_OK);
        EXPECT_EQ(Call(q, r.unit), r.want) << r.flags << " " << r.unit;
        EXPECT_EQ(Code(q, 0), r.want == ONXIP_OK ? 1 : 0) << r.flags << " " << r.unit;
        if (r.want == ONXIP_OK) {
            EXPECT_EQ(Code(q, 1), r.flags & 1 ? 0 : 1);
        }
        EXPECT_EQ(api.DeletePage(q), ONXIP_OK);
    }
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// A colour page is decided on the grey image the core derives; that image
// leaves the page again unless the unit works in place. A page with only a
// 1-bit image is not the unit's.
TEST_F(DetectOrientationTest, ColourAndOneBitPages) {
    Open(true, {ONXIP_KIND_MASK_COLOR, 0, 0});
    for (int32_t option : {0, 1}) {
        SetNum(0x6004, option);
        uint32_t page = 0;
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        OnxipImageInfo colour = NewImage(600, 800, 24, 200);
        std::memset(colour.data, 220, colour.dataSize);
        Attach(page, 0, colour);
        // The derived grey image is the one block the unit may leave behind
        // (reading it here would derive it again).
        int32_t before = 0, after = 0;
        OnxipCommonGetMemStat(&before, nullptr, nullptr, nullptr);
        EXPECT_EQ(CallUnit("OnxipDetectOrientation", "Detect-Orientation-1", page, 0, ONXIP_KIND_MASK_COLOR), 0);
        OnxipCommonGetMemStat(&after, nullptr, nullptr, nullptr);
        EXPECT_EQ(Code(page, 0), 1);
        EXPECT_EQ(after - before, option) << option;
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    OnxipImageInfo mono = NewImage(600, 800, 1, 200);
    std::memset(mono.data, 0, mono.dataSize);
    ASSERT_EQ(api.SetPageDataEx(page, nullptr, 0, ONXIP_KIND_MONO, &mono), ONXIP_OK);
    EXPECT_EQ(CallUnit("OnxipDetectOrientation", "Detect-Orientation-1", page, 0, ONXIP_KIND_MASK_MONO), kNothingDone);
    EXPECT_EQ(Code(page, 0), 0);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// While a trace consumer enables the provider, each page step is framed by
// its start and end events.
TEST_F(DetectOrientationTest, TracesEachPageStep) {
    Open();
    const plat::GUID provider = {0x17E23FC2, 0xAC12, 0x4D53, {0x92, 0x9C, 0x8B, 0x37, 0x48, 0xF9, 0x1B, 0xFF}};
    ASSERT_TRUE(plat::EnableTraceProvider(provider, 4, 0x8000000000000000ull, 0));
    Run(1, [&](uint32_t p, int) { AttachGrey(p, TextPage()); }, [](uint32_t, int) {});
    int32_t starts = 0, ends = 0;
    for (const plat::TraceEventRecord& e : plat::ReadTraceEvents(provider)) {
        if (e.descriptor.Id == 101) ++starts;
        if (e.descriptor.Id == 102) {
            ++ends;
            EXPECT_EQ(e.descriptor.Opcode, 11);
        }
    }
    // Both units run for the page; the second ends at once.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
    plat::DisableTraceProvider(provider);
}

}  // namespace
