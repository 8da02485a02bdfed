// The container helpers of the capability classes: item sizes, reading a
// string one value, the bit-depth rebuild, the model function test and the
// largest of a list.
#include <gtest/gtest.h>

#include <cstring>

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "modelsupport/tamorcap/caps/ContainerHelpers.h"
#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"
#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;
using namespace tamorcap;

TEST(ContainerHelpers, ItemSizesOfEveryType) {
    const struct {
        TW_UINT16 type;
        DWORD size;
    } sizes[] = {{TWTY_INT8, 1}, {TWTY_UINT8, 1}, {TWTY_INT16, 2}, {TWTY_UINT16, 2}, {TWTY_BOOL, 2},
                 {TWTY_INT32, 4}, {TWTY_FIX32, 4}, {TWTY_FRAME, 16}, {TWTY_STR32, 34}, {TWTY_STR64, 66},
                 {TWTY_STR128, 130}, {TWTY_STR255, 256}, {13, 4}};
    for (const auto& s : sizes) EXPECT_EQ(TwItemSize(s.type), s.size) << s.type;
}

TEST(ContainerHelpers, StringOneValueIsCutToItsWidth) {
    Cap c(ICAP_HALFTONES);
    // A STR32 one value whose item fills all 34 bytes, without a terminator.
    void* handle = plat::GlobalAlloc(plat::GHND, 2 + 34);
    auto* p = static_cast<BYTE*>(plat::GlobalLock(handle));
    const TW_UINT16 type = TWTY_STR32;
    // A one value container starts with the 16-bit item type and the item follows directly, at
    // offset 2.
    std::memcpy(p, &type, 2);
    std::memset(p + 2, 'x', 34);
    plat::GlobalUnlock(handle);
    c->ConType = TWON_ONEVALUE;
    c->hContainer = handle;
    char out[40];
    // The pattern shows how far the copy goes: the buffer has room for 40 bytes, but the item's 34
    // are the limit.
    std::memset(out, 0x55, sizeof out);
    GetOneValueItem(c.get(), out, sizeof out);
    EXPECT_EQ(std::string(out, 34), std::string(34, 'x'));
    EXPECT_EQ(out[34], 0x55) << "nothing past the item's width";
}

TEST(ContainerHelpers, BitDepthRebuildForEachPixelType) {
    Cap c(ICAP_BITDEPTH);
    // The last two arguments are the current and the default index. The rebuild leaves a single
    // item, so both must become 0, or index 2 would point past the list.
    Enumeration(c, TWTY_UINT16, {1, 4, 8}, 2, 0);
    RebuildBitDepthEnumeration(TWPT_RGB, 8, c.get());
    Answer a = Read(c);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    EXPECT_EQ(a.items, (std::vector<TW_UINT32>{8}));
    EXPECT_EQ(a.current, 0u);
    EXPECT_EQ(a.def, 0u);
    RebuildBitDepthEnumeration(TWPT_GRAY, 1, c.get());  // 1 is no grey depth: unchanged
    EXPECT_EQ(Read(c).items, (std::vector<TW_UINT32>{8}));
    // The 1 is accepted here although the list held only 8, so the rebuild goes by the pixel type
    // and not by the items present.
    RebuildBitDepthEnumeration(TWPT_BW, 1, c.get());
    EXPECT_EQ(Read(c).items, (std::vector<TW_UINT32>{1}));
    RebuildBitDepthEnumeration(7, 1, c.get());  // an unknown pixel type: unchanged
    EXPECT_EQ(Read(c).items, (std::vector<TW_UINT32>{1}));
}

TEST(ContainerHelpers, ModelFunctionsByBitsAndByList) {
    ScannerTableEntry model{};
    model.CapabilityWord1 = 0x00001020;
    EXPECT_EQ(IsModelFunctionSupported(nullptr, 0), 0);
    EXPECT_EQ(IsModelFunctionSupported(&model, 0), 1);  // no bits asked
    EXPECT_EQ(IsModelFunctionSupported(&model, 0x1020), 1);
    // Every requested bit must be present: 0x1020 is there, but bit 0x1 is missing.
    EXPECT_EQ(IsModelFunctionSupported(&model, 0x1021), 0);
    EXPECT_EQ(IsModelFunctionSupported(&model, 0x80000001), 0);  // no list
    static const DWORD empty[] = {0};
    model.ExtendedFunctions = empty;
    EXPECT_EQ(IsModelFunctionSupported(&model, 0x80000001), 0);
    // The first element is the number of functions after it.
    static const DWORD two[] = {2, 0x80000024, 0x80000038};
    model.ExtendedFunctions = two;
    EXPECT_EQ(IsModelFunctionSupported(&model, 0x80000038), 1);
    // The high bit selects the list. The low bits 0x1020 are set in CapabilityWord1, but that word
    // does not count for such a code.
    EXPECT_EQ(IsModelFunctionSupported(&model, 0x80001020), 0);
}

TEST(ContainerHelpers, LargestOfAList) {
    // A search that started from zero would answer 0 for a list of negative values; the result
    // must come from the list itself.
    const double values[] = {-3.0, -1.5};
    EXPECT_EQ(MaxOfDoubles(values, 2), -1.5);
    const double mixed[] = {150, 600, 300};
    EXPECT_EQ(MaxOfDoubles(mixed, 3), 600.0);
    // An empty list and a null pointer both give 0.
    EXPECT_EQ(MaxOfDoubles(values, 0), 0.0);
    EXPECT_EQ(MaxOfDoubles(nullptr, 2), 0.0);
}

}  // namespace
