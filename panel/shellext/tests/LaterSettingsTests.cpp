// The later builds' device commands and the Device Set page's device work
// on the simulated scanner: the command kinds and parameter-list lengths of
// each build, the mode pages, the write blocks checked in the device's
// setting memory, the registry records, the counters decoded from the
// image, the lamp and power-saving controls and the checks and order of an
// apply.
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "panel/shellext/DialogParts.h"
#include "platform/config/Registry.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shellext;
using later::DeviceSetContext;

// SaveDeviceSetRegistry puts the limit of a cleared part under both branches, so a Pick or Pad
// limit has two records, each a value named after the device.
const char* const kPickKey = "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pick";
const char* const kPadKey = "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pad";
const char* const kTwainPickKey = "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pick";
const char* const kTwainPadKey = "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pad";

// Runs the later builds' device work against one simulated scanner. A test picks a build and type
// with Use, fills the setting memory with Poke, lets ReadDeviceSettings and DecodeDeviceCounters
// load the shared context, changes fields in it and calls the write under test. The outcome is
// judged from the command log and from Eeprom, which reads the memory back independently of the
// chosen build. Build, device type, context and model flags are process-wide, so SetUp and
// TearDown both put them back.
class LaterSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper returns only from that helper; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        ASSERT_NO_FATAL_FAILURE(shellext_test::UseNamedDevice("Model=36"));
        // A device left open by an earlier test has to go first, so that the open below takes the
        // newly named one.
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        // The diagnostic commands go through the page record, so it needs the opened device before
        // the check and before any test sends one.
        PageRecordOf(kPageDeviceSet).sti = ThePageSet().sti;
        RunDeviceCheck();
        ASSERT_EQ(ThePageSet().deviceState, 0);
        later::ResetDeviceSetContext();
        // Set after the reset, because the context starts afresh there and the device work reaches
        // the scanner through this record.
        c().record = &PageRecordOf(kPageDeviceSet);
        later::IsQuarnModel = later::HasFlatbed = 0;
    }
    void TearDown() override {
        later::ResetDeviceSetContext();
        later::IsQuarnModel = later::HasFlatbed = 0;
        ReleaseStiDevice();
        // The build choice outlives the fixture; tests that run later in the same process start
        // from the master build.
        SelectBuild("dulvapanel");
    }
    static DeviceSetContext& c() { return later::TheDeviceSetContext(); }
    // The type overrides what the device check found, so one simulated scanner can stand in for
    // any type. A failed ASSERT_TRUE ends only this helper: the calling test goes on with the old
    // build and type.
    static void Use(const char* build, DeviceType type) {
        ASSERT_TRUE(SelectBuild(build));
        ThePageSet().deviceType = type;
    }
    // Reading also empties the log. Tests therefore call this once and drop the result just before
    // the step they measure, and the next call returns that step's commands alone. Eeprom and Poke
    // send commands too, so they belong outside the measured stretch. The vector holds 64 entries
    // and is cut to the number returned.
    static std::vector<SimScannerLoggedCommand> Log() {
        std::vector<SimScannerLoggedCommand> log(64);
        uint32_t n = 0;
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), static_cast<uint32_t>(log.size()), &n, 1), 0);
        log.resize(n);
        return log;
    }
    // The test's own access to the device's setting memory: the wide read
    // and write of the master build, whatever build and type the test set.
    class WideAccess {
    public:
        // The name is copied into a string and the type saved before either is replaced, since the
        // destructor needs both to put the test's choice back.
        WideAccess() : build_(TheBuild().name), type_(ThePageSet().deviceType) {
            SelectBuild("dulvapanel");
            ThePageSet().deviceType = 15;
        }
        // Runs when Eeprom or Poke returns, on an early return by a failed assertion too, so the
        // test's build and type are in force again.
        ~WideAccess() {
            SelectBuild(build_.c_str());
            ThePageSet().deviceType = type_;
        }

    private:
        std::string build_;
        DeviceType type_;
    };
    // The device's setting memory as committed and read back (512 bytes).
    static std::vector<BYTE> Eeprom() {
        WideAccess wide;
        std::vector<BYTE> image(512);
        PageRecord* r = &PageRecordOf(kPageDeviceSet);
        // The read takes two steps: the command asks for the memory and the second call fetches
        // the 512 bytes of the answer.
        EXPECT_EQ(RunDiagnosticCommand(r, kDiagEepromReadLong, nullptr, 0), 1);
        EXPECT_EQ(ReceiveDiagnosticResult(r, image.data(), 512), 1);
        return image;
    }
    // Bytes put into the device's setting memory and committed.
    static void Poke(WORD address, std::vector<BYTE> bytes) {
        WideAccess wide;
        // The wide write starts with a four-byte header, address then count, each high byte first.
        // Poke(109, three bytes) sends 00 6D 00 03 and then the data.
        std::vector<BYTE> data = {static_cast<BYTE>(address >> 8), static_cast<BYTE>(address),
                                  static_cast<BYTE>(bytes.size() >> 8), static_cast<BYTE>(bytes.size())};
        data.insert(data.end(), bytes.begin(), bytes.end());
        PageRecord* r = &PageRecordOf(kPageDeviceSet);
        ASSERT_EQ(RunDiagnosticCommand(r, kDiagEepromWriteLong, data.data(), static_cast<DWORD>(data.size())), 1);
        // Without the commit the bytes would not count as stored; the tests that write a block
        // through the code under test send this command themselves before they call Eeprom.
        ASSERT_EQ(RunDiagnosticCommand(r, kDiagEepromCommit, nullptr, 0), 1);
    }
    // A page with the controls the device work reads and writes.
    void MakePage() {
        page_ = std::make_unique<QWidget>();
        auto* grid = new QGridLayout(page_.get());
        dialogparts::Builder b(page_.get(), grid);
        int row = 0;
        for (int id : {1028, 3020, 1029, 3018, 3024, 3027, 3029, 3030, 3025}) b.Edit(id, row++, 0);
        b.Edit(1032, row, 0, false);
        b.Spin(3004, row++, 1);
        // One slider step is five minutes, so 3 to 11 covers 15 to 55 minutes.
        b.Slider(202, row, 0)->setRange(3, 11);
        b.Label(1053, "minutes", row++, 1);
        // The context only borrows the page. page_ owns it and lives until the fixture is
        // destroyed, which comes after TearDown has reset the context.
        c().dialog = page_.get();
    }
    QString Shown(int id) const { return dialogparts::Ctl<QLineEdit>(page_.get(), id)->text(); }
    void Type(int id, const char* text) { dialogparts::Ctl<QLineEdit>(page_.get(), id)->setText(text); }
    std::unique_ptr<QWidget> page_;
};

// CDB bytes 3 and 4 hold the parameter-list length, high byte first: 16 bytes plus the data. A
// narrow write of 98 bytes gives 114, 0x0072; a wide one of 336 gives 352, 0x0160; a command
// without data gives 0x0010. The table sets the same kinds against different builds and types, as
// a kind one build sends is refused by another.
TEST_F(LaterSettings, EachBuildSendsItsOwnCommandKindsAndLengths) {
    PageRecord* r = c().record;
    // A narrow write of 96 bytes at 0, or a wide one of 332 bytes at 96.
    std::vector<BYTE> data(336, 0);
    // One buffer serves both header forms: a narrow write takes byte 0 as address 0 and byte 1 as
    // the count 96, while a wide write takes the two together as address 96.
    data[1] = 96;
    data[2] = 0x01;
    data[3] = 0x50;
    struct Case {
        const char* build;
        DeviceType type;
        int kind;
        DWORD length;
        int result;
        BYTE high, low;  // CDB bytes 3 and 4 when sent
    } const cases[] = {
        {"pirnopanel", 13, kDiagEepromRead, 0, 1, 0x00, 0x10},
        {"sotekpanel", 13, kDiagEepromWrite, 98, 1, 0x00, 0x72},
        {"sotekpanel", 8, kDiagEepromWrite, 98, 1, 0x00, 0x72},
        {"sotekpanel", 15, kDiagEepromWriteLong, 336, 1, 0x01, 0x60},
        {"raskopanel", 16, kDiagEepromWriteLong, 336, 1, 0x01, 0x60},  // rasko's type 16 is wide
        {"raskopanel", 13, kDiagEepromWriteLong, 336, 0, 0, 0},        // one byte: not sent
        {"raskopanel", 16, kDiagClearInkLife2, 0, 1, 0x00, 0x10},
        {"raskopanel", 16, 13, 0, 0, 0, 0},
        {"sotekpanel", 13, kDiagClearInkLife1, 0, 0, 0, 0},
        {"ulmarpanel", 13, kDiagGetImpLife, 0, 1, 0x00, 0x10},
        {"ulmarpanel", 13, kDiagGetFirmVersion, 0, 0, 0, 0},
        {"ulmarpanel", 15, kDiagEepromReadLong, 0, 0, 0, 0},
        {"ulmarpanel", 8, kDiagEepromWrite, 241, 0, 0, 0},  // beyond its 256-byte buffer
        {"raskopanel", 15, kDiagEepromWrite, 513, 0, 0, 0},  // beyond its 528-byte buffer
    };
    for (const Case& k : cases) {
        Use(k.build, k.type);
        // Drops whatever was logged before, so that the log below belongs to this row.
        Log();
        EXPECT_EQ(RunDiagnosticCommand(r, k.kind, data.data(), k.length), k.result) << k.build << " " << k.kind;
        const auto log = Log();
        // A refused command passes only if nothing was sent. Had one gone out, the row's zero
        // length bytes would fail below, since even a command without data carries 16.
        if (!k.result && log.empty()) continue;
        ASSERT_EQ(log.size(), 1u) << k.build << " " << k.kind;
        // 0x1D is the SCSI SEND DIAGNOSTIC operation code.
        EXPECT_EQ(log[0].cdb[0], 0x1D);
        EXPECT_EQ(log[0].cdb[3], k.high) << k.build << " " << k.kind;
        EXPECT_EQ(log[0].cdb[4], k.low) << k.build << " " << k.kind;
    }
}

// Both writers return 1 even when the build has no such page for the type; only the log tells a
// write from a skip. The power-saving value is bit 7 plus the minutes divided by five, rounded
// down: 55 gives 0x8B, 100 gives 0x94, and 16 gives 0x83 just as 15 does. Zero minutes is sent as
// 0x83 too, that is 15 minutes.
TEST_F(LaterSettings, TheModePagesGoOnlyToTheirTypes) {
    PageRecord* r = c().record;
    struct Case {
        const char* build;
        DeviceType type;
        WORD minutes;
        bool sent;
        BYTE value;
    } const cases[] = {
        {"sotekpanel", 14, 0, true, 0x83}, {"sotekpanel", 15, 15, true, 0x83}, {"sotekpanel", 14, 16, true, 0x83},
        {"sotekpanel", 15, 55, true, 0x8B}, {"raskopanel", 16, 100, true, 0x94}, {"sotekpanel", 16, 30, false, 0},
        {"ulmarpanel", 15, 30, false, 0},  {"pirnopanel", 18, 30, true, 0x86},  // pirno divides for 18 too
    };
    for (const Case& k : cases) {
        Use(k.build, k.type);
        Log();
        ASSERT_EQ(later::WritePowerSaveModePage(&c(), k.minutes), 1) << k.build << " " << k.type;
        // The log is taken before the value is read back, so the read's own command is not
        // counted.
        EXPECT_EQ(Log().size(), k.sent ? 1u : 0u) << k.build << " " << k.type;
        if (!k.sent) continue;
        WORD back = 0;
        ASSERT_EQ(ReadPowerSaveModePage(r, &back), 1);
        EXPECT_EQ(back, k.value) << k.build << " " << k.type << " " << k.minutes;
    }
    const struct {
        const char* build;
        DeviceType type;
        bool sent;
    } lamp[] = {{"raskopanel", 16, false}, {"sotekpanel", 16, true}, {"ulmarpanel", 15, true}, {"ulmarpanel", 14, false},
                {"pirnopanel", 18, false}, {"resmapanel", 9, true}};
    for (const auto& k : lamp) {
        Use(k.build, k.type);
        Log();
        ASSERT_EQ(later::WriteModePage3D(&c(), 90), 1) << k.build << " " << k.type;
        EXPECT_EQ(Log().size(), k.sent ? 1u : 0u) << k.build << " " << k.type;
    }
}

// WriteCounterBlock compares the context with the image last read: 1 means a block was sent, 0
// that nothing differed, -1 that the build has no rule for the type.
TEST_F(LaterSettings, TheCounterBlockWritesOnlyWhatChanged) {
    // Type 1: the ablation counter in steps of 500 at 60-61.
    Use("sotekpanel", 1);
    Poke(0, std::vector<BYTE>(128, 0));
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    // 1234567 / 500 is 2469 after rounding down, 0x09A5, stored low byte first: A5 at 60 and 09 at
    // 61.
    c().ablationCount = 1234567;
    ASSERT_EQ(later::WriteCounterBlock(&c()), 1);
    ASSERT_EQ(RunDiagnosticCommand(c().record, kDiagEepromCommit, nullptr, 0), 1);
    std::vector<BYTE> e = Eeprom();
    EXPECT_EQ(e[60], 0xA5);
    EXPECT_EQ(e[61], 0x09);
    // The image has to be read again before the second write, as the comparison is against it. The
    // count is still 1234567, but it rounds to the stored 2469, so nothing is sent.
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    Log();
    EXPECT_EQ(later::WriteCounterBlock(&c()), 0);
    EXPECT_TRUE(Log().empty());

    // Type 8: a cleared pad zeroes its own bytes only.
    Use("resmapanel", 8);
    // A filler that is not zero shows both faults at once: a byte that should have been cleared
    // stays 0x11, and a byte cleared by mistake reads 0.
    std::vector<BYTE> ones(92, 0x11);
    Poke(0, ones);
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    // Decoding makes every counter agree with the image first; the pad count set below is then the
    // only difference.
    later::DecodeDeviceCounters(&c());
    c().padCount = 0;
    ASSERT_EQ(later::WriteCounterBlock(&c()), 1);
    ASSERT_EQ(RunDiagnosticCommand(c().record, kDiagEepromCommit, nullptr, 0), 1);
    e = Eeprom();
    for (int i = 0; i < 92; ++i) {
        const bool zeroed = (i >= 56 && i <= 61) || i == 86 || i == 88 || i == 90;
        EXPECT_EQ(e[i], zeroed ? 0 : 0x11) << i;
    }

    // Types with no rule in the build.
    for (auto [build, type] : {std::pair{"sotekpanel", DeviceType{16}}, {"ulmarpanel", 15}, {"pirnopanel", 17},
                               {"raskopanel", 10}}) {
        Use(build, type);
        // The result -1 differs from 0 on purpose: a type without a rule is not the same as a
        // block without changes, and ApplyDeviceSettings fails on it.
        EXPECT_EQ(later::WriteCounterBlock(&c()), -1) << build << " " << type;
    }
}

// All four rollers and the power byte travel in one wide command. Counts are stored in steps of
// 500, so 1000, 1500, 2000 and 2500 become 2, 3, 4 and 5, and 30 minutes become 0x86, which is bit
// 7 plus 30 / 5.
TEST_F(LaterSettings, TheWideBlockCarriesTheRollersAndThePowerByte) {
    Use("raskopanel", 16);
    Poke(0, std::vector<BYTE>(400, 0));
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    c().pickRollerCount = 1000;
    c().brakeRollerCount = 1500;
    c().padCount = 2000;
    c().separatorRollerCount = 2500;
    c().powerSaveMinutes = 30;
    Log();
    ASSERT_EQ(later::WriteCounterBlock(&c()), 1);
    // The log is taken before the commit, so it shows the block write alone.
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].cdb[3], 0x01);
    EXPECT_EQ(log[0].cdb[4], 0x60);  // 16 + 336
    ASSERT_EQ(RunDiagnosticCommand(c().record, kDiagEepromCommit, nullptr, 0), 1);
    const std::vector<BYTE> e = Eeprom();
    EXPECT_EQ(e[60], 2);
    EXPECT_EQ(e[62], 3);
    EXPECT_EQ(e[64], 4);
    EXPECT_EQ(e[70], 5);
    EXPECT_EQ(e[328], 0x86);
}

// Type 13 packs two offsets into a byte, sub in the high half and main in the low half. Each half
// is a sign bit and three bits of size, not two's complement: sub 2 and main -3 give 0x2B, and
// back sub -4 gives 0xC0. Type 2 gives an offset a whole byte with the sign in bit 7, so -5 is
// 0x85.
TEST_F(LaterSettings, UlmarWritesThePageOffsetsIntoTheBlock) {
    Use("ulmarpanel", 13);
    Poke(0, std::vector<BYTE>(128, 0));
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    c().offsets[later::kFlatbedMain] = -3;
    c().offsets[later::kFlatbedSub] = 2;
    c().offsets[later::kAdfMain] = 1;
    c().offsets[later::kBackSub] = -4;
    ASSERT_EQ(later::WriteCounterBlock(&c()), 1);
    ASSERT_EQ(RunDiagnosticCommand(c().record, kDiagEepromCommit, nullptr, 0), 1);
    std::vector<BYTE> e = Eeprom();
    EXPECT_EQ(e[55], 0x2B);
    EXPECT_EQ(e[53], 0x01);
    EXPECT_EQ(e[54], 0xC0);

    Use("ulmarpanel", 2);
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    // Clears the offsets left from the type 13 half and from decoding, so that only the two set
    // below are other than zero.
    for (int32_t& o : c().offsets) o = 0;
    c().offsets[later::kFlatbedMain] = -5;
    c().offsets[later::kBackMain] = 7;
    ASSERT_EQ(later::WriteCounterBlock(&c()), 1);
    ASSERT_EQ(RunDiagnosticCommand(c().record, kDiagEepromCommit, nullptr, 0), 1);
    e = Eeprom();
    EXPECT_EQ(e[0], 0x85);
    EXPECT_EQ(e[7], 0x07);
}

// The three bytes are stored high, low, middle. 01 45 23 therefore reads as 0x012345, 74565, and
// 0x020304 is written as 02 04 03. Reading them in plain order would give a different count.
TEST_F(LaterSettings, TheType3CounterIsWrittenAt109InItsOwnOrder) {
    Use("trivopanel", 3);
    Poke(109, {0x01, 0x45, 0x23});
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    EXPECT_EQ(c().ablationCount, 74565u);
    Log();
    // The decoded count equals the stored one, so the write finds no change, returns 0 and sends
    // nothing.
    EXPECT_EQ(later::WriteSettingBlock3(&c()), 0);
    EXPECT_EQ(later::WriteCounterBlock(&c()), 0);  // the block at 30 carries the device's own bytes
    EXPECT_TRUE(Log().empty());
    c().ablationCount = 0x020304;
    ASSERT_EQ(later::WriteSettingBlock3(&c()), 1);
    ASSERT_EQ(RunDiagnosticCommand(c().record, kDiagEepromCommit, nullptr, 0), 1);
    const std::vector<BYTE> e = Eeprom();
    EXPECT_EQ(e[109], 0x02);
    EXPECT_EQ(e[110], 0x04);
    EXPECT_EQ(e[111], 0x03);
    Use("trivopanel", 16);
    EXPECT_EQ(later::WriteSettingBlock3(&c()), -1);
    Use("trivopanel", 15);
    EXPECT_EQ(later::WriteSettingBlock3(&c()), 1);
}

// A limit is recorded only for a part whose counter is zero. The reads below pass 1 as the
// default, so a result of 1 means that no limit was written.
TEST_F(LaterSettings, TheRegistryGetsTheLampTimeAndTheLimitsOfClearedParts) {
    const char* name = "SIMSCAN DX100";
    for (const char* key : {kPickKey, kPadKey, kTwainPickKey, kTwainPadKey})
        ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, key, "other", 0), 0);
    Use("resmapanel", 16);
    c().lampSeconds = 90;
    c().padCount = 0;
    c().pickRollerCount = 0;
    // Not zero, so this roller does not count as cleared; the pad and the pick roller do.
    c().brakeRollerCount = 5;
    ASSERT_EQ(later::SaveDeviceSetRegistry(&c(), name), 1);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPadKey, name, 1), 45000u);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kTwainPadKey, name, 1), 45000u);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPickKey, name, 1), 95000u);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kTwainPickKey, name, 1), 95000u);
    MakePage();
    later::InitLampTimerControls(&c(), name);  // type 16 saves power in resmapanel: no lamp time
    Use("resmapanel", 9);
    later::InitLampTimerControls(&c(), name);
    EXPECT_EQ(c().lampSeconds, 90);
    EXPECT_EQ(Shown(1032), "90");

    // The limits by build: type 8 first, then the Quarn flag, then the type.
    const struct {
        const char* build;
        DeviceType type;
        int quarn;
        // The limits expected in the Pad and Pick keys; 1 stands for none written. The pad and
        // pick counters are still zero from above, so the rows differ only by build, type and
        // flag. The raskopanel type 8 row has the flag set and still gets 12000 and 50000, which
        // shows that the type 8 test comes first.
        DWORD pad, pick;
    } cases[] = {
        {"raskopanel", 16, 0, 1, 570000},     {"raskopanel", 8, 1, 12000, 50000},
        {"ulmarpanel", 14, 0, 100000, 1},     {"ulmarpanel", 9, 1, 100000, 200000},
        {"sotekpanel", 9, 0, 1, 1},           {"pirnopanel", 18, 1, 100000, 200000},
        {"pirnopanel", 9, 1, 1, 1},  // the Quarn flag is not the Quarn family's
    };
    for (const auto& k : cases) {
        // A name of its own for each row, so that no row can read a limit saved by the one before.
        const std::string device = std::string("dev-") + k.build + std::to_string(k.type);
        Use(k.build, k.type);
        later::IsQuarnModel = k.quarn;
        ASSERT_EQ(later::SaveDeviceSetRegistry(&c(), device.c_str()), 1);
        EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPadKey, device, 1), k.pad) << device;
        EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPickKey, device, 1), k.pick) << device;
    }
    // Type 8 keeps no lamp time.
    Use("sotekpanel", 8);
    ASSERT_EQ(later::SaveDeviceSetRegistry(&c(), "eight"), 1);
    BYTE lamp[18] = {};
    RegKeyHelper h;
    h.Init(nullptr);
    // QueryValue returns 0 here because type 8 stored no record under this name. The record saved
    // for type 16 at the start of the test is still there and keeps its 90 seconds in byte 12.
    EXPECT_EQ(h.QueryValue(2090, "eight", lamp, sizeof lamp), 0);
    EXPECT_EQ(h.QueryValue(2090, name, lamp, sizeof lamp), 1);
    EXPECT_EQ(lamp[12], 90);
    EXPECT_EQ(lamp[10], 0x3D);
}

// Most counts are a number of 500s plus a remainder in tens. With the Quarn flag, byte 38 = 5 adds
// 50 to each: byte 60 = 2 makes the pick count 1050 and byte 124 = 1 the pad count 550. Other
// types use plain big-endian numbers: bytes 103 and 105 holding 1 and 2 give 0x010002 for type 3,
// where the number is three bytes long, and 0x01000200 for type 7, where it is four.
TEST_F(LaterSettings, CountersAreDecodedByTypeAndBuild) {
    BYTE* b = c().settingImage.bytes;
    struct Case {
        const char* build;
        DeviceType type;
        int quarn;
        std::vector<std::pair<int, BYTE>> bytes;
        DWORD adf, fb, ablation, pad, pick;
    } const cases[] = {
        {"resmapanel", 9, 1, {{38, 5}, {60, 2}, {124, 1}}, 50, 0, 0, 550, 1050},
        {"quarnpanel", 18, 0, {{38, 5}, {60, 2}, {124, 1}, {44, 1}}, 50, 500, 0, 550, 1050},
        {"resmapanel", 9, 0, {{38, 5}, {60, 2}, {46, 3}}, 1550, 0, 1050, 0, 0},
        {"sotekpanel", 3, 0, {{103, 1}, {105, 2}}, 65538, 0, 0, 0, 0},
        {"sotekpanel", 7, 0, {{103, 1}, {105, 2}}, 16777728, 0, 0, 0, 0},
        {"sotekpanel", 10, 0, {{4, 0xFF}}, 196608, 0, 0, 0, 0},
        {"quarnpanel", 17, 0, {{46, 1}, {39, 2}}, 0, 256 * 500 + 20, 0, 0, 0},
        {"pirnopanel", 17, 0, {{44, 1}, {39, 2}}, 0, 520, 0, 0, 0},
        {"resmapanel", 16, 0, {{60, 1}, {124, 2}}, 0, 0, 0, 1000, 500},
        {"sotekpanel", 16, 0, {{60, 1}, {124, 2}}, 0, 0, 0, 0, 0},  // not a type of the build
    };
    for (const Case& k : cases) {
        Use(k.build, k.type);
        later::IsQuarnModel = k.quarn;
        // The image is shared by the rows; a byte left from the row before would be counted in
        // this one.
        std::memset(b, 0, later::kSettingImageRoom);
        for (auto [at, v] : k.bytes) b[at] = v;
        later::DecodeDeviceCounters(&c());
        EXPECT_EQ(c().adfPageCount, k.adf) << k.build << " " << k.type;
        EXPECT_EQ(c().fbPageCount, k.fb) << k.build << " " << k.type;
        EXPECT_EQ(c().ablationCount, k.ablation) << k.build << " " << k.type;
        EXPECT_EQ(c().padCount, k.pad) << k.build << " " << k.type;
        EXPECT_EQ(c().pickRollerCount, k.pick) << k.build << " " << k.type;
    }
    // Raskopanel's type 16 has four rollers and its two ink levels in the image.
    Use("raskopanel", 16);
    MakePage();
    std::memset(b, 0, later::kSettingImageRoom);
    c().vendorPage[92] = 0x20;
    // 0x1F has the bits below bit 5 but not bit 5 itself, while byte 92 has it. This is why 3024
    // shows its level and 3029 stays 0, although byte 204 of the image holds 40.
    c().vendorPage[93] = 0x1F;
    // Little-endian steps of 500: 1 at 60, 2 at 62, 3 at 64 and 4 at 70, which the page shows as
    // 500, 1000, 1500 and 2000.
    Poke(60, {1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 4, 0});
    Poke(204, {40, 70});
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::ShowDeviceCounters(&c());
    EXPECT_EQ(Shown(3018), "500");
    EXPECT_EQ(Shown(1029), "1000");
    EXPECT_EQ(Shown(3030), "1500");
    EXPECT_EQ(Shown(3027), "2000");
    EXPECT_EQ(Shown(3024), "70");
    EXPECT_EQ(Shown(3029), "0");  // the pre-imprinter is not reported
}

// The value has two forms. With bit 7 set, the low bits count steps of five minutes, so 0x8B is
// 55; with it clear, the value is the minutes themselves, so 0x0F is 15. The 0x8C row, 12 steps
// and so past the slider's 55 minutes, expects 0 and a disabled slider.
TEST_F(LaterSettings, ThePowerSavingControlsFollowTheDevicesValue) {
    MakePage();
    auto* slider = dialogparts::Ctl<QSlider>(page_.get(), 202);
    struct Case {
        const char* build;
        DeviceType type;
        WORD written;  // through quarnpanel's type 18, which writes the value itself
        int minutes;
        bool enabled;
    } const cases[] = {
        {"sotekpanel", 14, 15, 15, true},   // 0x0F, bit 7 clear
        {"sotekpanel", 14, 0x83, 15, true}, {"sotekpanel", 15, 0x8B, 55, true},
        {"ulmarpanel", 14, 0x8C, 0, false}, {"quarnpanel", 18, 30, 30, true},
    };
    for (const Case& k : cases) {
        // The device value is planted through this build because it sends the number unchanged;
        // the build under test would encode it first.
        Use("quarnpanel", 18);
        ASSERT_EQ(WritePowerSaveModePage(c().record, k.written), 1);
        Use(k.build, k.type);
        // An earlier row may have disabled these controls, so each row starts with them enabled.
        for (int id : {202, 3025, 1053}) dialogparts::Ctl<QWidget>(page_.get(), id)->setEnabled(true);
        later::InitLampTimerControls(&c(), "any");
        EXPECT_EQ(c().powerSaveMinutes, k.minutes) << k.build << " " << k.written;
        EXPECT_EQ(Shown(3025), QString::number(k.minutes));
        // The slider cannot stand at 0, as its range starts at 3, so its position is compared only
        // when there is a time to show.
        if (k.minutes) { EXPECT_EQ(slider->value(), k.minutes / 5); }
        EXPECT_EQ(slider->isEnabled(), k.enabled) << k.build << " " << k.written;
    }
}

// FocusFirstInvalidField returns 1 when all fields pass and 0 at the first that does not. It also
// stores what it has accepted so far in the context, which is how the test can tell the order of
// the checks.
TEST_F(LaterSettings, ChecksComeInTheBuildsOrder) {
    MakePage();
    int offsetChecks = 0;
    // The check is a plain function without captures, so the lambda reaches the counter through a
    // static pointer. The lambda is replaced below, before the local counter goes out of scope.
    static int* checks = nullptr;
    checks = &offsetChecks;
    c().validatePageOffsets = [](DeviceSetContext*) {
        ++*checks;
        // Any result other than zero names the control at fault and stops the checks.
        return 3002;
    };
    // ulmarpanel type 13: the offsets come before the lamp time.
    Use("ulmarpanel", 13);
    Type(1029, "120");
    Type(1032, "");
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 0);
    EXPECT_EQ(offsetChecks, 1);
    // The count was taken over although the offsets failed, so field 1029 is read before the
    // offset check.
    EXPECT_EQ(c().ablationCount, 120u);
    c().validatePageOffsets = [](DeviceSetContext*) { return 0; };
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 1);  // no lamp time for 13 and 14
    Use("ulmarpanel", 9);
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 0);
    Type(1032, "256");
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 0);
    // 65537 is 0x10001; a check made after cutting the number to 16 bits would see 1 and accept
    // it.
    Type(1032, "65537");  // 1 in its low 16 bits: still out of range
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 0);
    Type(1032, "255");
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 1);
    EXPECT_EQ(c().lampSeconds, 255);
    // Newer types need no lamp time; type 17 has no value in 1029.
    Use("sotekpanel", 15);
    Type(1032, "x");
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 1);
    Use("pirnopanel", 17);
    Type(1029, "");
    EXPECT_EQ(later::FocusFirstInvalidField(&c()), 0);
}

// Type 10 keeps its counters in the vendor block: the count the page
// edits goes back in the order the page reads it, so it reads back the same.
TEST_F(LaterSettings, TheVendorBlockCounterReadsBackAsWritten) {
    Use("raskopanel", 10);
    // 10 27 is 0x2710, low byte first, which is 10000. The two low bits of 0xFF give 3, and 3
    // shifted up by 16 is 196608 pages.
    Poke(0, {0x10, 0x27, 0x00, 0x00, 0xFF});  // ablation 10000; pages: only b[4]'s two low bits count
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    EXPECT_EQ(c().ablationCount, 10000u);
    EXPECT_EQ(c().adfPageCount, 196608u);
    c().ablationCount = 0x1234;
    Log();
    ASSERT_EQ(later::ApplyDeviceSettings(&c()), 1);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);  // the block alone: no commit
    // This type's block goes out with operation code 0x2A and data type 0x85, not as a diagnostic
    // command, and it is in the memory without a commit.
    EXPECT_EQ(log[0].cdb[0], 0x2A);
    EXPECT_EQ(log[0].cdb[2], 0x85);
    const std::vector<BYTE> e = Eeprom();
    EXPECT_EQ(e[0], 0x34);
    EXPECT_EQ(e[1], 0x12);
    // The six upper bits play no part in the page count, yet they have to survive: the block is
    // built on the bytes read, not on the decoded counters.
    EXPECT_EQ(e[4], 0xFF);  // the rest of the block as read
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    EXPECT_EQ(c().ablationCount, 0x1234u);
    EXPECT_EQ(c().adfPageCount, 196608u);
}

// An apply sends the block only when it differs from the image, then commits in any case, then
// resets the ink counters whose cleared flags are set. The number of logged commands shows which
// of these steps ran.
TEST_F(LaterSettings, AnApplyCommitsAndResetsTheClearedInk) {
    // A lamp-only change on type 9 still commits.
    Use("jorvapanel", 9);
    Poke(38, {0});
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    Log();
    ASSERT_EQ(later::ApplyDeviceSettings(&c()), 1);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].cdb[4], 16);  // the commit alone

    // A cleared pick roller of type 13 reaches the device and reads back.
    Use("jorvapanel", 13);
    Poke(60, {7, 0});
    // Marks the imprinter as present in the vendor page; the ink reset below is for a device that
    // reports one.
    c().vendorPage[92] = 0x20;
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    // 7 steps of 500; this proves the old count was really loaded before it is cleared.
    ASSERT_EQ(c().pickRollerCount, 3500u);
    c().pickRollerCount = 0;
    c().inkCleared = 1;
    Log();
    ASSERT_EQ(later::ApplyDeviceSettings(&c()), 1);
    // The log is counted before Eeprom is called, whose own read would otherwise be logged as
    // well.
    EXPECT_EQ(Log().size(), 4u);  // block, commit, ink clear, ink query
    EXPECT_EQ(Eeprom()[60], 0);
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    EXPECT_EQ(c().pickRollerCount, 0u);
    c().inkCleared = 0;
    Log();
    ASSERT_EQ(later::ApplyDeviceSettings(&c()), 1);
    EXPECT_EQ(Log().size(), 1u);  // nothing changed: the commit alone
    // Raskopanel's type 16: only the pre-imprinter cleared sends one reset.
    Use("raskopanel", 16);
    // With another value here the power byte would differ from the page's time, and a block write
    // would add a fourth command.
    Poke(328, {0x83});  // the power-saving byte of the page's 15 minutes
    c().vendorPage[92] = c().vendorPage[93] = 0x20;
    ASSERT_EQ(later::ReadDeviceSettings(&c()), 1);
    later::DecodeDeviceCounters(&c());
    c().inkCleared = 0;
    c().inkClearedPre = 1;
    Log();
    ASSERT_EQ(later::ApplyDeviceSettings(&c()), 1);
    EXPECT_EQ(Log().size(), 3u);  // commit, clear 2, query 2
    // An unsupported type fails the apply.
    Use("ulmarpanel", 15);
    // WriteCounterBlock has no rule for this type and returns -1, which the apply turns into a
    // failure.
    EXPECT_EQ(later::ApplyDeviceSettings(&c()), 0);
}

}  // namespace

namespace {

using namespace shellext;

// The wide back-side range belongs to two models whose vendor page reports
// the back unit; the first of them only without bit 6 of INQUIRY byte 32.
TEST(LaterOffsetRange, TheWideBackSideBelongsToTwoModels) {
    // This test has no fixture, so it starts the scanner itself and releases the device and resets
    // the context at its end.
    ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
    const struct {
        const char* local;
        int unit;
        BYTE unitByte;  // vendor page byte 22
        BYTE inquiry32;
        // The rows change one condition at a time. Text after the model name does not matter, but
        // the hyphen does; the unit has to be 4; and vendor page byte 22 counts as 0x13 but not as
        // 0x12. Bit 6 of the INQUIRY byte, 0x40, rules out the Trivo model and leaves the Jorva
        // one wide.
        int wide;
    } cases[] = {
        {"Trivo-8140 #1", 4, 0x13, 0x00, 1}, {"trivo-8140", 4, 0x13, 0x40, 0}, {"Jorva-8130 x", 4, 0x13, 0x40, 1},
        {"Jorva-8130", 2, 0x13, 0x00, 0},    {"Jorva-8130", 4, 0x12, 0x00, 0}, {"Jorva 8130", 4, 0x13, 0x00, 0},
    };
    for (const auto& k : cases) {
        ASSERT_NO_FATAL_FAILURE(shellext_test::UseNamedDevice(std::string("Model=36\nDeviceName=") + k.local));
        // The new name takes effect only on a fresh open, so the device of the previous row is
        // released first.
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        later::ResetDeviceSetContext();
        // Written after the reset, which would otherwise wipe these bytes, and before the range is
        // asked for.
        later::TheDeviceSetContext().vendorPage[22] = k.unitByte;
        later::TheDeviceSetContext().inquiry[32] = k.inquiry32;
        EXPECT_EQ(later::IsWideBackOffsetModel(k.unit), k.wide) << k.local << " " << k.unit;
    }
    ReleaseStiDevice();
    later::ResetDeviceSetContext();
    // Boxes recorded earlier would spoil the count of exactly one below.
    plat::ClearShownMessageBoxes();
    later::ConfirmEepromWrite2(&later::TheDeviceSetContext());
    const auto shown = plat::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Write to EEPROM\nOK?");
    EXPECT_EQ(shown[0].caption, "Attention");
}

}  // namespace
