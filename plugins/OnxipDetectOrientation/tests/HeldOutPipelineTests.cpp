// The orientation plug-in in the real pipeline core with the trained models
// of the build's dic folder, on small 200 dpi pages drawn in the faces held
// out of the models' training (DejaVu Serif, VL Gothic): each kind of page
// turned by quarter turns comes back with the rotation code that makes it
// upright, decided by recognition (a confidence and difference rate as the
// trials give them, not the layout-only 10000 / -1).
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"
#include "plugins/tests/support/PluginPipeline.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>  // sscanf
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orient_test::Page;
using orient_test::TextDrawer;
using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr uint32_t kGrey = ONXIP_KIND_MASK_GRAY;
constexpr uint32_t kRotation = 0x30083;
constexpr int32_t kDpi = 200;

class HeldOutLog : public ::testing::Environment {
public:
    static const std::string& Path() {
        static const std::string path =
            (fs::temp_directory_path() / ("orientation_heldout_" + std::to_string(::getpid()) + ".log")).string();
        return path;
    }
    void SetUp() override {
        OnxLogInit(Path().c_str(), 64);
        OnxLogTerm();
    }
    void TearDown() override { fs::remove(Path()); }
};
[[maybe_unused]] ::testing::Environment* const kHeldOutLog = ::testing::AddGlobalTestEnvironment(new HeldOutLog);

// Part of an A4 page at 200 dpi (10 pt is about 28 px).
enum class Kind { kLatinOne, kLatinTwo, kJapaneseHorizontal, kJapaneseVertical, kPhotoBeside, kFewLines };

Page Draw(Kind kind) {
    TextDrawer serif("DejaVuSerif.ttf"), gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    EXPECT_TRUE(serif.ok() && gothic.ok());
    Page p(960, 1100);
    switch (kind) {
    case Kind::kLatinOne: orient_test::DrawColumn(serif, p, 80, 880, 100, 14, 26); break;
    case Kind::kLatinTwo:
        orient_test::DrawColumn(serif, p, 70, 450, 100, 14, 24);
        orient_test::DrawColumn(serif, p, 510, 890, 100, 14, 24, 7);
        break;
    case Kind::kJapaneseHorizontal:
        for (int32_t i = 0; i < 12; ++i)
            gothic.Draw(p, 80, 100 + i * 46, orient_test::kJapanese.substr((static_cast<size_t>(i) * 7) % 30), 28,
                        false, 25, 880);
        break;
    case Kind::kJapaneseVertical: orient_test::DrawVerticalColumns(gothic, p, 880, 100, 1000, 12, 28); break;
    case Kind::kPhotoBeside:
        orient_test::DrawColumn(serif, p, 70, 470, 100, 14, 24);
        p.Photo(530, 120, 360, 520);
        break;
    case Kind::kFewLines: orient_test::DrawColumn(serif, p, 80, 880, 100, 3, 26); break;
    }
    return p;
}

class HeldOutPipeline : public PluginPipeline {
protected:
    // The plug-in beside the core with OnxHelper, and its dic folder holding
    // all of the build's: engine, dictionaries and the trained models.
    void SetUp() override {
        PluginPipeline::Open({ORIENTATION_PLUGIN}, {kGrey, 0, 0});
        fs::copy_file(ONXHELPER_LIBRARY, folder + "/OnxHelper.so", fs::copy_options::overwrite_existing);
        const std::string dic = folder + "/dic";
        fs::create_directories(dic);
        ASSERT_TRUE(fs::exists(OCR_DIC_DIR "/lang_model.dat"));
        ASSERT_TRUE(fs::exists(OCR_DIC_DIR "/model.dat"));
        for (const auto& e : fs::directory_iterator(OCR_DIC_DIR)) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".so")) fs::copy_file(e.path(), dic + "/" + name, fs::copy_options::overwrite_existing);
            else fs::create_symlink(e.path(), dic + "/" + name);
        }
        OnxLogSetMask(0x5);
    }
    void AttachGrey(uint32_t page, const Page& p) {
        OnxipImageInfo image = NewImage(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), 8, kDpi);
        for (int32_t y = 0; y < p.height; ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + y * image.bytesPerLine,
                        p.pixels.data() + static_cast<size_t>(y) * p.width, static_cast<size_t>(p.width));
        Attach(page, 0, image);
    }
};

TEST_F(HeldOutPipeline, TurnedPagesComeBackUprightDecidedByRecognition) {
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{Kind::kLatinOne, "latin one column"},
                 {Kind::kLatinTwo, "latin two columns"},
                 {Kind::kJapaneseHorizontal, "japanese horizontal"},
                 {Kind::kJapaneseVertical, "japanese vertical"},
                 {Kind::kPhotoBeside, "photo beside text"},
                 {Kind::kFewLines, "few lines"}};
    for (const auto& k : kinds) {
        const Page upright = Draw(k.kind);
        for (int32_t t = 0; t < 4; ++t) {
            const Page page = orient_test::TurnedPage(upright, t);
            const size_t mark = plat::test::ReadFile(HeldOutLog::Path()).size();
            int32_t code = -1;
            const int32_t rc = Run(
                1, [&](uint32_t p, int) { AttachGrey(p, page); },
                [&](uint32_t p, int) { EXPECT_EQ(api.GetPageParamInt32Ex(p, 0, kRotation, &code), ONXIP_OK); });
            EXPECT_EQ(rc & 0xFFF, 0x011) << k.name << " turned " << t << " rc " << rc;
            const std::string log = plat::test::ReadFile(HeldOutLog::Path()).substr(mark);
            const size_t at = log.find("auto_page_direction_detection rc=");
            ASSERT_NE(at, std::string::npos) << k.name << " turned " << t << "\n" << log;
            int32_t decision = -1, dir = -2, confidence = -1;
            float rate = -2;
            ASSERT_EQ(std::sscanf(log.c_str() + at, "auto_page_direction_detection rc=%d dir=%d confidence=%d diff_rate=%f",
                                  &decision, &dir, &confidence, &rate),
                      4);
            const std::string what = std::string(k.name) + " turned " + std::to_string(t) +
                                     " confidence " + std::to_string(confidence) + " rate " + std::to_string(rate);
            const int32_t want = (4 - t) % 4;  // the view that makes the page upright
            EXPECT_EQ(decision, 0) << what;
            EXPECT_EQ(dir, want) << what;
            EXPECT_EQ(code, want + 1) << what;
            // The confidence is the best recognition score of the winning
            // view (lower is better; 10000 means no view was read). Measured
            // 670-918 on these pages under the sanitizer build; 1500 leaves a
            // margin of over 60 %.
            EXPECT_GE(confidence, 0) << what;
            EXPECT_LT(confidence, 1500) << what;
            // The difference rate is how much worse the opposite view scored
            // (-1 for a layout-only decision). Measured 0.25-0.67; it must
            // clear 0.1, the rate the unit's pass choice counts as clear.
            EXPECT_GT(rate, 0.1f) << what;
            EXPECT_LT(rate, 2.0f) << what;
        }
    }
}

}  // namespace
