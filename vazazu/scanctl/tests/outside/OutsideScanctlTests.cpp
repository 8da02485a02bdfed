// scanctl from an installed copy of the tree under an application that is
// not ours: loaded with dlopen by the application's own manager, which gives
// it calloc/free memory with DAT_ENTRYPOINT (a lock that gives back the
// handle itself). Every block scanctl hands over is the application's, and
// the application's blocks it takes are only locked with the application's
// functions: with the blocks counted, none is freed or locked by the wrong
// side and none is left.
#include "source/tests/outside/OutsideManager.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using outside::AppAlloc;
using outside::AppFree;
using outside::AppLock;
using outside::AppUnlock;

const std::string kInstalledScanctl =
    std::string(KORVANE_OUTSIDE_PREFIX) + "/lib/twain/korvane/twain_32/Kvrvondra/scanctl/scanctl.so";

constexpr int kReadyWaitMs = 60000;

uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class OutsideScanctl : public ::testing::Test {
protected:
    void SetUp() override {
        outside::UseCountingMemory(true);
        std::string error;
        ASSERT_TRUE(manager_.Load(kInstalledScanctl, error)) << error;
        ASSERT_TRUE(manager_.Source().SupportedGroups & DF_DS2);
        ASSERT_EQ(manager_.Open(), TWRC_SUCCESS) << Status();
    }
    void TearDown() override {
        EXPECT_EQ(manager_.Close(), TWRC_SUCCESS);
        manager_.Unload();
        const outside::MemoryCounts counts = outside::CountedMemory();
        EXPECT_EQ(counts.wrongSide, 0u) << "a block was freed or locked by the side that did not allocate it";
        EXPECT_EQ(counts.live, 0u) << "blocks of the application's memory were not freed";
        outside::UseCountingMemory(false);
    }
    TW_UINT16 Status() { return manager_.ConditionCode(); }

    TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
        TW_CAPABILITY c{cap, TWON_ONEVALUE, AppAlloc(sizeof(TW_ONEVALUE))};
        auto* one = static_cast<TW_ONEVALUE*>(AppLock(c.hContainer));
        if (!one) return TWRC_FAILURE;
        one->ItemType = type;
        one->Item = value;
        AppUnlock(c.hContainer);
        const TW_UINT16 rc = manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        AppFree(c.hContainer);
        return rc;
    }
    // The one value or the current item of an enumeration, read from the
    // application's block.
    std::optional<uint32_t> Current(TW_UINT16 cap) {
        TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
        if (manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS || !c.hContainer)
            return std::nullopt;
        std::optional<uint32_t> value;
        if (const auto* p = static_cast<const uint8_t*>(AppLock(c.hContainer))) {
            TW_UINT16 type;
            std::memcpy(&type, p, 2);
            uint32_t v = 0;
            const uint32_t width = type == TWTY_UINT16 || type == TWTY_BOOL || type == TWTY_INT16 ? 2 : 4;
            if (c.ConType == TWON_ONEVALUE) std::memcpy(&v, p + 2, width);
            if (c.ConType == TWON_ENUMERATION) std::memcpy(&v, p + 14 + Read32(p + 6) * width, width);
            if (c.ConType == TWON_ONEVALUE || c.ConType == TWON_ENUMERATION) value = v;
            AppUnlock(c.hContainer);
        }
        AppFree(c.hContainer);
        return value;
    }

    void EnableAndWait() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 0;
        const TW_UINT16 rc = manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Status();
        TW_UINT16 msg = MSG_NULL;
        ASSERT_TRUE(manager_.WaitMessage(&msg, kReadyWaitMs));
        ASSERT_EQ(msg, MSG_XFERREADY);
    }

    outside::Manager manager_;
};

// The list of capabilities, the one an application reads first: an array in
// the application's block whose count and items make sense.
TEST_F(OutsideScanctl, HandsOverContainersInTheApplicationsMemory) {
    TW_CAPABILITY c{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &c), TWRC_SUCCESS) << Status();
    ASSERT_EQ(c.ConType, TWON_ARRAY);
    const auto* p = static_cast<const uint8_t*>(AppLock(c.hContainer));
    ASSERT_NE(p, nullptr);
    TW_UINT16 type;
    std::memcpy(&type, p, 2);
    EXPECT_EQ(type, TWTY_UINT16);
    const uint32_t count = Read32(p + 2);
    EXPECT_GT(count, 10u);
    EXPECT_LT(count, 1000u);
    std::vector<TW_UINT16> caps(count < 1000 ? count : 0);
    if (!caps.empty()) std::memcpy(caps.data(), p + 6, caps.size() * 2);
    EXPECT_NE(std::find(caps.begin(), caps.end(), ICAP_PIXELTYPE), caps.end());
    AppUnlock(c.hContainer);
    AppFree(c.hContainer);

    // A value the application sets in its own block reads back.
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Current(ICAP_PIXELTYPE), std::optional<uint32_t>(TWPT_GRAY));

    // The settings as custom data: the application's block, given back.
    TW_CUSTOMDSDATA custom{};
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_SUCCESS) << Status();
    ASSERT_GT(TW_UINT32{custom.InfoLength}, 0u);
    TW_HANDLE settings = custom.hData;
    ASSERT_NE(AppLock(settings), nullptr);
    AppUnlock(settings);
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), TWRC_SUCCESS) << Status();
    AppFree(settings);
}

// A value outside the capability's supported list is refused with
// TWCC_BADVALUE and leaves the current value as it was, for an application
// that sent none of the vendor DATs first.
TEST_F(OutsideScanctl, RefusesAValueOutsideTheSupportedList) {
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, 777), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), std::optional<uint32_t>(TWPT_GRAY));
}

// A native page and a page into a handle of the application's.
TEST_F(OutsideScanctl, TransfersIntoTheApplicationsMemory) {
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 2), TWRC_SUCCESS) << Status();
    ASSERT_NO_FATAL_FAILURE(EnableAndWait());

    TW_IMAGEINFO info{};
    ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
    const auto* header = static_cast<const uint8_t*>(AppLock(dib));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Read32(header), 40u);
    EXPECT_EQ(static_cast<int32_t>(Read32(header + 4)), info.ImageWidth);
    AppUnlock(dib);
    AppFree(dib);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS) << Status();
    ASSERT_NE(pending.Count, 0);

    ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS) << Status();
    const TW_UINT32 size = setup.Preferred ? setup.Preferred : setup.MinBufSize;
    TW_HANDLE strip = AppAlloc(size);
    uint32_t rows = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int n = 0; rc == TWRC_SUCCESS && n < 100000; ++n) {
        TW_IMAGEMEMXFER x{};
        x.Compression = TWON_DONTCARE16;
        x.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
        x.Memory.Length = size;
        x.Memory.TheMem = strip;
        rc = manager_.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
        EXPECT_EQ(TW_HANDLE{x.Memory.TheMem}, strip);
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) rows += x.Rows;
    }
    AppFree(strip);
    ASSERT_EQ(rc, TWRC_XFERDONE) << Status();
    EXPECT_EQ(static_cast<int32_t>(rows), info.ImageLength);
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS) << Status();
    TW_USERINTERFACE ui{};
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
}

// The application's lock failing: the call fails with a condition code and
// nothing crashes.
TEST_F(OutsideScanctl, ALockThatFailsFailsTheCall) {
    TW_CAPABILITY set{ICAP_PIXELTYPE, TWON_ONEVALUE, AppAlloc(sizeof(TW_ONEVALUE))};
    outside::UseFailingLock(true);
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set), TWRC_FAILURE);
    TW_CAPABILITY get{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &get), TWRC_FAILURE);
    EXPECT_EQ(TW_HANDLE{get.hContainer}, nullptr);
    outside::UseFailingLock(false);
    EXPECT_EQ(Status(), TWCC_LOWMEMORY);
    AppFree(set.hContainer);
}

}  // namespace
