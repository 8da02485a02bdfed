// The vendor DAT forwarders against the scanctl double, for what the real
// scanctl cannot be made to show: its larger hardware status record and a
// refused DAT passed on to the application with its report.
#include "source/tests/SettingTestSource.h"

#include "source/core/CustomVocabulary.h"
#include "source/core/VendorRecords.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

class VendorDouble : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdScanner.id", "12,Alpha\n"));
        ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdwReadThreadParam.ini", "[Common]\nMessageLevel=2\n"));
        ASSERT_NO_FATAL_FAILURE(s.Open(731));
    }
    void TearDown() override {
        unsetenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS");
        for (const char* f : {"vdScanner.id", "vdwReadThreadParam.ini"}) std::remove((kModuleDir + "/" + f).c_str());
    }
    TW_UINT16 Status() {
        TW_STATUS st{};
        st.ConditionCode = 0xEEEE;
        EXPECT_EQ(s.Call(DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
        return st.ConditionCode;
    }
    settingtest::OpenSource s;
};

// scanctl writes its full 32-byte status under the renamed id; the
// application's 10- and 12-byte records get their fields and nothing more.
TEST_F(VendorDouble, HardwareStatusFillsOnlyTheApplicationsRecord) {
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "128,2", 1);  // no paper, manual feed
    struct Row {
        TW_UINT16 dat;
        size_t size;
    };
    for (const Row r : {Row{DAT_EXT_HWSTATUS, sizeof(tagTW_EXT_HWSTATUS)},
                        Row{DAT_EXT_HWSTATUS2, sizeof(tagTW_EXT_HWSTATUS2)}}) {
        SCOPED_TRACE(r.dat);
        std::vector<uint8_t> record(r.size + 22, 0xA5);
        const TW_UINT16 rc = s.Call(r.dat, MSG_GET, record.data());
        if (r.dat == DAT_EXT_HWSTATUS2) {
            // The double does not answer 0x8016: its refusal reaches the application.
            EXPECT_EQ(rc, TWRC_FAILURE);
            EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        } else {
            ASSERT_EQ(rc, TWRC_SUCCESS);
            EXPECT_EQ(record[3], 0x80);
            EXPECT_EQ(record[4], 2);
        }
        for (size_t i = r.size; i < record.size(); ++i) ASSERT_EQ(record[i], 0xA5) << i;
    }
}

// A refusal of scanctl keeps its return and condition codes and is reported
// at message level 2 with the worker's location.
TEST_F(VendorDouble, RefusedDatsReachTheApplicationWithScanctlsCode) {
    struct Row {
        TW_UINT16 dat, msg;
        const char* location;
    };
    const Row rows[] = {
        {DAT_INQUIRY, MSG_GET, "-0807D1 )"},
        {DAT_EXT_CONSUMABLECOUNTER, MSG_GET, "-080AAA )"},
        {DAT_EXT_RESETCOUNT, MSG_SET, "-080AFD )"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.location);
        plat::ClearShownMessageBoxes();
        uint8_t record[128] = {};
        EXPECT_EQ(s.Call(r.dat, r.msg, record), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Class 4, code rc << 16 | condition code.
        EXPECT_NE(boxes[0].text.find(std::string("( 04-00010009") + r.location), std::string::npos) << boxes[0].text;
    }
}

}  // namespace
