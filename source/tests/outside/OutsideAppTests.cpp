// The installed driver under an application that is not ours: the source is
// loaded from an installed copy of the tree (lib/twain/korvane/twsource.ds)
// by the application's own manager, which gives it calloc/free memory and no
// vendor DAT. The application opens it, negotiates, scans pages by native,
// memory and file transfer and closes it; with the memory functions counting
// blocks, a block freed or locked by the side that did not allocate it fails.
#include "source/tests/outside/OutsideManager.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using outside::AppAlloc;
using outside::AppFree;
using outside::AppLock;
using outside::AppUnlock;

const std::string kInstalledSource = std::string(KORVANE_OUTSIDE_PREFIX) + "/lib/twain/korvane/twsource.ds";

// Within this time the source says a page is ready.
constexpr int kReadyWaitMs = 60000;

uint32_t ItemBytes(TW_UINT16 type) {
    switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    default: return 0;
    }
}

uint32_t ReadItem(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    std::memcpy(&v, p, bytes);
    return v;
}

// A one-value container of the application's own, set and freed.
TW_UINT16 SetOne(outside::Manager& m, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, AppAlloc(sizeof(TW_ONEVALUE))};
    auto* one = static_cast<TW_ONEVALUE*>(AppLock(c.hContainer));
    if (!one) return TWRC_FAILURE;
    one->ItemType = type;
    one->Item = value;
    AppUnlock(c.hContainer);
    const TW_UINT16 rc = m.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    AppFree(c.hContainer);
    return rc;
}

// The items of the source's answer to msg (one value, or an enumeration's
// list with its current item first); empty when refused.
std::vector<uint32_t> Items(outside::Manager& m, TW_UINT16 msg, TW_UINT16 cap) {
    TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
    if (m.Call(DG_CONTROL, DAT_CAPABILITY, msg, &c) != TWRC_SUCCESS || !c.hContainer) return {};
    std::vector<uint32_t> items;
    if (const auto* p = static_cast<const uint8_t*>(AppLock(c.hContainer))) {
        TW_UINT16 type = 0;
        std::memcpy(&type, p, 2);
        const uint32_t width = ItemBytes(type);
        if (c.ConType == TWON_ONEVALUE && width) items.push_back(ReadItem(p + 2, width));
        if (c.ConType == TWON_ENUMERATION && width) {
            const auto* e = reinterpret_cast<const TW_ENUMERATION*>(p);
            if (e->CurrentIndex < e->NumItems) items.push_back(ReadItem(e->ItemList + e->CurrentIndex * width, width));
            for (uint32_t i = 0; i < e->NumItems; ++i) items.push_back(ReadItem(e->ItemList + i * width, width));
        }
        AppUnlock(c.hContainer);
    }
    AppFree(c.hContainer);
    return items;
}

std::optional<uint32_t> Current(outside::Manager& m, TW_UINT16 cap) {
    const std::vector<uint32_t> items = Items(m, MSG_GETCURRENT, cap);
    if (items.empty()) return std::nullopt;
    return items.front();
}

uint32_t Fix32(int16_t whole) {
    TW_FIX32 f{whole, 0};
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof f);
    return v;
}

uint32_t Get32(const uint8_t* p) { return ReadItem(p, 4); }

enum class Memory { Plain, Counting };

class OutsideApplication : public ::testing::TestWithParam<Memory> {
protected:
    void SetUp() override {
        outside::UseCountingMemory(GetParam() == Memory::Counting);
        std::string error;
        ASSERT_TRUE(manager_.Load(kInstalledSource, error)) << error;
    }
    // With the blocks counted, every block of the application's memory was
    // freed by the end, and none was freed or locked by the wrong side.
    void TearDown() override {
        manager_.Unload();
        if (GetParam() == Memory::Counting) {
            const outside::MemoryCounts counts = outside::CountedMemory();
            EXPECT_EQ(counts.wrongSide, 0u) << "a block was freed or locked by the side that did not allocate it";
            EXPECT_EQ(counts.live, 0u) << "blocks of the application's memory were not freed";
            EXPECT_GT(counts.allocated, 0u);
        }
        outside::UseCountingMemory(false);
    }

    TW_UINT16 Status() { return manager_.ConditionCode(); }

    // Enables the source without its window and waits for its first page.
    void EnableAndWait() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 0;
        const TW_UINT16 rc = manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Status();
        TW_UINT16 msg = MSG_NULL;
        ASSERT_TRUE(manager_.WaitMessage(&msg, kReadyWaitMs));
        ASSERT_EQ(msg, MSG_XFERREADY);
    }
    void Disable() {
        TW_USERINTERFACE ui{};
        EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
    }

    // Extended image information as applications ask for it: the camera
    // comes in a handle the application frees with its own function.
    void ReadExtImageInfo() {
        std::vector<uint8_t> bytes(sizeof(TW_EXTIMAGEINFO) + sizeof(TW_INFO));
        auto* record = reinterpret_cast<TW_EXTIMAGEINFO*>(bytes.data());
        record->NumInfos = 2;
        record->Info[0].InfoID = TWEI_DOCUMENTNUMBER;
        record->Info[1].InfoID = TWEI_CAMERA;
        ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, record), TWRC_SUCCESS) << Status();
        EXPECT_EQ(record->Info[0].ReturnCode, TWRC_SUCCESS);
        const TW_INFO& camera = record->Info[1];
        ASSERT_EQ(camera.ReturnCode, TWRC_SUCCESS);
        auto handle = reinterpret_cast<TW_HANDLE>(TW_UINTPTR{camera.Item});  // a packed field, read by value
        ASSERT_NE(handle, nullptr);
        const auto* text = static_cast<const char*>(AppLock(handle));
        EXPECT_NE(text, nullptr);
        AppUnlock(handle);
        AppFree(handle);
    }

    // One page by native transfer: a DIB in a handle of the application's.
    void NativePage(const TW_IMAGEINFO& info) {
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
        ASSERT_NE(dib, nullptr);
        const auto* header = static_cast<const uint8_t*>(AppLock(dib));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(Get32(header), 40u);
        EXPECT_EQ(static_cast<int32_t>(Get32(header + 4)), info.ImageWidth);
        EXPECT_EQ(std::abs(static_cast<int32_t>(Get32(header + 8))), info.ImageLength);
        EXPECT_EQ(header[14], info.BitsPerPixel);
        AppUnlock(dib);
        AppFree(dib);
    }

    // One page by memory transfer, in strips of the application's buffer: a
    // plain pointer, or a handle the source locks with the application's lock.
    void MemoryPage(const TW_IMAGEINFO& info, bool byHandle) {
        TW_SETUPMEMXFER setup{};
        ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS) << Status();
        const TW_UINT32 size = setup.Preferred ? setup.Preferred : setup.MinBufSize;
        ASSERT_GT(size, 0u);
        TW_HANDLE handle = byHandle ? AppAlloc(size) : nullptr;
        std::vector<uint8_t> buffer(byHandle ? 0 : size);
        uint32_t rows = 0, bytesPerRow = 0;
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int strips = 0; rc == TWRC_SUCCESS && strips < 100000; ++strips) {
            TW_IMAGEMEMXFER x{};
            x.Compression = TWON_DONTCARE16;
            x.Memory.Flags = TWMF_APPOWNS | (byHandle ? TWMF_HANDLE : TWMF_POINTER);
            x.Memory.Length = size;
            x.Memory.TheMem = byHandle ? handle : buffer.data();
            rc = manager_.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            const TW_UINT32 written = x.BytesWritten;  // packed fields are read by value
            EXPECT_LE(written, size);
            rows += x.Rows;
            bytesPerRow = x.BytesPerRow;
        }
        if (handle) AppFree(handle);
        ASSERT_EQ(rc, TWRC_XFERDONE) << Status();
        EXPECT_EQ(static_cast<int32_t>(rows), info.ImageLength);
        EXPECT_GE(bytesPerRow, (static_cast<uint32_t>(info.ImageWidth) * info.BitsPerPixel + 7) / 8);
    }

    // One page by file transfer: the source writes the BMP file itself.
    void FilePage(const TW_IMAGEINFO& info, const std::string& path) {
        TW_SETUPFILEXFER setup{};
        ASSERT_LT(path.size(), sizeof setup.FileName);
        std::memcpy(setup.FileName, path.c_str(), path.size() + 1);
        setup.Format = TWFF_BMP;
        ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS) << Status();
        ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << Status();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> head(26);
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(head.data()), head.size()));
        EXPECT_EQ(head[0], 'B');
        EXPECT_EQ(head[1], 'M');
        EXPECT_EQ(static_cast<int32_t>(Get32(head.data() + 18)), info.ImageWidth);
        const auto stride = (static_cast<uint64_t>(info.ImageWidth) * info.BitsPerPixel + 31) / 32 * 4;
        EXPECT_GE(std::filesystem::file_size(path), stride * static_cast<uint64_t>(info.ImageLength));
    }

    // Scans a batch of `pages` sheets by the transfer mechanism in force.
    void ScanBatch(TW_UINT16 mech, int pages) {
        ASSERT_EQ(SetOne(manager_, ICAP_XFERMECH, TWTY_UINT16, mech), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(manager_, CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT32>(pages)), TWRC_SUCCESS);
        ASSERT_NO_FATAL_FAILURE(EnableAndWait());
        const std::string folder = plat::test::MakeTempDir("outside");
        int done = 0;
        for (;;) {
            TW_IMAGEINFO info{};
            ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            EXPECT_EQ(info.BitsPerPixel, 8);
            EXPECT_GT(info.ImageWidth, 700);
            if (mech == TWSX_NATIVE) { ASSERT_NO_FATAL_FAILURE(NativePage(info)); }
            if (mech == TWSX_MEMORY) { ASSERT_NO_FATAL_FAILURE(MemoryPage(info, done % 2 == 1)); }
            if (mech == TWSX_FILE) {
                ASSERT_NO_FATAL_FAILURE(FilePage(info, folder + "/page" + std::to_string(done) + ".bmp"));
            }
            ASSERT_NO_FATAL_FAILURE(ReadExtImageInfo());  // state 7: after the transfer
            ++done;
            TW_PENDINGXFERS pending{};
            ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS) << Status();
            if (pending.Count == 0) break;
            ASSERT_LT(done, pages) << "more pages than asked for";
        }
        EXPECT_EQ(done, pages);
        // After its last page the source may ask to be closed; disabling it
        // is the answer.
        for (TW_UINT16 msg = MSG_NULL; manager_.WaitMessage(&msg, 0);) EXPECT_EQ(msg, MSG_CLOSEDSREQ);
        Disable();
    }

    outside::Manager manager_;
};

TEST_P(OutsideApplication, OpensNegotiatesScansByEveryTransferAndCloses) {
    EXPECT_TRUE(manager_.Source().SupportedGroups & DF_DS2);
    ASSERT_EQ(manager_.Open(), TWRC_SUCCESS) << Status();

    // Negotiation: a list, sets, and the values read back.
    const std::vector<uint32_t> pixelTypes = Items(manager_, MSG_GET, ICAP_PIXELTYPE);
    ASSERT_GT(pixelTypes.size(), 1u);
    EXPECT_NE(std::find(pixelTypes.begin() + 1, pixelTypes.end(), TWPT_GRAY), pixelTypes.end());
    ASSERT_EQ(SetOne(manager_, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(manager_, ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4), TWRC_SUCCESS) << Status();
    for (TW_UINT16 cap : {ICAP_XRESOLUTION, ICAP_YRESOLUTION})
        ASSERT_EQ(SetOne(manager_, cap, TWTY_FIX32, Fix32(100)), TWRC_SUCCESS) << Status();
    // Image work this build does not do stays off.
    for (TW_UINT16 cap : {ICAP_AUTOMATICBORDERDETECTION, ICAP_AUTOBRIGHT})
        ASSERT_EQ(SetOne(manager_, cap, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Current(manager_, ICAP_PIXELTYPE), std::optional<uint32_t>(TWPT_GRAY));
    EXPECT_EQ(Current(manager_, ICAP_XRESOLUTION), std::optional<uint32_t>(Fix32(100)));
    EXPECT_EQ(Current(manager_, ICAP_SUPPORTEDSIZES), std::optional<uint32_t>(TWSS_A4));

    // The settings as custom data: a block of the application's, given back.
    TW_CUSTOMDSDATA custom{};
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_SUCCESS) << Status();
    ASSERT_GT(TW_UINT32{custom.InfoLength}, 0u);
    TW_HANDLE settings = custom.hData;
    EXPECT_NE(AppLock(settings), nullptr);
    AppUnlock(settings);
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), TWRC_SUCCESS) << Status();
    AppFree(settings);

    ASSERT_NO_FATAL_FAILURE(ScanBatch(TWSX_NATIVE, 2));
    ASSERT_NO_FATAL_FAILURE(ScanBatch(TWSX_MEMORY, 2));
    ASSERT_NO_FATAL_FAILURE(ScanBatch(TWSX_FILE, 2));

    EXPECT_EQ(manager_.Close(), TWRC_SUCCESS);
}

// Memory the application's lock cannot give: each call that needs it fails
// with a condition code, nothing crashes, and the source opens and closes
// again once the memory is there.
TEST_P(OutsideApplication, ALockThatFailsFailsTheCallNeverCrashes) {
    outside::UseFailingLock(true);
    ASSERT_EQ(manager_.Open(), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_LOWMEMORY);
    outside::UseFailingLock(false);
    ASSERT_EQ(manager_.Open(), TWRC_SUCCESS) << Status();

    outside::UseFailingLock(true);
    TW_CAPABILITY c{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_LOWMEMORY);
    EXPECT_EQ(TW_HANDLE{c.hContainer}, nullptr);
    TW_CAPABILITY set{ICAP_PIXELTYPE, TWON_ONEVALUE, AppAlloc(sizeof(TW_ONEVALUE))};
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set), TWRC_FAILURE);
    EXPECT_NE(Status(), TWCC_SUCCESS);
    AppFree(set.hContainer);
    outside::UseFailingLock(false);

    EXPECT_EQ(Current(manager_, ICAP_PIXELTYPE), std::optional<uint32_t>(TWPT_BW));
    EXPECT_EQ(manager_.Close(), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Memory, OutsideApplication, ::testing::Values(Memory::Plain, Memory::Counting),
                         [](const ::testing::TestParamInfo<Memory>& p) {
                             return p.param == Memory::Plain ? "CallocFree" : "CountingBlocks";
                         });

}  // namespace
