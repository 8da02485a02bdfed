// Decides the direction of pages read from netpbm files (P4, P5 or P6, as
// the table comparison's tableform_tool write draws them), each turned by 0,
// 90, 180 and 270 degrees clockwise, with the trained models and the tree's
// engine; a 1-bit page is read as paper 255 and ink 0, a colour page as its
// luminance. The resolution is 200 dpi for pages narrower than 2000 pixels,
// 300 otherwise (the form pages' two). Prints one line a page and turn: file,
// turn, the turn that makes it upright, the decision's direction (-1 none),
// confidence, difference rate, trials, milliseconds and the line classes of
// the two passes (-1: the pass did not run or had no candidate to class). With
// ORIENT_FILES_TRACE set, each pass's line class and the candidates handed to
// the trials are printed too, and their crops written as
// ORIENT_FILES_TRACE-N.pgm.
//   kvr_orientfiles DICDIR FILE...
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Grey {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

bool ReadNetpbm(const std::string& path, Grey* g) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int32_t w = 0, h = 0, maxv = 1;
    f >> magic >> w >> h;
    if (magic != "P4") f >> maxv;
    f.get();
    if (!f || w <= 0 || h <= 0) return false;
    g->width = w;
    g->height = h;
    g->pixels.assign(static_cast<size_t>(w) * h, 255);
    const std::vector<char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    if (magic == "P4") {
        const size_t row = (static_cast<size_t>(w) + 7) / 8;
        if (data.size() < row * h) return false;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (d[y * row + x / 8] & (0x80 >> (x % 8))) g->pixels[static_cast<size_t>(y) * w + x] = 0;
    } else if (magic == "P5") {
        if (data.size() < g->pixels.size()) return false;
        std::copy_n(d, g->pixels.size(), g->pixels.begin());
    } else if (magic == "P6") {
        if (data.size() < g->pixels.size() * 3) return false;
        for (size_t i = 0; i < g->pixels.size(); ++i)
            g->pixels[i] = static_cast<uint8_t>((77 * d[3 * i] + 150 * d[3 * i + 1] + 29 * d[3 * i + 2] + 128) >> 8);
    } else {
        return false;
    }
    return true;
}

Grey Turned(const Grey& p, int32_t turns) {
    Grey cur = p;
    for (int32_t t = 0; t < turns; ++t) {
        Grey next;
        next.width = cur.height;
        next.height = cur.width;
        next.pixels.resize(cur.pixels.size());
        for (int32_t r = 0; r < next.height; ++r)
            for (int32_t c = 0; c < next.width; ++c)
                next.pixels[static_cast<size_t>(r) * next.width + c] =
                    cur.pixels[static_cast<size_t>(cur.height - 1 - c) * cur.width + r];
        cur = std::move(next);
    }
    return cur;
}

// The page as the simulated scanner's window takes it: the picture stretched
// over the window (1656 x 2338 at 200 dpi, 2480 x 3507 at 300, a row more in
// colour), each scanned pixel the picture's pixel under it.
Grey AsScanned(const Grey& p, int32_t dpi, bool colour) {
    Grey s;
    s.width = dpi == 200 ? 1656 : 2480;
    s.height = (dpi == 200 ? 2338 : 3507) + (colour ? 1 : 0);
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    for (int32_t y = 0; y < s.height; ++y) {
        const int64_t py = std::min<int64_t>(static_cast<int64_t>(y) * p.height / s.height, p.height - 1);
        for (int32_t x = 0; x < s.width; ++x) {
            const int64_t px = std::min<int64_t>(static_cast<int64_t>(x) * p.width / s.width, p.width - 1);
            s.pixels[static_cast<size_t>(y) * s.width + x] = p.pixels[static_cast<size_t>(py) * p.width + px];
        }
    }
    return s;
}

bool colour(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0; }

const char* gTrace = nullptr;
int32_t gCropNumber = 0;

int32_t TracedVote(orient::LineDirectionModel* model, const uint8_t* packed, int32_t width, int32_t height,
                   orient::TextLineBox* candidates, orient::LineCrop** crops, int32_t count, int32_t factor, int32_t k,
                   int32_t* lineClass, int32_t* direction) {
    const int32_t rc =
        orient::vote_line_classes(model, packed, width, height, candidates, crops, count, factor, k, lineClass, direction);
    std::printf("  vote: %d candidates, class %d\n", count, *lineClass);
    return rc;
}

int32_t TracedTrials(orient::TextLineBox* boxes, orient::LineCrop** crops, const uint8_t* page, int32_t width,
                     int32_t factor, int32_t n, int32_t* m, int32_t lineClass, const orient::OcrEngineBinding* engine,
                     int32_t* direction, int32_t* confidence, float* diffRate, int32_t* trials) {
    for (int32_t i = 0; i < n; ++i) {
        const orient::LineCrop* c = crops[i];
        std::printf("  cand %d kind %d box %d,%d-%d,%d score %.4g crop %dx%d v%d -> %s-%d.pgm\n", i,
                    boxes[i].field[orient::TextLineBox::kKind], factor * boxes[i].field[0], factor * boxes[i].field[1],
                    factor * boxes[i].field[2], factor * boxes[i].field[3], static_cast<double>(c ? c->score : 0),
                    c ? c->width : 0, c ? c->height : 0, c ? c->vertical : 0, gTrace, gCropNumber);
        if (c && c->binary && c->width > 0 && c->height > 0) {
            const std::string name = std::string(gTrace) + "-" + std::to_string(gCropNumber) + ".pgm";
            if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fprintf(f, "P5\n%d %d\n255\n", c->width, c->height);
                std::fwrite(c->binary, 1, static_cast<size_t>(c->width) * c->height, f);
                std::fclose(f);
            }
        }
        ++gCropNumber;
    }
    const int32_t rc = orient::run_direction_trials(boxes, crops, page, width, factor, n, m, lineClass, engine,
                                                    direction, confidence, diffRate, trials);
    std::printf("  trials: rc %d direction %d confidence %d diff %.4f trials %d\n", rc, *direction, *confidence,
                static_cast<double>(*diffRate), *trials);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvr_orientfiles DICDIR FILE...\n");
        return 2;
    }
    const std::string dic = argv[1];
    gTrace = std::getenv("ORIENT_FILES_TRACE");
    const char* turnsAsked = std::getenv("ORIENT_FILES_TURNS");  // e.g. "0" or "0123"
    const std::string turnList = turnsAsked ? turnsAsked : "0123";
    // ORIENT_FILES_SCANNED: each page as the simulated scanner's window takes it.
    const bool scanned = std::getenv("ORIENT_FILES_SCANNED") != nullptr;
    std::unique_ptr<orient::LineDirectionModel> lang(orient::load_lang_model(dic));
    std::unique_ptr<orient::TextCascadeModel> cascade(orient::load_model(dic));
    orient::OcrEngineBinding* engine = orient::ocr_engine_open(dic.c_str());
    if (!lang || !cascade || !engine || Binarization::LoadOnxHelper() != 0) {
        std::fprintf(stderr, "kvr_orientfiles: the models, the engine or OnxHelper cannot be loaded\n");
        return 1;
    }
    orient::PageDirectionStages stages;
    if (gTrace) {
        stages.vote_classes = TracedVote;
        stages.trials = TracedTrials;
    }
    int32_t status = 0;
    for (int i = 2; i < argc; ++i) {
        Grey page;
        if (!ReadNetpbm(argv[i], &page)) {
            std::fprintf(stderr, "kvr_orientfiles: %s cannot be read\n", argv[i]);
            status = 1;
            continue;
        }
        const int32_t dpi = page.width < 2000 ? 200 : 300;
        if (scanned) page = AsScanned(page, dpi, colour(argv[i]));
        for (char t : turnList) {
            const int32_t turns = t - '0';
            if (turns < 0 || turns > 3) continue;
            Grey turned = Turned(page, turns);
            orient::PageDirectionResult r;
            int32_t trials = 0;
            const auto t0 = std::chrono::steady_clock::now();
            orient::detect_page_direction(engine, cascade.get(), lang.get(), turned.pixels.data(), turned.width,
                                          turned.height, turned.width, dpi, &r, &trials, stages);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%s %d %d %d %d %.4f %d %.1f %d %d\n", argv[i], turns * 90, (4 - turns) % 4 * 90,
                        r.direction >= 0 ? r.direction * 90 : -1, r.confidence, static_cast<double>(r.diff_rate),
                        trials, ms, r.line_class_normal, r.line_class_inverted);
            std::fflush(stdout);
        }
    }
    orient::ocr_engine_close(engine);
    return status;
}
