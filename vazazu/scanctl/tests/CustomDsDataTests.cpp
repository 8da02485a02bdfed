// Custom DS data through DS_Entry, with the real support library and the
// simulated scanner: the block an application saved restores the settings,
// and a damaged block is refused without changing any.
#include "platform/base/GlobalMemory.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;

struct Source {
    Source() {
        plat::SetMessageBoxHeadless(true);
        module = plat::LoadLibraryExA(SCANCTL_MODULE, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
        app.Id = 1;
        app.Version.MajorNum = 3;
        std::strcpy(app.ProductName, "Korvane Vondra");
    }
    ~Source() {
        if (module) plat::FreeLibrary(module);
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return entry(&app, dg, dat, msg, data); }
    TW_UINT16 Open() {
        TW_UINT16 info[4] = {0, 0, 0, 1};  // model row 0, first device
        EXPECT_EQ(Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info), TWRC_SUCCESS);
        ds = TW_IDENTITY{};
        ds.Id = 77;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    TW_UINT16 Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds); }

    // The saved block as text; empty when the source refused.
    std::string Get() {
        TW_CUSTOMDSDATA data{};
        if (Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data) != TWRC_SUCCESS) return {};
        std::string text(static_cast<const char*>(plat::GlobalLock(data.hData)), data.InfoLength);
        plat::GlobalUnlock(data.hData);
        plat::GlobalFree(data.hData);
        return text;
    }
    TW_UINT16 Set(const std::string& text) {
        TW_CUSTOMDSDATA data{};
        data.InfoLength = static_cast<TW_UINT32>(text.size());
        data.hData = plat::GlobalAlloc(plat::GHND, text.size());
        std::memcpy(plat::GlobalLock(data.hData), text.data(), text.size());
        plat::GlobalUnlock(data.hData);
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data);
        plat::GlobalFree(data.hData);
        return rc;
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    plat::HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY app{};
    TW_IDENTITY ds{};
};

// The value of the first "key=" line after the given section header.
std::string ValueIn(const std::string& block, const std::string& section, const std::string& key) {
    size_t at = block.find("[" + section + "]\r\n");
    if (at == std::string::npos) return "<no section>";
    at = block.find("\r\n" + key + "=", at);
    if (at == std::string::npos) return "<no key>";
    at += 3 + key.size();
    return block.substr(at, block.find("\r\n", at) - at);
}

std::string WithValue(std::string block, const std::string& key, const std::string& value) {
    const size_t at = block.find("\r\n" + key + "=") + 3 + key.size();
    return block.replace(at, block.find("\r\n", at) - at, value);
}

std::string ScannerName(const std::string& block) { return ValueIn(block, "Common", "ImageScanner"); }

// The block with the key's value in the given section replaced.
std::string WithValueIn(std::string block, const std::string& section, const std::string& key,
                        const std::string& value) {
    const size_t from = block.find("[" + section + "]\r\n");
    const size_t at = block.find("\r\n" + key + "=", from) + 3 + key.size();
    return block.replace(at, block.find("\r\n", at) - at, value);
}

TEST(CustomDsData, SavedBlockRestoresTheSettings) {
    Source s;
    ASSERT_NE(s.entry, nullptr);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS);
    const std::string saved = s.Get();
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("Driver=KVRTW32.DS\r\n"), std::string::npos);
    EXPECT_NE(saved.find("StructureRevision=5.6\r\n"), std::string::npos);
    const std::string name = ScannerName(saved);
    ASSERT_FALSE(name.empty());
    // The model's defaults from the settings reset.
    EXPECT_EQ(ValueIn(saved, name, "Brightness"), "128");

    // Another application's block changes the settings ...
    std::string changed = WithValue(saved, "Brightness", "200");
    changed = WithValue(changed, "JpegQuality", "101");  // out of range: the committed value stays
    EXPECT_EQ(s.Set(changed), TWRC_SUCCESS);
    const std::string after = s.Get();
    EXPECT_EQ(ValueIn(after, name, "Brightness"), "200");
    EXPECT_EQ(ValueIn(after, name, "JpegQuality"), ValueIn(saved, name, "JpegQuality"));

    // ... and the saved one restores them.
    EXPECT_EQ(s.Set(saved), TWRC_SUCCESS);
    EXPECT_EQ(s.Get(), saved);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

// A block another application saved: each key is taken by its own rule, and
// what the source gives back for it afterwards shows what it took. The keys
// of section Common that the settings table keeps per side are found in the
// front section, where the source's own blocks carry them.
TEST(CustomDsData, EveryKeyIsTakenByItsRule) {
    Source s;
    ASSERT_EQ(s.Open(), TWRC_SUCCESS);
    const std::string saved = s.Get();
    const std::string name = ScannerName(saved);
    ASSERT_FALSE(name.empty());
    struct Case {
        std::string section, key, written, taken;
    } const cases[] = {
        {name, "ResolutionMode", "1", "1"},             // a Common key kept per side
        {name, "PredefineReso", "2", "2"},
        {name, "DownloadLut1", "/lut/mine.lut", "/lut/mine.lut"},
        {name, "SpeedPriorityRes", "2", "2"},
        {"Common", "PageEdgeTop", "12", "12"},
        {"Common", "DEndoX", "3", "3"},
        {"Common", "JpegSampleRate", "5", "2"},         // 3 and more: 2
        {"Common", "LongLongPageLength", "30000", "30000"},
        {"Common", "CombineMode", "9", "0"},            // no such carrier-sheet mode: unchanged
        {name, "LongPageWidth", "5", ValueIn(saved, name, "LongPageWidth")},  // below the row: its maximum
        {name, "EndorseDirect", "3", "3"},
        {name, "LutIndex", "3", "0"},                   // no downloadable tone tables: 0
        {name, "CheckOverSkew", "1", "1"},
        {name, "OverUnderCropSize", "65000", "0"},      // above the model's largest: 0
        {name, "BackSide", "1", "0"},                   // the model does not reverse its feeder: 0
        {name, "GammaPattern", "9", ValueIn(saved, name, "GammaPattern")},  // no such pattern: committed
    };
    std::string changed = saved;
    for (const Case& c : cases) changed = WithValueIn(changed, c.section, c.key, c.written);
    ASSERT_EQ(s.Set(changed), TWRC_SUCCESS) << s.Condition();
    const std::string after = s.Get();
    for (const Case& c : cases) {
        const std::string section = c.section == "Common" ? "Common" : name;
        EXPECT_EQ(ValueIn(after, section, c.key), c.taken) << c.key << "=" << c.written;
    }
    // The saved block restores every value.
    ASSERT_EQ(s.Set(saved), TWRC_SUCCESS);
    EXPECT_EQ(s.Get(), saved);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

TEST(CustomDsData, DamagedBlocksAreRefusedWhole) {
    Source s;
    ASSERT_EQ(s.Open(), TWRC_SUCCESS);
    const std::string saved = s.Get();
    const std::string changed = WithValue(saved, "Brightness", "200");
    const std::string blocks[] = {
        changed.substr(0, changed.size() / 2),                       // cut short
        WithValue(changed, "StructureRevision", "5.5"),              // another structure
        WithValue(changed, "Driver", "OTHER.DS"),                    // another driver
        WithValue(changed, "ImageScanner", "SomeOtherScanner"),      // another scanner
        std::string("\0\0\0[CustomFoot]", 15),                       // no head at all
    };
    for (const std::string& block : blocks) {
        EXPECT_EQ(s.Set(block), TWRC_FAILURE);
        EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
        EXPECT_EQ(s.Get(), saved);
    }
    TW_CUSTOMDSDATA empty{};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &empty), TWRC_FAILURE);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

}  // namespace
