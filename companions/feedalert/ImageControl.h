// One image pane of the double-feed check dialog: a packed
// device-independent bitmap (a 40-byte header, a 256-entry colour table
// area, rows padded to four bytes, first source row first) drawn scaled
// down to fit, centred, upright, on the application-workspace colour.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

// Results of building a pane's bitmap.
inline constexpr int kPaneBuilt = 0;
inline constexpr int kPaneNoMemory = 101;
inline constexpr int kPaneBadImage = 102;

// The bytes before the rows: the header and the colour-table area.
inline constexpr uint32_t kDibHeaderBytes = 40;
inline constexpr uint32_t kDibPrefixBytes = kDibHeaderBytes + 256 * 4;

class CImageControl : public QWidget {
public:
    explicit CImageControl(QWidget* parent = nullptr);

    // Builds the pane's bitmap from `height` rows of `bytesPerRow` bytes at
    // `pixels`, `width` pixels each, in `format` (1, 4, 8 grey; 24 bytes R,
    // G, B; 25 bytes B, G, R), replacing any earlier one. kPaneBuilt,
    // kPaneNoMemory, or kPaneBadImage for bad dimensions, no pixels or
    // another format.
    int BuildBitmap(const uint8_t* pixels, int width, int bytesPerRow, int height, int format);
    // The packed bitmap (empty when none is built).
    const std::vector<uint8_t>& Bitmap() const { return dib_; }
    // The rectangle the image is drawn into for a client area of w x h:
    // scaled down (never up) to fit, aspect kept, centred. Empty without a
    // bitmap.
    QRect DrawRect(int clientWidth, int clientHeight) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<uint8_t> dib_;
    QImage image_;  // the bitmap as drawn: first stored row at the top
};
