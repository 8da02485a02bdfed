// The side-image buffers of the carrier-sheet modes: their DIB size and
// their named mappings.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/CarrierSheetBuffers.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ScanWindow.h"

#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SideImageBuffers, DibSizeByBitsPerPixel) {
    struct Case {
        DWORD pixels, bits, lines, bytes;
    } cases[] = {
        {33, 1, 10, 8 * 10},    // 4 x ceil(33/32)
        {5, 8, 2, 8 * 2},       // 4 x ceil(5/4)
        {9, 4, 3, 8 * 3},       // 4 x ceil(36/32)
        {5, 24, 2, 24 * 2},     // 12 x ceil(5/4)
        {0x10000, 24, 0x10000, 0},  // beyond 32 bits: no buffer
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideImageBufferBytes(c.pixels, c.bits, c.lines), c.bytes) << c.pixels << "/" << c.bits;
}

// Four buffers of the side's window, each a named mapping filled with its
// mark; freeing closes them so the names are free again.
TEST(SideImageBuffers, AllocatedAsNamedMappingsAndFreed) {
    // The window comes from the support library's image computation.
    const std::string savedHelp = ScanctlModule().helpPath;
    ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");  // the library's folder
    ScannerInfo = {0, 0, 0, 1};
    SelectedModelId = 0;
    SelectedDevice[0] = {};
    SelectedDevice[1] = {};
    SelectedDevice[1].modelId = 0xFFFF;
    ASSERT_EQ(BindSupportDll(), 1);
    const ImageSlotParam saved = WorkingParam;
    WorkingParam = {};
    WorkingParam.XResolution = WorkingParam.YResolution = 100;
    WorkingParam.ImageComposition = 5;
    WorkingParam.RegionWidth = 2 * 12000;
    WorkingParam.RegionLength = 18000;
    ReadParamRecord window{};
    ComputeScanWindow(&window, 8);
    ASSERT_GT(window.PixelsPerLine, 0u);

    SideImageBufferList list;
    list.counters[1] = 7;
    ASSERT_EQ(AllocateSideImageBuffers(list, 2), 1);
    ASSERT_EQ(list.buffers.size(), 4u);
    EXPECT_EQ(list.counters[1], 0u);
    const SideImageBuffer& b = *list.buffers[0];
    EXPECT_EQ(b.mappingName.rfind("mfui_B_", 0), 0u);
    EXPECT_LE(b.mappingName.size(), 64u);
    EXPECT_EQ(b.mappedSize,
              SideImageBufferBytes(window.PixelsPerLine, window.BytesPerLine * 8 / window.PixelsPerLine, window.Lines));
    EXPECT_EQ(b.view[0], 2);
    EXPECT_EQ(b.view[b.mappedSize - 1], 2);
    const std::string name = b.mappingName;
    plat::HANDLE opened = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, 0, name.c_str());
    EXPECT_NE(opened, nullptr);
    if (opened) plat::CloseHandle(opened);

    EXPECT_EQ(FreeSideImageBuffers(list), 1);
    EXPECT_TRUE(list.buffers.empty());
    EXPECT_EQ(plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, 0, name.c_str()), nullptr);
    WorkingParam = saved;
    UnbindSupportDll();
    ScanctlModule().helpPath = savedHelp;
}

}  // namespace
