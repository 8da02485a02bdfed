// Settings files: save and restore through the scanner access library down
// to the simulated scanner, with and without the multifeed patterns, and
// the reader against malformed files.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/XqpSettingsFile.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/config/Ini.h"
#include "simscanner/PanelMemories.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <iterator>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests call Current first, which creates the scanner and the frame. They then change the
// scanner's blocks with SetData, queue an answer for the file dialog, run a save or restore, and
// compare the file, the stored blocks and the message texts.
class XqpFileTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The image and its length are shared by the whole process, so they are cleared to keep
        // one test's bytes out of the next.
        std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
        DevSetImageLength = 0;
    }
    void TearDown() override {
        // The frame goes first, while the things the base fixture set up for it still exist.
        frame.reset();
        PanelTest::TearDown();
    }
    // The order matters: the old frame goes, the library closes its scanner, the simulated device
    // is replaced, and only then does a new frame select it. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void Current(const char* product, const std::string& extra = "") {
        frame.reset();
        rztwc_Close(0);
        Devices({product}, extra);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }
    // The next file dialog answers with `path` ("" cancels it), once it is up.
    static void AnswerFileDialog(const std::string& path) { AnswerNamedFileDialog("xqpFileDialog", path, 0); }
    static uint8_t Device(uint32_t offset) {
        uint8_t b = 0;
        EXPECT_EQ(SimScannerGetMemory(0, 0, offset, &b, 1), 0);
        return b;
    }
    // This writes the simulator's memory directly and leaves DevSetImage as it is, so a test can
    // make the two differ.
    static void SetDevice(uint32_t offset, int value) {
        ASSERT_EQ(SimScannerControl(0, ("eeprom " + std::to_string(offset) + " " + std::to_string(value)).c_str()), 0);
    }
    // The scanner's setting block (kSettings) or pattern block (kPatterns)
    // as it holds it: the length record, then the data.
    enum Block { kSettings = 4, kPatterns = 5 };
    static std::vector<uint8_t> Stored(Block which) {
        std::vector<uint8_t> b(simscanner::kPanelBlockMax);
        EXPECT_EQ(SimScannerGetMemory(0, which, 0, b.data(), uint32_t(b.size())), 0);
        // The length is stored high byte first and does not count the 4-byte record. With bytes 1
        // and 0x90 it is 400, and the block is cut to 404 bytes.
        b.resize(4 + ((b[0] << 8) | b[1]));
        return b;
    }
    // Data byte `i` of a block, read and stored through the access library.
    static uint8_t Data(Block which, uint32_t i) { return Stored(which)[4 + i]; }
    // The library takes whole blocks, so the stored one is read, changed in one byte and written
    // back with its length record untouched. Index `i` counts data bytes, so 100 is byte 104 of
    // the block. Current must have run, since the handle comes from the frame.
    void SetData(Block which, uint32_t i, int value) {
        std::vector<uint8_t> b = Stored(which);
        b[4 + i] = uint8_t(value);
        const uint16_t h = frame->CurrentInfo()->GetScannerHandle();
        const uint32_t n = uint32_t(b.size());
        ASSERT_EQ(which == kSettings ? rztwc_SetXqpSettingsData(h, b.data(), n) : rztwc_SetQMFSPatternData(h, b.data(), n),
                  0);
    }
    // The stream buffer iterators copy raw bytes without skipping white space. A file that cannot
    // be opened gives an empty vector.
    static std::vector<uint8_t> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
        // The temporary stream truncates an existing file and closes at the end of this statement,
        // so the content is complete before a dialog's answer leads to it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const plat::ShownMessageBox& b : plat::ShownMessageBoxes()) out.push_back(b.text);
        return out;
    }
    // The option alone is not enough: the scanner must also report the capability bit, which the
    // tests set with "VendorPage=115=8", 8 being bit 3.
    void WithPatterns(const char* product) {
        ASSERT_TRUE(plat::WritePrivateProfileString(product, "SaveRestore", "1",
                                                    (ProgramFolderWithSlash() + "XqpSettings.ini").c_str()));
    }

    // Null until Current has run.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(XqpFileTest, SettingsRoundTripThroughAFile) {
    Current(model::Dulva);
    SetData(kSettings, 100, 0x5A);
    SetData(kSettings, 300, 0x21);
    const std::string path = programFolder + "/saved.xqp";
    // The answer is queued before the call, because the save opens its dialog modally and does not
    // return until it is closed.
    AnswerFileDialog(path);
    ASSERT_EQ(TheDevSetCtrl().SaveSettingsFile(nullptr), 1);
    const std::vector<uint8_t> file = ReadAll(path);
    EXPECT_EQ(file, Stored(kSettings));  // the block as the scanner hands it out
    ASSERT_EQ(file.size(), 4 + simscanner::kXqpInitialLength);
    EXPECT_EQ(file[4 + 100], 0x5A);
    EXPECT_TRUE(Texts().empty());  // a plain save shows nothing

    SetData(kSettings, 100, 0);
    SetData(kSettings, 300, 0);
    SetDevice(200, 0x3C);
    // The image now differs from the scanner at byte 200, so finding 0x3C there afterwards proves
    // a fresh read.
    DevSetImage::Data()[200] = 0;
    AnswerFileDialog(path);
    ASSERT_EQ(TheDevSetCtrl().RestoreSettingsFile(nullptr), 1);
    EXPECT_EQ(Data(kSettings, 100), 0x5A);
    EXPECT_EQ(Data(kSettings, 300), 0x21);
    // The image is read again from the scanner after the restore.
    EXPECT_EQ(DevSetImage::Data()[200], 0x3C);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Settings will be updated.\nContinue?");
}

TEST_F(XqpFileTest, CancelledDialogsAndDeclinedRestoreChangeNothing) {
    Current(model::Dulva);
    const std::string path = programFolder + "/never.xqp";
    AnswerFileDialog("");
    EXPECT_EQ(TheDevSetCtrl().SaveSettingsFile(nullptr), 0);
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_TRUE(Texts().empty());
    // The scanner was released: another holder gets it.
    EXPECT_EQ(rztwc_StartDeviceExclusive(frame->CurrentInfo()->GetScannerHandle()), 1);
    rztwc_EndDeviceExclusive(frame->CurrentInfo()->GetScannerHandle());

    SetData(kSettings, 100, 7);
    AnswerFileDialog(programFolder + "/a.xqp");
    ASSERT_EQ(TheDevSetCtrl().SaveSettingsFile(nullptr), 1);
    SetData(kSettings, 100, 9);
    // This answers the restore's confirmation. The file holds 7 and the scanner 9, so a restore
    // that went ahead would show.
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    AnswerFileDialog(programFolder + "/a.xqp");
    EXPECT_EQ(TheDevSetCtrl().RestoreSettingsFile(nullptr), 0);
    EXPECT_EQ(Data(kSettings, 100), 9);
}

TEST_F(XqpFileTest, RefusedOrMalformedFilesChangeNothing) {
    Current(model::Dulva);
    SetData(kSettings, 100, 0x11);
    const std::string path = programFolder + "/mine.xqp";
    AnswerFileDialog(path);
    ASSERT_EQ(TheDevSetCtrl().SaveSettingsFile(nullptr), 1);
    const std::vector<uint8_t> good = ReadAll(path);
    SetData(kSettings, 100, 0x22);
    // Three different values tell the outcomes apart: 0x11 is in the file, 0x22 in the scanner and
    // 0x33 only in the image, where a fresh read would overwrite it.
    DevSetImage::Data()[100] = 0x33;

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* control;  // told to the scanner first, or null
        const char* message;
    };
    std::vector<uint8_t> tooLong = good;
    // The added zeros leave the length record as it was, so the file is longer than its record
    // says.
    tooLong.resize(517, 0);
    // The record still promises more data than the 196 bytes that follow it.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 200);
    // This block is consistent in itself, with a length of 1 * 256 + 144 = 400 and just as many
    // data bytes. It is refused because it does not match the scanner's own record.
    std::vector<uint8_t> other(4 + 400, 0x5A);
    other[0] = 400 >> 8, other[1] = 400 & 0xFF, other[2] = other[3] = 0;
    const Case cases[] = {
        // Checked against the scanner's own record before anything is written.
        {"4 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 4), nullptr, "File read error."},
        {"length field 0", {0, 0, 0, 0}, nullptr,
         "Restoration failed. (The restoration data is for a different scanner.)"},
        {"another model's block", other, nullptr,
         "Restoration failed. (The restoration data is for a different scanner.)"},
        {"refused by the scanner", good, "storerefuse 1",
         "Restoration failed. (The restoration data is for a different scanner.)"},
        {"517 bytes", tooLong, nullptr, "Restoration failed. (The restoration data is for a different scanner.)"},
        {"cut short", cut, nullptr, "File read error."},
        {"empty", {}, nullptr, "File read error."},
    };
    for (const Case& c : cases) {
        // Clearing here makes the last text belong to this row.
        plat::ClearShownMessageBoxes();
        WriteAll(path, c.file);
        if (c.control) {
            ASSERT_EQ(SimScannerControl(0, c.control), 0);
        }
        AnswerFileDialog(path);
        EXPECT_EQ(TheDevSetCtrl().RestoreSettingsFile(nullptr), 0) << c.what;
        // This has to stop the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(Texts().empty()) << c.what;
        EXPECT_EQ(Texts().back(), c.message) << c.what;
        EXPECT_EQ(Data(kSettings, 100), 0x22) << c.what;
        EXPECT_EQ(DevSetImage::Data()[100], 0x33) << c.what;
    }
}

TEST_F(XqpFileTest, PatternsTravelWithTheSettingsWhenTheModelKeepsThem) {
    Current(model::Dulva, "VendorPage=115=8\n");
    WithPatterns(model::Dulva);
    SetData(kSettings, 100, 0x44);
    SetData(kPatterns, 10, 0x66);
    SetData(kPatterns, 46, 0);
    // The pattern count takes two data bytes, high byte first, so 0 and 3 make three.
    SetData(kPatterns, 47, 3);  // three stored patterns
    const std::string path = programFolder + "/withpatterns.xqp";
    AnswerFileDialog(path);
    ASSERT_EQ(TheDevSetCtrl().SaveSettingsFile(nullptr), 1);
    const std::vector<uint8_t> file = ReadAll(path);
    // The settings block with its record ends here and the "QMFS" tag begins. After the tag come a
    // 4-byte length record and the pattern data.
    const size_t h = 4 + simscanner::kXqpInitialLength;
    ASSERT_EQ(file.size(), h + 4 + 4 + simscanner::kQmfsInitialLength);
    EXPECT_EQ(std::string(file.begin() + h, file.begin() + h + 4), "QMFS");
    // 55 is 4 bytes of tag, 4 of length record and data byte 47, the low byte of the count.
    EXPECT_EQ(file[h + 55], 3);
    EXPECT_EQ(Texts().back(), "3 multifeed patterns were saved.");

    SetData(kSettings, 100, 0);
    SetData(kPatterns, 10, 0);
    plat::ClearShownMessageBoxes();
    AnswerFileDialog(path);
    ASSERT_EQ(TheDevSetCtrl().RestoreSettingsFile(nullptr), 1);
    EXPECT_EQ(Data(kSettings, 100), 0x44);
    EXPECT_EQ(Data(kPatterns, 10), 0x66);
    EXPECT_EQ(Texts().back(), "3 multifeed patterns were restored.");

    // A plain file given to this model restores the settings alone.
    std::vector<uint8_t> plain(file.begin(), file.begin() + static_cast<long>(h));
    WriteAll(path, plain);
    SetData(kSettings, 100, 0);
    SetData(kPatterns, 10, 0);
    plat::ClearShownMessageBoxes();
    AnswerFileDialog(path);
    ASSERT_EQ(TheDevSetCtrl().RestoreSettingsFile(nullptr), 1);
    EXPECT_EQ(Data(kSettings, 100), 0x44);
    // Still the 0 set just before, not the 0x66 of the full file: without a pattern block the
    // scanner's patterns are left alone.
    EXPECT_EQ(Data(kPatterns, 10), 0);
    ASSERT_EQ(Texts().size(), 1u);  // the confirmation, no pattern message
}

TEST_F(XqpFileTest, PatternCountsOutsideOneToEightSayNoPatternWasSaved) {
    Current(model::Dulva, "VendorPage=115=8\n");
    WithPatterns(model::Dulva);
    SetData(kPatterns, 46, 0);
    // The two values lie just outside the valid range. The save itself still succeeds and only the
    // message changes.
    for (int count : {0, 9}) {
        SetData(kPatterns, 47, count);
        plat::ClearShownMessageBoxes();
        AnswerFileDialog(programFolder + "/n" + std::to_string(count) + ".xqp");
        ASSERT_EQ(TheDevSetCtrl().SaveSettingsFile(nullptr), 1);
        EXPECT_EQ(Texts().back(), "No multifeed pattern was saved.") << count;
    }
}

TEST(XqpFileReader, LayoutsStayInsideTheFile) {
    // Settings of 4 data bytes, the tag, a pattern block of 60 data bytes
    // naming two patterns.
    std::vector<uint8_t> f = {0, 4, 0, 1, 'a', 'b', 'c', 'd', 'Q', 'M', 'F', 'S', 0, 60, 0, 0};
    f.resize(f.size() + 60, 0);
    // Pattern data starts at 8 + 4 + 4 = 16, so these are its data bytes 46 and 47, the count.
    f[8 + 54] = 0, f[8 + 55] = 2;
    XqpFileLayout l;
    ASSERT_TRUE(ParseXqpFile(f.data(), f.size(), true, l));
    EXPECT_EQ(l.settingsLength, 8u);
    EXPECT_EQ(l.patternLength, 64u);
    EXPECT_EQ(l.patternCount, 2);
    // With patterns off the tag is not looked for and the whole file of 76 bytes counts as
    // settings, although its record says 4.
    ASSERT_TRUE(ParseXqpFile(f.data(), f.size(), false, l));
    EXPECT_EQ(l.settingsLength, f.size());
    // A pattern length past the end, a record past the end, a tag at the end.
    std::vector<uint8_t> longPattern = f;
    // One more than the 60 data bytes present.
    longPattern[13] = 61;
    EXPECT_FALSE(ParseXqpFile(longPattern.data(), longPattern.size(), true, l));
    std::vector<uint8_t> longSettings = f;
    // The high byte makes the settings length 256 + 4 = 260, far past the 76 bytes of the file.
    longSettings[0] = 1;
    EXPECT_FALSE(ParseXqpFile(longSettings.data(), longSettings.size(), true, l));
    std::vector<uint8_t> tagOnly(f.begin(), f.begin() + 12);
    EXPECT_FALSE(ParseXqpFile(tagOnly.data(), tagOnly.size(), true, l));

    // Random files: every accepted layout lies inside the file.
    std::mt19937 rng(129);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> data(rng() % 700);
        // About one byte in four is a letter of the tag and the rest are 0 to 7. Tags and short
        // lengths thus turn up far more often than in evenly random bytes, and more files get past
        // the first checks.
        for (uint8_t& b : data) b = static_cast<uint8_t>(rng() % 4 == 0 ? "QMFS"[rng() % 4] : rng() % 8);
        for (bool patterns : {false, true}) {
            if (!ParseXqpFile(data.data(), data.size(), patterns, l)) continue;
            ASSERT_LE(l.settingsLength, data.size());
            // A pattern length of 0 means no pattern block, and then there are no 4 tag bytes to
            // count. In the hand-made file above the sum is 8 + 4 + 64 = 76, exactly its size.
            if (l.patternLength) {
                ASSERT_LE(l.settingsLength + 4 + l.patternLength, data.size());
            }
        }
    }
}

}  // namespace
