// The JPEG pixel-type rule on the real support library, the compression
// fields of the window records, and the drain read against the simulated
// scanner.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/JpegPixelTypes.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/CompressionWindows.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageDrain.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The current and default entries are indexes into items, not pixel type values, so a test reads
// the type as items[current].
struct Enum {
    TW_UINT32 current = 0, def = 0;
    std::vector<TW_UINT16> items;
};

// Asks the support library for its pixel type list. Without a container, or with one that is not
// an enumeration, items stays empty and both indexes stay 0. The container that comes back is
// unlocked and freed here.
Enum LibraryPixelTypes() {
    Enum out;
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    supportlib::CAP_CapsOperation(MSG_GET, &cap);
    if (!cap.hContainer) return out;
    const auto* e = static_cast<const TW_ENUMERATION*>(plat::GlobalLock(cap.hContainer));
    if (cap.ConType == TWON_ENUMERATION && e) {
        out.current = e->CurrentIndex;
        out.def = e->DefaultIndex;
        // ItemList is declared as bytes, but pixel types are 16-bit items, hence the cast before
        // NumItems of them are copied.
        const auto* items = reinterpret_cast<const TW_UINT16*>(e->ItemList);
        out.items.assign(items, items + e->NumItems);
    }
    plat::GlobalUnlock(cap.hContainer);
    plat::GlobalFree(cap.hContainer);
    return out;
}

// Sets the library's current pixel type through a one-value container, which this function
// allocates and frees itself once the call has returned.
void SetCurrentPixelType(WORD type) {
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE))};
    auto* v = static_cast<TW_ONEVALUE*>(plat::GlobalLock(cap.hContainer));
    v->ItemType = TWTY_UINT16;
    v->Item = type;
    plat::GlobalUnlock(cap.hContainer);
    supportlib::CAP_CapsOperation(MSG_SET, &cap);
    plat::GlobalFree(cap.hContainer);
}

// The real support library bound in this process with the simulated scanner
// of model 0 open.
class RealLibrary : public ::testing::Test {
protected:
    // The model and device are chosen before the library is bound and the scanner opened. A failed
    // ASSERT ends SetUp early, yet TearDown still runs.
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        ASSERT_NE(DeviceHandle, nullptr);
        // Starting from no compression means a later TWCP_JPEG can only come from the function a
        // test calls.
        CapabilityValues().Compression = TWCP_NONE;
    }
    void TearDown() override {
        // The handle is null when opening failed, so it is checked first. The scanner is closed
        // while the library is still bound.
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        ScanctlModule().helpPath = savedHelp_;
    }
    static WORD LibraryCompression() {
        // The start value differs from TWCP_JPEG, so a call that writes nothing cannot pass for
        // JPEG.
        WORD c = 0xFFFF;
        supportlib::CAP_GetSettingData(ICAP_COMPRESSION, &c);
        return c;
    }
    std::string savedHelp_;
};

// After the restriction the list is grey, then colour, so a current type of grey must give index 0
// and colour index 1. The default index has to follow the current one.
TEST_F(RealLibrary, JpegRestrictionLeavesGreyAndColourOnly) {
    const Enum all = LibraryPixelTypes();
    ASSERT_GT(all.items.size(), 2u) << "the model lists more than grey and colour";
    struct Case {
        WORD before;
        TW_UINT32 index;
    } cases[] = {{TWPT_GRAY, 0}, {TWPT_RGB, 1}};
    for (const Case& c : cases) {
        // The previous round cut the list to two entries; the reset brings back the full list
        // before the next type is set. A container it returns is freed here.
        TW_CAPABILITY reset{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
        supportlib::CAP_CapsOperation(MSG_RESET, &reset);
        if (reset.hContainer) plat::GlobalFree(reset.hContainer);
        SetCurrentPixelType(c.before);
        RestrictPixelTypesForJpeg();
        const Enum e = LibraryPixelTypes();
        EXPECT_EQ(e.items, (std::vector<TW_UINT16>{TWPT_GRAY, TWPT_RGB})) << c.before;
        EXPECT_EQ(e.current, c.index) << c.before;
        EXPECT_EQ(e.def, c.index) << c.before;
        EXPECT_EQ(CapabilityValues().Compression, TWCP_JPEG);
        EXPECT_EQ(LibraryCompression(), TWCP_JPEG);
    }
}

TEST_F(RealLibrary, JpegSelectionMovesBlackAndWhiteToColour) {
    SetCurrentPixelType(TWPT_BW);
    // Confirms that black and white really is current, since otherwise the move to colour below
    // would prove nothing.
    ASSERT_EQ(LibraryPixelTypes().items.at(LibraryPixelTypes().current), TWPT_BW);
    SelectPixelTypeForJpeg();
    Enum e = LibraryPixelTypes();
    ASSERT_LT(e.current, e.items.size());
    EXPECT_EQ(e.items[e.current], TWPT_RGB);
    EXPECT_EQ(e.def, e.current);
    EXPECT_EQ(LibraryCompression(), TWCP_JPEG);
    EXPECT_EQ(CapabilityValues().Compression, TWCP_JPEG);
    // Grey stays as it is.
    SetCurrentPixelType(TWPT_GRAY);
    SelectPixelTypeForJpeg();
    e = LibraryPixelTypes();
    EXPECT_EQ(e.items.at(e.current), TWPT_GRAY);
}

TEST_F(RealLibrary, DrainReadsTheModelsDrainLengthAndReportsTheStatus) {
    // Without a scan in progress the library refuses the read; the status is
    // passed on, never turned into success.
    CurrentModelRecord.DrainLength = 12;
    const WORD status = DrainPageData();
    EXPECT_NE(status, 0);
    // The handle is put back after the null check because TearDown closes the scanner through it.
    void* saved = DeviceHandle;
    DeviceHandle = nullptr;
    EXPECT_EQ(DrainPageData(), 0);  // nothing open, nothing read
    DeviceHandle = saved;
}

// The strip reader double that records the drain's request.
DWORD g_asked = 0;
bool g_hadBuffer = false;
// Stands in for the library's read: it notes the request, reports the full length as delivered and
// fills that many bytes, so the caller's buffer must hold the whole length.
WORD RecordRead(void*, DWORD length, void* buffer, DWORD* delivered, int*) {
    g_asked = length;
    g_hadBuffer = buffer != nullptr;
    *delivered = length;
    if (buffer) std::memset(buffer, 0xAB, length);
    return 0;
}

TEST(PageDrain, AsksForExactlyTheDrainLength) {
    // Only the address is used, as a handle that is not null; with a null one DrainPageData
    // returns 0 without reading. RecordRead ignores it.
    int fake = 0;
    void* saved = DeviceHandle;
    DeviceHandle = &fake;
    const ScannerTableEntry model = CurrentModelRecord;
    CurrentModelRecord.DrainLength = 4100;
    ScEntryTable[kEntry_SC_ReadImage].proc = reinterpret_cast<EntryProc>(&RecordRead);
    EXPECT_EQ(DrainPageData(), 0);
    EXPECT_EQ(g_asked, 4100u);
    EXPECT_TRUE(g_hadBuffer);
    ScEntryTable[kEntry_SC_ReadImage].proc = nullptr;
    CurrentModelRecord = model;
    DeviceHandle = saved;
}

// Window records and model state for the compression cases.
class CompressionWindowsTest : public ::testing::Test {
protected:
    // The model record is saved whole and zeroed, so each case starts with no model flags but
    // those it sets.
    void SetUp() override {
        savedModel_ = CurrentModelRecord;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        std::memset(front_, 0, sizeof front_);
        std::memset(back_, 0, sizeof back_);
        // 0x15 leaves the top bit 0x80 clear, the one these cases watch, while its other set bits
        // show whether neighbours survive.
        front_[kWindowReverseImageByte] = back_[kWindowReverseImageByte] = 0x15;  // other bits kept
    }
    void TearDown() override { CurrentModelRecord = savedModel_; }
    ScannerTableEntry savedModel_;
    BYTE front_[kWindowRecordMinBytes + 100];
    BYTE back_[kWindowRecordMinBytes + 100];
};

TEST_F(CompressionWindowsTest, NoCompressionClearsTheFieldsAndKeepsTheParameter) {
    WorkingParam = {};
    FrontSideStore = {};
    BackSideStore = {};
    CurrentModelRecord.ImageFlags = 0x4;
    // One stale 9 goes into the front's type and one into the back's argument; both fields must
    // read 0 in both windows afterwards.
    front_[kWindowCompressionTypeByte] = back_[kWindowCompressionArgByte] = 9;
    // The front byte becomes 0x15 | 0x80 = 0x95 and must return to 0x15.
    front_[kWindowReverseImageByte] |= 0x80;
    DWORD param = 7;
    ApplyCompressionToWindows(&param, front_, back_);
    EXPECT_EQ(param, 7u);
    for (const BYTE* w : {front_, back_}) {
        EXPECT_EQ(w[kWindowReverseImageByte], 0x15);
        EXPECT_EQ(w[kWindowCompressionTypeByte], 0);
        EXPECT_EQ(w[kWindowCompressionArgByte], 0);
    }
}

// The front form is 0 and the back form 1, so only the back byte changes: 0x15 with 0x80 toggled
// is 0x95.
TEST_F(CompressionWindowsTest, DuplexWithDifferentReverseFormsTogglesTheBackBit) {
    WorkingParam = {};
    FrontSideStore = {};
    BackSideStore = {};
    CurrentModelRecord.ImageFlags = 0x4;
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.PaperSupply = 0;
    WorkingParam.DoubleSide = 1;
    FrontSideStore.param.ReverseImageForm = 0;
    BackSideStore.param.ReverseImageForm = 1;
    DWORD param = 0;
    ApplyCompressionToWindows(&param, front_, back_);
    EXPECT_EQ(front_[kWindowReverseImageByte], 0x15);
    EXPECT_EQ(back_[kWindowReverseImageByte], 0x95);
    // Without the model's window flag nothing toggles.
    CurrentModelRecord.ImageFlags = 0;
    // Undoes the first call's toggle, so the second result shows only what happens with ImageFlags
    // at 0.
    back_[kWindowReverseImageByte] = 0x15;
    ApplyCompressionToWindows(&param, front_, back_);
    EXPECT_EQ(back_[kWindowReverseImageByte], 0x15);
}

}  // namespace
