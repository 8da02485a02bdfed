// The training faces of the builders (kvr_dictbuild, kvr_charmetricbuild):
// read from the command line as path[:kanji], the suffix marking a face
// whose kanji are trained too, and opened with FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

struct TrainingFace {
    std::string path;
    bool kanji = false;
};

// The faces named by argv[first..argc).
std::vector<TrainingFace> training_faces_from_args(int argc, char** argv, int first);

// The faces opened in a FreeType library of their own (one set per thread:
// a FreeType face is not shared between threads). A face that cannot be
// opened is reported on stderr under the program's name and leaves ok() false.
class OpenTrainingFaces {
public:
    OpenTrainingFaces(const std::vector<TrainingFace>& faces, const char* program);
    ~OpenTrainingFaces();
    OpenTrainingFaces(const OpenTrainingFaces&) = delete;
    OpenTrainingFaces& operator=(const OpenTrainingFaces&) = delete;

    bool ok() const;
    size_t size() const { return faces_.size(); }
    FT_Face face(size_t i) const { return faces_[i]; }
    // Whether the kanji of face i are trained.
    bool kanji(size_t i) const { return kanji_[i]; }

private:
    FT_Library library_ = nullptr;
    std::vector<FT_Face> faces_;
    std::vector<bool> kanji_;
};
