// Fuzz target for the BMP reader and the DIB conversion: the input is a BMP
// file. A file the reader accepts is written back and must read the same; a
// refused one must leave the image empty with the read status. Neither may
// read outside the input.
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpFile.h"
#include "recognition/barimage/ImpImage.h"

#include "platform/base/Bitmap.h"
#include "platform/base/Paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "bmp fuzz: %s\n", what);
    std::abort();
}

bool Same(const CImpImage& a, const CImpImage& b) {
    if (a.xsize != b.xsize || a.ysize != b.ysize || a.bitcnt != b.bitcnt) return false;
    if (a.xdpi < 50000000 && a.xdpi != b.xdpi) return false;
    const int bytes = (a.xsize * a.bitcnt) / 8;
    for (int y = 0; y < a.ysize; ++y)
        if (std::memcmp(a.lp(y), b.lp(y), static_cast<size_t>(bytes)) != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep the pages small: a header may ask for any size.
    if (size > 1 << 16) return 0;
    const std::string dir = plat::StateRoot();
    const std::string in = dir + "/fuzz-in.bmp";
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (f == nullptr) Fail("cannot write the input");
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CImpImage image;
    try {
        image.Read(in.c_str(), 0, nullptr);
    } catch (const CImpException& e) {
        if (e.errcd != IMP_E_READ || image.data != nullptr) Fail("a refused file must leave an empty image");
    }
    if (image.data != nullptr) {
        const std::string out = dir + "/fuzz-out.bmp";
        image.Write(out.c_str(), 0, nullptr, 0);
        CImpImage back;
        back.Read(out.c_str(), 0, nullptr);
        if (!Same(image, back)) Fail("a written file reads differently");
    }

    // The same bytes as a packed DIB (after the file header), with their size.
    if (size >= 14 + 40) {
        std::vector<uint8_t> dib(data + 14, data + size);
        const auto* h = reinterpret_cast<const plat::BITMAPINFOHEADER*>(dib.data());
        if (h->biSize >= 40 && h->biSize <= dib.size()) {
            CImpImage fromDib;
            try {
                CImpSetImage::SetDIB(fromDib, h, static_cast<unsigned>(dib.size()));
            } catch (const CImpException&) {
            }
        }
    }
    return 0;
}
