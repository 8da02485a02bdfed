// The builders' face arguments: path, family of a collection and the
// suffixes that choose what a face trains.
#include "ocr/dictbuild/TrainingFaces.h"

#include "ocr/dictbuild/CharacterSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TrainingFaces, ArgumentsGivePathFamilyAndSuffixes) {
    struct Case {
        const char* arg;
        const char* path;
        const char* family;
        bool kanji, latin, lower;
    } cases[] = {
        {"/f/a.ttf", "/f/a.ttf", "", false, true, true},
        {"/f/a.ttf:kanji", "/f/a.ttf", "", true, true, true},
        {"/f/a.ttc@Noto Sans CJK JP:kanji:nolatin", "/f/a.ttc", "Noto Sans CJK JP", true, false, true},
        {"/f/a.ttc@Noto Serif CJK JP:nolatin:kanji", "/f/a.ttc", "Noto Serif CJK JP", true, false, true},
        {"/f/a.ttf:nolower", "/f/a.ttf", "", false, true, false},
        {"/f/a.ttc@Some Face:nolower:kanji", "/f/a.ttc", "Some Face", true, true, false},
        {"/f/a.ttc@Some Face", "/f/a.ttc", "Some Face", false, true, true},
        {"/f@x/a.ttf", "/f@x/a.ttf", "", false, true, true},  // an '@' of a folder is the path's
        {":kanji", ":kanji", "", false, true, true},          // a suffix alone is no face
    };
    for (const Case& c : cases) {
        const TrainingFace f = training_face_from_arg(c.arg);
        EXPECT_EQ(f.path, c.path) << c.arg;
        EXPECT_EQ(f.family, c.family) << c.arg;
        EXPECT_EQ(f.kanji, c.kanji) << c.arg;
        EXPECT_EQ(f.latin, c.latin) << c.arg;
        EXPECT_EQ(f.lower, c.lower) << c.arg;
    }
}

// A face that trains a region's forms of the kanji names the face of its
// collection it differs from; the family itself may hold spaces.
TEST(TrainingFaces, FormsOfNameTheFaceCompared) {
    const TrainingFace f = training_face_from_arg("/f/a.ttc@Noto Serif CJK TC:formsof=Noto Serif CJK JP");
    EXPECT_EQ(f.path, "/f/a.ttc");
    EXPECT_EQ(f.family, "Noto Serif CJK TC");
    EXPECT_EQ(f.forms_of, "Noto Serif CJK JP");
    EXPECT_FALSE(f.kanji);
    EXPECT_EQ(training_face_from_arg("/f/a.ttc@Some Face:kanji").forms_of, "");
}

// The Taiwanese face of the Noto collection trains the kanji it draws in
// other forms than the Japanese face (直, 置, 植), not those whose glyph the
// two share (値), and no kana, Latin or symbols; a face to compare with
// that the file lacks is an error.
TEST(TrainingFaces, RegionalFaceTrainsTheKanjiOfOtherForms) {
    const std::string serif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
    OpenTrainingFaces faces({training_face_from_arg(serif + "@Noto Serif CJK TC:formsof=Noto Serif CJK JP"),
                             training_face_from_arg(serif + "@Noto Serif CJK JP:kanji")},
                            "test");
    ASSERT_TRUE(faces.ok());
    EXPECT_TRUE(faces.regional(0));
    EXPECT_FALSE(faces.regional(1));
    for (char32_t kanji : {U'\u76F4', U'\u7F6E', U'\u690D'}) {
        EXPECT_TRUE(faces.trains(0, kCatKanji, kanji)) << static_cast<unsigned>(kanji);
        EXPECT_TRUE(faces.trains(1, kCatKanji, kanji)) << static_cast<unsigned>(kanji);
    }
    EXPECT_FALSE(faces.trains(0, kCatKanji, U'\u5024'));
    for (int category : {kCatHiraganaF, kCatKatakanaF, kCatUpperH, kCatLowerH, kCatSymbolF})
        EXPECT_FALSE(faces.trains(0, category, U'\u3042')) << category;
    OpenTrainingFaces missing({training_face_from_arg(serif + "@Noto Serif CJK TC:formsof=No Such Face")}, "test");
    EXPECT_FALSE(missing.ok());
}

// A face of its own file marked ":forms" trains every kanji it draws as a
// region's forms, and nothing else.
TEST(TrainingFaces, FaceOfItsOwnTrainsItsKanjiAsForms) {
    const std::string kai = "/usr/share/fonts/truetype/cwtex/cwkai.ttf";
    const TrainingFace f = training_face_from_arg(kai + ":forms");
    EXPECT_EQ(f.path, kai);
    EXPECT_TRUE(f.forms);
    EXPECT_FALSE(f.kanji);
    EXPECT_FALSE(training_face_from_arg(kai + ":kanji").forms);
    OpenTrainingFaces faces({f, training_face_from_arg(kai + ":kanji")}, "test");
    ASSERT_TRUE(faces.ok());
    EXPECT_TRUE(faces.regional(0));
    EXPECT_TRUE(faces.whole_face_forms(0));
    EXPECT_FALSE(faces.regional(1));
    EXPECT_TRUE(faces.trains(0, kCatKanji, U'\u7D04'));  // 約
    for (int category : {kCatHiraganaF, kCatKatakanaF, kCatUpperH, kCatLowerH, kCatSymbolF})
        EXPECT_FALSE(faces.trains(0, category, U'\u3042')) << category;
}

// The Japanese face of the Noto collections is found by its family wherever
// it stands in the file; a family the file lacks, or a missing file, is an
// error.
TEST(TrainingFaces, CollectionFaceIsPickedByFamily) {
    const std::string sans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    for (const char* family : {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans Mono CJK JP"}) {
        OpenTrainingFaces faces({training_face_from_arg(sans + "@" + family + ":kanji")}, "test");
        ASSERT_TRUE(faces.ok()) << family;
        EXPECT_STREQ(faces.face(0)->family_name, family);
        EXPECT_NE(FT_Get_Char_Index(faces.face(0), U'\u6F22'), 0u) << family;  // 漢
    }
    for (const std::string& arg : {sans + "@No Such Face", sans + "@noto sans cjk jp",
                                   std::string("/nonexistent/face.ttf"), std::string("/nonexistent/face.ttc@A")}) {
        OpenTrainingFaces faces({training_face_from_arg(arg)}, "test");
        EXPECT_FALSE(faces.ok()) << arg;
    }
}

TEST(TrainingFaces, SuffixesChooseTheTrainedCategories) {
    const std::string gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    OpenTrainingFaces faces({training_face_from_arg(gothic), training_face_from_arg(gothic + ":kanji"),
                             training_face_from_arg(gothic + ":kanji:nolatin"), training_face_from_arg(gothic + ":nolower")},
                            "test");
    ASSERT_TRUE(faces.ok());
    struct Case {
        int category;
        bool trained[4];
    } cases[] = {
        {kCatKanji, {false, true, true, false}},     {kCatHiraganaF, {true, true, true, true}},
        {kCatUpperF, {true, true, true, true}},      {kCatLowerF, {true, true, true, false}},
        {kCatKatakanaH, {true, true, true, true}},   {kCatSymbolH, {true, true, false, true}},
        {kCatNumH, {true, true, false, true}},       {kCatUpperH, {true, true, false, true}},
        {kCatLowerH, {true, true, false, false}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(faces.trains(i, c.category, U'\u6F22'), c.trained[i]) << c.category << " " << i;
}

}  // namespace
