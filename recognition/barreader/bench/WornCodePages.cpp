// Writes the worn-code sheets (bartest::WornCodeSheet) as PGM files into a
// folder, for the simulated scanner's picture folder, and their truth, one
// line per sheet: file, symbology, text, turn in degrees.
//   kvr_worn_code_pages OUTDIR [DPI]   (default 300)
#include "recognition/barreader/tests/CodeDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

const char* Name(bartest::Symbology s) {
    switch (s) {
    case bartest::Symbology::EAN8: return "EAN-8";
    case bartest::Symbology::EAN13: return "EAN-13";
    case bartest::Symbology::UPCA: return "UPC-A";
    case bartest::Symbology::NW7: return "NW7";
    case bartest::Symbology::ITF: return "ITF";
    case bartest::Symbology::CODE39: return "CODE-39";
    case bartest::Symbology::CODE128: return "CODE-128";
    case bartest::Symbology::QR: return "QR";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kvr_worn_code_pages OUTDIR [DPI]\n");
        return 2;
    }
    const std::string out = argv[1];
    const int dpi = argc == 3 ? std::atoi(argv[2]) : 300;
    if (dpi < 100 || dpi > 600) {
        std::fprintf(stderr, "kvr_worn_code_pages: DPI is 100 to 600\n");
        return 2;
    }
    for (int i = 0; i < static_cast<int>(std::size(bartest::kWornSheets)); ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "worn_%d.pgm", i + 1);
        if (!bartest::WritePgm(out + "/" + file, bartest::WornCodeSheet(i, dpi, 1))) {
            std::fprintf(stderr, "kvr_worn_code_pages: %s/%s cannot be written\n", out.c_str(), file);
            return 1;
        }
        const bartest::WornSheet& s = bartest::kWornSheets[i];
        std::printf("%s\t%s\t%s\t%d\n", file, Name(s.symbology), s.text, s.quarterTurns * 90);
    }
    return 0;
}
