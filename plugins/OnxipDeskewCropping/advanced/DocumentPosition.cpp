#include "plugins/OnxipDeskewCropping/advanced/DocumentPosition.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/PageBuffers.h"
#include "platform/base/Time.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/SideCompletion.h"
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace advanced {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kThetaSteps = 900;  // 0.2-degree columns over 180 degrees
constexpr int32_t kLeastVotes = 10;
constexpr int32_t kMaxGroups = 8;
static_assert(kVoteColumns == kThetaSteps);

uint32_t DocumentPositionSince(uint32_t start) { return plat::GetTickCount() - start; }

// Halves away from zero, inline for the voting loop.
inline int32_t RoundHalfAway(double v) { return static_cast<int32_t>(v + (v >= 0 ? 0.5 : -0.5)); }

// Adds one vote per theta column for every point into the column-major
// table (column k holds its 2t rows one after the other) and sets each
// column's span to the rows its votes went to. Column by column: all votes
// of a column go into its 2t counters, which stay in the first-level cache.
// The rows of a column are worked out first, in a loop the compiler
// vectorises, then counted. False when the point lists cannot be copied.
bool Vote(uint8_t* accumulator, int32_t t, const PointList points[4], VoteSpans* spans) {
    const double* table = SinCosTable();
    size_t n = 0;
    for (int32_t side = 0; side < 4; ++side) n += points[side].size();
    std::vector<double> xs, ys;
    std::vector<int32_t> rhos;
    try {
        xs.reserve(n);
        ys.reserve(n);
        rhos.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t side = 0; side < 4; ++side)
        for (const ScanPoint& p : points[side]) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
    const ptrdiff_t rows = 2 * static_cast<ptrdiff_t>(t);
    const double* x = xs.data();
    const double* y = ys.data();
    int32_t* rho = rhos.data();
    for (int32_t k = 0; k < kThetaSteps; ++k) {
        const double sine = table[2 * (2 * k)], cosine = table[2 * (2 * k) + 1];
        for (size_t i = 0; i < n; ++i) rho[i] = std::clamp(RoundHalfAway(x[i] * cosine - y[i] * sine), -t, t - 1);
        uint8_t* column = accumulator + k * rows + t;
        int32_t lo = t, hi = -t - 1;
        for (size_t i = 0; i < n; ++i) {
            ++column[rho[i]];
            lo = std::min(lo, rho[i]);
            hi = std::max(hi, rho[i]);
        }
        spans->lo[k] = lo;
        spans->hi[k] = hi;
    }
    return true;
}

// Vote tables not in use, all zero (the poll clears what the vote wrote),
// kept for the next page: page buffers, which the system backs with large
// pages. They go when the library is unloaded.
struct DocumentPositionVoteTables {
    std::mutex lock;
    std::vector<std::pair<void*, uint64_t>> idle;
    ~DocumentPositionVoteTables() {
        for (auto& table : idle) plat::PageBufferFree(table.first);
    }
};

DocumentPositionVoteTables& IdleVoteTables() {
    static DocumentPositionVoteTables tables;
    return tables;
}

// At most this many idle tables are kept (one per worker of a pipeline).
constexpr size_t kDocumentPositionIdleTables = 16;

// A zeroed vote table of at least `cells` cells for one page: an idle one,
// else a fresh one. It goes back to the idle ones only when the poll has
// cleared it again (Clean); otherwise it is freed.
class VoteTableLease {
public:
    explicit VoteTableLease(uint64_t cells) {
        DocumentPositionVoteTables& tables = IdleVoteTables();
        {
            std::lock_guard<std::mutex> guard(tables.lock);
            for (size_t i = 0; i < tables.idle.size(); ++i)
                if (tables.idle[i].second >= cells) {
                    block_ = tables.idle[i].first;
                    bytes_ = tables.idle[i].second;
                    tables.idle.erase(tables.idle.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        if (!block_ && (block_ = plat::PageBufferAlloc(cells))) {
            std::memset(block_, 0, cells);
            bytes_ = cells;
        }
    }
    ~VoteTableLease() {
        if (!block_) return;
        if (clean_) {
            DocumentPositionVoteTables& tables = IdleVoteTables();
            std::lock_guard<std::mutex> guard(tables.lock);
            if (tables.idle.size() < kDocumentPositionIdleTables) {
                tables.idle.emplace_back(block_, bytes_);
                return;
            }
        }
        plat::PageBufferFree(block_);
    }
    VoteTableLease(const VoteTableLease&) = delete;
    VoteTableLease& operator=(const VoteTableLease&) = delete;

    uint8_t* Cells() const { return static_cast<uint8_t*>(block_); }
    void Clean() { clean_ = true; }

private:
    void* block_ = nullptr;
    uint64_t bytes_ = 0;
    bool clean_ = false;
};

struct Group {
    int32_t theta0, rho0, votes0;  // the first member
    int64_t sumTheta, sumRho, sumVotes;
    int32_t count;
    double Theta() const { return static_cast<double>(sumTheta) / count; }
    double Rho() const { return std::fabs(static_cast<double>(sumRho)) / count; }
};

struct Pass {
    Group groups[kMaxGroups];
    int32_t count = 0;
    int32_t firstRejected = -1;
};

Group Seed(const PollList& poll, int32_t e) {
    return Group{poll.theta[e], poll.rho[e], poll.votes[e], poll.theta[e], poll.rho[e], poll.votes[e], 1};
}

// A line through the image origin along an axis (an artefact of the scan).
bool OnAxisThroughOrigin(int32_t theta, int32_t rho) {
    const int32_t a = std::abs(theta);
    return rho == 0 && (a < 20 || (a > 880 && a < 920) || (a > 1780 && a < 1820));
}

Pass GroupPass(const PollList& poll, int32_t seed, int32_t c) {
    const int32_t h = c >> 1;
    Pass pass;
    pass.groups[pass.count++] = Seed(poll, seed);
    for (int32_t e = 0; e < kPollEntries && pass.count < kMaxGroups; ++e) {
        if (e == seed) continue;
        if (poll.votes[e] < kLeastVotes) break;
        const int32_t theta = poll.theta[e], rho = poll.rho[e];
        if (OnAxisThroughOrigin(theta, rho)) continue;
        bool joined = false;
        for (int32_t gi = 0; gi < pass.count && !joined; ++gi) {
            Group& g = pass.groups[gi];
            const int32_t d = std::abs(theta - g.theta0);
            const bool near = d < 50 && std::abs(rho - g.rho0) < c;
            const bool flipped = d > 1750 && d < 1850 && rho <= h && g.rho0 <= h;
            if (!near && !flipped) continue;
            joined = true;
            // Only close members of similar strength move the group's mean.
            if (g.votes0 - poll.votes[e] > 8) continue;
            int32_t summed = theta;
            if (d > 1790 && d < 1810)
                summed += g.theta0 > theta ? 1800 : -1800;
            else if (d >= 10)
                continue;
            g.sumTheta += summed;
            g.sumRho += rho;
            g.sumVotes += poll.votes[e];
            ++g.count;
        }
        if (joined) continue;
        const Group& g0 = pass.groups[0];
        const int32_t d = std::abs(theta - g0.theta0);
        const bool opens = (d > 1750 && d < 1850 && (rho > h || g0.rho0 > h)) ||
                           (d < 50 && std::abs(rho - g0.rho0) >= c) || (d > 850 && d < 950);
        if (opens)
            pass.groups[pass.count++] = Seed(poll, e);
        else if (pass.firstRejected < 0)
            pass.firstRejected = e;
    }
    return pass;
}

// True when a line (T, R) lies more than c from the line (Ta, Ra).
bool Apart(double T, double R, double Ta, double Ra, int32_t c) {
    if ((T < 0) != (Ta < 0)) return c < R + Ra;
    return c < std::fabs(R - Ra);
}

// A line as the position across it as a function of the position along it:
// column = a * row + b for a steep line (scanned by rows), row = a * column
// + b for a flat one (scanned by columns).
struct AxisLine {
    bool steep;
    double a, b;
};

AxisLine ToAxis(const DocLine& l) {
    if (l.vertical) return {true, 0.0, l.x};
    if (std::fabs(l.slope) > 1) return {true, -1 / l.slope, -l.intercept / l.slope};
    return {false, -l.slope, -l.intercept};
}

DocLine FromAxis(const AxisLine& f) {
    if (!f.steep) return DocLine{0, 0.0, -f.a, -f.b};
    if (std::fabs(f.a) < 1e-10) return DocLine{1, f.b, 0.0, 0.0};
    return DocLine{0, 0.0, -1 / f.a, f.b / f.a};
}

// The least-squares line through the edge points of the line's scan
// direction that lie within `band` of it across; false when fewer than
// kLeastFitPoints points spread over at least `span` along it.
constexpr int32_t kLeastFitPoints = 8;
bool DocumentPositionFitOnce(AxisLine* line, const PointList points[4], double band, double span, bool* far) {
    // Rows give the left (near) and right (far) points, columns the top
    // (near) and bottom (far) ones.
    const PointList* lists[2] = {&points[line->steep ? 0 : 3], &points[line->steep ? 2 : 1]};
    double n = 0, su = 0, sv = 0, suu = 0, suv = 0;
    double lo = 0, hi = 0;
    int32_t fromList[2] = {0, 0};
    for (int32_t k = 0; k < 2; ++k)
        for (const ScanPoint& p : *lists[k]) {
            const double u = line->steep ? p.y : p.x, v = line->steep ? p.x : p.y;
            if (std::fabs(v - (line->a * u + line->b)) > band) continue;
            lo = n == 0 ? u : std::min(lo, u);
            hi = n == 0 ? u : std::max(hi, u);
            n += 1;
            ++fromList[k];
            su += u;
            sv += v;
            suu += u * u;
            suv += u * v;
        }
    if (n < kLeastFitPoints || hi - lo < span) return false;
    const double mu = su / n, mv = sv / n;
    const double var = suu / n - mu * mu;
    if (var <= 0) return false;
    line->a = (suv / n - mu * mv) / var;
    line->b = mv - line->a * mu;
    *far = fromList[1] > fromList[0];
    return true;
}

}  // namespace

SidePlacement PlaceSides(double scale) {
    // Where a fitted side lies, in input pixels from the paper's edge
    // (positive rightwards or downwards), as the analysis image samples the
    // input: its edge points are the paper's first and last analysis pixels.
    double nearFit, farFit;
    if (scale >= 4) {
        nearFit = 0, farFit = 0;  // linear steps: the edge falls mid-ramp
    } else if (scale >= 2) {
        nearFit = 0.5, farFit = 0;  // each pixel doubled, mapped back by halving
    } else if (scale >= 1) {
        nearFit = 0.5, farFit = -0.5;
    } else {
        nearFit = 1, farFit = -1;  // every second pixel
    }
    // The crop keeps the pixels from the near side up to before the far one,
    // each blended with its neighbours, and rounds its corners to whole
    // pixels: the near side goes a pixel and a half inside the paper's edge
    // and the far one on it, so that the first and last pixels kept hold no
    // backing (of the placements tried on drawn pages at 60 to 600 dpi and
    // through the whole stack at 300 dpi, the one that left least backing
    // along the crop's edges with the size within 2 pixels).
    constexpr double kNearInside = 1.5, kFarInside = 0;
    return SidePlacement{scale * (kNearInside - nearFit), scale * (-kFarInside - farFit)};
}

void FitLinesToEdgePoints(DocLine lines[4], int32_t count, const PointList points[4], int32_t pixelsPerMm,
                          const SidePlacement& place) {
    // The voted line may be a few pixels off at a side's ends; its fit takes
    // the points within half a millimetre, the refits within a quarter.
    const double wide = std::max(3.0, pixelsPerMm / 2.0), narrow = std::max(1.5, pixelsPerMm / 4.0);
    const double span = 10.0 * pixelsPerMm;
    for (int32_t i = 0; i < count; ++i) {
        AxisLine line = ToAxis(lines[i]);
        bool far = false;
        if (!DocumentPositionFitOnce(&line, points, wide, span, &far)) continue;
        for (int pass = 0; pass < 2; ++pass)
            if (!DocumentPositionFitOnce(&line, points, narrow, span, &far)) break;
        // Near points are a side's first pixels of paper, far points its
        // last ones (across: rightwards or downwards).
        line.b += far ? place.farSide : place.nearSide;
        lines[i] = FromAxis(line);
    }
}

bool IsClearlySlanted(const DocLine& line) {
    if (line.vertical || IsFlat(line)) return false;
    constexpr double kOneDegree = 0.017453292519943295;
    const double a = std::fabs(std::atan(line.slope));
    return a >= kOneDegree && std::fabs(kPi / 2 - a) >= kOneDegree;
}

void PollAccumulator(const uint8_t* accumulator, int32_t t, PollList* poll) {
    std::memset(poll, 0, sizeof *poll);
    constexpr int32_t kLast = kPollEntries - 1;
    constexpr int32_t kChunk = 60;  // 900 = 15 x 60
    for (int32_t row = 0; row < 2 * t; ++row) {
        const uint8_t* cells = accumulator + static_cast<ptrdiff_t>(row) * kThetaSteps;
        for (int32_t k0 = 0; k0 < kThetaSteps; k0 += kChunk) {
            // Most chunks hold nothing above the list's least count.
            uint8_t top = 0;
            for (int32_t k = k0; k < k0 + kChunk; ++k) top = std::max(top, cells[k]);
            if (top <= poll->votes[kLast]) continue;
            for (int32_t k = k0; k < k0 + kChunk; ++k) {
                const int32_t v = cells[k];
                if (v <= poll->votes[kLast]) continue;
                int32_t at = 0;
                while (poll->votes[at] >= v) ++at;
                const size_t moved = static_cast<size_t>(kLast - at) * sizeof(int32_t);
                std::memmove(poll->votes + at + 1, poll->votes + at, moved);
                std::memmove(poll->theta + at + 1, poll->theta + at, moved);
                std::memmove(poll->rho + at + 1, poll->rho + at, moved);
                poll->votes[at] = v;
                poll->theta[at] = 2 * k;
                poll->rho[at] = row - t;
            }
        }
    }
}

namespace {

// Puts a cell into the list if it ranks above its last entry: by votes,
// then, as the row-major poll met them, by row and column (key = row x 900
// + column). keys holds the entries' keys beside the list.
inline void DocumentPositionEnter(PollList* poll, int32_t* keys, int32_t v, int32_t key, int32_t theta,
                                  int32_t rho) {
    constexpr int32_t kLast = kPollEntries - 1;
    const auto before = [&](int32_t e) { return poll->votes[e] > v || (poll->votes[e] == v && keys[e] < key); };
    if (before(kLast)) return;
    // The first entry that ranks below the cell (the list is in rank order).
    int32_t lo = 0, hi = kLast;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    const size_t moved = static_cast<size_t>(kLast - lo) * sizeof(int32_t);
    std::memmove(poll->votes + lo + 1, poll->votes + lo, moved);
    std::memmove(poll->theta + lo + 1, poll->theta + lo, moved);
    std::memmove(poll->rho + lo + 1, poll->rho + lo, moved);
    std::memmove(keys + lo + 1, keys + lo, moved);
    poll->votes[lo] = v;
    poll->theta[lo] = theta;
    poll->rho[lo] = rho;
    keys[lo] = key;
}

}  // namespace

void PollVotedCells(uint8_t* accumulator, int32_t t, const VoteSpans& spans, PollList* poll) {
    std::memset(poll, 0, sizeof *poll);
    // Empty entries rank below every cell with votes.
    int32_t keys[kPollEntries];
    std::fill(keys, keys + kPollEntries, INT32_MAX);
    const ptrdiff_t rows = 2 * static_cast<ptrdiff_t>(t);
    for (int32_t k = 0; k < kThetaSteps; ++k) {
        if (spans.lo[k] > spans.hi[k]) continue;
        uint8_t* column = accumulator + k * rows + t;
        int32_t rho = spans.lo[k];
        const int32_t end = spans.hi[k] + 1;
        // Most counters hold fewer votes than the list's last entry: sixteen
        // at a time (eight without SSE2), cleared as they are read.
#if defined(__SSE2__)
        for (; rho + 16 <= end; rho += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + rho));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(column + rho), _mm_setzero_si128());
            const __m128i least = _mm_set1_epi8(static_cast<char>(std::max(poll->votes[kPollEntries - 1], 1)));
            auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, least), v)));
            if (mask == 0) continue;
            alignas(16) uint8_t held[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(held), v);
            while (mask) {
                const int32_t i = __builtin_ctz(mask);
                mask &= mask - 1;
                DocumentPositionEnter(poll, keys, held[i], (rho + i + t) * kThetaSteps + k, 2 * k, rho + i);
            }
        }
#endif
        for (; rho + 8 <= end; rho += 8) {
            uint64_t word;
            std::memcpy(&word, column + rho, sizeof word);
            if (word == 0) continue;
            const int32_t least = poll->votes[kPollEntries - 1];
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t v = static_cast<uint8_t>(word >> (8 * i));
                if (v != 0 && v >= least)
                    DocumentPositionEnter(poll, keys, v, (rho + i + t) * kThetaSteps + k, 2 * k, rho + i);
            }
            std::memset(column + rho, 0, sizeof word);
        }
        for (; rho < end; ++rho) {
            const int32_t v = column[rho];
            if (v == 0) continue;
            if (v >= poll->votes[kPollEntries - 1])
                DocumentPositionEnter(poll, keys, v, (rho + t) * kThetaSteps + k, 2 * k, rho);
            column[rho] = 0;
        }
    }
}

bool VoteEdgePoints(uint8_t* accumulator, int32_t t, const PointList points[4], VoteSpans* spans) {
    return Vote(accumulator, t, points, spans);
}

int32_t Make8Groups(double theta[4], int32_t votes[4], const PollList& poll, double rho[4], int32_t pixelsPerMm) {
    if (poll.votes[0] < kLeastVotes) return 0;
    const auto c = static_cast<int32_t>(pixelsPerMm * 12.5 + 0.5);
    Pass pass = GroupPass(poll, 0, c);
    // One group and a rejected entry: try that entry as the first group.
    if (pass.count == 1 && pass.firstRejected >= 0) {
        const Pass second = GroupPass(poll, pass.firstRejected, c);
        if (second.count > 1) pass = second;
    }
    const Group& g0 = pass.groups[0];
    int32_t chosen = 0;
    theta[chosen] = g0.Theta();
    rho[chosen] = g0.Rho();
    votes[chosen] = static_cast<int32_t>(g0.sumVotes);
    ++chosen;
    int32_t parallels = 0, perpendiculars = 0, firstPerp = -1;
    for (int32_t gi = 1; gi < pass.count && chosen < 4; ++gi) {
        const Group& g = pass.groups[gi];
        const double T = g.Theta(), R = g.Rho();
        const double D = std::fabs(T - theta[0]);
        const bool parallel = D < 450 || (D >= 1350 && D < 2250) || D >= 3150;
        bool take;
        if (parallel)
            take = parallels == 0 && Apart(T, R, theta[0], rho[0], c);
        else
            take = perpendiculars == 0 ||
                   (perpendiculars == 1 && Apart(T, R, theta[firstPerp], rho[firstPerp], c));
        if (!take) continue;
        if (parallel) {
            ++parallels;
        } else {
            if (perpendiculars++ == 0) firstPerp = chosen;
        }
        theta[chosen] = T;
        rho[chosen] = R;
        votes[chosen] = static_cast<int32_t>(g.sumVotes);
        ++chosen;
    }
    return chosen;
}

void Get4LinesFromRhoTheta(int32_t count, DocLine lines[4], const double theta[4], const double rho[4]) {
    constexpr double kRad = kPi / 180.0;
    for (int32_t i = 0; i < count; ++i) {
        const double th = theta[i], r = rho[i];
        DocLine& l = lines[i];
        l = DocLine{0, 0.0, 0.0, 0.0};
        if (std::fabs(th - 900) < 1e-10 || std::fabs(th - 2700) < 1e-10) {
            l.intercept = -r;
        } else if (std::fabs(th) < 1e-10 || std::fabs(th - 1800) < 1e-10) {
            l.vertical = 1;
            l.x = r;
        } else if (std::fabs(r) < 1e-10) {
            l.slope = std::tan((th - 900) / 10 * kRad);
        } else {
            const double a = th / 10 * kRad;
            l.intercept = r / std::cos((90 - th / 10) * kRad);
            l.slope = (std::sin(a) * r - l.intercept) / (std::cos(a) * r);
        }
    }
}

int32_t ExamineLineOrder(int32_t count, DocLine lines[4], const double theta[4]) {
    int32_t best = -1;
    double bestSum = 0;
    for (int32_t i = 0; i < count; ++i) {
        double sum = 0;
        for (int32_t j = 0; j < count; ++j) {
            double d = std::fabs(theta[i] - theta[j]);
            if (d > 450) d = std::fabs(d - 900);
            sum += d;
        }
        if (sum < 359 && (best < 0 || sum < bestSum)) {
            best = i;
            bestSum = sum;
        }
    }
    if (best > 0) std::swap(lines[0], lines[best]);
    return 0;
}

int32_t GetLines(DocLine lines[4], int32_t* count, const PointList points[4], int32_t t, int32_t pixelsPerMm,
                 double scale) {
    *count = 0;
    uint32_t t0 = plat::GetTickCount();
    const uint64_t cells = static_cast<uint64_t>(t) * 2 * kThetaSteps;
    if (t < 1 || cells > UINT32_MAX || !SinCosTable()) return kAdvancedNoMemory;
    VoteTableLease table(cells);
    uint8_t* accumulator = table.Cells();
    if (!accumulator) return kAdvancedNoMemory;
    plat::OutputDebugFormat("\t\tAllocating memory took %u ms.\n", DocumentPositionSince(t0));

    t0 = plat::GetTickCount();
    VoteSpans spans;
    if (!Vote(accumulator, t, points, &spans)) return kAdvancedNoMemory;
    PollList poll;
    PollVotedCells(accumulator, t, spans, &poll);
    table.Clean();
    for (int32_t e = 0; e < kPollEntries; ++e)
        if (poll.rho[e] < 0) {
            poll.rho[e] = -poll.rho[e];
            if (poll.theta[e] > 0) poll.theta[e] -= 1800;
        }
    plat::OutputDebugFormat("\t\tVoting and Polling took %u ms.\n", DocumentPositionSince(t0));

    t0 = plat::GetTickCount();
    double theta[4], rho[4];
    int32_t votes[4];
    const int32_t m = Make8Groups(theta, votes, poll, rho, pixelsPerMm);
    plat::OutputDebugFormat("\t\tMake8Groups took %u ms.\n", DocumentPositionSince(t0));
    if (m == 0) return kAdvancedNotFound;

    t0 = plat::GetTickCount();
    const int32_t n = std::min(m, 4);
    Get4LinesFromRhoTheta(n, lines, theta, rho);
    FitLinesToEdgePoints(lines, n, points, pixelsPerMm, PlaceSides(scale));
    *count = n;
    plat::OutputDebugFormat("\t\tGet4LinesFromRhoTheta took %u ms.\n", DocumentPositionSince(t0));
    if (m > 2) {
        t0 = plat::GetTickCount();
        ExamineLineOrder(n, lines, theta);
        plat::OutputDebugFormat("\t\tExamineLineOrder took %u ms.\n", DocumentPositionSince(t0));
    }
    plat::OutputDebugFormat("\t\tFreeing resources took %u ms.\n", 0u);
    return kAdvancedOk;
}

int32_t GetDocumentPosition(const OnxipImageInfo& image, DocLine lines[4], int32_t* profile, int32_t* gradient,
                            int32_t t, double* angle, int32_t* count, EdgeLists* lists, double scale) {
    *count = 0;
    *angle = 0;
    // 1-2. Edge points every 2 mm, in side order left, bottom, right, top.
    const auto pixelsPerMm = static_cast<int32_t>(image.dpi / 25.4 + 0.5);
    uint32_t t0 = plat::GetTickCount();
    PointList points[4];
    FindRowEdges(image, profile, gradient, &points[0], &points[2]);
    FindColumnEdges(image, profile, gradient, &points[3], &points[1]);
    plat::OutputDebugFormat("\tGetting edges took %u ms.\n", DocumentPositionSince(t0));
    if (points[0].empty() && points[1].empty() && points[2].empty() && points[3].empty()) return kAdvancedNotFound;
    // 3. The raw edge points for the edge processing.
    if (lists)
        for (int32_t side = 0; side < 4; ++side)
            for (const ScanPoint& p : points[side]) (*lists)[side].push_back(EdgePoint{p.x, p.y, -1});

    // 4. The lines.
    t0 = plat::GetTickCount();
    int32_t found = 0;
    const int32_t rc = GetLines(lines, &found, points, t, pixelsPerMm, scale);
    plat::OutputDebugFormat("\tGetLines took %u ms.\n", DocumentPositionSince(t0));
    if (rc != kAdvancedOk) return rc;
    *count = found;
    if (found == 0) return kAdvancedNotFound;

    // 5-6. Seeds for the missing sides.
    int32_t used = found;
    if (used == 1) {
        if (IsClearlySlanted(lines[0]) || !FindOppositeSide(image, lines, profile, gradient, t))
            return kAdvancedNotFound;
        used = 2;
    }
    if (used < 4 && !CompleteSides(image, lines, used, profile, gradient, t)) return kAdvancedNotFound;

    // 7. The skew from line 0, folded into (-pi/4, pi/4].
    const double a = lines[0].vertical ? 0.0 : std::atan(lines[0].slope);
    if (a > kPi / 4)
        *angle = kPi / 2 - a;
    else if (a > -kPi / 4)
        *angle = -a;
    else
        *angle = -kPi / 2 - a;
    return kAdvancedOk;
}

}  // namespace advanced
