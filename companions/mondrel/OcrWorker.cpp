// The worker of the OCR threshold method: binarises at full resolution by a
// local threshold on darkness values, optionally removes specks and smooths
// stroke edges, then reduces the finished 1-bit rows by selection and clips
// them. Output row r leaves while fed row r + 16 is processed.
#include "companions/mondrel/JobWorker.h"
#include "companions/mondrel/Mondrel.h"
#include "companions/mondrel/MondrelLibrary.h"
#include "companions/mondrel/OcrKernels.h"
#include "companions/mondrel/OcrTables.h"
#include "companions/mondrel/PageGeometry.h"

#include "platform/kernel/Sync.h"

#include <cstring>
#include <new>

namespace mondrel {
namespace ocrworker {

constexpr size_t kWorkAreaBytes = 0x50000;
constexpr int kByteMargin = 16;
constexpr int kWordMargin = 2;
constexpr int kRowWords = kRowEntries / 64;  // 1,536 bytes
// Noise removal of size 5 looks at 5 + 2 rows, smoothing at two rows on either side of its own,
// and output takes slot 11 of the bit ring.
constexpr int kBitRows = 12, kNoiseRows = 7, kSmoothRows = 5;
constexpr int kMethodOcr = 0x1, kMethodIndex = 1;
// Binarising trails the fed row by 5 and the output slot lies 11 further back, so 5 + 11 = 16. A
// change to any slot number in FeedRow must keep this sum right.
constexpr int kOutputLag = 16;

// Runs each source row through a chain of delay rings. LayOut carves the rings out of one work
// area, Setup decodes and checks the record and clears them, and FeedRow advances them by one row
// and passes the oldest bit row to OutputStep.
class OcrWorker final : public JobWorker {
public:
    explicit OcrWorker(MondrelParam* m) : JobWorker(m, kWorkAreaBytes) {}

private:
    // The pointer returned lies 16 bytes inside a 12,320-byte slice, so small negative columns and
    // columns just past the end stay inside the row's own margins.
    uint8_t* ByteRow() {
        uint8_t* row = carve_ + kByteMargin;
        carve_ += kRowEntries + 2 * kByteMargin;
        return row;
    }
    uint64_t* WordRow() {
        auto* row = reinterpret_cast<uint64_t*>(carve_) + kWordMargin;
        carve_ += (kRowWords + 2 * kWordMargin) * sizeof(uint64_t);
        return row;
    }

    // Byte rows come first; their slice size is a multiple of 8, so the word rows that follow keep
    // the alignment of area. Carving only moves a pointer, and the size is compared before any row
    // is written.
    bool LayOut(uint8_t* area, size_t bytes) override {
        area_ = area;
        carve_ = area;
        for (auto& r : dark_.home) r = ByteRow();
        for (auto& r : sums_.home) r = ByteRow();
        for (auto& r : maxima_.home) r = ByteRow();
        for (auto& r : filtered_.home) r = ByteRow();
        box_ = ByteRow();
        local_ = ByteRow();
        for (auto& r : bits_.home) r = WordRow();
        for (auto& r : noise_.home) r = WordRow();
        for (auto& r : smooth_.home) r = WordRow();
        scratchA_ = WordRow();
        scratchB_ = WordRow();
        areaBytes_ = static_cast<size_t>(carve_ - area);
        return areaBytes_ <= bytes;
    }

    // Decodes the record for a new page and returns false on a setting out of range. The output
    // size is stored in bwx as soon as the geometry holds, so a later refusal leaves it set.
    bool Setup() override {
        const uint32_t thr = m_->thr;
        if ((thr >> 28) != kMethodOcr) return false;
        PageGeometry g;
        if (!CheckPageGeometry(*m_, g)) return false;
        geo_ = g;
        // For example, 1,000 output rows of 160 bytes give 0x03E800A0.
        m_->bwx = (static_cast<uint32_t>(g.OH) << 16) | static_cast<uint32_t>(g.rowBytes);
        // Must equal the start value used when the geometry counted its rows; otherwise the rows
        // written would not match the OH reported in bwx.
        rowAcc_ = g.H / 2;
        sourceHeight_ = g.H;
        sourceStride_ = (m_->ctl & kMondrelSourceUp) ? -g.W : g.W;
        outputStride_ = (m_->ctl & kMondrelOutputUp) ? -g.rowBytes : g.rowBytes;

        const uint32_t gradation = (thr >> 8) & 0xF;
        if (gradation > 3) return false;
        uint8_t gamma[256];
        // Gamma sets are eight tables apart and this method uses the second one, so set 2 reads
        // table 17. The 64-bit product cannot wrap to a small valid index; a number past the
        // loaded tables falls back to the identity.
        const uint64_t n = static_cast<uint64_t>(m_->gma) * 8 + kMethodIndex;
        const GammaTableSet& tables = Tables().gamma;
        if (n < static_cast<uint64_t>(tables.count)) {
            std::memcpy(gamma, tables.table[n], 256);
        } else {
            for (int v = 0; v < 256; ++v) gamma[v] = static_cast<uint8_t>(v);
        }
        BuildDarknessTable(gamma, kGradationCurves[gradation], darkness_);
        const uint32_t table = thr & 0xFF;
        if (table > 7) return false;
        thresholds_ = kThresholdTables[table];
        const uint32_t smoothing = m_->nrs >> 16;
        if (smoothing > 2) return false;
        smoothing_ = smoothing == 1 ? kSmoothingOcr : smoothing == 2 ? kSmoothingImage : nullptr;
        pen_ = (thr & 0x1000) != 0;
        // nrs bits 1-4 move down to bits 0-3: an nrs low half of 0x12 gives 9, which selects sizes
        // 2 and 5.
        noiseSizes_ = (m_->nrs >> 1) & 0xF;  // bit k: size k + 2
        if (g.W2 < g.W) SelectionEnds(g.W, g.W2, columns_);
        words_ = (g.W + 63) / 64;

        // Each page starts from paper: the rings are cleared, so the first
        // rows of a page never see the previous page through the windows.
        std::memset(area_, 0, areaBytes_);
        dark_.Reset(), sums_.Reset(), maxima_.Reset(), filtered_.Reset();
        bits_.Reset(), noise_.Reset(), smooth_.Reset();
        fed_ = 0;
        ResetStatus();
        return true;
    }

    // Slot k of a ring holds what was stored k rows earlier. With row 100 just fed, the pen filter
    // and the 3x3 mean are centred on row 99, row 95 is binarised, row 87 is smoothed and row 84
    // goes out. The rings rotate last, so the slot numbers above mean the same row throughout the
    // call.
    void FeedRow(const uint8_t* source) override {
        const int W = geo_.W;
        DarknessRow(source, darkness_, dark_.slot[0], W);
        if (pen_) {
            PenFilterRow(dark_.slot[2], dark_.slot[1], dark_.slot[0], filtered_.slot[0], W);
        } else {
            // Without the pen filter slot 1 is copied, not slot 0, so that the row keeps the same
            // delay on both paths.
            std::memcpy(filtered_.slot[0], dark_.slot[1], static_cast<size_t>(W));
        }
        DarknessSums3(dark_.slot[0], sums_.slot[0], W);
        BoxMeanRow(sums_.slot[0], sums_.slot[1], sums_.slot[2], box_, W);
        HorizontalMax5(box_, maxima_.slot[0], W);
        // Slots 2 to 6 are centred on slot 4, the same row as filtered_.slot[4] below. Five rows
        // of five-wide maxima over 3x3 means look at a 7x7 area.
        RowsMaxU8(maxima_.slot + 2, 5, local_, W);
        BinariseRow(filtered_.slot[4], local_, thresholds_, bits_.slot[0], W, kRowWords);

        if (noiseSizes_) RemoveNoise();
        if (smoothing_) {
            // Slot 6 is the first that noise removal, which rewrites slots 1 to 5, no longer
            // touches. Smoothing reads this copy, so rows already smoothed never feed into their
            // neighbours.
            std::memcpy(smooth_.slot[0] - kWordMargin, bits_.slot[6] - kWordMargin,
                        (kRowWords + 2 * kWordMargin) * sizeof(uint64_t));
            SmoothRow(smooth_.slot, smoothing_, bits_.slot[8], words_);
            ClearPastWidth(bits_.slot[8], W, kRowWords);
            smooth_.Rotate();
        }
        if (fed_ >= kOutputLag) OutputStep(bits_.slot[11], fed_ - kOutputLag);
        dark_.Rotate(), sums_.Rotate(), maxima_.Rotate(), filtered_.Rotate(), bits_.Rotate();
    }

    // Specks are sought in untouched copies and cleared in the bit ring, so one size cannot create
    // or hide a speck for another.
    void RemoveNoise() {
        std::memcpy(noise_.slot[0] - kWordMargin, bits_.slot[0] - kWordMargin,
                    (kRowWords + 2 * kWordMargin) * sizeof(uint64_t));
        for (int s = 5; s >= 2; --s)
            if (noiseSizes_ & (1u << (s - 2))) RemoveSpecks(noise_.slot, bits_.slot, s, words_, scratchA_, scratchB_);
        noise_.Rotate();
    }

    void OutputStep(uint64_t* bits, int r) {
        const PageGeometry& g = geo_;
        // Stepped for rows above the clip too, because the rule counts from the top of the page.
        // Without reduction every step completes a row.
        const bool selected = SelectStep(rowAcc_, g.H, g.H2);
        if (r < g.Y0) return;
        if (r >= g.Y0 + g.CH) return MarkComplete();
        if (!selected) return;
        // Packing comes before storing because XO is a reduced column.
        if (g.W2 < g.W) SelectColumns(bits, columns_, g.W2, kRowWords);
        StoreInvertedBits(bits, g.XO, packed_, g.rowBytes);
        WriteOutputRow(packed_, g.rowBytes);
    }

    PageGeometry geo_{};
    int rowAcc_ = 0, words_ = 0;
    int columns_[kRowEntries];
    uint8_t darkness_[256];
    const uint8_t* thresholds_ = nullptr;
    const uint8_t* smoothing_ = nullptr;
    bool pen_ = false;
    uint32_t noiseSizes_ = 0;

    uint8_t *area_ = nullptr, *carve_ = nullptr;
    size_t areaBytes_ = 0;
    RowRing<uint8_t, 3> dark_{}, sums_{};
    RowRing<uint8_t, 7> maxima_{};
    RowRing<uint8_t, 5> filtered_{};
    uint8_t *box_ = nullptr, *local_ = nullptr;
    RowRing<uint64_t, kBitRows> bits_{};
    RowRing<uint64_t, kNoiseRows> noise_{};
    RowRing<uint64_t, kSmoothRows> smooth_{};
    uint64_t *scratchA_ = nullptr, *scratchB_ = nullptr;
    uint8_t packed_[kRowEntries / 8];
};

}  // namespace ocrworker

uint32_t OcrWorker(void* param) { return RunWorkerThread<ocrworker::OcrWorker>(param); }

}  // namespace mondrel
