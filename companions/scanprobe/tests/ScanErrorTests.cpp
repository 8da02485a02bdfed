// scanprobe's error kinds from a failed call's status, their messages, and
// the log file.
#include "companions/scanprobe/ScanError.h"
#include "companions/scanprobe/ScanProbeLog.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace scanprobe;

namespace {

TwainFailureStatus Condition(uint16_t cc) {
    TwainFailureStatus s;
    s.statusOk = true;
    s.conditionCode = cc;
    return s;
}

// Condition code 5 (operation error) with the extended status as received.
TwainFailureStatus Extended(uint16_t error, uint16_t addInfo, uint16_t hw = 0, bool loaded = false) {
    TwainFailureStatus s = Condition(5);
    s.extStatusOk = true;
    s.errorCode = error;
    s.addInfo = addInfo;
    s.hwCode = hw;
    s.feederLoaded = loaded;
    return s;
}

TEST(ScanErrorKinds, FromConditionCodesAndExtendedStatus) {
    TwainFailureStatus noStatus = Extended(3, 0x0180);
    noStatus.statusOk = false;
    TwainFailureStatus internal = Extended(3, 0x0180);
    internal.internalOk = true;
    internal.internalCode = 0x129;
    TwainFailureStatus internalOther = internal;
    internalOther.internalCode = 0x77;
    const struct {
        const char* what;
        TwainFailureStatus status;
        int kind, detail;
    } cases[] = {
        {"success", Condition(0), 3, 0},
        {"low memory", Condition(2), 4, 0},
        {"no source", Condition(3), 11, 0},
        {"bad value", Condition(10), 5, 0},
        {"sequence error", Condition(11), 7, 0},
        {"unsupported capability", Condition(13), 59, 0},
        {"paper jam", Condition(20), 15, 0},
        {"double feed, over-skew", [] { auto s = Condition(21); s.addInfo = 0x0780; s.hwCode = 0x53; return s; }(), 16, 0},
        {"double feed", Condition(21), 17, 0},
        {"device offline", Condition(23), 14, 0},
        {"bummer", Condition(1), 52, 1},
        {"unknown condition", Condition(40), 52, 40},
        {"no paper, none loaded", Extended(3, 0x0380), 24, 0},
        {"no paper, feeder loaded", Extended(3, 0x0380, 0, true), 60, 0},
        {"jam by extended status", Extended(3, 0x0180), 15, 0},
        {"cover open", Extended(3, 0x0280), 23, 0},
        {"double feed with over-skew", Extended(3, 0x0780, 0x53), 16, 0},
        {"double feed, status only", Extended(3, 0x0780, 0xFFFF), 17, 0},
        {"imprinter", Extended(3, 0x1080), 26, 0},
        {"driver memory", Extended(3, 0x1380), 4, 0},
        {"unknown device condition", Extended(3, 0x9999), 47, 0x9999},
        {"hardware", Extended(4, 0x0380), 32, 0},
        {"unknown hardware", Extended(4, 0x0100), 48, 0x0001},
        {"error 2 with info", Extended(2, 0x3412), 46, 0x1234},
        {"error 2 without", Extended(2, 0), 3, 0},
        {"error 5", Extended(5, 0x0020), 5, 0},
        {"error 6", Extended(6, 0), 42, 0},
        {"error 11", Extended(11, 0x0180), 43, 0},
        {"other error code", Extended(9, 0), 51, 9},
        {"status query failed", noStatus, 15, 0},
        {"internal error mapped", internal, 22, 0},
        {"internal error not mapped", internalOther, 15, 0},
    };
    for (const auto& c : cases) {
        const ScanErrorCode code = ClassifyTwainFailure(c.status);
        EXPECT_EQ(code.kind, c.kind) << c.what;
        EXPECT_EQ(code.detail, c.detail) << c.what;
    }
}

TEST(ScanErrorMessages, TextsByKind) {
    const struct {
        int kind, detail;
        const char* text;
        int site;
        const char* message;
    } cases[] = {
        {9, 1, nullptr, 186, "[SP01035E]\n\nAn error occurred.\nError Code: 9-1-1-186"},
        {24, 0, nullptr, 712, "[SP01016E]\n\nNo paper was on the ADF Paper Chute or Hopper."},
        {17, 0, nullptr, 712,
         "[SP01032E]\n\nScanning is canceled for the following reasons.\n\n\"Multifeed error was detected.\""},
        {47, 0x9999, nullptr, 712,
         "[SP01032E]\n\nScanning is canceled for the following reasons.\n\n\"A hardware error was detected. (47-9999)\""},
        {54, 5, "/out/scanprobe00000001.tif", 831,
         "[SP01144E]\n\nFailed to output the file.\nFile name:\"/out/scanprobe00000001.tif\""},
        {55, 0, nullptr, 627,
         "[SP01012E]\n\nNo files can be created in the specified folder.\nThe folder cannot be accessed or is "
         "write-protected."},
    };
    for (const auto& c : cases) {
        std::string message;
        unsigned style = 0;
        ASSERT_TRUE(ScanErrorMessage(c.kind, c.detail, c.text, c.site, message, style)) << c.kind;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(style, plat::MB_OK | plat::MB_ICONERROR);
    }
    std::string message;
    unsigned style = 0;
    EXPECT_FALSE(ScanErrorMessage(7, 0, nullptr, 0, message, style));
    EXPECT_FALSE(ScanErrorMessage(13, 0, nullptr, 0, message, style));
}

TEST(ScanErrorMessages, PaperJamAsksWhetherToContinue) {
    plat::SetMessageBoxHeadless(true);
    plat::ClearShownMessageBoxes();
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    EXPECT_TRUE(ShowScanError(0, SEK_PAPER_JAM, nullptr, 712));
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    EXPECT_FALSE(ShowScanError(0, SEK_PAPER_JAM, nullptr, 712));
    EXPECT_FALSE(ShowScanError(0, 24, nullptr, 712));
    EXPECT_TRUE(ShowScanError(0, SEK_SEQUENCE, nullptr, 712));  // shows nothing
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "scanprobe");
    EXPECT_EQ(boxes[0].type & plat::MB_TYPEMASK, plat::MB_YESNO);
    EXPECT_EQ(boxes[0].text.substr(0, 12), "[SP01066Q]\n\n");
}

TEST(ScanProbeLogFile, LinesAreAppendedAndAnOversizedLogEmptied) {
    const std::string log = plat::GetTempPath() + "scanprobe.log";
    std::remove(log.c_str());
    WriteLogLine(kLogProgress, "%s MSG_OPENDSM", "CScanProc::OpenDSM");
    WriteLogLine(kLogFailure, "\n");  // only a line feed: nothing
    WriteLogLine(kLogFailure, "%s rc=%d\n", "CScanProc::OpenDS", 1);
    std::string text = plat::test::ReadFile(log);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find(", x86, 0x"), std::string::npos);
    EXPECT_NE(text.find(", 0x04, CScanProc::OpenDSM MSG_OPENDSM\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(", 0x01, CScanProc::OpenDS rc=1\r\n"), std::string::npos) << text;

    // A message longer than a line holds is cut, never overflowing.
    WriteLogLine(kLogProgress, "%s", std::string(5000, 'x').c_str());
    {
        std::ofstream grow(log, std::ios::app | std::ios::binary);
        grow << std::string(11 * 1024 * 1024, 'g');
    }
    WriteLogLine(kLogProgress, "after");
    text = plat::test::ReadFile(log);
    EXPECT_LT(text.size(), 200u);
    EXPECT_NE(text.find("after\r\n"), std::string::npos);
}

}  // namespace
