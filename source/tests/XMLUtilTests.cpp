// The source's XML helper and the text rules and element reading of the
// setting-document reader, on documents made in the test.
#include "source/engine/SettingDocument.h"
#include "source/engine/XMLUtil.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace twsource::settings;

int ErrorOf(const XMLUtil& x) {
    int code = -1;
    EXPECT_TRUE(x.GetErrorCode(&code));
    return code;
}

std::string Write(const std::string& text) {
    const std::string path = plat::JoinPath(plat::test::MakeTempDir("xml"), "doc.xml");
    EXPECT_TRUE(plat::test::WriteFile(path, text));
    return path;
}

TEST(XMLUtil, AMissingOrBrokenFileOpensAsAnEmptyCapabilitiesDocument) {
    for (const char* text : {static_cast<const char*>(nullptr), "not xml <", "<Capabilities><a>"}) {
        const std::string path = text ? Write(text) : plat::JoinPath(plat::test::MakeTempDir("xml"), "none.xml");
        XMLUtil x;
        ASSERT_EQ(x.Open(path.c_str()), 0);
        char name[32] = {};
        ASSERT_TRUE(x.GetElementName(name, sizeof name));
        EXPECT_STREQ(name, "Capabilities");
        EXPECT_FALSE(x.SelectChildren("\\"));
        EXPECT_EQ(ErrorOf(x), XMLUTIL_NO_TEXT);
    }
    XMLUtil x;
    EXPECT_NE(x.Open(""), 0);
    EXPECT_EQ(ErrorOf(x), XMLUTIL_INVALID_ARG);
    EXPECT_FALSE(x.Save("out.xml"));
    EXPECT_EQ(ErrorOf(x), XMLUTIL_NO_DOCUMENT);
}

TEST(XMLUtil, PathsIterationAndTexts) {
    XMLUtil x;
    ASSERT_EQ(x.Open(Write("<Capabilities><!-- c --><version>1.0</version> text <capability><name>7</name>"
                           "<frame><top><whole>3</whole></top></frame><empty/><cdata><![CDATA[]]></cdata>"
                           "</capability><p:other/></Capabilities>")
                         .c_str()),
              0);
    // One and two backslashes both name the root.
    plat::xml::XmlNode root, again;
    ASSERT_TRUE(x.FindElement("\\", &root));
    ASSERT_TRUE(x.FindElement("\\\\", &again));
    EXPECT_TRUE(root == again);
    EXPECT_EQ(root.LocalName(), "Capabilities");

    // Children of the root once each, comments and texts passed over.
    ASSERT_TRUE(x.SelectChildren("\\"));
    std::vector<std::string> names;
    char name[32];
    while (x.NextElement()) {
        ASSERT_TRUE(x.GetElementName(name, sizeof name));
        names.push_back(name);
        if (names.back() == "capability") {
            const char* text = nullptr;
            ASSERT_TRUE(x.GetText("name", &text));
            EXPECT_STREQ(text, "7");
            // A component matches a descendant at any depth.
            ASSERT_TRUE(x.GetText("top\\whole", &text));
            EXPECT_STREQ(text, "3");
            char value[8];
            EXPECT_FALSE(x.GetValue("empty", value, sizeof value));
            EXPECT_EQ(ErrorOf(x), XMLUTIL_NO_TEXT);
            EXPECT_FALSE(x.GetValue("cdata", value, sizeof value));
            EXPECT_EQ(ErrorOf(x), XMLUTIL_EMPTY_TEXT);
            EXPECT_FALSE(x.GetText("missing", &text));
            EXPECT_EQ(ErrorOf(x), XMLUTIL_NO_ELEMENT);
            EXPECT_FALSE(x.GetText("9name", &text));
            EXPECT_EQ(ErrorOf(x), XMLUTIL_INVALID_ARG);
            EXPECT_FALSE(x.GetText("top\\ whole", &text));
            EXPECT_EQ(ErrorOf(x), XMLUTIL_INVALID_ARG);
            size_t length = 0;
            ASSERT_TRUE(x.GetValueLength("name", &length));
            EXPECT_EQ(length, 1u);
            char small[1];
            EXPECT_FALSE(x.GetValue("name", small, sizeof small));
        }
    }
    EXPECT_EQ(ErrorOf(x), XMLUTIL_NO_ELEMENT);
    EXPECT_EQ(names, (std::vector<std::string>{"version", "capability", "other"}));
    EXPECT_FALSE(x.NextElement());
}

TEST(XMLUtil, AppendedElementsAreSavedInOrderAndBadNamesChangeNothing) {
    const std::string path = plat::JoinPath(plat::test::MakeTempDir("xml"), "new.xml");
    XMLUtil x;
    ASSERT_EQ(x.Open(path.c_str()), 0);
    ASSERT_TRUE(x.AddElement("\\\\", "version", "1.0.0.1"));
    ASSERT_TRUE(x.AddElementAndEnter("\\\\", "capability", nullptr));
    ASSERT_TRUE(x.AddElement("", "name", "4353"));
    ASSERT_TRUE(x.AddElement("", "top", nullptr));
    ASSERT_TRUE(x.AddElement("top", "whole", "0"));
    for (const char* bad : {"has blank", "9digit", "", "-dash"}) {
        EXPECT_FALSE(x.AddElement("", bad, "x")) << bad;
        EXPECT_EQ(ErrorOf(x), XMLUTIL_INVALID_ARG) << bad;
    }
    EXPECT_FALSE(x.AddElement("no such", "a", "x"));
    EXPECT_FALSE(x.AddElement("nosuch", "a", "x"));
    EXPECT_EQ(ErrorOf(x), XMLUTIL_NO_ELEMENT);
    ASSERT_TRUE(x.AddElement("\\", "chgdir", "/CameraSide_Top"));
    ASSERT_TRUE(x.Save(path.c_str()));
    EXPECT_EQ(plat::test::ReadFile(path),
              "<Capabilities><version>1.0.0.1</version><capability><name>4353</name><top><whole>0</whole></top>"
              "</capability><chgdir>/CameraSide_Top</chgdir></Capabilities>");
}

TEST(SettingDocumentText, DecimalsListsAndDirectoryNames) {
    struct Case {
        const char* text;
        uint32_t error;
        int32_t value;
    };
    const Case decimals[] = {
        {"42", 0, 42},          {"-7", 0, -7},     {"+5", 0, 5},       {"-2147483648", 0, INT32_MIN},
        {"4294967295", 0, -1},  {"4294967296", 87, 0}, {"", 87, 0},    {" 1", 87, 0},
        {"1 ", 87, 0},          {"0x10", 87, 0},   {"1.5", 87, 0},     {"-", 87, 0},
    };
    for (const Case& c : decimals) {
        int32_t v = 12345;
        EXPECT_EQ(ParseDecimal(c.text, &v), c.error) << c.text;
        if (!c.error) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    std::vector<int32_t> items;
    EXPECT_EQ(ParseDecimalList("1,255,", 2, &items), 0u);
    EXPECT_EQ(items, (std::vector<int32_t>{1, 255}));
    EXPECT_EQ(ParseDecimalList("1,,2", 2, &items), 0u);
    EXPECT_EQ(ParseDecimalList("", 0, &items), 0u);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(ParseDecimalList("1,2,", 3, &items), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ParseDecimalList("1,2,3,", 2, &items), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ParseDecimalList("1,x,", 2, &items), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ParseDecimalList(std::string(5000, '1').c_str(), 1, &items), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplitDirName("/Camera__Color_Both_Ext1_"),
              (std::vector<std::string>{"/Camera", "Color", "Both", "Ext1"}));
}

std::string Cap(const std::string& inner) { return "<capability>" + inner + "</capability>"; }

TEST(SettingDocumentText, ElementsReadAsEntriesErrorsOrSkips) {
    const std::string doc =
        "<Capabilities><version>1.0.0.1</version><scanner>Alpha</scanner><!-- a note --><unknown/>"
        "<chgdir>/CameraSide_Top</chgdir>" +
        // an integer array of no items
        Cap("<name>4151</name><containerType>3</containerType><valueType>4</valueType><numItem>0</numItem><item/>") +
        // a FIX32 array without item text, an enumeration, a string with an empty value
        Cap("<name>40998</name><containerType>3</containerType><valueType>7</valueType><numItem>0</numItem><item/>") +
        Cap("<name>4353</name><containerType>6</containerType><valueType>7</valueType>") +
        Cap("<valueType>9</valueType><name>4361</name><containerType>5</containerType><value/>") +
        // a frame, edges in any order
        Cap("<name>41011</name><containerType>5</containerType><valueType>8</valueType>"
            "<right><whole>4</whole><frac>0</frac></right><left><whole>1</whole><frac>2</frac></left>"
            "<top><whole>-3</whole><frac>0</frac></top><bottom><whole>9</whole><frac>65535</frac></bottom>") +
        // a FIX32 array of two items, a one value without its value
        Cap("<name>40998</name><containerType>3</containerType><valueType>7</valueType><numItem>2</numItem>"
            "<item>1,0,2,32768,</item>") +
        Cap("<name>258</name><containerType>5</containerType><valueType>4</valueType>") + "</Capabilities>";
    std::vector<DocItem> items;
    ASSERT_EQ(ReadSettingDocument(Write(doc).c_str(), &items), 0u);
    std::vector<DocItemKind> kinds;
    for (const DocItem& i : items) kinds.push_back(i.kind);
    using K = DocItemKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Version, K::Scanner, K::Skipped, K::Directory, K::Capability, K::EntryError,
                                     K::EntryError, K::Capability, K::Capability, K::Capability, K::EntryError}));
    EXPECT_EQ(items[0].text, "1.0.0.1");
    EXPECT_EQ(items[3].text, "/CameraSide_Top");
    EXPECT_TRUE(items[4].entry.items.empty());
    EXPECT_EQ(items[7].entry.text, "");
    const int16_t frame[8] = {1, 2, -3, 0, 4, 0, 9, -1};  // left, top, right, bottom as whole/frac
    for (int i = 0; i < 8; ++i) EXPECT_EQ(items[8].entry.frame[i], frame[i]) << i;
    EXPECT_EQ(items[9].entry.items, (std::vector<int32_t>{1, 0, 2, 32768}));

    // Fatal ones end reading: an item list that does not parse, a string too
    // long for its type; a FIX32 array of more than 16 items is only skipped.
    const std::string head = "<Capabilities>";
    EXPECT_EQ(ReadSettingDocument(Write(head + Cap("<name>4151</name><containerType>3</containerType><valueType>4"
                                                   "</valueType><numItem>1</numItem><item>1,2,</item>") +
                                        "</Capabilities>")
                                      .c_str(),
                                  &items),
              plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadSettingDocument(Write(head + Cap("<name>4361</name><containerType>5</containerType><valueType>12"
                                                   "</valueType><value>" + std::string(256, 'a') + "</value>") +
                                        "</Capabilities>")
                                      .c_str(),
                                  &items),
              plat::ERROR_INVALID_PARAMETER);
    std::string many;
    for (int i = 0; i < 17; ++i) many += "1,0,";
    ASSERT_EQ(ReadSettingDocument(Write(head + Cap("<name>40998</name><containerType>3</containerType><valueType>7"
                                                   "</valueType><numItem>17</numItem><item>" + many + "</item>") +
                                        "</Capabilities>")
                                      .c_str(),
                                  &items),
              0u);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DocItemKind::EntryError);
}

}  // namespace
