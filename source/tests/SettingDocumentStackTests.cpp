// Setting documents and profiles of sources opened on the simulated scanner
// through the real scanctl and support library (the scanctl test tree), with
// the dependency rules in force: a document written by one source and
// applied to a second arrives whole; another version falls back to the
// default document the installation puts beside the source; profiles saved
// by one source are
// listed, loaded, made current and deleted by the next, and an application
// lists, describes and selects them through the data source manager.
#include "KorvaneVersion.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanSetting.h"
#include "source/engine/SettingDocument.h"
#include "source/tests/ScannerInfoFile.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Drives two sources one after the other and compares the text of the setting documents they
// write, so that a document or stored profile counts as carried over when both texts are equal
// byte for byte. StackSource picks the scanner through the global DS_Entry declared here, then
// opens its own object through the member of the same name and closes it when it goes out of
// scope. The fixture supplies a temporary folder and restores the static scanner id. The last test
// leaves StackSource after saving its profiles and reads them back through the data source
// manager, decoding the returned containers by hand.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;
// Passed to SaveW in place of an existing id to store a new profile. In these tests the first such
// save is then found under id 1 and the second under id 2.
constexpr uint32_t kNew = 0xFFFFFFFFu;

// One source object on the simulated scanner, opened through its DS_Entry.
struct StackSource {
    // app goes along as the caller with each triplet. src is handed over at the open and again at
    // the close, so both must live as long as ds is open.
    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;

    // The scanner has to be chosen before the source is built and initialised. The fatal
    // assertions return from this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop their own test as well.
    void Open(TW_UINT32 id) {
        // A separate identity for the global DS_Entry call, with an id that none of the sources
        // here uses (they take 761 to 767).
        TW_IDENTITY loader{};
        loader.Id = 760;
        const std::string idFile = plat::test::MakeTempDir("ids") + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        // The record is the fixed structure followed directly by the path of the id file and its
        // closing zero, hence the extra byte.
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        // The leading 0 is the scanner id and is the same 0 that begins the line of the id file.
        // The final 1 says that there is one scanner of this kind.
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        app.Id = id;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        // Each source gets a product name of its own, such as "Setting Stack 761", cut to the size
        // of the field if need be.
        std::snprintf(app.ProductName, sizeof app.ProductName, "Setting Stack %u", static_cast<unsigned>(id));
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0) << "scanctl was not loaded";
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    }
    ~StackSource() {
        // ds is still null when Open stopped before building the source, and then there is nothing
        // to close. The close runs in the destructor body because the members, ds among them, are
        // destroyed after it.
        if (ds) ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
    }
    // The record must begin with its item type, as Fix32 and U16 build it. The return code is
    // passed on unchecked, so that the caller decides whether a refusal matters.
    TW_UINT16 Set(TW_UINT16 capId, const std::vector<uint8_t>& record) {
        capstest::AppCap a(capId, TWON_ONEVALUE, record);
        return ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // The text of the source's document now.
    std::string Document(const std::string& path) {
        int warning = 0;
        // Despite its name the call writes the source's present settings to the path, and the file
        // is then read back. The check is an EXPECT because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_EQ(GetCustomDSDataFromFile(ds.get(), path.c_str(), &warning), 0u) << path;
        return plat::test::ReadFile(path);
    }
};

// The item type followed by the whole part and a zero fraction: Fix32(35) gives the type, then 35,
// then 0, six bytes in all.
std::vector<uint8_t> Fix32(int16_t whole) { return capstest::Bytes().u16(TWTY_FIX32).fix(whole, 0); }
// The type argument decides how the value is stored, not the name of the function: it is also
// called with TWTY_BOOL and TWTY_UINT32.
std::vector<uint8_t> U16(TW_UINT16 type, uint32_t v) { return capstest::OneValue(type, v); }

// The kinds of setting a document holds: container and item type of each capability.
std::map<std::string, int> Kinds(const std::string& path) {
    std::map<std::string, int> kinds;
    plat::xml::XmlDocument x;
    EXPECT_EQ(x.LoadFile(path), plat::xml::XmlStatus::Ok);
    // Takes the direct children of the root in turn. Entries that follow a chgdir element are
    // siblings of the others and are counted as well.
    for (plat::xml::XmlNode e = x.Root().FirstChildElement(); e; e = e.NextSiblingElement()) {
        if (std::string(e.LocalName()) != "capability") continue;
        // A missing or empty element reads as 0, while a text that is not a number makes
        // std::stoul throw and so fails the test.
        auto text = [&](const char* name) {
            plat::xml::XmlNode n = e.FindDescendant(name);
            plat::xml::XmlNode c = n ? n.FirstChild() : plat::xml::XmlNode{};
            return c && c.Value() ? std::stoul(c.Value()) : 0ul;
        };
        const unsigned long con = text("containerType"), type = text("valueType");
        // The container is looked at first, so an array counts as an array whatever it holds, with
        // FIX32 items kept apart. Other containers are sorted by item type alone: container 5 with
        // type 7 is a "fix32". The string test relies on the four string types having consecutive
        // numbers.
        kinds[con == TWON_ARRAY ? (type == TWTY_FIX32 ? "fix32 array" : "integer array")
              : type == TWTY_FIX32 ? "fix32"
              : type == TWTY_FRAME ? "frame"
              : type == TWTY_BOOL  ? "bool"
              : type >= TWTY_STR32 && type <= TWTY_STR255 ? "string"
                                                          : "integer"]++;
    }
    return kinds;
}

class SettingDocumentStack : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        dir = plat::test::MakeTempDir("docs");
        // The scanner id is a static member and outlives the test. It is kept here and put back in
        // TearDown, so that the choice made by Open does not reach tests that run later.
        savedId = CTWAINDS_Vondra::m_ScannerID;
    }
    void TearDown() override { CTWAINDS_Vondra::m_ScannerID = savedId; }
    std::string Path(const char* name) const { return plat::JoinPath(dir, name); }
    // A first source with values of each kind changed from their defaults;
    // its document is written to "a.xml".
    void WriteChangedDocument(TW_UINT32 id, int16_t brightness) {
        // The source lives as long as this call, so it is closed again before the caller opens the
        // second one. What remains of it is the file.
        StackSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open(id));
        ASSERT_EQ(a.Set(ICAP_BRIGHTNESS, Fix32(brightness)), TWRC_SUCCESS);
        ASSERT_EQ(a.Set(ICAP_CONTRAST, Fix32(-20)), TWRC_SUCCESS);
        ASSERT_EQ(a.Set(ICAP_PIXELTYPE, U16(TWTY_UINT16, TWPT_GRAY)), TWRC_SUCCESS);
        ASSERT_EQ(a.Set(CAP_DUPLEXENABLED, U16(TWTY_BOOL, 1)), TWRC_SUCCESS);
        ASSERT_EQ(a.Set(ICAP_XRESOLUTION, Fix32(200)), TWRC_SUCCESS);
        a.Document(Path("a.xml"));
    }
    std::string dir;
    TW_UINT16 savedId = 0;
};

TEST_F(SettingDocumentStack, EverySettingKindRoundTripsToASecondSource) {
    ASSERT_NO_FATAL_FAILURE(WriteChangedDocument(761, 35));
    const std::string written = plat::test::ReadFile(Path("a.xml"));
    // A kind that does not occur is created by operator[] with the count 0, so the check fails and
    // names it.
    for (const char* kind : {"integer", "bool", "fix32", "frame", "string", "integer array"})
        EXPECT_GT(Kinds(Path("a.xml"))[kind], 0) << kind;

    StackSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(762));
    const std::string before = b.Document(Path("b-before.xml"));
    // Without this difference the comparison after the transfer would prove nothing, since the
    // second source could have held the same settings from the start.
    ASSERT_NE(before, written);
    int warning = -1;
    ASSERT_EQ(SetCustomDSDataFromFile(b.ds.get(), Path("a.xml").c_str(), &warning), 0u);
    // The whole text is compared, so a document may hold nothing that depends on the source or
    // application that wrote it, such as the id 761 or 762.
    EXPECT_EQ(b.Document(Path("b-after.xml")), written);
    // The application sees the values of the document.
    TW_CAPABILITY cap{ICAP_BRIGHTNESS, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(b.ds->DS_Entry(&b.app, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
    const std::vector<uint8_t> bytes = capstest::Take(cap.hContainer);
    // In a one-value container the item type takes bytes 0 and 1 and the whole part bytes 2 and 3,
    // low byte first: 35 and 0 give 35 | 0 << 8 = 35.
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 35);
    // Applying the source's own document again changes nothing.
    ASSERT_EQ(SetCustomDSDataFromFile(b.ds.get(), Path("b-after.xml").c_str(), &warning), 0u);
    EXPECT_EQ(b.Document(Path("b-again.xml")), written);
}

TEST_F(SettingDocumentStack, AnotherVersionFallsBackToTheDefaultDocument) {
    ASSERT_NO_FATAL_FAILURE(WriteChangedDocument(763, 30));
    std::string old = plat::test::ReadFile(Path("a.xml"));
    const std::string written = old;
    // Changes the first occurrence of the version. If the document did not hold it, find would
    // return npos and replace would throw, so the test cannot go on with an unchanged version.
    old.replace(old.find(KORVANE_FILE_VERSION), std::strlen(KORVANE_FILE_VERSION), "0.9.0.0");
    ASSERT_TRUE(plat::test::WriteFile(Path("old.xml"), old));

    StackSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(764));
    ASSERT_NE(b.Document(Path("b-before.xml")), written);
    // The installed default document is applied, then the user's document
    // over it.
    int warning = 0;
    ASSERT_EQ(SetCustomDSDataFromFile(b.ds.get(), Path("old.xml").c_str(), &warning), 0u);
    // Compared with the unedited text, not with old.xml: the source writes its own version into
    // the new document, whatever version the applied one had.
    EXPECT_EQ(b.Document(Path("b-after.xml")), written);
}

// A copy of one listed profile that stays valid after the block returned by EnumW is freed. The
// defaulted comparison lets whole lists be checked at once.
struct Listed {
    uint32_t id;
    bool current;
    std::string name;
    bool operator==(const Listed&) const = default;
};
// Lets the test framework print a list that differs in readable form, for example {2 current
// Fast}.
std::ostream& operator<<(std::ostream& os, const Listed& l) {
    return os << "{" << l.id << (l.current ? " current " : " ") << l.name << "}";
}
std::vector<Listed> List(CScanSetting& s) {
    void* block = nullptr;
    // With a null block and a count of 0 to begin with, a failed call that sets neither yields an
    // empty list.
    uint32_t count = 0;
    EXPECT_EQ(s.EnumW(1, &block, &count), 0u);
    std::vector<Listed> out;
    const auto* records = static_cast<const SettingEnumRecord*>(block);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back({records[i].id, records[i].current != 0,
                       plat::Utf16ToUtf8(static_cast<const char16_t*>(records[i].name))});
    // The caller frees the block. The names are reached through pointers in the records, so they
    // are converted to strings of their own before this.
    if (block) plat::GlobalFree(block);
    return out;
}

TEST_F(SettingDocumentStack, ProfilesAcrossTwoSources) {
    std::string office, fast;
    {
        StackSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open(765));
        // The store is given the bare pointer of the source. Being declared after it, it is
        // destroyed first, while the source still exists.
        CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
        ASSERT_EQ(a.Set(ICAP_BRIGHTNESS, Fix32(-40)), TWRC_SUCCESS);
        // Saves what the source holds at this moment. The document written next is the reference
        // for this profile, so no setting may change between the two calls.
        ASSERT_EQ(store.SaveW(kNew, u"Office", 0), 0u);
        office = a.Document(Path("office.xml"));
        ASSERT_EQ(a.Set(ICAP_BRIGHTNESS, Fix32(60)), TWRC_SUCCESS);
        ASSERT_EQ(a.Set(ICAP_PIXELTYPE, U16(TWTY_UINT16, TWPT_GRAY)), TWRC_SUCCESS);
        ASSERT_EQ(store.SaveW(kNew, u"Fast", 0), 0u);
        fast = a.Document(Path("fast.xml"));
        // Marks "Fast" as current, and the mark has to outlast this source: the next one expects
        // it in its list.
        ASSERT_EQ(store.SetCurrentID(2), 0u);
    }
    StackSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(766));
    CScanSetting store(b.ds.get(), TWLG_ENGLISH, 0);
    // Entry 0 stands for the working settings and is listed though the test saved nothing under
    // it. The exact list also requires that no profile was stored before the test.
    EXPECT_EQ(List(store), (std::vector<Listed>{{0, false, "Current Setting"}, {1, false, "Office"}, {2, true, "Fast"}}));
    ASSERT_EQ(store.Load(1), 0u);
    EXPECT_EQ(b.Document(Path("b1.xml")), office);
    uint32_t id = 0;
    ASSERT_EQ(store.GetCurrentID(&id), 0u);
    // Loading a profile makes it the current one too, without a call to SetCurrentID.
    EXPECT_EQ(id, 1u);
    // Profile 2 is made current again on purpose, so that the delete below meets the case of the
    // current profile.
    ASSERT_EQ(store.Load(2), 0u);
    EXPECT_EQ(b.Document(Path("b2.xml")), fast);
    // Deleting the current profile loads the working settings: never saved
    // here, so the installed defaults.
    ASSERT_EQ(store.Delete(2), 0u);
    const std::string afterDelete = b.Document(Path("b3.xml"));
    EXPECT_NE(afterDelete, fast);
    EXPECT_EQ(store.Load(2), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(b.Document(Path("b4.xml")), afterDelete);  // a refused load changes nothing
    // With its profile gone, the current mark has moved to entry 0, and "Office" keeps its id 1.
    EXPECT_EQ(List(store), (std::vector<Listed>{{0, true, "Current Setting"}, {1, false, "Office"}}));
}

// An application's view of the profiles a source saved: CAP_EXT_SETTINGFILES
// lists their ids with the current one selected, CAP_EXT_SETTINGFILEDESCRIPTIONS
// their names, and setting an id loads that profile.
TEST_F(SettingDocumentStack, SavedProfilesAreListedDescribedAndSelectedByAnApplication) {
    {
        StackSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open(767));
        CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
        ASSERT_EQ(a.Set(ICAP_BRIGHTNESS, Fix32(-40)), TWRC_SUCCESS);
        ASSERT_EQ(store.SaveW(kNew, u"Office", 0), 0u);
        ASSERT_EQ(a.Set(ICAP_BRIGHTNESS, Fix32(60)), TWRC_SUCCESS);
        ASSERT_EQ(store.SaveW(kNew, u"Fast", 0), 0u);
        ASSERT_EQ(store.SetCurrentID(2), 0u);
    }
    twtest::UseTestSources();
    twtest::App app("Profile App");
    TW_IDENTITY loader = twtest::App("Loader").id;
    // Chooses scanner 0 before the manager opens a source, as StackSource::Open does for its own
    // object.
    ASSERT_EQ(twtest::SetScannerFromIdFile(&loader, 0), TWRC_SUCCESS);
    ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY src{};
    ASSERT_EQ(app.OpenFirst(src), TWRC_SUCCESS) << "cc " << app.Status();
    // Closes the source and then the manager when the test ends, also when a fatal assertion
    // leaves it early. It is created after the open succeeded, so there is a source to close.
    struct Close {
        twtest::App& app;
        TW_IDENTITY& src;
        ~Close() {
            app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src);
            app.CloseDsm();
        }
    } close{app, src};
    // An enumeration's items (numbers, or strings cut at their zero) and indexes.
    struct Listing {
        std::vector<std::string> items;
        // 99 means that no index was read: a one-value answer leaves both as they are.
        uint32_t current = 99, deflt = 99;
    };
    // Fills out instead of returning a value because fatal assertions need a void function. Both
    // container forms an answer may take here are decoded into the same Listing.
    auto get = [&](TW_UINT16 capId, TW_UINT16 msg, Listing& out) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(app.Dsm(DAT_CAPABILITY, msg, &cap, &src), TWRC_SUCCESS) << "cc " << app.Status();
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        TW_UINT16 type = 0;
        std::memcpy(&type, b.data(), 2);
        // The size of one item in bytes; the string types have fixed fields, such as 34 for
        // TWTY_STR32. Types not named count as 2, so of a FIX32 just the whole part is read.
        const size_t width = type == TWTY_UINT32 ? 4 : type == TWTY_STR32 ? 34 : type == TWTY_STR64 ? 66
                             : type == TWTY_STR128 ? 130 : type == TWTY_STR255 ? 256 : 2;
        auto item = [&](size_t at) {
            // strnlen stops at the end of the field, so a string that fills it without a closing
            // zero does not run into the next item.
            if (width > 4) return std::string(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), width));
            uint32_t v = 0;
            std::memcpy(&v, &b[at], width);
            return std::to_string(v);
        };
        if (cap.ConType == TWON_ONEVALUE) {
            out.items = {item(2)};
            return;
        }
        ASSERT_EQ(cap.ConType, TWON_ENUMERATION);
        uint32_t n = 0;
        // After the two bytes of the type come the item count at 2, the current index at 6, the
        // default index at 10 and the items from 14 on. Three TWTY_UINT32 ids therefore lie at 14,
        // 18 and 22.
        std::memcpy(&n, &b[2], 4);
        std::memcpy(&out.current, &b[6], 4);
        std::memcpy(&out.deflt, &b[10], 4);
        for (uint32_t i = 0; i < n; ++i) out.items.push_back(item(14 + i * width));
    };
    Listing ids, names, one;
    ASSERT_NO_FATAL_FAILURE(get(CAP_EXT_SETTINGFILES, MSG_GET, ids));
    EXPECT_EQ(ids.items, (std::vector<std::string>{"0", "1", "2"}));
    // This is a position in the list, not an id. The two agree here because the ids run 0, 1, 2
    // without a gap.
    EXPECT_EQ(ids.current, 2u);
    EXPECT_EQ(ids.deflt, 0u);
    ASSERT_NO_FATAL_FAILURE(get(CAP_EXT_SETTINGFILEDESCRIPTIONS, MSG_GET, names));
    EXPECT_EQ(names.items, (std::vector<std::string>{"Current Setting", "Office", "Fast"}));
    EXPECT_EQ(names.current, 2u);
    EXPECT_EQ(names.deflt, 0u);

    // Selecting profile 1 loads it: its brightness and its name are current.
    capstest::AppCap select(CAP_EXT_SETTINGFILES, TWON_ONEVALUE, U16(TWTY_UINT32, 1));
    ASSERT_EQ(app.Dsm(DAT_CAPABILITY, MSG_SET, &select.cap, &src), TWRC_SUCCESS) << "cc " << app.Status();
    ASSERT_NO_FATAL_FAILURE(get(ICAP_BRIGHTNESS, MSG_GETCURRENT, one));
    // The whole part is read without a sign, so -40 appears as 65536 - 40 = 65496, and the
    // expected text is made by the same conversion.
    EXPECT_EQ(one.items, (std::vector<std::string>{std::to_string(static_cast<uint16_t>(-40))}));
    ASSERT_NO_FATAL_FAILURE(get(CAP_EXT_SETTINGFILEDESCRIPTIONS, MSG_GETCURRENT, one));
    EXPECT_EQ(one.items, (std::vector<std::string>{"Office"}));
    // An id that is not listed is refused.
    capstest::AppCap unknown(CAP_EXT_SETTINGFILES, TWON_ONEVALUE, U16(TWTY_UINT32, 7));
    EXPECT_EQ(app.Dsm(DAT_CAPABILITY, MSG_SET, &unknown.cap, &src), TWRC_FAILURE);
    TW_STATUS status{};
    // The condition code belongs to the call just before, so it is fetched at once, ahead of the
    // triplets that close the source.
    ASSERT_EQ(app.Dsm(DAT_STATUS, MSG_GET, &status, &src), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_BADVALUE);
}

}  // namespace
