// The settings key table, the section readers, the error-list message, the
// commit of the edited settings and the switching of the edited slot.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<const SettingsKeyRow*> Rows() {
    std::vector<const SettingsKeyRow*> rows;
    for (const SettingsKeyRow* row = SettingsKeyTable; row->id != kSettingsTableEnd; ++row) rows.push_back(row);
    return rows;
}

bool IsSlotRow(const SettingsKeyRow& row) {
    return row.target == SettingTarget::Slot || row.target == SettingTarget::SlotEx;
}

// A value for one row, different for every row and for each of two variants.
void WriteValue(const SettingsKeyRow& row, void* field, int index, int variant) {
    const int n = index * 2 + variant + 1;
    switch (row.type) {
    case kSettingReal: {
        const double v = n + 0.25;
        std::memcpy(field, &v, sizeof v);
        return;
    }
    case kSettingText: {
        char text[300];
        std::snprintf(text, sizeof text, "%c%d", variant ? 'b' : 'a', n);
        std::memset(field, 0, row.size);
        std::memcpy(field, text, std::min<size_t>(std::strlen(text), row.size - 1u));
        return;
    }
    default:
        if (row.size == 2) {
            const WORD v = static_cast<WORD>(n);
            std::memcpy(field, &v, 2);
        } else {
            const DWORD v = static_cast<DWORD>(row.type == kSettingInt32 ? 0x10000 + n : n);
            std::memcpy(field, &v, 4);
        }
    }
}

bool SameValue(const SettingsKeyRow& row, const void* a, const void* b) { return std::memcmp(a, b, row.size) == 0; }

void ResetSettings() {
    WorkingParam = {};
    WorkingParamEx = {};
    FrontSideStore = {};
    BackSideStore = {};
    SavedFrontSide = {};
    SavedBackSide = {};
    MultiImageParam.Slot[0] = MultiImageParam.Slot[1] = MultiImageParam.Slot[2] = MultiImageParam.Slot[3] = {};
    CarrierSheetSetA = {};
    CarrierSheetSetB = {};
    CarrierSheetView = 0xFFFF;
    CurrentModelRecord = {};
    SelectedModelId = 0;
    ModuleSettings().EditedSlotIndex = 0;
    ImprinterSettings() = {};
    EndorserSettings()[0] = {};
    SavedImprinterSettings = {};
    SavedEndorserSettings = {};
}

TEST(SettingsKeyTable, RowsAreWellFormed) {
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kSettingsKeyRowCount));
    std::set<std::string> keys;
    std::set<std::string> repeated;
    for (const SettingsKeyRow* row : rows) {
        SCOPED_TRACE(row->key);
        ASSERT_NE(row->key, nullptr);
        EXPECT_NE(row->scope & kScopeFront, 0);
        EXPECT_EQ(row->scope & ~(kScopeCommon | kScopeFront | kScopeBack), 0);
        switch (row->type) {
        case kSettingInt16: EXPECT_TRUE(row->size == 2 || row->size == 4); break;  // wider fields keep the low 16 bits
        case kSettingInt32: EXPECT_EQ(row->size, 4); break;
        case kSettingReal: EXPECT_EQ(row->size, 8); break;
        case kSettingText: EXPECT_GT(row->size, 1); break;
        default: ADD_FAILURE() << "type " << row->type;
        }
        if (!keys.insert(row->key).second) repeated.insert(row->key);
    }
    EXPECT_EQ(repeated, (std::set<std::string>{"AdfDocModeTmp", "RGBCommon", "RealCropSize", "Rotation"}));

    // Text sizes, terminator included.
    struct Text {
        const char* key;
        uint16_t size;
    } texts[] = {{"ImageScanner", 34}, {"DownloadDither1", 256}, {"CropAccParams2", 64}, {"EndorseString", 87},
                 {"CustomName3", 22}, {"PageEdgeTop", 17}, {"DEndoX", 18}, {"DEndoString", 85},
                 {"NotDisplayErrorNumbers", 255}, {"DownloadLut4", 256}};
    for (const Text& t : texts)
        for (const SettingsKeyRow* row : rows)
            if (std::strcmp(row->key, t.key) == 0) {
                EXPECT_EQ(row->size, t.size) << t.key;
            }
}

TEST(SettingsKeyTable, SharedFieldsAndIds) {
    const SettingsKeyRow* defaultFilter = nullptr;
    const SettingsKeyRow* lightSource = nullptr;
    std::vector<const SettingsKeyRow*> rotation, rgb;
    for (const SettingsKeyRow* row : Rows()) {
        if (!std::strcmp(row->key, "DefaultFilter")) defaultFilter = row;
        if (!std::strcmp(row->key, "LightSourceDef")) lightSource = row;
        if (!std::strcmp(row->key, "Rotation")) rotation.push_back(row);
        if (!std::strcmp(row->key, "RGBCommon")) rgb.push_back(row);
    }
    ASSERT_TRUE(defaultFilter && lightSource);
    EXPECT_EQ(SettingsKeyStorage(*defaultFilter), SettingsKeyStorage(*lightSource));
    EXPECT_NE(defaultFilter->id, lightSource->id);
    ASSERT_EQ(rgb.size(), 2u);
    EXPECT_EQ(SettingsKeyStorage(*rgb[0]), SettingsKeyStorage(*rgb[1]));
    ASSERT_EQ(rotation.size(), 2u);
    EXPECT_NE(SettingsKeyStorage(*rotation[0]), SettingsKeyStorage(*rotation[1]));
    EXPECT_EQ(SettingsKeyStorage(*rotation[0]), &WorkingParam.Rotation);
    EXPECT_EQ(SettingsKeyStorage(*rotation[1]), &WorkingParam.RotationAngle);
    EXPECT_EQ(rotation[1]->type, kSettingReal);

    struct Name {
        int32_t id;
        const char* key;
    } names[] = {{18, "Brightness"}, {20, "Contrast"}, {308, "ShadowRed"}, {12, "RegionLeft"}, {61, "Rotation"},
                 {62, "Rotation"},   {237, "LightSourceDef"}, {465, "GammaRedCenti"}, {123, "GammaIndex"},
                 {8, "CustomReso"},  {435, "OutIniErrMsg"}, {999, nullptr}, {5000, nullptr}, {0, nullptr}, {-1, nullptr}};
    for (const Name& n : names) {
        const char* found = FindIdName(n.id);
        if (n.key)
            EXPECT_STREQ(found, n.key) << n.id;
        else
            EXPECT_EQ(found, nullptr) << n.id;
    }
}

// A section buffer as the profile interface gives it.
std::vector<char> Section(std::initializer_list<const char*> entries) {
    std::vector<char> b;
    for (const char* e : entries) b.insert(b.end(), e, e + std::strlen(e) + 1);
    b.push_back('\0');
    return b;
}

TEST(SettingsSectionReaders, KeyValueLookup) {
    const auto s = Section({"ImageScannerName=Wrong", "ImageScanner=KV-S1000", "PAPERSIZE=4", "PaperSize=9",
                            "Threshold= -12abc", "Big=4294967295", "Over=4294967296", "Mixed=12ab", "Empty="});
    char out[64];
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"ImageScanner", "KV-S1000"}, {"papersize", "4"}, {"Missing", "dflt"}, {"Empty", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindIniKeyValue(s.data(), s.size(), c.key, "dflt", out, sizeof out), std::strlen(c.value));
        EXPECT_STREQ(out, c.value) << c.key;
    }
    // Cut to the output's size.
    char small[4];
    EXPECT_EQ(FindIniKeyValue(s.data(), s.size(), "ImageScanner", "", small, sizeof small), 3u);
    EXPECT_STREQ(small, "KV-");
    // No key: the default and 0; no buffer: the default and its length.
    EXPECT_EQ(FindIniKeyValue(s.data(), s.size(), nullptr, "abc", out, sizeof out), 0u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(FindIniKeyValue(nullptr, 0, "ImageScanner", "abc", out, sizeof out), 3u);
    EXPECT_STREQ(out, "abc");

    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), "S", "Threshold", 7), -12);
    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), "S", "Missing", 7), 7);
    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), nullptr, "Threshold", 7), 7);
    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), "S", nullptr, 7), 7);

    struct UInt {
        const char* key;
        uint32_t value;
        int wellFormed;
    } uints[] = {{"Big", 4294967295u, 1}, {"Over", 5, 0}, {"Mixed", 5, 0}, {"Empty", 5, 1},
                 {"Missing", 5, 1},       {"PaperSize", 4, 1}, {"Threshold", 5, 0}};
    for (const UInt& u : uints) {
        int wellFormed = -1;
        EXPECT_EQ(ReadKeyUInt(s.data(), s.size(), "S", u.key, 5, &wellFormed), u.value) << u.key;
        EXPECT_EQ(wellFormed, u.wellFormed) << u.key;
    }
    int wellFormed = -1;
    EXPECT_EQ(ReadKeyUInt(s.data(), s.size(), nullptr, "Big", 5, &wellFormed), 5u);
    EXPECT_EQ(wellFormed, 1);
}

TEST(SettingsSectionReaders, ListCutShortIsNotReadPastItsEnd) {
    // No terminating zeros at all: the readers stop at the buffer's size.
    const std::string text = "A=1";
    std::vector<char> cut(text.begin(), text.end());
    char out[16];
    EXPECT_EQ(FindIniKeyValue(cut.data(), cut.size(), "A", "d", out, sizeof out), 1u);  // the entry ends with the buffer
    EXPECT_STREQ(out, "1");
    EXPECT_EQ(FindIniKeyValue(cut.data(), 2, "A", "d", out, sizeof out), 0u);  // "A=" within the size
    EXPECT_STREQ(out, "");
    EXPECT_EQ(FindIniKeyInt(cut.data(), cut.size(), "S", "B", 3), 3);
    std::vector<char> entry = {'A', '=', '1', '\0'};  // one entry, no empty text after it
    EXPECT_EQ(FindIniKeyInt(entry.data(), entry.size(), "S", "A", 3), 1);
    EXPECT_EQ(FindIniKeyInt(entry.data(), entry.size(), "S", "B", 3), 3);
}

TEST(SettingsSectionReaders, SectionsOfMalformedAndMissingFiles) {
    const std::string folder = plat::test::MakeTempDir("ini");
    const std::string file = plat::JoinPath(folder, "Custom.ini");
    ASSERT_TRUE(plat::test::WriteFile(file, std::string("[KV-S1000]\nno equals sign\n=orphan\nBrightness=12\n"
                                                        "\x01\xff\xfe=\x80\nBrightness=99\nContrast=4") +
                                                "\n[Common]\nOutIniErrMsg=1\n[Cut"));
    const auto s = ReadProfileSection("KV-S1000", file.c_str());
    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), "KV-S1000", "Brightness", 0), 12);  // the first entry wins
    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), "KV-S1000", "Contrast", 0), 4);     // no final line break
    EXPECT_EQ(FindIniKeyInt(s.data(), s.size(), "KV-S1000", "OutIniErrMsg", 7), 7);

    const auto missing = ReadProfileSection("Nope", file.c_str());
    EXPECT_EQ(FindIniKeyInt(missing.data(), missing.size(), "Nope", "Brightness", 7), 7);
    const auto noFile = ReadProfileSection("KV-S1000", plat::JoinPath(folder, "none.ini").c_str());
    EXPECT_EQ(FindIniKeyInt(noFile.data(), noFile.size(), "KV-S1000", "Brightness", 7), 7);

    // A section larger than the first buffer is read whole.
    std::string big = "[Big]\n";
    for (int i = 0; i < 600; ++i) big += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    ASSERT_TRUE(plat::test::WriteFile(file, big));
    const auto b = ReadProfileSection("Big", file.c_str());
    EXPECT_EQ(FindIniKeyInt(b.data(), b.size(), "Big", "Key599", -1), 599);

    int wellFormed = -1;
    ASSERT_TRUE(plat::test::WriteFile(file, "[Common]\nErrMsgShowTime=30x\nGood=300\n"));
    EXPECT_EQ(ReadIniUInt(&wellFormed, 99999, "Common", "ErrMsgShowTime", file.c_str()), 99999u);
    EXPECT_EQ(wellFormed, 0);
    EXPECT_EQ(ReadIniUInt(&wellFormed, 99999, "Common", "Good", file.c_str()), 300u);
    EXPECT_EQ(wellFormed, 1);
    EXPECT_EQ(ReadIniUInt(&wellFormed, 99999, "Common", "Missing", file.c_str()), 99999u);
    EXPECT_EQ(wellFormed, 1);
}

TEST(SettingsRotation, CodesAndAngles) {
    struct Case {
        double angle;
        WORD code;
    } cases[] = {{90, 1},    {-270, 1}, {270, 2}, {-90, 2},  {180, 3},  {-180, 3}, {89.5, 1},
                 {89.4, 0},  {-89.5, 2}, {179.5, 3}, {0.3, 0}, {0, 0},  {360, 0},  {1e300, 0}};
    for (const Case& c : cases) EXPECT_EQ(RotationAngleToCode(c.angle), c.code) << c.angle;
    EXPECT_EQ(RotationCodeToAngle(1), 90.0);
    EXPECT_EQ(RotationCodeToAngle(2), -90.0);
    EXPECT_EQ(RotationCodeToAngle(3), 180.0);
    EXPECT_EQ(RotationCodeToAngle(0), 0.0);
    EXPECT_EQ(RotationCodeToAngle(4), 0.0);
}

TEST(SettingsErrorList, OneBoxPerReplacedValue) {
    plat::SetMessageBoxHeadless(true);
    struct Case {
        WORD outErrorMsg;
        WORD outIniErrMsg;
        std::vector<int32_t> ids;
        int32_t count;
        std::vector<std::string> keys;
    } cases[] = {
        {1, 1, {}, 0, {}},
        {1, 1, {12, -1}, 2, {"RegionLeft"}},
        {1, 1, {12, 19, 5000}, 3, {"RegionLeft", "Threshold", ""}},
        {0, 1, {12}, 1, {}},
        {1, 0, {12}, 1, {}},
    };
    for (const Case& c : cases) {
        plat::ClearShownMessageBoxes();
        WorkingParam.OutErrorMsg = c.outErrorMsg;
        SourceOptions().OutIniErrMsg = c.outIniErrMsg;
        IniErrorList list;
        for (int32_t id : c.ids) ASSERT_TRUE(AppendIniError(list, id));
        list.count = c.count;
        ShowInvalidIniValueMessage(list);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.keys.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, "The initial value contains an invalid value. \nThe standard value is set.(Entry=" +
                                         c.keys[i] + ") (Code: DS31001)");
            EXPECT_EQ(boxes[i].caption, "Drevin IP");
        }
    }
    IniErrorList full;
    for (int i = 0; i < kIniErrorListSize; ++i) ASSERT_TRUE(AppendIniError(full, i));
    EXPECT_FALSE(AppendIniError(full, 1));
    EXPECT_EQ(full.count, kIniErrorListSize);
}

// Every key: set in the working records, committed and switched to the back
// side and back, it is in both side stores, in the last committed settings
// and again in the working records.
TEST(SettingsCommit, EveryKeyRoundTripsThroughCommitAndSlotSwitch) {
    g_SettingsPath = plat::JoinPath(plat::test::MakeTempDir("commit"), "Kvrtw32.ini");
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettingsKeyRow& row = *rows[i];
        SCOPED_TRACE(row.key);
        ResetSettings();
        void* working = SettingsKeyStorage(row);
        WriteValue(row, working, static_cast<int>(i), 0);
        std::vector<BYTE> expected(static_cast<const BYTE*>(working), static_cast<const BYTE*>(working) + row.size);

        ASSERT_EQ(CommitEditedSettings(0, nullptr, nullptr), 1);
        SelectEditedSlot(1);
        SelectEditedSlot(0);
        EXPECT_TRUE(SameValue(row, SettingsKeyStorage(row), expected.data()));
        if (IsSlotRow(row)) {
            EXPECT_TRUE(SameValue(row, SettingsKeyStorageIn(row, FrontSideStore.param, FrontSideStore.ex),
                                  expected.data()));
            EXPECT_TRUE(SameValue(row, SettingsKeyStorageIn(row, BackSideStore.param, BackSideStore.ex),
                                  expected.data()));
            EXPECT_TRUE(SameValue(row, SettingsKeyStorageIn(row, SavedFrontSide.param, SavedFrontSide.ex),
                                  expected.data()));
            EXPECT_TRUE(SameValue(row, SettingsKeyStorageIn(row, SavedBackSide.param, SavedBackSide.ex),
                                  expected.data()));
        }
        if (row.target == SettingTarget::Imprinter) {
            EXPECT_EQ(std::memcmp(&SavedImprinterSettings, &ImprinterSettings(), sizeof SavedImprinterSettings), 0);
        }
        if (row.target == SettingTarget::Endorser) {
            EXPECT_EQ(std::memcmp(&SavedEndorserSettings, &EndorserSettings()[0], sizeof SavedEndorserSettings), 0);
        }
    }
}

TEST(SettingsCommit, ModeTwoLeavesTheLastCommittedSettings) {
    g_SettingsPath = plat::JoinPath(plat::test::MakeTempDir("commit"), "Kvrtw32.ini");
    ResetSettings();
    WorkingParam.Brightness = 77;
    ImprinterSettings().CounterStep = 3;
    CommitEditedSettings(2, nullptr, nullptr);
    EXPECT_EQ(FrontSideStore.param.Brightness, 77);
    EXPECT_EQ(SavedFrontSide.param.Brightness, 0);
    EXPECT_EQ(SavedImprinterSettings.CounterStep, 0);
    CommitEditedSettings(5, nullptr, nullptr);  // bit 2 clear
    EXPECT_EQ(SavedFrontSide.param.Brightness, 77);
    EXPECT_EQ(SavedImprinterSettings.CounterStep, 3);
}

// The control words that decide the commit's path stay fixed while every
// other slot field gets a value per side.
bool IsControlField(const SettingsKeyRow& row) {
    for (const char* key : {"PaperSupply", "DoubleSide", "SetSameDuplex", "CombineMode", "Multistream",
                            "ColorAutoDetect", "ColorDetectLengthEnable", "BackSide"})
        if (!std::strcmp(row.key, key)) return true;
    return false;
}

bool IsPerSideSlotField(const SettingsKeyRow& row) {
    for (const char* key : {"ImageComposition", "HalfTone", "Threshold", "ThresholdMndrs", "ExecMondrelS",
                            "ColorReduce", "ReverseImageForm", "BackGroundCompensate", "BackGroundAuto", "AutoBin",
                            "DropOutColor"})
        if (!std::strcmp(row.key, key)) return true;
    return false;
}

bool IsDownloadName(const SettingsKeyRow& row) {
    return !std::strncmp(row.key, "DownloadDither", 14) || !std::strncmp(row.key, "DownloadGamma", 13);
}

TEST(SettingsCommit, SidesKeepTheirOwnFieldsAcrossSlotSwitches) {
    g_SettingsPath = plat::JoinPath(plat::test::MakeTempDir("commit"), "Kvrtw32.ini");
    ResetSettings();
    CurrentModelRecord.DuplexCapable = 1;
    CurrentModelRecord.SideCount = 2;
    const auto rows = Rows();
    // Front store A, back store B, the working records A.
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettingsKeyRow& row = *rows[i];
        if (!IsSlotRow(row) || IsControlField(row)) continue;
        WriteValue(row, SettingsKeyStorageIn(row, FrontSideStore.param, FrontSideStore.ex), static_cast<int>(i), 0);
        WriteValue(row, SettingsKeyStorageIn(row, BackSideStore.param, BackSideStore.ex), static_cast<int>(i), 1);
    }
    for (ImageSlotParam* p : {&FrontSideStore.param, &BackSideStore.param}) {
        p->PaperSupply = 0;
        p->DoubleSide = 1;
        p->SetSameDuplex = 1;  // the sides keep apart
    }
    WorkingParam = FrontSideStore.param;
    WorkingParamEx = FrontSideStore.ex;
    const ImageSlotPair front = FrontSideStore;
    const ImageSlotPair back = BackSideStore;

    auto check = [&](const char* step, const ImageSlotParam& p, const ImageSlotParamEx& x, auto expectedOf) {
        for (const SettingsKeyRow* row : rows) {
            if (!IsSlotRow(*row) || IsControlField(*row)) continue;
            ImageSlotParam ep = p;
            ImageSlotParamEx ex = x;
            const ImageSlotPair& want = expectedOf(*row);
            EXPECT_TRUE(SameValue(*row, SettingsKeyStorageIn(*row, ep, ex),
                                  SettingsKeyStorageIn(*row, const_cast<ImageSlotParam&>(want.param),
                                                       const_cast<ImageSlotParamEx&>(want.ex))))
                << step << " " << row->key;
        }
    };

    // To the back side: its extension record and per-side fields, the front's
    // download names and shared fields.
    SelectEditedSlot(1);
    EXPECT_EQ(ModuleSettings().EditedSlotIndex, 1);
    check("back", WorkingParam, WorkingParamEx, [&](const SettingsKeyRow& r) -> const ImageSlotPair& {
        if (r.target == SettingTarget::SlotEx) return IsDownloadName(r) ? front : back;
        return IsPerSideSlotField(r) ? back : front;
    });

    // Back to the front side: the working records are the front's again and
    // the back store keeps the back side's own fields.
    SelectEditedSlot(0);
    check("front", WorkingParam, WorkingParamEx, [&](const SettingsKeyRow&) -> const ImageSlotPair& { return front; });
    check("back store", BackSideStore.param, BackSideStore.ex, [&](const SettingsKeyRow& r) -> const ImageSlotPair& {
        if (r.target == SettingTarget::SlotEx) return IsDownloadName(r) ? front : back;
        return IsPerSideSlotField(r) ? back : front;
    });

    // The commit keeps both sides and snapshots them.
    const ImageSlotPair backAfterSwitch = BackSideStore;
    CommitEditedSettings(0, nullptr, nullptr);
    EXPECT_EQ(ModuleSettings().EditedSlotIndex, 0);
    check("committed front", FrontSideStore.param, FrontSideStore.ex,
          [&](const SettingsKeyRow&) -> const ImageSlotPair& { return front; });
    check("committed back", BackSideStore.param, BackSideStore.ex,
          [&](const SettingsKeyRow&) -> const ImageSlotPair& { return backAfterSwitch; });
    check("snapshot front", SavedFrontSide.param, SavedFrontSide.ex,
          [&](const SettingsKeyRow&) -> const ImageSlotPair& { return front; });
    check("snapshot back", SavedBackSide.param, SavedBackSide.ex,
          [&](const SettingsKeyRow&) -> const ImageSlotPair& { return backAfterSwitch; });
}

TEST(SettingsCommit, EditedSlotIsNormalised) {
    g_SettingsPath = plat::JoinPath(plat::test::MakeTempDir("commit"), "Kvrtw32.ini");
    struct Case {
        WORD edited;
        WORD multistream;
        WORD doubleSide;
        WORD after;
    } cases[] = {
        {0xFFFF, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0},  // both sides alike ends on the front
        {1, 0, 1, 1},                                  // the back side stays edited
        {6, 1, 1, 0}, {6, 1, 0, 1}, {4, 1, 0, 0}, {5, 1, 0, 1}, {1, 1, 1, 0}, {3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.edited << " " << c.multistream << " " << c.doubleSide);
        ResetSettings();
        CurrentModelRecord.DuplexCapable = 1;
        WorkingParam.Multistream = c.multistream;
        WorkingParam.DoubleSide = c.doubleSide;
        ModuleSettings().EditedSlotIndex = c.edited;
        CommitEditedSettings(0, nullptr, nullptr);
        EXPECT_EQ(ModuleSettings().EditedSlotIndex, c.after);
    }
}

TEST(SettingsCommit, MultiImageSlotsAndCarrierSheetBackups) {
    ResetSettings();
    WorkingParam.Brightness = 40;
    EXPECT_EQ(StoreEditedSlot(4), 1);
    EXPECT_EQ(MultiImageParam.Slot[1].Brightness, 40);
    EXPECT_EQ(MultiImageParam.Slot[3].Brightness, 0);  // no back-side-only multi-image output
    EXPECT_EQ(StoreEditedSlot(9), 0);

    // Carrier-sheet backups: slot 8 saves the working records into both
    // copies (the carrier-sheet copy keeping its tone) and loads the second,
    // slot 7 saves them again and loads the first.
    CarrierSheetSetA.param.Brightness = 1;
    CarrierSheetSetB.param.Brightness = 2;
    SelectEditedSlot(8);
    EXPECT_EQ(CarrierSheetSetA.param.Brightness, 1);
    EXPECT_EQ(CarrierSheetSetB.param.Brightness, 40);
    EXPECT_EQ(WorkingParam.Brightness, 40);
    EXPECT_EQ(CarrierSheetView, 8);
    SelectEditedSlot(7);
    EXPECT_EQ(WorkingParam.Brightness, CarrierSheetSetA.param.Brightness);
    EXPECT_EQ(CarrierSheetView, 7);
    // Multi-image slots switch nothing outside the carrier-sheet modes.
    WorkingParam.Brightness = 5;
    SelectEditedSlot(3);
    EXPECT_EQ(WorkingParam.Brightness, 5);
}

TEST(SettingsCommit, ReadOnlySettingsFileIsMadeWritable) {
    const std::string file = plat::JoinPath(plat::test::MakeTempDir("commit"), "Kvrtw32.ini");
    ASSERT_TRUE(plat::test::WriteFile(file, "[Common]\nPageCode=0409\n"));
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    ResetSettings();
    g_SettingsPath = file;
    CommitEditedSettings(0, nullptr, nullptr);
    EXPECT_TRUE(plat::WritePrivateProfileStringA("Common", "PageCode", "0411", file.c_str()));
}

}  // namespace
