// The library's status codes and records as the collector reads them: the
// device status texts, the values of a successful call (serial forms,
// firmware groups, Vemor's other fields, counters, units, the life log),
// status 9's adapter values and when the error box appears.
#include "tools/devinfoc/Collector.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace devinfoc::interpretation_tests {
namespace {

// Hands made-up records straight to Collector::Interpret, so neither a run nor a scanner is
// needed. The values and status text are read back from data, the boxes from the platform's list
// and the success mark from SuccessSeen().
struct Fixture : ::testing::Test {
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ClearSuccessSeenForTests();
        InstallFolders empty;
        // Both folders point to a fresh temporary one, so that what is installed on the test
        // machine cannot change values such as V::Package, which is expected as "Not found".
        empty.windows = empty.system = plat::test::MakeTempDir("windows");
        collector.SetInstallFolders(empty);
    }
    // A successful answer of a non-Vemor scanner.
    static DeviceRecords Answer(const char* model = "SIMSCAN DX100") {
        // The baseline that the tests vary. It is returned by value, so a case can change its copy
        // freely. In the counters, -1 stands for a value the scanner does not have and is read as
        // "Not Available" with flag 0.
        DeviceRecords r;
        // The serial kind set here makes the collector take the text KVR0004321A from the answer;
        // the cases with kind 1 or 7 take the number in r.serial instead.
        r.PrepareSerialRequest();
        std::strcpy(r.modelName, model);
        // Kept apart from modelName on purpose: V::Model shows modelName, while the choice between
        // Vemor and other scanners follows counters.model, which is the field the Vemor cases
        // change.
        std::strncpy(r.counters.model, model, sizeof r.counters.model);
        r.serial = 4321;
        std::memcpy(r.serialAnswer.data() + rzt::kSerialDestinationAt, "JP", 2);
        std::memcpy(r.serialAnswer.data() + rzt::kSerialTextAt, "KVR0004321A", 11);
        r.counters.feederPages = 1200;
        r.counters.flatbedPages = -1;
        r.counters.brakeRoller = 7;
        r.counters.pickRoller = 8;
        r.counters.separatorRoller = -1;
        r.counters.pad = 9;
        // One field for two values: 11 goes to FeedRoller here and to AssistRoller for a Vemor
        // scanner, and the other of the two is then "Not Available".
        r.counters.assistOrFeedRoller = 11;
        r.counters.sinceCleaning = 33;
        r.counters.cleaningAlert = 5000;
        // Shared in the same way: 80 becomes "80%" in InkPost here, but in InkFront for a Vemor
        // scanner.
        r.counters.inkFrontOrPost = 80;
        r.counters.inkBackOrPre = -1;
        // The year counts from 2000, and month and day are padded with a blank, so 5, 3, 9 reads
        // "2005/ 3/ 9".
        r.counters.firstYear = 5, r.counters.firstMonth = 3, r.counters.firstDay = 9;
        // Shown in groups of four characters up to the first empty group: these eight give
        // "0D01/0102", twelve give three groups and four give "0D01" without a slash.
        std::memcpy(r.firmware.firmware, "0D010102", 8);
        // A first byte of 0xFF marks a missing imprinter, just as 0xFF in kqv.mode below marks
        // missing KQV data.
        r.firmware.imprinter[0] = static_cast<char>(0xFF);
        r.kqv.mode = 0xFF;
        // Mode 1 lets the original model through; with mode 2 it reads "Not Available" even though
        // the name is still in the record.
        r.emulation.mode = 1;
        std::strcpy(r.emulation.originalModel, "SIMSCAN DX200");
        r.physical.kind = 2;
        // Filled by position, so the order of the struct's fields matters. The counts come in
        // larger units: 300000 pick rollers' worth reads 3000000000 and the pad's 2 reads 20000,
        // both times 10000, while the 4 reads 4000 cycles, times 1000. The first result does not
        // fit a signed 32-bit integer, so it also guards the width of the multiplication.
        r.lifeCounters = {{}, -1, 300000, -1, 2, -1, -1, 4, {}};
        // Sets each byte to 255, which marks all warnings as missing; only the pick roller then
        // gets a real value.
        std::memset(&r.lifeWarnings, 255, sizeof r.lifeWarnings);
        r.lifeWarnings.pickRoller = 3;
        return r;
    }
    AppOptions app;
    MainDialogData data;
    // Declared last because it is built from app and data. It keeps using them, so a test can
    // still set app.extInfo or a marker in data before it calls Interpret.
    Collector collector{app, data, nullptr};
};

using Interpretation = Fixture;

// Codes 0 and 26 both count as success, 1 and 9 share one text, and codes without a text of their
// own give "Other Error" and the number, negative ones included. The successes come first, so this
// also shows that outside an all-adapters run an earlier success does not hold back a later box.
TEST_F(Interpretation, StatusCodesGiveTheirTextsAndLocalBoxes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Success to connect with the scanner!!"}, {26, "Success to connect with the scanner!!"},
        {1, "Scanner not found or Scanner in use"},   {2, "Sub Library not found"},
        {3, "Failure (Get Serial Number)"},           {4, "Parameter error"},
        {8, "Failure (Get Counter)"},                 {9, "Scanner not found or Scanner in use"},
        {10, "The IP address is incorrect."},         {20, "Failure (Get Firmware Revision)"},
        {21, "Failure (Get KQV information)"},        {25, "Failure (Get Life warning)"},
        {5, "Other Error 5"},                         {14, "Other Error 14"},
        {19, "Other Error 19"},                       {27, "Other Error 27"},
        {-3, "Other Error -3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        plat::ClearShownMessageBoxes();
        collector.Interpret(true, c.code, DeviceRecords{}, nullptr);
        EXPECT_EQ(data.devStatus, c.text);
        const auto boxes = plat::ShownMessageBoxes();
        const bool success = c.code == 0 || c.code == 26;
        ASSERT_EQ(boxes.size(), success ? 0u : 1u);
        if (!success) {
            EXPECT_EQ(boxes[0].text, c.text);
            // type also carries other bits, such as the buttons, so only the icon part is
            // compared.
            EXPECT_EQ(boxes[0].type & plat::MB_ICONMASK, plat::MB_ICONERROR);
        }
        // A silent run never shows one.
        plat::ClearShownMessageBoxes();
        collector.Interpret(false, c.code, DeviceRecords{}, nullptr);
        EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    }
    // The long texts keep their line breaks.
    collector.Interpret(false, 13, DeviceRecords{}, nullptr);
    // Compared to the letter, including the two blanks before the first line break.
    EXPECT_EQ(data.devStatus,
              "Can not communicate with Quillon. Check the following and do it again.  \n- Is network cable connected? "
              "\n- Is there any problems with Network environment or the settings?");
}

TEST_F(Interpretation, ASuccessfulAnswerFillsTheValues) {
    collector.Interpret(true, 0, Answer(), nullptr);
    const DeviceValueSet& v = data.values;
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    EXPECT_TRUE(SuccessSeen());
    // The flag does not simply say that a text is present: model, serial, firmware and first scan
    // have values and still carry 0, so both are checked for each row.
    const struct {
        V id;
        const char* text;
        int flag;
    } expected[] = {
        {V::Model, "SIMSCAN DX100", 0},        {V::Serial, "KVR0004321A", 0},
        {V::Destination, "JP", 1},             {V::Firmware, "0D01/0102", 0},
        {V::Imprinter, "Not Available", 0},    {V::FirstScan, "2005/ 3/ 9", 0},
        {V::FeederPages, "1200", 1},           {V::FlatbedPages, "Not Available", 0},
        {V::BrakeRoller, "7", 1},              {V::PickRoller, "8", 1},
        {V::SeparatorRoller, "Not Available", 0}, {V::Pad, "9", 1},
        {V::FeedRoller, "11", 1},              {V::AssistRoller, "Not Available", 0},
        {V::InkPost, "80%", 1},                {V::InkFront, "Not Available", 0},
        {V::InkPre, "Not Available", 0},       {V::InkBack, "Not Available", 0},
        {V::SinceCleaning, "33", 1},           {V::CleaningAlert, "5000", 1},
        {V::LifePick, "3000000000", 1},        {V::LifePad, "20000", 1},
        {V::LifeBrake, "Not Available", 0},    {V::CyclesSinceCleaning, "4000", 1},
        {V::WarnPick, "3", 1},                 {V::WarnInk, "Not Available", 0},
        {V::WarnVertical, "Not Available", 0}, {V::Physical, "USB2.0", 1},
        {V::EmlMode, "1", 1},                  {V::EmlOriginal, "SIMSCAN DX200", 1},
        {V::KqvMode, "Not Available", 0},      {V::KqvFirmware, "Not Available", 0},
        {V::AdapterAddress, "Not Available", 0}, {V::AdapterName, "Not Available", 0},
        {V::Package, "Not found", 0},          {V::AdapterSoftware, "Not Available", 0},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(v[e.id], e.text) << RowOf(e.id).element;
        EXPECT_EQ(v.Flag(e.id), e.flag) << RowOf(e.id).element;
    }
}

// Each case changes the baseline in one respect and looks at one value. The Vemor cases fix how
// the name is matched: "SIMSCAN VM100" and "sIMSCAN VM100A" count, "SIMSCAN vm100" does not, so
// the case of VM matters and a longer name is accepted.
TEST_F(Interpretation, RecordFormsOfTheSerialFirmwareUnitsAndVemor) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(DeviceRecords&);
        V id;
        const char* text;
        int flag;
    };
    // Kinds 1 and 7 both print the number 4321 with six digits, "004321". An empty destination and
    // a missing one differ: kind 7 gives an empty text with flag 1, a first byte of 0xFF gives
    // "Not Available" with flag 0. An unknown connection kind also reads "Not Available", but
    // keeps flag 1.
    const Case cases[] = {
        {"serial kind 1", [](DeviceRecords& r) { r.serialRequest.kind = 1; }, V::Serial, "004321", 0},
        {"other serial kind", [](DeviceRecords& r) { r.serialRequest.kind = 7; }, V::Serial, "004321", 0},
        {"other kind's destination", [](DeviceRecords& r) { r.serialRequest.kind = 7; }, V::Destination, "", 1},
        {"no destination", [](DeviceRecords& r) { r.serialAnswer[rzt::kSerialDestinationAt] = 0xFF; }, V::Destination,
         "Not Available", 0},
        {"four-character firmware", [](DeviceRecords& r) { std::memset(r.firmware.firmware + 4, 0, 12); }, V::Firmware,
         "0D01", 0},
        {"three groups", [](DeviceRecords& r) { std::memcpy(r.firmware.firmware, "0D01010200AB", 12); }, V::Firmware,
         "0D01/0102/00AB", 0},
        {"imprinter", [](DeviceRecords& r) { std::strcpy(r.firmware.imprinter, "IM02"); }, V::Imprinter, "IM02", 1},
        {"emulation mode 2", [](DeviceRecords& r) { r.emulation.mode = 2; }, V::EmlOriginal, "Not Available", 0},
        {"KQV mode 1",
         [](DeviceRecords& r) {
             // The mode has to change along with the text, since the baseline's 0xFF hides the
             // firmware.
             r.kqv.mode = 1;
             std::strcpy(r.kqv.firmware, "KQ01");
         },
         V::KqvFirmware, "KQ01", 1},
        {"unknown connection", [](DeviceRecords& r) { r.physical.kind = 4; }, V::Physical, "Not Available", 1},
        {"USB", [](DeviceRecords& r) { r.physical.kind = 16; }, V::Physical, "USB", 1},
        {"no cleaning count", [](DeviceRecords& r) { r.counters.sinceCleaning = -1; }, V::CleaningAlert,
         "Not Available", 0},
        // A Vemor scanner: assist roller, front and back ink.
        {"Vemor roller", [](DeviceRecords& r) { std::strcpy(r.counters.model, "SIMSCAN VM100"); }, V::AssistRoller, "11",
         1},
        {"Vemor feed", [](DeviceRecords& r) { std::strcpy(r.counters.model, "SIMSCAN VM100"); }, V::FeedRoller,
         "Not Available", 0},
        {"Vemor front ink", [](DeviceRecords& r) { std::strcpy(r.counters.model, "sIMSCAN VM100A"); }, V::InkFront, "80%",
         1},
        {"Vemor post ink", [](DeviceRecords& r) { std::strcpy(r.counters.model, "SIMSCAN VM100"); }, V::InkPost,
         "Not Available", 0},
        {"not Vemor", [](DeviceRecords& r) { std::strcpy(r.counters.model, "SIMSCAN vm100"); }, V::InkPost, "80%", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecords r = Answer();
        c.change(r);
        // Status 26 is used here to show that it fills the values as 0 does. data is shared by all
        // cases, so a value left by the case before must be overwritten.
        collector.Interpret(false, 26, r, nullptr);
        EXPECT_EQ(data.values[c.id], c.text);
        EXPECT_EQ(data.values.Flag(c.id), c.flag);
    }
}

TEST_F(Interpretation, StatusNineTakesOnlyTheAdapter) {
    collector.SetRunKind(RunKind::AllAdapters);
    DeviceRecords r = Answer();
    collector.Interpret(false, 9, r, nullptr);
    // The two defaults are spelled differently, "UnKnown" for the address and "Unknown" for the
    // name, and are compared exactly.
    EXPECT_EQ(data.values[V::AdapterAddress], "UnKnown");
    EXPECT_EQ(data.values[V::AdapterName], "Unknown");
    EXPECT_EQ(data.values.Flag(V::AdapterAddress), 0);
    // The record does name a model, so this shows that status 9 leaves it unread.
    EXPECT_EQ(data.values[V::Model], "Unknown");
    std::strcpy(r.adapter.address, "192.168.0.7");
    std::strcpy(r.adapter.name, "Quillon3");
    collector.Interpret(false, 9, r, nullptr);
    EXPECT_EQ(data.values[V::AdapterAddress], "192.168.0.7");
    EXPECT_EQ(data.values[V::AdapterName], "Quillon3");
    EXPECT_EQ(data.values.Flag(V::AdapterName), 1);
    // A successful network answer takes the adapter too.
    collector.Interpret(false, 0, r, nullptr);
    EXPECT_EQ(data.values[V::AdapterName], "Quillon3");
    EXPECT_TRUE(SuccessSeen());
}

TEST_F(Interpretation, StatusTwentySixEndsTheLifeLogForTheDialog) {
    app.extInfo = 1;
    std::uint8_t block[256];
    // The XOR gives each of the 256 positions its own byte, 0x5A for 0 and 0x5B for 1, so a
    // shifted or partial copy fails the memcmp.
    for (int i = 0; i < 256; ++i) block[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    collector.Interpret(false, 0, Answer(), block);
    EXPECT_EQ(data.lifeLogText, "256");
    EXPECT_EQ(std::memcmp(data.lifeLog.data(), block, 256), 0);
    collector.Interpret(false, 26, Answer(), block);
    EXPECT_EQ(data.lifeLogSize, 0);
    EXPECT_EQ(data.lifeLogText, "0");
    // The size of 0 left by status 26 lasts: a later success with a full block does not bring the
    // log back for this data.
    collector.Interpret(false, 0, Answer(), block);
    EXPECT_EQ(data.lifeLogSize, 0);
    EXPECT_EQ(data.lifeLogText, "0");
    // Without extended information the life log is left alone.
    MainDialogData other;
    AppOptions plain;
    // A second collector on fresh data, because the first data already holds a size of 0. Here
    // extInfo keeps its default, and status 26 does not turn "256" into "0".
    Collector(plain, other, nullptr).Interpret(false, 26, Answer(), block);
    EXPECT_EQ(other.lifeLogText, "256");
}

// In an all-adapters run the failures that say "not found" wait for the
// last adapter, and only when none succeeded; the others show at once.
TEST_F(Interpretation, AllAdapterBoxesWaitForTheLastAdapter) {
    collector.SetRunKind(RunKind::AllAdapters);
    // An adapter counts as the last one when currentMarker equals lastMarker. They differ until
    // lastMarker is set to 1 below, so statuses 1 and 9 stay quiet at first.
    data.currentMarker = 1;
    for (int status : {1, 9}) collector.Interpret(true, status, DeviceRecords{}, nullptr);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    collector.Interpret(true, 2, DeviceRecords{}, nullptr);
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
    data.lastMarker = 1;
    collector.Interpret(true, 9, DeviceRecords{}, nullptr);
    // The list is not cleared within this test, so the counts add up: one box from status 2 and
    // one from the last adapter's 9.
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 2u);
    // After a success the last adapter's failure stays quiet.
    collector.Interpret(true, 0, Answer(), nullptr);
    collector.Interpret(true, 9, DeviceRecords{}, nullptr);
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 2u);
}

TEST(DeviceValues, TheTableFollowsTheValueOrder) {
    // Row i must carry the id with the number i, so a value added in the middle of V needs its row
    // at the same place in kValueRows.
    for (int i = 0; i < kValueCount; ++i) EXPECT_EQ(static_cast<int>(kValueRows[i].id), i) << kValueRows[i].element;
}

}  // namespace
}  // namespace devinfoc::interpretation_tests
