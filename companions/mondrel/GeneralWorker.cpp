// The general worker: one thread per job, set up from the parameter record
// and fed the page in batches of rows. Each accepted row passes the input
// stage (gamma), the filter, the method and the output stage; output row r
// leaves while accepted row r + 16 passes, so 15 blank rows after the page
// complete it.
//
// Carried so far: the fixed threshold without filter and without reduction,
// with gamma tables and the clip. Settings that ask for another method, a
// filter or a reduction are refused at setup rather than run wrongly.
#include "companions/mondrel/Mondrel.h"
#include "companions/mondrel/MondrelLibrary.h"
#include "companions/mondrel/RowKernels.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace mondrel {
namespace {

constexpr size_t kWorkAreaBytes = 866432;
constexpr int kRowEntries = 12288;
constexpr int kMaxWidth = 12000;
constexpr int kMinSize = 64;
constexpr int kGreyRows = 3, kFilteredRows = 5, kBitRows = 11;
constexpr int kBitRowBytes = kRowEntries / 8;
constexpr int kOutputLag = 16;  // output row r leaves at accepted row r + 16

// Method nibbles of thr bits 28-31 and the method index of the gamma choice.
constexpr uint32_t kMethodThreshold = 0x0;
constexpr int kIndexThreshold = 0;

// Filter codes of flt bits 16-31; any other value is no filter.
constexpr uint32_t kFilterCodes[] = {0x0233, 0x0235, 0x0133, 0x0333};

template <class T, int N>
struct Ring {
    T* slot[N];
    T* home[N];
    void Reset() { std::memcpy(slot, home, sizeof slot); }
    // The oldest row's buffer becomes slot 0.
    void Rotate() {
        T* oldest = slot[N - 1];
        std::memmove(slot + 1, slot, sizeof(T*) * (N - 1));
        slot[0] = oldest;
    }
};

struct Geometry {
    int W, H;
    int XO, OW, YO, OH;
    int rowBytes;
};

class Worker {
public:
    explicit Worker(MondrelParam* m) : m_(m) {}
    ~Worker() { std::free(block_); }

    void Run() {
        if (!TakeWorkArea() || !Setup()) return Refuse();
        for (;;) {
            if (m_->ctl & kMondrelEnd) return End();
            m_->ctl = status_;
            plat::ResetEvent(m_->evt);
            plat::SetEvent(m_->pgm);
            plat::WaitForSingleObject(m_->evt, plat::INFINITE);
            if (m_->ctl & kMondrelRestart) {
                if (!Setup()) return Refuse();
                continue;
            }
            const uint32_t n = m_->ctl & kMondrelRowMask;
            if (n == 0) continue;
            if (m_->ctl & kMondrelEnd) return End();
            Batch(n);
        }
    }

private:
    bool TakeWorkArea() {
        block_ = static_cast<uint8_t*>(std::calloc(1, kWorkAreaBytes));
        if (!block_) return false;
        uint8_t* p = block_ + ((16 - reinterpret_cast<uintptr_t>(block_) % 16) % 16);
        // Grey rows are preceded by 16 bytes, filtered rows by 8, that stay 0.
        for (int i = 0; i < kGreyRows; ++i, p += 16 + kRowEntries * 2) grey_.home[i] = reinterpret_cast<uint16_t*>(p + 16);
        for (int i = 0; i < kFilteredRows; ++i, p += 16 + kRowEntries)
            filtered_.home[i] = reinterpret_cast<int8_t*>(p + 8);
        for (int i = 0; i < kBitRows; ++i, p += kBitRowBytes) bits_.home[i] = p;
        return static_cast<size_t>(p - block_) <= kWorkAreaBytes;
    }

    // Geometry checks and the output size; false when a check fails. The
    // reductions are not carried yet: a reduced size is refused.
    bool CheckGeometry() {
        Geometry g{};
        g.W = static_cast<int>(m_->zmx & 0xFFFF);
        g.H = static_cast<int>(m_->zmy & 0xFFFF);
        if (g.W == 0 || g.H == 0) return false;
        int W2 = static_cast<int>(m_->zmx >> 16), H2 = static_cast<int>(m_->zmy >> 16);
        if (W2 == 0) W2 = g.W;
        if (H2 == 0) H2 = g.H;
        if (g.W > kMaxWidth || W2 > g.W || W2 < kMinSize) return false;
        if (H2 > g.H || H2 < kMinSize) return false;
        if (W2 < g.W / 4 || H2 < g.H / 4) return false;
        int X0 = static_cast<int>(m_->cpx >> 16), CW = static_cast<int>(m_->cpx & 0xFFFF);
        int Y0 = static_cast<int>(m_->cpy >> 16), CH = static_cast<int>(m_->cpy & 0xFFFF);
        if (X0 + CW > g.W || Y0 + CH > g.H) return false;
        if (X0 + CW == 0) CW = g.W;
        if (Y0 + CH == 0) CH = g.H;
        if (CW < kMinSize || CH < kMinSize) return false;
        if (W2 != g.W || H2 != g.H) return false;  // reduction not carried
        g.XO = X0, g.OW = CW, g.YO = Y0, g.OH = CH;
        g.rowBytes = 4 * ((g.OW + 31) / 32);
        geo_ = g;
        m_->bwx = (static_cast<uint32_t>(g.OH) << 16) | static_cast<uint32_t>(g.rowBytes);
        return true;
    }

    bool Setup() {
        if (!CheckGeometry()) return false;
        sourceStride_ = (m_->ctl & kMondrelSourceUp) ? -geo_.W : geo_.W;
        outputStride_ = (m_->ctl & kMondrelOutputUp) ? -geo_.rowBytes : geo_.rowBytes;
        grey_.Reset();
        filtered_.Reset();
        bits_.Reset();
        fed_ = accepted_ = written_ = 0;
        status_ = 0;
        const uint32_t filter = m_->flt >> 16;
        for (uint32_t code : kFilterCodes)
            if (filter == code) return false;  // filters not carried
        if ((m_->thr >> 28) != kMethodThreshold) return false;
        const int t = static_cast<int>(m_->thr & 0xFF);
        limit_ = static_cast<int8_t>((t == 0 ? 128 : 255 - t) - 128);
        const uint64_t n = static_cast<uint64_t>(m_->gma) * 8 + kIndexThreshold;
        const GammaTableSet& tables = Tables().gamma;
        if (n < static_cast<uint64_t>(tables.count)) {
            std::memcpy(gamma_, tables.table[n], 256);
        } else {
            for (int v = 0; v < 256; ++v) gamma_[v] = static_cast<uint8_t>(v);
        }
        return true;
    }

    void Batch(uint32_t n) {
        m_->ctl = kMondrelBusy;
        status_ = 0;
        const uint8_t* blank = Tables().blankRow;
        const uint8_t* source = fed_ < geo_.H ? m_->spt : blank;
        out_ = m_->dpt;
        for (uint32_t i = 0; i < n && !(status_ & kMondrelEnd); ++i) {
            FeedRow(source);
            ++fed_;
            source = fed_ < geo_.H ? source + sourceStride_ : blank;
        }
    }

    void FeedRow(const uint8_t* source) {
        const int W = geo_.W;
        GammaRow(source, gamma_, grey_.slot[0], W);
        ++accepted_;
        CentreRow(grey_.slot[1], filtered_.slot[0], W);
        ThresholdRow(filtered_.slot[4], limit_, bits_.slot[0], W);
        Output(bits_.slot[10], accepted_ - kOutputLag);
        grey_.Rotate();
        filtered_.Rotate();
        bits_.Rotate();
    }

    void Output(const uint8_t* bits, int r) {
        if (r < geo_.YO) return;
        if (r - geo_.YO >= geo_.OH) {
            status_ |= kMondrelEnd;
            return;
        }
        PackOutputRow(bits, geo_.XO, out_, geo_.rowBytes);
        out_ += outputStride_;
        ++written_;
        ++status_;
        if (written_ == geo_.OH) status_ |= kMondrelEnd;
    }

    // A refused setup: the events stay open for Mondrel or the caller.
    void Refuse() {
        std::free(std::exchange(block_, nullptr));
        m_->ctl |= kMondrelRefused;
        plat::SetEvent(m_->pgm);
    }

    void End() {
        std::free(std::exchange(block_, nullptr));
        plat::CloseHandle(m_->pgm);
        plat::CloseHandle(m_->evt);
    }

    MondrelParam* m_;
    uint8_t* block_ = nullptr;
    Ring<uint16_t, kGreyRows> grey_{};
    Ring<int8_t, kFilteredRows> filtered_{};
    Ring<uint8_t, kBitRows> bits_{};
    Geometry geo_{};
    int sourceStride_ = 0, outputStride_ = 0;
    int fed_ = 0, accepted_ = 0, written_ = 0;
    uint32_t status_ = 0;
    int8_t limit_ = 0;
    uint8_t gamma_[256];
    uint8_t* out_ = nullptr;
};

}  // namespace

uint32_t GeneralWorker(void* param) {
    Worker worker(static_cast<MondrelParam*>(param));
    worker.Run();
    return 0;
}

}  // namespace mondrel
