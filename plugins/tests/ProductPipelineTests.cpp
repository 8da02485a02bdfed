// The product pipeline of the installation tree: every plug-in's entry and
// tables, and the pipeline that OnxipDefaultScan.onxs builds, which must
// declare every unit parameter the scan engine sets (a parameter the
// pipeline lacks fails the scan's parameter pass).
#include "pipeline/include/OnxipCore.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kFolder = KORVANE_PIPELINE_DIR;

// Each plug-in's entry is called three times: with null, with a record declared one byte short,
// and with the exact size. Only the third call may fill the record, which is then compared with
// the row. A plug-in that gains or loses a unit or parameter needs its row changed here.
TEST(ProductPlugins, EntryAndTables) {
    struct Row {
        const char* name;
        uint16_t units, params;
        uint32_t version, build;
        bool terminated;  // the parameter table ends in an entry with id 0
    };
    const Row rows[] = {
        {"OnxipDeskewCropping", 7, 16, 0x00070001, 0x000D0000, false},
        {"OnxipDetectBlankPage", 2, 6, 0x00070001, 0x000D0000, true},
        {"OnxipDetectColor", 3, 8, 0x00070001, 0x00070000, true},
        {"OnxipBarcode", 3, 28, 0x00070001, 0x000E0000, true},
        {"OnxipRotation", 9, 34, 0x00060001, 0x00040000, true},
        {"OnxipDropoutColor", 2, 21, 0x00040001, 0x00170000, false},
        {"OnxipBackgroundSmoothing", 1, 3, 0x00000001, 0x00B60000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::HMODULE module = plat::LoadLibraryA((kFolder + "/" + row.name + ".onxu").c_str());
        ASSERT_NE(module, nullptr);
        auto init = reinterpret_cast<OnxipIpunitInitProc>(plat::GetProcAddress(module, "OnxipIpunitInit"));
        ASSERT_NE(init, nullptr);
        EXPECT_EQ(init(nullptr), ONXIP_ERR_INVALID_ARG);
        OnxipIpunitInfo info{};
        info.size = kOnxipIpunitInfoSize - 1;
        EXPECT_EQ(init(&info), ONXIP_ERR_RECORD_SIZE);
        // A count still at 0 shows that the size is checked before anything is written to the
        // record.
        EXPECT_EQ(info.unitCount, 0);
        info.size = kOnxipIpunitInfoSize;
        ASSERT_EQ(init(&info), ONXIP_OK);
        EXPECT_EQ(info.unitCount, row.units);
        EXPECT_EQ(info.paramCount, row.params);
        // This reads one entry past the counted parameters, which is valid only for a table that
        // really has the closing entry; the rows marked false must not be read this far.
        if (row.terminated) { EXPECT_EQ(info.params[info.paramCount].id, 0u); }
        EXPECT_EQ(info.version, row.version);
        EXPECT_EQ(info.build, row.build);
        EXPECT_EQ(info.interfaceVersion, 1u);
        // The pointers lead into the module's code, so they are checked before the module is
        // released.
        for (uint16_t i = 0; i < info.unitCount; ++i) EXPECT_NE(info.units[i].process, nullptr);
        plat::FreeLibrary(module);
    }
}

// The unit parameters the scan engine's setters address: numbers, and
// structures with their size on this platform.
const uint32_t kNumbers[] = {
    0x2001,  0x2003,  0x2004,  0x2005,  0x2006,  0x2015,  0x3001,  0x3002,  0x5001,  0x5002,  0x5004,  0x5006,
    0x7001,  0x7002,  0x7003,  0x9001,  0x9002,  0x9003,  0xB001,  0xB002,  0xB003,  0xB004,  0xB005,  0xB006,
    0xB033,  0xB034,  0xB035,  0xB036,  0xB037,  0xB038,  0xB065,  0xC001,  0xC002,  0xC004,  0xD001,  0xE002,
    0xE003,  0xE004,  0xE005,  0xE009,  0xE00A,  0xF001,  0xF002,  0xF003,  0xF005,  0xF006,  0x14001, 0x15008,
    0x16001, 0x17001, 0x18001, 0x18003, 0x18004, 0x18005, 0x18006, 0x18007, 0x19001, 0x19004, 0x19005, 0x19006,
    0x19007, 0x1A001, 0x1A002, 0x1B001, 0x1B002, 0x1B003, 0x1B004, 0x1D004, 0x1D005, 0x1D006, 0x1D007, 0x1D008,
    0x1E001, 0x1F001, 0x20001, 0x21001, 0x22001, 0x2200B, 0x2200C, 0x2200D, 0x2200E, 0x2200F, 0x22010, 0x22011,
    0x22015, 0x22016, 0x22017, 0x22018, 0x22019, 0x2201A, 0x2201B, 0x2201C, 0x23001, 0x24001, 0x24002, 0x25001,
    0xFFD001, 0xFFD002, 0xFFE003,
};
// The size doubles as the value of the block's first word when it is sent.
struct Block {
    uint32_t id, size;
};
// The first structure holds a pointer, so its size follows the platform: 16 + 8 + 16 = 40 bytes
// with 8-byte pointers.
const Block kBlocks[] = {
    {0x2016, 16 + sizeof(void*) + 16}, {0x15001, 40}, {0x15003, 40}, {0x1D001, 40}, {0x1D003, 40},
    {0x22002, 108}, {0x25003, 20}, {0xB008, 264}, {0xB03A, 264}, {0xC003, 24}, {0xF004, 1040},
    {0xFFF001, 40}, {0xFFF007, 20},
};

TEST(ProductPipeline, DeclaresEveryParameterTheEngineSets) {
    plat::HMODULE core = plat::LoadLibraryA((kFolder + "/OnxipCore.so").c_str());
    ASSERT_NE(core, nullptr);
// The type comes from the header's declaration and the address from the loaded module, so each
// local has the export's exact signature. decltype does not evaluate its operand, so no link to
// the core is needed.
#define BIND(name) auto name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(core, "Onxip" #name));
    BIND(InitCore) BIND(ShutdownCore) BIND(CreatePipeline) BIND(LoadPipelineSetting) BIND(GetParamNum)
    BIND(SetParamStruct)
#undef BIND
    ASSERT_EQ(InitCore(), ONXIP_OK);
    uint32_t pl = 0;
    ASSERT_EQ(CreatePipeline(&pl), ONXIP_OK);
    ASSERT_EQ(LoadPipelineSetting(pl, "OnxipDefaultScan"), ONXIP_OK);
    for (uint32_t id : kNumbers) {
        OnxipParamNum p{};
        p.size = sizeof p;
        // The unit number is the part of the id above its low 12 bits: 0x22015 belongs to unit
        // 0x22 and 0xFFD001 to unit 0xFFD.
        EXPECT_EQ(GetParamNum(pl, (id >> 12) & 0xFFF, id, &p), ONXIP_OK) << std::hex << id;
        // The record starts zeroed, so a kind above 0 must have been filled in by the call.
        EXPECT_GT(p.kind, 0) << std::hex << id;
    }
    for (const Block& b : kBlocks) {
        // The vector starts zeroed, so apart from the size word the core receives a block of
        // zeros.
        std::vector<uint8_t> block(b.size);
        std::memcpy(block.data(), &b.size, sizeof b.size);
        // Set as the engine sets it: the size word must be the declared size.
        EXPECT_EQ(SetParamStruct(pl, (b.id >> 12) & 0xFFF, b.id, block.data()), ONXIP_OK) << std::hex << b.id;
    }
    // The shutdown runs code of the core, so it has to come before the module is released.
    ShutdownCore();
    plat::FreeLibrary(core);
}

}  // namespace
