/*
 * Unpacks and checks a job's sizes and clip, and finds the reduced clip by running the same
 * selection steps that the row output and column list use, so the sizes computed here match what
 * those steps deliver.
 */
#include "companions/mondrel/PageGeometry.h"

#include "companions/mondrel/Mondrel.h"

namespace mondrel {
namespace {

constexpr int kPageGeometryMinSize = 64;

// The number of completing indices i of [0, end) by the selection rule.
int PageGeometryCompleting(int size, int reduced, int end) {
    // With size 8 and reduced 4, acc starts at 4 and indices 1, 3, 5 and 7 complete; end = 4
    // therefore gives 2.
    int acc = size / 2, n = 0;
    for (int i = 0; i < end; ++i) n += SelectStep(acc, size, reduced) ? 1 : 0;
    return n;
}

}  // namespace

// Works on a local copy, so geo is unchanged when a check fails.
bool CheckPageGeometry(const MondrelParam& m, PageGeometry& geo) {
    PageGeometry g;
    g.W = static_cast<int>(m.zmx & 0xFFFF);
    g.H = static_cast<int>(m.zmy & 0xFFFF);
    if (g.W == 0 || g.H == 0) return false;
    g.W2 = static_cast<int>(m.zmx >> 16);
    g.H2 = static_cast<int>(m.zmy >> 16);
    if (g.W2 == 0) g.W2 = g.W;
    if (g.H2 == 0) g.H2 = g.H;
    if (g.W > kMaxSourceWidth || g.W2 > g.W || g.W2 < kPageGeometryMinSize) return false;
    if (g.H2 > g.H || g.H2 < kPageGeometryMinSize) return false;
    if (g.W2 < g.W / 4 || g.H2 < g.H / 4) return false;
    g.X0 = static_cast<int>(m.cpx >> 16);
    g.CW = static_cast<int>(m.cpx & 0xFFFF);
    g.Y0 = static_cast<int>(m.cpy >> 16);
    g.CH = static_cast<int>(m.cpy & 0xFFFF);
    if (g.X0 + g.CW > g.W) return false;
    // Left and width both 0 mean the full width; a left edge with width 0 fails the minimum size
    // below.
    if (g.X0 + g.CW == 0) g.CW = g.W;
    if (g.Y0 + g.CH > g.H) return false;
    if (g.Y0 + g.CH == 0) g.CH = g.H;
    if (g.CW < kPageGeometryMinSize || g.CH < kPageGeometryMinSize) return false;
    if (g.W2 < g.W) {
        g.XO = PageGeometryCompleting(g.W, g.W2, g.X0);
        g.OW = PageGeometryCompleting(g.W, g.W2, g.X0 + g.CW) - g.XO;
    } else {
        g.XO = g.X0, g.OW = g.CW;
    }
    if (g.H2 < g.H) {
        g.YO = PageGeometryCompleting(g.H, g.H2, g.Y0);
        g.OH = PageGeometryCompleting(g.H, g.H2, g.Y0 + g.CH) - g.YO;
    } else {
        g.YO = g.Y0, g.OH = g.CH;
    }
    // OW = 100 needs four 32-bit groups, hence 16 bytes.
    g.rowBytes = 4 * ((g.OW + 31) / 32);
    geo = g;
    return true;
}

int SelectionEnds(int size, int reduced, int* ends) {
    int acc = size / 2, j = 0;
    for (int i = 0; i < size && j < reduced; ++i)
        if (SelectStep(acc, size, reduced)) ends[j++] = i;
    return j;
}

}  // namespace mondrel
