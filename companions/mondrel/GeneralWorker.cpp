// The general worker: one thread per job, set up from the parameter record
// and fed the page in batches of rows. Each accepted row passes the input
// stage (reduction and gamma), the filter, the method and the output stage;
// output row r leaves while accepted row r + 16 passes, so 15 blank rows
// after the page complete it.
#include "companions/mondrel/HalftoneTables.h"
#include "companions/mondrel/JobWorker.h"
#include "companions/mondrel/Mondrel.h"
#include "companions/mondrel/MondrelLibrary.h"
#include "companions/mondrel/PageGeometry.h"
#include "companions/mondrel/RowKernels.h"

#include "platform/kernel/Sync.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace mondrel {
namespace generalworker {

constexpr size_t kWorkAreaBytes = 866432;
constexpr int kMargin = 16;  // never-written bytes before and after every row
constexpr int kGreyRows = 3, kFilteredRows = 5, kExtremeRows = 9, kOutlineRows = 5, kBitRows = 11;
constexpr int kBitRowBytes = kRowEntries / 8;
// The lag adds up from the stages. When accepted_ is 16 the newest row is row 15; the filter
// yields row 14, the method decides row 10 from filtered slot 4, and bits slot 10 holds row 0,
// which is 16 - 16.
constexpr int kOutputLag = 16;  // output row r leaves at accepted row r + 16

enum class Filter { None, Average3x3, Average3x5, Emphasis, Median };
enum class Method { Threshold, Form, Propagate, Dither, Minave, Random };

struct FilterCode {
    uint32_t code;
    Filter filter;
};
constexpr FilterCode kFilterCodes[] = {
    {0x0233, Filter::Average3x3}, {0x0235, Filter::Average3x5}, {0x0133, Filter::Emphasis}, {0x0333, Filter::Median}};

// Method nibbles of thr bits 28-31 with the method index of the gamma choice
// (RANDOM takes 6 with its second base table).
struct MethodRow {
    uint32_t nibble;
    Method method;
    // Column within a group of eight gamma tables, see ChooseMethod.
    int index;
};
constexpr MethodRow kMethods[] = {
    {0x0, Method::Threshold, 0}, {0x2, Method::Form, 2},   {0x3, Method::Propagate, 7},
    {0x8, Method::Dither, 3},    {0x9, Method::Minave, 4}, {0xA, Method::Random, 5},
};

// Hands out rows with margins from the work area.
struct Carver {
    // Next free byte. Row moves it without a check, so the caller must ask Fits once after the
    // last row and before anything is written through the pointers.
    uint8_t* p;
    uint8_t* end;
    template <class T>
    T* Row(int entries) {
        T* row = reinterpret_cast<T*>(p + kMargin);
        p += kMargin + static_cast<size_t>(entries) * sizeof(T) + kMargin;
        return row;
    }
    bool Fits() const { return p <= end; }
};

// Clears the 16 bytes after the last used entry, which is 8 entries for 16-bit rows, so that a
// kernel reading past the right edge finds zeros. The width may be at most kRowEntries, or the
// write would leave the row's own margin.
template <class T>
void ZeroTail(T* row, int width) {
    std::memset(row + width, 0, kMargin);
}

class GeneralWorker final : public JobWorker {
public:
    explicit GeneralWorker(MondrelParam* m) : JobWorker(m, kWorkAreaBytes) {}

private:
    // Only sets the home pointers. The slots stay unset until Setup calls Reset, so no stage may
    // run between the two. It runs once per thread, while Setup runs again on each restart.
    bool LayOut(uint8_t* area, size_t bytes) override {
        Carver c{area, area + bytes};
        accumulator_ = c.Row<uint8_t>(kRowEntries);
        greyIn_ = c.Row<uint16_t>(kRowEntries);
        for (auto& r : grey_.home) r = c.Row<uint16_t>(kRowEntries);
        for (auto& r : filtered_.home) r = c.Row<int8_t>(kRowEntries);
        for (auto& r : localMax_.home) r = c.Row<uint8_t>(kRowEntries);
        for (auto& r : localMin_.home) r = c.Row<uint8_t>(kRowEntries);
        windowMax_ = c.Row<uint8_t>(kRowEntries);
        windowMin_ = c.Row<uint8_t>(kRowEntries);
        errorPrev_ = c.Row<int8_t>(kRowEntries);
        errorCur_ = c.Row<int8_t>(kRowEntries);
        for (auto& r : sums_.home) r = c.Row<uint16_t>(kRowEntries);
        for (auto& r : grads_.home) r = c.Row<int16_t>(kRowEntries);
        mask_ = c.Row<uint8_t>(kRowEntries);
        running_ = c.Row<uint8_t>(kRowEntries);
        sharpened_ = c.Row<uint8_t>(kRowEntries);
        for (auto& r : bits_.home) r = c.Row<uint8_t>(kBitRowBytes);
        return c.Fits();
    }

    // Has to bring back every value that a previous job on this thread may have changed, because a
    // restart calls it on the same object.
    bool Setup() override {
        PageGeometry g;
        if (!CheckPageGeometry(*m_, g)) return false;
        geo_ = g;
        // Reports the output size to the caller: rows in the high half, bytes per row in the low
        // half. 100 rows of 50 bytes give 0x00640032.
        m_->bwx = (static_cast<uint32_t>(g.OH) << 16) | static_cast<uint32_t>(g.rowBytes);
        sourceHeight_ = g.H;
        // A negative stride walks up through memory, so the record's pointer must then name the
        // row that is fed first, not the lowest address.
        sourceStride_ = (m_->ctl & kMondrelSourceUp) ? -g.W : g.W;
        outputStride_ = (m_->ctl & kMondrelOutputUp) ? -g.rowBytes : g.rowBytes;
        if (g.W2 < g.W) SelectionEnds(g.W, g.W2, columnEnds_);
        verticalAcc_ = g.H / 2;

        grey_.Reset(), filtered_.Reset(), localMax_.Reset(), localMin_.Reset();
        sums_.Reset(), grads_.Reset(), bits_.Reset();
        // 255 is the neutral start for a minimum: the first row merged into it comes through
        // unchanged.
        std::memset(accumulator_, 255, kRowEntries);
        std::memset(sharpened_, 0, kRowEntries);  // black before the first sharpened row
        fed_ = accepted_ = written_ = 0;
        ResetStatus();

        const uint32_t code = m_->flt >> 16;
        // Set before the search, since a code that is not in the table leaves it alone and a
        // restart would otherwise keep the old filter.
        filter_ = Filter::None;
        for (const FilterCode& f : kFilterCodes)
            if (f.code == code) filter_ = f.filter;
        return ChooseMethod();
    }

    // Decodes the threshold word, whose fields mean different things for each method, and then
    // picks the gamma table. An unknown method nibble returns false, which refuses the job.
    bool ChooseMethod() {
        const uint32_t thr = m_->thr;
        const MethodRow* row = nullptr;
        for (const MethodRow& r : kMethods)
            if (r.nibble == thr >> 28) row = &r;
        if (!row) return false;
        method_ = row->method;
        int index = row->index;
        const int low = static_cast<int>(thr & 0xFF), mid = static_cast<int>((thr >> 8) & 0xFF);
        switch (method_) {
        case Method::Threshold:
            // Filtered pixels are signed bytes, so the limit is moved to that scale: 100 becomes
            // 27 and 255 becomes -128. A zero byte selects 0, the same limit as 127.
            limit_ = low == 0 ? 0 : 127 - low;
            break;
        case Method::Form:
            flatLevel_ = 255 - low;
            sensitivity_ = mid;
            break;
        case Method::Propagate: {
            const int base = 255 - low;
            const int up = static_cast<int>((m_->nrs >> 8) & 0xFF), down = static_cast<int>(m_->nrs >> 24);
            // The two distances are clamped so that base - up stays at or above 0 and base + down
            // at or below 255. With low = 55 the base is 200, and a down of 90 is cut to 55.
            propagate_ = {base, mid, static_cast<int>((thr >> 24) & 0xF), std::min(up, base), std::min(down, 255 - base)};
            std::memset(running_, base, kRowEntries);
            break;
        }
        case Method::Dither:
        case Method::Minave:
        case Method::Random: {
            const int brightness = low, contrast = mid;
            // A zero byte means no change, and so does 128 after the subtraction below; 100 gives
            // -28. With both bytes zero the adjusting pass is skipped altogether.
            adjust_ = brightness != 0 || contrast != 0;
            bright_ = brightness == 0 ? 0 : brightness - 128;
            contrast_ = contrast == 0 ? 0 : static_cast<int8_t>(contrast - 128);
            // Seven bits, giving limits from 15 to 2047; a field of 10 gives 175. Bit 23 just
            // above is not part of it and selects the random base table.
            edgeLimit_ = 16 * static_cast<int>((thr >> 16) & 0x7F) + 15;
            pattern_ = static_cast<int>((thr >> 24) & 3);
            randomTable_ = (thr >> 23) & 1;
            if (method_ == Method::Random && randomTable_) index = 6;
            // Clears the margins too, so the first row of a job starts without error from its
            // neighbours or from an earlier job.
            std::memset(errorPrev_ - kMargin, 0, kRowEntries + 2 * kMargin);
            baseRow_ = 0;
            break;
        }
        }
        // Computed in 64 bits so that a huge gma cannot wrap round to a valid table: 0x20000000 *
        // 8 would be 0 in 32 bits. For gma 1 and the dither, n is 1 * 8 + 3 = 11. A number past
        // the end gives the identity curve below.
        const uint64_t n = static_cast<uint64_t>(m_->gma) * 8 + static_cast<uint64_t>(index);
        const GammaTableSet& tables = Tables().gamma;
        if (n < static_cast<uint64_t>(tables.count)) {
            std::memcpy(gamma_, tables.table[n], 256);
        } else {
            for (int v = 0; v < 256; ++v) gamma_[v] = static_cast<uint8_t>(v);
        }
        return true;
    }

    void FeedRow(const uint8_t* source) override {
        // Taken from the source count, not from accepted_, so when the height is reduced the
        // matrix rows follow the source and some are skipped. Source row 9 uses matrix row 1.
        const int dither = fed_ & 7;  // source rows fed before this one
        if (!InputStage(source)) return;
        ++accepted_;
        FilterStage();
        MethodStage(dither);
        OutputStage(bits_.slot[10], accepted_ - kOutputLag);
        // Must come last: the stages address rows by age, and after this slot 0 is the oldest
        // buffer, ready to be overwritten. A row that InputStage does not accept returns earlier,
        // so the ages count accepted rows only.
        grey_.Rotate(), filtered_.Rotate(), localMax_.Rotate(), localMin_.Rotate();
        sums_.Rotate(), grads_.Rotate(), bits_.Rotate();
    }

    // Reduction and gamma into grey slot 0 (or, for the averaging filters,
    // its horizontal sums). False when the row completes no reduced row.
    bool InputStage(const uint8_t* source) {
        const PageGeometry& g = geo_;
        const uint8_t* row = source;
        if (g.H2 < g.H) {
            MinMergeRow(accumulator_, source, g.W);
            // The row is merged before this test, so the source row that completes a reduced row
            // is part of it. On false the accumulator keeps its minimum for the next call.
            if (!SelectStep(verticalAcc_, g.H, g.H2)) return false;
            row = accumulator_;
        }
        const bool sums = filter_ == Filter::Average3x3 || filter_ == Filter::Average3x5;
        uint16_t* dest = sums ? greyIn_ : grey_.slot[0];
        if (g.W2 < g.W) {
            GammaReduceRow(row, gamma_, columnEnds_, g.W2, dest);
        } else {
            GammaRow(row, gamma_, dest, g.W);
        }
        // Needed before the horizontal sums, which reach past the last pixel of their input.
        ZeroTail(dest, g.W2);
        if (filter_ == Filter::Average3x3) HorizontalSums3(greyIn_, grey_.slot[0], g.W2);
        if (filter_ == Filter::Average3x5) HorizontalSums5(greyIn_, grey_.slot[0], g.W2);
        if (sums) ZeroTail(grey_.slot[0], g.W2);
        // Only now, because row pointed at the accumulator until the gamma step had read it.
        if (g.H2 < g.H) std::memset(accumulator_, 255, static_cast<size_t>(g.W));
        return true;
    }

    // Writes the result for the middle row g1, one row behind the input, as g0 serves as the row
    // below it. The case without a filter also takes g1, so that the delay is the same for each
    // filter.
    void FilterStage() {
        const int w = geo_.W2;
        uint16_t *g0 = grey_.slot[0], *g1 = grey_.slot[1], *g2 = grey_.slot[2];
        int8_t* out = filtered_.slot[0];
        switch (filter_) {
        case Filter::None: CentreRow(g1, out, w); break;
        case Filter::Average3x3: FilterAverage3x3(g0, g1, g2, out, w); break;
        case Filter::Average3x5: FilterAverage3x5(g0, g1, g2, out, w); break;
        case Filter::Emphasis: FilterEmphasis(g0, g1, g2, out, w); break;
        case Filter::Median: FilterMedian(g0, g1, g2, out, w); break;
        }
        ZeroTail(out, w);
    }

    void MethodStage(int ditherRow) {
        const int w = geo_.W2;
        int8_t* row = filtered_.slot[4];
        switch (method_) {
        case Method::Threshold: ThresholdDecide(row, limit_, mask_, w); break;
        case Method::Form:
            FormExtremes(filtered_.slot[0], localMax_.slot[0], localMin_.slot[0], windowMax_, windowMin_, w);
            // The decided row has age 4, so nine rows of ages 0 to 8 are centred on it, and so are
            // the five of ages 2 to 6 used for the minimum.
            RowsMax(localMax_.slot, 9, windowMax_, w);
            RowsMin(localMin_.slot + 2, 5, windowMin_, w);
            FormDecide(row, windowMax_, windowMin_, flatLevel_, sensitivity_, mask_, w);
            break;
        case Method::Propagate:
            // Starts from age 3, so the three newest extreme rows have ages 3 to 5, again centred
            // on age 4.
            PropagateExtremes(filtered_.slot[3], localMax_.slot[0], localMin_.slot[0], w);
            RowsMax(localMax_.slot, 3, windowMax_, w);
            RowsMin(localMin_.slot, 3, windowMin_, w);
            PropagateDecide(row, windowMax_, windowMin_, propagate_, running_, mask_, w);
            break;
        case Method::Dither:
        case Method::Minave:
        case Method::Random: HalftoneStage(ditherRow); break;
        }
        PackMaskRow(mask_, bits_.slot[0], w);
    }

    void HalftoneStage(int ditherRow) {
        const int w = geo_.W2;
        int8_t* row = filtered_.slot[4];
        // Changes the row in place, once, on its only pass through slot 4. The rows in slots 2 and
        // 3 are still unadjusted when the outline step reads them.
        if (adjust_) AdjustRow(row, bright_, contrast_, w);
        switch (method_) {
        case Method::Dither: {
            int limits[8];
            // Moves the matrix entry to the signed pixel scale: an entry of 128 gives the limit
            // -1.
            for (int j = 0; j < 8; ++j) limits[j] = 127 - kDitherMatrices[pattern_][ditherRow][j];
            PatternDecide(row, limits, mask_, w);
            break;
        }
        case Method::Minave:
            MinaveDecide(row, errorPrev_, errorCur_, mask_, w);
            // Before the swap, so that the next row finds zeros to the right of its previous
            // errors.
            ZeroTail(errorCur_, w);
            std::swap(errorPrev_, errorCur_);
            break;
        default:
            RandomDecide(row, kRandomBaseTables[randomTable_][baseRow_], randomState_, mask_, w);
            // Steps once per accepted row, unlike the dither row, which follows the source.
            baseRow_ = (baseRow_ + 1) & 7;
            break;
        }
        // Outline: sums of the row of age 2, edges of the row of age 4
        // take the sharpened decision made one row earlier, then the next
        // sharpened decision for the row of age 3.
        OutlineSums(filtered_.slot[2], sums_.slot[0], grads_.slot[0], w);
        // Has to run before SharpenDecide overwrites sharpened_ with the decision that the next
        // accepted row will need.
        OutlineApply(sums_.slot, grads_.slot, edgeLimit_, sharpened_, mask_, w);
        SharpenDecide(filtered_.slot[3], filtered_.slot[2], filtered_.slot[4], sharpened_, w);
    }

    // Passes on rows YO to YO + OH - 1. With YO = 10 and OH = 100 the first row leaves when
    // accepted_ is 26, and row 109 sets the end bit.
    void OutputStage(const uint8_t* bits, int r) {
        if (r < geo_.YO) return;
        // Reached if rows are fed after completion: Batch has cleared the status by then, so the
        // end bit is set again and nothing is written.
        if (r - geo_.YO >= geo_.OH) return MarkComplete();
        PackOutputRow(bits, geo_.XO, packed_, geo_.rowBytes);
        WriteOutputRow(packed_, geo_.rowBytes);
        if (++written_ == geo_.OH) MarkComplete();
    }

    PageGeometry geo_{};
    int columnEnds_[kRowEntries];
    int verticalAcc_ = 0;
    // Both run over the whole job, whereas the row count in the status word starts again with each
    // batch.
    int accepted_ = 0, written_ = 0;

    uint8_t* accumulator_ = nullptr;
    uint16_t* greyIn_ = nullptr;
    RowRing<uint16_t, kGreyRows> grey_{};
    RowRing<int8_t, kFilteredRows> filtered_{};
    RowRing<uint8_t, kExtremeRows> localMax_{}, localMin_{};
    uint8_t *windowMax_ = nullptr, *windowMin_ = nullptr;
    int8_t *errorPrev_ = nullptr, *errorCur_ = nullptr;
    RowRing<uint16_t, kOutlineRows> sums_{};
    RowRing<int16_t, kOutlineRows> grads_{};
    uint8_t *mask_ = nullptr, *running_ = nullptr, *sharpened_ = nullptr;
    RowRing<uint8_t, kBitRows> bits_{};
    uint8_t packed_[kBitRowBytes];

    Filter filter_ = Filter::None;
    Method method_ = Method::Threshold;
    int limit_ = 0, flatLevel_ = 0, sensitivity_ = 0;
    PropagateSettings propagate_{};
    bool adjust_ = false;
    int bright_ = 0, contrast_ = 0, edgeLimit_ = 0, pattern_ = 0;
    uint32_t randomTable_ = 0;
    int baseRow_ = 0;
    uint32_t randomState_ = 0x12345678u;  // set once per thread, kept across restarts
    uint8_t gamma_[256];
};

}  // namespace generalworker

uint32_t GeneralWorker(void* param) { return RunWorkerThread<generalworker::GeneralWorker>(param); }

}  // namespace mondrel
