// Setting documents of a source opened through DS_Entry against the scanctl
// double: the document the source writes, read back and applied to a second
// source; version mismatches falling back to the default document; and
// malformed or hostile documents, which are refused without a change.
#include "KorvaneVersion.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/tests/SettingTestSource.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/SettingDocument.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using settingtest::OpenSource;

// Exports the settings of an open source to an XML document, imports documents into a source, and
// judges the result by exporting again and comparing texts. ReadDoc turns a document into
// structures, and ExpectedTexts builds the same texts from the source's own capability answers, so
// the two maps can be compared directly. The fixture keeps the documents in a temporary folder,
// but the scanner id file and the default document must lie in the folder named here, which the
// tests share. They are therefore written and removed for each test, and two tests must not use
// that folder at once.
const std::string kModuleDir = TWSOURCE_TEST_DIR;

class SettingDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        // The id file has to be there before a test opens its source. Its line holds the scanner
        // id 12 and the name "Alpha".
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n";
        dir = plat::test::MakeTempDir("docs");
    }
    void TearDown() override {
        // These files lie beside the source, not in the temporary folder. A default document left
        // behind would let the wrong-version case of another test succeed where it must fail.
        // Removing a file that does not exist does no harm.
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id", "KVRVDSTI_0409.xml"})
            std::remove((kModuleDir + "/" + f).c_str());
    }
    std::string Path(const char* name) const { return plat::JoinPath(dir, name); }
    std::string dir;
};

// The elements of a document: name and the texts below each `capability`.
struct DocCapability {
    // The three numbers are also kept as texts in the map under "name", "containerType" and
    // "valueType", since ReadDoc collects each child element there.
    uint32_t id = 0, conType = 0, itemType = 0;
    std::map<std::string, std::string> texts;  // "value", "whole", "top\\whole", ...
};
struct Doc {
    std::string version, scanner;
    std::vector<DocCapability> common;  // before the first chgdir
    // The chgdir texts in the order of the document, so that a test can check the sequence of
    // sections as well as their names.
    std::vector<std::string> directories;
    size_t capabilities = 0;
};

std::string TextOf(plat::xml::XmlNode n) {
    // A missing element, one without a child and one whose child has no value all give an empty
    // text, so callers need no check of their own.
    plat::xml::XmlNode c = n ? n.FirstChild() : plat::xml::XmlNode{};
    return c && c.Value() ? c.Value() : "";
}

Doc ReadDoc(const std::string& path) {
    Doc d;
    plat::xml::XmlDocument x;
    EXPECT_EQ(x.LoadFile(path), plat::xml::XmlStatus::Ok) << path;
    // Turns true at the first chgdir and stays so. Capabilities after that belong to a camera side
    // or sheet, and the plain query in ExpectedTexts is compared with the common block alone.
    bool section = false;
    for (plat::xml::XmlNode e = x.Root().FirstChildElement(); e; e = e.NextSiblingElement()) {
        const std::string name = e.LocalName();
        if (name == "version") d.version = TextOf(e);
        if (name == "scanner") d.scanner = TextOf(e);
        if (name == "chgdir") {
            section = true;
            d.directories.push_back(TextOf(e));
        }
        if (name != "capability") continue;
        ++d.capabilities;
        if (section) continue;
        DocCapability c;
        // std::stoul throws on an empty text, so an entry that lacks its id, container type or
        // value type fails the test here.
        c.id = std::stoul(TextOf(e.FindDescendant("name")));
        c.conType = std::stoul(TextOf(e.FindDescendant("containerType")));
        c.itemType = std::stoul(TextOf(e.FindDescendant("valueType")));
        for (plat::xml::XmlNode v = e.FirstChildElement(); v; v = v.NextSiblingElement()) {
            // A child with elements of its own, such as an edge of a frame, is flattened one
            // level: whole below top is stored under "top\\whole". A child with plain text keeps
            // its own name.
            if (v.FirstChildElement()) {
                for (plat::xml::XmlNode w = v.FirstChildElement(); w; w = w.NextSiblingElement())
                    c.texts[v.LocalName() + "\\" + w.LocalName()] = TextOf(w);
            } else {
                c.texts[v.LocalName()] = TextOf(v);
            }
        }
        d.common.push_back(c);
    }
    return d;
}

// Reads the low byte first, so the bytes 40 and 0 give 40. The index is not checked: at + 1 must
// lie within the answer.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
// Joins two words, the lower one first. The cast comes before the shift so that the upper word is
// moved as an unsigned value.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

// The texts a document must hold for a capability, from the source's own
// answer (MSG_GET for arrays, frames and FIX32 values, else MSG_GETCURRENT,
// as the settings GUI asks).
std::map<std::string, std::string> ExpectedTexts(CTWAINDS_Vondra* ds, const DocCapability& c) {
    std::map<std::string, std::string> t;
    // The message used decides which container comes back, and with it where the value lies. The
    // offsets below depend on this choice.
    const bool full = c.conType == TWON_ARRAY || c.itemType == TWTY_FIX32 || c.itemType == TWTY_FRAME;
    TW_CAPABILITY cap{static_cast<TW_UINT16>(c.id), TWON_DONTCARE16, nullptr};
    // A refused query returns an empty map. That can't equal the texts of an entry from the
    // document, which hold at least its name, so the comparison fails visibly.
    if (ds->dat_capability(full ? MSG_GET : MSG_GETCURRENT, &cap, CALLMODE_GUI) != TWRC_SUCCESS) return t;
    const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
    const auto fix = [&](const std::string& prefix, size_t at) {
        // The whole part is signed and the fraction is not: for -25.0 the word 0xFFE7 becomes
        // "-25" and the fraction "0".
        t[prefix + "whole"] = std::to_string(static_cast<int16_t>(U16(b, at)));
        t[prefix + "frac"] = std::to_string(U16(b, at + 2));
    };
    if (c.conType == TWON_ARRAY) {
        // In an array the count follows the two-byte item type, so the items begin at byte 6.
        const uint32_t n = U32(b, 2);
        std::string items;
        // Bytes for each item: 4 for FIX32, 1 for the 8-bit types and 2 for the others. A wrong
        // width would shift each item after the first.
        const size_t width = c.itemType == TWTY_FIX32 ? 4 : c.itemType == TWTY_UINT8 || c.itemType == TWTY_INT8 ? 1 : 2;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t at = 6 + i * width;
            if (width == 4)
                items += std::to_string(static_cast<int16_t>(U16(b, at))) + "," + std::to_string(U16(b, at + 2)) + ",";
            else
                items += std::to_string(width == 1 ? b[at] : U16(b, at)) + ",";
        }
        t["numItem"] = std::to_string(n);
        // Each item is followed by a comma, the last one too, so the items 0 and 2 give "0,2,". A
        // FIX32 item adds two numbers, its whole part and its fraction.
        t["item"] = items;
    } else if (c.itemType == TWTY_FIX32) {
        // A range holds minimum, maximum, step, default and current value of four bytes each after
        // the type, which puts the current value at 2 + 4 * 4 = 18. In a one-value container the
        // value follows the type directly.
        fix("", cap.ConType == TWON_RANGE ? 18 : 2);
    } else if (c.itemType == TWTY_FRAME) {
        // An enumeration has its count and two indexes before the items, so the first frame begins
        // at 2 + 3 * 4 = 14. A frame is four FIX32 values in the order left, top, right, bottom,
        // hence the steps of 4.
        const size_t at = cap.ConType == TWON_ENUMERATION ? 14 : 2;
        fix("left\\", at), fix("top\\", at + 4), fix("right\\", at + 8), fix("bottom\\", at + 12);
    } else if (c.itemType >= TWTY_STR32 && c.itemType <= TWTY_STR255) {
        // The string begins right after the item type and is read up to its closing zero.
        t["value"] = reinterpret_cast<const char*>(b.data() + 2);
    } else {
        // Four bytes are read whatever the type is, and the lines below reduce them to its real
        // width. Signed types are extended and unsigned ones masked: the word 0xFFFF becomes -1 as
        // TWTY_INT16 and 65535 as TWTY_UINT16.
        uint32_t v = U32(b, 2);
        if (c.itemType == TWTY_INT8) v = static_cast<uint32_t>(static_cast<int8_t>(v));
        if (c.itemType == TWTY_INT16) v = static_cast<uint32_t>(static_cast<int16_t>(v));
        if (c.itemType == TWTY_UINT8) v &= 0xFF;
        if (c.itemType == TWTY_UINT16 || c.itemType == TWTY_BOOL) v &= 0xFFFF;
        t["value"] = std::to_string(static_cast<int32_t>(v));
    }
    // These three come from the entry itself, not from the source, and are added because ReadDoc
    // stores them among the texts as well. What the comparison really tests is the values.
    t["name"] = std::to_string(c.id);
    t["containerType"] = std::to_string(c.conType);
    t["valueType"] = std::to_string(c.itemType);
    return t;
}

// A one-value FIX32 record.
std::vector<uint8_t> Fix32(int16_t whole, uint16_t frac) { return capstest::Bytes().u16(TWTY_FIX32).fix(whole, frac); }

TW_UINT16 SetApp(OpenSource& s, TW_UINT16 capId, const std::vector<uint8_t>& record) {
    // The one-value record must start with its item type, as Fix32 builds it. The container object
    // lives until the call has returned.
    capstest::AppCap a(capId, TWON_ONEVALUE, record);
    return s.Call(DAT_CAPABILITY, MSG_SET, &a.cap);
}

TEST_F(SettingDocuments, EverySettingKindIsWrittenAsTheSourceHoldsIt) {
    OpenSource a;
    ASSERT_NO_FATAL_FAILURE(a.Open(700));
    // A value of our own: brightness 40 (its dependency rule is built).
    ASSERT_EQ(SetApp(a, ICAP_BRIGHTNESS, Fix32(40, 0)), TWRC_SUCCESS);
    int warning = -1;
    ASSERT_EQ(GetCustomDSDataFromFile(a.ds.get(), Path("a.xml").c_str(), &warning), 0u);
    // Read once here. The checks on kinds, sections and paper size below all work on this copy,
    // while the search for the reset entry reads the raw text.
    const Doc d = ReadDoc(Path("a.xml"));
    EXPECT_EQ(d.version, KORVANE_FILE_VERSION);
    EXPECT_EQ(d.scanner, a.ds->getIdentity()->ProductName);

    // Every capability of the common block reads back as the source answers it.
    std::map<std::string, int> kinds;
    for (const DocCapability& c : d.common) {
        // Whole maps are compared, so a text missing from the document fails just as one too many
        // does.
        EXPECT_EQ(c.texts, ExpectedTexts(a.ds.get(), c)) << "capability " << c.id;
        const bool str = c.itemType >= TWTY_STR32 && c.itemType <= TWTY_STR255;
        // An array counts as an array before its item type is looked at, with FIX32 arrays kept
        // apart. The counts make sure that the loop met each kind of setting and did not pass for
        // lack of entries.
        kinds[c.conType == TWON_ARRAY ? (c.itemType == TWTY_FIX32 ? "fix32 array" : "integer array")
              : c.itemType == TWTY_FIX32 ? "fix32"
              : c.itemType == TWTY_FRAME ? "frame"
              : c.itemType == TWTY_BOOL  ? "bool"
              : str                      ? "string"
                                         : "integer"]++;
        if (c.id == ICAP_BRIGHTNESS) {
            // The two texts are joined to "40.0". If one is missing, at() throws and the test
            // fails.
            EXPECT_EQ(c.texts.at("whole") + "." + c.texts.at("frac"), "40.0");
        }
    }
    // A kind that did not occur is looked up as 0 and reported by name.
    for (const char* kind : {"integer", "bool", "fix32", "frame", "string", "integer array", "fix32 array"})
        EXPECT_GT(kinds[kind], 0) << kind;

    // The source's addressing modes are as they were; a single-sided feeder
    // with a bitonal pixel type writes only the top bitonal section, which
    // begins with the shadow reset entry.
    EXPECT_EQ(d.directories, (std::vector<std::string>{"/CameraSide_Top", "/Camera_Bitonal_Top", "/CameraSheet_NotUse"}));
    // The sections are written for single sides and cameras, so these two checks make sure that an
    // export does not leave the source addressing one of them.
    EXPECT_EQ(a.ds->getIndividualMode(), INDIVIDUAL_BOTH);
    EXPECT_EQ(a.ds->getFeedmediaType(), FEEDMEDIA_CURRENT);
    const std::string text = plat::test::ReadFile(Path("a.xml"));
    // The search covers the chgdir element and the entry as one unbroken text, so it also proves
    // that nothing stands between them, not even a space.
    EXPECT_NE(text.find("<chgdir>/CameraSheet_NotUse</chgdir><capability><name>4371</name><containerType>5"
                        "</containerType><valueType>7</valueType><whole>0</whole><frac>0</frac></capability>"),
              std::string::npos);
    // A standard paper size leaves out the paper width and length.
    for (const DocCapability& c : d.common)
        EXPECT_TRUE(c.id != ICAP_EXT_PAPERWIDTH_INDUNIT && c.id != ICAP_EXT_PAPERLENGTH_INDUNIT) << c.id;
}

TEST_F(SettingDocuments, ADocumentReplacesItsFileOnlyWhenWrittenWhole) {
    OpenSource a;
    ASSERT_NO_FATAL_FAILURE(a.Open(701));
    int warning = 0;
    // A path into a folder that does not exist fails and leaves nothing.
    EXPECT_NE(GetCustomDSDataFromFile(a.ds.get(), Path("missing/a.xml").c_str(), &warning), 0u);
    EXPECT_FALSE(plat::FileExists(Path("missing/a.xml")));
    // An existing file is replaced whole, with no file left beside it.
    ASSERT_TRUE(plat::test::WriteFile(Path("a.xml"), "<old/>"));
    ASSERT_EQ(GetCustomDSDataFromFile(a.ds.get(), Path("a.xml").c_str(), &warning), 0u);
    EXPECT_EQ(ReadDoc(Path("a.xml")).version, KORVANE_FILE_VERSION);
    // A write that goes through a second file must have renamed or removed it by the time the call
    // returns.
    for (const char* leftover : {"a.xml.new", "a.xml.bak"}) EXPECT_FALSE(plat::FileExists(Path(leftover)));
    EXPECT_EQ(GetCustomDSDataFromFile(a.ds.get(), "", &warning), plat::ERROR_INVALID_PARAMETER);
    // A name of 300 characters is refused in the same way as an empty one, as a bad parameter and
    // not as a file that could not be opened.
    EXPECT_EQ(GetCustomDSDataFromFile(a.ds.get(), std::string(300, 'x').c_str(), &warning),
              plat::ERROR_INVALID_PARAMETER);
}

// A second source takes the first one's document whole.
TEST_F(SettingDocuments, ADocumentAppliedToASecondSourceArrivesWhole) {
    int warning = 0;
    {
        // The inner block closes this source before the second one opens, so the file is the link
        // between them. The negative brightness also tests that the sign survives the text form.
        OpenSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open(702));
        ASSERT_EQ(SetApp(a, ICAP_BRIGHTNESS, Fix32(-25, 0)), TWRC_SUCCESS);
        ASSERT_EQ(GetCustomDSDataFromFile(a.ds.get(), Path("a.xml").c_str(), &warning), 0u);
    }
    OpenSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(703));
    ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("b-before.xml").c_str(), &warning), 0u);
    ASSERT_EQ(SetCustomDSDataFromFile(b.ds.get(), Path("a.xml").c_str(), &warning), 0u);
    ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("b-after.xml").c_str(), &warning), 0u);
    // Compares the export of the second source with the file it was given, byte for byte. A
    // setting that was skipped, rounded or changed by a later one would show here.
    EXPECT_EQ(plat::test::ReadFile(Path("b-after.xml")), plat::test::ReadFile(Path("a.xml")));
    // The document names sections for single sides and cameras. Applying it must leave the source
    // addressing both sides again.
    EXPECT_EQ(b.ds->getIndividualMode(), INDIVIDUAL_BOTH);
}

TEST_F(SettingDocuments, AnotherVersionFallsBackToTheDefaultDocument) {
    int warning = 0;
    {
        OpenSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open(704));
        ASSERT_EQ(SetApp(a, ICAP_BRIGHTNESS, Fix32(30, 0)), TWRC_SUCCESS);
        ASSERT_EQ(GetCustomDSDataFromFile(a.ds.get(), Path("a.xml").c_str(), &warning), 0u);
    }
    OpenSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(705));
    std::string user = plat::test::ReadFile(Path("a.xml"));
    // Replaces the first occurrence of the version. Without one, find gives npos and replace
    // throws, so the test can't pass with an unchanged document.
    user.replace(user.find(KORVANE_FILE_VERSION), std::strlen(KORVANE_FILE_VERSION), "0.9.0.0");
    ASSERT_TRUE(plat::test::WriteFile(Path("old.xml"), user));
    ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("b-before.xml").c_str(), &warning), 0u);
    // The state that must remain after each failed attempt below. It also serves as the text of
    // the default document later on.
    const std::string before = plat::test::ReadFile(Path("b-before.xml"));
    const std::string defaultDoc = kModuleDir + "/KVRVDSTI_0409.xml";

    // Without a default document (or with one that cannot be read) the
    // fallback fails as the default document does, and nothing changes.
    for (const char* content : {static_cast<const char*>(nullptr), "<Capabilities><version>"}) {
        // Each round starts without a default document. The null content keeps it that way, and
        // the other one is cut off in the middle of an element, so it exists but can't be parsed.
        std::remove(defaultDoc.c_str());
        if (content) {
            ASSERT_TRUE(plat::test::WriteFile(defaultDoc, content));
        }
        // The user's document itself is readable; the error reported is that of the default
        // document, the same for a missing and for a broken one.
        EXPECT_EQ(SetCustomDSDataFromFile(b.ds.get(), Path("old.xml").c_str(), &warning), plat::ERROR_CANT_ACCESS_FILE);
        ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("b-after.xml").c_str(), &warning), 0u);
        EXPECT_EQ(plat::test::ReadFile(Path("b-after.xml")), before);
    }

    // With a default document of any version, the default and then the
    // user's document are applied.
    std::string fallback = plat::test::ReadFile(Path("b-before.xml"));
    // The default gets a version that differs from the program's and from that of old.xml. It must
    // still be accepted: a version check on it would make the fallback fail.
    fallback.replace(fallback.find(KORVANE_FILE_VERSION), std::strlen(KORVANE_FILE_VERSION), "0.1.0.0");
    ASSERT_TRUE(plat::test::WriteFile(defaultDoc, fallback));
    ASSERT_EQ(SetCustomDSDataFromFile(b.ds.get(), Path("old.xml").c_str(), &warning), 0u);
    ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("b-after.xml").c_str(), &warning), 0u);
    // The default holds the second source's earlier settings, brightness included. The result can
    // match a.xml just when the user's document is applied after it; in the other order the
    // earlier settings would win. The export carries the current version, so the comparison is
    // with a.xml and not with old.xml.
    EXPECT_EQ(plat::test::ReadFile(Path("b-after.xml")), plat::test::ReadFile(Path("a.xml")));
}

// Documents that cannot be applied whole are refused before anything changes.
TEST_F(SettingDocuments, MalformedDocumentsAreRefusedWithoutAChange) {
    OpenSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(706));
    int warning = 0;
    ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("before.xml").c_str(), &warning), 0u);
    const std::string before = plat::test::ReadFile(Path("before.xml"));
    // Carries the right version, so a case built on it fails for its own defect and does not take
    // the path of the default document.
    const std::string head = "<Capabilities><version>" KORVANE_FILE_VERSION "</version>";
    // A valid change to brightness 90 that stands before the faulty entry in most cases. If
    // entries were applied while being read, it would show up in the export after the refusal.
    const std::string brightness =
        "<capability><name>4353</name><containerType>5</containerType><valueType>7</valueType>"
        "<whole>90</whole><frac>0</frac></capability>";
    // Count and items are given separately so that a case can make them disagree: array("2",
    // "0,2,1,") announces two items and brings three.
    auto array = [](const char* count, const char* items) {
        return std::string("<capability><name>4151</name><containerType>3</containerType><valueType>4</valueType>"
                           "<numItem>") + count + "</numItem><item>" + items + "</item></capability>";
    };
    // A TW_STR32 field has 34 bytes including the closing zero, so the 34 characters used below
    // are one too many.
    auto string = [](size_t length) {
        return "<capability><name>4361</name><containerType>5</containerType><valueType>9</valueType><value>" +
               std::string(length, 'h') + "</value></capability>";
    };
    // Forty elements inside one another, all properly closed and under the right version, so that
    // depth is the one thing wrong with the text.
    std::string deep = head;
    for (int i = 0; i < 40; ++i) deep += "<capability>";
    for (int i = 0; i < 40; ++i) deep += "</capability>";
    deep += "</Capabilities>";
    struct Case {
        const char* what;
        // An empty text is a case of its own: it writes a file of length zero, while "-" writes
        // none.
        std::string text;  // nullptr-like: "-" for no file at all
        uint32_t error;
    };
    // The expected errors fall into two groups. What can't be loaded as a document at all gives
    // ERROR_CANT_ACCESS_FILE, whereas a loadable document with a bad entry gives
    // ERROR_INVALID_PARAMETER. The numbers sit beyond the limits they test: 99999999999 is above
    // 4294967295, and the padding of the large file is 5 * 1048576 bytes.
    const Case cases[] = {
        {"no file", "-", plat::ERROR_CANT_ACCESS_FILE},
        {"empty file", "", plat::ERROR_CANT_ACCESS_FILE},
        {"not XML", "brightness=90\n", plat::ERROR_CANT_ACCESS_FILE},
        {"truncated", head + brightness.substr(0, 60), plat::ERROR_CANT_ACCESS_FILE},
        {"no elements", "<Capabilities><!-- nothing --></Capabilities>", plat::ERROR_CANT_ACCESS_FILE},
        {"nested too deep", deep, plat::ERROR_CANT_ACCESS_FILE},
        {"too large", head + brightness + "<pad>" + std::string(5u << 20, ' ') + "</pad></Capabilities>",
         plat::ERROR_CANT_ACCESS_FILE},
        {"one item more", head + brightness + array("2", "0,2,1,") + "</Capabilities>", plat::ERROR_INVALID_PARAMETER},
        {"one item fewer", head + brightness + array("2", "0,") + "</Capabilities>", plat::ERROR_INVALID_PARAMETER},
        {"item not a number", head + brightness + array("2", "0,x,") + "</Capabilities>", plat::ERROR_INVALID_PARAMETER},
        {"huge count", head + brightness + array("2147483647", "1,") + "</Capabilities>", plat::ERROR_INVALID_PARAMETER},
        {"negative count", head + brightness + array("-1", "") + "</Capabilities>", plat::ERROR_INVALID_PARAMETER},
        {"item beyond 32 bits", head + brightness + array("1", "99999999999,") + "</Capabilities>",
         plat::ERROR_INVALID_PARAMETER},
        {"string too long for STR32", head + brightness + string(34) + "</Capabilities>", plat::ERROR_INVALID_PARAMETER},
        {"wrong version", "<Capabilities><version>0.0.0.1</version>" + brightness + "</Capabilities>",
         plat::ERROR_CANT_ACCESS_FILE},  // no default document beside the source
    };
    for (const Case& c : cases) {
        const std::string path = Path("in.xml");
        // Removes the text of the case before, so that a case without a file really meets a
        // missing one.
        std::remove(path.c_str());
        if (c.text != "-") {
            ASSERT_TRUE(plat::test::WriteFile(path, c.text));
        }
        // Set to a value the call does not leave behind, so the check for 0 proves that it is
        // written even when the document is refused. The export further down uses the same
        // variable, which is why this is done in each round.
        warning = -1;
        EXPECT_EQ(SetCustomDSDataFromFile(b.ds.get(), path.c_str(), &warning), c.error) << c.what;
        EXPECT_EQ(warning, 0) << c.what;
        ASSERT_EQ(GetCustomDSDataFromFile(b.ds.get(), Path("after.xml").c_str(), &warning), 0u);
        // Compares the complete export and not just the brightness, so a side effect on another
        // setting is found too.
        EXPECT_EQ(plat::test::ReadFile(Path("after.xml")), before) << c.what;
    }
    // A null path is reported as a bad parameter, unlike the name of a missing file in the first
    // case.
    EXPECT_EQ(SetCustomDSDataFromFile(b.ds.get(), nullptr, &warning), plat::ERROR_INVALID_PARAMETER);
}

}  // namespace
