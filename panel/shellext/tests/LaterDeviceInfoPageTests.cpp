// The Device Info page of the later builds on the simulated scanner: the
// rows each build shows by device type, the firmware reply's versions, the
// two endorser groups of raskopanel, the first-use date and serial number
// from the device's setting memory, and the dump file.
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shellext;

class LaterDeviceInfo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner()); }
    void TearDown() override {
        later::ResetDeviceSetContext();
        ReleaseStiDevice();
        SelectBuild("dulvapanel");
    }
    // The build selected and the device of these lines opened as a sheet
    // opens it.
    static void Open(const char* build, const std::string& lines) {
        ASSERT_TRUE(SelectBuild(build));
        ASSERT_NO_FATAL_FAILURE(shellext_test::UseNamedDevice("Model=36\n" + lines));
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        for (DevicePageKind k : {kPageDeviceInfo, kPageDeviceSet}) PageRecordOf(k).sti = ThePageSet().sti;
        RunDeviceCheck();
        ASSERT_EQ(ThePageSet().deviceState, 0);
        later::ResetDeviceSetContext();
    }
    // Bytes put into the device's setting memory and committed, with the
    // master build's wide write whatever build the test runs.
    static void Poke(WORD address, const std::vector<BYTE>& bytes) {
        const std::string build = TheBuild().name;
        const DeviceType type = ThePageSet().deviceType;
        SelectBuild("dulvapanel");
        ThePageSet().deviceType = 15;
        std::vector<BYTE> data = {static_cast<BYTE>(address >> 8), static_cast<BYTE>(address),
                                  static_cast<BYTE>(bytes.size() >> 8), static_cast<BYTE>(bytes.size())};
        data.insert(data.end(), bytes.begin(), bytes.end());
        PageRecord* r = &PageRecordOf(kPageDeviceSet);
        EXPECT_EQ(RunDiagnosticCommand(r, kDiagEepromWriteLong, data.data(), static_cast<DWORD>(data.size())), 1);
        EXPECT_EQ(RunDiagnosticCommand(r, kDiagEepromCommit, nullptr, 0), 1);
        SelectBuild(build.c_str());
        ThePageSet().deviceType = type;
    }
    void StartPage() {
        page_ = CreateDeviceInfoPageWidget();
        ASSERT_TRUE(StartDeviceInfoPage(page_.get()));
        list_ = page_->findChild<QTreeWidget*>("1004");
        ASSERT_NE(list_, nullptr);
    }
    // Every row in list order, as "label = value": each group opened in
    // turn (one group is open at a time) and closed again.
    std::vector<std::string> Rows() {
        CTreeList& t = *DeviceInfoData().list;
        const int groups = list_->topLevelItemCount();
        std::vector<std::string> rows;
        for (int head = 0; head < groups; ++head) {
            t.ClickRow(head);
            const int shown = list_->topLevelItemCount() - groups + 1;
            for (int i = head; i < head + shown; ++i)
                rows.push_back(list_->topLevelItem(i)->text(0).toStdString() + " = " +
                               list_->topLevelItem(i)->text(1).toStdString());
            t.ClickRow(head);
        }
        return rows;
    }
    std::string Value(const std::string& label) {
        for (const std::string& row : Rows())
            if (row.compare(0, label.size() + 3, label + " = ") == 0) return row.substr(label.size() + 3);
        return "<none>";
    }
    std::unique_ptr<QWidget> page_;
    QTreeWidget* list_ = nullptr;
};

TEST_F(LaterDeviceInfo, RaskoTypeSixteenShowsItsBoardsAndBothEndorsers) {
    ASSERT_NO_FATAL_FAILURE(Open("raskopanel",
                                 "DeviceName=Rasko 9200\nFirmware=S100\nFirmwareMore=M200E300F400P500\n"
                                 "VendorPage=92=0xA3 93=0x61"));
    ASSERT_EQ(ThePageSet().deviceType, 16);
    ASSERT_NO_FATAL_FAILURE(StartPage());
    EXPECT_EQ(DeviceInfoData().list->RowCount(), 11);  // the second endorser is a group of its own
    const std::vector<std::string> rows = Rows();
    auto at = [&](const std::string& row) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == row) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(at("Firmware Version (SDC) = S100"), 0);
    EXPECT_GE(at("Firmware Version (MDC) = M200"), 0);
    EXPECT_GE(at("Firmware Version (PUC) = P500"), 0);
    EXPECT_EQ(at("Product Revision = 0100"), -1);
    const int post = at("Endorser(post) = Yes");
    const int pre = at("Endorser(pre) = Yes");
    ASSERT_GE(post, 0);
    ASSERT_GT(pre, post);
    EXPECT_EQ(rows[post + 1], "Mechanical Endorser = Yes");
    EXPECT_EQ(rows[post + 3], "Electrical Endorser = Yes");
    EXPECT_EQ(rows[post + 4], "Maximum Endorser Identifiers = 3 ");
    EXPECT_EQ(rows[post + 5], "Endorser Firmware Version = E300");
    EXPECT_EQ(rows[pre + 1], "Mechanical Endorser = No");
    EXPECT_EQ(rows[pre + 2], "Stamper = Yes");
    EXPECT_EQ(rows[pre + 4], "Maximum Endorser Identifiers = 1 ");
    EXPECT_EQ(rows[pre + 5], "Endorser Firmware Version = F400");
    EXPECT_GT(at("Miscellaneous = "), pre);
    EXPECT_GE(at("Scanner Memory = 64 MB"), 0);
    EXPECT_GE(at("Currently connected interface = USB 1.1"), 0);
    EXPECT_EQ(Value("Interface"), "SCSI/USB");
}

TEST_F(LaterDeviceInfo, TheDateAndSerialComeFromTheBytesOfTheBuild) {
    const struct {
        const char* build;
        const char* device;
        WORD dateAt;
        std::vector<BYTE> date;
        const char* initialUse;
        const char* serial;
        const char* revision;
    } cases[] = {
        // Types 13 and 14: the revision of the INQUIRY data.
        {"sotekpanel", "SIMSCAN DX100", 0x53, {0, 2, 4}, "00/02/04", "00066051", "0100"},
        {"ulmarpanel", "Ulmar 7160A", 0x53, {26, 0, 4}, "Not Registed", "00066051", "0100"},
        // Type 16 in resmapanel: the revision of the firmware reply.
        {"resmapanel", "Resma 3010\nFirmware=R316", 0x60, {25, 12, 31}, "25/12/31", "00066051", "R316"},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open(c.build, std::string("DeviceName=") + c.device));
        Poke(0x53, {0, 0, 0});
        Poke(0x60, {0, 0, 0});
        Poke(c.dateAt, c.date);
        Poke(0x64, {1, 2, 3});
        ASSERT_NO_FATAL_FAILURE(StartPage());
        EXPECT_EQ(Value("Initial Use"), c.initialUse) << c.build;
        EXPECT_EQ(Value("Serial Number"), c.serial) << c.build;
        EXPECT_EQ(Value("Product Revision"), c.revision) << c.build;
    }
    // A type-15 device of sotekpanel: the date alone, and the memory and
    // serial rows.
    ASSERT_NO_FATAL_FAILURE(Open("sotekpanel", "DeviceName=Sotek 8120\nFirmware=S815\nFirmwareMore=M815"));
    Poke(0x60, {3, 4, 5});
    Poke(0x64, {0, 0, 0});
    ASSERT_NO_FATAL_FAILURE(StartPage());
    EXPECT_EQ(Value("Initial Use"), "03/04/05");
    EXPECT_EQ(Value("Serial Number"), "<none>");
    EXPECT_EQ(Value("Serial No."), "0 ");
    EXPECT_EQ(Value("Firmware Version (MDC)"), "M815");
    EXPECT_EQ(Value("Interface"), "USB");
    EXPECT_EQ(Value("Currently connected interface"), "USB 1.1");
}

TEST_F(LaterDeviceInfo, UlmarNamesItsOwnRowsAndWritesNoDump) {
    // The dump folder of the installed tree; the products have names of
    // their own here, so their dump files are this test's alone.
    const std::string folder = plat::JoinPath(plat::SystemWindowsFolder(), "twain_32/Kvrscan32/DUMP");
    const bool made = std::filesystem::create_directories(folder);
    const std::string ulmarDump = plat::JoinPath(folder, "EEPUlmar 7160ul.bin");
    const std::string raskoDump = plat::JoinPath(folder, "EEPRasko 9200rk.bin");
    std::error_code ec;
    std::filesystem::remove(ulmarDump, ec);
    std::filesystem::remove(raskoDump, ec);
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=Ulmar 7160A\nProduct=Ulmar 7160ul"));
    ASSERT_NO_FATAL_FAILURE(StartPage());
    EXPECT_NE(Value("Double Feed Detection"), "<none>");
    EXPECT_EQ(Value("Multifeed Detection"), "<none>");
    EXPECT_EQ(Value("Selective Edge Emphasis"), "No");
    EXPECT_EQ(Value("Currently connected interface"), "<none>");
    EXPECT_FALSE(std::filesystem::exists(ulmarDump));
    // raskopanel dumps its 512-byte image.
    ASSERT_NO_FATAL_FAILURE(Open("raskopanel", "DeviceName=Rasko 9200\nProduct=Rasko 9200rk"));
    Poke(0x1FF, {0x5A});
    ASSERT_NO_FATAL_FAILURE(StartPage());
    EXPECT_EQ(Value("Multifeed Detection"), "Yes");
    const std::string bytes = plat::test::ReadFile(raskoDump);
    ASSERT_EQ(bytes.size(), kEepromDumpSize);
    EXPECT_EQ(static_cast<BYTE>(bytes[20]), 0x00);
    EXPECT_EQ(static_cast<BYTE>(bytes[21]), 0x02);
    EXPECT_EQ(static_cast<BYTE>(bytes[260 + 0x1FF]), 0x5A);
    EXPECT_EQ(bytes.substr(1284 + 16, 12), "Rasko 9200rk");
    std::filesystem::remove(raskoDump, ec);
    if (made) std::filesystem::remove_all(folder, ec);
}

}  // namespace
