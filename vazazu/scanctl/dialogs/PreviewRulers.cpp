// The preview rulers.
#include "vazazu/scanctl/dialogs/PreviewRulers.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ScanWindow.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr LONG kBand = 16;  // the ruler band's depth in pixels

// Multiplies in 64 bits before dividing, so the fraction is cut only once. A size of 85 with
// window 10200 and overscan 240 becomes 85 * 10440 / 10200 = 87.
DWORD Enlarged(DWORD size, DWORD window, DWORD overscan) {
    return window != 0 ? static_cast<DWORD>(uint64_t{size} * (window + overscan) / window) : size;
}

}  // namespace

PreviewRulerLayout& RulerLayout() {
    static PreviewRulerLayout layout;
    return layout;
}

// Converts the extent from tenths of an inch to the unit's steps. A width of 85 stays 85 in
// inches, becomes 2159 tenths of a millimetre, or 2550 pixels at 300 dpi.
RulerScale ComputeRulerScale(PreviewExtent extent, const RulerOverscan& overscan, WORD unit, WORD xResolution,
                             WORD yResolution) {
    DWORD width = Enlarged(extent.width, overscan.windowWidth, overscan.overscanWidth);
    DWORD length = Enlarged(extent.length, overscan.windowLength, overscan.overscanLength);
    RulerScale s;
    switch (unit) {
    case 0:  // inches: tenths of an inch
        s.step = 10;
        s.divisions = 5;
        break;
    case 1:  // millimetres: tenths of a millimetre
        width = width * 254 / 10;
        length = length * 254 / 10;
        s.step = 1000;
        s.divisions = 10;
        break;
    default:  // pixels
        width = width * xResolution / 10;
        length = length * yResolution / 10;
        s.pixels = true;
        // The horizontal resolution picks the steps for both rulers, so their marks stand for
        // equal distances in pixels. The limits are exclusive: 400 dpi still takes 10 divisions.
        if (xResolution > 400) {
            s.step = 1000, s.divisions = 5;
        } else if (xResolution > 120) {
            s.step = 1000, s.divisions = 10;
        } else if (xResolution > 60) {
            s.step = 500, s.divisions = 15;
        } else {
            s.step = 250, s.divisions = 15;
        }
        break;
    }
    s.width = width;
    s.length = length;
    s.labelStep = s.step;
    // The larger limit is tested first because it also meets the smaller one. At 600 dpi labels
    // stand 2000 pixels apart, at 1200 dpi 4000.
    if (s.pixels && xResolution > 1000) {
        s.labelStep = s.step * 4;
    } else if (s.pixels && xResolution > 400) {
        s.labelStep = s.step * 2;
    }
    return s;
}

RulerMarks ComputeRulerMarks(const RulerScale& scale, LONG span, DWORD size) {
    RulerMarks m;
    // Empty marks for an empty ruler; this also keeps the division by size below from dividing by
    // zero.
    if (span <= 0 || size == 0) return m;
    // Each position is computed from n, not added up, so rounding does not build up. With span
    // 200, size 85 and step 10 the marks fall at 0, 23, 47 and so on up to 188; the ninth step
    // gives 211 and ends the loop.
    const auto at = [&](uint64_t n, DWORD step) {
        return static_cast<LONG>(n * static_cast<uint64_t>(span) * step / size);
    };
    for (uint64_t n = 0;; ++n) {
        const LONG x = at(n, scale.step);
        if (x > span) break;
        const LONG d = at(n + 1, scale.step) - x;
        // Starts at 1 because the major tick stands at 0. A gap of 23 pixels in 5 divisions puts
        // minor ticks 4, 9, 13 and 18 pixels after it; in the last, cut-off gap those beyond the
        // span are dropped.
        for (DWORD k = 1; k < scale.divisions; ++k) {
            const LONG minor = x + static_cast<LONG>(static_cast<int64_t>(d) * k / scale.divisions);
            if (minor > span) break;
            m.minor.push_back(minor);
        }
        m.major.push_back(x);
        if (x >= span) break;
    }
    for (uint64_t n = 0;; ++n) {
        const LONG x = at(n, scale.labelStep);
        if (x > span) break;
        // Steps in inches and millimetres are tenths, so step 10 is labelled 1 and step 1000 is
        // labelled 100.
        const uint64_t value = n * scale.labelStep / (scale.pixels ? 1 : 10);
        m.labels.emplace_back(x, std::to_string(value));
    }
    return m;
}

void DrawPreview(QPainter& painter, const PreviewControls& controls) {
    PreviewRulerLayout& l = RulerLayout();
    l.bandWidth = controls.cornerWidth;
    l.bandHeight = controls.cornerHeight;
    l.previewWidth = controls.previewWidth;
    l.previewHeight = controls.previewHeight;

    RulerOverscan overscan;
    // Only the low 16 bits of the code count. Without overscan the window sizes stay 0 and
    // Enlarged returns the paper unchanged.
    if ((GetOverscanCode(0) & 0xFFFF) != 0) {
        ReadParamRecord window{};
        ComputeScanWindow(&window, kReadParamsDeviceWindow);
        overscan = {window.Width, window.OverscanWidth, window.Length, window.OverscanLength};
    }
    const RulerScale scale = ComputeRulerScale(GetPreviewExtent(model::ScannerType()), overscan, WorkingParam.Unit,
                                               WorkingParam.XResolution, WorkingParam.YResolution);
    const RulerMarks across = ComputeRulerMarks(scale, l.previewWidth, scale.width);
    const RulerMarks down = ComputeRulerMarks(scale, l.previewHeight, scale.length);

    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const LONG W0 = l.bandWidth, H0 = l.bandHeight;
    // Horizontal ruler: base line at H0 - 1, minor ticks up to three
    // quarters of it, major ticks to the band's top.
    for (LONG x : across.minor) painter.drawLine(W0 + x, H0 - 1, W0 + x, (H0 - 1) * 3 / 4);
    for (LONG x : across.major) painter.drawLine(W0 + x, H0 - 1, W0 + x, H0 - kBand);
    // With W0 = 24 a minor tick runs from 23 to 17 and a major one from 23 to 8.
    for (LONG y : down.minor) painter.drawLine(W0 - 1, H0 + y, (W0 - 1) * 3 / 4, H0 + y);
    for (LONG y : down.major) painter.drawLine(W0 - 1, H0 + y, W0 - kBand, H0 + y);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font);
    for (const auto& [x, text] : across.labels) {
        // Above the band, beside its tick.
        painter.drawText(W0 + x + 1, H0 - kBand - metrics.descent(), QString::fromStdString(text));
    }
    for (const auto& [y, text] : down.labels) {
        // Left of the band, below its tick.
        const QString t = QString::fromStdString(text);
        // Subtracting the text's width aligns labels of different lengths at the band; adding the
        // ascent turns the tick's position into a baseline.
        painter.drawText(W0 - kBand - metrics.horizontalAdvance(t) - 1, H0 + y + metrics.ascent(), t);
    }
    painter.restore();
}
