// Colour drop-out: a 24-bit image, or a rectangle of it, becomes an 8-bit grey
// image by a colour rule chosen with a small code; and the hue, saturation and
// intensity of one colour.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

namespace {

// Turns colour into grey in three layers: Dropout checks its arguments and makes the target image,
// dropout_rows walks the rows of the rectangle, and dropRowByCode picks the rule once per row so
// that the pixel loop has no switch. The result is built in a separate image and handed over with
// Set after the last source row has been read. The rgb2hsi functions stand apart and use no image
// state.
constexpr const char* kImageDropoutUnit = "imp_image_dropout_mc";

// One grey row from one colour row: n pixels, each rule a plain loop the
// compiler can vectorise.
template <typename Rule>
void dropRow(unsigned char* dst, const unsigned char* src, LONG n, Rule rule) {
    for (LONG x = 0; x < n; ++x, src += 3) dst[x] = static_cast<unsigned char>(rule(src[0], src[1], src[2]));
}

void dropRowByCode(unsigned char* dst, const unsigned char* src, LONG n, int code) {
    switch (code) {
        case 1:
            dropRow(dst, src, n, [](unsigned r, unsigned, unsigned) { return r; });
            break;
        case 2:
            dropRow(dst, src, n, [](unsigned, unsigned g, unsigned) { return g; });
            break;
        case 3:
            dropRow(dst, src, n, [](unsigned, unsigned, unsigned b) { return b; });
            break;
        case 4:
            dropRow(dst, src, n, [](unsigned r, unsigned g, unsigned) { return (r + g) >> 1; });
            break;
        case 5:
            dropRow(dst, src, n, [](unsigned r, unsigned, unsigned b) { return (r + b) >> 1; });
            break;
        case 6:
            dropRow(dst, src, n, [](unsigned, unsigned g, unsigned b) { return (g + b) >> 1; });
            break;
        case 7:
            dropRow(dst, src, n, [](unsigned r, unsigned g, unsigned b) { return std::min({r, g, b}); });
            break;
        case 8:
            dropRow(dst, src, n, [](unsigned r, unsigned g, unsigned b) { return std::max({r, g, b}); });
            break;
        case 9:
            // Red against inverted green: r = 200 and g = 100 give 355 >> 1 = 177, and equal
            // values give 127. The sum is at most 510, so the result fits a byte.
            dropRow(dst, src, n, [](unsigned r, unsigned g, unsigned) { return (r + 255 - g) >> 1; });
            break;
        default:
            // The weights add up to 256, so white stays exactly 255. Codes -1 and 0, which Dropout
            // accepts, end up here.
            dropRow(dst, src, n, [](unsigned r, unsigned g, unsigned b) { return (77 * r + 150 * g + 29 * b) >> 8; });
            break;
    }
}

}  // namespace

int CImpImage::dropout_rows(const DropoutRows& job) {
    const RECT& rc = job.rect;
    const LONG width = rc.right - rc.left + 1;
    const LONG height = rc.bottom - rc.top + 1;
    // first_row and step let a job cover a share of the rows: first_row 1 with step 4 takes rows
    // 1, 5, 9 and so on. A step below 1 becomes 1, as the loop would not advance otherwise.
    const LONG step = job.step > 0 ? job.step : 1;
    for (LONG r = job.first_row; r < height; r += step) {
        const unsigned char* src = job.src->lp(rc.top + r) + 3 * rc.left;
        // Target rows count from the top of the rectangle, source rows from the top of the image.
        dropRowByCode(job.dst->lp(r), src, width, job.code);
    }
    return 0;
}

CImpImage& CImpImage::Dropout(int code, const RECT* rect) {
    // Images of 1 or 8 bits come back unchanged before code and rect are looked at, so a rectangle
    // does not crop them.
    if (bitcnt == 1 || bitcnt == 8) return *this;
    if (data == nullptr || folder == nullptr || bitcnt != 24 || code < -1 || code > 9)
        ImpRaise(IMP_E_PARAM, __LINE__, kImageDropoutUnit);
    RECT rc;
    if (const LONG status = checkRect(this, rect, &rc); status != 0)
        ImpRaise(static_cast<DWORD>(status), __LINE__, kImageDropoutUnit);

    CImpImage grey(rc.right - rc.left + 1, rc.bottom - rc.top + 1, xdpi, ydpi, 8);
    dropout_rows(DropoutRows{&grey, this, rc, code, 0, 1});
    Set(grey);
    return *this;
}

// Hue is in radians from 0 up to 2 pi, saturation runs from 0 to 1, and intensity is the largest
// channel on its own 0 to 255 scale. Black gives three zeros, which also avoids dividing by mx.
void CImpImage::rgb2hsi(double* hue, double* saturation, double* intensity, int r, int g, int b) {
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    double h = 0.0, s = 0.0, i = 0.0;
    if (mx != 0) {
        i = mx;
        const double d = mx - mn;
        s = d / mx;
        // A grey colour has no hue; 0 is stored rather than dividing by zero.
        if (d > 0.0) {
            // The largest channel picks a third of the colour circle, with ties going to red, then
            // green. For (255, 0, 255) h is -1, or -pi/3, and the turn added below makes it 5
            // pi/3.
            if (r == mx)
                h = (g - b) / d;
            else if (g == mx)
                h = (b - r) / d + 2.0;
            else
                h = (r - g) / d + 4.0;
            h *= std::numbers::pi / 3.0;
            if (h < 0.0) h += 2.0 * std::numbers::pi;
        }
    }
    // A null pointer means that the caller does not want that result.
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (intensity) *intensity = i;
}

void CImpImage::rgb2hsi(double* hue, double* saturation, double* intensity, LONG rgb) {
    rgb2hsi(hue, saturation, intensity, static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
            static_cast<int>(rgb & 0xFF));
}
