// The ASPI layer binding and the command classes of the scanner access
// library: the system layer over the simulated scanner, and a recording
// test layer that passes requests on to it and shows what reaches the wire.
#include "panel/devaccess/AspiCtrl.h"
#include "panel/devaccess/DevAccess.h"
#include "panel/devaccess/DevAccessApp.h"
#include "panel/devaccess/ScannerCtrl.h"
#include "panel/devaccess/Scanners.h"

#include "platform/aspi/Aspi.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace devaccess;
using namespace plat::aspi;

class AspiLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // Sanitizer builds hide the caller from dlopen's search: the system
        // layer is put into the process by path.
        static plat::HMODULE system = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nProduct=SIMSCAN DX100\n"));
    }

    // The command object over the recording layer, scanner 0:0.
    void UseRecordingLayer(CKvrExpScannerCtrl& c) {
        ASSERT_EQ(c.Aspi().LoadLayerPath(KORVANE_RECORDING_LAYER), 1);
        const plat::HMODULE m = plat::GetModuleHandleA(KORVANE_RECORDING_LAYER);
        log_ = reinterpret_cast<const char* (*)()>(plat::GetProcAddress(m, "RecordingLayerLog"));
        reset_ = reinterpret_cast<void (*)()>(plat::GetProcAddress(m, "RecordingLayerReset"));
        setLock_ = reinterpret_cast<void (*)(void*)>(plat::GetProcAddress(m, "RecordingLayerSetLock"));
        hold_ = reinterpret_cast<void (*)(int)>(plat::GetProcAddress(m, "RecordingLayerHoldRequests"));
        setExclusive_ = reinterpret_cast<void (*)(int)>(plat::GetProcAddress(m, "RecordingLayerSetExclusive"));
        setAdapters_ = reinterpret_cast<void (*)(int)>(plat::GetProcAddress(m, "RecordingLayerSetAdapters"));
        ASSERT_TRUE(log_ && reset_ && setLock_ && hold_ && setExclusive_ && setAdapters_);
        reset_();
    }
    std::string Wire() {
        const std::string s = log_();
        reset_();
        return s;
    }

    const char* (*log_)() = nullptr;
    void (*reset_)() = nullptr;
    void (*setLock_)(void*) = nullptr;
    void (*hold_)(int) = nullptr;
    void (*setExclusive_)(int) = nullptr;
    void (*setAdapters_)(int) = nullptr;
};

TEST(AspiVersion, SystemManagersOlderThan970AreNotUsed) {
    struct Case {
        unsigned a, b, c, d;
        const char* text;
        bool usable;
    };
    const Case cases[] = {
        {4, 0, 0, 969, "4.00.00.969", false},
        {4, 0, 0, 970, "4.00.00.970", true},
        {4, 60, 1021, 0, "4.60.1021.000", true},
        {3, 99, 99, 999, "3.99.99.999", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AspiVersionText(c.a, c.b, c.c, c.d), c.text);
        EXPECT_EQ(SystemAspiVersionUsable(c.text), c.usable) << c.text;
    }
}

TEST_F(AspiLayer, SystemLayerLoadsUnlessItsVersionIsTooOld) {
    CAspiCtrl aspi;
    EXPECT_EQ(aspi.GetSupportInfo(), SS_FAILED_INIT);  // nothing loaded
    ASSERT_EQ(aspi.LoadSystemAspiLayer(), 1);
    EXPECT_EQ(aspi.GetSupportInfo(), (uint32_t(SS_COMP) << 8) | 1);
    EXPECT_EQ(aspi.Lock(), nullptr);  // the system layer has no pass-through entries
    EXPECT_EQ(aspi.StartExclusive(), nullptr);
    aspi.UnloadAspiLayer();
    EXPECT_FALSE(aspi.Loaded());

    // A system folder whose manager has no version is loaded by name; one
    // whose manager is 4.00.00.969 is skipped, and without "HATASPI.DLL"
    // nothing loads.
    const std::string folder = plat::test::MakeTempDir("system");
    aspi.SetSystemFolder(folder);
    EXPECT_EQ(aspi.LoadSystemAspiLayer(), 1);
    aspi.UnloadAspiLayer();
    std::filesystem::copy_file(KORVANE_RECORDING_LAYER, plat::JoinPath(folder, "WNASPI32.so"));
    EXPECT_EQ(aspi.LoadSystemAspiLayer(), 0);
    EXPECT_FALSE(aspi.Loaded());
}

TEST_F(AspiLayer, LayerWithoutSupportInfoIsRefusedAndOptionalEntriesAreBound) {
    CAspiCtrl aspi;
    EXPECT_EQ(aspi.LoadLayerPath(KORVANE_SEND_ONLY_LAYER), 0);
    EXPECT_FALSE(aspi.Loaded());
    EXPECT_EQ(plat::GetModuleHandleA(KORVANE_SEND_ONLY_LAYER), nullptr);  // freed again
    ASSERT_EQ(aspi.LoadLayerPath(KORVANE_RECORDING_LAYER), 1);
    EXPECT_NE(aspi.Lock(), nullptr);
    EXPECT_NE(aspi.Unlock(), nullptr);
    EXPECT_NE(aspi.StartExclusive(), nullptr);
    EXPECT_NE(aspi.EndExclusive(), nullptr);
}

TEST_F(AspiLayer, SynchronousRequestsAnswerFromTheSystemLayer) {
    CAspiCtrl aspi;
    SRB_HAInquiry inquiry{};
    EXPECT_EQ(aspi.InquireHostAdapter(&inquiry), SS_FAILED_INIT);  // no layer: nothing sent
    EXPECT_EQ(inquiry.SRB_Cmd, 0);
    ASSERT_EQ(aspi.LoadSystemAspiLayer(), 1);
    inquiry.SRB_Flags = 0xFF;
    EXPECT_EQ(aspi.InquireHostAdapter(&inquiry), SS_COMP);
    EXPECT_EQ(inquiry.HA_Count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry.HA_ManagerId), 14), "ASPI for WIN32");
    SRB_GDEVBlock dev{};
    dev.SRB_Target = 0;
    dev.SRB_Lun = 3;  // cleared by the request
    EXPECT_EQ(aspi.GetDeviceType(&dev), SS_COMP);
    EXPECT_EQ(dev.SRB_DeviceType, DTYPE_SCANNER);
    dev.SRB_Target = 5;
    EXPECT_EQ(aspi.GetDeviceType(&dev), SS_NO_DEVICE);
    SRB_Header rescan{};
    rescan.SRB_HaId = 3;  // the rescan is always of adapter 0
    EXPECT_EQ(aspi.RescanBus(&rescan), SS_COMP);
}

TEST_F(AspiLayer, CommandBlocksAreBuiltByteByByte) {
    CKvrExpScannerCtrl c;
    UseRecordingLayer(c);
    uint8_t buffer[512] = {};
    char diag[17] = "GET FIRMVERSION ";
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* wire;
    };
    CKvrScannerCtrl& base = c;
    const Case cases[] = {
        {"test unit ready", [&] { base.TestUnitReady(); }, "SCSI 00 00 00 00 00 00 dir=none len=0\n"},
        {"request sense", [&] { c.RequestSense(buffer, 0x112); }, "SCSI 03 00 00 00 12 00 dir=in len=18\n"},
        // INQUIRY is scoped even in diagnostic mode.
        {"inquiry", [&] { base.Inquiry(buffer, 0x160); }, "LOCK 0 0\nSCSI 12 00 00 00 60 00 dir=in len=96\nUNLOCK 81\n"},
        {"vital product data", [&] { c.InquiryVpd(buffer, 48); }, "SCSI 12 01 E0 00 30 00 dir=in len=48\n"},
        {"reserve", [&] { c.ReserveUnit(); }, "SCSI 16 00 00 00 00 00 dir=none len=0\n"},
        {"release", [&] { c.ReleaseUnit(); }, "SCSI 17 00 00 00 00 00 dir=none len=0\n"},
        {"send diagnostic", [&] { base.SendDiagnostic(diag, 16); },
         "SCSI 1D 00 00 00 10 00 dir=out len=16 'GET FIRMVERSION '\n"},
        {"send diagnostic of length 0", [&] { base.SendDiagnostic(diag, 0); }, "SCSI 1D 00 00 00 00 00 dir=none len=0\n"},
        {"receive diagnostic", [&] { base.ReceiveDiagnostic(buffer, 0x0123); }, "SCSI 1C 00 00 01 23 00 dir=in len=291\n"},
        {"read", [&] { base.Read(buffer, 0x1FF); }, "SCSI 28 00 69 00 00 00 00 01 FF 00 dir=in len=511\n"},
        {"send", [&] { base.Send(buffer, 0x10100, 0x1A5); }, "SCSI 2A 00 A5 00 00 00 00 01 00 00 dir=out len=256\n"},
        {"status", [&] { base.GetStatus(buffer, 32); }, "SCSI C2 00 00 00 00 00 00 00 20 00 dir=in len=32\n"},
        {"status 4", [&] { c.GetStatus4(buffer, 64); }, "SCSI C5 00 02 00 00 00 00 00 40 00 dir=in len=64\n"},
    };
    for (const Case& k : cases) {
        k.send();
        EXPECT_EQ(Wire(), k.wire) << k.what;
    }
    // The status bytes of the last request are kept whatever the layer says.
    c.SetTargetId(6);
    base.TestUnitReady();
    EXPECT_NE(c.LastRequestStatus(), SS_COMP);
    c.SetTargetId(0);
    base.TestUnitReady();
    EXPECT_EQ(c.LastRequestStatus(), SS_COMP);
    EXPECT_EQ(c.LastHostAdapterStatus(), 0);
    EXPECT_EQ(c.LastTargetStatus(), 0);
}

TEST_F(AspiLayer, SpotModeBracketsACommandAndItsReplyWithOneLock) {
    CKvrExpScannerCtrl c;
    UseRecordingLayer(c);
    // Right after construction diagnostic mode is on: no lock, no framing.
    c.TestUnitReady();
    EXPECT_EQ(Wire(), "SCSI 00 00 00 00 00 00 dir=none len=0\n");
    c.SetDiagnosticFlag(0);
    c.TestUnitReady();
    EXPECT_EQ(Wire(), "LOCK 0 0\nSCSI 00 00 00 00 00 00 dir=none len=0\nUNLOCK 81\n");

    c.SetSpotMode(1);
    char name[17] = "GET FIRMVERSION ";
    uint8_t reply[8] = {};
    c.SendDiagnostic(name, 16, 0);
    c.ReceiveDiagnostic(reply, 8, 0);
    EXPECT_EQ(Wire(),
              "LOCK 0 0\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP START     '\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'GET FIRMVERSION '\n"
              "SCSI 1C 00 00 00 08 00 dir=in len=8\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP END       '\n"
              "UNLOCK 81\n");
    // Bracketed alone; a bracket left open after its first half is closed.
    c.SendDiagnostic(name, 16, 1);
    EXPECT_EQ(Wire(),
              "LOCK 0 0\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP START     '\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'GET FIRMVERSION '\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP END       '\n"
              "UNLOCK 81\n");
    c.SendDiagnostic(name, 16, 0);
    Wire();
    c.CloseOpenBracket();
    EXPECT_EQ(Wire(), "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP END       '\nUNLOCK 81\n");
    c.CloseOpenBracket();
    EXPECT_EQ(Wire(), "");

    // Diagnostic mode frames the whole dialogue once instead.
    c.BeginDiagnosticMode();
    c.SendDiagnostic(name, 16, 0);
    c.EndDiagnosticMode();
    EXPECT_EQ(Wire(),
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP START     '\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'GET FIRMVERSION '\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP END       '\n");
    EXPECT_EQ(c.DiagnosticFlag(), 0);
}

// In spot mode a reply read without its command in the same bracket takes
// no lock: the lock of the scope before it, already released, is not
// released again.
TEST_F(AspiLayer, AReplyReadAloneDoesNotReleaseAnEarlierLockAgain) {
    CKvrExpScannerCtrl c;
    UseRecordingLayer(c);
    c.SetDiagnosticFlag(0);
    c.SetSpotMode(1);
    c.TestUnitReady();
    EXPECT_EQ(Wire(), "LOCK 0 0\nSCSI 00 00 00 00 00 00 dir=none len=0\nUNLOCK 81\n");
    uint8_t reply[8] = {};
    c.ReceiveDiagnostic(reply, 8, 0);
    EXPECT_EQ(Wire(),
              "SCSI 1C 00 00 00 08 00 dir=in len=8\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'SETUP END       '\n"
              "UNLOCK 0\n");
}

TEST_F(AspiLayer, RefusedLockSendsNothingAndStillUnlocks) {
    CKvrExpScannerCtrl c;
    UseRecordingLayer(c);
    c.SetDiagnosticFlag(0);
    setLock_(nullptr);
    EXPECT_EQ(c.TestUnitReady(), SS_FAILED_INIT);
    EXPECT_TRUE(c.LastScopeRefused());
    EXPECT_EQ(Wire(), "LOCK 0 0\nUNLOCK 0\n");
    uint8_t version[40] = {0x55};
    EXPECT_EQ(c.ReadFirmVersion(version, 8), 0);
    EXPECT_EQ(version[0], 0x55);
    Wire();
    setLock_(reinterpret_cast<void*>(0x51));
    EXPECT_EQ(c.ReadFirmVersion(version, 40), 1);  // the reply area holds 32 bytes
    EXPECT_FALSE(c.LastScopeRefused());
    EXPECT_EQ(Wire(),
              "LOCK 0 0\nSCSI 00 00 00 00 00 00 dir=none len=0\n"
              "SCSI 1D 00 00 00 10 00 dir=out len=16 'GET FIRMVERSION '\n"
              "SCSI 1C 00 00 00 20 00 dir=in len=32\nUNLOCK 81\n");
}

TEST_F(AspiLayer, RequestLeftPendingTimesOut) {
    CKvrExpScannerCtrl c;
    UseRecordingLayer(c);
    c.Aspi().SetCommandTimeout(20);
    hold_(1);
    c.CKvrScannerCtrl::TestUnitReady();
    hold_(0);
    EXPECT_EQ(c.LastRequestStatus(), SS_FAILED_INIT);
    EXPECT_EQ(c.LastHostAdapterStatus(), HASTAT_COMMAND_TIMEOUT);
    // Without a layer nothing is sent: the zero-filled block's status stays.
    c.Aspi().UnloadAspiLayer();
    EXPECT_EQ(c.CKvrScannerCtrl::TestUnitReady(), SS_FAILED_INIT);
    EXPECT_EQ(c.LastRequestStatus(), 0);
}

TEST_F(AspiLayer, WithoutAUsableLayerThePreconditionKeepsCode7) {
    CdevaccessApp& app = App();  // first use: the system layer is found
    EXPECT_EQ(app.layerMissing, 0);
    EXPECT_EQ(app.adapterCount, 1);
    // A system manager too old, no other manager and no pass-through beside
    // the module: no layer at all.
    const std::string folder = plat::test::MakeTempDir("system");
    std::filesystem::copy_file(KORVANE_RECORDING_LAYER, plat::JoinPath(folder, "WNASPI32.so"));
    CdevaccessApp other;
    other.command.Aspi().SetSystemFolder(folder);
    EXPECT_EQ(other.InitInstance(), 1);
    EXPECT_EQ(other.layerMissing, 1);
    EXPECT_FALSE(other.command.Aspi().Loaded());

    app.command.Aspi().UnloadAspiLayer();
    app.command.Aspi().SetSystemFolder(folder);
    app.layerMissing = 1;
    EXPECT_EQ(EnsureAspiLayer(), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoPassThrough);
    uint8_t record[50];
    EXPECT_EQ(rztwc_HostAdapterInquiry(0, record), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoPassThrough);
    // The precondition tries the system layer again on every call.
    app.command.Aspi().SetSystemFolder("");
    EXPECT_EQ(rztwc_HostAdapterInquiry(0, record), 1);
    EXPECT_EQ(app.layerMissing, 0);
}

// The collection asks each scanner's INQUIRY under the layer's exclusive
// access and inside the per-device lock; a refusal of either skips it.
TEST_F(AspiLayer, CollectionInquiresUnderExclusiveAccessAndTheLock) {
    CdevaccessApp& app = App();
    UseRecordingLayer(app.command);
    app.adapterCount = 1;
    CollectScanners();
    ASSERT_EQ(app.scanners.size(), 1u);
    EXPECT_EQ(app.scanners[0].handle, 1);
    EXPECT_EQ(app.scanners[0].name, "SIMSCAN DX100");
    EXPECT_EQ(Wire(), "START\nLOCK 0 0\nSCSI 12 00 00 00 60 00 dir=in len=96\nUNLOCK 81\nEND\n");

    setExclusive_(0);
    CollectScanners();
    EXPECT_TRUE(app.scanners.empty());
    EXPECT_EQ(Wire(), "START\nEND\n");
    setExclusive_(1);
    setLock_(nullptr);
    CollectScanners();
    EXPECT_TRUE(app.scanners.empty());
    EXPECT_EQ(Wire(), "START\nLOCK 0 0\nUNLOCK 0\nEND\n");
    setLock_(reinterpret_cast<void*>(0x51));
    app.command.Aspi().UnloadAspiLayer();
}

// Every target of every host adapter the layer reports is asked, adapter by
// adapter: the same scanner on a second bus is a second scanner, and the
// enumeration and the scanner list give each its adapter.
TEST_F(AspiLayer, CollectionWalksEveryHostAdapter) {
    CdevaccessApp& app = App();
    UseRecordingLayer(app.command);
    setAdapters_(3);
    app.adapterCount = static_cast<uint8_t>(app.command.Aspi().GetSupportInfo());
    ASSERT_EQ(app.adapterCount, 3);
    ScannerRecord r{};
    ASSERT_EQ(rztwc_FindFirstScanner("simscan dx100", &r), 1);
    std::vector<int> adapters{r.hostAdapterId};
    while (rztwc_FindNextScanner(1, &r) == 1) adapters.push_back(r.hostAdapterId);
    EXPECT_EQ(adapters, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.targetId, 0);
    EXPECT_NE(Wire().find("LOCK 2 0\n"), std::string::npos);
    ScannerRecord second{};
    std::strcpy(second.productName, "SIMSCAN DX100");
    second.hostAdapterId = 1;
    EXPECT_EQ(rztwc_GetScannerHandle(&second), 2);

    // 18 scanners on three buses: the list holds the first 16 in collection
    // order and nothing is written past its 98 bytes.
    const std::string idFile = GetModuleFolder() + kProductIdFile;
    ASSERT_TRUE(plat::test::WriteFile(idFile, "3,SIMSCAN DX210\n"));
    std::string ini = "[Devices]\nCount=6\n";
    for (int i = 0; i < 6; ++i) ini += "[Device" + std::to_string(i) + "]\nProduct=SIMSCAN DX210\n";
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    ASSERT_EQ(rztwc_Open(nullptr), 1);
    ASSERT_EQ(app.scanners.size(), 18u);
    setAdapters_(1);  // the list unloads the layer
    uint8_t list[100];
    std::memset(list, 0xEE, sizeof list);
    const int listed = rztwc_GetScannerList(list);
    std::filesystem::remove(idFile);
    ASSERT_EQ(listed, 1);
    EXPECT_EQ(list[0] | list[1] << 8, 16);
    const uint8_t last[6] = {3, 0, 2, 3, 16, 0};  // product 3 on adapter 2, target 3, the 16th of its kind
    EXPECT_EQ(std::memcmp(list + 2 + 6 * 15, last, sizeof last), 0);
    EXPECT_EQ(list[98], 0xEE);
    EXPECT_EQ(list[99], 0xEE);
    EXPECT_FALSE(app.command.Aspi().Loaded());  // the list closed the collection
    EXPECT_TRUE(app.scanners.empty());
}

// The product-id file beside the module (here the test program): comment
// lines, empty fields, a name that fills the buffer, a line without a name.
TEST(ProductIdFile, LinesAreReadAsTheListAndTheNameLookUpNeedThem) {
    const std::string path = GetModuleFolder() + kProductIdFile;
    ASSERT_TRUE(plat::test::WriteFile(path,
                                      ";7,COMMENTED\r\n"
                                      "7,,SIMSCAN DX100,ignored\r\n"
                                      "65544,ABCDE\n"
                                      "9\n"
                                      "\n"
                                      "12,Simscan JV100\n"));
    char name[16];
    EXPECT_EQ(rztwc_GetProductID(7, name, sizeof name), 1);
    EXPECT_STREQ(name, "SIMSCAN DX100");
    EXPECT_EQ(rztwc_GetProductID(7, name, 6), 0);
    EXPECT_EQ(rztwc_GetProductID(8, name, 5), 0);  // the id as 16 bits; 5 characters need 6 bytes
    EXPECT_EQ(rztwc_GetProductID(8, name, 6), 1);
    EXPECT_STREQ(name, "ABCDE");
    EXPECT_EQ(rztwc_GetProductID(9, name, sizeof name), 0);
    EXPECT_EQ(LookupProductId("simscan dx100"), 7);
    EXPECT_EQ(LookupProductId("SIMSCAN JV100"), 12);
    EXPECT_EQ(LookupProductId("COMMENTED"), kNoProductId);
    EXPECT_EQ(LookupProductId("SIMSCAN DX10"), kNoProductId);
    EXPECT_EQ(LookupProductId(""), kNoProductId);  // "9" names no scanner
    std::filesystem::remove(path);
    EXPECT_EQ(LookupProductId("SIMSCAN DX100"), kNoProductId);
    EXPECT_EQ(rztwc_GetProductID(7, name, sizeof name), 0);
}

}  // namespace
