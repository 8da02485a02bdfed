// Device enumeration over the simulated scanners, display names, the
// imaging-device entries and the registry values of the device-control source.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/devices/Registry.h"
#include "vazazu/scanctl/devices/ScanFunc.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plat;

namespace {

// Lists the simulated scanners: each {product, display name}.
void WriteDevices(const std::vector<std::pair<std::string, std::string>>& devices) {
    // Count must equal the number of sections written below, which are numbered from zero: two
    // devices give Count=2 followed by [Device0] and [Device1].
    std::string ini = "[Devices]\nCount=" + std::to_string(devices.size()) + "\n";
    for (size_t i = 0; i < devices.size(); ++i) {
        const std::string n = std::to_string(i);
        // Vendor is the same for every device, while InternalName and Folder take the index. Two
        // scanners of one product therefore stay distinct: the second is SimScanner-0001 in folder
        // device1.
        ini += "[Device" + n + "]\nVendor=KORVANE\nProduct=" + devices[i].first + "\nDeviceName=" +
               devices[i].second + "\nInternalName=SimScanner-000" + n + "\nFolder=device" + n + "\n";
    }
    const std::string folder = StateFolder("simscanner");
    // A fatal assertion in a helper returns from the helper alone, so the calling test still goes
    // on after a failed write, with the failure recorded.
    ASSERT_TRUE(test::WriteFile(JoinPath(folder, "devices.ini"), ini));
}

// Keeps the two globals that steer the enumeration, ScannerInfo and the module's loadedAsLibrary,
// around each test. DsState, NetworkFlag and the model table are not covered; a test that changes
// one of them puts it back itself.
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ScannerInfo;
        savedLibrary_ = ScanctlModule().loadedAsLibrary;
        // The words are model, host adapter, target and instance. The instance counts from one, so
        // the start is the first scanner of model 0.
        ScannerInfo = {0, 0, 0, 1};
    }
    void TearDown() override {
        ScannerInfo = saved_;
        ScanctlModule().loadedAsLibrary = savedLibrary_;
    }
    ScannerInfoWords saved_{};
    bool savedLibrary_ = false;
};

// In SCSI inquiry data the vendor takes bytes 8 to 15, padded with spaces and without a
// terminator. The length is therefore given, and the seven letters of KORVANE compare as "KORVANE
// " with one trailing space.
std::string Vendor(const FoundScannerEntry& e) { return std::string(reinterpret_cast<const char*>(e.inquiry + 8), 8); }

TEST_F(Devices, EnumeratesOneAndTwoSimulatedScannersOfTheModelTable) {
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<std::string, std::string>> list = {{"SIMSCAN DX100", "SIMSCAN DX100"},
                                                                 {"SIMSCAN DX100", "SIMSCAN DX100 #2"}};
        // Cutting the list before the foreign model is added puts that model last, so the listed
        // scanners keep targets 0 to n-1. For n = 1 the bus holds a DX100 at 0 and the other model
        // at 1, and the count must be 1.
        list.resize(n);
        list.push_back({"OTHER MODEL", "Other"});  // not in the model table: never listed
        WriteDevices(list);
        ScanctlModule().loadedAsLibrary = false;
        ASSERT_EQ(EnumerateScanners(), kEnumOk);
        EXPECT_EQ(SelectedDeviceCount, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(SelectedDevice[i].modelId, 0);
            EXPECT_EQ(SelectedDevice[i].hostAdapter, 0);  // the bus's one host adapter
            EXPECT_EQ(SelectedDevice[i].target, i);
            EXPECT_EQ(Vendor(SelectedDevice[i]), "KORVANE ");
        }
        // The list ends with an entry of model id 0xFFFF right after the last device, which lets a
        // reader walk it without the count.
        EXPECT_EQ(SelectedDevice[n].modelId, 0xFFFF);
    }
}

TEST_F(Devices, AsLibraryTheSelectedInstanceBecomesEntryZero) {
    WriteDevices({{"SIMSCAN DX100", "SIMSCAN DX100"}, {"SIMSCAN DX100", "SIMSCAN DX100 #2"}});
    ScanctlModule().loadedAsLibrary = true;
    // As a library, the module works for one scanner chosen by its one-based instance. Instance 2
    // is the device at target 1; it is moved to entry 0, and the end entry follows at 1 although
    // two devices are on the bus.
    ScannerInfo.NumSameScanners = 2;
    ASSERT_EQ(EnumerateScanners(), kEnumOk);
    EXPECT_EQ(SelectedDeviceCount, 1);
    EXPECT_EQ(SelectedDevice[0].target, 1);
    EXPECT_EQ(SelectedDevice[1].modelId, 0xFFFF);

    // With two devices on the bus, 3 is past the last instance, 0 is below the first, and the
    // network instance names no device there. The earlier success left a list behind, so the count
    // of 0 and the end entry at 0 show that a failure clears it.
    for (WORD instance : {WORD(3), WORD(0), kNetworkInstance}) {
        ScannerInfo.NumSameScanners = instance;
        EXPECT_EQ(EnumerateScanners(), kEnumFailed) << instance;
        EXPECT_EQ(SelectedDeviceCount, 0);
        EXPECT_EQ(SelectedDevice[0].modelId, 0xFFFF);
    }
}

// Remembers {model id, host adapter, target} as the previously used port.
void WritePrevUsedPort(WORD model, WORD adapter, WORD target) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_USERS, kPrevUsedKey, &key), ERROR_SUCCESS);
    // The value is the three words as raw binary, 6 bytes in the order model, adapter, target.
    // ReadPrevUsedScannerPort relies on this layout.
    const WORD words[3] = {model, adapter, target};
    ASSERT_EQ(RegSetValueEx(key, kPrevUsedValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(words), sizeof words),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Devices, PreviouslyUsedScannerAnswersFirstWhileTheSourceIsClosed) {
    WriteDevices({{"SIMSCAN DX100", "SIMSCAN DX100"}, {"SIMSCAN DX100", "SIMSCAN DX100 #2"}});
    ScanctlModule().loadedAsLibrary = false;
    // DsState is shared by the whole module, so it is kept here and put back after the loop.
    const TW_UINT16 savedState = DsState;
    // count and firstTarget are the expected results. A usable remembered port gives one entry
    // with that port's target; in the other cases the full enumeration runs and yields both
    // scanners, starting at target 0.
    struct Case {
        const char* what;
        bool remembered;
        WORD model, target;
        TW_UINT16 state;
        WORD count;
        WORD firstTarget;
    } cases[] = {
        {"remembered port answers", true, 0, 1, 3, 1, 1},
        {"source open: every device", true, 0, 1, 4, 2, 0},
        {"nothing at the port", true, 0, 7, 3, 2, 0},
        {"model not in the table", true, 5, 1, 3, 2, 0},
        {"nothing remembered", false, 0, 0, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts without the key, or the last case would still find the port written by
        // the one before it. The result is not checked, as the first pass may have no key to
        // delete.
        RegDeleteKey(HKEY_USERS, kPrevUsedKey);
        if (c.remembered) WritePrevUsedPort(c.model, 0, c.target);
        // In TWAIN, state 3 means the source is closed and state 4 that it is open. The same
        // remembered port {0, 0, 1} gives one entry in state 3 and both devices in state 4.
        DsState = c.state;
        ASSERT_EQ(EnumerateScanners(), kEnumOk);
        EXPECT_EQ(SelectedDeviceCount, c.count);
        EXPECT_EQ(SelectedDevice[0].modelId, 0);
        EXPECT_EQ(SelectedDevice[0].target, c.firstTarget);
        EXPECT_EQ(Vendor(SelectedDevice[0]), "KORVANE ");
        EXPECT_EQ(SelectedDevice[c.count].modelId, 0xFFFF);
    }
    DsState = savedState;

    // The port check alone: its end entry, and nothing written without a port.
    ScannerPortRecord port{};
    // The last case left no key behind. The record starts zeroed, which would read as model 0, so
    // 0xFFFF must come from the call itself.
    ReadPrevUsedScannerPort(&port);
    EXPECT_EQ(port.modelId, 0xFFFF);
    CScanFunc scanner;
    ASSERT_EQ(scanner.Open(0), 0);
    FoundScannerEntry out[2];
    // The 0x11 fill marks entries the check leaves alone: an untouched model id reads 0x1111.
    std::memset(out, 0x11, sizeof out);
    EXPECT_EQ(InquireDevice("SIMSCAN DX100", &scanner, out, nullptr), 0);
    EXPECT_EQ(out[1].modelId, 0x1111);
    port = {0, 0, 0};
    // "SIMSCAN DX10" is a prefix of the real product name, so a comparison of the leading
    // characters alone would wrongly accept the device. On a mismatch entry 0 stays untouched, yet
    // the end entry is written at 1.
    EXPECT_EQ(InquireDevice("SIMSCAN DX10", &scanner, out, &port), 0);  // another product expected
    EXPECT_EQ(out[0].modelId, 0x1111);
    EXPECT_EQ(out[1].modelId, 0xFFFF);
    EXPECT_EQ(out[1].hostAdapter, 255);
    EXPECT_EQ(InquireDevice("SIMSCAN DX100", &scanner, out, &port), 1);
    EXPECT_EQ(out[0].modelId, 0);
    // The fill had set this field to 0x11 bytes, so zero shows that a match writes it too.
    EXPECT_EQ(out[0].reserved, 0);
}

// The enumeration goes over the ASPI bus only: a network connection has no
// transport there, so it fails with count 0 and the end entry first.
TEST_F(Devices, NetworkConnectionCannotBeEnumerated) {
    // One scanner is present and would be listed, so the failure below comes from NetworkFlag and
    // not from an empty bus.
    WriteDevices({{"SIMSCAN DX100", "SIMSCAN DX100"}});
    ScanctlModule().loadedAsLibrary = false;
    const int saved = NetworkFlag;
    NetworkFlag = 1;
    EXPECT_EQ(EnumerateScanners(), kEnumFailed);
    EXPECT_EQ(SelectedDeviceCount, 0);
    EXPECT_EQ(SelectedDevice[0].modelId, 0xFFFF);
    NetworkFlag = saved;
}

TEST_F(Devices, StoreSelectedDeviceKeepsOneEntry) {
    // Distinct adapter and target values, 4 and 5, reveal a swapped copy. No bus is searched here:
    // the entry is built from ScannerInfo alone, and the end entry follows it.
    ScannerInfo = {0, 4, 5, 1};
    StoreSelectedDevice();
    EXPECT_EQ(SelectedDevice[0].modelId, 0);
    EXPECT_EQ(SelectedDevice[0].hostAdapter, 4);
    EXPECT_EQ(SelectedDevice[0].target, 5);
    EXPECT_EQ(SelectedDevice[1].modelId, 0xFFFF);
}

TEST_F(Devices, FormatDeviceNameSuffixes) {
    // The name in the row ends in spaces, which must be gone before a suffix is added: instance 2
    // gives "qel-S2000 #2". Instances 0 and 1 give the bare name, and a model the table lacks
    // gives an empty one.
    const ScannerModelRow table[] = {{0, 7, "KORVANE", 10, "qel-S2000   ", {}}, {0xFFFF, 0, nullptr, 0, nullptr, {}}};
    const ScannerModelRow* saved = g_ScannerModelTable;
    g_ScannerModelTable = table;
    struct Case {
        WORD model, instance;
        const char* name;
    } cases[] = {{0, 0, "qel-S2000"}, {0, 1, "qel-S2000"}, {0, 2, "qel-S2000 #2"},
                 {0, 100, "qel-S2000 on NET"}, {1, 1, ""}};
    for (const Case& c : cases) {
        char buf[80];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(FormatDeviceName(c.model, buf, c.instance), c.name) << c.instance;
    }
    // The table is a local array, so the global pointer must be put back before the test returns
    // or it would dangle.
    g_ScannerModelTable = saved;
}

// The prefix must stand at the start of the text, and case does not matter. "RN" is accepted
// without a dash, while "qel" alone is too short; null counts as no match.
TEST(DeviceNames, MakerSeriesPrefixes) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"qel-S2000", 1}, {"QEL-S2000", 1}, {"rn-10", 1}, {"RN", 1}, {"qel", 0}, {"R", 0},
                 {"Other qel-", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(IsMakerScannerName(c.text), c.expected) << (c.text ? c.text : "(null)");
}

// Adds one imaging-device class subkey with the values given (null: none).
void AddImagingDevice(const std::string& sub, const char* friendly, const char* createFile, const char* vendor) {
    const std::string key = std::string(kImagingClassKey) + "\\" + sub;
    const std::pair<const char*, const char*> values[] = {
        {"FriendlyName", friendly}, {"CreateFileName", createFile}, {"Vendor", vendor}};
    bool any = false;
    for (const auto& [name, value] : values) {
        if (!value) continue;
        any = true;
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, name, value), ERROR_SUCCESS);
    }
    // With every value null the subkey would not come into being at all. An unrelated value
    // creates it, which gives the enumeration an entry without any of the names it reads.
    if (!any) {
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, "Other", "x"), ERROR_SUCCESS);
    }
}

// Keeps the low byte of each character, which is enough for the ASCII texts used here. Null gives
// the same result as an empty text, so the end entry is tested on the pointer instead.
std::string Narrow(const WCHAR* w) {
    std::string s;
    for (; w && *w; ++w) s += static_cast<char>(*w);
    return s;
}

TEST(ImagingDevices, OnlyCompleteEntriesOfTheSeriesAreListed) {
    // Both outputs start with values no failure should leave, so the checks show that the call
    // resets them even when it fails.
    ImagingDeviceEntry* list = reinterpret_cast<ImagingDeviceEntry*>(1);
    int count = 5;
    EXPECT_EQ(EnumerateImagingDevices(&list, &count), 1);  // no class key yet
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    AddImagingDevice("0000", "QEL-S2000", "\\\\.\\Usbscan0", "Korvane");
    AddImagingDevice("0001", "Other scanner", "\\\\.\\Usbscan1", "Other");
    AddImagingDevice("0002", "rn-10", "Usbscan2", "Korvane");  // create-file name without "\"
    AddImagingDevice("0003", "rn-20", "\\\\.\\Usbscan3", nullptr);
    AddImagingDevice("0004", "rn-30", "\\\\.\\Usbscan4", "Korvane");
    AddImagingDevice("0005", nullptr, nullptr, nullptr);
    // Four of the six entries drop out: 0001 is of another series, 0002 has no backslash in its
    // create-file name, 0003 lacks a vendor and 0005 has none of the values. The rest close up, so
    // 0004 becomes list[1].
    ASSERT_EQ(EnumerateImagingDevices(&list, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Narrow(list[0].friendlyName), "QEL-S2000");
    EXPECT_EQ(Narrow(list[0].vendor), "Korvane");
    EXPECT_EQ(Narrow(list[0].createFileName), "\\\\.\\Usbscan0");
    EXPECT_EQ(Narrow(list[0].keyPath), std::string(kImagingClassGuid) + "\\0000");
    EXPECT_EQ(Narrow(list[1].friendlyName), "rn-30");
    EXPECT_EQ(list[2].friendlyName, nullptr);
    // Freeing answers 1 on success, while the enumeration answers 0.
    EXPECT_EQ(FreeImagingDeviceList(count, list), 1);
}

// All twenty entries qualify and share one create-file name, so the limit alone ends the list, and
// equal names are not merged. The first sixteen, qel-0 to qel-15, are kept.
TEST(ImagingDevices, AtMostSixteenAreListed) {
    for (int i = 0; i < 20; ++i) {
        char sub[8];
        std::snprintf(sub, sizeof sub, "%04d", i);
        AddImagingDevice(sub, ("qel-" + std::to_string(i)).c_str(), "\\\\.\\Usbscan", "Korvane");
    }
    ImagingDeviceEntry* list = nullptr;
    int count = 0;
    ASSERT_EQ(EnumerateImagingDevices(&list, &count), 0);
    EXPECT_EQ(count, kMaxImagingDevices);
    EXPECT_EQ(Narrow(list[15].friendlyName), "qel-15");
    FreeImagingDeviceList(count, list);
}

TEST(RegistryValues, InternalNamesOfTwoScannersAreKeptApart) {
    // Room for the 128 characters of an internal name and its terminator.
    char buf[129];
    std::memset(buf, 'x', sizeof buf);
    ReadInternalName(buf, "SIMSCAN DX100");
    EXPECT_STREQ(buf, "");  // no key yet

    WriteInternalName("SimScanner-0000", "SIMSCAN DX100");
    WriteInternalName("SimScanner-0001", "SIMSCAN DX100 #2");
    ReadInternalName(buf, "SIMSCAN DX100");
    EXPECT_STREQ(buf, "SimScanner-0000");
    ReadInternalName(buf, "SIMSCAN DX100 #2");
    EXPECT_STREQ(buf, "SimScanner-0001");
    // A name that was not written gives an empty text, which also replaces the one read just
    // before.
    ReadInternalName(buf, "SIMSCAN DX100 #3");
    EXPECT_STREQ(buf, "");

    // Longer than the 128 characters an internal name has: not taken in part.
    WriteInternalName(std::string(200, 'n').c_str(), "Long");
    ReadInternalName(buf, "Long");
    EXPECT_STREQ(buf, "");

    EXPECT_THROW(WriteInternalName(nullptr, "SIMSCAN DX100"), ScanctlFailure);
}

TEST(RegistryValues, CaptureApplicationVersion) {
    EXPECT_EQ(ReadCaptureAppVersion(), -1);  // no key
    const char* key = "SOFTWARE\\Korvane\\Orlami PRO";
    // An unrelated value creates the key, which separates the two answers: -1 without the key, 0
    // when it exists but gives no usable version.
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, "Other", "1"), ERROR_SUCCESS);
    EXPECT_EQ(ReadCaptureAppVersion(), 0);  // no "Version"
    // One leading "v" of either case is skipped before the number is read, so "v2.3" gives 2.3,
    // while "vv2" still starts with a letter and gives 0.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"v2.3", 2.3}, {"V1.5", 1.5}, {"1.6", 1.6}, {"vv2", 0}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, "Version", c.text), ERROR_SUCCESS);
        EXPECT_DOUBLE_EQ(ReadCaptureAppVersion(), c.expected) << c.text;
    }
}

TEST_F(Devices, CRegistryStoresAndReadsTheInternalNameOfTheCurrentDevice) {
    // Instance 2 makes WriteString, which takes no value name, store under "SIMSCAN DX100 #2", the
    // name read back below.
    ScannerInfo = {0, 0, 0, 2};
    CRegistry reg;
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_EQ(reg.OpenKey(kInternalNameKey, HKEY_USERS, KEY_READ), 0);
    EXPECT_EQ(reg.LastResult(), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(reg.CreateKey(HKEY_USERS, kInternalNameKey), 1);
    ASSERT_EQ(reg.WriteString("SimScanner-0001"), 1);
    EXPECT_EQ(reg.LastType(), REG_SZ);
    // The size counts the terminator: 15 characters and one zero make 16 bytes.
    EXPECT_EQ(reg.LastSize(), 16u);

    ASSERT_EQ(reg.OpenKey(kInternalNameKey, HKEY_USERS, KEY_READ), 1);
    std::string text;
    ASSERT_EQ(reg.QueryString(text, "SIMSCAN DX100 #2"), 1);
    EXPECT_EQ(text, "SimScanner-0001");
    // A failed string query empties its output, whereas the failed number query below leaves the 7
    // in place.
    EXPECT_EQ(reg.QueryString(text, "missing"), 0);
    EXPECT_EQ(text, "");
    DWORD value = 7;
    EXPECT_EQ(reg.QueryDword("SIMSCAN DX100 #2", &value), 0);  // 16 bytes do not fit 4
    EXPECT_EQ(value, 7u);
    reg.Close();
    EXPECT_FALSE(reg.IsOpen());

    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "N", 42), ERROR_SUCCESS);
    ASSERT_EQ(reg.OpenKey("SOFTWARE\\T", HKEY_LOCAL_MACHINE, KEY_READ), 1);
    EXPECT_EQ(reg.QueryDword("N", &value), 1);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(reg.LastType(), REG_DWORD);
}

TEST(StiSettingsFile, SecondFileWinsWhenItExists) {
    const std::string windows = StateFolder("Windows");
    // With neither file written yet, the answer is still the first name, so a returned path does
    // not mean that the file exists.
    EXPECT_EQ(StiIniSettingsPath(), JoinPath(windows, "kvrtwsti.ini"));
    ASSERT_TRUE(test::WriteFile(JoinPath(windows, "kvrtwsti.ini"), "[a]\n"));
    ASSERT_TRUE(test::WriteFile(JoinPath(windows, "kvrtwsti2.ini"), "[a]\n"));
    EXPECT_EQ(StiIniSettingsPath(), JoinPath(windows, "kvrtwsti2.ini"));
}

TEST(StiSettingsFile, FolderOfTheSecondNameDoesNotCount) {
    const std::string windows = StateFolder("Windows");
    // A directory takes the second name, so a plain check that the path exists would choose it
    // wrongly.
    ASSERT_TRUE(CreateDirectories(JoinPath(windows, "kvrtwsti2.ini")));
    EXPECT_EQ(StiIniSettingsPath(), JoinPath(windows, "kvrtwsti.ini"));
}

}  // namespace
