// Every build of the support library through scanctl: a device list of
// simulated scanners, one model of each build; scanctl finds each, loads the
// build its model table names, and the build answers with its own rows,
// lists and page forms.
#include "modelsupport/tamorcap/command/ScError.h"
#include "modelsupport/tamorcap/frame/EscapeRecords.h"
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One simulated model per build and what its row and lists must say.
struct BuildCase {
    const char* library;
    int simModel;       // Model= of devices.ini
    const char* product;
    WORD scanctlRow;    // the row of scanctl's model table
    WORD modelId;       // the id the build knows it by
    WORD family;
    WORD sizeClass;
    WORD maxResolution;
    DWORD pageMask;     // byte 134
    DWORD feature;      // byte 334
    DWORD functions;    // count of the extended function list
    double physicalWidth;
    bool hasA3;         // ICAP_SUPPORTEDSIZES starts with TWSS_A3
    bool feederCaps;    // CAP_FEEDERENABLED supported
    WORD foreignId;     // a model id of another build's table
    WORD endClass, endMin, endMax;  // the build's ending row
    // MODE SELECT page 0x3C bytes 6..10 for the arguments of the tests below.
    BYTE deskew[5];
    BYTE size[5];
};

// The page arguments every build gets: every flag set, P8 (deskew) 1, and
// for the size page P3 = 1, P8 = 3, P9 = 1, P10 = 0x5A, P12 = 1.
constexpr int kDeskewArgs[8] = {1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kSizeArgs[12] = {1, 1, 1, 0, 1, 1, 1, 3, 1, 0x5A, 1, 1};

const BuildCase kBuilds[] = {
    {"tamorcap", 0x24, "SIMSCAN DX100", 0, 0x24, 13, 22, 1200, 0xF, 0x1199BA7, 18, 8.5, false, true, 0x1D, 2, 50, 600,
     {0x85, 0x80, 0x80, 0xEC, 0}, {0xC5, 0xC0, 0x00, 0xEC, 0x5A}},
    {"dulvacap", 0x02, "SIMSCAN DV100", 4, 0x02, 13, 22, 1200, 0xF, 0x5079AA7, 8, 8.5, false, true, 0x24, 2, 50, 600,
     {0x81, 0x80, 0x80, 0xE0, 0}, {0xC1, 0xC0, 0x00, 0xE0, 0}},
    {"raskocap", 0x1D, "SIMSCAN RK100", 16, 0x1D, 15, 21, 600, 0x50F, 0x300781B, 18, 12.0, true, true, 0x24, 3, 100,
     400, {0x81, 0x80, 0x80, 0xE0, 0}, {0xC1, 0xC0, 0x00, 0xE0, 0x5A}},
    {"vemorcap", 0x11, "SIMSCAN VM100", 19, 0x11, 17, 28, 600, 0x10F, 0x3100781F, 22, 12.0, true, true, 0x1D, 3,
     100, 400, {0x81, 0x80, 0x80, 0xE0, 0}, {0xC1, 0xC0, 0x00, 0xE0, 0x5A}},
    {"pirnocap", 0x40, "SIMSCAN PN100", 64, 0x40, 16, 25, 600, 0xB, 0x41, 3, 4.16, false, false, 0x13, 2, 50, 600,
     {0x80, 0x80, 0x80, 0x00, 0}, {0xC0, 0xC0, 0x00, 0x00, 0}},
    {"galetcap", 0x13, "SIMSCAN GT100", 22, 0x13, 13, 27, 1200, 0x42, 0x1B89EA7, 9, 8.5, false, true, 0x40, 2, 50,
     600, {0x00, 0x80, 0x00, 0x00, 0}, {0x00, 0xC0, 0x00, 0xE0, 0}},
    {"heskocap", 0x18, "SIMSCAN HK100", 23, 0x18, 13, 17, 1200, 0x6, 0x4001003, 6, 11.69, true, true, 0x0C, 2, 50,
     600, {0x00, 0x80, 0x00, 0xE0, 0}, {0x00, 0xC0, 0x00, 0xE0, 0}},
    {"jorvacap", 0x0C, "SIMSCAN JV100", 27, 0x0C, 9, 18, 600, 0x130F, 0x1001CC2, 14, 12.0, true, true, 0x11, 3, 50,
     600, {0x81, 0x80, 0x80, 0xE0, 0}, {0xC1, 0xC0, 0x00, 0xE0, 0}},
};

// A field of the packed record by value.
template <typename T>
T Value(T v) {
    return v;
}

class ModelBuilds : public ::testing::TestWithParam<BuildCase> {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        savedHelp_ = ScanctlModule().helpPath;
        savedInfo_ = ScannerInfo;
        savedLibrary_ = ScanctlModule().loadedAsLibrary;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScanctlModule().loadedAsLibrary = false;
        // One device of every build; the one of this case is found among them.
        std::string ini = "[Devices]\nCount=" + std::to_string(std::size(kBuilds)) + "\n";
        for (size_t i = 0; i < std::size(kBuilds); ++i) {
            const std::string n = std::to_string(i);
            ini += "[Device" + n + "]\nModel=" + std::to_string(kBuilds[i].simModel) + "\nFolder=device" + n +
                   "\nInternalName=SimScanner-000" + n + "\nPages=3\n";
        }
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"), ini));
        // The still-image connection finds a device by the internal name
        // stored for its display name.
        for (size_t i = 0; i < std::size(kBuilds); ++i) {
            WriteInternalName(("SimScanner-000" + std::to_string(i)).c_str(), kBuilds[i].product);
        }
        sim_ = plat::LoadLibraryA("simscanner.dll");
        ASSERT_NE(sim_, nullptr);
        execute_ = reinterpret_cast<ExecuteFn>(plat::GetProcAddress(sim_, "SimScannerExecute"));
        ASSERT_NE(execute_, nullptr);
    }
    void TearDown() override {
        if (DeviceHandle != nullptr) {
            supportlib::SC_Terminate(DeviceHandle);
            DeviceHandle = nullptr;
        }
        DeviceHandleModelId = 0xFFFF;
        UnbindSupportDll();
        for (EntryProc& p : CapEntryPoints) p = nullptr;
        SelectedModelId = 0xFFFF;
        CurrentModelRecord = {};
        ClearCapStore();
        DsState = 3;
        ScannerInfo = savedInfo_;
        ScanctlModule().loadedAsLibrary = savedLibrary_;
        ScanctlModule().helpPath = savedHelp_;
        if (sim_) plat::FreeLibrary(sim_);
    }

    // Selects the simulated scanner of this case (the bus search, which sees
    // seven targets, is the enumeration tests' concern), binds its build and
    // opens it as scanctl does.
    void OpenThroughScanctl(const BuildCase& b) {
        int found = -1;
        for (size_t i = 0; i < std::size(kBuilds); ++i) {
            if (kBuilds[i].scanctlRow == b.scanctlRow) found = static_cast<int>(i);
        }
        ASSERT_GE(found, 0) << b.product;
        device_ = found;
        FoundScannerEntry entry{};
        entry.modelId = b.scanctlRow;
        entry.target = static_cast<WORD>(found);
        SelectedDevice[0] = entry;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        SelectedModelId = entry.modelId;
        ASSERT_EQ(std::string(FindSupportModelRow(SelectedModelId)->fileName), std::string(b.library) + ".dll");
        ASSERT_EQ(BindSupportDll(), 1);
        const ScannerTableEntry* row = supportlib::CAP_GetScannerTablePtr(FindSupportModelRow(SelectedModelId)->modelCode, nullptr);
        ASSERT_NE(row, nullptr);
        std::memcpy(&CurrentModelRecord, row, kScannerTableEntryCopySize);
        supportlib::CAP_ResetAll();
        ClearCapStore();
        DsState = 4;
        EXPECT_EQ(OpenScannerDevice(), 0);
        ASSERT_NE(DeviceHandle, nullptr);
    }

    // MSG_GET of a capability through the bound build, as scanctl forwards
    // it: the condition code.
    TW_UINT16 Get(TW_CAPABILITY& cap) {
        CapTripletRecord t{nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap};
        TW_UINT16 condition = TWCC_SUCCESS;
        supportlib::CAP_DispatchCapability(&t, &condition);
        return condition;
    }
    // The items of an enumerated UINT16 capability; empty when refused.
    std::vector<WORD> EnumItems(TW_UINT16 id) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        const TW_UINT16 condition = Get(cap);
        std::vector<WORD> items;
        if (cap.hContainer == nullptr) return items;
        if (condition == TWCC_SUCCESS && cap.ConType == TWON_ENUMERATION) {
            const auto* e = static_cast<const TW_ENUMERATION*>(plat::GlobalLock(cap.hContainer));
            for (TW_UINT32 i = 0; i < e->NumItems; ++i) {
                WORD v;
                std::memcpy(&v, e->ItemList + 2 * i, 2);
                items.push_back(v);
            }
            plat::GlobalUnlock(cap.hContainer);
        }
        plat::GlobalFree(cap.hContainer);
        return items;
    }
    TW_UINT16 GetCondition(TW_UINT16 id) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        const TW_UINT16 condition = Get(cap);
        if (cap.hContainer) plat::GlobalFree(cap.hContainer);
        return condition;
    }

    // The last download of a SEND data type (0x24: the last SET WINDOW data)
    // as the device received it, with its qualifier.
    std::vector<BYTE> Download(uint8_t type, uint16_t* qualifier) {
        using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
        auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        std::vector<BYTE> data(6154);
        uint32_t length = 0;
        if (download == nullptr || download(device_, type, qualifier, data.data(), 6154, &length) != 0) return {};
        data.resize(std::min<size_t>(length, data.size()));
        return data;
    }

    // The 12-byte parameter list the device keeps for a MODE SELECT page.
    std::vector<BYTE> ModePage(BYTE code) {
        BYTE answer[24] = {};
        uint32_t moved = 0;
        uint8_t sense[18] = {}, status = 0xFF;
        const uint8_t cdb[6] = {0x1A, 0x08, code, 0, 24, 0};
        EXPECT_EQ(execute_(device_, cdb, 6, 1, answer, sizeof answer, &moved, sense, sizeof sense, &status), 0);
        EXPECT_EQ(status, 0);
        return {answer, answer + 12};
    }
    // Bytes 6..10 of the page 0x3C.
    std::vector<BYTE> Page3C() {
        const std::vector<BYTE> page = ModePage(0x3C);
        return {page.begin() + 6, page.begin() + 11};
    }

    // The commands the device received since the last call (the log is
    // emptied).
    std::vector<SimScannerLoggedCommand> TakeLog() {
        using LogFn = int (*)(int, SimScannerLoggedCommand*, uint32_t, uint32_t*, int);
        auto getLog = reinterpret_cast<LogFn>(plat::GetProcAddress(sim_, "SimScannerGetCommandLog"));
        std::vector<SimScannerLoggedCommand> log(4096);
        uint32_t count = 0;
        EXPECT_NE(getLog, nullptr);
        if (getLog == nullptr || getLog(device_, log.data(), 4096, &count, 1) != 0) return {};
        log.resize(count);
        return log;
    }
    void Control(const char* command) {
        using ControlFn = int (*)(int, const char*);
        auto control = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim_, "SimScannerControl"));
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control(device_, command), 0) << command;
    }
    // One raw command to the device: its SCSI status; *moved the bytes moved.
    uint8_t Execute(const std::vector<uint8_t>& cdb, int direction, void* data, uint32_t length, uint32_t* moved) {
        uint8_t sense[18] = {}, status = 0xFF;
        EXPECT_EQ(execute_(device_, cdb.data(), static_cast<uint32_t>(cdb.size()), direction, data, length, moved,
                           sense, sizeof sense, &status),
                  0);
        return status;
    }
    // The sides of the first sheet of a freshly loaded hopper as the device
    // itself delivers them for the SET WINDOW data `windows` and the window
    // identifiers `ids`: the truth a build's read path must hand on.
    std::vector<std::vector<BYTE>> DeviceSides(std::vector<BYTE> windows, const std::vector<BYTE>& ids) {
        Control("reset");
        uint32_t moved = 0;
        const uint32_t n = static_cast<uint32_t>(windows.size());
        EXPECT_EQ(Execute({0x24, 0, 0, 0, 0, 0, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0}, 2, windows.data(),
                          n, &moved),
                  0);
        std::vector<BYTE> scanIds = ids;
        EXPECT_EQ(Execute({0x1B, 0, 0, 0, uint8_t(ids.size()), 0}, 2, scanIds.data(), uint32_t(ids.size()), &moved),
                  0);
        std::vector<std::vector<BYTE>> sides;
        for (BYTE id : ids) {
            std::vector<BYTE> side(1 << 20);
            const uint32_t max = static_cast<uint32_t>(side.size());
            Execute({0x28, 0, 0x00, 0, 0, id, uint8_t(max >> 16), uint8_t(max >> 8), uint8_t(max), 0}, 1,
                    side.data(), max, &moved);
            side.resize(moved);
            sides.push_back(side);
        }
        TakeLog();
        return sides;
    }

    using ExecuteFn = int (*)(int, const uint8_t*, uint32_t, int, void*, uint32_t, uint32_t*, uint8_t*, uint32_t,
                              uint8_t*);
    plat::HMODULE sim_ = nullptr;
    ExecuteFn execute_ = nullptr;
    int device_ = 0;
    std::string savedHelp_;
    ScannerInfoWords savedInfo_{};
    bool savedLibrary_ = false;
};

TEST_P(ModelBuilds, ScanctlLoadsTheBuildOfTheModelAndItAnswersWithItsRows) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    EXPECT_TRUE(IsSupportDllBound());  // all 78 SC_* and 15 CAP_* entries

    const ScannerTableEntry* row = supportlib::CAP_GetScannerTablePtr(b.modelId, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Value(row->ModelId), b.modelId);
    EXPECT_EQ(Value(row->MaxResolution), b.maxResolution);
    EXPECT_EQ(Value(row->AutoDetectMask), b.pageMask);
    EXPECT_EQ(Value(row->CapabilityWord3), b.feature);
    const DWORD* functions = row->ExtendedFunctions;
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions[0], b.functions);
    EXPECT_EQ(Value(row->FamilyCode), b.family);
    EXPECT_EQ(Value(row->BufferMode), b.sizeClass);
    EXPECT_EQ(Value(row->OptionBoard), 0u);
    EXPECT_EQ(Value(row->SeeCapable), 1u);

    // Its lists as scanctl negotiates them.
    const std::vector<WORD> sizes = EnumItems(ICAP_SUPPORTEDSIZES);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front() == TWSS_A3, b.hasA3);
    if (std::string(b.library) == "pirnocap") {
        EXPECT_EQ(sizes, (std::vector<WORD>{TWSS_A6, TWSS_BUSINESSCARD, TWSS_NONE}));
    }
    const std::vector<WORD> lights = EnumItems(ICAP_LIGHTSOURCE);
    const bool white = b.library == std::string("raskocap") || b.library == std::string("vemorcap");
    EXPECT_EQ(lights.size(), white ? 5u : 4u);
    const std::vector<WORD> jobControl = EnumItems(CAP_JOBCONTROL);
    const bool jobs = b.hasA3 && std::string(b.library) != "heskocap";
    EXPECT_EQ(jobControl.size(), jobs ? 5u : 0u);
    EXPECT_EQ(GetCondition(CAP_FEEDERENABLED) == TWCC_SUCCESS, b.feederCaps);
    double width = 0;
    supportlib::CAP_GetSettingData(ICAP_PHYSICALWIDTH, &width);
    EXPECT_DOUBLE_EQ(width, b.physicalWidth);

    // An id of another build's table gets this build's ending row.
    const ScannerTableEntry* end = supportlib::CAP_GetScannerTablePtr(b.foreignId, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Value(end->ModelId), 0xFFFF);
    EXPECT_EQ(Value(end->FamilyCode), 99);
    EXPECT_EQ(Value(end->BufferMode), b.endClass);
    EXPECT_EQ(Value(end->MinResolution), b.endMin);
    EXPECT_EQ(Value(end->MaxResolution), b.endMax);
}

TEST_P(ModelBuilds, DeskewAndSizePagesReachTheDeviceInTheBuildsForm) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    supportlib::CAP_GetScannerTablePtr(b.modelId, nullptr);  // the model's page mask
    const int* d = kDeskewArgs;
    ASSERT_EQ(supportlib::SC_ModeSelectAutoDeskew(DeviceHandle, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]), 0);
    EXPECT_EQ(Page3C(), std::vector<BYTE>(b.deskew, b.deskew + 5)) << b.library;
    const int* s = kSizeArgs;
    ASSERT_EQ(supportlib::SC_ModeSelectAutoSizeDetect(DeviceHandle, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
                                                      s[8], s[9], s[10], s[11]),
              0);
    EXPECT_EQ(Page3C(), std::vector<BYTE>(b.size, b.size + 5)) << b.library;
}

// A window parameter record: the first window at byte 8 (descriptor layout in
// host order, vendor bytes 41-63 holding their own positions, tone settings
// at 96), a 200 dpi area of 1 x 2 inches.
std::vector<BYTE> WindowRecord(BYTE composition, BYTE bits) {
    std::vector<BYTE> record(2 * 138 + 16, 0);
    BYTE* w = record.data() + 8;
    const uint16_t res = 200;
    const uint32_t area[4] = {120, 240, 1200, 2400};
    std::memcpy(w + 2, &res, 2);
    std::memcpy(w + 4, &res, 2);
    std::memcpy(w + 6, area, sizeof area);
    w[22] = 0x80;  // brightness
    w[23] = 0x90;  // threshold
    w[24] = 0x40;  // contrast
    w[25] = composition;
    w[26] = bits;
    for (int i = 41; i <= 63; ++i) w[i] = static_cast<BYTE>(i);
    const uint16_t tone[15] = {0, 0, 0, 255, 255, 255, 128, 128, 128, 128, 128, 128, 100, 100, 100};
    std::memcpy(w + 96, tone, sizeof tone);
    record[134] = 1;  // the feeder
    return record;
}

// The SET WINDOW data of a grey window of WindowRecord in a build's family:
// the Tovren mono set sends the maker settings 1-6 and the two words, keeps
// the threshold and takes brightness and contrast; the Ferrul mono set
// sends its own vendor bytes and clears the threshold of a grey window.
std::vector<BYTE> GreyWindowData(bool tovren, bool brightnessContrast) {
    std::vector<BYTE> d(8 + 64, 0);
    d[7] = 64;
    BYTE* w = d.data() + 8;
    w[3] = 200;
    w[5] = 200;
    w[9] = 120;
    w[13] = 240;
    w[16] = 1200 >> 8, w[17] = 1200 & 0xFF;
    w[20] = 2400 >> 8, w[21] = 2400 & 0xFF;
    w[22] = brightnessContrast ? 0x80 : 0;
    w[23] = tovren ? 0x90 : 0;
    w[24] = brightnessContrast ? 0x40 : 0;
    w[25] = 2;
    w[26] = 8;
    w[41] = 41;
    w[43] = 43;
    w[45] = 45;
    w[46] = 46;
    w[50] = 50;
    w[53] = 53;
    const BYTE swapped[8] = {57, 56, 55, 54, 61, 60, 59, 58};
    std::memcpy(w + 54, swapped, 8);
    w[62] = 62;
    if (tovren) {
        w[42] = 42;
        w[44] = 44;
        w[47] = 48, w[48] = 47;
        w[51] = 52, w[52] = 51;
    }
    return d;
}

TEST_P(ModelBuilds, SetWindowDescriptorsAndToneTablesOfTheBuildsFamily) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    const bool tovren = name == "raskocap" || name == "vemorcap" || name == "jorvacap";
    const bool master = name == "tamorcap" || name == "dulvacap";

    // A 24-bit colour window: the colour vendor page; three tables with
    // qualifier 0 in the Tovren builds, one with qualifier 16 elsewhere.
    supportlib::SC_SetReadPixelType(DeviceHandle, 2);
    const std::vector<BYTE> colour = WindowRecord(5, 24);
    ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, colour.data(), nullptr, 0), 0);
    uint16_t qualifier = 0xFFFF;
    std::vector<BYTE> window = Download(0x24, &qualifier);
    ASSERT_EQ(window.size(), 72u);
    EXPECT_EQ(window[8 + 40], 0xC1);
    EXPECT_EQ(window[8 + 22], master ? 0 : 0x80);
    EXPECT_EQ(window[8 + 23], 0);  // a colour composition clears the threshold
    EXPECT_EQ(window[8 + 24], master ? 0 : 0x40);
    // The table's qualifier is byte 2 of its header; CDB bytes 4-5 number
    // the table (0: the front's first form).
    std::vector<BYTE> table = Download(0x83, &qualifier);
    ASSERT_EQ(table.size(), tovren ? 778u : 266u);
    EXPECT_EQ(table[2], tovren ? 0 : 16);
    EXPECT_EQ(qualifier, 0);

    // A grey window: byte for byte; the Tovren mono set sends no table.
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    const std::vector<BYTE> grey = WindowRecord(2, 8);
    ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, grey.data(), nullptr, 0), 0);
    EXPECT_EQ(Download(0x24, &qualifier), GreyWindowData(tovren, !master));
    table = Download(0x83, &qualifier);
    ASSERT_EQ(table.size(), tovren ? 778u : 266u);  // the last table is still the colour one
    EXPECT_EQ(table[2], tovren ? 0 : 16);
}

// One side of the sheet in progress, read in requests of `request` bytes
// until the page ends.
std::vector<BYTE> ReadSide(void* device, size_t request = 4000) {
    std::vector<BYTE> page, chunk(request);
    for (int guard = 0; guard < 1000; ++guard) {
        DWORD n = 0;
        int flag = 0;
        const WORD r = supportlib::SC_ReadImage(device, static_cast<DWORD>(chunk.size()), chunk.data(), &n, &flag);
        page.insert(page.end(), chunk.begin(), chunk.begin() + n);
        if (r != 0) {
            EXPECT_EQ(r, 8);
            return page;
        }
    }
    ADD_FAILURE() << "no end of page";
    return page;
}

TEST_P(ModelBuilds, GreySheetThroughTheBuildsScanPath) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    const bool multiImage = name == "tamorcap" || name == "dulvacap" || name == "raskocap" || name == "vemorcap";
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);  // no maker settings
    const uint32_t length = 600;  // half an inch: 100 lines
    std::memcpy(front.data() + 8 + 18, &length, 4);
    ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
    // Duplex multi-image code 12 needs a back record where the build has
    // multi-image codes; elsewhere it is a simplex window and starts nothing.
    const WORD multiWindow = supportlib::SC_SetWindow_SWParam(DeviceHandle, 12, front.data(), nullptr, 2);
    if (multiImage) {
        EXPECT_NE(multiWindow, 0);
    } else {
        EXPECT_EQ(multiWindow, 0);
        EXPECT_EQ(supportlib::SC_BeginScan(DeviceHandle, 12, 0, 0), 0);
    }
    ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, front.data(), nullptr, 0), 0);
    ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 0, 0, 0), 0);
    const std::vector<BYTE> page = ReadSide(DeviceHandle);
    // The after-page information: the page's width and lines; the builds
    // without multi-image reading always report size status 1.
    DWORD v[6] = {}, status = 0;
    EXPECT_EQ(supportlib::SC_GetReadInfoAfter(DeviceHandle, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &status), 0);
    EXPECT_EQ(v[0], 200u);
    EXPECT_EQ(v[1], 100u);
    if (!multiImage && name != "galetcap") {
        EXPECT_EQ(status, 1u);
    }
    EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
    EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
    // 1 inch x half an inch at 200 dpi, 8 bits: 200 x 100 bytes, a page with
    // content (not one level throughout).
    ASSERT_EQ(page.size(), 200u * 100u);
    EXPECT_NE(std::count(page.begin(), page.end(), page.front()), static_cast<long>(page.size()));
}

TEST_P(ModelBuilds, InterlacePageToneTablesAndScanInterfaceEscapesOfTheBuild) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    // The interlace page carries the caller's mode byte except in the master
    // family (and galetcap, which keeps the master's).
    ASSERT_EQ(supportlib::SC_ModeSelectInterlaceRead(DeviceHandle, 0x105, 1), 0);
    const bool masterInterlace = name == "tamorcap" || name == "dulvacap" || name == "galetcap";
    EXPECT_EQ(ModePage(0x35)[6], masterInterlace ? 0 : 5);
    EXPECT_EQ(ModePage(0x35)[7], 0x80);

    // SC_SetWindow of a 24-bit window: three tables (qualifier 0) where the
    // build sends them per channel, else one (qualifier 16).
    const bool perChannel = name == "raskocap" || name == "vemorcap" || name == "jorvacap";
    // (SC_SetWindow takes its window in descriptor order: big-endian.)
    std::vector<BYTE> colour = WindowRecord(5, 24);
    BYTE* w = colour.data() + 8;
    const BYTE descriptor[22] = {0, 0, 0, 200, 0, 200, 0, 0, 0, 120, 0, 0, 0, 240, 0, 0, 1200 >> 8, 1200 & 0xFF,
                                 0, 0, 2400 >> 8, 2400 & 0xFF};
    std::memcpy(w, descriptor, sizeof descriptor);
    ASSERT_EQ(supportlib::SC_SetWindow(DeviceHandle, 0, colour.data(), 0, 0), 0);
    uint16_t number = 0xFFFF;
    const std::vector<BYTE> table = Download(0x83, &number);
    ASSERT_EQ(table.size(), perChannel ? 778u : 266u);
    EXPECT_EQ(table[2], perChannel ? 0 : 16);

    // The scan-interface escape 0x1302 is unknown where there is no scan
    // interface.
    BYTE id = 0;
    tamorcap::EscapeLengthForm record{1, &id};
    const bool scanInterface = name == "tamorcap" || name == "dulvacap" || name == "raskocap" || name == "vemorcap";
    EXPECT_EQ(supportlib::SC_Escape(WORD{0x1302}, &record, DeviceHandle),
              scanInterface ? sc::kOk : sc::kUnknownEscape);
}

// A READ of the log: its data type, qualifier and transfer length.
struct LoggedRead {
    BYTE type;
    WORD qualifier;
    DWORD length;
};
std::vector<LoggedRead> Reads(const std::vector<SimScannerLoggedCommand>& log) {
    std::vector<LoggedRead> reads;
    for (const SimScannerLoggedCommand& c : log) {
        if (c.cdb[0] != 0x28) continue;
        reads.push_back({c.cdb[2], WORD((c.cdb[4] << 8) | c.cdb[5]),
                         (DWORD(c.cdb[6]) << 16) | (DWORD(c.cdb[7]) << 8) | c.cdb[8]});
    }
    return reads;
}

// True when the image READs of the back (0x80) began before the last READ
// of the front (0): the two sides were read interleaved.
bool SidesInterleaved(const std::vector<LoggedRead>& reads) {
    int lastFront = -1, firstBack = -1;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (reads[i].type != 0x00) continue;
        if (reads[i].qualifier == 0x00) lastFront = static_cast<int>(i);
        if (reads[i].qualifier == 0x80 && firstBack < 0) firstBack = static_cast<int>(i);
    }
    EXPECT_GE(lastFront, 0);
    EXPECT_GE(firstBack, 0);
    return firstBack < lastFront;
}

// A grey duplex sheet (window code 1) through the build's duplex read path,
// with interlace read asked off (mode 0) and on: the builds of the Orbix
// generation and jorvacap read the sides one after the other straight from
// the device while interlace is off and interleaved while it is on; the
// others always read interleaved. Both sides must come out as the device
// sent them.
TEST_P(ModelBuilds, DuplexSheetThroughTheBuildsReadPath) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    const bool orbix = name == "raskocap" || name == "vemorcap";
    const bool followsInterlace = orbix || name == "jorvacap";
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    const uint32_t length = 600;  // half an inch: 100 lines
    std::memcpy(front.data() + 8 + 18, &length, 4);
    std::vector<BYTE> back = front;
    back[8] = 0x80;
    // Read blocks of 32 KB for every depth (the module-wide settings block):
    // the drain at the end of an interleaved front reads in these, except in
    // jorvacap, whose drains always read 512 KB.
    std::vector<BYTE> settings(1024, 0);
    for (size_t off : {42, 46, 50}) {
        const DWORD block = 0x8000;
        std::memcpy(settings.data() + off, &block, 4);
    }
    ASSERT_EQ(supportlib::SC_Escape(WORD{2}, settings.data(), DeviceHandle), 0);
    const DWORD drainBlock = name == "jorvacap" ? 524288 : 0x8000;

    for (const int mode : {0, 5}) {
        SCOPED_TRACE(mode == 0 ? "interlace off" : "interlace on");
        const bool interleaved = !followsInterlace || mode != 0;
        ASSERT_EQ(supportlib::SC_ModeSelectInterlaceRead(DeviceHandle, mode, 1), 0);
        Control("reset");
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 1, front.data(), back.data(), 2), 0);
        uint16_t qualifier = 0;
        const std::vector<BYTE> windows = Download(0x24, &qualifier);
        TakeLog();
        ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 1, 0, 0), 0);
        // (Requests that do not divide the side, so that the end of the
        // read-ahead store shows as a short read.)
        const std::vector<BYTE> frontPage = ReadSide(DeviceHandle, 3000);
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 0), 0);  // the back side is next
        const std::vector<BYTE> backPage = ReadSide(DeviceHandle, 3000);
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
        EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
        const std::vector<LoggedRead> reads = Reads(TakeLog());

        const std::vector<std::vector<BYTE>> truth = DeviceSides(windows, {0x00, 0x80});
        ASSERT_EQ(truth.size(), 2u);
        ASSERT_EQ(truth[0].size(), 200u * 100u);
        EXPECT_TRUE(frontPage == truth[0]) << "front: " << frontPage.size() << " bytes";
        EXPECT_TRUE(backPage == truth[1]) << "back: " << backPage.size() << " bytes";
        EXPECT_NE(truth[0], truth[1]);

        // The commands of the read path: image READs of the front (0) and
        // the back (0x80) only; the Orbix generation asks for the page
        // information of both sides at the start, the others of the front.
        bool backInfo = false, imageRead = false;
        for (const LoggedRead& r : reads) {
            if (r.type == 0x80) {
                backInfo = backInfo || (r.qualifier == 0x80 && !imageRead);
                continue;
            }
            ASSERT_EQ(r.type, 0x00);
            ASSERT_TRUE(r.qualifier == 0x00 || r.qualifier == 0x80) << r.qualifier;
            imageRead = true;
        }
        EXPECT_EQ(SidesInterleaved(reads), interleaved) << "a back READ before the front's last";
        EXPECT_EQ(backInfo, orbix);
        DWORD longest = 0;
        for (const LoggedRead& r : reads) longest = r.type == 0x00 ? std::max(longest, r.length) : longest;
        EXPECT_EQ(longest, interleaved ? drainBlock : 3000u) << "the longest image READ";
    }
}

// The pixels of `page` are those of `device`, each pixel's three bytes in
// one fixed order.
bool SamePixelsInSomeOrder(const std::vector<BYTE>& page, const std::vector<BYTE>& device) {
    if (page.size() != device.size()) return false;
    int order[3] = {0, 1, 2};
    do {
        bool all = true;
        for (size_t i = 0; all && i < page.size(); i += 3) {
            for (int k = 0; k < 3; ++k) all = all && page[i + k] == device[i + order[k]];
        }
        if (all) return true;
    } while (std::next_permutation(order, order + 3));
    return false;
}

// A colour sheet, simplex and duplex, through the build's read path:
// pirnocap's models send raw colour (no read-function ids), which its
// colour reader reads in whole lines and assembles; the other builds'
// models send finished pixels, which are reordered to the transfer order.
// Every pixel must be the device's.
TEST_P(ModelBuilds, ColourSheetThroughTheBuildsReadPath) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const bool reader = std::string(b.library) == "pirnocap";
    supportlib::SC_SetReadPixelType(DeviceHandle, 2);
    std::vector<BYTE> front = WindowRecord(5, 24);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    const uint32_t length = 600;
    std::memcpy(front.data() + 8 + 18, &length, 4);
    std::vector<BYTE> back = front;
    back[8] = 0x80;
    for (const WORD code : {0, 1}) {
        SCOPED_TRACE(code == 0 ? "simplex" : "duplex");
        Control("reset");
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, code, front.data(), back.data(), 2), 0);
        uint16_t qualifier = 0;
        const std::vector<BYTE> windows = Download(0x24, &qualifier);
        TakeLog();
        ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, code, 0, 0), 0);
        std::vector<std::vector<BYTE>> pages;
        pages.push_back(ReadSide(DeviceHandle, 7 * 600));  // whole lines, as scanctl asks
        if (code == 1) {
            EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 0), 0);
            pages.push_back(ReadSide(DeviceHandle, 7 * 600));
        }
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
        EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
        const std::vector<LoggedRead> reads = Reads(TakeLog());
        const std::vector<BYTE> ids = code == 0 ? std::vector<BYTE>{0x00} : std::vector<BYTE>{0x00, 0x80};
        const std::vector<std::vector<BYTE>> truth = DeviceSides(windows, ids);
        ASSERT_EQ(truth.size(), pages.size());
        for (size_t side = 0; side < pages.size(); ++side) {
            ASSERT_EQ(truth[side].size(), 200u * 100u * 3u);
            EXPECT_EQ(pages[side].size(), truth[side].size());
            EXPECT_TRUE(SamePixelsInSomeOrder(pages[side], truth[side])) << "side " << side;
        }
        for (const LoggedRead& r : reads) {
            if (r.type != 0x00) continue;
            EXPECT_TRUE(r.qualifier == 0x00 || (code == 1 && r.qualifier == 0x80)) << r.qualifier;
            if (reader) {
                EXPECT_EQ(r.length % (3 * 200), 0u) << "the reader reads whole lines";
            }
        }
    }
}

// A grey page whose last block comes a few bytes short: the Orbix builds
// read on once for the missing bytes (their devices may hand the rest of a
// block with the next READ); the others stop at the short block.
TEST_P(ModelBuilds, ShortLastBlockOfAGreyPage) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    const bool readsOn = name == "raskocap" || name == "vemorcap";
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    const uint32_t length = 600;
    std::memcpy(front.data() + 8 + 18, &length, 4);
    Control("reset");
    ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
    ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, front.data(), nullptr, 2), 0);
    ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 0, 0, 0), 0);
    TakeLog();
    std::vector<BYTE> page(200 * 100 + 10);
    DWORD n = 0;
    int flag = 0;
    EXPECT_EQ(supportlib::SC_ReadImage(DeviceHandle, static_cast<DWORD>(page.size()), page.data(), &n, &flag), 8);
    EXPECT_EQ(n, 200u * 100u);
    const std::vector<LoggedRead> reads = Reads(TakeLog());
    EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
    EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
    std::vector<DWORD> lengths;
    for (const LoggedRead& r : reads) lengths.push_back(r.length);
    const std::vector<DWORD> expected = readsOn ? std::vector<DWORD>{20010, 10} : std::vector<DWORD>{20010};
    EXPECT_EQ(lengths, expected);
}

// The window codes beyond the plain simplex and duplex: the Orbix builds
// start the extended multi-image codes (33 simplex with the two windows of
// the front, 40 duplex with all four) and read their first image; the
// master refuses them at the scan interface; the builds without a scan
// interface start nothing.
TEST_P(ModelBuilds, ExtendedMultiImageCodesOfTheBuild) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    const bool orbix = name == "raskocap" || name == "vemorcap";
    const bool scanInterface = orbix || name == "tamorcap" || name == "dulvacap";
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    const uint32_t length = 600;
    std::memcpy(front.data() + 8 + 18, &length, 4);
    std::memcpy(front.data() + 138 + 8, front.data() + 8, 130);  // the second image: the same window
    std::vector<BYTE> back = front;
    back[8] = 0x80;
    back[138 + 8] = 0x80;

    struct CodeCase {
        WORD code;
        std::vector<BYTE> scanIds;  // the SCAN of the Orbix builds
    };
    const CodeCase codes[] = {{33, {0x00, 0x01}}, {40, {0x00, 0x80, 0x01, 0x81}}};
    for (const CodeCase& c : codes) {
        SCOPED_TRACE(c.code);
        Control("reset");
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, c.code, front.data(), back.data(), 2), 0);
        uint16_t qualifier = 0;
        const std::vector<BYTE> windows = Download(0x24, &qualifier);
        TakeLog();
        const WORD begun = supportlib::SC_BeginScan(DeviceHandle, c.code, 0, 0);
        std::vector<SimScannerLoggedCommand> log = TakeLog();
        const auto scan = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.cdb[0] == 0x1B; });
        if (!orbix) {
            EXPECT_EQ(begun, scanInterface ? sc::kIoError : sc::kOk);
            EXPECT_TRUE(scan == log.end()) << "no SCAN";
            supportlib::SC_EndScan(DeviceHandle, 1);
            supportlib::SC_Unlock(DeviceHandle, 0);
            continue;
        }
        ASSERT_EQ(begun, 0);
        ASSERT_TRUE(scan != log.end());
        EXPECT_EQ(scan->cdb[4], c.scanIds.size());
        const std::vector<BYTE> image = ReadSide(DeviceHandle);
        const std::vector<LoggedRead> reads = Reads(TakeLog());
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
        EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
        // The first image is the front's first window, read with its own
        // qualifier.
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.front().qualifier, 0x00);
        const std::vector<std::vector<BYTE>> truth = DeviceSides(windows, c.scanIds);
        EXPECT_EQ(image.size(), 200u * 100u);
        EXPECT_TRUE(image == truth[0]);
    }
}

// Window code 22 (one image of each side) in the Orbix builds: read as two
// images one after the other, except on a model that reads interlaced
// (vemorcap's) while interlace is on, where both sides are read
// interleaved. Either way the images are the device's sides.
class OrbixBuilds : public ModelBuilds {};

// An interlace page that does not reach the device leaves interlace off:
// the next duplex sheet is read side after side, straight from the device.
TEST_P(OrbixBuilds, FailedInterlacePageLeavesInterlaceOff) {
    OpenThroughScanctl(GetParam());
    ASSERT_EQ(supportlib::SC_ModeSelectInterlaceRead(DeviceHandle, 5, 1), 0);
    Control("disconnect");
    EXPECT_NE(supportlib::SC_ModeSelectInterlaceRead(DeviceHandle, 5, 1), 0);
    Control("reconnect");
    Control("reset");
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    std::vector<BYTE> back = front;
    back[8] = 0x80;
    ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
    ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 1, front.data(), back.data(), 2), 0);
    TakeLog();
    ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 1, 0, 0), 0);
    EXPECT_EQ(ReadSide(DeviceHandle, 3000).size(), 200u * 400u);
    EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 0), 0);
    EXPECT_EQ(ReadSide(DeviceHandle, 3000).size(), 200u * 400u);
    EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
    EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
    EXPECT_FALSE(SidesInterleaved(Reads(TakeLog())));
}

TEST_P(OrbixBuilds, Code22ReadsAsTwoImagesOrInterlaced) {
    const BuildCase& b = GetParam();
    const std::string name = b.library;
    OpenThroughScanctl(b);
    const bool interlaceModel = name == "vemorcap";
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    const uint32_t length = 600;
    std::memcpy(front.data() + 8 + 18, &length, 4);
    std::memcpy(front.data() + 138 + 8, front.data() + 8, 130);

    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "interlace off" : "interlace on");
        ASSERT_EQ(supportlib::SC_ModeSelectInterlaceRead(DeviceHandle, mode, 1), 0);
        Control("reset");
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 22, front.data(), nullptr, 2), 0);
        uint16_t qualifier = 0;
        const std::vector<BYTE> windows = Download(0x24, &qualifier);
        TakeLog();
        ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 22, 0, 0), 0);
        const std::vector<BYTE> first = ReadSide(DeviceHandle, 3000);
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 0), 0);
        const std::vector<BYTE> second = ReadSide(DeviceHandle, 3000);
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
        EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
        const std::vector<LoggedRead> reads = Reads(TakeLog());
        const std::vector<std::vector<BYTE>> truth = DeviceSides(windows, {0x00, 0x80});
        EXPECT_TRUE(first == truth[0]) << first.size();
        EXPECT_TRUE(second == truth[1]) << second.size();
        EXPECT_EQ(SidesInterleaved(reads), interlaceModel && mode != 0);
    }
}

// The builds whose devices send each side of a duplex JPEG sheet as a
// stream of its own (raskocap, vemorcap, jorvacap): with interlace on the
// sides are read interleaved through the read-ahead store, with it off
// straight from the device side after side. The JFIF header goes in front
// of each page, except for vemorcap's family (17) on the direct way. A
// back side that is not ready yet is asked again at once, except in
// jorvacap, which returns the filled request first.
class SeparateJpegBuilds : public ModelBuilds {};

TEST_P(SeparateJpegBuilds, DuplexJpegSheetThroughTheBuildsReadPath) {
    const BuildCase& b = GetParam();
    OpenThroughScanctl(b);
    const std::string name = b.library;
    supportlib::SC_SetReadPixelType(DeviceHandle, 1);
    std::vector<BYTE> front = WindowRecord(2, 8);
    std::fill(front.begin() + 8 + 41, front.begin() + 8 + 64, 0);
    const uint32_t length = 600;
    std::memcpy(front.data() + 8 + 18, &length, 4);
    front[8 + 32] = 128;  // JPEG
    std::vector<BYTE> back = front;
    back[8] = 0x80;

    for (const int mode : {0, 5}) {
        SCOPED_TRACE(mode == 0 ? "interlace off" : "interlace on");
        const bool jfif = mode != 0 || name != "vemorcap";
        ASSERT_EQ(supportlib::SC_ModeSelectInterlaceRead(DeviceHandle, mode, 1), 0);
        Control("reset");
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 1, front.data(), back.data(), 2), 0);
        uint16_t qualifier = 0;
        const std::vector<BYTE> windows = Download(0x24, &qualifier);
        ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 1, 0, 0), 0);
        Control("notready 1");
        TakeLog();
        // Requests the front's first READ fills (the page is some 1 KB).
        const std::vector<BYTE> frontPage = ReadSide(DeviceHandle, 400);
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 0), 0);
        const std::vector<BYTE> backPage = ReadSide(DeviceHandle, 400);
        EXPECT_EQ(supportlib::SC_EndScan(DeviceHandle, 1), 0);
        EXPECT_EQ(supportlib::SC_Unlock(DeviceHandle, 0), 0);
        const std::vector<LoggedRead> reads = Reads(TakeLog());

        const std::vector<std::vector<BYTE>> truth = DeviceSides(windows, {0x00, 0x80});
        const std::vector<BYTE>* pages[2] = {&frontPage, &backPage};
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "front" : "back");
            const std::vector<BYTE>& page = *pages[side];
            const std::vector<BYTE>& stream = truth[side];
            ASSERT_GT(stream.size(), 100u);
            ASSERT_EQ(stream[0], 0xFF);
            ASSERT_EQ(stream[1], 0xD8);
            if (!jfif) {
                EXPECT_TRUE(page == stream) << page.size() << " of " << stream.size();
                continue;
            }
            // The JFIF start and APP0 segment in place of the device's start
            // marker, then the device's stream.
            ASSERT_EQ(page.size(), stream.size() + 18);
            EXPECT_EQ(std::vector<BYTE>(page.begin(), page.begin() + 4), (std::vector<BYTE>{0xFF, 0xD8, 0xFF, 0xE0}));
            EXPECT_EQ(std::string(page.begin() + 6, page.begin() + 10), "JFIF");
            EXPECT_TRUE(std::equal(page.begin() + 20, page.end(), stream.begin() + 2));
        }
        EXPECT_EQ(SidesInterleaved(reads), mode != 0);

        // The back READ that was not ready, and what followed it.
        size_t busy = reads.size();
        for (size_t i = 0; i < reads.size() && busy == reads.size(); ++i) {
            if (reads[i].type == 0x00 && reads[i].qualifier == 0x80) busy = i;
        }
        ASSERT_LT(busy + 1, reads.size());
        if (mode != 0) {
            EXPECT_EQ(reads[busy + 1].qualifier, name == "jorvacap" ? 0x00 : 0x80) << "after the busy back READ";
        }
    }
}

// The rows of every build's model table as the table of the builds gives
// them: one row of cases per line of that table (model ids that share a
// line share the case), the ending row reached through an id no build has.
struct TabledRow {
    const char* library;
    std::vector<WORD> ids;  // empty: the ending row
    WORD family, sizeClass;
    DWORD feederLength;
    WORD minRes, maxRes, baseRes, defaultRes, altMax;
    DWORD capabilityB, pageMask, option, word330, feature;
};
const TabledRow kTabledRows[] = {
    {"tamorcap", {0x24}, 13, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x95D02, 0x1199BA7},
    {"tamorcap", {0x25}, 14, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x95D02, 0x1199BE7},
    {"tamorcap", {0x26}, 13, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x95D02, 0x1199BA7},
    {"tamorcap", {0x27}, 14, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x95D02, 0x1199BE7},
    {"tamorcap", {}, 99, 2, 0, 50, 600, 600, 0, 0, 0, 0, 0, 0, 0},
    {"raskocap", {0x1D}, 15, 21, 43740, 50, 600, 600, 300, 0, 0x20C017, 0x50F, 0x1F000000, 0x812C80, 0x300781B},
    {"raskocap", {0x1B}, 15, 21, 22656, 50, 600, 600, 300, 0, 0x20C017, 0x50F, 0x1F000000, 0x812C80, 0x300781A},
    {"raskocap", {0x14}, 15, 21, 43740, 50, 600, 600, 300, 0, 0x20C017, 0x150F, 0x1F000000, 0x12C80, 0x300781B},
    {"raskocap", {}, 99, 3, 0, 100, 400, 200, 0, 0, 0, 0, 0, 0, 0},
    {"vemorcap", {0x11}, 17, 28, 43776, 50, 600, 300, 300, 0, 0x20E017, 0x10F, 0x7F800000, 0x20D2C00, 0x3100781F},
    {"vemorcap", {}, 99, 3, 0, 100, 400, 200, 0, 0, 0, 0, 0, 0, 0},
    {"dulvacap", {0x02, 0x0A, 0x04}, 13, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x15D02,
     0x5079AA7},
    {"dulvacap", {0x03, 0x0B, 0x05}, 14, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x15D02,
     0x5079AE7},
    {"dulvacap", {0x2E}, 13, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x15D02, 0x1019AA7},
    {"dulvacap", {0x2F}, 14, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x15D02, 0x1019AE7},
    {"dulvacap", {0x06, 0x08}, 13, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x15D02, 0x1199AA7},
    {"dulvacap", {0x07, 0x09}, 14, 22, 21904, 50, 1200, 600, 300, 600, 0x20C017, 0xF, 0x71891004, 0x15D02, 0x1199AE7},
    {"dulvacap", {}, 99, 2, 0, 50, 600, 600, 0, 0, 0, 0, 0, 0, 0},
    {"pirnocap", {0x40, 0x41}, 16, 25, 0, 50, 600, 600, 300, 0, 0x40007, 0xB, 0x1004, 0x2010A, 0x41},
    {"pirnocap", {}, 99, 2, 0, 50, 600, 300, 0, 0, 0, 0, 0, 0, 0},
    {"galetcap", {0x13}, 13, 27, 20400, 50, 1200, 600, 300, 600, 0x20C017, 0x42, 0x71891004, 0x14102, 0x1B89EA7},
    {"galetcap", {}, 99, 2, 0, 50, 600, 600, 0, 0, 0, 0, 0, 0, 0},
    {"heskocap", {0x18}, 13, 17, 21904, 50, 1200, 600, 300, 600, 0x40007, 0x6, 0x11891004, 0x150A, 0x4001003},
    {"heskocap", {0x12}, 13, 17, 21904, 50, 1200, 600, 300, 600, 0x40007, 0x6, 0x11891004, 0x150A, 0x4001023},
    {"heskocap", {}, 99, 2, 0, 50, 600, 600, 0, 0, 0, 0, 0, 0, 0},
    {"jorvacap", {0x23, 0x1E}, 9, 18, 22656, 50, 600, 600, 200, 0, 0x8800F, 0xF, 0x10091004, 0x0, 0x2},
    {"jorvacap", {0x0C}, 9, 18, 22656, 50, 600, 600, 200, 0, 0x40800F, 0x130F, 0x39091004, 0x810C02, 0x1001CC2},
    {"jorvacap", {0x0D}, 9, 18, 22656, 50, 600, 600, 200, 0, 0x40800F, 0x30F, 0x39091004, 0x810C02, 0x1001CC2},
    {"jorvacap", {0x0E}, 9, 18, 22656, 50, 600, 600, 200, 0, 0x40800F, 0x130F, 0x39091004, 0x810C02, 0x1001C82},
    {"jorvacap", {0x0F}, 9, 18, 22656, 50, 600, 600, 200, 0, 0x40800F, 0x30F, 0x39091004, 0x810C02, 0x1001C82},
    {"jorvacap", {0x10}, 9, 18, 22656, 50, 600, 600, 200, 0, 0x40800F, 0x130F, 0x39091004, 0x810C02, 0x1001C42},
    {"jorvacap", {}, 99, 3, 0, 50, 600, 400, 0, 0, 0, 0, 0, 0, 0},
};

// The per-mode default tables of a row (B/W threshold, B/W halftone, B/W,
// B/W reduction 3, gray, colour) as the table of the builds gives them: the
// master's elements, its gammas per build and model, and what each build
// changes.
struct ToneRule {
    WORD gamma[6][2];           // default and alternative gamma x 10
    bool zeroEl2Threshold;      // elements 2 and 11 of the B/W threshold table are 0
    bool zeroEl2Bw;             // elements 2 and 11 of the B/W table are 0
    bool zeroEl0Bw;             // elements 0 and 9 of the B/W table are 0
    int dropRangeTables;        // tables (from the first) whose elements 16 and 17 are 10 and 230
};
constexpr WORD kGammaMaster[6][2] = {{10, 10}, {16, 16}, {16, 16}, {16, 16}, {16, 19}, {16, 19}};
constexpr WORD kGammaFlat[6][2] = {{10, 10}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}};
constexpr WORD kGamma16x19[6][2] = {{16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 19}, {16, 19}};
constexpr WORD kGamma16[6][2] = {{16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}};

ToneRule ToneRuleOf(const std::string& lib, WORD id) {
    ToneRule r{};
    auto gammas = [&](const WORD (&g)[6][2]) { std::memcpy(r.gamma, g, sizeof g); };
    if (lib == "tamorcap" || lib == "galetcap") {
        gammas(kGammaMaster);
    } else if (lib == "dulvacap") {
        const bool plain = id >= 0x06 && id <= 0x09;
        gammas(plain ? kGammaMaster : kGammaFlat);
        if (!plain) r.dropRangeTables = 6;
    } else if (lib == "raskocap") {
        if (id == 0x14) {
            gammas(kGamma16x19);
            r.zeroEl2Threshold = r.zeroEl0Bw = true;
            r.dropRangeTables = 4;
        } else {
            gammas(kGamma16);
            r.zeroEl2Threshold = r.zeroEl2Bw = true;
            r.dropRangeTables = 6;
        }
    } else {
        gammas(kGamma16x19);
        r.dropRangeTables = 4;
        r.zeroEl2Threshold = lib == "vemorcap" || lib == "jorvacap";
        r.zeroEl2Bw = lib == "vemorcap";
    }
    return r;
}

std::array<WORD, 18> ExpectedTone(int table, const ToneRule& r) {
    // Elements 0-5 (and 9-14): 1 0 1 0 1 0 in the B/W threshold and B/W
    // tables, 0 0 1 0 1 0 in halftone, reduction and gray, 0 in colour.
    static constexpr WORD kHead[6][6] = {{1, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0},
                                          {0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0}};
    std::array<WORD, 18> t{};
    for (int i = 0; i < 6; ++i) t[i] = t[9 + i] = kHead[table][i];
    t[6] = r.gamma[table][0];
    t[15] = r.gamma[table][1];
    t[7] = 10;
    t[8] = 230;
    const bool bw = table < 4;
    t[16] = bw ? 0 : 5;
    t[17] = bw ? 255 : 215;
    if (table < r.dropRangeTables) t[16] = 10, t[17] = 230;
    if ((table == 0 && r.zeroEl2Threshold) || (table == 2 && r.zeroEl2Bw)) t[2] = t[11] = 0;
    if (table == 2 && r.zeroEl0Bw) t[0] = t[9] = 0;
    return t;
}

TEST(ModelBuildRows, EveryRowAndDefaultTableAsTabled) {
    plat::SetMessageBoxHeadless(true);
    for (const TabledRow& c : kTabledRows) {
        const std::string lib = c.library;
        plat::HMODULE m = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, lib + ".dll").c_str());
        ASSERT_NE(m, nullptr) << lib;
        using TablePtrFn = const ScannerTableEntry* (*)(WORD, const void*);
        auto tablePtr = reinterpret_cast<TablePtrFn>(plat::GetProcAddress(m, "CAP_GetScannerTablePtr"));
        ASSERT_NE(tablePtr, nullptr);
        const std::vector<WORD> ids = c.ids.empty() ? std::vector<WORD>{0x7FFF} : c.ids;
        for (const WORD id : ids) {
            SCOPED_TRACE(lib + " model " + std::to_string(id));
            const ScannerTableEntry* row = tablePtr(id, nullptr);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Value(row->ModelId), c.ids.empty() ? 0xFFFF : id);
            EXPECT_EQ(Value(row->FamilyCode), c.family);
            EXPECT_EQ(Value(row->BufferMode), c.sizeClass);
            EXPECT_EQ(Value(row->MaxLengthOverride), c.feederLength);
            EXPECT_EQ(Value(row->MinResolution), c.minRes);
            EXPECT_EQ(Value(row->MaxResolution), c.maxRes);
            EXPECT_EQ(Value(row->BaseResolution), c.baseRes);
            EXPECT_EQ(Value(row->DefaultResolution), c.defaultRes);
            EXPECT_EQ(Value(row->ResolutionDefault), c.altMax);
            EXPECT_EQ(Value(row->DropoutFlags), c.capabilityB);
            EXPECT_EQ(Value(row->AutoDetectMask), c.pageMask);
            EXPECT_EQ(Value(row->CapabilityWord1), c.option);
            EXPECT_EQ(Value(row->CapabilityWord2), c.word330);
            EXPECT_EQ(Value(row->CapabilityWord3), c.feature);
            // Every row negotiates its resolution as a range.
            EXPECT_EQ(Value(row->OptionBoard), 0u);
            EXPECT_EQ(Value(row->SeeCapable), 1u);
            if (c.ids.empty()) continue;
            const ToneRule rule = ToneRuleOf(lib, id);
            for (int table = 0; table < 6; ++table) {
                const void* p = row->DefaultTables[table];
                ASSERT_NE(p, nullptr) << "table " << table;
                std::array<WORD, 18> got{};
                std::memcpy(got.data(), p, sizeof got);
                EXPECT_EQ(got, ExpectedTone(table, rule)) << "table " << table;
            }
        }
        plat::FreeLibrary(m);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, ModelBuilds, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.library); });

INSTANTIATE_TEST_SUITE_P(Orbix, OrbixBuilds,
                         ::testing::Values(kBuilds[2], kBuilds[3]),  // raskocap, vemorcap
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.library); });

INSTANTIATE_TEST_SUITE_P(SeparateJpeg, SeparateJpegBuilds,
                         ::testing::Values(kBuilds[2], kBuilds[3], kBuilds[7]),  // raskocap, vemorcap, jorvacap
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.library); });

}  // namespace
