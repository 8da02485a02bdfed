// Vendor DATs and custom DS data of the source through the data source
// manager, with the real scanctl, its support library and the simulated
// scanner below it.
#include "source/tests/StackSession.h"

#include "source/core/DsmMemory.h"
#include "source/core/VendorRecords.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"

#include "source/tests/SimControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

using stacktest::SimControl;

class VendorSession : public stacktest::StackSession {
protected:
    // MSG_SET of DAT_CUSTOMDSDATA with the first length bytes of text in a
    // block of the application, which it still owns afterwards unchanged.
    TW_UINT16 Give(const std::string& text, TW_UINT32 length) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const TW_HANDLE h = capstest::MakeHandle(bytes);
        TW_CUSTOMDSDATA data{length, h};
        const TW_UINT16 rc = Call(DAT_CUSTOMDSDATA, MSG_SET, &data);
        EXPECT_EQ(capstest::HandleBytes(h), bytes);
        _DSM_Free(h);
        return rc;
    }

    // Lists the existing-state and counter blocks in the simulated scanner's
    // vendor inquiry page (byte 43, bits 3 and 4) and opens the source again,
    // so that scanctl reads the page anew.
    void ListCounterBlocks() {
        const std::string ini = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
        ASSERT_TRUE(plat::WritePrivateProfileString("Device0", "VendorPage", "43=0x18", ini.c_str()));
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_), TWRC_SUCCESS);
        opened_ = false;
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
    }
};

// One vendor DAT read through the manager: the bytes the application's
// record holds.
struct VendorRow {
    const char* what;
    TW_UINT16 dat, msg;
    size_t size;
};

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

TEST_F(VendorSession, VendorRecordsComeFromTheDeviceUntouched) {
    ASSERT_NO_FATAL_FAILURE(ListCounterBlocks());
    const VendorRow rows[] = {
        {"extended inquiry", DAT_EXT_INQUIRY2, MSG_GET, 100},
        {"diagnosis", DAT_EXT_DIAGNOSE, MSG_GET, 256},
        {"inquiry", DAT_INQUIRY, MSG_GET, 96},
        {"hardware status", DAT_EXT_HWSTATUS, MSG_GET, sizeof(tagTW_EXT_HWSTATUS)},
        {"hardware status 2", DAT_EXT_HWSTATUS2, MSG_GET, sizeof(tagTW_EXT_HWSTATUS2)},
        {"consumable counters", DAT_EXT_CONSUMABLECOUNTER, MSG_GET, 128},
        {"existing state", DAT_EXT_EXISTINGSTATE, MSG_GET, 64},
        {"current status", DAT_EXT_CURRENTSTATUS, MSG_GET, 128},
    };
    for (const VendorRow& r : rows) {
        SCOPED_TRACE(r.what);
        // Guard bytes after the record show that nothing beyond it is written.
        std::vector<uint8_t> record(r.size + 16, 0xA5);
        ASSERT_EQ(Call(r.dat, r.msg, record.data()), TWRC_SUCCESS) << Status();
        for (size_t i = r.size; i < record.size(); ++i) ASSERT_EQ(record[i], 0xA5) << i;
        if (r.dat == DAT_EXT_INQUIRY2) {
            // The device's vendor inquiry block, the same at every read.
            EXPECT_FALSE(AllZero(record.data(), r.size));
            std::vector<uint8_t> again(r.size, 0);
            ASSERT_EQ(Call(r.dat, r.msg, again.data()), TWRC_SUCCESS);
            EXPECT_TRUE(std::equal(again.begin(), again.end(), record.begin()));
        }
        if (r.dat == DAT_INQUIRY) {
            // The device's standard inquiry data: a scanner of the simulated vendor.
            EXPECT_EQ(record[0], 0x06);
            EXPECT_EQ(std::string(record.begin() + 8, record.begin() + 15), "Korvane");
        }
    }
}

// The consumable counters: refused while the device's inquiry page does not
// list their block, read once it does; the reset goes to the device.
TEST_F(VendorSession, CountersReadAndReset) {
    // Without the bits in the inquiry page the device has no counter block.
    std::vector<uint8_t> room(256, 0);
    EXPECT_EQ(Call(DAT_EXT_CONSUMABLECOUNTER, MSG_GET, room.data()), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    ASSERT_NO_FATAL_FAILURE(ListCounterBlocks());

    ASSERT_EQ(Call(DAT_EXT_CONSUMABLECOUNTER, MSG_GET, room.data()), TWRC_SUCCESS) << Status();
    tagTW_EXT_CONSUMABLECOUNTER before{};
    std::memcpy(&before, room.data(), sizeof before);
    std::vector<uint8_t> existing(64 + 16, 0xA5);
    ASSERT_EQ(Call(DAT_EXT_EXISTINGSTATE, MSG_GET, existing.data()), TWRC_SUCCESS) << Status();
    for (size_t i = 64; i < existing.size(); ++i) ASSERT_EQ(existing[i], 0xA5) << i;

    // The simulated model's record names no counter layout in the settings
    // memory: the support library refuses the reset, the source passes the
    // refusal on and the counters stay as they were.
    tagTW_EXT_RESETCOUNT reset{1, 0, 0, 0, 0, 0};  // the pick roller counter only
    EXPECT_EQ(Call(DAT_EXT_RESETCOUNT, MSG_SET, &reset), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BUMMER);
    ASSERT_EQ(Call(DAT_EXT_CONSUMABLECOUNTER, MSG_GET, room.data()), TWRC_SUCCESS);
    tagTW_EXT_CONSUMABLECOUNTER after{};
    std::memcpy(&after, room.data(), sizeof after);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);

    // An ink counter beyond the imprinters is refused by scanctl.
    tagTW_EXT_RESETCOUNT badInk{0, 0, 0, 4, 0, 0};
    EXPECT_NE(Call(DAT_EXT_RESETCOUNT, MSG_SET, &badInk), TWRC_SUCCESS);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
}

// DAT_EXT_STATUS, DAT_EXT_STATUS2 and DAT_EXT_INTERNALERROR describe the last
// device error the scan engine fetched: zeros while none has happened.
TEST_F(VendorSession, ErrorRecordsBeforeAnyDeviceErrorAreZero) {
    uint8_t status[4] = {9, 9, 9, 9};
    ASSERT_EQ(Call(DAT_EXT_STATUS, MSG_GET, status), TWRC_SUCCESS);
    EXPECT_TRUE(AllZero(status, sizeof status));
    uint8_t status2[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(Call(DAT_EXT_STATUS2, MSG_GET, status2), TWRC_SUCCESS);
    EXPECT_TRUE(AllZero(status2, sizeof status2));
    tagTW_EXT_INTERNALERROR internal{7, 7, {1, 2, 3, 4}};
    ASSERT_EQ(Call(DAT_EXT_INTERNALERROR, MSG_GET, &internal), TWRC_SUCCESS);
    EXPECT_EQ(internal.ErrorCode, 0);
    EXPECT_EQ(internal.ErrorCodeClassic, 0);
    const TW_UINT16 extend[4] = {internal.Extend[0], internal.Extend[1], internal.Extend[2], internal.Extend[3]};
    EXPECT_EQ(extend[0], 1);
    EXPECT_EQ(extend[3], 4);
}

TEST_F(VendorSession, NullRecordsAndWrongMessagesAreRefused) {
    struct Row {
        TW_UINT16 dat, msg, cc;
    };
    const Row rows[] = {
        {DAT_EXT_INQUIRY2, MSG_GET, TWCC_BADVALUE},       {DAT_EXT_HWSTATUS, MSG_GET, TWCC_BADVALUE},
        {DAT_EXT_RESETCOUNT, MSG_SET, TWCC_BADVALUE},     {DAT_EXT_STATUS, MSG_GET, TWCC_BADVALUE},
        {DAT_EXT_INTERNALERROR, MSG_GET, TWCC_BADVALUE},  {DAT_CUSTOMDSDATA, MSG_GET, TWCC_BADVALUE},
        {DAT_CUSTOMDSDATA, MSG_SET, TWCC_BADVALUE},       {DAT_EXT_RESETCOUNT, MSG_GET, TWCC_BADPROTOCOL},
        {DAT_EXT_INQUIRY2, MSG_SET, TWCC_BADPROTOCOL},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dat);
        EXPECT_EQ(Call(r.dat, r.msg, nullptr), TWRC_FAILURE);
        EXPECT_EQ(Status(), r.cc);
    }
}

// ---- custom DS data ----

// The setting document of the source as MSG_GET gives it; the application's
// handle is freed.
std::string TakeDocument(TW_CUSTOMDSDATA& data) {
    // Packed record: the fields are copied before they are used.
    const TW_HANDLE handle = data.hData;
    const TW_UINT32 length = data.InfoLength;
    std::vector<uint8_t> block = capstest::Take(handle);
    EXPECT_GE(block.size(), length);
    return std::string(block.begin(), block.begin() + std::min<size_t>(length, block.size()));
}

TEST_F(VendorSession, CustomDataIsTheSettingDocumentAndAppliesBack) {
    ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, 40), TWRC_SUCCESS);
    TW_CUSTOMDSDATA saved{};
    ASSERT_EQ(Call(DAT_CUSTOMDSDATA, MSG_GET, &saved), TWRC_SUCCESS) << Status();
    const std::string document = TakeDocument(saved);
    const size_t versionEnd = document.find("</version>");
    ASSERT_NE(versionEnd, std::string::npos) << document.substr(0, 200);
    const std::string brightness40 =
        "<capability><name>4353</name><containerType>5</containerType><valueType>7</valueType>"
        "<whole>40</whole><frac>0</frac></capability>";
    EXPECT_NE(document.find(brightness40), std::string::npos);

    // The application gives back the document's head and its brightness.
    const std::string head = document.substr(0, versionEnd + std::strlen("</version>"));
    const std::string part = head + brightness40 + "</Capabilities>";
    ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, -60), TWRC_SUCCESS);
    ASSERT_EQ(Give(part, static_cast<TW_UINT32>(part.size())), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Fix32Whole(ICAP_BRIGHTNESS), 40);

    // Corrupted blocks are refused and change nothing.
    ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, -60), TWRC_SUCCESS);
    struct Corruption {
        const char* what;
        std::string bytes;
        TW_UINT32 length;
        TW_UINT16 cc;  // 0: any failure code
    };
    const Corruption corruptions[] = {
        {"cut in half", part.substr(0, part.size() / 2), static_cast<TW_UINT32>(part.size() / 2), 0},
        {"not a document", "brightness=40", 13, 0},
        {"zero bytes", std::string(64, '\0'), 64, 0},
        {"empty", part, 0, TWCC_BADVALUE},
        {"longer than its block", part, static_cast<TW_UINT32>(part.size() + 100000), TWCC_BADVALUE},
    };
    for (const Corruption& c : corruptions) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Give(c.bytes, c.length), TWRC_FAILURE);
        const TW_UINT16 cc = Status();
        if (c.cc) {
            EXPECT_EQ(cc, c.cc);
        } else {
            EXPECT_NE(cc, TWCC_SUCCESS);
        }
        EXPECT_EQ(Fix32Whole(ICAP_BRIGHTNESS), -60);
    }
    TW_CUSTOMDSDATA noMemory{16, nullptr};
    EXPECT_EQ(Call(DAT_CUSTOMDSDATA, MSG_SET, &noMemory), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    // The temporary files the calls made are gone with them.
    for (const auto& e : std::filesystem::directory_iterator(plat::GetTempPath()))
        EXPECT_NE(e.path().filename().string().rfind("KVI", 0), 0u) << e.path();
}

// The whole document read back restores every setting.
TEST_F(VendorSession, CustomDataReadBackRestoresEverySetting) {
    ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, 40), TWRC_SUCCESS);
    TW_CUSTOMDSDATA saved{};
    ASSERT_EQ(Call(DAT_CUSTOMDSDATA, MSG_GET, &saved), TWRC_SUCCESS) << Status();
    const std::string document = TakeDocument(saved);
    ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, -60), TWRC_SUCCESS);
    ASSERT_EQ(Give(document, static_cast<TW_UINT32>(document.size())), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Fix32Whole(ICAP_BRIGHTNESS), 40);
    TW_CUSTOMDSDATA again{};
    ASSERT_EQ(Call(DAT_CUSTOMDSDATA, MSG_GET, &again), TWRC_SUCCESS);
    EXPECT_EQ(TakeDocument(again), document);
}

// A scanner model of the simulated scanner and the default document the
// installation has for it.
struct ModelDefaults {
    TW_UINT16 row;     // row of the model table
    int simulated;     // Model= of the simulated scanner
    const char* name;  // as the scanner id file names it
    const char* document;
    TW_UINT16 sameScanners = 1;  // the instance: 2 for a second scanner of the model
};
void PrintTo(const ModelDefaults& m, std::ostream* os) {
    *os << m.name;
    if (m.sameScanners != 1) *os << " #" << m.sameScanners;
}

// A session on one model on a state root that has never seen the driver.
class ModelDefaultsSession : public VendorSession, public ::testing::WithParamInterface<ModelDefaults> {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        // As many scanners of the model as the instance needs.
        const std::string model = std::to_string(GetParam().simulated);
        std::string devices = "[Devices]\nCount=" + std::to_string(GetParam().sameScanners) + "\n";
        for (int i = 0; i < GetParam().sameScanners; ++i)
            devices += "[Device" + std::to_string(i) + "]\nModel=" + model + "\nFolder=device" + std::to_string(i) +
                       "\nInternalName=SimScanner-000" + std::to_string(i) + "\nDeviceName=" + GetParam().name +
                       (i ? " #" + std::to_string(i + 1) : "") + "\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"), devices));
        TW_IDENTITY loader = twtest::App("Loader").id;
        ASSERT_EQ(twtest::SetScannerFromIdFile(&loader, GetParam().row, GetParam().name, GetParam().sameScanners),
                  TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
    }
};

// On a state root that has never seen the driver, the default setting
// documents the installation puts beside the source (the model's own where
// it has one) are the working settings until the first are saved, and a
// document of another version of the source is applied over them instead of
// being refused.
TEST_P(ModelDefaultsSession, InstalledDefaultDocumentsServeANewStateRoot) {
    for (const std::string suffix : {"_0409.xml", ".xml"})
        ASSERT_TRUE(std::filesystem::is_regular_file(kModuleDir + "/" + GetParam().document + suffix))
            << GetParam().document << suffix << " is not installed";
    if (GetParam().sameScanners != 1) { ASSERT_NE(std::strstr(src_.ProductName, " #2"), nullptr) << src_.ProductName; }
    const auto document = [&] {
        TW_CUSTOMDSDATA data{};
        EXPECT_EQ(Call(DAT_CUSTOMDSDATA, MSG_GET, &data), TWRC_SUCCESS) << Status();
        return TakeDocument(data);
    };
    const std::string defaults = document();
    // Settings of several kinds changed as an application changes them.
    ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, 40), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(SetFix32(ICAP_CONTRAST, -20), TWRC_SUCCESS);
    // A paper size of the model's other than its default (the items of the
    // enumeration start at byte 14).
    TW_CAPABILITY sizes{ICAP_SUPPORTEDSIZES, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &sizes), TWRC_SUCCESS);
    const std::vector<uint8_t> list = capstest::Take(sizes.hContainer);
    ASSERT_GE(list.size(), 18u);
    const auto item = [&](size_t i) { return static_cast<TW_UINT16>(list[14 + 2 * i] | list[15 + 2 * i] << 8); };
    const TW_UINT16 size = Current(ICAP_SUPPORTEDSIZES) == item(0) ? item(1) : item(0);
    ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, size), TWRC_SUCCESS);
    const std::string changed = document();
    ASSERT_NE(changed, defaults);
    ASSERT_EQ(Fix32Whole(ICAP_BRIGHTNESS), 40);

    // The working settings, never saved: the model's defaults again, as its
    // capabilities give them.
    ASSERT_EQ(SetOne(CAP_EXT_SETTINGFILES, TWTY_UINT32, 0), TWRC_SUCCESS) << Status();
    EXPECT_EQ(document(), defaults);
    for (const TW_UINT16 capId : {ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_PIXELTYPE, ICAP_XRESOLUTION, CAP_FEEDERENABLED,
                                  CAP_DUPLEXENABLED, ICAP_SUPPORTEDSIZES}) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETDEFAULT, &cap) != TWRC_SUCCESS) continue;  // not of this model
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        ASSERT_GE(b.size(), 4u);
        const double expected = b[0] == TWTY_FIX32 ? static_cast<int16_t>(b[2] | b[3] << 8) : b[2] | b[3] << 8;
        EXPECT_EQ(Current(capId), expected) << "capability " << capId;
    }

    // The changed settings as an earlier version of the source wrote them.
    std::string older = changed;
    const size_t version = older.find("<version>");
    const size_t versionEnd = older.find("</version>");
    ASSERT_TRUE(version != std::string::npos && versionEnd != std::string::npos);
    older.replace(version + 9, versionEnd - version - 9, "0.9.0.0");
    ASSERT_EQ(Give(older, static_cast<TW_UINT32>(older.size())), TWRC_SUCCESS) << Status();
    EXPECT_EQ(document(), changed);
}


INSTANTIATE_TEST_SUITE_P(Models, ModelDefaultsSession,
                         ::testing::Values(ModelDefaults{0, 0x24, "SIMSCAN DX100", "KVRVDSTI"},
                                           ModelDefaults{1, 0x25, "SIMSCAN DX110", "KVRVDSTI_DX110"},
                                           ModelDefaults{2, 0x26, "SIMSCAN DX200", "KVRVDSTI_DX200"},
                                           ModelDefaults{3, 0x27, "SIMSCAN DX210", "KVRVDSTI_DX210"},
                                           ModelDefaults{64, 0x40, "SIMSCAN PN100", "KVRVDSTI_PN100"},
                                           ModelDefaults{4, 0x02, "SIMSCAN DV100", "KVRVDSTI_DV100"},
                                           ModelDefaults{16, 0x1D, "SIMSCAN RK100", "KVRVDSTI_RK100"},
                                           ModelDefaults{19, 0x11, "SIMSCAN VM100", "KVRVDSTI_VM100"},
                                           ModelDefaults{22, 0x13, "SIMSCAN GT100", "KVRVDSTI_GT100"},
                                           ModelDefaults{23, 0x18, "SIMSCAN HK100", "KVRVDSTI_HK100"},
                                           ModelDefaults{27, 0x0C, "SIMSCAN JV100", "KVRVDSTI_JV100"},
                                           ModelDefaults{1, 0x25, "SIMSCAN DX110", "KVRVDSTI_DX110", 2}));

// The default document of many languages leaves out the carrier sheet's
// lists, whose defaults follow the user's language; applying it as the
// working settings (no profile 0 saved yet) still brings them back to the
// language's defaults, with the carrier sheet out of use.
TEST_F(VendorSession, DefaultDocumentRestoresTheRegionsDefaults) {
    // Each list set to the first of two values that is not its default.
    struct Changed {
        TW_UINT16 capId;
        TW_UINT16 values[2];
    };
    const Changed changes[] = {{ICAP_EXT_CARRIERSHEETCLIPPINGLIST, {4097, 4098}},
                               {ICAP_EXT_CARRIERSHEETSPREADLIST, {1, 3}}};
    std::vector<double> defaults;
    for (const Changed& c : changes) {
        TW_CAPABILITY cap{c.capId, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETDEFAULT, &cap), TWRC_SUCCESS) << c.capId;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        ASSERT_GE(b.size(), 4u);
        defaults.push_back(b[2] | b[3] << 8);
        ASSERT_EQ(Current(c.capId), defaults.back()) << c.capId;
    }
    const double width = Current(ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH);
    for (size_t i = 0; i < std::size(changes); ++i) {
        const Changed& c = changes[i];
        const TW_UINT16 value = defaults[i] == c.values[0] ? c.values[1] : c.values[0];
        ASSERT_EQ(SetOne(c.capId, TWTY_UINT16, value), TWRC_SUCCESS) << c.capId;
        ASSERT_EQ(Current(c.capId), value) << c.capId;
    }
    // The carrier sheet in use, with the clipping size chosen.
    const TW_UINT16 clipping = static_cast<TW_UINT16>(Current(ICAP_EXT_CARRIERSHEETCLIPPINGLIST));
    ASSERT_EQ(SetOne(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, clipping), TWRC_SUCCESS) << Status();
    ASSERT_EQ(Current(ICAP_EXT_CARRIERSHEETCLIPPINGLIST), clipping);
    ASSERT_EQ(SetOne(CAP_EXT_SETTINGFILES, TWTY_UINT32, 0), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Current(ICAP_EXT_CARRIERSHEET), 0);
    for (size_t i = 0; i < std::size(changes); ++i)
        EXPECT_EQ(Current(changes[i].capId), defaults[i]) << changes[i].capId;
    EXPECT_NEAR(Current(ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH), width, 0.001);
}

// The working settings of a user whose language is the locale's (the
// source's default CAP_LANGUAGE) come from the document of the locale's
// language: the Japanese form for a Japanese locale, the form of many
// languages otherwise. Here the model's registry entry names two forms that
// differ in their brightness.
TEST_F(VendorSession, WorkingSettingsTakeTheFormOfTheLocalesLanguage) {
    ASSERT_EQ(Current(CAP_LANGUAGE), TWLG_USERLOCALE);
    const std::string base = kModuleDir + "/LocaleFormOfVendorTests";
    const auto form = [](int brightness) {
        return "<Capabilities><capability><name>" + std::to_string(ICAP_BRIGHTNESS) +
               "</name><containerType>5</containerType><valueType>7</valueType><whole>" + std::to_string(brightness) +
               "</whole><frac>0</frac></capability></Capabilities>";
    };
    ASSERT_TRUE(plat::test::WriteFile(base + ".xml", form(10)));
    ASSERT_TRUE(plat::test::WriteFile(base + "_0409.xml", form(-10)));
    std::string key = src_.ProductName;
    key = key.substr(0, key.find(" + "));
    const char* files = "Software\\Korvane\\Vondra\\ScanSetting\\DefaultFiles";
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, files, key, "LocaleFormOfVendorTests"),
              plat::ERROR_SUCCESS);
    const char* saved = std::getenv("LC_ALL");
    const std::string kept = saved ? saved : "";
    const std::pair<const char*, int> forms[] = {{"ja_JP.UTF-8", 10}, {"de_DE.UTF-8", -10}, {"en_US.UTF-8", -10}};
    for (const auto& [locale, brightness] : forms) {
        ::setenv("LC_ALL", locale, 1);
        ASSERT_EQ(SetFix32(ICAP_BRIGHTNESS, 0), TWRC_SUCCESS);
        EXPECT_EQ(SetOne(CAP_EXT_SETTINGFILES, TWTY_UINT32, 0), TWRC_SUCCESS) << Status();
        EXPECT_EQ(Fix32Whole(ICAP_BRIGHTNESS), brightness) << locale;
    }
    if (saved)
        ::setenv("LC_ALL", kept.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    std::filesystem::remove(base + ".xml");
    std::filesystem::remove(base + "_0409.xml");
}

// Every other model of the installation opens on a state root that has
// never seen the driver and answers for its settings, here the GT100, whose
// model record carries colour-profile records that the open fills in.
class ModelOpenSession : public ModelDefaultsSession {};

TEST_P(ModelOpenSession, OpensOnANewStateRoot) {
    TW_CAPABILITY caps{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &caps), TWRC_SUCCESS) << Status();
    EXPECT_GT(capstest::Take(caps.hContainer).size(), 8u);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_BW);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_GRAY);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelOpenSession,
                         ::testing::Values(ModelDefaults{4, 0x02, "SIMSCAN DV100", nullptr},
                                           ModelDefaults{16, 0x1D, "SIMSCAN RK100", nullptr},
                                           ModelDefaults{19, 0x11, "SIMSCAN VM100", nullptr},
                                           ModelDefaults{22, 0x13, "SIMSCAN GT100", nullptr},
                                           ModelDefaults{23, 0x18, "SIMSCAN HK100", nullptr},
                                           ModelDefaults{27, 0x0C, "SIMSCAN JV100", nullptr}));

}  // namespace

namespace {

// The states each worker accepts, on an object whose state is moved by hand
// (the transfer states are reached only by a scan).
using VendorStates = stacktest::InProcessSource;

TEST_F(VendorStates, EachWorkerAnswersInItsStates) {
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Row {
        const char* what;
        TW_UINT16 dat, msg;
        DS_State state;
        TW_UINT16 cc;  // TWCC_SUCCESS: accepted
    };
    const Row rows[] = {
        {"extended inquiry while enabled", DAT_EXT_INQUIRY2, MSG_GET, DS_STATE_ENABLED, TWCC_SUCCESS},
        {"extended inquiry while transferring", DAT_EXT_INQUIRY2, MSG_GET, DS_STATE_TRANSFERRING, TWCC_SUCCESS},
        {"status while ready", DAT_EXT_STATUS, MSG_GET, DS_STATE_XFER_READY, TWCC_SUCCESS},
        {"custom data while enabled", DAT_CUSTOMDSDATA, MSG_GET, DS_STATE_ENABLED, TWCC_SEQERROR},
        {"custom data set while enabled", DAT_CUSTOMDSDATA, MSG_SET, DS_STATE_ENABLED, TWCC_SEQERROR},
        {"endorser set while enabled", DAT_EXT_ENDORSER, MSG_SET, DS_STATE_ENABLED, TWCC_SEQERROR},
        {"endorser set 32 while ready", DAT_EXT_ENDORSER32, MSG_SET, DS_STATE_XFER_READY, TWCC_SEQERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        alignas(8) uint8_t record[256] = {};
        ds->m_State = r.state;
        const TW_UINT16 rc = ds->DS_Entry(&app, DG_CONTROL, r.dat, r.msg, record);
        const short cc = CTWAINDS_Vondra::getConditionCode();
        ds->ChangeStatusToOpen();
        EXPECT_EQ(rc, r.cc == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE);
        if (r.cc != TWCC_SUCCESS) {
            EXPECT_EQ(cc, r.cc);
        }
    }
}

}  // namespace
