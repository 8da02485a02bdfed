// The raster record IMP_IMAGE and the image class CImpImage of barimage.
//
// Pixels: rows top to bottom, row y at data + xbyte * y, xbyte a multiple of
// 4. 1-bit rows are packed from the most significant bit with 1 = black;
// 8-bit pixels are one byte with 0 = black; 24-bit pixels are three bytes
// red, green, blue. A blank image is white (0 for 1-bit, 255 otherwise).
//
// Several images may show one pixel buffer through a shared holder; an
// operation that changes pixels first gives its image a private copy of a
// shared buffer (copy on write). Failures raise CImpException.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

namespace plat {
struct BITMAPINFOHEADER;
}
struct tag_CImageInfo;

// A raster description; it carries no bit count, whoever passes it states one.
struct IMP_IMAGE {
    unsigned char* data;  // first byte of row 0
    LONG xsize;           // width in pixels
    LONG ysize;           // height in rows
    LONG xbyte;           // bytes from one row to the next
    LONG xdpi;
    LONG ydpi;
};

class BARIMAGE_API CImpImage : public IMP_IMAGE {
public:
    // One per pixel buffer, shared by every image that shows it.
    struct ImageFolder {
        unsigned char* buffer;
        LONG count;  // images that show the buffer
        LONG hold;   // nonzero: the library never frees buffer (the caller owns it)
    };

    LONG bitcnt;                 // 1, 8 or 24 (1 for an empty image)
    UINT jpeg_write_factor;      // stored and returned only
    UINT jpeg_read_factor;       // stored and returned only
    ImageFolder* folder;         // null for an image without pixels

    // Byte tables: set bits of b; length of the first run of equal bits of b
    // from the most significant bit (zeros in the high nibble, ones in the low).
    static const unsigned char BIT_NUMBER[256];
    static const unsigned char TBL_FSTBLK[256];

    // An empty image: no pixels, record fields 0, bitcnt 1.
    CImpImage();
    CImpImage(const CImpImage& other);
    CImpImage(const IMP_IMAGE& image, int bitcnt);
    CImpImage(LONG xsize, LONG ysize, LONG xdpi, LONG ydpi, int bitcnt);
    // Releases the image's reference to its buffer. A class that overrides
    // the allocator pair calls Delete() in its own destructor, so that its own
    // ImageFree frees a buffer it allocated.
    virtual ~CImpImage();

    // Shows caller memory without copying it; the library never frees it.
    // Raises IMP_E_PARAM when the record is invalid for the bit count.
    CImpImage& Set(const IMP_IMAGE& image, int bitcnt);
    // Shares another image's buffer (same allocator) or copies its pixels.
    // Raises IMP_E_PARAM when the other image has no pixels.
    CImpImage& Set(const CImpImage& other);
    CImpImage& Set(unsigned char* data, LONG xsize, LONG ysize, LONG xbyte, LONG xdpi, LONG ydpi, int bitcnt);
    CImpImage& operator=(const CImpImage& other);
    // The record taken as a 1-bit image.
    CImpImage& operator=(const IMP_IMAGE& image);
    // Shows the pixels of a packed DIB in place (rows in memory order).
    CImpImage& operator=(const plat::BITMAPINFOHEADER& header);

    // A blank (white) image made with the object's allocator. Raises
    // IMP_E_PARAM for invalid geometry and IMP_E_NOMEMORY when storage is short;
    // the image keeps its old pixels then.
    CImpImage& Create(LONG xsize, LONG ysize, LONG xdpi, LONG ydpi, int bitcnt);
    // Releases the pixels and returns to the empty state.
    CImpImage& Delete();
    // Sets the hold flag of the current buffer (nothing without pixels).
    CImpImage& Hold(int hold);
    // 1 when other is this object or shows the same buffer holder.
    int Eq(const CImpImage& other) const;
    // A blank image of the same size and resolution; bitcnt <= 0: the image's own.
    CImpImage Dup(int bitcnt) const;

    unsigned char* lp(int y) const { return data + static_cast<ptrdiff_t>(y) * xbyte; }
    int bpp() const { return bitcnt; }

    // 0, or IMP_E_PARAM when rect is not inside the image or inverted; out
    // receives rect, or the whole image for a null rect.
    static LONG checkRect(const IMP_IMAGE* image, const RECT* rect, RECT* out);
    static int valid_bitcnt(int bitcnt);

    static int mm2dot(double mm, LONG dpi);
    static int mm_to_dot(double mm, LONG dpi);
    static double mm2dot2(double mm, LONG dpi);
    static double dot2mm(int dots, LONG dpi);
    static double dot_to_mm(int dots, LONG dpi);
    // With the mean resolution (xdpi + ydpi + 1) / 2; dot2mm raises
    // IMP_E_PARAM when it is not positive.
    int mm2dot(double mm) const;
    double dot2mm(int dots) const;

    static LONG RGB2Y(int r, int g, int b);
    static void L2RGB(unsigned char* r, unsigned char* g, unsigned char* b, LONG value);

    // Pixel counts of a 1-bit image (IMP_E_PARAM for another bit count, no
    // pixels or a refused rectangle; a null rectangle is the whole image).
    // xProj: black pixels per column, yProj: per row, into 16-bit counts.
    CImpImage& xProj(short* out, const RECT* rect);
    CImpImage& xProj(short* out, LONG left, LONG right, LONG top, LONG bottom);
    CImpImage& yProj(short* out, const RECT* rect);
    CImpImage& yProj(short* out, LONG left, LONG right, LONG top, LONG bottom);
    LONG Count(const RECT* rect) const;

    // 1-bit combinations in place over the overlap from the top-left corner.
    // IMP_E_PARAM for another bit count, missing pixels or the own pixels.
    CImpImage& And(const IMP_IMAGE& other);
    CImpImage& Or(const IMP_IMAGE& other);
    CImpImage& Xor(const IMP_IMAGE& other);
    CImpImage& Andnot(const IMP_IMAGE& other);
    // The image becomes a AND NOT b (b may be the image, a may not).
    CImpImage& Andnot(const IMP_IMAGE& a, const IMP_IMAGE& b);
    // Inverts every pixel.
    CImpImage& Not();
    // Same bit counts: 1-bit Or / And / Xor; 8- and 24-bit saturating sum,
    // saturating difference and absolute difference byte by byte.
    CImpImage& Add(const CImpImage& other);
    CImpImage& Sub(const CImpImage& other);
    CImpImage& Diff(const CImpImage& other);

    // Sets every pixel of the rectangle (null: the whole image) to value: a
    // byte for 8-bit, 0xRRGGBB for 24-bit, black for 1-bit when nonzero.
    CImpImage& Fill(const RECT* rect, LONG value);
    CImpImage& Fill(LONG left, LONG top, LONG right, LONG bottom, LONG value);
    // Fill with white.
    CImpImage& Clear(const RECT* rect);
    CImpImage& Clear(LONG left, LONG top, LONG right, LONG bottom);

    // The image becomes a new 1-bit image holding the 1-bit source or its
    // rectangle; with swap the source holds its bytes in exchanged pairs.
    CImpImage& Convert(const IMP_IMAGE* source, int swap, const RECT* rect);
    // A new image holding the rectangle (null: all) at an equal or higher
    // bit count (<= 0: the image's own).
    CImpImage Copy(const RECT* rect, int bitcnt) const;
    CImpImage Copy(LONG left, LONG top, LONG right, LONG bottom, int bitcnt) const;

    void SetJpegReadSamplingFactor(UINT factor) { jpeg_read_factor = factor; }
    UINT GetJpegReadSamplingFactor() const { return jpeg_read_factor; }
    void SetJpegWriteSamplingFactor(UINT factor) { jpeg_write_factor = factor; }
    UINT GetJpegWriteSamplingFactor() const { return jpeg_write_factor; }

    // ---- Reduction and resizing: the result replaces the image's buffer
    // (other images that shared it keep theirs).

    // Shrinks by factor 2 (1, 8 and 24 bits), 4 or 8 (1 bit) with the rule
    // and margin of the bit count; the resolutions are divided too. Raises
    // IMP_E_PARAM without pixels or for a factor without a rule.
    CImpImage& Reduce(int factor, LONG rule, LONG margin);
    // Scales to width x height (doubling and integer reduction by their own
    // rules, bilinear otherwise); the resolutions stay. Raises IMP_E_PARAM
    // for a size below 1 or without pixels.
    CImpImage& Resize(int width, int height);
    CImpImage& Magnify(int n);
    // --- Colour drop-out ---------------------------------------------------
    // The work of dropout_rows: rows first_row, first_row + step, ... of the
    // inclusive, already validated source rectangle go into the 8-bit dst.
    struct DropoutRows {
        CImpImage* dst;
        const CImpImage* src;
        RECT rect;
        int code;
        int first_row;
        int step;
    };
    // A 24-bit image (or its rectangle) becomes 8-bit grey by the rule of
    // code: 1 R, 2 G, 3 B, 4-6 the mean of two channels, 7 min, 8 max,
    // 9 (R - G + 255) / 2, 0 and -1 luminance. 1- and 8-bit images are
    // returned unchanged. Raises IMP_E_PARAM for a code outside -1..9, an
    // image without pixels or a refused rectangle.
    CImpImage& Dropout(int code, const RECT* rect = nullptr);
    static int dropout_rows(const DropoutRows& job);
    // Hue (radians, [0, 2 pi)), saturation (0..1) and intensity (0..255);
    // any pointer may be null.
    static void rgb2hsi(double* hue, double* saturation, double* intensity, int r, int g, int b);
    static void rgb2hsi(double* hue, double* saturation, double* intensity, LONG rgb);

    // --- One-bit dilation ----------------------------------------------------
    // 3 x 3 dilation repeated n times (null mode), or by mode[0] 'h', 'k', 'v'
    // the directional forms. Raises IMP_E_PARAM for a non-1-bit image, an
    // unknown mode or n < 0.
    CImpImage& Expand(int n, const char* mode = nullptr);
    // Black pixels spread n pixels left and right / up and down / into the
    // n x n square above and to their left (whole bytes only).
    CImpImage& hExpand(int n);
    CImpImage& vExpand(int n);
    CImpImage& kExpand(int n);

    // --- One-bit rule filter, noise removal and edges ----------------------
    // One pass of a 256-entry rule table (null: the built-in smoothing table)
    // indexed by the eight neighbours; negative entries blacken, positive
    // ones whiten. The image border never changes.
    CImpImage& Filter(const RECT* rect = nullptr, const signed char* table = nullptr);
    // Removes 8-connected black components whose box is at most sx x sy and
    // meets the rectangle. Raises IMP_E_PARAM for sx or sy < 0.
    CImpImage& Noisecut(int sx, int sy, const RECT* rect);
    CImpImage& Noisecut(int n, const RECT* rect = nullptr);
    // Boundary pixels: mode[0] 'a', 'h' or 'v' selects aEdge, hEdge, vEdge.
    CImpImage& Edge(int type, const char* mode);
    CImpImage& hEdge(int type);
    CImpImage& vEdge(int type);
    CImpImage& aEdge(int type);

    // --- Drawing and pixel access ------------------------------------------
    // A pixel value: 1-bit nonzero black, 8-bit the level, 24-bit 0xRRGGBB;
    // -1 given to a drawing member means black. Nothing here raises.
    LONG getPix(LONG x, LONG y) const;
    LONG getPix(const POINT& pt) const;
    int isPlot(LONG x, LONG y) const;
    int isPlot(const POINT& pt) const;
    int isIn(const POINT& pt) const;
    CImpImage& Plot(LONG x, LONG y, int mode, LONG value);
    CImpImage& Plot(const POINT& pt, int mode, LONG value);
    CImpImage& setPix(LONG x, LONG y, LONG value);
    CImpImage& setPix(const POINT& pt, LONG value);
    CImpImage& Line(LONG x1, LONG y1, LONG x2, LONG y2, int mode, int width, LONG value);
    CImpImage& Line(const POINT& p1, const POINT& p2, int mode, int width, LONG value);
    // width > 0: the outline; width <= 0: the rectangle filled (clipped).
    CImpImage& Box(const RECT& rect, int mode, int width, LONG value);
    // width > 0: an outline; width <= 0: filled; horizontal radius r * aspect.
    CImpImage& Circle(LONG cx, LONG cy, LONG r, LONG width, LONG value, double aspect);
    CImpImage& Circle(const POINT& centre, LONG r, LONG width, LONG value, double aspect);

    // ---- Overlay, flip and quarter turns.

    // Copies source (same bit count) into the image with its top-left pixel
    // at (x, y), as far as the image reaches; 1-bit pixels are ORed (mode 0)
    // or replaced (mode 1). Raises IMP_E_PARAM for a position outside, another
    // mode or another bit count.
    CImpImage& Overlay(const CImpImage& source, LONG x, LONG y, int mode);
    CImpImage& Overlay(const CImpImage& source, const POINT* at, int mode);
    CImpImage& Overlay(const CImpImage& source, const RECT* at, int mode);
    // Turns the image upside down (the argument must be 0).
    CImpImage& Reverse(int how);
    // Turns by n quarter turns clockwise (negative: counter-clockwise).
    CImpImage& Rotate(int n);
    // dst becomes src turned by n quarter turns (0: dst shares src's pixels).
    static void imp_image_rotate(CImpImage& dst, const CImpImage& src, int n);

    // ---- Grey-level filters of 8-bit images; each raises IMP_E_PARAM
    // without pixels or for another bit count. The in-place filters set the
    // border to 0.

    // Laplacian of type 0 (4 neighbours), 2, 3 (weighted) or any other (8 neighbours).
    CImpImage& Laplacian(int type);
    // The clamped Laplacian of one pixel whose 8 neighbours exist.
    static LONG lap8(const unsigned char* pixel, LONG rowBytes, int type);
    // Sobel gradient: n 0 Euclidean, 1 |Gx|, 2 |Gy|, 4 max, 5 sum, 6 max + 5/16 min.
    CImpImage& Sobel(int n);
    static CImpImage& imp_image_gradient(CImpImage& image, int rule);
    CImpImage& Roberts();
    // A map of thin dark lines (255 where none).
    CImpImage& Linedetect();
    // 3 x 3 median of the inner pixels; the border keeps its values.
    CImpImage& Median();
    // Enlarges by fx and fy with linear interpolation between the source pixels.
    CImpImage& Extend(int fx, int fy);

    // ---- Image files. Only BMP is built in.

    // Reads a BMP file (page and info are not used). Raises IMP_E_READ for a
    // file that cannot be read (the image is then empty) or a TIFF or JPEG
    // name, IMP_E_PARAM for another suffix.
    CImpImage& Read(const char* path, LONG page, tag_CImageInfo* info);
    // Writes a BMP file, bottom row first unless order != 0; palette < 0
    // writes a 24-bit image of at most 256 colours with a palette. Raises
    // IMP_E_WRITE when the file cannot be written (none is left behind) or
    // for another suffix.
    void Write(const char* path, int palette, const tag_CImageInfo* info, int order) const;

    // ---- Skew.

    // The slope of the text lines of the image seen as 1-bit, in degrees
    // (positive: lines run downwards to the right), inside rect (null: the
    // whole image less a 32-pixel margin on sides of 256 pixels or more): 1,
    // or 0 with 0.0 when no estimate could be made.
    int getSkew(double* skew, const RECT* rect) const;
    // Turns the image by angle radians (positive: counter-clockwise), grey
    // and colour by resampling about the centre, 1-bit by two shear passes
    // for the density ratio kpara, blackening the uncovered margins with fill.
    CImpImage& deskew(double angle, double kpara, int fill);
    // --- Otsu threshold ------------------------------------------------------
    // Otsu's threshold (last level of the dark class) of a 256-bin histogram of
    // |n| pixels; p receives the normalised histogram and, when n < 0 and
    // p[256] is 0, the separability. Raises IMP_E_PARAM for n = 0.
    static int threshold_otsu(const int* histogram, int n, double* p);
    // Otsu's threshold of a rectangle of an 8-bit image; with shift > 0 also
    // the thresholds moved toward the light and dark class means.
    int Otsu(const RECT* rect, double shift, int* light, int* dark);

private:
    // Run tables draw into images and give them a private buffer first.
    template <class Self, class R>
    friend class RunlenTable;

    // Gives image a private copy of its pixels when its buffer is shared.
    static void StandAlone(CImpImage* image);

    // Raw storage of xbyte * ysize bytes, or null; neither zeroed nor filled.
    virtual void* ImageAlloc(unsigned xbyte, unsigned ysize);
    virtual void ImageFree(void* memory);
    // Identifies the allocator pair: images share a buffer only when equal.
    virtual void* ImageAllocFunc() const;

    CImpImage& grayoperate_img(const CImpImage& other, int operation);

    void init_member();
    void Attach(ImageFolder* holder, unsigned char* memory, int hold);
    void Release();
    // Sets (set != 0) or clears the spare bits of the last word of each 1-bit row.
    void clear_last(int set);
};
