// The measurement of cell lines: each line's band is re-binarised locally,
// the line is cut into pieces of about a fifth of an inch, and for each
// piece a cross profile (one value set per position across the line) from
// the grey page, the colour page and the band bitmap is classified; the line
// run found in it gives the piece class (solid, banded, edge, no line), its
// centre and thickness, and the pieces decide the line's type and geometry.
// A line whose end was marked as a corner is confirmed by following pixels
// to the perpendicular line.
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/CellLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Sizes the scratch arrays; binarizeLineBand and profilePiece cap their ranges to it. The bands
// that measureCellLine asks for span at most 17 positions, so the cap is a guard.
constexpr int kProfileMax = 100;

// Values of one cross profile, indexed from the start of the profile range. The struct is reused
// from piece to piece without being cleared, so readers must stay within the entries filled for
// the current piece.
struct MeasureScratch {
    double greyMean[kProfileMax], blackPct[kProfileMax], binChange[kProfileMax], greyChange[kProfileMax];
    double colourGrad[kProfileMax], crossGrad[kProfileMax], cumGrad[kProfileMax], sharpness[kProfileMax];
    // 0 is mixed; 1 and 4 are uniform and doubtful before the brightness is known; afterwards 2 is
    // light, 3 dark, and 5 and 6 are their weak forms.
    uint8_t cls[kProfileMax];
    // Sharpness code: 9 and 7 strong, 8 moderate, 0 none. 9 is folded into 7 once the strong-edge
    // score has used it.
    uint8_t edge[kProfileMax];
    // Set while binarising, when the row holds a dark run of more than half the full window.
    uint8_t flag[kProfileMax];
};

// The page seen in the frame of a line: along a, across c.
struct LineView {
    const HrImageInfo* info;
    const uint8_t* bits;  // band bitmap (or the binarised page)
    int d;
    int AlongSize() const { return d == 1 ? info->width : info->height; }
    int AcrossSize() const { return d == 1 ? info->height : info->width; }
    // Along is x for direction 1 and y for direction 2, so the measuring code needs no separate
    // vertical version.
    int X(int a, int c) const { return d == 1 ? a : c; }
    int Y(int a, int c) const { return d == 1 ? c : a; }
    int G(int a, int c) const { return info->grayImage[static_cast<size_t>(info->grayStride) * Y(a, c) + X(a, c)]; }
    const uint8_t* C(int a, int c) const {
        return info->colourImage + static_cast<size_t>(info->colourStride) * Y(a, c) + 3 * X(a, c);
    }
    // A black bit gives 100, so an average over positions is directly a percentage. Bits are
    // stored highest first: x = 10 is bit 5 of byte 1.
    int B(int a, int c) const {
        const int x = X(a, c), y = Y(a, c);
        return ((bits[static_cast<size_t>(info->bitStride) * y + (x >> 3)] >> (7 - (x & 7))) & 1) ? 100 : 0;
    }
};

struct LineBox {
    int a0, a1, c0, c1;  // along and across bounds of the line's box
};
// The result is a copy, so later writes to the line's own bounds do not move it.
LineBox BoxOf(const CellLine& l) {
    return l.direction == 1 ? LineBox{l.x0, l.x1, l.y0, l.y1} : LineBox{l.y0, l.y1, l.x0, l.x1};
}

// Keeps the other seven bits of the byte, which may belong to positions outside the band.
inline void SetBit(uint8_t* bits, int stride, int x, int y, bool on) {
    uint8_t& b = bits[static_cast<size_t>(stride) * y + (x >> 3)];
    const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
    b = on ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
}

// Re-binarises the band: along positions a0..a1, across c0..c1.
void binarizeLineBand(uint8_t* band, const HrImageInfo* info, int a0, int a1, int c0, int c1, MeasureScratch* s,
                      const KeisenParam* p, int d) {
    // A pixel turns black if it is darker than the window's mean, its row has a dark run of at
    // least e + 1 there, and the dark and light means differ by contrastLimit or more. For a
    // window of 20, e is 10 and the run must cover 11 of 21 positions, so short specks fail. The
    // grey page is the source, so writing bits along the way does not affect later windows.
    const LineView v{info, band, d};
    const int e = p->window / 2, limit = v.AlongSize() - 1;
    const int rows = std::min(c1 - c0 + 1, kProfileMax);
    for (int a = a0; a <= a1; ++a) {
        // Near the page ends the window is cut short while the required run stays e + 1, so the
        // test gets stricter there.
        const int w0 = std::max(0, a - e), w1 = std::min(limit, a + e);
        int64_t sum = 0, count = 0;
        for (int c = c0; c < c0 + rows; ++c)
            for (int x = w0; x <= w1; ++x) sum += v.G(x, c), ++count;
        const int mean = count ? static_cast<int>(sum / count) : 0;
        int64_t ds = 0, dn = 0, ls = 0, ln = 0;
        for (int i = 0; i < rows; ++i) {
            const int c = c0 + i;
            int run = 0, best = 0;
            for (int x = w0; x <= w1; ++x) {
                const int g = v.G(x, c);
                if (g < mean) {
                    best = std::max(best, ++run);
                    ds += g, ++dn;
                } else {
                    run = 0;
                    ls += g, ++ln;
                }
            }
            s->flag[i] = best >= e + 1;
        }
        // In a flat window no pixel lies below the mean and darkMean falls back to 0. The contrast
        // test may then pass, yet no bit is set, because the pixel itself must still be darker
        // than the mean.
        const int darkMean = dn ? static_cast<int>(ds / dn) : 0, lightMean = ln ? static_cast<int>(ls / ln) : 0;
        const bool contrastOk = lightMean - darkMean >= p->contrastLimit;
        for (int i = 0; i < rows; ++i) {
            const int c = c0 + i;
            // Writes off as well as on, so old bits in the band need no clearing beforehand.
            SetBit(band, info->bitStride, v.X(a, c), v.Y(a, c), contrastOk && v.G(a, c) < mean && s->flag[i]);
        }
    }
}

// Turns the area's rectangles white within the given box, ends included. It has to follow the
// binarisation, which could set those bits again.
void clearAreaRects(int, uint8_t* band, const HrImageInfo* info, int x0, int y0, int x1, int y1, const KeisenArea* area) {
    if (!area || !area->rects) return;
    for (int i = 0; i < area->rectCount; ++i) {
        const int32_t* r = area->rects + 4 * i;
        const int a0 = std::max(x0, r[0]), b0 = std::max(y0, r[1]), a1 = std::min(x1, r[2]), b1 = std::min(y1, r[3]);
        for (int y = b0; y <= b1; ++y)
            for (int x = a0; x <= a1; ++x) SetBit(band, info->bitStride, x, y, false);
    }
}

// The line run of the classified profile (see the file comment).
int findLineRun(const uint8_t* classes, int lo, int hi, int m, bool strong, int* a0, int* a1, int* lightRun) {
    // Counts class changes across the positions; the first change opens the run and the latest one
    // closes it. With lo 100 and classes 2 2 3 3 2 2, changes fall at indexes 2 and 4, so the run
    // is 102..103 and the result is 2. classes is indexed from lo and must hold hi - lo + 1
    // entries.
    const int n = hi - lo;
    *a0 = *a1 = (lo + hi) / 2;
    int o = 0, start = -1, end = -1, r = -1, changes = 0;
    *lightRun = 0;
    for (int j = 0; j <= n; ++j) {
        int t = classes[j];
        // A single mixed position between two classified ones is read as the one before it, so it
        // does not interrupt the run.
        if (t == 0 && j > 0 && j < n && classes[j - 1] && classes[j + 1]) t = classes[j - 1];
        // In strong mode weak light and weak dark count as their firm forms, so a faint line can
        // open a run too.
        if (strong) t = t == 5 ? 2 : t == 6 ? 3 : t;
        if (o == 0) {
            // Weak classes cannot open a stretch. One that opens before m does not set the start;
            // the first change will.
            if (t >= 1 && t <= 3) {
                o = t;
                if (lo + j >= m) {
                    start = j;
                    r = -1;
                }
            }
            continue;
        }
        if (t >= 1 && t <= 6) {
            // Going from a weak class to its firm form is no change, but going from firm to weak
            // is counted.
            const bool same = t == o || (t == 1 && o == 4) || (t == 2 && o == 5) || (t == 3 && o == 6);
            if (!same) {
                if (changes == 0) start = j;
                ++changes;
                // An odd change enters a band, so the flag tells whether the band entered last was
                // light.
                if (changes & 1) *lightRun = t == 2;
                end = r = std::max(start, j);
            }
            o = t;
            continue;
        }
        if (start >= 0) {
            if (r < 0) r = std::max(j, start);
            end = r;
            // A profile that ends on a mixed position closes the run there, which counts as one
            // more change.
            if (j == n) {
                if (changes == 0) {
                    start = end = j;
                    changes = 1;
                } else if (start < j) {
                    ++changes;
                    end = j;
                } else {
                    ++changes;
                    end = start;
                }
            }
        }
        o = 0;
    }
    if (start < 0) return 0;
    const int final = r < 0 ? start : std::max(end, r);
    *a0 = lo + start;
    *a1 = std::max(*a0, lo + final - 1);
    // One change is an edge, two or three make one band, four to six several bands. None, or more
    // than six, means that no line was recognised.
    static constexpr int kResult[7] = {0, 1, 2, 2, 4, 4, 4};
    return changes >= 1 && changes <= 6 ? kResult[changes] : 0;
}

bool IsEdge(int e) { return e == 7 || e == 8 || e == 9; }

// The edge fallback over positions lo..hi (indexes relative to the profile start).
int findLineByEdges(const LineBox& box, int lo, int hi, const uint8_t* edges, const double* sharp, int* a0, int* a1) {
    // Decides from the edge codes outside the box on which side the line's border lies. A and C
    // record an edge on the near and far side, B and D a position without one. Both outputs get
    // the same row, so a line found this way has thickness 0.
    const int i = box.c0 - lo, q = box.c1 - lo, n = hi - lo;
    bool A = false, B = false, C = false, D = false;
    // When the box begins at the start of the range there is nothing before it, so the first
    // position stands in for the near side.
    if (box.c0 == lo) {
        A = IsEdge(edges[0]);
        B = !A;
    } else {
        for (int k = 0; k <= std::min(i - 1, n); ++k) (IsEdge(edges[k]) ? A : B) = true;
    }
    if (box.c1 == hi) {
        if (q >= 0 && q <= n) (IsEdge(edges[q]) ? C : D) = true;
    } else {
        for (int k = std::max(0, q + 1); k <= n; ++k) (IsEdge(edges[k]) ? C : D) = true;
    }
    int side = 0;  // 1 near, 2 far
    // Compares the mean sharpness of both sides, the box bounds included; a tie goes to the far
    // side.
    const auto compare = [&] {
        double s1 = 0, s2 = 0;
        int n1 = 0, n2 = 0;
        for (int k = 0; k <= std::min(i, n); ++k) s1 += sharp[k], ++n1;
        for (int k = std::max(0, q); k <= n; ++k) s2 += sharp[k], ++n2;
        if (!n1 || !n2) return 0;
        return s1 / n1 <= s2 / n2 ? 2 : 1;
    };
    // An edge on one side alone decides at once. With edges on both sides the sharper one wins,
    // but if no inspected position is free of an edge there is nothing to tell them apart, and no
    // line is reported.
    if (!A) side = C ? 2 : 0;
    else if (D) side = C ? compare() : 1;
    else if (!C) side = 1;
    else side = B ? compare() : 0;
    if (!side) return 0;
    const int row = side == 1 ? (box.c0 > box.c1 ? box.c0 - 1 : box.c1) : (box.c0 > box.c1 ? box.c1 + 1 : box.c0);
    *a0 = *a1 = row;
    return 1;
}

struct PieceResult {
    int cls;
    int alongStart, alongEnd;
    int centre, thickness;
    int lightRun;
};

// Profiles one piece: along a0..a1, the narrow band nb0..nb1 and the profile range pf..pt across.
PieceResult profilePiece(const LineView& v, const LineBox& box, int a0, int a1, int nb0, int nb1, int pf, int pt,
                         MeasureScratch* s) {
    // Works in three stages: measure the positions across the line, turn the measures into
    // classes, then search the classes for a line run.
    const int n = std::min(pt - pf + 1, kProfileMax);
    const int L = a1 - a0 + 1, across = v.AcrossSize();
    for (int k = 0; k < n; ++k) {
        const int c = pf + k;
        double gs = 0, bs = 0;
        for (int a = a0; a <= a1; ++a) gs += v.G(a, c), bs += v.B(a, c);
        s->greyMean[k] = gs / L;
        s->blackPct[k] = bs / L;
        double gc = 0, bc = 0, cg = 0;
        int nA = 0;
        // The colour gradient reads a - 2 to a + 1, so these bounds keep it inside the piece. A
        // piece shorter than four positions has no samples here and gets changes of 0.
        for (int a = a0 + 2; a <= a1 - 1; ++a) {
            gc += std::abs(v.G(a, c) - v.G(a - 1, c));
            bc += std::abs(v.B(a, c) - v.B(a - 1, c));
            const uint8_t *p1 = v.C(a + 1, c), *p0 = v.C(a, c), *m1 = v.C(a - 1, c), *m2 = v.C(a - 2, c);
            for (int ch = 0; ch < 3; ++ch) cg += std::fabs((p1[ch] + p0[ch] - m1[ch] - m2[ch]) / 2.0);
            ++nA;
        }
        s->greyChange[k] = nA ? gc / nA : 0;
        s->binChange[k] = nA ? bc / nA : 0;
        s->colourGrad[k] = nA ? cg / (3.0 * nA) : 0;
        double sh = 0, cr = 0;
        int nS = 0;
        if (c > 0 && c < across - 1) {
            for (int a = a0 + 1; a <= a1 - 1; ++a) {
                // A Laplacian over the 3 by 3 neighbourhood. Its weights sum to zero, so flat
                // areas and even slopes give 0. It reads c - 1 and c + 1, which is why the first
                // and last positions of the page are left out.
                const int lap = 2 * (v.G(a, c + 1) + v.G(a + 1, c) + v.G(a - 1, c) + v.G(a, c - 1) - 2 * v.G(a, c)) -
                                v.G(a - 1, c + 1) - v.G(a + 1, c + 1) - v.G(a - 1, c - 1) - v.G(a + 1, c - 1);
                sh += std::abs(lap) * 3 / 4;
                cr += (v.G(a - 1, c) + v.G(a, c) + v.G(a + 1, c) - v.G(a - 1, c - 1) - v.G(a, c - 1) - v.G(a + 1, c - 1)) / 3;
                ++nS;
            }
        }
        s->sharpness[k] = nS ? sh / nS : 0;
        s->crossGrad[k] = nS ? cr / nS : 0;
        // Running sum of the brightness steps, starting just before the box, so it approximates
        // the grey difference from the background ahead of the line: a step from 200 down to 60
        // adds up to about -140, and the way back brings it near 0 again.
        s->cumGrad[k] = (k == 0 || c < box.c0 - 1) ? 0 : s->cumGrad[k - 1] + s->crossGrad[k];
        double& bp = s->blackPct[k];
        // Frequent flips along the piece pull the share towards 50 without crossing it: 70 percent
        // black with a change measure of 30 becomes 55. A broken row thus looks less uniform than
        // a full one.
        if (bp > 60) bp = std::max(50.0, bp - s->binChange[k] / 2);
        else if (bp < 40) bp = std::min(50.0, bp + s->binChange[k] / 2);
    }
    uint8_t* cls = s->cls;
    for (int k = 0; k < n; ++k) {
        const double bp = s->blackPct[k], bc = s->binChange[k];
        // A nearly full or nearly empty row is uniform outright; a less clear share also needs few
        // changes. A share of 80 gives 1 with a change measure of 10, 4 with 15 and 0 with 25.
        if (bp <= 15 || bp >= 85) cls[k] = 1;
        else if (bp <= 25 || bp >= 75) cls[k] = bc <= 10 ? 1 : bc <= 20 ? 4 : 0;
        else if ((bp <= 35 || bp >= 65) && bc <= 10) cls[k] = 4;
        else cls[k] = 0;
    }
    // Isolated doubtful positions are dropped before mixed ones between classified neighbours are
    // raised. In the other order a lone 4 could help to raise its neighbours.
    for (int k = 1; k + 1 < n; ++k)
        if (cls[k] == 4 && cls[k - 1] == 0 && cls[k + 1] == 0) cls[k] = 0;
    for (int k = 1; k + 1 < n; ++k)
        if (cls[k] == 0 && cls[k - 1] >= 1 && cls[k - 1] <= 6 && cls[k + 1] >= 1 && cls[k + 1] <= 6) cls[k] = 4;
    int minG = 1 << 30, maxG = -1, sumG = 0;
    bool anyUniform = false;
    for (int k = 0; k < n; ++k) {
        // The bitmap can flicker where grey or colour is steady, so a steady position is still
        // accepted as doubtful. A summed brightness step of 100 or more then makes it certain.
        if (cls[k] == 0 && (s->greyChange[k] <= 10 || s->colourGrad[k] <= 10)) cls[k] = 4;
        if (cls[k] == 4 && std::abs(static_cast<int>(s->cumGrad[k])) >= 100) cls[k] = 1;
        const int gm = static_cast<int>(s->greyMean[k]);
        if (cls[k] == 1 || cls[k] == 4) {
            anyUniform = true;
            minG = std::min(minG, gm);
            maxG = std::max(maxG, gm);
        }
        sumG += gm;
        const double sh = s->sharpness[k];
        s->edge[k] = sh >= 150 ? 9 : sh >= 100 ? 7 : sh >= 50 ? 8 : 0;
    }
    int score = 0;
    for (int k = 0; k < n; ++k) score += s->edge[k] == 9 ? 2 : s->edge[k] == 7 ? 1 : 0;
    // Asks for an average score of 1.25 per position: with 8 positions a score of 10, such as five
    // codes of 9. It must be computed before 9 is folded into 7.
    const bool strongEdges = 4 * score >= 5 * n;
    for (int k = 0; k < n; ++k) {
        if (s->edge[k] == 9) s->edge[k] = 7;
        if (cls[k] == 4 && s->edge[k] == 0) cls[k] = 1;
    }
    if (anyUniform && n > 0) {
        const int avg = sumG / n;
        int thrA, thrB;
        // A grey spread of 50 or more is split at its middle. Below that the threshold is the
        // darkest uniform grey, and from a spread of 20 thrA is made to differ, which lets the
        // summed brightness step decide in the loop below.
        if (minG <= avg && avg <= maxG) {
            const int mid = (minG + maxG + 1) / 2, range = maxG - minG;
            if (range >= 50) thrA = thrB = mid;
            else thrB = minG, thrA = range >= 20 ? mid : minG;
        } else {
            thrA = thrB = avg;
        }
        for (int k = 0; k < n; ++k) {
            int R = thrB;
            bool weak = false;
            const int cg = static_cast<int>(s->cumGrad[k]);
            // With uniform greys of 120 to 150, a position of grey 125 and a summed step of -25 is
            // compared with 150 instead of 120. It comes out dark unless it has no black at all,
            // and weak, class 6, because the step is under 30.
            if (thrA != thrB && std::abs(cg) >= 15) {
                weak = std::abs(cg) < 30;
                R = cg >= 0 ? minG : maxG;
            }
            const bool light = s->blackPct[k] == 0 || (s->blackPct[k] < 70 && R <= s->greyMean[k]);
            if (cls[k] == 1) cls[k] = weak ? (light ? 5 : 6) : (light ? 2 : 3);
            else if (cls[k] == 4) cls[k] = light ? 5 : 6;
        }
    }
    for (int k = 0; k < n; ++k) {
        const int c = cls[k];
        if (c < 4 || c > 6) continue;
        const int strongForm = c - 3;
        // A weak position beside one of the same brightness becomes firm. The position before may
        // just have been promoted, so the change carries along a whole stretch, while an isolated
        // weak position stays weak.
        const bool prev = k > 0 && (cls[k - 1] == c || cls[k - 1] == strongForm);
        const bool next = k + 1 < n && cls[k + 1] == c;
        if (prev || next) cls[k] = static_cast<uint8_t>(strongForm);
    }
    // The line in the piece.
    const int nlo = std::max(nb0, pf), nhi = std::min(nb1, pf + n - 1), plo = pf, phi = pf + n - 1;
    int e0 = 0, e1 = 0, light = 0;
    int g = findLineRun(cls + (nlo - pf), nlo, nhi, box.c0, false, &e0, &e1, &light);
    if (g < 2) {
        g = std::max(g, findLineRun(cls + (nlo - pf), nlo, nhi, box.c0, true, &e0, &e1, &light));
        if (g < 2) {
            int at = findLineRun(cls, plo, phi, box.c0, false, &e0, &e1, &light);
            if (at <= 1) at = std::max(at, findLineRun(cls, plo, phi, box.c0, true, &e0, &e1, &light));
            if (g == 0 || at > 1) g = at;
        }
    }
    // With strong edges throughout the piece, several bands are taken as one line. The edge codes
    // are a fallback for a profile that gave nothing, and yield an edge at most.
    if (strongEdges && g >= 3) {
        g = 2;
    } else if (g == 0) {
        if (findLineByEdges(box, nlo, nhi, s->edge + (nlo - pf), s->sharpness + (nlo - pf), &e0, &e1)) g = 1;
        else g = findLineByEdges(box, plo, phi, s->edge, s->sharpness, &e0, &e1);
    }
    PieceResult r{};
    // 0 becomes no line (5), 1 an edge (4), 2 solid (1) and 4 banded (3).
    r.cls = g == 0 ? 5 : g == 1 ? 4 : g == 2 ? 1 : 3;
    r.alongStart = a0;
    r.alongEnd = a1;
    r.lightRun = light;
    if (r.cls == 5) {
        r.centre = (nb0 + nb1) / 2;
        r.thickness = 0;
    } else {
        r.centre = (e0 + e1) / 2;
        r.thickness = e1 - e0;
    }
    return r;
}

void measureCellLine(MeasureScratch* s, const HrImageInfo* info, CellLine* line, uint8_t* band, const CellLine* prev,
                     const KeisenParam* p, const KeisenArea* area) {
    // Rewrites the line's type, thickness and geometry from the votes and averages of its pieces.
    // prev, if given, must have been measured already, because its type and centre are used here.
    const int d = line->direction;
    const int savedType = line->type;
    const LineBox box = BoxOf(*line);
    const int c = (box.c0 + box.c1) / 2;
    // Trims crossTol off both ends, but less on a short line so that about minGapLen remains:
    // 0..24 with minGapLen 20 and a crossTol of 10 gives m = 2 and measures 2..22.
    const int m = std::max(0, std::min(p->crossTol, (box.a1 - p->minGapLen - box.a0 + 1) / 2));
    const int from = box.a0 + m, to = box.a1 - m, len = to - from + 1;
    if (len <= 0) return;
    const int pieces = std::min(99, len / p->pieceLen);
    // For positions 0..99 and pieceLen 30, pieces is 3 and step 34. The cut gives 0..34 and
    // 34..99: a rest shorter than step joins the last piece, and neighbouring pieces share their
    // boundary position.
    const int step = pieces > 0 ? len / pieces + 1 : len;
    const int acrossLast = (d == 1 ? info->height : info->width) - 1;
    // Both bands stay within 8 positions of the box's middle. The narrow one is searched first for
    // the line; the wide one is the range that gets binarised and profiled.
    const int bt = std::max({0, box.c0 - p->nearDist, c - 8}), bb = std::min({acrossLast, box.c1 + p->nearDist, c + 8});
    const int wt = std::max({0, box.c0 - p->crossTol, c - 8}), wb = std::min({acrossLast, box.c1 + p->crossTol, c + 8});
    binarizeLineBand(band, info, from, to, wt, wb, s, p, d);
    if (d == 1) clearAreaRects(info->width, band, info, from, wt, to, wb, area);
    else clearAreaRects(info->width, band, info, wt, from, wb, to, area);
    const LineView v{info, band, d};
    int minStart = 1 << 30, maxEnd = -1, sumCentre = 0, nLine = 0, nLight = 0, N = 0;
    double sumThick = 0;
    int nThick = 0;
    int counts[6] = {0, 0, 0, 0, 0, 0};
    const auto piece = [&](int a, int b) {
        const PieceResult r = profilePiece(v, box, a, b, bt, bb, wt, wb, s);
        ++N;
        ++counts[r.cls];
        minStart = std::min(minStart, r.alongStart);
        maxEnd = std::max(maxEnd, r.alongEnd);
        // An edge piece contributes to the centre of a horizontal line but not to that of a
        // vertical one.
        const bool isLine = r.cls != 0 && r.cls != 5 && (d == 1 || r.cls != 4);
        if (isLine) {
            sumCentre += r.centre;
            ++nLine;
            if (r.thickness > 0) sumThick += r.thickness, ++nThick;
        }
        if (r.lightRun) ++nLight;
    };
    int t = std::min(from + step, to);
    if (to - t < step) t = to;
    piece(from, t);
    for (int done = 1;;) {
        const int a = t;
        int tn = a + step;
        if (tn > to) break;
        if (to - tn < step || done + 1 >= 99) tn = to;
        piece(a, tn);
        ++done;
        t = tn;
        if (t >= to) break;
    }
    // Gives back the trimmed ends, so the line's start and end match its box again.
    minStart -= m;
    maxEnd += m;
    // A tie between solid and edge goes to solid. Banded needs more pieces than either and at
    // least 40 percent of them; from 70 percent it sets both types. With 5 banded, 4 solid and 1
    // empty piece, type is 3 and second comes from the previous line, or stays 1 without one.
    int type = 1, second = 1, best = counts[1];
    if (counts[4] > counts[1]) type = 4, best = counts[4];
    if (counts[3] > best) {
        if (10 * counts[3] >= 7 * N) {
            type = second = 3;
            best = counts[3];
        } else if (5 * counts[3] >= 2 * N) {
            type = 3;
            best = counts[3];
            if (prev) second = prev->type;
        }
    }
    if (best == 0) {
        if (counts[5] > 0) type = second = 5, best = counts[5];
        else type = second = 0;
    }
    if (counts[0] > best) {
        second = 0;
        if (best <= 0) type = 0;
    }
    if (type == 0) type = savedType;
    // Needs a strict majority: 3 of 4 pieces, or 3 of 5.
    line->lightLine = nLight > N / 2;
    // Without wholeCandidate, a verdict of no line is stored as type 0.
    if (type == kCellNoLine && !line->wholeCandidate) type = 0;
    line->type = type;
    line->secondType = second;
    // These references pick the along and across fields by direction, so the code below writes the
    // right ones without branching.
    int& sa = d == 1 ? line->startX : line->startY;
    int& ea = d == 1 ? line->endX : line->endY;
    int& sc = d == 1 ? line->startY : line->startX;
    int& ec = d == 1 ? line->endY : line->endX;
    int& c0 = d == 1 ? line->y0 : line->x0;
    int& c1 = d == 1 ? line->y1 : line->x1;
    // The centre of the line pieces, kept within thickTol of the previous piece of the candidate.
    const auto takeCentre = [&]() {
        sc = ec = sumCentre / nLine;
        if (prev) {
            const int ps = d == 1 ? prev->startY : prev->startX;
            const int dd = sc - ps;
            // Cuts the jump to thickTol and keeps its sign: a previous centre of 100, an own
            // centre of 108 and thickTol 3 give 103.
            if (std::abs(dd) > p->thickTol) sc = ec = ps + dd * p->thickTol / std::abs(dd);
        }
    };
    if (nThick > 0) {
        line->thickness = std::max(1.0, sumThick / nThick);
        sa = minStart;
        ea = maxEnd;
        if (nLine > 0) takeCentre();
        // Rebuilds the box around the centre: centre 50 and thickness 3 give 48..52.
        c0 = std::min(sc, static_cast<int>(sc - line->thickness / 2));
        c1 = std::max(ec, static_cast<int>(sc + line->thickness / 2 + 0.5));
    } else {
        line->thickness = 1.0;
        sa = minStart;
        ea = maxEnd;
        // A run one position wide across reports thickness 0 but a measured centre: the centre is kept, else a thin
        // piece of a turned line would stay at its candidate box's middle. The box stays the candidate's.
        if (nLine > 0) takeCentre();
    }
}

}  // namespace

// Follows pixels of one colour from a to b in the page bitmap and returns 1 if an unbroken path
// exists. The path advances one column per step and may shift sideways by one, but cannot turn
// back. Just the previous column's marks are needed, so two buffers alternate by the parity of the
// position.
int traceEndLink(int count, const HrImageInfo* info, int a, int b, int from, int to, int light, int d) {
    if (!info->binaryImage) return 0;
    // The buffers hold 300 entries and 3 * count of them are used, so count must not exceed 100.
    count = std::min(count, 100);
    if (count <= 0) return 0;
    const int dir = a < b ? 1 : -1;
    const int n = 3 * count;
    int rowsBuf[2][300];
    std::memset(rowsBuf, 0, sizeof(rowsBuf));
    const int centre = (from + 1 + to) / 2;
    // Narrows a wide start range to about count positions around its middle, which leaves room in
    // the buffer for the path to drift to either side.
    if (to - from + 1 >= count) {
        from = centre - count / 2 + 1;
        to = centre + count / 2 - 1;
    }
    const int acrossLast = (d == 1 ? info->height : info->width) - 1;
    const int alongLast = (d == 1 ? info->width : info->height) - 1;
    const auto index = [&](int pos) { return pos - centre + n / 2; };
    const auto counts = [&](int al, int ac) {
        const int x = d == 1 ? al : ac, y = d == 1 ? ac : al;
        const int bit = (info->binaryImage[static_cast<size_t>(info->bitStride) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
        return light ? bit == 0 : bit == 1;
    };
    if (a < 0 || a > alongLast) return 0;
    int* first = rowsBuf[a & 1];
    bool any = false;
    for (int c = std::max(0, from); c <= std::min(acrossLast, to); ++c) {
        const int k = index(c);
        if (k < 0 || k >= n) continue;
        if (counts(a, c)) first[k] = 1, any = true;
    }
    int h = a + dir;
    // With no matching pixel at a, the whole range seeds the walk, which then begins one position
    // behind a.
    if (!any) {
        for (int c = std::max(0, from); c <= std::min(acrossLast, to); ++c) {
            const int k = index(c);
            if (k >= 0 && k < n) first[k] = 1;
        }
        h = a - dir;
    }
    // Walk towards b, one column at a time.
    for (int step = 0; dir > 0 ? h <= b : h >= b; h += dir, ++step) {
        // The window grows by one on both sides per column, as far as a diagonal path could have
        // moved.
        from = std::max(0, from - 1);
        to = std::min(acrossLast, to + 1);
        // Must precede the bitmap access, since the step back above may have left the page.
        if (h < 0 || h > alongLast) return 0;
        int* cur = rowsBuf[h & 1];
        const int* prev = rowsBuf[(h & 1) ^ 1];
        bool marked = false;
        for (int c = from; c <= to; ++c) {
            const int k = index(c);
            if (k < 0 || k >= n) continue;
            const bool near = prev[k] || (k > 0 && prev[k - 1]) || (k + 1 < n && prev[k + 1]);
            cur[k] = counts(h, c) && near;
            marked = marked || cur[k];
        }
        // Positions outside the window hold no mark in this column.
        for (int k = 0; k < n; ++k) {
            const int c = k + centre - n / 2;
            if (c < from || c > to) cur[k] = 0;
        }
        // One column without a connected pixel breaks the path.
        if (!marked) return 0;
    }
    return 1;
}

// Confirms or clears the corner marks at both ends. It must follow measureCellLine, since it
// relies on the measured box, type and light flag.
void checkEndLinks(CellLine* l, const HrImageInfo* info, int gapTol, int d) {
    const LineBox box = BoxOf(*l);
    const int thick = box.c1 - box.c0 + 1;
    const auto reach = [&](int a, int target, int light) {
        return traceEndLink(gapTol, info, a, target, box.c0, box.c1, light, d);
    };
    if (l->startSideA || l->startSideB) {
        // Starts one thickness inside the line, so the trace sets out from its body and not from
        // its very end. With a0 = 100, thick 4 and startCross 95 it walks from 104 down to 95.
        const int a = std::min(box.a1, box.a0 + thick);
        int reached = 0;
        // A crossing line that is absent (negative) or more than gapTol away is not traced, and
        // the marks are cleared.
        if (l->startCross >= 0 && box.a0 - l->startCross <= gapTol) {
            reached = reach(a, l->startCross, l->lightLine);
            // An edge has a light and a dark side, so both colours must connect.
            if (reached && l->type == kCellEdge) reached = reach(a, l->startCross, !l->lightLine);
        }
        l->startSideA = l->startSideA && reached;
        l->startSideB = l->startSideB && reached;
        l->startLinked = l->startSideA || l->startSideB;
    }
    if (l->endSideA || l->endSideB) {
        const int a = std::max(box.a0, box.a1 - thick);
        int reached = 0;
        if (l->endCross >= 0 && l->endCross - box.a1 <= gapTol) {
            reached = reach(a, l->endCross, l->lightLine);
            if (reached && l->type == kCellEdge) reached = reach(a, l->endCross, !l->lightLine);
        }
        // A mark can be cleared here but not newly set.
        l->endSideA = l->endSideA && reached;
        l->endSideB = l->endSideB && reached;
        l->endLinked = l->endSideA || l->endSideB;
    }
}

void measureCellLines(uint8_t* band, const KeisenArea* area, CellLineList* list, const HrImageInfo* info,
                      const KeisenParam* p, int direction) {
    MeasureScratch s;
    const EkLabelMap* cands = list->candidates;
    // Lines are measured in list order, and a line looks back at the entry just before it. Lines
    // of one candidate must therefore be adjacent and in sequence for prev to be found.
    for (int i = 0; i < list->count; ++i) {
        CellLine& l = list->items[i];
        // candidate counts from 1, hence the - 1. The type set here survives if measureCellLine
        // returns early.
        if (l.candidate > 0 && cands && l.candidate <= cands->count && isEdgeOnlyKind(&cands->table[l.candidate - 1]))
            l.type = kCellEdge;
        const CellLine* prev = i > 0 && list->items[i - 1].candidate == l.candidate ? &list->items[i - 1] : nullptr;
        (void)direction;
        measureCellLine(&s, info, &l, band, prev, p, area);
        checkEndLinks(&l, info, p->gapTol, l.direction);
    }
}
