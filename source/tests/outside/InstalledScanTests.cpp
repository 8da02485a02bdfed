// The installed tree as a new user meets it: a state root that has never seen
// the driver, the source loaded from an installed copy of the tree by an
// application's own manager (calloc/free memory, standard capabilities
// only), and a scan with barcode detection, blank-page discard and the
// source's default image work (black and white, the document found, cut out
// and straightened); and settings an application kept from an earlier
// version, applied over the default settings documents the installation
// carries. What the installation leaves in the state root the source writes
// itself on its first open.
#include "source/tests/outside/OutsideManager.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace installed_scan_tests {

namespace {

using outside::AppAlloc;
using outside::AppFree;
using outside::AppLock;
using outside::AppUnlock;

const std::string kInstalledSource = std::string(KORVANE_OUTSIDE_PREFIX) + "/lib/twain/korvane/twsource.ds";

constexpr int kReadyWaitMs = 60000;

uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Page {
    int32_t width = 0, height = 0, dpi = 0, bits = 0;
    uint32_t barcodes = 0;
    std::string barcodeText;
};

class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        outside::UseCountingMemory(true);
        std::string error;
        ASSERT_TRUE(manager_.Load(kInstalledSource, error)) << error;
    }
    void TearDown() override {
        manager_.Unload();
        const outside::MemoryCounts counts = outside::CountedMemory();
        EXPECT_EQ(counts.wrongSide, 0u);
        EXPECT_EQ(counts.live, 0u);
        outside::UseCountingMemory(false);
    }
    TW_UINT16 Status() { return manager_.ConditionCode(); }

    // A capability set in a container of the application's.
    TW_UINT16 Set(TW_UINT16 cap, TW_UINT16 conType, const std::vector<uint8_t>& bytes) {
        TW_CAPABILITY c{cap, conType, AppAlloc(static_cast<TW_UINT32>(bytes.size()))};
        void* p = AppLock(c.hContainer);
        if (!p) return TWRC_FAILURE;
        std::memcpy(p, bytes.data(), bytes.size());
        AppUnlock(c.hContainer);
        const TW_UINT16 rc = manager_.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        AppFree(c.hContainer);
        return rc;
    }
    TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, uint32_t value) {
        std::vector<uint8_t> b(6);
        std::memcpy(b.data(), &type, 2);
        std::memcpy(b.data() + 2, &value, 4);
        return Set(cap, TWON_ONEVALUE, b);
    }

    // The next page by native transfer, with its barcodes.
    void Receive(Page& page, int& pending) {
        TW_IMAGEINFO info{};
        ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
        page.dpi = info.XResolution.Whole;
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
        const auto* header = static_cast<const uint8_t*>(AppLock(dib));
        ASSERT_NE(header, nullptr);
        page.width = static_cast<int32_t>(Read32(header + 4));
        page.height = std::abs(static_cast<int32_t>(Read32(header + 8)));
        page.bits = header[14];
        AppUnlock(dib);
        AppFree(dib);

        std::vector<uint8_t> bytes(sizeof(TW_EXTIMAGEINFO) + sizeof(TW_INFO));
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(bytes.data());
        ext->NumInfos = 2;
        ext->Info[0].InfoID = TWEI_BARCODECOUNT;
        ext->Info[1].InfoID = TWEI_BARCODETEXT;
        ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS) << Status();
        if (ext->Info[0].ReturnCode == TWRC_SUCCESS)
            page.barcodes = static_cast<uint32_t>(TW_UINTPTR{ext->Info[0].Item});
        if (ext->Info[1].ReturnCode == TWRC_SUCCESS) {
            auto handle = reinterpret_cast<TW_HANDLE>(TW_UINTPTR{ext->Info[1].Item});
            if (const auto* text = static_cast<const char*>(AppLock(handle))) {
                page.barcodeText.assign(text, strnlen(text, 255));
                AppUnlock(handle);
            }
            AppFree(handle);
        }
        TW_PENDINGXFERS p{};
        ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        pending = static_cast<TW_INT16>(p.Count);
    }

    outside::Manager manager_;
};

TEST_F(InstalledTree, ScansWithBarcodesAndBlankPageDiscardOnAFreshStateRoot) {
    const std::filesystem::path root = plat::test::CurrentStateRoot();
    ASSERT_FALSE(std::filesystem::exists(root / "registry")) << "not a fresh state root";
    // Two sheets in the simulated scanner: a document with a Code 39 symbol
    // and a document with a blank back, both lying at a skew.
    ASSERT_TRUE(plat::test::WriteFile(
        (root / "simscanner/control.ini").string(),
        "[Device0]\nCommands=pages generated 2;sheet barcode KV-63 text size 7 9.5 at 0.75 0.7 skew -2;"
        "sheet text blankback size 7 9.5 at 0.75 0.7 skew 2\n"));

    ASSERT_EQ(manager_.Open(), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<uint32_t>(TWBP_AUTO)), TWRC_SUCCESS)
        << Status();
    ASSERT_EQ(SetOne(ICAP_BARCODEDETECTIONENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    std::vector<uint8_t> priorities(8);
    const TW_UINT16 u16 = TWTY_UINT16, code39 = TWBT_3OF9;
    const TW_UINT32 one = 1;
    std::memcpy(priorities.data(), &u16, 2);
    std::memcpy(priorities.data() + 2, &one, 4);
    std::memcpy(priorities.data() + 6, &code39, 2);
    ASSERT_EQ(Set(ICAP_BARCODESEARCHPRIORITIES, TWON_ARRAY, priorities), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_BARCODEMAXSEARCHPRIORITIES, TWTY_UINT32, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF), TWRC_SUCCESS) << Status();

    TW_USERINTERFACE ui{};
    const TW_UINT16 enabled = manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    ASSERT_TRUE(enabled == TWRC_SUCCESS || enabled == TWRC_CHECKSTATUS) << Status();
    TW_UINT16 msg = MSG_NULL;
    ASSERT_TRUE(manager_.WaitMessage(&msg, kReadyWaitMs));
    ASSERT_EQ(msg, MSG_XFERREADY);
    std::vector<Page> pages;
    for (int pending = 1; pending != 0 && pages.size() < 8;) {
        Page page;
        ASSERT_NO_FATAL_FAILURE(Receive(page, pending));
        pages.push_back(page);
    }
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
    EXPECT_EQ(manager_.Close(), TWRC_SUCCESS);

    // Both sides of the first sheet and the front of the second: its blank
    // back was discarded.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].barcodes, 1u);
    EXPECT_NE(pages[0].barcodeText.find("KV-63"), std::string::npos) << pages[0].barcodeText;
    EXPECT_EQ(pages[2].barcodes, 0u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // Black and white, the document alone, straightened: 7 x 9.5 inches.
        EXPECT_EQ(pages[i].bits, 1);
        ASSERT_GT(pages[i].dpi, 0);
        EXPECT_NEAR(pages[i].width, 7.0 * pages[i].dpi, 0.02 * pages[i].dpi);
        EXPECT_NEAR(pages[i].height, 9.5 * pages[i].dpi, 0.02 * pages[i].dpi);
    }
}

}  // namespace

namespace {

// The settings as custom DS data: the source's setting document.
std::string CustomData(outside::Manager& manager) {
    TW_CUSTOMDSDATA data{};
    if (manager.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data) != TWRC_SUCCESS) return {};
    const TW_HANDLE handle = data.hData;
    const TW_UINT32 length = data.InfoLength;
    std::string text;
    if (const auto* p = static_cast<const char*>(AppLock(handle))) {
        text.assign(p, length);
        AppUnlock(handle);
    }
    AppFree(handle);
    return text;
}

TW_UINT16 GiveCustomData(outside::Manager& manager, const std::string& text) {
    TW_CUSTOMDSDATA data{static_cast<TW_UINT32>(text.size()), AppAlloc(static_cast<TW_UINT32>(text.size()))};
    void* p = AppLock(data.hData);
    if (!p) return TWRC_FAILURE;
    std::memcpy(p, text.data(), text.size());
    AppUnlock(data.hData);
    const TW_UINT16 rc = manager.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data);
    AppFree(data.hData);
    return rc;
}

// Settings an application kept from an earlier version of the driver are
// applied over the default settings documents the installation carries,
// not refused.
TEST_F(InstalledTree, SettingsOfAnEarlierVersionApplyOnAFreshStateRoot) {
    const std::filesystem::path root = plat::test::CurrentStateRoot();
    ASSERT_FALSE(std::filesystem::exists(root / "registry")) << "not a fresh state root";
    const std::filesystem::path folder = std::filesystem::path(kInstalledSource).parent_path() / "twain_32/Kvrvondra";
    for (const char* name : {"KVRVDSTI_0409.xml", "KVRVDSTI.xml"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name << " is not installed";

    ASSERT_EQ(manager_.Open(), TWRC_SUCCESS) << Status();
    std::vector<uint8_t> brightness(6);
    const TW_UINT16 fix32 = TWTY_FIX32;
    std::memcpy(brightness.data(), &fix32, 2);
    brightness[2] = 40;  // 40.0
    ASSERT_EQ(Set(ICAP_BRIGHTNESS, TWON_ONEVALUE, brightness), TWRC_SUCCESS) << Status();
    const std::string kept = CustomData(manager_);
    const size_t version = kept.find("<version>"), versionEnd = kept.find("</version>");
    ASSERT_TRUE(version != std::string::npos && versionEnd != std::string::npos) << kept.substr(0, 200);
    std::string earlier = kept;
    earlier.replace(version + 9, versionEnd - version - 9, "0.9.0.0");

    brightness[2] = static_cast<uint8_t>(-60);
    brightness[3] = 0xFF;
    ASSERT_EQ(Set(ICAP_BRIGHTNESS, TWON_ONEVALUE, brightness), TWRC_SUCCESS) << Status();
    ASSERT_NE(CustomData(manager_), kept);
    EXPECT_EQ(GiveCustomData(manager_, earlier), TWRC_SUCCESS) << Status();
    EXPECT_EQ(CustomData(manager_), kept);
    EXPECT_EQ(manager_.Close(), TWRC_SUCCESS);
}

}  // namespace

}  // namespace installed_scan_tests
