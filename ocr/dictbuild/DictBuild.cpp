// The OCR engine's dictionary builder. It renders the engine's character set
// with FreeType from the training faces given on the command line (several
// sizes and stroke weights, with blur, noise, a small rotation and several
// binarisation thresholds as a scan gives them, all from fixed seeds),
// computes each sample's features with the engine's own feature code, and
// writes into the output folder:
//   3all_reduceM.dic / .mag   templates (clustered per character) and the
//                             category ranges of the basic dictionary
//   USER1/USER2 .dic / .mag   the two user dictionaries, empty
//   3all_reduceM.evc          the 288-to-16 discriminant projection
//   3all_reduceM.cix          the category index of the coarse stage
//   3all_reduceM.mqdf         MQDF parameters per character
//   3all_reduceM.bys          the Bayes model of the candidate re-ranking,
//                             from the same per-character statistics
// Usage: kvr_dictbuild OUTDIR FACE...  (faces: path[@family][:kanji][:nolatin][:nolower]
// [:formsof=FAMILY], the family picking a face of a collection, the suffixes
// marking a face whose kanji are trained too, one whose half-width Latin is
// not, one whose lowercase letters are not, and one that trains only its
// forms of the kanji that differ from those of the collection's face FAMILY).
// The same inputs give the same files; the work is split over two threads
// by character, each character with a seed of its own.
#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/base/BayesModel.h"
#include "ocr/base/DictionarySet.h"
#include "platform/base/FileSums.h"
#include "ocr/dictbuild/CharacterSet.h"
#include "ocr/dictbuild/Eigen.h"
#include "ocr/dictbuild/MqdfStore.h"
#include "ocr/dictbuild/TrainingFaces.h"

#include <ft2build.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDpi = 300;
constexpr double kPoints[] = {9.0, 11.0, 14.0};
constexpr int kThresholds[] = {72, 128, 184};  // thick, normal, thin
constexpr int kEmbolden[] = {0, 40};           // outline growth in 26.6 units at 9 pt, scaled by size
constexpr int kMaxTemplates = 4;
constexpr int kKanjiTemplates = 2;
constexpr int kAxes = 10;
constexpr int kVectorScale = 4096;
// The index keeps a character beyond its training samples' levels by a
// margin: faces it never saw spread further.
int Margin(int lo, int hi) { return 2 + (hi - lo) / 2; }

struct FormRun {
    size_t face;
    int start;
    bool whole;  // a face of its own whose every kanji was drawn (":forms")
};

// A face whose every kanji is drawn differs from the shared faces in style
// throughout, so a near tie with another kanji tells its style, not its
// form: its form is kept only where clearly nearer another kanji, and not
// where it lies within that kanji's own spread (its shared samples' mean
// square distance from their mean), where it would take that kanji's
// readings in other faces (the 干 of a brush face, near 千, took a bold
// gothic's 千).
constexpr double kWholeFaceFormNearer = 0.97;
constexpr double kWholeFaceFormOutside = 1.5;

struct ClassSamples {
    CharEntry ch;
    std::vector<uint8_t> features;  // count x 288
    int count = 0;
    // The leading samples, from the faces that draw every character of
    // their categories; the regional forms of kanji follow them.
    int shared = 0;
    // Each regional face's forms, in order: the face and its first sample;
    // a run ends where the next begins (the last at count).
    std::vector<FormRun> form_runs;
};

// A small deterministic generator (the seed is the character's code).
struct Lcg {
    uint64_t s;
    explicit Lcg(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    double Uniform() { return Next() / 2147483648.0; }
};

int ReferenceSize(double points) { return static_cast<int>(points * kDpi / 72 * 0.75); }

const uint8_t* Sample(const ClassSamples& c, int i) { return &c.features[static_cast<size_t>(i) * kFeatureDimension]; }

// The mean of samples [from, to) of a class.
std::vector<double> SampleMean(const ClassSamples& c, int from, int to) {
    std::vector<double> m(kFeatureDimension, 0.0);
    for (int i = from; i < to; ++i)
        for (int d = 0; d < kFeatureDimension; ++d) m[d] += Sample(c, i)[d];
    for (double& v : m) v /= to - from;
    return m;
}

// A region's form of a kanji is kept where its samples' mean lies nearer
// another kanji's shared mean than its own (the Taiwanese 置 nearer 畳, 直
// nearer 宜): the forms that read as another kanji. The others, a stroke's
// end or a proportion apart, would only widen the class, and with it the
// reach of its MQDF distance over other faces' shapes, for nothing. Each
// regional face is judged apart, and where its form of a kanji is kept, so is
// its form of that nearest kanji: a kept 丸 of a regular-script face, near the
// shared 九, would otherwise draw the same face's 九 to it (unless that form
// lies within another kanji's spread).
void KeepMisreadForms(std::vector<ClassSamples>& classes) {
    std::vector<size_t> kanji;
    std::vector<std::vector<double>> means;
    std::vector<size_t> slot(classes.size(), SIZE_MAX);
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i].ch.category == kCatKanji && classes[i].ch.templates && classes[i].shared >= 2) {
            slot[i] = kanji.size();
            kanji.push_back(i);
            means.push_back(SampleMean(classes[i], 0, classes[i].shared));
        }
    // Each kanji's shared spread: its shared samples' mean square distance from their mean.
    std::vector<double> spread(kanji.size(), 0.0);
    for (size_t k = 0; k < kanji.size(); ++k) {
        const ClassSamples& c = classes[kanji[k]];
        for (int i = 0; i < c.shared; ++i)
            for (int d = 0; d < kFeatureDimension; ++d)
                spread[k] += (Sample(c, i)[d] - means[k][d]) * (Sample(c, i)[d] - means[k][d]);
        spread[k] /= c.shared;
    }
    // Per kanji and regional run, the kanji its form lies nearer, or SIZE_MAX;
    // and whether the form lies within another kanji's spread (never kept).
    std::vector<std::vector<size_t>> nearer(kanji.size());
    std::vector<std::vector<char>> inside(kanji.size());
    auto judge = [&](size_t first) {
        for (size_t k = first; k < kanji.size(); k += 2) {
            const ClassSamples& c = classes[kanji[k]];
            for (size_t r = 0; r < c.form_runs.size(); ++r) {
                const int from = c.form_runs[r].start;
                const int to = r + 1 < c.form_runs.size() ? c.form_runs[r + 1].start : c.count;
                const std::vector<double> regional = SampleMean(c, from, to);
                double own = 0;
                for (int d = 0; d < kFeatureDimension; ++d) own += (regional[d] - means[k][d]) * (regional[d] - means[k][d]);
                double nearest = 1e300;
                size_t which = SIZE_MAX;
                for (size_t o = 0; o < kanji.size(); ++o) {
                    if (o == k) continue;
                    double s = 0;
                    for (int d = 0; d < kFeatureDimension && s < nearest; ++d)
                        s += (regional[d] - means[o][d]) * (regional[d] - means[o][d]);
                    if (s < nearest) nearest = s, which = o;
                }
                const double bound = c.form_runs[r].whole ? kWholeFaceFormNearer * own : own;
                const bool within = c.form_runs[r].whole && nearest < kWholeFaceFormOutside * spread[which];
                nearer[k].push_back(nearest < bound && !within ? which : SIZE_MAX);
                inside[k].push_back(within);
            }
        }
    };
    std::thread second(judge, 1);
    judge(0);
    second.join();
    std::vector<std::vector<char>> keep(kanji.size());
    for (size_t k = 0; k < kanji.size(); ++k) keep[k].assign(nearer[k].size(), 0);
    for (size_t k = 0; k < kanji.size(); ++k)
        for (size_t r = 0; r < nearer[k].size(); ++r) {
            const size_t o = nearer[k][r];
            if (o == SIZE_MAX) continue;
            keep[k][r] = 1;
            const std::vector<FormRun>& runs = classes[kanji[o]].form_runs;
            const size_t face = classes[kanji[k]].form_runs[r].face;
            for (size_t q = 0; q < runs.size(); ++q)
                if (runs[q].face == face && !inside[o][q]) keep[o][q] = 1;
        }
    for (size_t i = 0; i < classes.size(); ++i) {
        ClassSamples& c = classes[i];
        if (c.form_runs.empty()) continue;
        int kept = c.shared;
        for (size_t r = 0; slot[i] != SIZE_MAX && r < c.form_runs.size(); ++r) {
            const int from = c.form_runs[r].start;
            const int to = r + 1 < c.form_runs.size() ? c.form_runs[r + 1].start : c.count;
            if (!keep[slot[i]][r]) continue;
            // Kept: moved down over the runs dropped before it.
            if (kept != from)
                std::memmove(&c.features[static_cast<size_t>(kept) * kFeatureDimension],
                             &c.features[static_cast<size_t>(from) * kFeatureDimension],
                             static_cast<size_t>(to - from) * kFeatureDimension);
            kept += to - from;
        }
        c.count = kept;
        c.features.resize(static_cast<size_t>(c.count) * kFeatureDimension);
        c.form_runs.clear();
    }
}

// Renders, degrades and binarises the samples of one character in each face.
class SampleMaker {
public:
    explicit SampleMaker(const std::vector<TrainingFace>& faces) : faces_(faces, "kvr_dictbuild") {}
    bool ok() const { return faces_.ok(); }

    void Make(ClassSamples& c) {
        Lcg rng(c.ch.sjis);
        for (size_t fi = 0; fi < faces_.size(); ++fi)
            if (!faces_.regional(fi)) MakeIn(c, fi, rng);
        c.shared = c.count;
        for (size_t fi = 0; fi < faces_.size(); ++fi) {
            if (!faces_.regional(fi)) continue;
            const int start = c.count;
            MakeIn(c, fi, rng);
            if (c.count > start) c.form_runs.push_back({fi, start, faces_.whole_face_forms(fi)});
        }
    }

private:
    void MakeIn(ClassSamples& c, size_t fi, Lcg& rng) {
        if (!faces_.trains(fi, c.ch.category, c.ch.unicode)) return;
        FT_Face face = faces_.face(fi);
        if (!FT_Get_Char_Index(face, c.ch.unicode)) return;
        for (double pt : kPoints)
            for (int bold : kEmbolden)
                for (int threshold : kThresholds) {
                    const double angle = (rng.Uniform() - 0.5) * 4.0 * M_PI / 180.0;  // +-2 degrees
                    const int noise = static_cast<int>(rng.Next() % 40);
                    const bool blur = rng.Next() & 1;
                    if (!Render(face, c.ch.unicode, pt, bold, angle)) continue;
                    if (c.ch.turned) Turn();
                    Degrade(blur, noise, rng);
                    if (!Binarise(threshold)) continue;
                    uint8_t out[kFeatureDimension];
                    CharImageRef ref{bits_.data(), w_, &box_};
                    if (char_box_features(ref, ReferenceSize(pt), out) != 0) continue;
                    c.features.insert(c.features.end(), out, out + kFeatureDimension);
                    ++c.count;
                }
    }

    bool Render(FT_Face face, char32_t ch, double pt, int bold, double angle) {
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pt * 64), kDpi, kDpi);
        FT_Matrix m{static_cast<FT_Fixed>(std::cos(angle) * 65536), static_cast<FT_Fixed>(-std::sin(angle) * 65536),
                    static_cast<FT_Fixed>(std::sin(angle) * 65536), static_cast<FT_Fixed>(std::cos(angle) * 65536)};
        FT_Set_Transform(face, &m, nullptr);
        if (FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return false;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
        if (bold) FT_Outline_Embolden(&face->glyph->outline, static_cast<FT_Pos>(bold * pt / 9.0));
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return false;
        const FT_Bitmap& bm = face->glyph->bitmap;
        if (bm.width == 0 || bm.rows == 0) return false;
        w_ = static_cast<int>(bm.width) + 2 * kMargin;
        h_ = static_cast<int>(bm.rows) + 2 * kMargin;
        grey_.assign(static_cast<size_t>(w_) * h_, 0);
        for (unsigned y = 0; y < bm.rows; ++y)
            std::memcpy(&grey_[static_cast<size_t>(y + kMargin) * w_ + kMargin],
                        bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, bm.width);
        return true;
    }

    // Turns the grey image a quarter clockwise: the column form of a bracket or bar.
    void Turn() {
        tmp_.assign(grey_.size(), 0);
        for (int y = 0; y < w_; ++y)
            for (int x = 0; x < h_; ++x)
                tmp_[static_cast<size_t>(y) * h_ + x] = grey_[static_cast<size_t>(h_ - 1 - x) * w_ + y];
        grey_.swap(tmp_);
        std::swap(w_, h_);
    }

    // A 3 x 3 blur (optical spread) and uniform noise (paper and sensor).
    void Degrade(bool blur, int noise, Lcg& rng) {
        if (blur) {
            tmp_ = grey_;
            for (int y = 1; y + 1 < h_; ++y)
                for (int x = 1; x + 1 < w_; ++x) {
                    const uint8_t* p = &tmp_[static_cast<size_t>(y) * w_ + x];
                    const int s = 4 * p[0] + 2 * (p[-1] + p[1] + p[-w_] + p[w_]) + p[-w_ - 1] + p[-w_ + 1] +
                                  p[w_ - 1] + p[w_ + 1];
                    grey_[static_cast<size_t>(y) * w_ + x] = static_cast<uint8_t>(s >> 4);
                }
        }
        if (noise)
            for (uint8_t& v : grey_) {
                const int n = static_cast<int>(rng.Next() % (2 * noise + 1)) - noise;
                v = static_cast<uint8_t>(std::clamp(v + n, 0, 255));
            }
    }

    bool Binarise(int threshold) {
        const int stride = (w_ + 7) / 8;
        bits_.assign(static_cast<size_t>(stride) * h_, 0);
        int x1 = w_, y1 = h_, x2 = -1, y2 = -1;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                if (grey_[static_cast<size_t>(y) * w_ + x] < threshold) continue;
                bits_[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
        if (x2 < 0) return false;
        box_ = CharBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                       static_cast<uint16_t>(y2)};
        return true;
    }

    static constexpr int kMargin = 4;
    OpenTrainingFaces faces_;
    std::vector<uint8_t> grey_, tmp_, bits_;
    int w_ = 0, h_ = 0;
    CharBox box_{};
};


// k-means (squared Euclidean) with farthest-first seeds: deterministic.
std::vector<std::vector<int>> Cluster(const ClassSamples& c, int k) {
    const int n = c.count;
    k = std::min(k, std::max(1, n / 8));
    auto dist = [&](int i, const std::vector<double>& m) {
        double s = 0;
        const uint8_t* f = Sample(c, i);
        for (int d = 0; d < kFeatureDimension; ++d) s += (f[d] - m[d]) * (f[d] - m[d]);
        return s;
    };
    std::vector<double> mean(kFeatureDimension, 0.0);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < kFeatureDimension; ++d) mean[d] += Sample(c, i)[d];
    for (double& v : mean) v /= n;
    std::vector<std::vector<double>> centres;
    std::vector<double> near(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) near[i] = dist(i, mean);
    for (int j = 0; j < k; ++j) {
        const int far = static_cast<int>(std::max_element(near.begin(), near.end()) - near.begin());
        std::vector<double> m(Sample(c, far), Sample(c, far) + kFeatureDimension);
        centres.push_back(m);
        for (int i = 0; i < n; ++i) near[i] = std::min(near[i], dist(i, m));
    }
    std::vector<int> assign(static_cast<size_t>(n), 0);
    for (int iter = 0; iter < 6; ++iter) {
        for (int i = 0; i < n; ++i) {
            double best = 1e300;
            for (int j = 0; j < k; ++j) {
                const double dd = dist(i, centres[j]);
                if (dd < best) best = dd, assign[i] = j;
            }
        }
        for (int j = 0; j < k; ++j) {
            std::vector<double> m(kFeatureDimension, 0.0);
            int cnt = 0;
            for (int i = 0; i < n; ++i)
                if (assign[i] == j) {
                    ++cnt;
                    for (int d = 0; d < kFeatureDimension; ++d) m[d] += Sample(c, i)[d];
                }
            if (cnt == 0) continue;
            for (double& v : m) v /= cnt;
            centres[j] = m;
        }
    }
    std::vector<std::vector<int>> groups(static_cast<size_t>(k));
    for (int i = 0; i < n; ++i) groups[assign[i]].push_back(i);
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const std::vector<int>& g) { return g.empty(); }),
                 groups.end());
    return groups;
}

struct MqdfClass {
    uint16_t code = 0;
    uint8_t mean[kFeatureDimension]{};
    std::vector<double> eigenvalues;   // descending
    std::vector<double> eigenvectors;  // axes x 288, unit length
    double residual = 0;               // mean variance beyond the axes
};

// The leading axes of a class's covariance, through the samples' Gram matrix.
MqdfClass ClassMqdf(const ClassSamples& c) {
    MqdfClass m;
    m.code = c.ch.sjis;
    const int n = c.count;
    std::vector<double> mean(kFeatureDimension, 0.0);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < kFeatureDimension; ++d) mean[d] += Sample(c, i)[d];
    for (int d = 0; d < kFeatureDimension; ++d) {
        mean[d] /= n;
        m.mean[d] = static_cast<uint8_t>(std::lround(mean[d]));
    }
    std::vector<double> x(static_cast<size_t>(n) * kFeatureDimension);
    double trace = 0;
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < kFeatureDimension; ++d) {
            const double v = Sample(c, i)[d] - mean[d];
            x[static_cast<size_t>(i) * kFeatureDimension + d] = v;
            trace += v * v;
        }
    trace /= n;
    std::vector<double> gram(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            double s = 0;
            const double* a = &x[static_cast<size_t>(i) * kFeatureDimension];
            const double* b = &x[static_cast<size_t>(j) * kFeatureDimension];
            for (int d = 0; d < kFeatureDimension; ++d) s += a[d] * b[d];
            gram[static_cast<size_t>(i) * n + j] = gram[static_cast<size_t>(j) * n + i] = s / n;
        }
    std::vector<double> values, vectors;
    symmetric_eigen(gram, n, values, vectors);
    const int axes = std::min(kAxes, n - 1);
    double kept = 0;
    for (int a = 0; a < axes; ++a) {
        if (values[a] <= 1e-9) break;
        std::vector<double> v(kFeatureDimension, 0.0);
        for (int i = 0; i < n; ++i) {
            const double w = vectors[static_cast<size_t>(i) * n + a];
            for (int d = 0; d < kFeatureDimension; ++d) v[d] += w * x[static_cast<size_t>(i) * kFeatureDimension + d];
        }
        double norm = 0;
        for (double t : v) norm += t * t;
        norm = std::sqrt(norm);
        if (norm <= 1e-9) break;
        for (double& t : v) t /= norm;
        m.eigenvalues.push_back(values[a]);
        m.eigenvectors.insert(m.eigenvectors.end(), v.begin(), v.end());
        kept += values[a];
    }
    m.residual = std::max(trace - kept, 0.0) / (kFeatureDimension - static_cast<int>(m.eigenvalues.size()));
    return m;
}

void PutU16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Written beside the target and renamed over it: an engine that has the
// old file mapped keeps reading the old content instead of a file cut short
// under it.
bool WriteFile(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    const bool ok = out && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(part.c_str());
        std::fprintf(stderr, "kvr_dictbuild: cannot write %s\n", path.c_str());
    }
    return ok;
}

// The engine's reduction of one feature vector (16-bit wrapping sums / 256).
void Reduce(const uint8_t* f, const std::vector<int16_t>& table, int8_t out[16]) {
    for (int i = 0; i < 16; ++i) {
        uint16_t s = 0;
        const int16_t* row = &table[static_cast<size_t>(i) * kFeatureDimension];
        for (int j = 0; j < kFeatureDimension; ++j)
            s = static_cast<uint16_t>(s + static_cast<uint16_t>(static_cast<int8_t>(f[j]) * row[j]));
        out[i] = static_cast<int8_t>(static_cast<int16_t>(s) / 256);
    }
}

double& At(std::vector<double>& m, int D, int a, int b) { return m[static_cast<size_t>(a) * D + b]; }

// The discriminant projection, from each class's shared samples: whiten the within-class scatter, take the
// leading axes of the between-class scatter there, remove each axis's mean
// through the direction that is nearly constant over the samples (the
// engine's reduction has no offset), and scale each axis so that no
// feature vector wraps the engine's 16-bit sum.
std::vector<int16_t> Projection(const std::vector<const ClassSamples*>& classes) {
    const int D = kFeatureDimension;
    std::vector<double> sw(static_cast<size_t>(D) * D, 0.0), sb(static_cast<size_t>(D) * D, 0.0),
        second(static_cast<size_t>(D) * D, 0.0);
    std::vector<double> grand(D, 0.0), mu(D), diff(D);
    const double count = static_cast<double>(classes.size());
    for (const ClassSamples* c : classes) {
        std::fill(mu.begin(), mu.end(), 0.0);
        for (int i = 0; i < c->shared; ++i)
            for (int d = 0; d < D; ++d) mu[d] += Sample(*c, i)[d];
        for (double& v : mu) v /= c->shared;
        // Within-class scatter from about 12 samples a class, spread over its faces.
        const int step = std::max(1, c->shared / 12);
        for (int i = 0; i < c->shared; i += step) {
            for (int d = 0; d < D; ++d) diff[d] = Sample(*c, i)[d] - mu[d];
            for (int a = 0; a < D; ++a) {
                const double da = diff[a];
                double* row = &sw[static_cast<size_t>(a) * D];
                for (int b = a; b < D; ++b) row[b] += da * diff[b];
            }
        }
        for (int a = 0; a < D; ++a) {
            double* row = &sb[static_cast<size_t>(a) * D];
            for (int b = a; b < D; ++b) row[b] += mu[a] * mu[b];
        }
        for (int d = 0; d < D; ++d) grand[d] += mu[d];
    }
    for (double& v : grand) v /= count;
    for (int a = 0; a < D; ++a)
        for (int b = a; b < D; ++b) {
            At(sw, D, b, a) = At(sw, D, a, b);
            const double m2 = At(sb, D, a, b) / count;
            At(second, D, a, b) = At(second, D, b, a) = m2;
            At(sb, D, a, b) = At(sb, D, b, a) = m2 - grand[a] * grand[b];
        }
    double trace = 0;
    for (int a = 0; a < D; ++a) trace += At(sw, D, a, a);
    for (double& v : sw) v /= trace / D;
    std::vector<double> values, vectors;
    symmetric_eigen(sw, D, values, vectors);
    // Whitening W = U diag(1 / sqrt(d + eps)).
    std::vector<double> white(static_cast<size_t>(D) * D);
    for (int a = 0; a < D; ++a)
        for (int k = 0; k < D; ++k) At(white, D, a, k) = At(vectors, D, a, k) / std::sqrt(std::max(values[k], 0.0) + 1e-2);
    std::vector<double> tmp(static_cast<size_t>(D) * D, 0.0), sbw(static_cast<size_t>(D) * D, 0.0);
    for (int a = 0; a < D; ++a)
        for (int k = 0; k < D; ++k) {
            double s = 0;
            for (int b = 0; b < D; ++b) s += At(sb, D, a, b) * At(white, D, b, k);
            At(tmp, D, a, k) = s;
        }
    for (int k = 0; k < D; ++k)
        for (int l = 0; l < D; ++l) {
            double s = 0;
            for (int a = 0; a < D; ++a) s += At(white, D, a, k) * At(tmp, D, a, l);
            At(sbw, D, k, l) = s;
        }
    std::vector<double> bvalues, bvectors;
    symmetric_eigen(sbw, D, bvalues, bvectors);
    // c with E[(c . f - 1)^2] least: c . f is about 1 for every sample.
    std::vector<double> mvalues, mvectors, c(D, 0.0);
    symmetric_eigen(second, D, mvalues, mvectors);
    for (int k = 0; k < D; ++k) {
        if (mvalues[k] <= 1e-6 * mvalues[0]) continue;
        double proj = 0;
        for (int d = 0; d < D; ++d) proj += At(mvectors, D, d, k) * grand[d];
        for (int d = 0; d < D; ++d) c[d] += At(mvectors, D, d, k) * proj / (mvalues[k] + 1e-3 * mvalues[0]);
    }
    std::vector<int16_t> table(static_cast<size_t>(16) * D);
    for (int i = 0; i < 16; ++i) {
        std::vector<double> p(D, 0.0);
        for (int a = 0; a < D; ++a) {
            double s = 0;
            for (int k = 0; k < D; ++k) s += At(white, D, a, k) * At(bvectors, D, k, i);
            p[a] = s;
        }
        double mean = 0;
        for (int d = 0; d < D; ++d) mean += p[d] * grand[d];
        for (int d = 0; d < D; ++d) p[d] -= mean * c[d];
        double extent = 1e-9;
        for (const ClassSamples* cs : classes)
            for (int s = 0; s < cs->shared; s += std::max(1, cs->shared / 4)) {
                double v = 0;
                for (int d = 0; d < D; ++d) v += p[d] * Sample(*cs, s)[d];
                extent = std::max(extent, std::fabs(v));
            }
        // The engine sums each dimension in 16 bits, wrapping, so the axis is
        // scaled so that no vector of feature values (0..57) takes the sum out
        // of range: 57 times the sum of its positive entries stays at most
        // 32767, 57 times that of its negative ones at least -32768. (The
        // samples alone would allow a larger scale, but faces never seen
        // spread further, and a wrapped value lands at the far end.)
        double positive = 0, negative = 0;
        for (int d = 0; d < D; ++d) (p[d] > 0 ? positive : negative) += std::fabs(p[d]);
        double scale = std::min(110.0 * 256.0 / extent, 32767.0 / (57.0 * std::max({positive, negative, 1e-9})));
        int16_t* row = &table[static_cast<size_t>(i) * D];
        for (;; scale *= 0.995) {
            long high = 0, low = 0;
            for (int d = 0; d < D; ++d) {
                row[d] = static_cast<int16_t>(std::clamp<long>(std::lround(p[d] * scale), -32767, 32767));
                (row[d] > 0 ? high : low) += 57L * row[d];
            }
            if (high <= 32767 && low >= -32768) break;
        }
    }
    return table;
}

void PutBe16(std::string& s, uint16_t v) {
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
}
uint16_t Clamp16(double v) { return static_cast<uint16_t>(std::clamp<long>(std::lround(v), 0, 65535)); }

// The Bayes model file (big-endian records of a fixed count) from the MQDF
// statistics: per class its code, its sample count as the weight, its mean,
// as variances its axes' eigenvalues and then its residual variance, so that
// the row's sum is the class's total variance, and as sub-vectors its unit
// axes scaled by 128 (the re-ranking takes a projection as dot / 128).
// Classes past the last trained one are empty (code 0, weight 0: no
// category maps to them), with the trained rows' mean variance, so that the
// engine's mean variance over every row is that of the trained classes.
std::string BayesModelFile(const std::vector<MqdfClass>& mqdf, const std::vector<size_t>& trained,
                           const std::vector<ClassSamples>& classes) {
    const size_t count = std::min(trained.size(), static_cast<size_t>(kBayesClassCount));
    std::string out;
    out.reserve(static_cast<size_t>(kBayesClassCount) * kBayesRecordBytes);
    double total = 0;
    for (size_t t = 0; t < count; ++t) {
        const MqdfClass& m = mqdf[trained[t]];
        PutBe16(out, m.code);
        PutBe16(out, Clamp16(classes[trained[t]].count));
        out.append(reinterpret_cast<const char*>(m.mean), kFeatureDimension);
        const int axes = std::min(static_cast<int>(m.eigenvalues.size()), kBayesModelVectors);
        for (int d = 0; d < kFeatureDimension; ++d) {
            const uint16_t v = Clamp16(d < axes ? m.eigenvalues[d] : m.residual);
            total += v;
            PutBe16(out, v);
        }
        for (int a = 0; a < kBayesMaxSubVectors; ++a)
            for (int d = 0; d < kFeatureDimension; ++d) {
                const double u = a < axes ? m.eigenvectors[static_cast<size_t>(a) * kFeatureDimension + d] : 0.0;
                out += static_cast<char>(static_cast<int8_t>(std::clamp<long>(std::lround(u * 128.0), -127, 127)));
            }
    }
    const uint16_t filler = Clamp16(count ? total / (static_cast<double>(count) * kFeatureDimension) : 0.0);
    for (size_t t = count; t < static_cast<size_t>(kBayesClassCount); ++t) {
        out.append(4 + kFeatureDimension, '\0');
        for (int d = 0; d < kFeatureDimension; ++d) PutBe16(out, filler);
        out.append(static_cast<size_t>(kBayesMaxSubVectors) * kFeatureDimension, '\0');
    }
    return out;
}

// One template of a character: its mean features and reduced vector.
struct Template {
    uint16_t code = 0;
    int category = 0;
    size_t cls = 0;
    uint8_t detail[kFeatureDimension]{};
    int8_t coarse[16]{};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvr_dictbuild OUTDIR FACE[@family][:kanji][:nolatin][:nolower][:formsof=FAMILY]...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::vector<TrainingFace> faces = training_faces_from_args(argc, argv, 2);
    const std::vector<CharEntry> chars = drawn_character_set();
    if (chars.empty()) {
        std::fprintf(stderr, "kvr_dictbuild: no character set (iconv lacks CP932)\n");
        return 1;
    }

    // Samples, clusters and MQDF axes: two threads over alternate characters.
    std::vector<ClassSamples> classes(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) classes[i].ch = chars[i];
    std::vector<MqdfClass> mqdf(chars.size());
    // The residual variance of each class over its shared samples: the base
    // variance of every class's distance is theirs, as without regional forms.
    std::vector<double> shared_residual(chars.size(), 0.0);
    std::vector<std::vector<std::vector<int>>> groups(chars.size());
    bool faces_ok[2] = {true, true};
    auto make = [&](size_t first) {
        SampleMaker maker(faces);
        if (!maker.ok()) {
            faces_ok[first] = false;
            return;
        }
        for (size_t i = first; i < classes.size(); i += 2) maker.Make(classes[i]);
    };
    std::thread maker(make, 1);
    make(0);
    maker.join();
    if (!faces_ok[0] || !faces_ok[1]) return 1;
    KeepMisreadForms(classes);
    auto work = [&](size_t first) {
        for (size_t i = first; i < classes.size(); i += 2) {
            if (classes[i].count < 2) {
                classes[i].count = 0;
                continue;
            }
            if (!classes[i].ch.templates) continue;
            groups[i] = Cluster(classes[i], classes[i].ch.category == kCatKanji ? kKanjiTemplates : kMaxTemplates);
            mqdf[i] = ClassMqdf(classes[i]);
            shared_residual[i] = mqdf[i].residual;
            if (classes[i].shared > 1 && classes[i].shared < classes[i].count) {
                ClassSamples shared = classes[i];
                shared.count = shared.shared;
                shared_residual[i] = ClassMqdf(shared).residual;
            }
        }
    };
    std::thread second(work, 1);
    work(0);
    second.join();
    std::vector<size_t> trained;
    std::vector<const ClassSamples*> used;
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i].count > 0) {
            // A character drawn for the reduction only shapes the projection
            // and has no templates, MQDF parameters or Bayes record.
            if (classes[i].ch.templates) trained.push_back(i);
            // The column forms are left out of the reduction, so that the
            // projection, and with it every horizontal reading, stays the one
            // learnt over the characters of both writings.
            // The regional forms of kanji are left out of it as well: they
            // add templates for those forms and leave the projection, and
            // so the reading of every other face, as it was.
            if (classes[i].ch.category != kCatSymbolT && classes[i].shared > 0) used.push_back(&classes[i]);
        } else {
            std::fprintf(stderr, "kvr_dictbuild: no training face draws U+%04X; left out\n",
                         static_cast<unsigned>(classes[i].ch.unicode));
        }
    const std::vector<int16_t> reduction = Projection(used);

    // Templates in dictionary order: by category, then by code.
    std::vector<Template> templates;
    for (size_t i : trained) {
        const ClassSamples& c = classes[i];
        for (const std::vector<int>& g : groups[i]) {
            Template t;
            t.code = c.ch.sjis;
            t.category = c.ch.category;
            t.cls = i;
            std::vector<double> sum(kFeatureDimension, 0.0), rsum(16, 0.0);
            for (int s : g) {
                int8_t r[16];
                Reduce(Sample(c, s), reduction, r);
                for (int d = 0; d < kFeatureDimension; ++d) sum[d] += Sample(c, s)[d];
                for (int d = 0; d < 16; ++d) rsum[d] += r[d];
            }
            const double n = static_cast<double>(g.size());
            for (int d = 0; d < kFeatureDimension; ++d) t.detail[d] = static_cast<uint8_t>(std::lround(sum[d] / n));
            for (int d = 0; d < 16; ++d) t.coarse[d] = static_cast<int8_t>(std::lround(rsum[d] / n));
            templates.push_back(t);
        }
    }
    std::stable_sort(templates.begin(), templates.end(), [](const Template& a, const Template& b) {
        return a.category != b.category ? a.category < b.category : a.code < b.code;
    });
    const int n = static_cast<int>(templates.size());
    if (n == 0 || n > 65535) return 1;

    // Basic dictionary and its management file; empty user dictionaries.
    std::string dic("BASICDICFILE");
    dic.resize(16, '\0');
    for (const Template& t : templates) {
        PutU16(dic, t.code);
        dic.append(reinterpret_cast<const char*>(t.coarse), 16);
        dic.append(reinterpret_cast<const char*>(t.detail), kFeatureDimension);
    }
    // Horizontal reading takes every record but the column forms, which come
    // last; vertical reading every record but the horizontal forms of the
    // turned symbols, which come first.
    int yoko_end = n, tate_start = 0;
    for (int i = 0; i < n; ++i) {
        if (templates[i].category == kCatSymbolF) tate_start = i + 1;
        if (templates[i].category == kCatSymbolT && yoko_end == n) yoko_end = i;
    }
    std::string mag = "BASICKANRIFILE\nMOJI_NUM " + std::to_string(n) + "\n";
    mag += "YOKO_ALL 0 " + std::to_string(yoko_end) + "\nTATE_ALL " + std::to_string(tate_start) + " " +
           std::to_string(n) + "\n";
    for (int cat = 0; cat < kCatCount; ++cat) {
        int low = -1, high = -1;
        for (int i = 0; i < n; ++i)
            if (templates[i].category == cat) {
                if (low < 0) low = i;
                high = i + 1;
            }
        if (low < 0) continue;
        const std::string range = " " + std::to_string(low) + " " + std::to_string(high) + "\n";
        mag += category_key(cat) + range;
        // Vertical writing reads the kana through ranges of their own, the
        // same as the horizontal ones (a small kana differs by its place in
        // the cell only, which the post-check measures).
        if (cat == kCatHiraganaF) mag += "HIRAGANA_T" + range;
        if (cat == kCatKatakanaF) mag += "KATAKANA_T" + range;
        // The sound marks belong to both kana categories, in either writing.
        if (cat == kCatKanaComF) mag += "KATAKANA_COMF" + range;
    }
    std::string user("USERDICFILE30");
    user.resize(16, '\0');
    const std::string umag = "USERKANRIFILE\nMOJI_NUM 0\n";

    // Reduction table, most significant byte first.
    std::string evc;
    for (int16_t v : reduction) {
        const uint16_t u = static_cast<uint16_t>(v);
        evc += static_cast<char>(u >> 8);
        evc += static_cast<char>(u & 0xFF);
    }

    // Category index: per dimension and level, the templates whose
    // character's samples reach that level, widened by a margin.
    const int words = (n + 31) / 32;
    constexpr int kLevels = 128;
    std::vector<uint32_t> index(static_cast<size_t>(16) * kLevels * words, 0);
    std::vector<std::array<int, 32>> range(classes.size());
    for (size_t i : trained) {
        std::array<int, 32>& r = range[i];
        for (int d = 0; d < 16; ++d) r[d] = kLevels, r[16 + d] = -1;
        for (int s = 0; s < classes[i].count; ++s) {
            int8_t v[16];
            Reduce(Sample(classes[i], s), reduction, v);
            for (int d = 0; d < 16; ++d) {
                const int l = (v[d] + 128) >> 1;
                r[d] = std::min(r[d], l), r[16 + d] = std::max(r[16 + d], l);
            }
        }
    }
    for (int t = 0; t < n; ++t) {
        const std::array<int, 32>& r = range[templates[t].cls];
        for (int d = 0; d < 16; ++d)
            for (int l = std::max(0, r[d] - Margin(r[d], r[16 + d])); l <= std::min(kLevels - 1, r[16 + d] + Margin(r[d], r[16 + d])); ++l)
                index[(static_cast<size_t>(d) * kLevels + l) * words + t / 32] |= 1u << (t % 32);
    }
    std::string cix;
    for (int d = 0; d < 16; ++d) {
        PutU16(cix, static_cast<uint16_t>(words));
        PutU16(cix, 2);
        for (int table = 0; table < 2; ++table)  // horizontal and vertical writing: the same sets
            for (int l = 0; l < kLevels; ++l)
                for (int w = 0; w < words; ++w) PutU32(cix, index[(static_cast<size_t>(d) * kLevels + l) * words + w]);
    }

    // MQDF parameters: the base variance is the classes' mean residual
    // variance; eigenvalues are stored so that the engine's blend with the
    // base variance gives back the class's own eigenvalue (mqdf_store_axes).
    // The column forms are left out of it, as out of the reduction: the
    // parameters of every other class stay those of the horizontal set.
    double sigma = 0;
    size_t sigma_classes = 0;
    for (size_t i : trained)
        if (classes[i].ch.category != kCatSymbolT) sigma += shared_residual[i], ++sigma_classes;
    sigma /= static_cast<double>(sigma_classes);
    std::string mq;
    const float base = static_cast<float>(sigma);
    uint32_t bits;
    std::memcpy(&bits, &base, 4);
    PutU32(mq, bits);
    PutU32(mq, static_cast<uint32_t>(trained.size()));
    PutU32(mq, 1);
    PutU32(mq, kVectorScale);
    int axes = 0, above_cap = 0;
    for (size_t i : trained) {
        const MqdfClass& m = mqdf[i];
        const StoredMqdfAxes stored = mqdf_store_axes(m.eigenvalues, m.eigenvectors, kFeatureDimension, base, kVectorScale);
        axes += static_cast<int>(m.eigenvalues.size());
        above_cap += stored.above_cap;
        PutU16(mq, m.code);
        PutU16(mq, kFeatureDimension);
        mq.append(reinterpret_cast<const char*>(m.mean), kFeatureDimension);
        PutU16(mq, static_cast<uint16_t>(stored.eigenvalues.size()));
        for (uint16_t e : stored.eigenvalues) PutU16(mq, e);
        for (int16_t v : stored.eigenvectors) PutU16(mq, static_cast<uint16_t>(v));
    }

    if (trained.size() > static_cast<size_t>(kBayesClassCount))
        std::fprintf(stderr, "kvr_dictbuild: %zu characters, the Bayes model holds the first %d\n", trained.size(),
                     kBayesClassCount);
    const std::string bayes = BayesModelFile(mqdf, trained, classes);

    const bool ok = WriteFile(out + "/3all_reduceM.dic", dic) && WriteFile(out + "/3all_reduceM.mag", mag) &&
                    WriteFile(out + "/USER1.dic", user) && WriteFile(out + "/USER1.mag", umag) &&
                    WriteFile(out + "/USER2.dic", user) && WriteFile(out + "/USER2.mag", umag) &&
                    WriteFile(out + "/3all_reduceM.evc", evc) && WriteFile(out + "/3all_reduceM.cix", cix) &&
                    WriteFile(out + "/3all_reduceM.mqdf", mq) && WriteFile(out + "/" + kBayesModelFile, bayes) &&
                    // The checksum list the engine checks these files against before it reads them.
                    plat::WriteFileSums(out, kDictionarySumsList,
                                        {"3all_reduceM.dic", "3all_reduceM.mag", "USER1.dic", "USER1.mag", "USER2.dic",
                                         "USER2.mag", "3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.mqdf",
                                         kBayesModelFile});
    if (!ok) return 1;
    const long regional = std::count_if(classes.begin(), classes.end(),
                                        [](const ClassSamples& c) { return c.count > c.shared; });
    std::printf("kvr_dictbuild: %zu characters (%ld with regional forms), %d templates, base variance %.2f, %d of %d "
                "MQDF variances above the stored range (divided down, with filler axes)\n",
                trained.size(), regional, n, sigma, above_cap, axes);
    return 0;
}
