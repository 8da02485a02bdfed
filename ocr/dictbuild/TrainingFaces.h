// The training faces of the builders (kvr_dictbuild, kvr_charmetricbuild):
// read from the command line as
// path[@family][:kanji][:nolatin][:nolower][:formsof=FAMILY|:forms] and
// opened with FreeType. The family picks a face of a collection (.ttc) by its
// family name (a collection holds the same design for several languages,
// each its own face; "Noto Sans CJK JP" is the Japanese one); without it the
// file's first face is taken. ":kanji" marks a face whose kanji are trained
// too, ":nolatin" one whose half-width letters, digits and symbols are not
// (a Japanese face whose Latin design would pull the Latin templates away
// from the Latin faces'), ":nolower" one whose lowercase letters are not (a
// face that draws capitals in their place). ":formsof=FAMILY" marks a face
// of a collection that trains only the kanji whose glyph differs from the
// one the collection's face FAMILY draws for the code (a region's forms of
// the kanji: the Taiwanese 直 and 置 beside the Japanese ones), and nothing
// else. ":forms" marks a face of its own file that trains its kanji alone as
// such forms (a Taiwanese regular-script face: its 約 and 心).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

struct TrainingFace {
    std::string path;
    std::string family;  // empty: the file's first face
    bool kanji = false;
    bool latin = true;
    bool lower = true;
    std::string forms_of;  // empty: every character of the trained categories
    bool forms = false;    // its kanji alone, as a region's forms
};

// The face named by one argument.
TrainingFace training_face_from_arg(const std::string& arg);

// The faces named by argv[first..argc).
std::vector<TrainingFace> training_faces_from_args(int argc, char** argv, int first);

// The faces opened in a FreeType library of their own (one set per thread:
// a FreeType face is not shared between threads). A face that cannot be
// opened, or a family the file does not hold, is reported on stderr under
// the program's name and leaves ok() false.
class OpenTrainingFaces {
public:
    OpenTrainingFaces(const std::vector<TrainingFace>& faces, const char* program);
    ~OpenTrainingFaces();
    OpenTrainingFaces(const OpenTrainingFaces&) = delete;
    OpenTrainingFaces& operator=(const OpenTrainingFaces&) = delete;

    bool ok() const;
    size_t size() const { return faces_.size(); }
    FT_Face face(size_t i) const { return faces_[i]; }
    // Whether face i trains the character of a category (CharCategory).
    bool trains(size_t i, int category, char32_t unicode) const;
    // Whether face i trains a region's forms of kanji alone (forms_of, forms).
    bool regional(size_t i) const { return forms_of_[i] != nullptr || names_[i].forms; }
    // Whether face i trains every kanji it draws as a region's forms (forms).
    bool whole_face_forms(size_t i) const { return names_[i].forms; }

private:
    FT_Library library_ = nullptr;
    std::vector<FT_Face> faces_;
    std::vector<FT_Face> forms_of_;  // per face, the face its kanji differ from, or null
    std::vector<TrainingFace> names_;
};
