// The orientation plug-in's model builder. It renders text lines with
// FreeType in the training faces given on the command line (several sizes,
// ink and paper tones, blur and noise, all from fixed seeds), in the views a
// page turned by a quarter, a half or three quarters gives them, and writes
// into the output folder:
//   lang_model.dat  the line-direction model: the plug-in's own line
//                   features, standardised by the projection block, and a
//                   network without hidden layer (one logistic unit per
//                   class): 0 not text, 1 Japanese, 2 Latin
//   model.dat       the text-window cascade: boosted decision stumps over
//                   the plug-in's own gradient-direction channels, text
//                   windows against rules, photo-like shading and specks
// Usage: kvr_orientmodelbuild OUTDIR FACE...  (faces: path[:ja], the suffix
// marks a Japanese face). The same inputs give the same files.
#include "platform/base/FileSums.h"
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "pipeline/include/OnxLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// The readers' complaints (the plug-in's log) go to the build's output.
extern "C" void OnxLog(uint32_t, const char* format, ...) {
    // The first argument is dropped and the format goes to vfprintf unchanged; the newline is
    // added here, once for each message.
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

namespace {

using Rng = std::mt19937;

// Grey raster, one byte a pixel, rows stored without padding, so pixel (x, y) is px[y * w + x].
// at() checks no bounds, so callers clip first. A default image has an empty px, which is how Line
// reports that nothing was drawn.
struct Image {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    Image() = default;
    Image(int32_t W, int32_t H, uint8_t v) : w(W), h(H), px(static_cast<size_t>(W) * H, v) {}
    uint8_t& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * w + x]; }
};

// Piece cuts random stretches out of this, so it must stay longer than the longest one asked for:
// 61 characters in BuildLangModel (12 + 49), 55 in BuildCascade (16 + 39). Editing it changes the
// training lines and so the models.
const std::u32string kLatin =
    U"The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing matches. "
    U"Packing my box with five dozen liquor jugs, a jovial mover hums. Invoice 2024-117: total due "
    U"within thirty days of receipt; please quote the reference number on every payment. Dear Sir or "
    U"Madam, thank you for your letter of 12 March concerning the delivery of our order. We regret any "
    U"inconvenience and enclose the revised schedule. Minutes of the meeting held on Tuesday afternoon "
    U"in the main office: present were the chair, the treasurer and four members of the board.";
// The longest stretch asked of this text is 25 characters (6 + 19), in BuildLangModel.
const std::u32string kJapanese =
    U"日本語の文章を書いて読みやすさを確かめます。春の朝は空が明るく、川の水は静かに流れていく。"
    U"私たちは駅まで歩き、新しい本を買いました。請求書の金額は三十日以内にお支払いください。"
    U"会議は火曜日の午後に本社で開かれ、議長と会計係と理事四名が出席しました。お問い合わせは"
    U"下記の窓口までご連絡ください。今年度の売上は前年比で増加し、新製品の開発も順調に進んでいる。";

// Owns one FreeType face for its lifetime. Copying is forbidden because two owners would release
// the same handle twice, and the object has to be destroyed before the FreeType library it was
// opened from.
class Face {
public:
    Face(FT_Library lib, const std::string& path, bool japanese) : japanese_(japanese) {
        // A file that cannot be opened leaves a null handle. Line uses the handle unchecked, so
        // ok() has to be asked first; main stops before any drawing when one face fails.
        if (FT_New_Face(lib, path.c_str(), 0, &face_)) face_ = nullptr;
    }
    ~Face() {
        if (face_) FT_Done_Face(face_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    bool ok() const { return face_ != nullptr; }
    bool japanese() const { return japanese_; }

    // A line of text of px pixels on paper: horizontal (the line running
    // along x) or vertical (characters stacked downwards). Cut to the ink
    // with a margin of a sixth of px.
    Image Line(const std::u32string& text, int32_t px, bool vertical, uint8_t paper, uint8_t ink) {
        const int32_t len = static_cast<int32_t>(text.size());
        // Room for 1.25 px a character plus 2 px at the ends: 10 characters at px = 20 give 25 *
        // 10 + 40 = 290 along and 40 across.
        const int32_t along = (px + px / 4) * len + 2 * px, across = 2 * px;
        Image page(vertical ? across : along, vertical ? along : across, paper);
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px));
        int32_t pen = px / 2;
        int32_t x0 = page.w, y0 = page.h, x1 = -1, y1 = -1;
        for (char32_t ch : text) {
            // A character that does not load is left out without moving the pen, so no gap appears
            // in the line.
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face_->glyph;
            // FreeType gives the advance in 1/64 pixel, hence the shift by 6. Vertical lines
            // ignore it and step evenly by 1.125 px, 22 pixels at px = 20.
            const int32_t adv = vertical ? px + px / 8 : static_cast<int32_t>(g->advance.x >> 6);
            // Horizontal glyphs keep their own bearing from the pen; vertical ones are centred in
            // a px-wide column by bitmap width. bitmap_top counts upwards from the baseline, so it
            // is subtracted: at px = 20 the horizontal baseline lies on row 10 + 16 = 26.
            const int32_t ox = vertical ? px / 2 + (px - static_cast<int32_t>(g->bitmap.width)) / 2 : pen + g->bitmap_left;
            const int32_t oy = vertical ? pen + px * 7 / 8 - g->bitmap_top : px / 2 + px * 8 / 10 - g->bitmap_top;
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned c = 0; c < g->bitmap.width; ++c) {
                    const int32_t X = ox + static_cast<int32_t>(c), Y = oy + static_cast<int32_t>(r);
                    const int32_t a = g->bitmap.buffer[static_cast<ptrdiff_t>(r) * g->bitmap.pitch + c];
                    if (X < 0 || Y < 0 || X >= page.w || Y >= page.h || a == 0) continue;
                    uint8_t& p = page.at(X, Y);
                    // Coverage a mixes paper into ink: paper 220, ink 40 and a = 128 give 220 -
                    // 180 * 128 / 255 = 130. The minimum keeps the darker value where neighbouring
                    // glyphs overlap, so a faint edge cannot lighten a stroke already drawn.
                    p = static_cast<uint8_t>(std::min<int32_t>(p, paper - (paper - ink) * a / 255));
                    // Only pixels more than about a quarter covered stretch the crop box; faint
                    // smoothed edges do not move it.
                    if (a > 64) x0 = std::min(x0, X), y0 = std::min(y0, Y), x1 = std::max(x1, X), y1 = std::max(y1, Y);
                }
            pen += adv;
            if (pen + 2 * px > along) break;
        }
        // x1 is still -1 when no pixel was dark enough, for instance for a stretch of blanks.
        // Callers test px.empty() and skip the line.
        if (x1 < 0) return {};
        const int32_t m = std::max(1, px / 6);
        // The margin is clamped to the page, so the copy below never reads outside it, even where
        // ink lies close to the border.
        x0 = std::max(0, x0 - m), y0 = std::max(0, y0 - m);
        x1 = std::min(page.w - 1, x1 + m), y1 = std::min(page.h - 1, y1 + m);
        Image out(x1 - x0 + 1, y1 - y0 + 1, 0);
        for (int32_t y = y0; y <= y1; ++y)
            std::memcpy(&out.px[static_cast<size_t>(y - y0) * out.w], &page.px[static_cast<size_t>(y) * page.w + x0],
                        static_cast<size_t>(out.w));
        return out;
    }

private:
    FT_Face face_ = nullptr;
    bool japanese_;
};

Image Turn180(const Image& a) {
    // Reversing the whole row-major array reverses the order of the rows and the pixels within
    // each row together, which is a half turn.
    Image b = a;
    std::reverse(b.px.begin(), b.px.end());
    return b;
}
// A quarter turn clockwise: row k of the result is column k read bottom up
// (the turn the plug-in gives a vertical line before its features).
Image TurnClockwise(const Image& a) {
    // Width and height change places: a 2 x 3 image becomes 3 x 2, and the bottom left pixel lands
    // at the top left.
    Image b(a.h, a.w, 0);
    for (int32_t k = 0; k < a.w; ++k)
        for (int32_t i = 0; i < a.h; ++i) b.px[static_cast<size_t>(k) * b.w + i] = a.px[static_cast<size_t>(a.h - 1 - i) * a.w + k];
    return b;
}

// Scan degradations: a 3x3 blur (sometimes), grain, and now and then a
// coarse quantisation as JPEG leaves it.
void Degrade(Image& a, Rng& rng) {
    // The random draws here and in the callers come from one seeded generator, so adding, dropping
    // or reordering a draw changes every later sample and the model files with it.
    if (rng() % 2) {
        // The blur reads from a and writes to the copy, so blurred pixels do not feed their
        // neighbours. Border pixels have no full neighbourhood and keep the copied value.
        Image b = a;
        for (int32_t y = 1; y + 1 < a.h; ++y)
            for (int32_t x = 1; x + 1 < a.w; ++x) {
                // The weights are 1 2 1 / 2 4 2 / 1 2 1. They add up to 16, hence the division,
                // which leaves an even area unchanged.
                int32_t s = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) s += a.px[static_cast<size_t>(y + dy) * a.w + x + dx] * ((dx == 0) + 1) * ((dy == 0) + 1);
                b.px[static_cast<size_t>(y) * a.w + x] = static_cast<uint8_t>(s / 16);
            }
        a = std::move(b);
    }
    const int32_t grain = static_cast<int32_t>(rng() % 24);
    const bool quantise = rng() % 4 == 0;
    for (uint8_t& p : a.px) {
        // Noise is uniform from -grain to +grain: with grain 5, a draw modulo 11 less 5 gives -5
        // to 5. v can leave the byte range here, so it stays a wider integer until the clamp.
        int32_t v = p + (grain ? static_cast<int32_t>(rng() % (2 * grain + 1)) - grain : 0);
        // Each step of 12 grey levels collapses to its middle: 130 becomes 10 * 12 + 6 = 126. A
        // value near the top can come out as 282, so the clamp has to follow.
        if (quantise) v = v / 12 * 12 + 6;
        p = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
}

// Images that are not text: rules, photo-like shading, specks, a bar code.
Image NotText(Rng& rng, int32_t px, bool vertical) {
    // The picture is always drawn lying along x, 8 to 31 px long and 1.5 px thick, and turned at
    // the end if a vertical one is wanted.
    const int32_t along = px * (8 + static_cast<int32_t>(rng() % 24)), across = px + px / 2;
    Image a(along, across, static_cast<uint8_t>(200 + rng() % 50));
    switch (rng() % 4) {
        case 0: {  // rules
            const int32_t n = 1 + static_cast<int32_t>(rng() % 3);
            for (int32_t k = 0; k < n; ++k) {
                // A rule may start on any row, the last included, so its 1 to 4 rows are cut off
                // at the lower edge.
                const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(across)), t = 1 + static_cast<int32_t>(rng() % 4);
                for (int32_t j = y; j < std::min(across, y + t); ++j)
                    for (int32_t x = 0; x < along; ++x) a.at(x, j) = 30;
            }
            break;
        }
        case 1: {  // shading with grain
            // Two ramps, one along each axis, add up to brightness changes without strokes. The
            // sum can reach 387 (40 + 159 + 159 + 29), which the clamp brings back to 255.
            const int32_t g0 = static_cast<int32_t>(rng() % 160), g1 = static_cast<int32_t>(rng() % 160);
            for (int32_t y = 0; y < across; ++y)
                for (int32_t x = 0; x < along; ++x)
                    a.at(x, y) = static_cast<uint8_t>(std::clamp(40 + g0 * x / along + g1 * y / across +
                                                                     static_cast<int32_t>(rng() % 60) - 30, 0, 255));
            break;
        }
        case 2: {  // specks
            // One speck for every 40 pixels, each at most two pixels wide: 200 x 30 gives 150
            // specks, at most 300 dark pixels of 6000. Specks may fall on each other.
            const int32_t n = along * across / 40;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(along));
                const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(across));
                a.at(x, y) = 20;
                if (x + 1 < along) a.at(x + 1, y) = 20;
            }
            break;
        }
        default: {  // bars
            for (int32_t x = 0; x < along;) {
                // Runs of 1 to 5 columns are inked or left as paper by a coin toss, so equal
                // neighbours merge into wider bars or gaps.
                const int32_t t = 1 + static_cast<int32_t>(rng() % 5);
                if (rng() % 2)
                    for (int32_t j = across / 8; j < across - across / 8; ++j)
                        for (int32_t i = x; i < std::min(along, x + t); ++i) a.at(i, j) = 25;
                x += t;
            }
        }
    }
    return vertical ? TurnClockwise(a) : a;
}

// len must be smaller than text.size(): at equality the modulus is zero, and beyond it the
// unsigned difference wraps. The strings are UTF-32, so a cut cannot split a character.
std::u32string Piece(const std::u32string& text, Rng& rng, size_t len) {
    const size_t from = rng() % (text.size() - len);
    return text.substr(from, len);
}

// ---- the line-direction model ----

orient::lines::FeatureConfig LineFeatureConfig() {
    orient::lines::FeatureConfig c;
    c.feature_type = 4;  // stroke crossings, then direction codes
    c.crossing_bins = 8;
    c.code_values = 16;
    c.code_bands = 3;
    c.code_levels = 2;
    // 8 + 16 * 3 * 2 = 104 values. BuildLangModel takes its input dimension from this sum and
    // writes the same configuration into the model, so the features trained on and the features
    // described in the file stay in step.
    c.feature_length = c.crossing_bins + c.code_values * c.code_bands * c.code_levels;
    return c;
}

// One training line: its feature_length raw features and its class, 0 not text, 1 Japanese, 2
// Latin.
struct Sample {
    std::vector<float> f;
    int32_t label;
};

// Copies the extractor's malloc'd vector into a sample and frees it. An image under 4 pixels
// either way, or one the extractor returns null for, adds nothing; the builder then goes on with
// fewer samples.
bool AddLineSample(std::vector<Sample>* out, const Image& a, int32_t label, const orient::lines::FeatureConfig& c) {
    if (a.w < 4 || a.h < 4) return false;
    float* v = orient::lines::extract_line_features(a.px.data(), a.w, a.h, c);
    if (!v) return false;
    out->push_back({std::vector<float>(v, v + c.feature_length), label});
    std::free(v);
    return true;
}

// Appends the bytes as they lie in memory, so the model files carry the byte order of the machine
// that builds them.
void Append(std::vector<uint8_t>* b, const void* p, size_t n) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    b->insert(b->end(), q, q + n);
}
void I32(std::vector<uint8_t>* b, int32_t v) { Append(b, &v, 4); }
void F32(std::vector<uint8_t>* b, float v) { Append(b, &v, 4); }

// Writes beside the target and renames at the end, so a failed write leaves an earlier model file
// untouched.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed after a short write too. Its
    // result counts because buffered bytes may only reach the disk, and fail, at that point.
    if (std::fclose(f) != 0 || !ok) return false;
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Collects labelled feature vectors, standardises them, trains the three units, prints how many
// training lines they class right and writes the model. The percentage is measured on the samples
// trained on, so it says little about unseen faces.
bool BuildLangModel(std::vector<Face*>& faces, const std::string& path) {
    const orient::lines::FeatureConfig cfg = LineFeatureConfig();
    const int32_t D = cfg.feature_length, C = 3;
    std::vector<Sample> samples;
    Rng rng(121);
    for (Face* face : faces) {
        // Each face gives 240 lines and, through the two views below, up to 480 samples.
        for (int32_t k = 0; k < 240; ++k) {
            const int32_t px = 14 + static_cast<int32_t>(rng() % 40);
            const uint8_t paper = static_cast<uint8_t>(205 + rng() % 45), ink = static_cast<uint8_t>(10 + rng() % 80);
            // Only Japanese faces are drawn vertically, about one line in three. For a Latin face
            // the && stops before the draw, so the face's kind also decides how many random
            // numbers a line uses.
            const bool vertical = face->japanese() && rng() % 3 == 0;
            const std::u32string text = face->japanese() ? Piece(kJapanese, rng, 6 + rng() % 20) : Piece(kLatin, rng, 12 + rng() % 50);
            Image a = face->Line(text, px, vertical, paper, ink);
            if (a.px.empty()) continue;
            Degrade(a, rng);
            // The views of a turned page, as the plug-in turns a line to run
            // left to right: as drawn and half turned.
            const Image v0 = vertical ? TurnClockwise(a) : a;
            const int32_t label = face->japanese() ? 1 : 2;
            AddLineSample(&samples, v0, label, cfg);
            // The half-turned view keeps the label, so the classes learn the script from either
            // way up and do not tell the two apart.
            AddLineSample(&samples, Turn180(v0), label, cfg);
        }
    }
    // Taken before the loop because samples grows inside it. A third as many non-text images makes
    // them about a quarter of the set: 960 text samples get 320 others.
    const size_t textCount = samples.size();
    for (size_t k = 0; k < textCount / 3; ++k) {
        Image a = NotText(rng, 14 + static_cast<int32_t>(rng() % 40), false);
        Degrade(a, rng);
        AddLineSample(&samples, a, 0, cfg);
    }
    const size_t n = samples.size();
    // Standardisation: mean and 1 / deviation as a diagonal projection.
    std::vector<double> mean(D, 0), dev(D, 0);
    for (const Sample& s : samples)
        for (int32_t j = 0; j < D; ++j) mean[j] += s.f[j];
    for (double& m : mean) m /= static_cast<double>(n);
    for (const Sample& s : samples)
        for (int32_t j = 0; j < D; ++j) dev[j] += (s.f[j] - mean[j]) * (s.f[j] - mean[j]);
    std::vector<float> scale(D);
    for (int32_t j = 0; j < D; ++j) {
        const double sd = std::sqrt(dev[j] / static_cast<double>(n));
        // A feature that hardly varies gets scale 0, which takes it out of the model; dividing by
        // its tiny deviation would blow up rounding noise.
        scale[j] = sd > 1e-6 ? static_cast<float>(1.0 / sd) : 0.0f;
    }
    std::vector<std::vector<float>> x(n, std::vector<float>(D));
    // The mean is narrowed to float first, as it is in the file, so training sees the same
    // standardised inputs the stored numbers give.
    for (size_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < D; ++j) x[i][j] = (samples[i].f[j] - static_cast<float>(mean[j])) * scale[j];
    // One logistic unit per class, trained one against the rest by full
    // gradient descent with a small weight decay.
    std::vector<double> w(static_cast<size_t>(C) * (D + 1), 0.0);
    for (int32_t it = 0; it < 400; ++it) {
        // The gradient of all samples is summed before any weight moves, so the order of the
        // samples has no effect beyond rounding.
        std::vector<double> g(w.size(), 0.0);
        for (size_t i = 0; i < n; ++i)
            for (int32_t c = 0; c < C; ++c) {
                // Each class owns D + 1 consecutive weights, the last being the bias: 105 a class
                // and 315 in all. The file stores them in the same order.
                double* wc = &w[static_cast<size_t>(c) * (D + 1)];
                double z = wc[D];
                for (int32_t j = 0; j < D; ++j) z += wc[j] * x[i][j];
                // Prediction minus target, the derivative of the logistic loss by z. In the first
                // round all weights are zero, so the prediction is 0.5 and e is -0.5 for the
                // sample's own class and 0.5 for the other two.
                const double e = 1.0 / (1.0 + std::exp(-z)) - (samples[i].label == c ? 1.0 : 0.0);
                double* gc = &g[static_cast<size_t>(c) * (D + 1)];
                for (int32_t j = 0; j < D; ++j) gc[j] += e * x[i][j];
                gc[D] += e;
            }
        // Step size 0.5 on the averaged gradient, with the decay applied to the bias as well. If a
        // quarter of the samples is class 0, its bias gradient is first 0.75 * 0.5 - 0.25 * 0.5 =
        // 0.25, and the bias moves to -0.125.
        for (size_t k = 0; k < w.size(); ++k) w[k] -= 0.5 * (g[k] / static_cast<double>(n) + 1e-4 * w[k]);
    }
    size_t right = 0;
    for (size_t i = 0; i < n; ++i) {
        int32_t best = 0;
        double top = -1e300;
        for (int32_t c = 0; c < C; ++c) {
            const double* wc = &w[static_cast<size_t>(c) * (D + 1)];
            double z = wc[D];
            for (int32_t j = 0; j < D; ++j) z += wc[j] * x[i][j];
            // The logistic curve only rises, so comparing the raw sums picks the same class as
            // comparing the outputs. On a tie the lower class number stays.
            if (z > top) top = z, best = c;
        }
        right += best == samples[i].label;
    }
    std::printf("lang_model.dat: %zu lines, %.2f%% classed right\n", n, 100.0 * static_cast<double>(right) / static_cast<double>(n));

    std::vector<uint8_t> b;
    // Header of 18 four-byte words; the ones not set below stay zero. The last two hold floats,
    // copied bit by bit because an assignment would convert them to integers.
    int32_t words[18] = {};
    words[1] = cfg.feature_type;
    words[2] = D;
    words[7] = cfg.pair_directions;
    words[8] = cfg.code_values;
    words[9] = cfg.code_bands;
    words[10] = cfg.code_levels;
    words[11] = cfg.crossing_bins;
    words[12] = cfg.profile_bands;
    words[13] = cfg.moment_orders;
    words[14] = cfg.hrun_bins;
    words[15] = cfg.vrun_bins;
    std::memcpy(&words[16], &cfg.hrun_unit, 4);
    std::memcpy(&words[17], &cfg.vrun_unit, 4);
    Append(&b, words, sizeof words);
    I32(&b, D);  // input_dims
    I32(&b, D);  // class_input_dims (P = D)
    I32(&b, 2);  // multilayer network
    I32(&b, C);
    I32(&b, 1);  // projection applied
    I32(&b, D);
    for (int32_t j = 0; j < D; ++j) F32(&b, static_cast<float>(mean[j]));
    // The projection is stored as a full D x D matrix although only its diagonal is filled: 104 *
    // 104 = 10816 floats.
    for (int32_t i = 0; i < D; ++i)
        for (int32_t j = 0; j < D; ++j) F32(&b, i == j ? scale[j] : 0.0f);
    I32(&b, 2);  // input and output layer only
    I32(&b, D);
    I32(&b, C);
    for (double v : w) F32(&b, static_cast<float>(v));
    return WriteFile(path, b);
}

// ---- the text-window cascade ----

constexpr int32_t kWw = 24, kHw = 16, kRows = 18;

// A feature: a rectangle inside the 24 x 16 window and the gradient channel, 0 to 3, it is
// averaged over.
struct Rect {
    int32_t x, y, w, h, channel;
};

std::vector<Rect> FeaturePool() {
    // Rectangles on a 4-pixel grid: 4 + 3 + 1 = 8 placements by height and row, 6 + 5 + 4 + 1 = 16
    // by width and column, over 4 channels, make 512. Stumps name a feature by its index here, so
    // the pool must not be reordered between training and writing.
    std::vector<Rect> pool;
    for (int32_t ch = 0; ch < 4; ++ch)
        for (int32_t h : {4, 8, 16})
            for (int32_t y = 0; y + h <= kHw; y += 4)
                for (int32_t w : {4, 8, 12, 24})
                    for (int32_t x = 0; x + w <= kWw; x += 4) pool.push_back({x, y, w, h, ch});
    return pool;
}

// The feature values of every non-blank window of a normalised line, as
// the plug-in's window scorer computes them.
void WindowFeatures(const uint8_t* img, int32_t N, const std::vector<Rect>& pool, std::vector<std::vector<float>>* out) {
    const int32_t rows = kRows;
    // The right corner of a window is read at column u + 24, so the last start is N - 25 and a
    // line under 25 columns gives nothing.
    const int32_t last = N - kWw - 1, half = kWw / 2;
    if (last < 0) return;
    std::vector<uint32_t> S(static_cast<size_t>(N) * rows), Q(S.size());
    orient::lines::build_integral_images(S.data(), img, N, rows, Q.data());
    std::vector<float> ch(static_cast<size_t>(N) * rows * 4);
    // The four channels share one buffer, N * 18 floats each, one after another.
    float* channels[4] = {&ch[0], &ch[S.size()], &ch[2 * S.size()], &ch[3 * S.size()]};
    orient::lines::build_gradient_channels(channels, img, N, rows);
    auto s = [&](const std::vector<uint32_t>& I, int32_t y, int32_t x) { return I[static_cast<size_t>(y) * N + x]; };
    // Windows overlap by half, and the final one is pulled back to end at the line's end: N = 60
    // gives starts 0, 12, 24 and 35.
    for (int32_t u = 0;; u = std::min(u + half, last)) {
        const uint32_t area = kWw * kHw;
        // A window's sum comes from four corners of the integral image. A partial result may dip
        // below zero, but unsigned arithmetic wraps and the final value is right.
        const uint32_t sum = s(S, 1 + kHw, u + kWw) - s(S, 1 + kHw, u) - s(S, 1, u + kWw) + s(S, 1, u);
        const uint32_t sq = s(Q, 1 + kHw, u + kWw) - s(Q, 1 + kHw, u) - s(Q, 1, u + kWw) + s(Q, 1, u);
        // Mean and mean square are cut to whole numbers before the variance: 40500 with mean 200
        // gives 500. Finer arithmetic here would shift every feature through sigma.
        const int32_t mean = static_cast<int32_t>(sum / area);
        const float var = static_cast<float>(static_cast<int64_t>(sq / area) - static_cast<int64_t>(mean) * mean);
        // A deviation under 10 grey levels counts as blank. The test also keeps sigma away from
        // zero for the division below.
        if (var >= 100) {
            const float sigma = std::sqrt(var);
            const int32_t o = N + u;
            std::vector<float> f(pool.size());
            for (size_t k = 0; k < pool.size(); ++k) {
                const Rect& r = pool[k];
                const float* c = channels[r.channel];
                // Corner offsets from the window's origin in rows of N values: x 4, y 8, w 12, h 4
                // with N = 60 gives tl 484, tr 496, bl 724, br 736. o adds the window's start, one
                // row down.
                const int32_t tl = r.x + N * r.y, tr = tl + r.w, bl = tl + N * r.h, br = tl + r.w + N * r.h;
                // The average over the rectangle divided by the window's deviation, so rectangles
                // of different size and lines of different contrast compare on one scale.
                f[k] = (c[o + br] + c[o + tl] - c[o + tr] - c[o + bl]) / static_cast<float>(r.w * r.h) / sigma;
            }
            out->push_back(std::move(f));
        }
        // The step is capped at last, so without this exit the loop would repeat the final window
        // for ever.
        if (u == last) break;
    }
}

void AddWindows(const Image& a, int32_t direction, const std::vector<Rect>& pool, std::vector<std::vector<float>>* out) {
    // The box widened across the line by a quarter of its thickness, as the
    // scorer widens a candidate (here on a page of the line's own size plus
    // a paper margin).
    const int32_t m = (direction == 0 ? a.h : a.w) / 4 + 1;
    // The corner pixel stands in for the paper tone, so the image must not be empty.
    Image page(a.w + 2 * m, a.h + 2 * m, a.px[0]);
    for (int32_t y = 0; y < a.h; ++y) std::memcpy(&page.px[static_cast<size_t>(y + m) * page.w + m], &a.px[static_cast<size_t>(y) * a.w], static_cast<size_t>(a.w));
    orient::lines::PageBox box{m, m, m + a.w - 1, m + a.h - 1};
    if (direction == 0) box.top -= (a.h) / 4, box.bottom += a.h / 4;
    else box.left -= a.w / 4, box.right += a.w / 4;
    uint8_t* img = nullptr;
    int32_t N = 0, rows = 0;
    // On a negative result the line adds no windows. Otherwise img holds the normalised line,
    // which is freed here once its features are taken.
    if (orient::lines::normalize_line_height(box, page.px.data(), &img, &N, &rows, page.w, page.h, direction) < 0) return;
    WindowFeatures(img, N, pool, out);
    std::free(img);
}

// Gathers text and non-text windows, boosts 48 stumps over the rectangle pool, sets the rejection
// thresholds, replays the cascade on the training windows for the printed rates and writes the
// model.
bool BuildCascade(std::vector<Face*>& faces, const std::string& path) {
    const std::vector<Rect> pool = FeaturePool();
    std::vector<std::vector<float>> pos, neg;
    Rng rng(23110);
    for (Face* face : faces)
        for (int32_t k = 0; k < 60; ++k) {
            const int32_t px = 14 + static_cast<int32_t>(rng() % 40);
            const bool vertical = face->japanese() && rng() % 3 == 0;
            const std::u32string text = face->japanese() ? Piece(kJapanese, rng, 8 + rng() % 16) : Piece(kLatin, rng, 16 + rng() % 40);
            Image a = face->Line(text, px, vertical, static_cast<uint8_t>(205 + rng() % 45), static_cast<uint8_t>(10 + rng() % 80));
            if (a.px.empty()) continue;
            Degrade(a, rng);
            // Text standing on its head is still text to this cascade, so half the lines are
            // turned.
            if (rng() % 2) a = Turn180(a);
            AddWindows(a, vertical ? 1 : 0, pool, &pos);
        }
    // Draws until there are at least as many non-text windows as text ones; the last image may
    // overshoot, since it can add several.
    while (neg.size() < pos.size()) {
        Image a = NotText(rng, 14 + static_cast<int32_t>(rng() % 40), false);
        Degrade(a, rng);
        const size_t before = neg.size();
        AddWindows(a, 0, pool, &neg);
        // An image whose windows are all blank adds nothing. Each such draw has a 1 in 64 chance
        // of ending the loop, so it cannot run on for ever without progress.
        if (neg.size() == before && rng() % 64 == 0) break;
    }
    const size_t P = pos.size(), Nn = neg.size(), n = P + Nn;
    // x points into pos and neg, so neither may grow from here on.
    std::vector<const std::vector<float>*> x(n);
    std::vector<double> y(n), wt(n), score(n, 0.0);
    // Text comes first, at indices below P. The stage thresholds and the final count rely on that
    // split.
    for (size_t i = 0; i < P; ++i) x[i] = &pos[i], y[i] = 1;
    for (size_t i = 0; i < Nn; ++i) x[P + i] = &neg[i], y[P + i] = -1;
    for (size_t i = 0; i < n; ++i) wt[i] = 1.0 / static_cast<double>(n);
    // Each feature's samples in value order, once.
    std::vector<std::vector<uint32_t>> order(pool.size());
    // Boosting changes the weights but not the values, so one sort serves all 48 rounds. The
    // stable sort leaves equal values in index order, which keeps the result repeatable.
    for (size_t k = 0; k < pool.size(); ++k) {
        order[k].resize(n);
        std::iota(order[k].begin(), order[k].end(), 0u);
        std::stable_sort(order[k].begin(), order[k].end(), [&](uint32_t a, uint32_t b) { return (*x[a])[k] < (*x[b])[k]; });
    }
    struct Stump {
        int32_t feature;
        float threshold, below, above, stageThreshold;
    };
    std::vector<Stump> stumps;
    constexpr int32_t kStages = 48;
    for (int32_t t = 0; t < kStages; ++t) {
        // Gentle boosting: the stump of least weighted squared error.
        double bestErr = 1e300;
        // -1e30 as stage threshold lies below any total reached here, so a stump rejects nothing
        // unless it is given a real threshold later.
        Stump best{0, 0, 0, 0, -1e30f};
        for (size_t k = 0; k < pool.size(); ++k) {
            double wl = 0, yl = 0, yyl = 0;
            double wa = 0, ya = 0;
            // Totals of weight and weighted label; the right side of each cut is these minus the
            // running left sums, so one pass tries every cut of a feature.
            for (size_t i = 0; i < n; ++i) wa += wt[i], ya += wt[i] * y[i];
            const std::vector<uint32_t>& o = order[k];
            for (size_t r = 0; r + 1 < n; ++r) {
                const uint32_t i = o[r];
                wl += wt[i], yl += wt[i] * y[i];
                (void)yyl;
                const float v0 = (*x[i])[k], v1 = (*x[o[r + 1]])[k];
                // Equal values cannot be parted by a threshold. The left sums are updated before
                // this test, so a run of equal values is counted whole at its end.
                if (v0 == v1) continue;
                const double wr = wa - wl, yr = ya - yl;
                if (wl <= 0 || wr <= 0) continue;
                // Error up to a constant: - (yl^2 / wl + yr^2 / wr).
                const double err = -(yl * yl / wl + yr * yr / wr);
                if (err < bestErr) {
                    bestErr = err;
                    // The cut lies midway between the two values, and each side answers with its
                    // weighted mean label, between -1 and 1. Weight 0.5 and label sum -0.3 below,
                    // 0.5 and 0.4 above, give outputs -0.6 and 0.8 and an error of -(0.18 + 0.32)
                    // = -0.5.
                    best = {static_cast<int32_t>(k), 0.5f * (v0 + v1), static_cast<float>(yl / wl), static_cast<float>(yr / wr), -1e30f};
                }
            }
        }
        stumps.push_back(best);
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const double h = (*x[i])[best.feature] < best.threshold ? best.below : best.above;
            score[i] += h;
            // Windows the stump gets right lose weight and the others gain: for h = 0.8 a text
            // window is multiplied by 0.45, a non-text one by 2.23. The next stump thus works on
            // what is still wrong.
            wt[i] *= std::exp(-y[i] * h);
            sum += wt[i];
        }
        for (double& v : wt) v /= sum;
        // Early rejection every twelve stages, keeping 99.5% of the text.
        if ((t + 1) % 12 == 0 && t + 1 < kStages) {
            std::vector<double> ps(score.begin(), score.begin() + static_cast<ptrdiff_t>(P));
            std::sort(ps.begin(), ps.end());
            // After stages 12, 24 and 36 the threshold goes just under the score at the 0.5% mark:
            // with P = 1000 it is ps[5], so at most five text windows fall below. The 1e-3 leaves
            // room for the rounding of float totals.
            stumps.back().stageThreshold = static_cast<float>(ps[P / 200] - 1e-3);
        }
    }
    // The last stage makes the decision: a window passes if its total is not negative.
    stumps.back().stageThreshold = 0.0f;
    // Replay with the cascade's rejections and float sums, as the plug-in
    // runs it.
    size_t tp = 0, tn = 0;
    for (size_t i = 0; i < n; ++i) {
        float total = 0;
        bool passed = true;
        for (const Stump& s : stumps) {
            total += (*x[i])[s.feature] < s.threshold ? s.below : s.above;
            // The total runs on across all stumps and is tested after each one, so a window leaves
            // at the first threshold it misses.
            if (s.stageThreshold > total) {
                passed = false;
                break;
            }
        }
        if (i < P) tp += passed;
        else tn += !passed;
    }
    std::printf("model.dat: %zu text and %zu other windows, %.2f%% and %.2f%% right\n", P, Nn,
                100.0 * static_cast<double>(tp) / static_cast<double>(P), 100.0 * static_cast<double>(tn) / static_cast<double>(Nn));

    std::vector<uint8_t> b;
    I32(&b, kWw);
    I32(&b, kHw);
    I32(&b, 0);
    I32(&b, static_cast<int32_t>(stumps.size()));
    // One fixed-layout record per stump. The order and count of the fields are the format, so
    // nothing may be added or moved without the reader changing too.
    for (const Stump& s : stumps) {
        const Rect& r = pool[static_cast<size_t>(s.feature)];
        I32(&b, 0);
        I32(&b, 1);  // one feature
        for (int32_t v : {0, 0, r.x, r.y, r.w, r.h, 0}) I32(&b, v);
        I32(&b, 0);  // count of the two unused arrays
        I32(&b, 0);
        for (int32_t v : {0, r.channel, 0, 0}) I32(&b, v);
        I32(&b, 1);  // one node: feature 0, leaf 1 below, leaf 2 above
        I32(&b, 0);
        F32(&b, s.threshold);
        // Negative children name leaves: -1 takes the value below, -2 the value above. Slot 0 of
        // the three leaf values is written as zero and neither child points to it.
        I32(&b, -1);
        I32(&b, -2);
        I32(&b, 3);
        F32(&b, 0.0f);
        F32(&b, s.below);
        F32(&b, s.above);
        I32(&b, 0);
        F32(&b, s.stageThreshold);
        for (int32_t k = 0; k < 4; ++k) I32(&b, 0);
        F32(&b, 1.0f);  // pass output
        I32(&b, 0);
        F32(&b, 0.0f);  // reject output
        I32(&b, 0);
    }
    return WriteFile(path, b);
}

}  // namespace

// Returns 2 for a wrong call, 1 for any failure and 0 when both models and their checksum list are
// written. Each step runs only while rc is 0, and the clean-up at the end runs either way.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvr_orientmodelbuild OUTDIR FACE[:ja]...\n");
        return 2;
    }
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return 1;
    std::vector<Face*> faces;
    int rc = 0;
    for (int i = 2; i < argc; ++i) {
        std::string spec = argv[i];
        // The length test keeps an argument that is nothing but the suffix as a path.
        const bool ja = spec.size() > 3 && spec.compare(spec.size() - 3, 3, ":ja") == 0;
        if (ja) spec.resize(spec.size() - 3);
        // A face that failed is kept in the list too, so it is deleted with the rest, and the loop
        // goes on to name every unreadable face in one run.
        faces.push_back(new Face(lib, spec, ja));
        if (!faces.back()->ok()) {
            std::fprintf(stderr, "kvr_orientmodelbuild: cannot read the face %s\n", spec.c_str());
            rc = 1;
        }
    }
    const std::string out = argv[1];
    if (rc == 0 && !BuildLangModel(faces, out + "/lang_model.dat")) {
        std::fprintf(stderr, "kvr_orientmodelbuild: cannot write %s/lang_model.dat\n", out.c_str());
        rc = 1;
    }
    if (rc == 0 && !BuildCascade(faces, out + "/model.dat")) {
        std::fprintf(stderr, "kvr_orientmodelbuild: cannot write %s/model.dat\n", out.c_str());
        rc = 1;
    }
    // Read back with the plug-in's own readers: what they refuse fails the build.
    if (rc == 0) {
        // This comes before the checksum list is written, so a pair of models the readers refuse
        // gets no new list.
        orient::LineDirectionModel* lm = orient::load_lang_model(out);
        orient::TextCascadeModel* cm = orient::load_model(out);
        if (!lm || !cm || !orient::lines::cascade_fits(*cm)) {
            std::fprintf(stderr, "kvr_orientmodelbuild: the plug-in refuses the models it wrote\n");
            rc = 1;
        }
        delete lm;
        delete cm;
    }
    // The checksum list the plug-in checks the models against before it reads them.
    if (rc == 0 && !plat::WriteFileSums(out, orient::kModelSumsList, {"lang_model.dat", "model.dat"})) {
        std::fprintf(stderr, "kvr_orientmodelbuild: cannot write %s/%s\n", out.c_str(), orient::kModelSumsList);
        rc = 1;
    }
    // Faces go before the library: FT_Done_FreeType releases faces that are still open, and
    // closing them afterwards would touch freed memory.
    for (Face* f : faces) delete f;
    FT_Done_FreeType(lib);
    return rc;
}
