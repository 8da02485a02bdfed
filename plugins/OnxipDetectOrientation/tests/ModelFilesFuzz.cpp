// Fuzz target for the two model readers: the input's first byte chooses the
// file ("lang_model.dat" when even, "model.dat" when odd), the rest is the
// file. A file the reader accepts is then used as a page step would use it,
// on a small line drawn here: the line features and the classification for
// the line-direction model, the window walk for the cascade. Neither may
// read or write outside what the file gave.
#include "plugins/OnxipDetectOrientation/lines/LineClasses.h"
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"

#include "platform/base/Paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "model fuzz: %s\n", what);
    std::abort();
}

// A line of 16 strokes, 200 x 40, ink 0 on 255.
std::vector<uint8_t> Line(int32_t width, int32_t height) {
    std::vector<uint8_t> line(static_cast<size_t>(width) * height, 235);
    for (int32_t y = height / 4; y < height - height / 4; ++y)
        for (int32_t x = 8; x + 3 < width; x += 12)
            for (int32_t k = 0; k < 3; ++k) line[static_cast<size_t>(y) * width + x + k] = 20;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const bool cascade = (data[0] & 1) != 0;
    const std::string dir = plat::StateRoot();
    const std::string path = dir + (cascade ? "/model.dat" : "/lang_model.dat");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write the input");
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    if (!cascade) {
        std::unique_ptr<orient::LineDirectionModel> m(orient::load_lang_model(dir));
        if (!m) return 0;
        if (!orient::lines::feature_config_fits(orient::lines::feature_config(m->config)))
            Fail("a configuration out of range was accepted");
        const std::vector<uint8_t> line = Line(200, 40);
        float* v = orient::lines::extract_line_features(line.data(), 200, 40, *m);
        if (!v) return 0;
        const int32_t cls = orient::lines::classify_feature_vector(v, *m);
        std::free(v);
        if (cls != orient::lines::kClassFailed && (cls < -1 || cls >= m->class_count)) Fail("a class outside the model");
        return 0;
    }
    std::unique_ptr<orient::TextCascadeModel> m(orient::load_model(dir));
    if (!m) return 0;
    if (!orient::lines::cascade_fits(*m)) return 0;  // the scoring leaves such a cascade unused
    const std::vector<uint8_t> line = Line(240, 18);
    std::vector<orient::lines::WindowRecord> windows;
    int32_t count = 0;
    float contrast = 0;
    orient::lines::classify_line_windows(*m, line.data(), 240, 18, &windows, &count, &contrast);
    return 0;
}
