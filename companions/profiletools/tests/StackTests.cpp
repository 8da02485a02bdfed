// Profiles travel between machines: the real data source of this build's
// installation tree (with scanctl, the support library and the simulated
// scanner) saves profiles under one state root, profexport writes them into
// an archive, profimport brings them into a second state root, and an
// application choosing each profile through the data source manager gets
// the same scan settings on both.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanSetting.h"
#include "companions/profiletools/tests/ToolProcess.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

constexpr uint32_t kNewProfile = 0xFFFFFFFFu;

// The settings compared: what the profiles change and what they keep.
constexpr TW_UINT16 kCompared[] = {ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_PIXELTYPE, ICAP_XRESOLUTION,
                                   ICAP_YRESOLUTION, CAP_DUPLEXENABLED, ICAP_THRESHOLD, ICAP_ROTATION};

std::vector<uint8_t> Fix32(int16_t whole) { return capstest::Bytes().u16(TWTY_FIX32).fix(whole, 0); }
std::vector<uint8_t> One(TW_UINT16 type, uint32_t v) { return capstest::OneValue(type, v); }

// One source object on the simulated scanner, opened through its DS_Entry,
// whose profile store the test drives as the settings window would.
struct SavingSource {
    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;

    void Open() {
        TW_IDENTITY loader{};
        loader.Id = 880;
        const std::string idFile = plat::test::MakeTempDir("ids") + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Profile Tools Model\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        app.Id = 881;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductName, "Profile Saver");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0) << "scanctl was not loaded";
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    }
    ~SavingSource() {
        if (ds) ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
    }
    void Set(TW_UINT16 capId, const std::vector<uint8_t>& record) {
        capstest::AppCap a(capId, TWON_ONEVALUE, record);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap), TWRC_SUCCESS) << capId;
    }
};

// What an application sees of each profile: its name and the current
// containers of the compared settings once it is chosen.
using ProfileView = std::map<std::string, std::vector<std::vector<uint8_t>>>;

void ViewProfiles(ProfileView& view) {
    twtest::App app("Profile Reader");
    ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY src{};
    ASSERT_EQ(app.OpenFirst(src), TWRC_SUCCESS) << "cc " << app.Status();
    struct Close {
        twtest::App& app;
        TW_IDENTITY& src;
        ~Close() {
            app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src);
            app.CloseDsm();
        }
    } close{app, src};
    auto current = [&](TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(app.Dsm(DAT_CAPABILITY, MSG_GETCURRENT, &cap, &src), TWRC_SUCCESS) << capId;
        return capstest::Take(cap.hContainer);
    };
    // The ids of the profiles (after the current setting, id 0).
    TW_CAPABILITY ids{CAP_EXT_SETTINGFILES, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(app.Dsm(DAT_CAPABILITY, MSG_GET, &ids, &src), TWRC_SUCCESS);
    const std::vector<uint8_t> list = capstest::Take(ids.hContainer);
    ASSERT_EQ(ids.ConType, TWON_ENUMERATION);
    uint32_t count = 0;
    std::memcpy(&count, &list[2], 4);
    for (uint32_t i = 1; i < count; ++i) {
        uint32_t id = 0;
        std::memcpy(&id, &list[14 + 4 * i], 4);
        capstest::AppCap select(CAP_EXT_SETTINGFILES, TWON_ONEVALUE, One(TWTY_UINT32, id));
        ASSERT_EQ(app.Dsm(DAT_CAPABILITY, MSG_SET, &select.cap, &src), TWRC_SUCCESS) << id;
        const std::vector<uint8_t> name = current(CAP_EXT_SETTINGFILEDESCRIPTIONS);
        ASSERT_GT(name.size(), 2u);
        const std::string text(reinterpret_cast<const char*>(&name[2]), strnlen(reinterpret_cast<const char*>(&name[2]), name.size() - 2));
        auto& values = view[std::to_string(id) + " " + text];
        for (TW_UINT16 capId : kCompared) values.push_back(current(capId));
    }
}

class ProfileTravel : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        savedId = CTWAINDS_Vondra::m_ScannerID;
        home = plat::test::CurrentStateRoot();
    }
    void TearDown() override {
        CTWAINDS_Vondra::m_ScannerID = savedId;
        ::setenv("KORVANE_ROOT", home.c_str(), 1);
    }
    // Makes a state root of its own current: another machine.
    std::string Machine(const char* name) {
        const std::string root = plat::test::MakeTempDir(name);
        ::setenv("KORVANE_ROOT", root.c_str(), 1);
        return root;
    }
    TW_UINT16 savedId = 0;
    std::string home;
};

}  // namespace

TEST_F(ProfileTravel, ExportedProfilesImportIntoAnotherStateRootWithTheSameSettings) {
    const std::string archive = plat::test::MakeTempDir("carried") + "/profiles.kda";

    Machine("first");
    {
        SavingSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open());
        CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
        ASSERT_NO_FATAL_FAILURE(a.Set(ICAP_BRIGHTNESS, Fix32(-40)));
        ASSERT_NO_FATAL_FAILURE(a.Set(ICAP_PIXELTYPE, One(TWTY_UINT16, TWPT_GRAY)));
        ASSERT_NO_FATAL_FAILURE(a.Set(ICAP_XRESOLUTION, Fix32(200)));
        ASSERT_EQ(store.SaveW(kNewProfile, u"Office", 0), 0u);
        ASSERT_NO_FATAL_FAILURE(a.Set(ICAP_BRIGHTNESS, Fix32(60)));
        ASSERT_NO_FATAL_FAILURE(a.Set(ICAP_CONTRAST, Fix32(-20)));
        ASSERT_NO_FATAL_FAILURE(a.Set(CAP_DUPLEXENABLED, One(TWTY_BOOL, 1)));
        ASSERT_NO_FATAL_FAILURE(a.Set(ICAP_PIXELTYPE, One(TWTY_UINT16, TWPT_BW)));
        ASSERT_EQ(store.SaveW(kNewProfile, u"Fast duplex", 0), 0u);
    }
    ProfileView first;
    ASSERT_NO_FATAL_FAILURE(ViewProfiles(first));
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(first.begin()->first, "1 Office");
    // The two profiles differ, so that a mix-up shows.
    EXPECT_NE(first.begin()->second, first.rbegin()->second);
    ASSERT_EQ(profiletools::test::RunToolProcess("profexport", {"-m", "-c", "Front desk", "-f", archive}), 0);

    // The second machine has used its driver, with no profile of its own.
    Machine("second");
    ProfileView before;
    ASSERT_NO_FATAL_FAILURE(ViewProfiles(before));
    EXPECT_TRUE(before.empty());
    ASSERT_EQ(profiletools::test::RunToolProcess("profimport", {"-m", "-f", archive}), 0);
    ProfileView second;
    ASSERT_NO_FATAL_FAILURE(ViewProfiles(second));
    EXPECT_EQ(second, first);
}
