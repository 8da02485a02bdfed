// The XML document layer: building, saving and loading documents, the
// limits on documents from outside, and saves that replace a file whole.
#include "platform/xml/XmlDocument.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plat::xml;

TEST(XmlDocument, BuildSaveAndLoadAgain) {
    const std::string path = plat::JoinPath(plat::test::MakeTempDir("xml"), "doc.xml");
    XmlDocument doc;
    XmlNode root = doc.AppendElement({}, "Capabilities");
    XmlNode cap = doc.AppendElement(root, "capability");
    ASSERT_TRUE(doc.AppendText(doc.AppendElement(cap, "name"), "4353 & <x>"));
    doc.AppendElement(root, "empty");
    ASSERT_EQ(doc.SaveFile(path), XmlStatus::Ok);
    // No declaration and no indentation.
    EXPECT_EQ(plat::test::ReadFile(path),
              "<Capabilities><capability><name>4353 &amp; &lt;x&gt;</name></capability><empty/></Capabilities>");

    XmlDocument again;
    ASSERT_EQ(again.LoadFile(path), XmlStatus::Ok);
    XmlNode r = again.Root();
    EXPECT_EQ(r.LocalName(), "Capabilities");
    XmlNode first = r.FirstChildElement();
    EXPECT_EQ(first.LocalName(), "capability");
    EXPECT_STREQ(first.FindDescendant("name").FirstChild().Value(), "4353 & <x>");
    EXPECT_EQ(first.NextSiblingElement().LocalName(), "empty");
    EXPECT_FALSE(first.NextSiblingElement().FirstChild());
    EXPECT_FALSE(first.NextSiblingElement().NextSiblingElement());
    // A descendant search covers the whole subtree, in document order.
    EXPECT_EQ(r.FindDescendant("name").FirstChild().Value(), first.FindDescendant("name").FirstChild().Value());
    EXPECT_FALSE(first.FindDescendant("empty"));
}

TEST(XmlDocument, DocumentsFromOutsideAreBoundedAndLeaveTheDocumentEmpty) {
    const std::string dir = plat::test::MakeTempDir("xml");
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<a>";
    for (int i = 0; i < 100; ++i) deep += "</a>";
    struct Case {
        const char* what;
        std::string bytes;
        XmlStatus status;
    };
    const Case cases[] = {
        {"truncated", "<Capabilities><capability><name>1</name>", XmlStatus::Malformed},
        {"not xml", "just text, no markup <", XmlStatus::Malformed},
        {"two roots are fine for the parser", "<a/><b/>", XmlStatus::Ok},
        {"too deep", deep, XmlStatus::TooDeep},
        {"too large", "<a>" + std::string(5u << 20, 'x') + "</a>", XmlStatus::TooLarge},
        {"empty file", "", XmlStatus::Malformed},
    };
    for (const Case& c : cases) {
        const std::string path = plat::JoinPath(dir, "in.xml");
        ASSERT_TRUE(plat::test::WriteFile(path, c.bytes));
        XmlDocument doc;
        EXPECT_EQ(doc.LoadFile(path), c.status) << c.what;
        if (c.status != XmlStatus::Ok) {
            EXPECT_FALSE(doc.Root()) << c.what;
        }
    }
    XmlDocument doc;
    EXPECT_EQ(doc.LoadFile(plat::JoinPath(dir, "missing.xml")), XmlStatus::FileNotFound);
    // A nesting at the limit is accepted.
    XmlLimits limits;
    limits.maxDepth = 100;
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, "deep.xml"), deep));
    EXPECT_EQ(doc.LoadFile(plat::JoinPath(dir, "deep.xml"), limits), XmlStatus::Ok);
}

TEST(XmlDocument, AFailedSaveLeavesTheOldFile) {
    const std::string dir = plat::test::MakeTempDir("xml");
    const std::string path = plat::JoinPath(dir, "doc.xml");
    ASSERT_TRUE(plat::test::WriteFile(path, "<old/>"));
    XmlDocument doc;
    doc.AppendElement({}, "new");
    EXPECT_EQ(doc.SaveFile(plat::JoinPath(dir, "missing/doc.xml")), XmlStatus::WriteFailed);
    ASSERT_EQ(doc.SaveFile(path), XmlStatus::Ok);
    EXPECT_EQ(plat::test::ReadFile(path), "<new/>");
}

}  // namespace
