// A test double of the outside character cutter: it cuts a line image at
// its empty columns. Each piece comes as a record whose image is the
// piece's ink box; mode 1 stores every pair of bytes swapped (flag 1),
// mode 2 gives every glyph box (page coordinates) one row and one column
// more than its image.
#include "ocr/LineCut/LineCutter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_mode = 0;
int g_error = 0;
// The last request seen, its image descriptor, and the number of calls.
CharCutRequest g_last{};
CutterImageDesc g_last_image{};
int g_calls = 0;

bool Black(const CutterImageDesc& d, int x, int y) { return d.pixels[y * d.stride + x / 8] >> (7 - x % 8) & 1; }
}  // namespace

DOUBLE_EXPORT void double_set_mode(int mode, int error) {
    g_mode = mode;
    g_error = error;
}

DOUBLE_EXPORT int double_last_request(CharCutRequest* request, CutterImageDesc* image) {
    *request = g_last;
    *image = g_last_image;
    return g_calls;
}

DOUBLE_EXPORT int yobl_ocr_CharCut(const CharCutRequest* request, CharCutResult* result) {
    ++g_calls;
    g_last = *request;
    g_last_image = *request->image;
    result->chars = nullptr;
    result->count = 0;
    if (g_error) return g_error;
    const CutterImageDesc& d = *request->image;
    const int x1 = request->corners[0], y1 = request->corners[1], x2 = request->corners[6], y2 = request->corners[7];
    std::vector<CutCharRecord> out;
    for (int x = x1; x <= x2;) {
        auto column_ink = [&](int cx) {
            for (int y = y1; y <= y2; ++y)
                if (Black(d, cx, y)) return true;
            return false;
        };
        if (!column_ink(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 <= x2 && column_ink(end + 1)) ++end;
        int top = y2, bottom = y1;
        for (int cx = x; cx <= end; ++cx)
            for (int y = y1; y <= y2; ++y)
                if (Black(d, cx, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        CutCharRecord r{};
        r.x = static_cast<int16_t>(x);
        r.y = static_cast<int16_t>(top);
        r.width = static_cast<int16_t>(end - x + 1);
        r.height = static_cast<int16_t>(bottom - top + 1);
        r.bytes_per_row = static_cast<int16_t>(((r.width + 7) / 8 + 1) / 2 * 2);
        auto* px = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(r.bytes_per_row) * r.height, 1));
        for (int y = 0; y < r.height; ++y)
            for (int cx = 0; cx < r.width; ++cx)
                if (Black(d, x + cx, top + y)) px[y * r.bytes_per_row + cx / 8] |= static_cast<uint8_t>(0x80 >> (cx % 8));
        if (g_mode == 1) {
            for (int i = 0; i + 1 < r.bytes_per_row * r.height; i += 2) std::swap(px[i], px[i + 1]);
            r.swapped = 1;
        }
        r.pixels = px;
        r.box_x1 = r.x;
        r.box_y1 = r.y;
        r.box_x2 = static_cast<int16_t>(r.x + r.width - 1 + (g_mode == 2 ? 1 : 0));
        r.box_y2 = static_cast<int16_t>(r.y + r.height - 1 + (g_mode == 2 ? 1 : 0));
        out.push_back(r);
        x = end + 1;
    }
    result->chars = static_cast<CutCharRecord*>(std::calloc(out.size() + 1, sizeof(CutCharRecord)));
    std::memcpy(result->chars, out.data(), out.size() * sizeof(CutCharRecord));
    result->count = static_cast<uint16_t>(out.size());
    return 0;
}

DOUBLE_EXPORT void yobl_ocr_CharCutMemoryFree(CharCutResult* result) {
    if (!result || !result->chars) return;
    for (int i = 0; i < result->count; ++i) std::free(const_cast<uint8_t*>(result->chars[i].pixels));
    std::free(result->chars);
    result->chars = nullptr;
    result->count = 0;
}
