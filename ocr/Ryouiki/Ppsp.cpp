/*
 * Counts black pixels and black runs along rows and columns, a byte at a time. For a rectangle,
 * PAD_PpspGetSum takes a cleared copy at whole bytes, lets ppsp_alloc_sums fill the four count
 * arrays over it and adds them up. The column flags link one row to the next, so rows must be fed
 * from top to bottom with the same flag array, zeroed at the start.
 */
#include "ocr/Ryouiki/Ppsp.h"

#include "ocr/Ryouiki/ByteRunTables.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

void ppsp_row_counts(const uint8_t* row, int row_bytes, uint16_t* row_black, uint16_t* row_runs,
                     uint16_t* column_black, uint16_t* column_runs, uint8_t* column_flags) {
    // True when the pixel just left of the current byte is black, so a run crossing a byte border
    // is counted once.
    bool carry = false;
    uint16_t black = *row_black, runs = *row_runs;
    for (int i = 0; i < row_bytes; ++i) {
        const uint8_t b = row[i];
        uint8_t* flags = column_flags + 8 * i;
        uint16_t* cb = column_black + 8 * i;
        uint16_t* cr = column_runs + 8 * i;
        if (b == 0x00) {
            std::memset(flags, 0, 8);
            carry = false;
        } else if (b == 0xFF) {
            for (int k = 0; k < 8; ++k) {
                ++cb[k];
                // A column run starts only where the flag is clear, that is, where the last row
                // fed in was white at this column.
                if (!flags[k]) {
                    ++cr[k];
                    flags[k] = 1;
                }
            }
            black = static_cast<uint16_t>(black + 8);
            if (!carry) ++runs;
            carry = true;
        } else {
            black = static_cast<uint16_t>(black + kByteRunTables.bits[b]);
            // The table counts runs within the byte alone. For 0xB0 (10110000) that is 2, but
            // after a byte that ended black the first one continues an old run, so only 1 is
            // added.
            runs = static_cast<uint16_t>(runs + kByteRunTables.runs[b] - (carry && (b & 0x80) ? 1 : 0));
            for (int k = 0; k < 8; ++k) {
                if ((b >> (7 - k)) & 1) {
                    ++cb[k];
                    if (!flags[k]) {
                        ++cr[k];
                        flags[k] = 1;
                    }
                } else {
                    flags[k] = 0;
                }
            }
            carry = b & 1;
        }
    }
    *row_black = black;
    *row_runs = runs;
}

int PAD_PpspGetArg(const PpspImage* image, PpspSums* sums, int step) {
    if (!image || !sums || !image->pixels || image->height == 0 || image->row_bytes == 0 || image->width <= 0)
        return 8;
    if (step < 1) step = 1;
    uint8_t* flags = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(image->row_bytes) * 8, 1));
    if (!flags) return 1;
    // Whole row bytes are counted and the width is only checked to be positive, so padding bits
    // must be clear if they are not to count.
    for (int y = step - 1; y < image->height; y += step)
        ppsp_row_counts(image->pixels + static_cast<size_t>(y) * image->row_bytes, image->row_bytes,
                        &sums->row_black[y], &sums->row_runs[y], sums->column_black, sums->column_runs, flags);
    OCR_FREE(flags);
    return 0;
}

// Also used after a partial allocation; this relies on the sums having been zeroed first, so that
// arrays not obtained are null.
void ppsp_free_sums(PpspSums* sums) {
    OCR_FREE(sums->row_black);
    OCR_FREE(sums->row_runs);
    OCR_FREE(sums->column_black);
    OCR_FREE(sums->column_runs);
    *sums = {};
}

int ppsp_alloc_sums(const PpspImage* image, PpspSums* sums) {
    *sums = {};
    // With 8191 bytes a row has at most 65528 pixels, so even a fully black row fits its 16-bit
    // counter.
    if (!image || !image->pixels || image->height == 0 || image->row_bytes == 0 || image->width <= 0 ||
        image->row_bytes > 8191)
        return 8;
    const size_t columns = static_cast<size_t>(image->row_bytes) * 8;
    sums->row_black = static_cast<uint16_t*>(OCR_CALLOC(image->height, sizeof(uint16_t)));
    sums->row_runs = static_cast<uint16_t*>(OCR_CALLOC(image->height, sizeof(uint16_t)));
    sums->column_black = static_cast<uint16_t*>(OCR_CALLOC(columns, sizeof(uint16_t)));
    sums->column_runs = static_cast<uint16_t*>(OCR_CALLOC(columns, sizeof(uint16_t)));
    if (!sums->row_black || !sums->row_runs || !sums->column_black || !sums->column_runs) {
        ppsp_free_sums(sums);
        return 1;
    }
    const int rc = PAD_PpspGetArg(image, sums, 1);
    if (rc) ppsp_free_sums(sums);
    return rc;
}

// There is no image height to check y2 against, so the caller must keep the rectangle within the
// page's rows.
int ppsp_crop(const uint8_t* pixels, int row_bytes, int x1, int y1, int x2, int y2, PpspImage* crop) {
    *crop = {};
    if (!pixels || x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || x2 / 8 >= row_bytes) return 8;
    // The copy starts at the byte holding x1: columns 10 to 21 take bytes 1 and 2, so rb is 2 and
    // the crop is 16 pixels wide.
    const int rb = x2 / 8 - x1 / 8 + 1, h = y2 - y1 + 1;
    // The crop's width is a signed and its height an unsigned 16-bit field; larger values would
    // not fit.
    if (rb * 8 > 32767 || h > 65535) return 8;
    uint8_t* out = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(rb) * h));
    if (!out) return 1;
    // For columns 10 to 21 the masks are 0x3F and 0xFC. When the crop is one byte wide both apply
    // to that byte.
    const uint8_t first = static_cast<uint8_t>(0xFF >> (x1 & 7));
    const uint8_t last = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
    for (int y = 0; y < h; ++y) {
        uint8_t* d = out + static_cast<size_t>(y) * rb;
        std::memcpy(d, pixels + static_cast<size_t>(y + y1) * row_bytes + x1 / 8, rb);
        d[0] &= first;
        d[rb - 1] &= last;
    }
    crop->pixels = out;
    crop->height = static_cast<uint16_t>(h);
    crop->width = static_cast<int16_t>(rb * 8);
    crop->row_bytes = static_cast<uint16_t>(rb);
    return 0;
}

int PAD_PpspGetSum(const uint8_t* pixels, int row_bytes, int x1, int y1, int x2, int y2, uint32_t* black_total,
                   uint32_t* run_total) {
    *black_total = 0;
    *run_total = 0;
    if (x2 < x1 || y2 < y1) return 8;
    PpspImage crop{};
    if (int rc = ppsp_crop(pixels, row_bytes, x1, y1, x2, y2, &crop)) return rc;
    PpspSums sums{};
    const int rc = ppsp_alloc_sums(&crop, &sums);
    if (rc == 0) {
        uint32_t black = 0, runs = 0;
        for (int y = 0; y < crop.height; ++y) {
            black += sums.row_black[y];
            runs += sums.row_runs[y];
        }
        // Vertical runs join the horizontal ones, while black pixels are taken from the rows alone
        // so none counts twice. A single dot gives 2 runs, a horizontal line of 10 pixels 1 + 10 =
        // 11.
        for (int x = 0; x < crop.row_bytes * 8; ++x) runs += sums.column_runs[x];
        *black_total = black;
        *run_total = runs;
        ppsp_free_sums(&sums);
    }
    // The crop's pixels are const in the struct but were allocated for this call, so they are
    // freed here whether or not the sums succeeded.
    OCR_FREE(const_cast<uint8_t*>(crop.pixels));
    return rc;
}
