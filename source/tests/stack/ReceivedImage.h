// Pages as an application receives them, decoded into one plain form so
// that a test can compare them with the page the simulated scanner drew:
// rows top first, no padding, in the scanner's own pixel form (line art 1
// bit with 1 = black, most significant bit first; grey 8 bits with 0 =
// black; colour 24 bits red, green, blue). Decoders for a native DIB, a BMP,
// TIFF or JFIF file and the compressed strips of a memory transfer.
#pragma once

#include "simscanner/ImageSource.h"

#include "platform/ijl/Ijl.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct ReceivedImage {
    uint32_t width = 0, height = 0, bits = 0;  // bits 0: nothing decoded
    std::vector<uint8_t> rows;

    uint32_t RowBytes() const { return bits == 1 ? (width + 7) / 8 : width * (bits / 8); }
    bool Valid() const { return bits != 0 && width != 0 && rows.size() == size_t(RowBytes()) * height; }
    // True when pixel (x, y), top row 0, is black.
    bool Dark(uint32_t x, uint32_t y) const {
        const uint8_t* row = rows.data() + size_t(RowBytes()) * y;
        if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (bits == 8) return row[x] < 128;
        return row[3 * x] < 128 && row[3 * x + 1] < 128 && row[3 * x + 2] < 128;
    }
    // The sheet number and side drawn on the page, read back at `dpi`.
    simscanner::PageLabel Label(int dpi) const {
        if (!Valid()) return {};
        return simscanner::ReadPageLabel(width, height, dpi, dpi, [this](uint32_t x, uint32_t y) { return Dark(x, y); });
    }
};

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A DIB (header, palette, rows bottom-up or top-down) of 1, 8 or 24 bits;
// palette entries decide which index is black.
inline ReceivedImage FromDib(const uint8_t* dib, size_t size) {
    ReceivedImage img;
    if (size < 40) return img;
    uint32_t header = 0, used = 0;
    int32_t w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&header, dib, 4);
    std::memcpy(&w, dib + 4, 4);
    std::memcpy(&h, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    std::memcpy(&used, dib + 32, 4);
    if (w <= 0 || h == 0 || (bits != 1 && bits != 8 && bits != 24)) return img;
    const size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const size_t offset = header + colours * 4;
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    const auto rows = static_cast<uint32_t>(std::abs(h));
    if (offset + stride * rows > size) return img;
    img.width = static_cast<uint32_t>(w);
    img.height = rows;
    img.bits = bits;
    const uint32_t rowBytes = img.RowBytes();
    img.rows.resize(size_t(rowBytes) * rows);
    // The grey level of a palette index (blue, green, red, reserved).
    auto level = [&](uint32_t index) {
        const uint8_t* q = dib + header + 4 * index;
        return index < colours ? static_cast<uint8_t>((q[2] * 299u + q[1] * 587u + q[0] * 114u) / 1000u) : uint8_t(0);
    };
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* from = dib + offset + stride * (h > 0 ? rows - 1 - y : y);
        uint8_t* to = img.rows.data() + size_t(rowBytes) * y;
        if (bits == 24) {
            for (uint32_t x = 0; x < img.width; ++x) {
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        } else if (bits == 8) {
            for (uint32_t x = 0; x < img.width; ++x) to[x] = level(from[x]);
        } else {
            const bool zeroIsBlack = level(0) < 128;
            for (uint32_t i = 0; i < rowBytes; ++i) to[i] = zeroIsBlack ? static_cast<uint8_t>(~from[i]) : from[i];
            if (img.width % 8) to[rowBytes - 1] &= static_cast<uint8_t>(0xFF00u >> (img.width % 8));
        }
    }
    return img;
}

inline ReceivedImage FromBmpFile(const std::string& path) {
    const std::vector<uint8_t> file = ReadWholeFile(path);
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') return {};
    return FromDib(file.data() + 14, file.size() - 14);
}

// Every page of a TIFF file, whatever its compression.
inline std::vector<ReceivedImage> FromTiffFile(const std::string& path, std::vector<uint16_t>* compressions = nullptr) {
    std::vector<ReceivedImage> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return pages;
    do {
        ReceivedImage img;
        uint16_t bits = 0, samples = 1, photometric = 0, compression = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &img.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &img.height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        if (compressions) compressions->push_back(compression);
        img.bits = bits * samples;
        // JPEG pages in YCbCr are read back as RGB.
        if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const auto scanline = static_cast<size_t>(TIFFScanlineSize(tif));
        if (img.bits == 1 || img.bits == 8 || img.bits == 24) {
            img.rows.resize(scanline * img.height);
            for (uint32_t y = 0; y < img.height; ++y)
                if (TIFFReadScanline(tif, img.rows.data() + y * scanline, y) < 0) img.rows.clear();
            const bool invert = (img.bits == 1 && photometric == PHOTOMETRIC_MINISBLACK) ||
                                (img.bits == 8 && photometric == PHOTOMETRIC_MINISWHITE);
            if (invert)
                for (uint8_t& b : img.rows) b = static_cast<uint8_t>(~b);
        }
        pages.push_back(std::move(img));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// A JPEG stream of a grey or colour page.
inline ReceivedImage FromJpeg(const std::vector<uint8_t>& data) {
    ReceivedImage img;
    plat::JPEG_CORE_PROPERTIES props{};
    if (data.empty() || plat::ijlInit(&props) != 0) return img;
    props.JPGBytes = const_cast<uint8_t*>(data.data());
    props.JPGSizeBytes = static_cast<uint32_t>(data.size());
    if (plat::ijlRead(&props, plat::IJL_JBUFF_READPARAMS) == 0 && props.JPGWidth > 0 && props.JPGHeight > 0) {
        const bool colour = props.JPGChannels == 3;
        img.width = static_cast<uint32_t>(props.JPGWidth);
        img.height = static_cast<uint32_t>(props.JPGHeight);
        img.bits = colour ? 24 : 8;
        img.rows.resize(size_t(img.RowBytes()) * img.height);
        props.DIBBytes = img.rows.data();
        props.DIBWidth = props.JPGWidth;
        props.DIBHeight = props.JPGHeight;
        props.DIBChannels = colour ? 3 : 1;
        props.DIBColor = colour ? plat::IJL_RGB : plat::IJL_G;
        props.DIBPadBytes = 0;
        if (plat::ijlRead(&props, plat::IJL_JBUFF_READWHOLEIMAGE) != 0) img = {};
    }
    plat::ijlFree(&props);
    return img;
}

inline uint16_t TiffCompressionOf(TW_UINT16 code) {
    switch (code) {
    case TWCP_NONE: return COMPRESSION_NONE;
    case TWCP_PACKBITS: return COMPRESSION_PACKBITS;
    case TWCP_LZW: return COMPRESSION_LZW;
    case TWCP_GROUP31D: return COMPRESSION_CCITTRLE;
    case TWCP_GROUP4: return COMPRESSION_CCITTFAX4;
    case TWCP_JPEG: return COMPRESSION_JPEG;
    default: return COMPRESSION_CCITTFAX3;
    }
}

// The compressed bytes of a memory transfer (one page, strips joined):
// wrapped as a one-strip TIFF at `scratch` and read back through libtiff.
inline ReceivedImage FromMemoryStrips(const std::vector<uint8_t>& data, TW_UINT16 code, uint32_t width,
                                      uint32_t height, uint32_t bits, const std::string& scratch) {
    if (code == TWCP_JPEG) return FromJpeg(data);
    if (code == TWCP_NONE) {
        ReceivedImage img{width, height, bits, data};
        // Line art of a memory transfer carries 0 = black.
        if (bits == 1)
            for (uint8_t& b : img.rows) b = static_cast<uint8_t>(~b);
        return img;
    }
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    if (!tif) return {};
    const uint16_t samples = bits == 24 ? 3 : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits / samples));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, TiffCompressionOf(code));
    if (code == TWCP_GROUP31DEOL) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
    if (code == TWCP_GROUP32D) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB
                                           : bits == 1  ? PHOTOMETRIC_MINISWHITE
                                                        : PHOTOMETRIC_MINISBLACK);
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
    TIFFClose(tif);
    std::vector<ReceivedImage> pages = FromTiffFile(scratch);
    std::remove(scratch.c_str());
    return pages.size() == 1 ? std::move(pages[0]) : ReceivedImage{};
}

// The page the simulated scanner draws for `sheet` (and side) in the
// geometry of a received image scanned at `dpi`, in the plain form above.
inline ReceivedImage SentImage(uint32_t width, uint32_t height, uint32_t bits, int dpi, uint32_t sheet, bool back) {
    simscanner::Window w{};
    w.xResolution = w.yResolution = static_cast<uint16_t>(dpi);
    w.width = width * simscanner::kMeasurementUnit / static_cast<uint32_t>(dpi);
    w.length = height * simscanner::kMeasurementUnit / static_cast<uint32_t>(dpi);
    w.composition = bits == 1 ? 0 : bits == 24 ? 5 : 2;
    w.bitsPerPixel = static_cast<uint8_t>(bits);
    ReceivedImage img{width, height, bits, {}};
    img.rows.resize(static_cast<size_t>(w.ImageBytes()));
    if (img.rows.size() != size_t(img.RowBytes()) * height) return {};
    simscanner::MakeTestPage(w, sheet, back)->Read(0, img.rows.data(), static_cast<uint32_t>(img.rows.size()));
    if (bits == 24)  // the device sends blue, green, red
        for (size_t i = 0; i + 2 < img.rows.size(); i += 3) std::swap(img.rows[i], img.rows[i + 2]);
    return img;
}

// The first row where two pages differ, or -1 when they are the same.
inline int64_t FirstDifferentRow(const ReceivedImage& a, const ReceivedImage& b) {
    if (a.width != b.width || a.height != b.height || a.bits != b.bits || a.rows.size() != b.rows.size()) return 0;
    const size_t rowBytes = a.RowBytes();
    for (uint32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.rows.data() + rowBytes * y, b.rows.data() + rowBytes * y, rowBytes) != 0) return y;
    return -1;
}

}  // namespace e2e
