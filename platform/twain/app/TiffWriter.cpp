/*
 * Wraps one page of already compressed scanner data in a TIFF file without decoding or re-encoding
 * it. The TWAIN compression code is mapped to libtiff's, the page's size and depth are checked
 * against it, and the tags are then set so that a reader can decode the bytes. The whole page goes
 * out as a single raw strip, followed by the directory. A failure once the file is open removes it
 * and fills in the error text.
 */
#include "platform/twain/app/TiffWriter.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdio>

#include "platform/twain/app/BmpWriter.h"

#include "platform/twain/Twain.h"

namespace twainapp {
namespace {

// Zero can mean "not supported" because libtiff's own codes start at 1; uncompressed pages also
// land there.
uint16_t TiffCompression(TW_UINT16 compression) {
  switch (compression) {
    case TWCP_GROUP31D: return COMPRESSION_CCITTRLE;
    case TWCP_GROUP31DEOL:
    case TWCP_GROUP32D: return COMPRESSION_CCITTFAX3;
    case TWCP_GROUP4: return COMPRESSION_CCITTFAX4;
    case TWCP_PACKBITS: return COMPRESSION_PACKBITS;
    case TWCP_LZW: return COMPRESSION_LZW;
    default: return 0;
  }
}

// Relies on the TWAIN Group 3 and Group 4 constants being consecutive.
bool IsCcitt(TW_UINT16 c) { return c >= TWCP_GROUP31D && c <= TWCP_GROUP4; }

}  // namespace

bool TiffHoldsCompression(TW_UINT16 compression) { return TiffCompression(compression) != 0; }

bool WriteCompressedTiff(const std::string& path, const CompressedPage& page, const std::vector<unsigned char>& data,
                         std::string& error) {
  const uint16_t code = TiffCompression(page.compression);
  const int bits = page.bitsPerPixel;
  // CCITT coding exists only for bilevel images, so a Group 4 page at 8 bits is refused before the
  // file is created.
  if (code == 0 || page.width <= 0 || page.height <= 0 || (bits != 1 && bits != 8 && bits != 24) ||
      (IsCcitt(page.compression) && bits != 1) || data.empty()) {
    error = "the page's compression and size do not make a TIFF this program can write";
    return false;
  }
  // libtiff's own warnings and errors would go to the terminal; the result
  // says whether the file was written.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  errno = 0;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) {
    error = CannotWriteMessage(path, errno);
    return false;
  }
  const uint16_t samples = bits == 24 ? 3 : 1;
  uint16_t photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  if (bits == 1) {
    // CCITT codes have 0 for white; other 1-bit rows keep the page's flavour.
    photometric = IsCcitt(page.compression) || page.pixelFlavor == TWPF_VANILLA ? PHOTOMETRIC_MINISWHITE
                                                                                : PHOTOMETRIC_MINISBLACK;
  }
  // Bits are stored per sample: 24 / 3 gives 8 for colour. Rows per strip equals the height, so
  // strip 0 covers the page.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits / samples)) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, code) && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  // The Group 3 options tag belongs to the codec, so libtiff accepts it only after the compression
  // tag is set.
  if (ok && page.compression == TWCP_GROUP31DEOL) ok = TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
  if (ok && page.compression == TWCP_GROUP32D) ok = TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
  if (ok && page.xDpi > 0 && page.yDpi > 0) {
    ok = TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.xDpi)) &&
         TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.yDpi));
  }
  ok = ok && TIFFWriteRawStrip(tif, 0, const_cast<unsigned char*>(data.data()), static_cast<tmsize_t>(data.size())) ==
                 static_cast<tmsize_t>(data.size());
  ok = ok && TIFFWriteDirectory(tif);
  // Saved here because TIFFClose and remove may change errno before the message is built.
  int cause = ok ? 0 : errno;
  // What libtiff still buffers is written now: a full disk may show only here.
  if (ok) {
    errno = 0;
    if (TIFFFlush(tif) != 1) {
      ok = false;
      cause = errno;
    }
  }
  TIFFClose(tif);
  if (!ok) {
    std::remove(path.c_str());
    error = CannotWriteMessage(path, cause);
  }
  return ok;
}

}  // namespace twainapp
