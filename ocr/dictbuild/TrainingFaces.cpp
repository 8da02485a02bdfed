/*
 * Parses face arguments, opens the faces with FreeType and decides which characters each one
 * trains. An argument is read from its end inwards: suffixes, then the family, and what is left is
 * the path. The opened handles, the comparison handles and the descriptions are parallel lists
 * sharing one index, with null where a face failed. ok() has to hold before trains() is asked,
 * since trains() uses the handles unchecked.
 */
#include "ocr/dictbuild/TrainingFaces.h"

#include "ocr/dictbuild/CharacterSet.h"

#include <algorithm>
#include <cstdio>

TrainingFace training_face_from_arg(const std::string& arg) {
    TrainingFace f;
    std::string a = arg;
    auto strip = [&a](const std::string& suffix) {
        // A suffix counts only if something is left in front of it.
        if (a.size() <= suffix.size() || a.compare(a.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
        a.resize(a.size() - suffix.size());
        return true;
    };
    // Each round takes one suffix off the end, so they may come in any order:
    // a.ttc@Foo:kanji:nolower loses :nolower, then :kanji, and leaves a.ttc@Foo. The 9 below is
    // the length of ":formsof=", whose value must be the last part, without a colon or slash.
    for (;;) {
        const size_t forms = a.rfind(":formsof=");
        if (forms != std::string::npos && forms + 9 < a.size() && a.find(':', forms + 1) == std::string::npos &&
            a.find('/', forms) == std::string::npos) {
            f.forms_of = a.substr(forms + 9);
            a.resize(forms);
        } else if (strip(":forms"))
            f.forms = true;
        else if (strip(":kanji"))
            f.kanji = true;
        else if (strip(":nolatin"))
            f.latin = false;
        else if (strip(":nolower"))
            f.lower = false;
        else
            break;
    }
    // The family follows the last '@' of the file name (not of a folder).
    const size_t slash = a.rfind('/');
    const size_t at = a.rfind('@');
    if (at != std::string::npos && (slash == std::string::npos || at > slash)) {
        f.family = a.substr(at + 1);
        a.resize(at);
    }
    f.path = a;
    return f;
}

std::vector<TrainingFace> training_faces_from_args(int argc, char** argv, int first) {
    std::vector<TrainingFace> faces;
    for (int i = first; i < argc; ++i) faces.push_back(training_face_from_arg(argv[i]));
    return faces;
}

namespace {

// The face of the file whose family name is the one asked for, or null.
FT_Face OpenFamilyTf(FT_Library library, const std::string& path, const std::string& family) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face)) return nullptr;
    if (family.empty()) return face;
    const FT_Long count = face->num_faces;
    for (FT_Long next = 1;; ++next) {
        // The match is handed to the caller, who closes it; each face that does not match is
        // closed before the next index is opened.
        if (face->family_name && family == face->family_name) return face;
        FT_Done_Face(face);
        face = nullptr;
        if (next >= count || FT_New_Face(library, path.c_str(), next, &face)) return nullptr;
    }
}

}  // namespace

OpenTrainingFaces::OpenTrainingFaces(const std::vector<TrainingFace>& faces, const char* program) {
    if (FT_Init_FreeType(&library_)) {
        std::fprintf(stderr, "%s: FreeType does not start\n", program);
        library_ = nullptr;
    }
    for (const TrainingFace& f : faces) {
        FT_Face face = library_ ? OpenFamilyTf(library_, f.path, f.family) : nullptr;
        if (!face) {
            if (f.family.empty())
                std::fprintf(stderr, "%s: cannot open %s\n", program, f.path.c_str());
            else
                std::fprintf(stderr, "%s: cannot open the face %s of %s\n", program, f.family.c_str(), f.path.c_str());
        }
        // The glyphs of one collection are shared by its faces: a code that
        // maps to another glyph in the two faces is drawn in another form.
        FT_Face other = nullptr;
        if (face && !f.forms_of.empty()) {
            other = OpenFamilyTf(library_, f.path, f.forms_of);
            if (!other) {
                std::fprintf(stderr, "%s: cannot open the face %s of %s\n", program, f.forms_of.c_str(), f.path.c_str());
                // Without its comparison face the entry counts as failed, so ok() turns false.
                FT_Done_Face(face);
                face = nullptr;
            }
        }
        // Failed faces are pushed as null to keep the three lists aligned.
        faces_.push_back(face);
        forms_of_.push_back(other);
        names_.push_back(f);
    }
}

OpenTrainingFaces::~OpenTrainingFaces() {
    for (FT_Face f : faces_)
        if (f) FT_Done_Face(f);
    for (FT_Face f : forms_of_)
        if (f) FT_Done_Face(f);
    if (library_) FT_Done_FreeType(library_);
}

bool OpenTrainingFaces::ok() const {
    return library_ && std::all_of(faces_.begin(), faces_.end(), [](FT_Face f) { return f != nullptr; });
}

bool OpenTrainingFaces::trains(size_t i, int category, char32_t unicode) const {
    // :formsof= outranks :forms, which outranks the other flags. Here a kanji trains only if the
    // two faces map its code to different glyph numbers.
    if (forms_of_[i])
        return category == kCatKanji && FT_Get_Char_Index(faces_[i], unicode) != FT_Get_Char_Index(forms_of_[i], unicode);
    if (names_[i].forms) return category == kCatKanji;
    switch (category) {
    case kCatKanji:
        return names_[i].kanji;
    case kCatLowerF:
        return names_[i].lower;
    case kCatLowerH:
        return names_[i].latin && names_[i].lower;
    case kCatSymbolH:
    case kCatNumH:
    case kCatUpperH:
        return names_[i].latin;
    default:
        return true;
    }
}
