// The plug-in's half of the comparison with a public engine (bench/compare.sh,
// not run by CI): draws pages in the faces held out of the models' training
// (DejaVu Serif, VL Gothic), Latin and Japanese, one and two columns, at 200
// and 300 dpi, clean and degraded (blur, noise, JPEG), turned by 0, 90, 180
// and 270 degrees; decides each with the trained models and the tree's
// engine, writes it as a PGM file for the other engine and prints one line
// per page: file, the turn that makes it upright (clockwise degrees), the
// decision's and the seconds it took.
//   kvr_orientcompare DICDIR SERIF_FACE GOTHIC_FACE OUTDIR
#define KORVANE_TEST_FONT_DIR ""
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"

#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

using orient_test::Page;
using orient_test::TextDrawer;

void Blur(Page& p) {
    Page b = p;
    for (int32_t y = 1; y + 1 < p.height; ++y)
        for (int32_t x = 1; x + 1 < p.width; ++x) {
            int32_t s = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) s += p.At(x + dx, y + dy) * ((dx == 0) + 1) * ((dy == 0) + 1);
            b.At(x, y) = static_cast<uint8_t>(s / 16);
        }
    p = std::move(b);
}

void Noise(Page& p, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.0f, 18.0f);
    for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(v + n(rng)), 0, 255));
    p.Specks(p.width * p.height / 4000, seed);
}

// Through JPEG at quality 35 and back.
void Jpeg(Page& p) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 35, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &p.pixels[static_cast<size_t>(c.next_scanline) * p.width];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    jpeg_decompress_struct d{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, buf, size);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &p.pixels[static_cast<size_t>(d.output_scanline) * p.width];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::free(buf);
}

// An A4 page at dpi: Latin in one or two columns, or Japanese in horizontal
// lines (one column) or vertical columns (two), 10.5 point text.
Page DrawPage(TextDrawer& serif, TextDrawer& gothic, bool japanese, int32_t columns, int32_t dpi) {
    const int32_t W = 2480 * dpi / 300, H = 3508 * dpi / 300, px = 44 * dpi / 300;
    Page p(W, H);
    const int32_t m = W / 10;
    if (!japanese) {
        if (columns == 1) orient_test::DrawColumn(serif, p, m, W - m, m, 30, px);
        else {
            orient_test::DrawColumn(serif, p, m, W / 2 - px, m, 30, px);
            orient_test::DrawColumn(serif, p, W / 2 + px, W - m, m, 30, px, 11);
        }
    } else if (columns == 1) {
        for (int32_t i = 0; i < 30; ++i)
            gothic.Draw(p, m, m + i * (px * 16 / 10), orient_test::kJapanese.substr((static_cast<size_t>(i) * 7) % 30), px,
                        false, 25, W - m);
    } else {
        orient_test::DrawVerticalColumns(gothic, p, W - m, m, H / 2 - px, 16, px);
        orient_test::DrawVerticalColumns(gothic, p, W - m, H / 2 + px, H - m, 16, px);
    }
    return p;
}

bool WritePgm(const std::string& path, const Page& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", p.width, p.height);
    const bool ok = std::fwrite(p.pixels.data(), 1, p.pixels.size(), f) == p.pixels.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: kvr_orientcompare DICDIR SERIF_FACE GOTHIC_FACE OUTDIR [DETAILS]\n");
        return 2;
    }
    const std::string dic = argv[1], out = argv[4];
    // DETAILS: each page's whole result (name, direction, confidence,
    // difference rate, trials), to compare two builds' decisions.
    FILE* details = argc == 6 ? std::fopen(argv[5], "w") : nullptr;
    if (argc == 6 && !details) {
        std::fprintf(stderr, "kvr_orientcompare: %s cannot be written\n", argv[5]);
        return 1;
    }
    std::unique_ptr<orient::LineDirectionModel> lang(orient::load_lang_model(dic));
    std::unique_ptr<orient::TextCascadeModel> cascade(orient::load_model(dic));
    orient::OcrEngineBinding* engine = orient::ocr_engine_open(dic.c_str());
    if (!lang || !cascade || !engine || Binarization::LoadOnxHelper() != 0) {
        std::fprintf(stderr, "kvr_orientcompare: the models, the engine or OnxHelper cannot be loaded\n");
        return 1;
    }
    TextDrawer serif(argv[2]), gothic(argv[3]);
    if (!serif.ok() || !gothic.ok()) return 1;
    const char* const kDegrade[] = {"clean", "blur", "noise", "jpeg"};
    uint32_t seed = 1;
    for (bool japanese : {false, true})
        for (int32_t columns : {1, 2})
            for (int32_t dpi : {200, 300}) {
                const Page page = DrawPage(serif, gothic, japanese, columns, dpi);
                for (int32_t k = 0; k < 4; ++k) {
                    Page degraded = page;
                    if (k == 1) Blur(degraded);
                    if (k == 2) Noise(degraded, ++seed);
                    if (k == 3) Jpeg(degraded);
                    for (int32_t t = 0; t < 4; ++t) {
                        Page turned = orient_test::TurnedPage(degraded, t);
                        const std::string name = std::string(japanese ? "japanese" : "latin") + "-" +
                                                 std::to_string(columns) + "col-" + std::to_string(dpi) + "-" +
                                                 kDegrade[k] + "-" + std::to_string(t * 90);
                        const std::string file = out + "/" + name + ".pgm";
                        if (!WritePgm(file, turned)) return 1;
                        orient::PageDirectionResult r;
                        int32_t trials = 0;
                        const auto t0 = std::chrono::steady_clock::now();
                        orient::detect_page_direction(engine, cascade.get(), lang.get(), turned.pixels.data(),
                                                      turned.width, turned.height, turned.width, dpi, &r, &trials);
                        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                        const int32_t ours = r.direction >= 0 ? r.direction * 90 : -1;
                        std::printf("%s %d %d %.4f\n", file.c_str(), (4 - t) % 4 * 90, ours, s);
                        if (details)
                            std::fprintf(details, "%s %d %d %.9g %d\n", name.c_str(), r.direction, r.confidence,
                                         static_cast<double>(r.diff_rate), trials);
                        std::fflush(stdout);
                    }
                }
            }
    orient::ocr_engine_close(engine);
    if (details && std::fclose(details) != 0) return 1;
    return 0;
}
