#include "ocr/tableocr/SrcCmn/LabelImage.h"

#include "ocr/tableocr/SrcCmn/SelSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

// k (<= 8) pixels of a row from pixel x on, right-aligned.
inline unsigned ReadBits(const uint8_t* row, int x, int k) {
    const int byte = x >> 3, off = x & 7;
    unsigned w = static_cast<unsigned>(row[byte]) << 8;
    if (off + k > 8) w |= row[byte + 1];
    return (w >> (16 - off - k)) & ((1u << k) - 1);
}

template <bool kOr>
void BitsTransfer(uint8_t* dst, int dx, const uint8_t* src, int sx, int n) {
    while (n > 0) {
        const int dbit = dx & 7, chunk = std::min(8 - dbit, n);
        const unsigned v = ReadBits(src, sx, chunk) << (8 - dbit - chunk);
        const unsigned mask = ((1u << chunk) - 1) << (8 - dbit - chunk);
        uint8_t& d = dst[dx >> 3];
        d = kOr ? static_cast<uint8_t>(d | v) : static_cast<uint8_t>((d & ~mask) | (v & mask));
        dx += chunk;
        sx += chunk;
        n -= chunk;
    }
}

// The box window being drawn: its origin and row length.
struct Drawing {
    uint8_t* out;
    int x1, y1, x2, y2;
    size_t stride;
    uint8_t* Row(int y) const { return out + stride * static_cast<size_t>(y - y1); }
};

struct Rect {
    int x1, y1, x2, y2;
};

bool Clip(Rect& r, const Drawing& d) {
    r.x1 = std::max(r.x1, d.x1);
    r.y1 = std::max(r.y1, d.y1);
    r.x2 = std::min(r.x2, d.x2);
    r.y2 = std::min(r.y2, d.y2);
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

void ClearRect(const Drawing& d, Rect r) {
    if (!Clip(r, d)) return;
    for (int y = r.y1; y <= r.y2; ++y) tbl_bits_clear(d.Row(y), r.x1 - d.x1, r.x2 - d.x1);
}

void CopyRectFromPage(const Drawing& d, Rect r, const uint8_t* page, size_t pageStride) {
    if (!Clip(r, d)) return;
    for (int y = r.y1; y <= r.y2; ++y)
        tbl_bits_copy(d.Row(y), r.x1 - d.x1, page + pageStride * static_cast<size_t>(y), r.x1, r.x2 - r.x1 + 1);
}

// Copies a rectangle between two drawings of the same window.
void CopyRect(const Drawing& to, const Drawing& from, Rect r) {
    if (!Clip(r, to)) return;
    for (int y = r.y1; y <= r.y2; ++y)
        tbl_bits_copy(to.Row(y), r.x1 - to.x1, from.Row(y), r.x1 - from.x1, r.x2 - r.x1 + 1);
}

Rect RegionRect(const LblRegion& g) { return {g.x1, g.y1, g.x2, g.y2}; }

const LblNest* FindNest(const LblNest* nest, int nestCount, int label) {
    for (int i = 0; i < nestCount; ++i)
        if (static_cast<int>(nest[i].no) == label) return &nest[i];
    return nullptr;
}

}  // namespace

void tbl_bits_clear(uint8_t* row, int x0, int x1) {
    if (x0 > x1) return;
    const int b0 = x0 >> 3, b1 = x1 >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFF >> (x0 & 7)), tail = static_cast<uint8_t>(0xFF << (7 - (x1 & 7)));
    if (b0 == b1) {
        row[b0] &= static_cast<uint8_t>(~(head & tail));
        return;
    }
    row[b0] &= static_cast<uint8_t>(~head);
    if (b1 > b0 + 1) std::memset(row + b0 + 1, 0, static_cast<size_t>(b1 - b0 - 1));
    row[b1] &= static_cast<uint8_t>(~tail);
}

void tbl_bits_copy(uint8_t* dst, int dx, const uint8_t* src, int sx, int n) { BitsTransfer<false>(dst, dx, src, sx, n); }
void tbl_bits_or(uint8_t* dst, int dx, const uint8_t* src, int sx, int n) { BitsTransfer<true>(dst, dx, src, sx, n); }

namespace {

// Bit counts of a byte, and of eight bytes at once: the build targets no
// popcount instruction, and the compiler's own count is a library call.
constexpr std::array<uint8_t, 256> kByteBits = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 1; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>((i & 1) + t[static_cast<size_t>(i >> 1)]);
    return t;
}();

inline int EightByteBits(uint64_t v) {
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

}  // namespace

int tbl_bits_count(const uint8_t* row, int x0, int x1) {
    if (x0 > x1) return 0;
    const int b0 = x0 >> 3, b1 = x1 >> 3;
    const unsigned head = 0xFFu >> (x0 & 7), tail = (0xFFu << (7 - (x1 & 7))) & 0xFF;
    if (b0 == b1) return kByteBits[row[b0] & head & tail];
    int n = kByteBits[row[b0] & head] + kByteBits[row[b1] & tail];
    int b = b0 + 1;
    for (; b + 8 <= b1; b += 8) {
        uint64_t v;
        std::memcpy(&v, row + b, 8);
        n += EightByteBits(v);
    }
    for (; b < b1; ++b) n += kByteBits[row[b]];
    return n;
}

void border_clear(uint8_t* image, int width, int left, int top, int right, int bottom) {
    const size_t stride = static_cast<size_t>(width / 8);
    const int lb = left / 8, rb = right / 8;
    std::memset(image + stride * top + lb, 0, static_cast<size_t>(rb - lb + 1));
    std::memset(image + stride * bottom + lb, 0, static_cast<size_t>(rb - lb + 1));
    const uint8_t keepLeft = static_cast<uint8_t>(0xFF >> (left % 8));
    const uint8_t keepRight = right % 8 ? static_cast<uint8_t>(0xFF << (8 - right % 8)) : 0;
    for (int y = top + 1; y < bottom; ++y) {
        uint8_t* row = image + stride * y;
        row[lb] &= keepLeft;
        row[rb] &= keepRight;
    }
}

bool sel_copy_label_image(const uint8_t* page, int width, const LblInfo* info, const LblNest* nest, const LblSolo*,
                          int, int, int nestCount, uint8_t* out, uint8_t* scratch, int label) {
    const size_t pageStride = static_cast<size_t>(width / 8);
    const LblInfo& self = info[label];
    if (self.no != label) return false;
    Drawing d{out, self.x1, self.y1, self.x2, self.y2, static_cast<size_t>((self.x2 - self.x1) / 8 + 1)};
    std::memset(out, 0, d.stride * static_cast<size_t>(d.y2 - d.y1 + 1));
    CopyRectFromPage(d, {d.x1, d.y1, d.x2, d.y2}, page, pageStride);
    // An isolated label, or a container whose analysis found nothing, is its box window.
    if (self.no_list) return true;
    const LblNest* entry = FindNest(nest, nestCount, label);
    if (!entry) return false;
    if (!entry->regions) return true;
    const Drawing saved{scratch, d.x1, d.y1, d.x2, d.y2, d.stride};
    for (const LblRegion* g = entry->regions; g->kind != 3; ++g) {
        if (g->kind == 0) {
            ClearRect(d, RegionRect(*g));
        } else if (g->kind == 1) {
            CopyRectFromPage(d, RegionRect(*g), page, pageStride);
        } else if (g->kind == 2) {
            const int other = static_cast<uint16_t>(g->x1);
            const LblInfo& o = info[other];
            Rect r{o.x1, o.y1, o.x2, o.y2};
            if (!Clip(r, d)) continue;
            const LblNest* on = FindNest(nest, nestCount, other);
            bool hasInner = false;
            if (on && on->regions)
                for (const LblRegion* h = on->regions; h->kind != 3 && !hasInner; ++h) hasInner = h->kind == 0;
            if (!hasInner) {
                ClearRect(d, r);
                continue;
            }
            // The referred label's box goes white except for what its own
            // list says lies inside it.
            CopyRect(saved, d, r);
            ClearRect(d, r);
            for (const LblRegion* h = on->regions; h->kind != 3; ++h) {
                Rect part = RegionRect(*h);
                part.x1 = std::max(part.x1, r.x1);
                part.y1 = std::max(part.y1, r.y1);
                part.x2 = std::min(part.x2, r.x2);
                part.y2 = std::min(part.y2, r.y2);
                if (part.x1 > part.x2 || part.y1 > part.y2) continue;
                if (h->kind == 0) CopyRect(d, saved, part);
                else if (h->kind == 1) ClearRect(d, part);
            }
        }
    }
    return true;
}

void label_map_to_bits(const int32_t* map, int mapRowLength, const LblRect& box, uint8_t* out) {
    const size_t stride = static_cast<size_t>((box.x2 - box.x1 + 8) / 8);
    std::memset(out, 0, stride * static_cast<size_t>(box.y2 - box.y1 + 1));
    for (int y = box.y1; y <= box.y2; ++y) {
        const int32_t* m = map + static_cast<size_t>(mapRowLength) * y;
        uint8_t* row = out + stride * static_cast<size_t>(y - box.y1);
        for (int x = box.x1; x <= box.x2; ++x)
            if (m[x] == box.no) row[(x - box.x1) >> 3] |= static_cast<uint8_t>(0x80 >> ((x - box.x1) & 7));
    }
}

void border_save_clear(uint8_t* image, int width, int left, int top, int right, int bottom, uint8_t* save) {
    const size_t stride = static_cast<size_t>(width / 8);
    const int lb = left / 8, rb = right / 8;
    const size_t n = static_cast<size_t>(rb - lb + 1);
    std::memcpy(save, image + stride * top + lb, n);
    save += n;
    std::memcpy(save, image + stride * bottom + lb, n);
    save += n;
    for (int y = top + 1; y < bottom; ++y) {
        const uint8_t* row = image + stride * y;
        *save++ = row[lb];
        if (rb != lb) *save++ = row[rb];
    }
    border_clear(image, width, left, top, right, bottom);
}

void border_restore(uint8_t* image, int width, int left, int top, int right, int bottom, const uint8_t* save) {
    const size_t stride = static_cast<size_t>(width / 8);
    const int lb = left / 8, rb = right / 8;
    const size_t n = static_cast<size_t>(rb - lb + 1);
    std::memcpy(image + stride * top + lb, save, n);
    save += n;
    std::memcpy(image + stride * bottom + lb, save, n);
    save += n;
    for (int y = top + 1; y < bottom; ++y) {
        uint8_t* row = image + stride * y;
        row[lb] = *save++;
        if (rb != lb) row[rb] = *save++;
    }
}

void border_clear_image(uint8_t* image, int width, int rows) {
    const size_t stride = static_cast<size_t>(width / 8);
    if (rows <= 0 || stride == 0) return;
    std::memset(image, 0, stride);
    std::memset(image + stride * static_cast<size_t>(rows - 1), 0, stride);
    for (int y = 0; y < rows; ++y) image[stride * static_cast<size_t>(y) + stride - 1] &= 0xFE;
}

int count_enclosing_sides(int x, int y, int, uint32_t ul, uint32_t lr, int, const uint8_t* drawing) {
    const int x1 = static_cast<int>(ul & 0xFFFF), y1 = static_cast<int>(ul >> 16);
    const int x2 = static_cast<int>(lr & 0xFFFF), y2 = static_cast<int>(lr >> 16);
    const int px = x - x1, py = y - y1, w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (px < 0 || py < 0 || px >= w || py >= h) return 0;
    const size_t stride = static_cast<size_t>((x2 - x1) / 8 + 1);
    const auto black = [&](int cx, int cy) { return tbl_bit(drawing + stride * static_cast<size_t>(cy), cx); };
    const uint8_t* row = drawing + stride * static_cast<size_t>(py);
    int sides = 0;
    sides += tbl_bits_count(row, px, w - 1) > 0;
    sides += tbl_bits_count(row, 0, px) > 0;
    bool down = false, up = false;
    for (int cy = py; cy < h && !down; ++cy) down = black(px, cy);
    for (int cy = py; cy >= 0 && !up; --cy) up = black(px, cy);
    return sides + down + up;
}

void erase_labels(const LblRect* labels, int, const int32_t* indexes, int indexCount, uint8_t* page, int rowBytes) {
    for (int i = 0; i < indexCount; ++i) {
        const LblRect& b = labels[indexes[i]];
        if (b.x2 < b.x1 || b.y2 < b.y1) continue;
        for (int y = b.y1; y <= b.y2; ++y) tbl_bits_clear(page + static_cast<size_t>(rowBytes) * y, b.x1, b.x2);
    }
}

int lbl_remove_labels(LblRect* labels, int n, const int32_t* indexes, int indexCount) {
    for (int i = 0; i < indexCount; ++i)
        if (indexes[i] >= 1 && indexes[i] <= n) labels[indexes[i]].no = 0;
    int first = 1;
    while (first <= n && labels[first].no != 0) ++first;
    int kept = first - 1;
    for (int i = first; i <= n; ++i)
        if (labels[i].no != 0) labels[++kept] = labels[i];
    return kept;
}

int list_speck_labels(const LblRect* labels, int n, int32_t* out) {
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (labels[i].x2 - labels[i].x1 < g_tableMode.speckX && labels[i].y2 - labels[i].y1 < g_tableMode.speckY) out[k++] = i;
    return k;
}

void lbl_check_dump(const int32_t* map, int mapRowLength, const uint8_t* drawing, int label, const LblRect& box) {
    const size_t stride = static_cast<size_t>((box.x2 - box.x1 + 8) / 8);
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) {
            const int32_t lbl = map[static_cast<size_t>(mapRowLength) * y + x];
            const int drawn = tbl_bit(drawing + stride * static_cast<size_t>(y - box.y1), x - box.x1);
            if (drawn == (lbl == label)) continue;
            std::printf("error: label number = %d\n", label);
            std::printf("xmin = %d, ymin = %d, xmax = %d ymax = %d\n", box.x1, box.y1, box.x2, box.y2);
            std::printf("i = %d, j = %d, *jm_buf = %d, lbl = %d\n", x, y, drawn, lbl);
        }
}
