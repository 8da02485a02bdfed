// Line arrays for the segmentation tests: text lines made from character
// boxes the way the line tools make them (one tracked block of chained
// nodes, one tracked character array per line), and drawn pages labelled
// into components by the engine's labeller.
#pragma once

#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <vector>

namespace ryotest {

struct R {
    int x1, y1, x2, y2;
};

// One line per entry, its characters the given boxes, its box their union.
inline TextLineNode* MakeLines(const std::vector<std::vector<R>>& lines, int16_t direction = 1) {
    auto* nodes = static_cast<TextLineNode*>(OCR_CALLOC(lines.size() ? lines.size() : 1, sizeof(TextLineNode)));
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLineNode& l = nodes[i];
        l.next = i + 1 < lines.size() ? &nodes[i + 1] : nullptr;
        l.dir = direction;
        const auto& cs = lines[i];
        l.count = static_cast<int16_t>(cs.size());
        l.chars = static_cast<CharBoxNode*>(OCR_CALLOC(cs.size() ? cs.size() : 1, sizeof(CharBoxNode)));
        R box = cs.empty() ? R{0, 0, 0, 0} : cs[0];
        for (size_t c = 0; c < cs.size(); ++c) {
            CharBoxNode& ch = l.chars[c];
            ch.next = c + 1 < cs.size() ? &l.chars[c + 1] : nullptr;
            ch.prev = c ? &l.chars[c - 1] : nullptr;
            ch.x = static_cast<int16_t>(cs[c].x1);
            ch.y = static_cast<int16_t>(cs[c].y1);
            ch.width = static_cast<int16_t>(cs[c].x2 - cs[c].x1 + 1);
            ch.height = static_cast<int16_t>(cs[c].y2 - cs[c].y1 + 1);
            box = {std::min(box.x1, cs[c].x1), std::min(box.y1, cs[c].y1), std::max(box.x2, cs[c].x2),
                   std::max(box.y2, cs[c].y2)};
        }
        l.x1 = static_cast<int16_t>(box.x1);
        l.y1 = static_cast<int16_t>(box.y1);
        l.x2 = static_cast<int16_t>(box.x2);
        l.y2 = static_cast<int16_t>(box.y2);
    }
    return nodes;
}

// A run of n characters of size w x h starting at (x, y), `step` apart.
inline std::vector<R> Chars(int x, int y, int n, int w, int h, int step) {
    std::vector<R> out;
    for (int i = 0; i < n; ++i) out.push_back({x + i * step, y, x + i * step + w - 1, y + h - 1});
    return out;
}

inline void FreeLines(TextLineNode* lines, int count) {
    for (int i = 0; i < count; ++i) OCR_FREE(lines[i].chars);
    OCR_FREE(lines);
}

inline R BoxOf(const TextLineNode& l) { return {l.x1, l.y1, l.x2, l.y2}; }

// The page with a white border of b pixels around it, truth moved along.
inline ocrtest::DrawnPage Embed(const ocrtest::DrawnPage& p, int b) {
    ocrtest::DrawnPage q;
    q.dpi = p.dpi;
    q.width = p.width + 2 * b;
    q.height = p.height + 2 * b;
    q.row_bytes = (q.width + 31) / 32 * 4;
    q.bits.assign(static_cast<size_t>(q.row_bytes) * q.height, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] & (0x80 >> (x % 8))) q.Set(x + b, y + b);
    auto move = [b](ocrtest::InkBox box) {
        if (!box.empty()) box.x1 += b, box.y1 += b, box.x2 += b, box.y2 += b;
        return box;
    };
    for (const auto& l : p.lines) q.lines.push_back(move(l));
    for (const auto& cs : p.chars) {
        q.chars.emplace_back();
        for (const auto& c : cs) q.chars.back().push_back(move(c));
    }
    return q;
}

// A frame of lines t pixels thick drawn along the box.
inline void Frame(ocrtest::DrawnPage& p, int x1, int y1, int x2, int y2, int t = 3) {
    p.Fill(x1, y1, x2, y1 + t - 1);
    p.Fill(x1, y2 - t + 1, x2, y2);
    p.Fill(x1, y1, x1 + t - 1, y2);
    p.Fill(x2 - t + 1, y1, x2, y2);
}

// The page's connected components (tracked array, the caller's).
inline std::vector<LabelRect> Components(const ocrtest::DrawnPage& p) {
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    std::vector<LabelRect> out;
    if (clabel_label(&rects, &n, p.bits.data(), p.width, p.height, p.row_bytes, nullptr, nullptr, nullptr, nullptr,
                     0) == 0)
        out.assign(rects, rects + n);
    OCR_FREE(rects);
    return out;
}

}  // namespace ryotest
