#include "ocr/dictbuild/TrainingFaces.h"

#include <algorithm>
#include <cstdio>

std::vector<TrainingFace> training_faces_from_args(int argc, char** argv, int first) {
    std::vector<TrainingFace> faces;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        TrainingFace f;
        if (a.size() > 6 && a.compare(a.size() - 6, 6, ":kanji") == 0) {
            f.kanji = true;
            a.resize(a.size() - 6);
        }
        f.path = a;
        faces.push_back(f);
    }
    return faces;
}

OpenTrainingFaces::OpenTrainingFaces(const std::vector<TrainingFace>& faces, const char* program) {
    if (FT_Init_FreeType(&library_)) {
        std::fprintf(stderr, "%s: FreeType does not start\n", program);
        library_ = nullptr;
    }
    for (const TrainingFace& f : faces) {
        FT_Face face = nullptr;
        if (!library_ || FT_New_Face(library_, f.path.c_str(), 0, &face)) {
            std::fprintf(stderr, "%s: cannot open %s\n", program, f.path.c_str());
            face = nullptr;
        }
        faces_.push_back(face);
        kanji_.push_back(f.kanji);
    }
}

OpenTrainingFaces::~OpenTrainingFaces() {
    for (FT_Face f : faces_)
        if (f) FT_Done_Face(f);
    if (library_) FT_Done_FreeType(library_);
}

bool OpenTrainingFaces::ok() const {
    return library_ && std::all_of(faces_.begin(), faces_.end(), [](FT_Face f) { return f != nullptr; });
}
