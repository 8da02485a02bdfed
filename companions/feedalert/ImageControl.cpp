/*
 * Turns raw page rows into a packed bitmap and paints it scaled to fit. BuildBitmap checks the
 * input, writes header, grey table and padded rows into one buffer, and derives from it the QImage
 * that is drawn. DrawRect computes the target rectangle from that image, and paintEvent uses it at
 * each repaint, so a resize needs no rebuild.
 */
#include "companions/feedalert/ImageControl.h"
#include "platform/base/ByteOrder.h"

#include <QPainter>

#include <cstring>
#include <new>

namespace {

using plat::Put16;
using plat::Put32;

// The system's application-workspace colour.
const QColor kAppWorkspace(171, 171, 171);

}  // namespace

// paintEvent covers the whole widget, so Qt need not clear the background first, which avoids
// flicker.
CImageControl::CImageControl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Everything is built in local variables and moved into the members at the end, so a failure
// leaves the earlier picture in place. `pixels` must hold bytesPerRow * height bytes; this is not
// checked here.
int CImageControl::BuildBitmap(const uint8_t* pixels, int width, int bytesPerRow, int height, int format) {
    if (width <= 0 || bytesPerRow <= 0 || height <= 0 || format <= 0 || pixels == nullptr) return kPaneBadImage;
    int bits, colours;
    switch (format) {
    case 1: bits = 1, colours = 2; break;
    case 4: bits = 4, colours = 16; break;
    case 8: bits = 8, colours = 256; break;
    case 24:
    case 25: bits = 24, colours = 0; break;
    default: return kPaneBadImage;
    }
    // Rows are rounded up to four bytes: 101 pixels at 24 bits are 2424 bits, or 303 bytes, which
    // gives a stride of 304.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t total = kDibPrefixBytes + stride * uint64_t(height);
    std::vector<uint8_t> dib;
    try {
        dib.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return kPaneNoMemory;
    } catch (const std::length_error&) {
        return kPaneNoMemory;
    }
    uint8_t* h = dib.data();
    Put32(h, kDibHeaderBytes);
    Put32(h + 4, static_cast<uint32_t>(width));
    Put32(h + 8, static_cast<uint32_t>(height));
    Put16(h + 12, 1);
    Put16(h + 14, static_cast<uint16_t>(bits));
    Put32(h + 20, static_cast<uint32_t>(stride * uint64_t(height)));
    Put32(h + 32, static_cast<uint32_t>(colours));
    // Grey levels are spread over 0 to 255: 0 and 255 for 1 bit, steps of 17 for 4 bits (15 * 17 =
    // 255). The rows start after room for 256 entries even when fewer or none are used.
    uint8_t* palette = h + kDibHeaderBytes;
    for (int i = 0; i < colours; ++i) {
        const uint8_t level = static_cast<uint8_t>(colours == 2 ? i * 255 : colours == 16 ? i * 17 : i);
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level;
    }
    // A longer source row loses its surplus padding; a shorter one leaves zeros at the end of the
    // stored row.
    const size_t copy = std::min<uint64_t>(static_cast<uint64_t>(bytesPerRow), stride);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = h + kDibPrefixBytes + stride * uint64_t(y);
        std::memcpy(row, pixels + uint64_t(bytesPerRow) * y, copy);
        // Stored rows are B, G, R, so only format 24 needs its first and third bytes exchanged;
        // format 25 already has that order.
        if (format == 24)
            for (int x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }

    // The picture as drawn: the first stored row at the top.
    const uint8_t* rows = h + kDibPrefixBytes;
    const int s = static_cast<int>(stride);
    QImage image;
    switch (bits) {
    // A QImage made on a buffer only refers to it; copy() gives image_ its own pixels, independent
    // of the bitmap's buffer.
    case 24: image = QImage(rows, width, height, s, QImage::Format_BGR888).copy(); break;
    case 8:
        image = QImage(rows, width, height, s, QImage::Format_Grayscale8).copy();
        break;
    case 1: {
        image = QImage(rows, width, height, s, QImage::Format_Mono).copy();
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        break;
    }
    default: {  // 4 bits: two grey levels a byte, high nibble first
        image = QImage(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = rows + uint64_t(s) * y;
            uint8_t* dst = image.scanLine(y);
            // Even x takes the high nibble, odd x the low one: the byte 0x3A gives the levels 51
            // and 170.
            for (int x = 0; x < width; ++x) dst[x] = static_cast<uint8_t>(((src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF) * 17);
        }
    }
    }
    if (image.isNull()) return kPaneNoMemory;
    dib_ = std::move(dib);
    image_ = std::move(image);
    update();
    return kPaneBuilt;
}

// Width is fitted first, then height. A 400 x 600 image in a 290 x 330 pane becomes 290 x 435,
// then 220 x 330, and is placed at x 35, y 0.
QRect CImageControl::DrawRect(int clientWidth, int clientHeight) const {
    if (image_.isNull()) return {};
    double w = image_.width(), h = image_.height();
    if (clientWidth < w) {
        h = h * clientWidth / w;
        w = clientWidth;
    }
    if (clientHeight < static_cast<int>(h)) {
        w = w * clientHeight / h;
        h = clientHeight;
    }
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    return QRect((clientWidth - iw) / 2, (clientHeight - ih) / 2, iw, ih);
}

void CImageControl::paintEvent(QPaintEvent*) {
    // The picture is composed off screen and then drawn in one step.
    QImage off(size(), QImage::Format_RGB32);
    off.fill(kAppWorkspace);
    if (!image_.isNull()) {
        // Drawn left to right whatever the control's layout direction.
        QPainter p(&off);
        p.setLayoutDirection(Qt::LeftToRight);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(DrawRect(width(), height()), image_);
    }
    QPainter(this).drawImage(0, 0, off);
}
