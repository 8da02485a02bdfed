// Model identification against the simulated scanner: each row of the
// master build's table and an unknown product, the buffer mode from the
// memory size, the connection kind and read buffer, the firmware paths,
// the EEPROM option bytes and short or failed device answers.
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ModelIdentification.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/tests/SimDeviceFixture.h"

namespace {

using simtest::SimDevices;
using tamorcap::Settings;

class ModelIdentification : public SimDevices {
protected:
    void SetUp() override {
        SimDevices::SetUp();
        Settings().readBufferSize = 32768;
        Settings().connectionKind = -1;
        Settings().cacheCapable = 0;
        Settings().alternativeMemory = 0;
    }
    // The row scanctl takes for a model id (CAP_GetScannerTablePtr).
    static ScannerTableEntry Row(WORD modelId) { return *tamorcap::SelectModel(modelId, nullptr); }

    // The product identification of a device's INQUIRY data.
    std::string Product(int device) {
        uint8_t inquiry[96] = {};
        Execute(device, {0x12, 0, 0, 0, 96, 0}, 1, inquiry, sizeof inquiry);
        std::string p(reinterpret_cast<char*>(inquiry) + 16, 16);
        return p.substr(0, p.find_last_not_of(' ') + 1);
    }
};

TEST_F(ModelIdentification, EachMasterModelAndAnUnknownProduct) {
    Devices({"Model=36", "Model=37", "Model=38", "Model=39", "Product=OTHER SCANNER"});
    struct Case {
        int device;
        WORD modelId;  // what scanctl's tables give for the device's product
        const char* product;
        WORD family;
        WORD maxResolution;
        bool imprinter;  // the simulated model reports its first imprinter
    } cases[] = {
        {0, 0x24, "SIMSCAN DX100", 13, 1200, true}, {1, 0x25, "SIMSCAN DX110", 14, 1200, true},
        {2, 0x26, "SIMSCAN DX200", 13, 1200, false}, {3, 0x27, "SIMSCAN DX210", 14, 1200, true},
        {4, 0xFFFF, "OTHER SCANNER", 99, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        EXPECT_EQ(Product(c.device), c.product);
        SC_HANDLE h = Open(static_cast<WORD>(c.device));
        ASSERT_NE(h, nullptr);
        Settings().readBufferSize = 32768;
        Settings().connectionKind = -1;
        ScannerTableEntry entry = Row(c.modelId);
        const ScannerTableEntry before = entry;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(std::memcmp(tamorcap::CurrentModel(), &entry, sizeof entry), 0);
        EXPECT_EQ(+entry.ModelId, c.modelId);
        EXPECT_EQ(+entry.FamilyCode, c.family);
        EXPECT_EQ(+entry.MaxResolution, c.maxResolution);
        if (c.modelId == 0xFFFF) {
            // The ending row has no identification path: it stands as it is
            // but for its alternative maximum, which takes the maximum.
            ScannerTableEntry expected = before;
            expected.ResolutionDefault = expected.MaxResolution;
            EXPECT_EQ(std::memcmp(&entry, &expected, sizeof entry), 0);
            EXPECT_EQ(SC_GetConnectedIF(h), -1);
            Close(h);
            continue;
        }
        // Families 13 and 14: the 64 KB read buffer, the connection kind,
        // and the imprinter description of the vendor page.
        EXPECT_EQ(Settings().readBufferSize, 65536u);
        EXPECT_EQ(SC_GetConnectedIF(h), 1);
        if (c.imprinter) {
            EXPECT_EQ(+entry.EndorserFlags, 1);  // first imprinter only
            EXPECT_EQ(+entry.ImprinterRange[0], 80);
            EXPECT_EQ(+entry.ImprinterRange[1], 40);
            EXPECT_EQ(+entry.ImprinterSupport, 4);
            EXPECT_EQ(+entry.Word130, 3);
            EXPECT_EQ(+entry.ImprinterSides, 2);
            EXPECT_EQ(+entry.ImprinterFlags, 3);
        } else {
            EXPECT_EQ(+entry.EndorserFlags, before.EndorserFlags);
            EXPECT_EQ(+entry.ImprinterSupport, 0);
        }
        Close(h);
    }
}

TEST(BufferMode, FromMemorySize) {
    struct Case {
        WORD kind;
        DWORD memory;
        DWORD board;
        WORD mode;
    } cases[] = {
        {1, 11, 0, 5}, {1, 12, 0, 6},  {1, 12, 1, 7},          {2, 31, 1, 8},  {2, 32, 1, 9},
        {2, 64, 0, 8}, {4, 127, 0, 11}, {4, 128, 0, 12},       {4, 0xFFFFFFFF, 0, 12},  // no size: very large
        {1, 0xFFFFFFFF, 1, 7}, {3, 64, 1, 40},  // another kind keeps the mode
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tamorcap::BufferModeForMemory(c.kind, c.memory, c.board, 40), c.mode)
            << c.kind << " " << c.memory << " " << c.board;
    }
}

TEST_F(ModelIdentification, BufferModeAskedFromTheDevice) {
    Devices({"MemoryMB=32", "MemoryMB=31"});
    for (auto [device, mode] : {std::pair{0, 9}, std::pair{1, 8}}) {
        SC_HANDLE h = Open(static_cast<WORD>(device));
        ASSERT_NE(h, nullptr);
        ScannerTableEntry entry = Row(0x24);
        entry.MemorySizeMB = -1;
        entry.MemoryKind = 2;
        entry.OptionBoard = 1;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(+entry.BufferMode, mode);
        EXPECT_EQ(+entry.MemorySizeMB, device == 0 ? 32 : 31);
        Close(h);
    }
}

TEST_F(ModelIdentification, ConnectionKindAndLargeReadBuffer) {
    Devices({"ConnectionKind=2", "ConnectionKind=3"});
    for (auto [device, buffer] : {std::pair{0, 524288u}, std::pair{1, 32768u}}) {
        SC_HANDLE h = Open(static_cast<WORD>(device));
        ASSERT_NE(h, nullptr);
        Settings().readBufferSize = 32768;
        ScannerTableEntry entry = Row(0x24);
        entry.FamilyCode = 16;
        entry.SendCompressionState = 1;  // the model may use the large buffer
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(Settings().readBufferSize, buffer);
        EXPECT_EQ(SC_GetConnectedIF(h), device == 0 ? 2 : 3);
        Close(h);
    }
}

TEST_F(ModelIdentification, FirmwareVersionPaths) {
    Devices({"Firmware=0H11", "Firmware=0J05", "Firmware=0H10", "Firmware=0D00", "Firmware=0D01"});
    // Family 15: the buffer value follows the firmware version.
    struct Case {
        int device;
        DWORD buffer;
        WORD mode;
    } family15[] = {{0, 0x20000, 3}, {1, 0x80000, 24}, {2, 0x1234, 3}};
    for (const Case& c : family15) {
        SC_HANDLE h = Open(static_cast<WORD>(c.device));
        ASSERT_NE(h, nullptr);
        ScannerTableEntry entry = Row(0x24);
        entry.FamilyCode = 15;
        entry.BufferSizeValue = 0x1234;
        entry.BufferMode = 3;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(+entry.BufferSizeValue, c.buffer) << c.device;
        EXPECT_EQ(+entry.BufferMode, c.mode) << c.device;
        EXPECT_EQ(+entry.ImageProcessingMode, 6);  // no option board in INQUIRY
        Close(h);
    }
    // Models 12-16: no device log up to firmware 0D00.
    for (auto [device, flag] : {std::pair{3, 0x80000u}, std::pair{4, 0u}}) {
        SC_HANDLE h = Open(static_cast<WORD>(device));
        ASSERT_NE(h, nullptr);
        ScannerTableEntry entry = Row(0x24);
        entry.ModelId = 12;
        entry.FamilyCode = 2;  // no family path comes first
        entry.MaintenanceFlags = 0x200;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(entry.ControlFlags & 0x80000, flag);
        EXPECT_EQ(+entry.BufferSizeValue, 0x100000u);
        EXPECT_EQ(Settings().readBufferSize, 65536u);
        Close(h);
    }
}

// The multifeed mode change of vendor page byte 118 bit 0 counts for every
// model of families 13 and 14, the simulated scanner's model among them.
TEST_F(ModelIdentification, MultifeedModeChangeFromTheVendorPage) {
    Devices({"VendorPage=114=0x10 118=0x01", ""});
    for (WORD target : {0, 1}) {
        SCOPED_TRACE(target);
        SC_HANDLE h = Open(target);
        ASSERT_NE(h, nullptr);
        ScannerTableEntry entry = Row(0x24);
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(entry.CapabilityWord2 & 0x4400000u, target == 0 ? 0x4400000u : 0u);
        Close(h);
    }
}

TEST_F(ModelIdentification, VendorPageBitsAndShortPage) {
    Devices({"VendorPage=49=0x02 89=0x09 92=0x80 93=0x02 105=0xB0 106=0xE0",
             "VendorPageLength=100\nVendorPage=49=0x02 89=0x09 92=0x80 105=0xB0"});
    ScannerTableEntry base = Row(0x24);  // capability word 3 bit 0x20: the 1200-dpi rule
    base.FamilyCode = 15;
    base.MaxResolution = 600;
    base.SideCount = 0;

    SC_HANDLE h = Open(0);
    ASSERT_NE(h, nullptr);
    ScannerTableEntry entry = base;
    ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
    EXPECT_EQ(entry.ControlFlags & 0xC00, 0xC00u);
    EXPECT_EQ(Settings().cacheCapable, 1);
    EXPECT_EQ(+entry.SideCount, 2);
    EXPECT_EQ(+entry.MaxResolution, 1200);
    EXPECT_EQ(entry.CapabilityWord1 & 0x2000000, 0x2000000u);
    EXPECT_EQ(entry.ExtraFeatureFlags & 0x400, 0x400u);
    EXPECT_EQ(entry.DropoutFlags & 0x4018, 0x4018u);
    EXPECT_EQ(+entry.EndorserFlags, 1);  // the first imprinter, 80/40 range
    EXPECT_EQ(+entry.ImprinterRange[0], 80);
    EXPECT_EQ(+entry.ImprinterFlags, 15);
    EXPECT_EQ(+entry.ImprinterPresent, 1u);
    EXPECT_EQ(Settings().readBufferSize, 65536u);
    Close(h);

    // A page of 100 bytes is shorter than the 112 this family reads: none
    // of its values are taken.
    Settings().cacheCapable = 0;
    Settings().connectionKind = -1;
    h = Open(1);
    ASSERT_NE(h, nullptr);
    entry = base;
    ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
    EXPECT_EQ(+entry.ControlFlags, base.ControlFlags);
    EXPECT_EQ(+entry.SideCount, 0);
    EXPECT_EQ(+entry.MaxResolution, 600);
    EXPECT_EQ(+entry.ImprinterPresent, 0u);
    EXPECT_EQ(Settings().cacheCapable, 0);
    EXPECT_EQ(SC_GetConnectedIF(h), -1);
    Close(h);
}

TEST_F(ModelIdentification, EepromOptionBytesAndFunctionList) {
    Devices({"Firmware=0J05\nVendorPage=109=0x00"});
    SC_HANDLE h = Open(0);
    ASSERT_NE(h, nullptr);
    // Put eight option bytes at EEPROM offset 228 (16-bit-address form) and commit.
    std::vector<uint8_t> write = {'D', 'E', 'B', 'U', 'G', ',', 'E', '2', 'T', ',', 'W', 'R', 'T', ' ', ' ', 'W',
                                  0, 228, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(Execute(0, {0x1D, 0, 0, 0, static_cast<uint8_t>(write.size()), 0}, 2, write.data(),
                      static_cast<uint32_t>(write.size())),
              0);

    static const DWORD kFunctions[] = {3, 0x8000001E, 0x8000003D, 0x80000036};
    ScannerTableEntry entry = Row(0x24);
    entry.FamilyCode = 17;
    entry.MaintenanceFlags = 0x2000;
    entry.ExtendedFunctions = kFunctions;
    std::memset(entry.Reserved430, 0xEE, sizeof entry.Reserved430);
    ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
    const BYTE expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(entry.Reserved430, expected, 12), 0);
    EXPECT_EQ(+entry.BufferSizeValue, 0x200000u);
    EXPECT_EQ(+entry.BufferMode, 28);
    // Byte 109 bit 0x20 is clear: the panel lock is removed from the entry's
    // list, while the model table's list keeps it.
    const DWORD* list = entry.ExtendedFunctions;
    ASSERT_NE(list, kFunctions);
    EXPECT_EQ(list[2], 0u);
    EXPECT_EQ(list[1], 0x8000001Eu);
    EXPECT_EQ(kFunctions[2], 0x8000003Du);
    EXPECT_FALSE(tamorcap::CurrentModelHasFunction(0x8000003D));

    // A model without an EEPROM read form: the read fails and the option
    // block stays as the table has it.
    entry = Row(0x24);
    entry.FamilyCode = 17;
    entry.ExtendedFunctions = kFunctions;
    std::memset(entry.Reserved430, 0xEE, sizeof entry.Reserved430);
    ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
    for (BYTE b : entry.Reserved430) EXPECT_EQ(b, 0xEE);
}

// Family 12: a device of revision "x2.." has no secondary resolution tables
// and no counted option table; vendor page bytes 90 (bit 3) and 91 (bit 0)
// each set one feature bit; the imprinters come from bytes 92 and 93.
TEST_F(ModelIdentification, FamilyTwelveRevisionAndFeatureBits) {
    Devices({"Revision=0200\nVendorPage=90=0x08 91=0x01 92=0x80 93=0x80", "Revision=0100\nVendorPage=91=0x01 92=0x00"});
    static const BYTE kTable[4] = {};
    struct Case {
        WORD target;
        bool tablesCleared;
        DWORD features;
        WORD imprinters;
    } const cases[] = {{0, true, tamorcap::kFamily12FeatureByte90 | tamorcap::kFamily12FeatureByte91, 3},
                       {1, false, tamorcap::kFamily12FeatureByte91, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SC_HANDLE h = Open(c.target);
        ASSERT_NE(h, nullptr);
        ScannerTableEntry entry = Row(0x24);
        entry.FamilyCode = 12;
        entry.Tables444[0] = entry.Tables444[1] = entry.Table426 = kTable;
        entry.ExtraFeatureFlags = 0;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        const void* t0 = entry.Tables444[0];
        const void* t1 = entry.Tables444[1];
        const void* t2 = entry.Table426;
        EXPECT_EQ(t0 == nullptr && t1 == nullptr && t2 == nullptr, c.tablesCleared);
        if (!c.tablesCleared) { EXPECT_TRUE(t0 == kTable && t1 == kTable && t2 == kTable); }
        EXPECT_EQ(entry.ExtraFeatureFlags & 0x30000u, c.features);
        EXPECT_EQ(+entry.EndorserFlags, c.imprinters);
        Close(h);
    }
}

// The variants of model 89 fix their model id and their two imprinter bits;
// the vendor page's first imprinter adds bit 0.
TEST_F(ModelIdentification, ModelEightyNineVariantsAndImprinterBits) {
    Devices({"Product=SIMSCAN DX89E\nVendorPage=92=0x00", "Product=SIMSCAN DX89F\nVendorPage=92=0x00",
             "Product=SIMSCAN DX89A\nVendorPage=92=0x80",
             "Product=SIMSCAN DX89E\nVendorPage=92=0x80"});
    struct Case {
        WORD target, modelId, imprinters;
    } const cases[] = {{0, 94, 2}, {1, 95, 3}, {2, 90, 1}, {3, 94, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SC_HANDLE h = Open(c.target);
        ASSERT_NE(h, nullptr);
        ScannerTableEntry entry = Row(0x24);
        entry.ModelId = 89;
        entry.EndorserFlags = 0;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(+entry.ModelId, c.modelId);
        EXPECT_EQ(+entry.EndorserFlags, c.imprinters);
        Close(h);
    }
}

// Families 13 and 14: on models 4, 5, 46 and 47 a device record with the
// cache switched off takes the cache and the scanner memory from the entry
// (control flag 0x1000 in place of 0x400); other models keep them.
TEST_F(ModelIdentification, CacheOffRemovesTheCacheOfFourModels) {
    Devices({"VendorPage=89=0x08"});
    struct Case {
        WORD modelId;
        DWORD cacheOff;
        bool removed;
    } const cases[] = {{4, 1, true}, {47, 1, true}, {4, 0, false}, {0x24, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.modelId) + " " + std::to_string(c.cacheOff));
        SC_HANDLE h = Open(0);
        ASSERT_NE(h, nullptr);
        tamorcap::DeviceRecordCopy().cacheOff = c.cacheOff;
        Settings().cacheCapable = 0;
        ScannerTableEntry entry = Row(0x24);
        entry.ModelId = c.modelId;
        entry.AutoDetectMask = 0xF;
        entry.ScannerMemoryCapable = 1;
        entry.ControlFlags = 0;
        ASSERT_EQ(SC_InitializeScannerTable(h, 1, &entry), 1);
        EXPECT_EQ(+entry.AutoDetectMask, c.removed ? 0x6u : 0xFu);
        EXPECT_EQ(+entry.ScannerMemoryCapable, c.removed ? 0u : 1u);
        EXPECT_EQ(entry.ControlFlags & 0x1400u, c.removed ? 0x1000u : 0x400u);
        EXPECT_EQ(Settings().cacheCapable, c.removed ? 0 : 1);
        tamorcap::DeviceRecordCopy().cacheOff = 0;
        Close(h);
    }
}

TEST_F(ModelIdentification, FirmwareFeatureAndClamp) {
    Devices({"Firmware=0B99\nVendorPage=118=0x80", "Firmware=0C00\nVendorPage=118=0x80", "Firmware=0C00"});
    ScannerTableEntry model = Row(0x24);
    model.ModelId = 12;  // the "0C00" group
    for (auto [device, answer] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}}) {
        SC_HANDLE h = Open(static_cast<WORD>(device));
        ASSERT_NE(h, nullptr);
        tamorcap::SetCurrentModel(&model);
        EXPECT_EQ(tamorcap::IsFirmwareFeatureSupported(h), answer) << device;
        Close(h);
    }
    EXPECT_EQ(tamorcap::IsFirmwareFeatureSupported(nullptr), 0);

    WORD pair[2] = {};
    tamorcap::ClampResolution600(pair, 1200);  // capability word 3 bit 0x20
    EXPECT_EQ(pair[0], 600);
    EXPECT_EQ(pair[1], 600);
    tamorcap::ClampResolution600(pair, 300);
    EXPECT_EQ(pair[0], 300);
    tamorcap::SetCurrentModel(&*tamorcap::SelectModel(0x11, nullptr));  // the ending row: no clamp
    tamorcap::ClampResolution600(pair, 1200);
    EXPECT_EQ(pair[1], 1200);
}

}  // namespace
