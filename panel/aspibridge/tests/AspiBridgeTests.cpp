// The ASPI pass-through as a program loads it: by name, through its two ASPI
// entry points, down to the simulated scanner (through the still-image
// service, or through the mini driver's plain exports).
#include "platform/aspi/Aspi.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace plat;
using namespace plat::aspi;

namespace {

struct Bridge {
    HMODULE module = nullptr;
    GetASPI32SupportInfoProc support = nullptr;
    SendASPI32CommandProc send = nullptr;
    explicit Bridge(const std::string& path) {
        module = LoadLibraryA(path.c_str());
        if (!module) return;
        support = reinterpret_cast<GetASPI32SupportInfoProc>(GetProcAddress(module, "GetASPI32SupportInfo"));
        send = reinterpret_cast<SendASPI32CommandProc>(GetProcAddress(module, "SendASPI32Command"));
    }
    bool ok() const { return support && send; }
};

// The pass-through of the build tree, with the settings file the build puts beside it.
Bridge& TreeBridge() {
    static Bridge b(KORVANE_ASPIBRIDGE_PATH);
    return b;
}

// A copy of the pass-through in a folder of its own, with its own settings
// file (and, when asked, a mini-driver library beside it).
Bridge CopiedBridge(const std::string& settings, bool withMiniDriver = false) {
    const std::string folder = test::MakeTreeFolder(".", "bridge");
    namespace fs = std::filesystem;
    fs::copy_file(KORVANE_ASPIBRIDGE_PATH, fs::path(folder) / "aspibridge.so");
    if (withMiniDriver) fs::copy_file(KORVANE_ZIMRASTI_PATH, fs::path(folder) / "Quasor2Mini.so");
    test::WriteFile((fs::path(folder) / "usbenv.ini").string(), settings);
    return Bridge((fs::path(folder) / "aspibridge.so").string());
}

SRB_ExecSCSICmd Exec(std::initializer_list<BYTE> cdb, BYTE flags, BYTE* buffer, DWORD length, BYTE target = 5) {
    SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = flags;
    srb.SRB_Target = target;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = buffer;
    srb.SRB_SenseLen = SENSE_LEN;
    srb.SRB_CDBLen = static_cast<BYTE>(cdb.size());
    std::memcpy(srb.CDBByte, cdb.begin(), cdb.size());
    return srb;
}

TEST(AspiBridge, OneHostAdapterAfterSupportInfo) {
    Bridge& b = TreeBridge();
    ASSERT_TRUE(b.ok());
    SRB_HAInquiry q{};
    q.SRB_Cmd = SC_HA_INQUIRY;
    std::memset(q.HA_ManagerId, 'x', 16);
    // The tree's copy may have answered support info in an earlier test:
    // a fresh copy shows the state before it.
    Bridge fresh = CopiedBridge("");
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.send(&q), SS_INVALID_HA);
    EXPECT_EQ(q.HA_Count, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(q.HA_ManagerId), 16), std::string(16, '\0'));
    EXPECT_EQ(fresh.support(), 0x0101u);
    EXPECT_EQ(fresh.send(&q), SS_COMP);
    EXPECT_EQ(q.HA_Count, 1);
    EXPECT_STREQ(reinterpret_cast<char*>(q.HA_ManagerId), "ASPI for WIN32");
    EXPECT_STREQ(reinterpret_cast<char*>(q.HA_Identifier), "ASPI to WDM");
    EXPECT_EQ(q.HA_Unique[6], 0xFF);
    EXPECT_EQ(q.HA_Unique[7], 0xFF);

    SRB_ExecSCSICmd srb = Exec({0, 0, 0, 0, 0, 0}, 0, nullptr, 0, 3);
    EXPECT_EQ(fresh.send(&srb), SS_NO_DEVICE);
    srb = Exec({0, 0, 0, 0, 0, 0}, 0, nullptr, 0, 9);
    EXPECT_EQ(fresh.send(&srb), SS_INVALID_SRB);
    SRB_Header abort{SC_ABORT_SRB, 0, 0, 0, 0};
    EXPECT_EQ(fresh.send(&abort), SS_INVALID_SRB);
    SRB_BusDeviceReset reset{};
    reset.SRB_Cmd = SC_RESET_DEV;
    EXPECT_EQ(fresh.send(&reset), SS_COMP);
}

TEST(AspiBridge, ReachesTheSimulatedScannerThroughTheStillImageService) {
    Bridge& b = TreeBridge();
    ASSERT_TRUE(b.ok());
    b.support();
    SRB_GDEVBlock g{};
    g.SRB_Cmd = SC_GET_DEV_TYPE;
    g.SRB_Target = 5;
    EXPECT_EQ(b.send(&g), SS_COMP);
    EXPECT_EQ(g.SRB_DeviceType, DTYPE_SCANNER);
    g.SRB_Target = 4;
    EXPECT_EQ(b.send(&g), SS_INVALID_HA);
    EXPECT_EQ(g.SRB_DeviceType, DTYPE_NOTPRESENT);

    BYTE inquiry[96] = {};
    SRB_ExecSCSICmd srb = Exec({0x12, 0, 0, 0, 96, 0}, SRB_DIR_IN, inquiry, sizeof inquiry);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 8), 7), "Korvane");
    srb = Exec({0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    // A command the scanner refuses comes back with its sense.
    srb = Exec({0xEE, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, STATUS_CHKCOND);
    EXPECT_EQ(srb.SenseArea[2] & 0x0F, 5);
}

TEST(AspiBridge, NoSupportedScannerMeansNoDevice) {
    // Num = 0: discovery finds nothing and the outside USB library is missing.
    Bridge b = CopiedBridge("[Sti]\r\nNum=0\r\n");
    ASSERT_TRUE(b.ok());
    b.support();
    SRB_GDEVBlock g{};
    g.SRB_Cmd = SC_GET_DEV_TYPE;
    g.SRB_Target = 5;
    EXPECT_EQ(b.send(&g), SS_NO_DEVICE);
    SRB_ExecSCSICmd srb = Exec({0, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_NO_DEVICE);
    // A description must begin with the whole entry.
    Bridge longer = CopiedBridge("[Sti]\r\nNum=1\r\nDeviceDesc001=SIMSCAN DX1000\r\n");
    longer.support();
    srb = Exec({0, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(longer.send(&srb), SS_NO_DEVICE);
}

TEST(AspiBridge, MiniDriverLibraryCarriesRequestsToItsDevice) {
    ASSERT_EQ(SimScannerFirmControl("\\\\.\\Usbscan0", "reset"), 0);
    const std::string settings = "[Sti]\r\nIfMode=6\r\nPortMode=1\r\n[WdmScan]\r\nPortName=\\\\.\\Usbscan0\r\n";
    {
        // Without the library the open fails.
        Bridge none = CopiedBridge(settings);
        none.support();
        SRB_ExecSCSICmd srb = Exec({0, 0, 0, 0, 0, 0}, 0, nullptr, 0);
        EXPECT_EQ(none.send(&srb), SS_NO_DEVICE);
    }
    Bridge b = CopiedBridge(settings, true);
    ASSERT_TRUE(b.ok());
    b.support();
    BYTE inquiry[96] = {};
    SRB_ExecSCSICmd srb = Exec({0x12, 0, 0, 0, 96, 0}, SRB_DIR_IN, inquiry, sizeof inquiry);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 8), 16), "Korvane ZIMRA-SM");
    // The vendor page's interface byte of a USB port.
    BYTE page[100] = {};
    srb = Exec({0x12, 1, 0xF0, 0, 100, 0}, SRB_DIR_IN, page, sizeof page);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    EXPECT_EQ(page[98], 0x01);
    // A device error travels back as sense.
    ASSERT_EQ(SimScannerFirmControl("\\\\.\\Usbscan0", "error 129"), 0);
    srb = Exec({0, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, STATUS_CHKCOND);
    EXPECT_EQ(srb.SenseArea[2] & 0x0F, 4);
    EXPECT_EQ(srb.SenseArea[12], 0x80);
    EXPECT_EQ(srb.SenseArea[13], 0x05);
    ASSERT_EQ(SimScannerFirmControl("\\\\.\\Usbscan0", "error 0"), 0);
    // A device-type probe opens the device and closes it again, unloading the library.
    SRB_GDEVBlock g{};
    g.SRB_Cmd = SC_GET_DEV_TYPE;
    g.SRB_Target = 5;
    EXPECT_EQ(b.send(&g), SS_COMP);
}

// The device type probe and an INQUIRY through a bridge: the product field
// of the answer ("" when the bridge finds no device).
std::string ProbedProduct(Bridge& b) {
    b.support();
    SRB_GDEVBlock g{};
    g.SRB_Cmd = SC_GET_DEV_TYPE;
    g.SRB_Target = 5;
    if (b.send(&g) != SS_COMP || g.SRB_DeviceType != DTYPE_SCANNER) return "";
    BYTE inquiry[96] = {};
    SRB_ExecSCSICmd srb = Exec({0x12, 0, 0, 0, 96, 0}, SRB_DIR_IN, inquiry, sizeof inquiry);
    if (b.send(&srb) != SS_COMP) return "";
    EXPECT_EQ(b.send(&g), SS_COMP);  // closes the device again
    return std::string(reinterpret_cast<char*>(inquiry + 8), 16);
}

TEST(AspiBridge, DiscoveryOfAListedFirmwareDeviceReachesItsDriver) {
    ASSERT_EQ(SimScannerFirmControl("\\\\.\\Usbscan0", "reset"), 0);
    // The still-image service lists the mini driver's device alone.
    test::WriteFile(test::CurrentStateRoot() + "/simscanner/devices.ini",
                    "[Devices]\r\nCount=0\r\n[FirmwareDevices]\r\nListed=1\r\n");
    IStillImage* sti = nullptr;
    ASSERT_EQ(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr), S_OK);
    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 1u);
    const auto* e = static_cast<const STI_DEVICE_INFORMATIONW*>(list);
    EXPECT_EQ(std::u16string(e->pszDeviceDescription), u"ZIMRA-SM");
    EXPECT_EQ(std::u16string(e->pszPortName), u"\\\\.\\Usbscan0");
    StiFreeBuffer(list);
    sti->Release();
    // The settings file of the tree names the family among the supported
    // scanners; the service's device interface carries the requests to the
    // mini driver it hosts, with no mini-driver library beside the bridge.
    const std::string settings =
        test::ReadFile((std::filesystem::path(KORVANE_ASPIBRIDGE_PATH).parent_path() / "usbenv.ini").string());
    {
        Bridge b = CopiedBridge(settings);
        ASSERT_TRUE(b.ok());
        EXPECT_EQ(ProbedProduct(b), "Korvane ZIMRA-SM");
    }
    // A device of the outside mini-driver library's family (the second
    // firmware device) is served only by that library.
    test::WriteFile(test::CurrentStateRoot() + "/simscanner/devices.ini",
                    "[Devices]\r\nCount=0\r\n[FirmwareDevices]\r\nListed=1\r\nCount=2\r\n[Firmware1]\r\n"
                    "Product=QUASOR-2\r\n");
    const std::string outside = "[Sti]\r\nNum=1\r\nDeviceDesc001=QUASOR\r\n";
    {
        Bridge none = CopiedBridge(outside);
        ASSERT_TRUE(none.ok());
        EXPECT_EQ(ProbedProduct(none), "");
    }
    Bridge b = CopiedBridge(outside, true);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(ProbedProduct(b), "Korvane QUASOR-2");
}

// A simulated SCSI scanner with the description and port given, as the
// still-image service lists it.
void InstallScanner(const std::string& description, const std::string& port, const std::string& more = "") {
    const std::string ini = test::CurrentStateRoot() + "/simscanner/devices.ini";
    test::WriteFile(ini, "[Devices]\r\nCount=1\r\n[Device0]\r\nDeviceName=" + description +
                             "\r\nModel=36\r\nInternalName=SimScanner-0000\r\nPortName=" + port +
                             "\r\nFolder=device0\r\n" + more);
}

TEST(AspiBridge, InterfaceByteOfTheVendorPageFollowsThePort) {
    struct Case {
        const char* port;
        BYTE allocation;
        BYTE seen;
    };
    const Case cases[] = {
        {"\\\\.\\Usbscan3", 98, 2},
        {"\\\\.\\Usbscan3", 97, 0},  // too short to hold it: unchanged
        {"\\\\.\\Scanner0", 98, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        InstallScanner("SCANNER X1", c.port, "ConnectionKind=0\r\n");
        Bridge b = CopiedBridge("[Sti]\r\nNum=1\r\nDeviceDesc001=SCANNER X\r\n");
        b.support();
        BYTE page[144] = {};
        SRB_ExecSCSICmd srb = Exec({0x12, 1, 0xF0, 0, c.allocation, 0}, SRB_DIR_IN, page, c.allocation);
        EXPECT_EQ(b.send(&srb), SS_COMP);
        EXPECT_EQ(page[98], c.seen);
    }
}

TEST(AspiBridge, TransportFollowsThePortAndTheModel) {
    struct Case {
        const char* description;
        const char* port;
        const char* what;
    };
    const Case cases[] = {
        {"SCANNER X1", "\\\\.\\Scanner0", "still-image pass-through control"},
        {"SCANNER X1", "\\\\.\\USBSCAN3", "device file with a 31-byte command header"},
        {"PIRNO-100 A", "\\\\.\\Usbscan3", "device file with a 16-byte command header"},
        {"ORBIX-80 B", "\\\\.\\Usbscan3", "device file with bare CDBs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallScanner(c.description, c.port);
        Bridge b = CopiedBridge(std::string("[Sti]\r\nNum=3\r\nDeviceDesc001=SCANNER X\r\nDeviceDesc002=PIRNO-100"
                                            "\r\nDeviceDesc003=ORBIX-80\r\n"));
        ASSERT_TRUE(b.ok());
        b.support();
        BYTE inquiry[96] = {};
        SRB_ExecSCSICmd srb = Exec({0x12, 0, 0, 0, 96, 0}, SRB_DIR_IN, inquiry, sizeof inquiry);
        EXPECT_EQ(b.send(&srb), SS_COMP);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 8), 7), "Korvane");
        srb = Exec({0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
        EXPECT_EQ(b.send(&srb), SS_COMP);
        // A refused command: check condition with the sense of the device.
        srb = Exec({0xEE, 0, 0, 0, 0, 0}, 0, nullptr, 0);
        srb.SRB_SenseLen = 14;
        EXPECT_EQ(b.send(&srb), SS_ERR);
        EXPECT_EQ(srb.SRB_TargStat, STATUS_CHKCOND);
        EXPECT_EQ(srb.SenseArea[2] & 0x0F, 5);
        EXPECT_EQ(srb.SenseArea[12], 0x20);
        EXPECT_EQ(srb.SenseArea[14], 0);  // no more than the 14 bytes asked for
        // Data to the device.
        std::vector<BYTE> list(16, ' ');
        std::memcpy(list.data(), "GET FIRMVERSION ", 16);
        srb = Exec({0x1D, 0, 0, 0, 16, 0}, SRB_DIR_OUT, list.data(), 16);
        EXPECT_EQ(b.send(&srb), SS_COMP);
    }
}

}  // namespace
