// The builder of the engine's character statistics. It draws the engine's
// character set with FreeType in the training faces given on the command
// line (two sizes, two resolutions and two stroke weights a face), reads
// each glyph with the engine library of the tree as one character (the
// single-character export, recognition mode 2, every category), and keeps
// the first candidate's distance wherever that candidate is the drawn
// character (or its other-width form). Per code it writes the mean, the
// standard deviation, the smallest and largest distance and three rising
// levels (the 60th, 80th and 95th percentile, the last the acceptance
// bound); a code with fewer than kMinSamples readings keeps its figures
// without an acceptance bound, a code never read right gets an empty row
// (all zero, no levels).
// Usage: kvr_charmetricbuild OUTFILE ENGINEDIR FACE[@family][:kanji][:nolatin][:nolower]...
// The same inputs give the same file; the work is split over two threads
// by character.
#include "ocr/Ryouiki/CharMetrics.h"
#include "ocr/Ryouiki/CharMetricsFile.h"
#include "ocr/base/CharRecognize.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/dictbuild/CharacterSet.h"
#include "ocr/dictbuild/TrainingFaces.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kPointsCmb[] = {9.0, 12.0};
constexpr int kDpisCmb[] = {200, 300};
constexpr int kThresholdsCmb[] = {80, 200};  // thicker, thinner strokes
constexpr size_t kMinSamples = 6;
constexpr int kMarginCmb = 8;

using CharFnCmb = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, uint32_t, const OcrBox*, OcrCharRequest*);

// The folded form of a character: full-width ASCII forms read as ASCII.
char32_t FoldCmb(char32_t u) { return u >= 0xFF01 && u <= 0xFF5E ? u - 0xFF01 + 0x21 : u; }

class GlyphReaderCmb {
public:
    GlyphReaderCmb(const std::vector<TrainingFace>& faces, CharFnCmb recognise)
        : recognise_(recognise), faces_(faces, "kvr_charmetricbuild") {}
    bool ok() const { return faces_.ok(); }

    // The first candidates (code, distance) of every drawing of the character.
    void Read(const CharEntry& ch, std::vector<OcrCandidate>& out) {
        for (size_t fi = 0; fi < faces_.size(); ++fi) {
            // A face of a region's forms of kanji trains the dictionary
            // alone; the statistics are those of the faces of every character.
            if (faces_.regional(fi) || !faces_.trains(fi, ch.category, ch.unicode)) continue;
            FT_Face face = faces_.face(fi);
            if (!FT_Get_Char_Index(face, ch.unicode)) continue;
            for (double pt : kPointsCmb)
                for (int dpi : kDpisCmb) {
                    if (!Render(face, ch.unicode, pt, dpi)) continue;
                    for (int threshold : kThresholdsCmb) {
                        OcrBitImage image{};
                        if (!Binarise(threshold, dpi, &image)) continue;
                        OcrCandidate cands[10] = {};
                        OcrCharRequest request{};
                        request.count = 10;
                        request.candidates = cands;
                        if ((recognise_(image, 2, 0x1FFFF, 0, 0, nullptr, &request) & 0xFFFF) != 0) continue;
                        if (request.count < 1) continue;
                        out.push_back(cands[0]);
                    }
                }
        }
    }

private:
    bool Render(FT_Face face, char32_t ch, double pt, int dpi) {
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pt * 64), dpi, dpi);
        if (FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_RENDER)) return false;
        const FT_Bitmap& bm = face->glyph->bitmap;
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
        w_ = static_cast<int>(bm.width) + 2 * kMarginCmb;
        h_ = static_cast<int>(bm.rows) + 2 * kMarginCmb;
        grey_.assign(static_cast<size_t>(w_) * h_, 0);
        for (unsigned y = 0; y < bm.rows; ++y)
            std::memcpy(&grey_[static_cast<size_t>(y + kMarginCmb) * w_ + kMarginCmb],
                        bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, bm.width);
        return true;
    }

    // The 1-bit image of the drawing, its region the ink's extent plus two
    // pixels, as the text-block extraction hands a group to the classifier.
    bool Binarise(int threshold, int dpi, OcrBitImage* image) {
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
        image->resolution_rowbytes = static_cast<uint32_t>(dpi) | static_cast<uint32_t>(stride) << 16;
        image->rows = static_cast<uint32_t>(h_);
        image->pixels = bits_.data();
        image->region_start = static_cast<uint32_t>(x1 - 2) | static_cast<uint32_t>(y1 - 2) << 16;
        image->region_end = static_cast<uint32_t>(x2 + 2) | static_cast<uint32_t>(y2 + 2) << 16;
        return true;
    }

    CharFnCmb recognise_;
    OpenTrainingFaces faces_;
    std::vector<uint8_t> grey_, bits_;
    int w_ = 0, h_ = 0;
};

uint32_t Percentile(const std::vector<uint16_t>& sorted, double q) {
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(q * sorted.size())) - 1);
    return sorted[i];
}

CharMetricRow RowOf(uint16_t code, std::vector<uint16_t>& d) {
    std::sort(d.begin(), d.end());
    CharMetricRow r{};
    r.code = code;
    if (d.empty()) {  // never read right: no figures, no levels
        r.level1 = r.level2 = r.accept = kNoAcceptBound;
        return r;
    }
    double sum = 0, sq = 0;
    for (uint16_t v : d) sum += v;
    r.mean = sum / static_cast<double>(d.size());
    for (uint16_t v : d) sq += (v - r.mean) * (v - r.mean);
    r.deviation = std::sqrt(sq / static_cast<double>(d.size()));
    r.minimum = d.front();
    r.maximum = d.back();
    r.level1 = Percentile(d, 0.60);
    r.level2 = Percentile(d, 0.80);
    r.accept = d.size() >= kMinSamples ? Percentile(d, 0.95) : kNoAcceptBound;
    return r;
}

void PutU32Cmb(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutF64Cmb(std::string& s, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kvr_charmetricbuild OUTFILE ENGINEDIR FACE[@family][:kanji][:nolatin][:nolower]...\n");
        return 2;
    }
    const std::string out = argv[1], dir = std::string(argv[2]) + "/";
    const std::vector<TrainingFace> faces = training_faces_from_args(argc, argv, 3);
    const std::vector<CharEntry> chars = engine_character_set();
    if (chars.empty()) {
        std::fprintf(stderr, "kvr_charmetricbuild: no character set (iconv lacks CP932)\n");
        return 1;
    }

    // The engine library and the dictionaries of the tree.
    using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*, const char*, const char*, uint32_t);
    using PathFn = uint32_t (*)(const char*);
    using EndFn = uint32_t (*)();
    plat::HMODULE module =
        plat::LoadLibraryExA((dir + "orientocr.dll").c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        std::fprintf(stderr, "kvr_charmetricbuild: cannot load the engine of %s\n", dir.c_str());
        return 1;
    }
    auto init = reinterpret_cast<InitFn>(plat::GetProcAddress(module, "yobl_ocr_init"));
    auto init_mqdf = reinterpret_cast<PathFn>(plat::GetProcAddress(module, "yobl_ocr_init_mqdf"));
    auto end = reinterpret_cast<EndFn>(plat::GetProcAddress(module, "yobl_ocr_end"));
    auto recognise = reinterpret_cast<CharFnCmb>(plat::GetProcAddress(module, "yobl_ocr_char"));
    if (!init || !init_mqdf || !end || !recognise) {
        std::fprintf(stderr, "kvr_charmetricbuild: the engine lacks its character exports\n");
        plat::FreeLibrary(module);
        return 1;
    }
    std::vector<std::string> p;
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                          "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
        p.push_back(dir + n);
    uint32_t started = init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                            p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
    if (started == 0) started = init_mqdf((dir + "3all_reduceM.mqdf").c_str());
    if (started != 0) {
        std::fprintf(stderr, "kvr_charmetricbuild: the engine does not start (0x%X)\n", started);
        end();
        plat::FreeLibrary(module);
        return 1;
    }

    // The folded character of every code, to accept the other-width form.
    std::map<uint16_t, char32_t> folded;
    for (const CharEntry& c : chars) folded[c.sjis] = FoldCmb(c.unicode);

    std::vector<std::vector<OcrCandidate>> reads(chars.size());
    bool faces_ok[2] = {true, true};
    auto work = [&](size_t first) {
        GlyphReaderCmb reader(faces, recognise);
        if (!reader.ok()) {
            faces_ok[first] = false;
            return;
        }
        // The column forms get empty rows: they are read in vertical lines only,
        // and the engine hands them on under the codes of their horizontal
        // forms, whose rows serve them.
        for (size_t i = first; i < chars.size(); i += 2)
            if (chars[i].category != kCatSymbolT) reader.Read(chars[i], reads[i]);
    };
    std::thread second(work, 1);
    work(0);
    second.join();
    end();
    plat::FreeLibrary(module);
    if (!faces_ok[0] || !faces_ok[1]) return 1;

    // Distances by the code read, where the reading is right.
    std::map<uint16_t, std::vector<uint16_t>> distances;
    size_t total = 0, right = 0;
    for (size_t i = 0; i < chars.size(); ++i)
        for (const OcrCandidate& c : reads[i]) {
            ++total;
            const auto f = folded.find(c.code);
            if (f == folded.end() || f->second != FoldCmb(chars[i].unicode)) continue;
            ++right;
            distances[c.code].push_back(c.distance);
        }

    // Not one drawing read right: the engine or its dictionaries are broken,
    // and an empty file would silently leave every code to its range.
    if (distances.empty()) {
        std::fprintf(stderr, "kvr_charmetricbuild: none of %zu drawings read right; nothing written\n", total);
        return 1;
    }
    // Every code of the character set has its row; those never read right
    // stay empty (their range's bounds apply).
    for (const CharEntry& c : chars) distances[c.sjis];

    std::string file(kCharMetricFileTag, sizeof kCharMetricFileTag);
    PutU32Cmb(file, static_cast<uint32_t>(distances.size()));
    file.resize(kCharMetricHeaderBytes, '\0');
    size_t usable = 0;
    for (auto& [code, d] : distances) {  // the map keeps the codes rising
        const CharMetricRow r = RowOf(code, d);
        usable += r.accept != kNoAcceptBound && r.mean >= 0.01 && r.deviation >= 0.01;
        PutU32Cmb(file, r.code);
        PutU32Cmb(file, 0);
        PutF64Cmb(file, r.mean);
        PutF64Cmb(file, r.deviation);
        for (uint32_t v : {r.minimum, r.maximum, r.level1, r.level2, r.accept, 0u}) PutU32Cmb(file, v);
    }
    // Written beside the target and renamed over it: an interrupted or
    // failed write never leaves a cut file that looks up to date.
    const std::string part = out + ".part";
    std::ofstream o(part, std::ios::binary | std::ios::trunc);
    o.write(file.data(), static_cast<std::streamsize>(file.size()));
    o.close();
    if (!o || std::rename(part.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "kvr_charmetricbuild: cannot write %s\n", out.c_str());
        std::remove(part.c_str());
        return 1;
    }
    std::printf("kvr_charmetricbuild: %zu of %zu drawings read right; %zu rows, %zu usable\n", right, total,
                distances.size(), usable);
    return 0;
}
