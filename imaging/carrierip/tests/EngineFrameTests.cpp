// The engine's frame: settings and their defaults, job values, the log,
// the image record, the analysis record and the rotation canvas.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/UniteImage.h"

#include <gtest/gtest.h>

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Unlike EngineFixture, this fixture does not attach the engine: each test decides whether, when
// and with which module path that happens.
class EngineFrame : public testing::Test {
protected:
    void SetUp() override {
        // The engine state is shared by the whole process, so settings left by one test would
        // otherwise reach the next.
        Engine() = EngineState{"", "TZ4UNITE.INI", "", {}, 0, 0};
        folder_ = plat::test::MakeTempDir("cs");
    }
    std::string folder_;
};

TEST_F(EngineFrame, SettingsDefaultsAndValues) {
    EngineAttach(folder_ + "/carrierip.so");
    // A reference into the engine's state, not a copy, so the checks after the second attach see
    // the newly read values through it.
    const DetectionSettings& d = Engine().detection;
    // The new folder holds no settings file yet, so these are the built-in defaults.
    EXPECT_EQ(d.markLength, 35);
    EXPECT_DOUBLE_EQ(d.whiteRectWidth, 4.0);
    EXPECT_DOUBLE_EQ(d.blackRectWidth, 4.0);
    EXPECT_DOUBLE_EQ(d.admitErrorW, 1.0);
    EXPECT_EQ(d.searchLength, 2);
    EXPECT_EQ(d.reverseOkNum, 6);
    EXPECT_EQ(d.reverseMaxNum, 54);
    EXPECT_EQ(d.okLengthNum, 6);
    EXPECT_EQ(d.threshold, 128);
    EXPECT_EQ(d.reduceWidth, 15);
    EXPECT_EQ(Engine().logMode, 0);
    char path[260] = "";
    ASSERT_EQ(getIniPath(path), 0);
    EXPECT_EQ(std::string(path), folder_ + "/tz4unite.ini");
    EXPECT_EQ(Engine().jobFilePath, plat::GetTempPath() + "tz4uniset.cfg");

    ASSERT_TRUE(plat::test::WriteFile(folder_ + "/tz4unite.ini",
                                      "[COMMON]\nLOG_MODE=2\n[TZ4UNITE_CARRIER_SHEET]\nICS_MARK_LENGTH=20\n"
                                      "IALB_ADMIT_ERROR_B=50\n[TZ4UNITE_CARRIER_SHEET_DEFAULT_SPEC]\n"
                                      "WHITE_RECT_WIDTH=350\n"));
    // Settings are read while attaching, so the file just written takes effect only through
    // another attach.
    EngineAttach(folder_ + "/carrierip.so");
    EXPECT_EQ(d.markLength, 20);
    // The file gives these two values in hundredths: 350 becomes 3.5 and 50 becomes 0.5. The mark
    // length is taken as it stands.
    EXPECT_DOUBLE_EQ(d.whiteRectWidth, 3.5);
    EXPECT_DOUBLE_EQ(d.admitErrorB, 0.5);
    EXPECT_EQ(Engine().logMode, 2);
}

// With an empty module path the settings stay at zero; not even the defaults, such as 35 for the
// mark length, are filled in. The file written first shows that it is not picked up.
TEST_F(EngineFrame, UnknownModuleReadsNothing) {
    ASSERT_TRUE(plat::test::WriteFile(folder_ + "/tz4unite.ini", "[TZ4UNITE_CARRIER_SHEET]\nICS_MARK_LENGTH=20\n"));
    EngineAttach("");
    EXPECT_EQ(Engine().detection.markLength, 0);
    EXPECT_EQ(Engine().settingsPath, "TZ4UNITE.INI");
    char path[260] = "unchanged";
    // On failure the caller's buffer is left as it was.
    EXPECT_EQ(getIniPath(path), kCsNoModule);
    EXPECT_STREQ(path, "unchanged");
}

TEST_F(EngineFrame, JobValuesAndSettingsWithoutPath) {
    EngineAttach(folder_ + "/carrierip.so");
    ASSERT_TRUE(plat::test::WriteFile(plat::GetTempPath() + "tz4uniset.cfg", "[TZ4UNISET]\nPROC=-1\nSIZE=5\n"));
    // PROC=-1 is a real value in the job file and must stay distinct from kJobValueMissing, which
    // stands for a key that is not there.
    EXPECT_EQ(readJobInt("TZ4UNISET", "PROC"), -1);
    EXPECT_EQ(readJobInt("TZ4UNISET", "SIZE"), 5);
    EXPECT_EQ(readJobInt("TZ4UNISET", "NONE"), kJobValueMissing);
    // Without a path the Windows folder's file is read, not the engine's.
    ASSERT_TRUE(plat::test::WriteFile(folder_ + "/tz4unite.ini", "[TZ4UNITE_CALC_CS_SKEW]\nADMIT_ERROR_PIXCEL=9\n"));
    // The two files and the default hold different numbers, 9, 7 and 3, so the value returned
    // tells which source was used.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("Windows"), "TZ4UNITE.INI"),
                                      "[TZ4UNITE_CALC_CS_SKEW]\nADMIT_ERROR_PIXCEL=7\n"));
    EXPECT_EQ(readIniInt("TZ4UNITE_CALC_CS_SKEW", "ADMIT_ERROR_PIXCEL", 3, nullptr), 7);
    EXPECT_EQ(readEngineInt("TZ4UNITE_CALC_CS_SKEW", "ADMIT_ERROR_PIXCEL", 3), 9);
    // The engine's file has no COMMON section here, so the default comes back.
    EXPECT_EQ(readEngineInt("COMMON", "LOG_MODE", 0), 0);
}

TEST_F(EngineFrame, LogLinesAndAnalysisRecord) {
    // The engine is not attached and its log mode is 0, yet these calls write: the level is not
    // checked inside them.
    logLine("first");
    logTime("[TIME]step START : ");
    controlInf r;
    ASSERT_EQ(initControlInf(&r, 2), 0);
    EXPECT_EQ(r.kindOfProc, 2);
    ASSERT_NE(r.cornerCoors, nullptr);
    ASSERT_NE(r.contentPutinPaper, nullptr);
    // Index 32 is read to show that both arrays reach at least 33 entries and start cleared.
    EXPECT_EQ(r.contentPutinPaper[32], 0);
    EXPECT_EQ(r.cornerCoors[32].lowerRight.y, 0);
    // Distinct numbers, so that a dump line printing the wrong field would not match.
    r.basePoint = {12, 34};
    r.cornerCoors[3].lowerRight = {5, 6};
    r.contentPutinPaper[1] = 1;
    r.foundShadow = 1;
    dumpControlInf(r);
    freeControlInf(&r);
    // Freeing also clears the pointer, which keeps a stale address out of the record.
    EXPECT_EQ(r.cornerCoors, nullptr);
    const std::string log = plat::test::ReadFile(EngineFilePath("C:\\WINDOWS\\Temp\\tz4unite.log"));
    // Searching backwards from position 0 can match only at the start, so this checks that the log
    // begins with these lines, in the order of the calls.
    EXPECT_EQ(log.rfind("first\n[TIME]step START :   ", 0), 0u) << log.substr(0, 60);
    for (const char* want : {"-----------OUTPUT STRAT controlInf---------------\n", "basePoint.x       : 12\n",
                             "basePoint.y       : 34\n", "contentPutinPaper[1]   : 1\n", "info of PaperNo.32\n",
                             "cornerCoors[3].lowerRight.x  : 5\n", "cornerCoors[3].lowerRight.y  : 6\n",
                             "kindOfProc         : 2\n", "foundShadow : TRUE\n", "hasContent : FALSE\n",
                             "-----------OUTPUT FINISH controlInf---------------\n"})
        EXPECT_NE(log.find(want), std::string::npos) << want;
    // The dumps' folder is the log's, whatever the case of its name.
    EXPECT_EQ(plat::DirName(EngineFilePath("C:\\WINDOWS\\TEMP\\x.bmp")),
              plat::DirName(EngineFilePath("C:\\Windows\\Temp\\tz4unite.log")));
}

TEST_F(EngineFrame, ImageRecordAndBitmapHolder) {
    std::vector<uint8_t> pixels(12 * 5, 7);
    // A 4 x 5 image of 24 bits: 12 bytes a row, 60 in all. The horizontal resolution is 65836,
    // whose low 16 bits are 300, the value expected in the view.
    UniteImage in{pixels.data(), 24, 0, 4, 5, 12, 60, 0x10000 + 300, 200, 0, 0, 3, 4};
    CABitmap view;
    AttachUniteImage(&view, in);
    EXPECT_EQ(view.bits, pixels.data());
    // Not owned: the pixels remain the vector's, and the view must not free them.
    EXPECT_EQ(view.owned, 0);
    EXPECT_EQ(view.xDpi, 300);
    EXPECT_EQ(view.yDpi, 200);
    UniteImage out{};
    // A leftover value, to prove that filling the record overwrites the reserved words too.
    out.reserved0 = 9;
    FillUniteImage(&out, view);
    EXPECT_EQ(out.bits, pixels.data());
    // The record went in with format 0. The view does not carry that through, and the record
    // filled from it always says 1.
    EXPECT_EQ(out.format, 1);
    EXPECT_EQ(out.imageSize, 60);
    EXPECT_EQ(out.xDpi, 300);
    EXPECT_EQ(out.reserved0, 0);
    EXPECT_EQ(out.right, 3);
    EXPECT_EQ(out.bottom, 4);

    BitmapHolder h{};
    ASSERT_EQ(newBitmapHolder(&h), 0);
    ASSERT_NE(h.bitmap, nullptr);
    EXPECT_EQ(h.owned, 1);
    // Gives the bitmap pixels of its own, so the release is tried on a holder that is not empty.
    ASSERT_EQ(h.bitmap->Create(8, 8, 8), 0);
    releaseBitmapHolder(&h);
    EXPECT_EQ(h.bitmap, nullptr);
}

TEST_F(EngineFrame, RotationCanvas) {
    CABitmap src;
    ASSERT_EQ(src.Create(100, 50, 8), 0);
    // A black block of 20 x 10 on white, off centre, so that a turn in the wrong direction or a
    // mirrored one would show.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x) src.SetPixel(x, y, (x >= 10 && x < 30 && y >= 10 && y < 20) ? 0 : 255);
    CABitmapInfo info;
    src.GetInfo(&info);
    CABitmapInfo canvas{};
    // The canvas is made first, sized for the angle and filled white, and the rotation then draws
    // into it. At 90 degrees 100 x 50 becomes 50 x 100, and the 50-byte rows are padded to 52.
    ASSERT_EQ(makeRotatedCanvas(&canvas, info, 90), 0);
    EXPECT_EQ(canvas.width, 50);
    EXPECT_EQ(canvas.height, 100);
    EXPECT_EQ(canvas.stride, 52);
    EXPECT_EQ(canvas.bits[0], 0xFF);
    ASSERT_EQ(rotateIntoCanvas(&canvas, info, 90), 0);
    // Turned a quarter clockwise: the block near the top left goes near the
    // top right.
    CABitmap turned;
    turned.AttachInfo(canvas);
    uint32_t v = 0;
    // A clockwise quarter turn takes (x, y) to (50 - y, x), so (20, 15) inside the block arrives
    // at (35, 20). At (15, 20) a mirrored turn would have put black. The limits 64 and 192 leave
    // room for blended grey levels.
    ASSERT_EQ(turned.GetPixel(50 - 15, 20, &v), 0);
    EXPECT_LT(v, 64u);
    ASSERT_EQ(turned.GetPixel(15, 20, &v), 0);
    EXPECT_GT(v, 192u);
    // Freed before the same record takes a second canvas. The view still holds the old address
    // until AttachInfo points it at the new pixels, so it must not be read in between.
    freeCanvas(&canvas);

    ASSERT_EQ(makeRotatedCanvas(&canvas, info, 0), 0);
    EXPECT_EQ(canvas.width, 100);
    EXPECT_EQ(canvas.height, 50);
    ASSERT_EQ(rotateIntoCanvas(&canvas, info, 0), 0);
    turned.AttachInfo(canvas);
    ASSERT_EQ(turned.GetPixel(15, 15, &v), 0);
    // At angle 0 the block stays in place and its black is exact, with no tolerance needed.
    EXPECT_EQ(v, 0u);
    freeCanvas(&canvas);

    CABitmap mono;
    ASSERT_EQ(mono.Create(16, 16, 1), 0);
    mono.GetInfo(&info);
    // A canvas can be made for a 1-bit image, but rotating into it is refused. The canvas still
    // has to be freed after that failure.
    ASSERT_EQ(makeRotatedCanvas(&canvas, info, 10), 0);
    EXPECT_EQ(rotateIntoCanvas(&canvas, info, 10), kCsPrimitiveFailed);
    freeCanvas(&canvas);
}

}  // namespace
