/*
 * Runs a job's thread as a loop of handshakes over the shared record. Run lays out the work area
 * and calls Setup, then publishes the status, signals pgm and sleeps on evt until the caller has
 * written a command. Batch feeds the rows, and the status it leaves goes out on the next turn of
 * the loop.
 */
#include "companions/mondrel/JobWorker.h"

#include "companions/mondrel/MondrelLibrary.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace mondrel {

JobWorker::~JobWorker() { std::free(block_); }

void JobWorker::Run() {
    block_ = static_cast<uint8_t*>(std::calloc(1, workAreaBytes_));
    if (!block_) return Refuse();
    uint8_t* area = AlignUp16(block_);
    if (!LayOut(area, workAreaBytes_ - static_cast<size_t>(area - block_)) || !Setup()) return Refuse();
    for (;;) {
        if (m_->ctl & kMondrelEnd) return End();
        m_->ctl = status_;
        // Reset before pgm is signalled; the other way round, a quick reply could be erased and
        // the wait would not return.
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

void JobWorker::Batch(uint32_t n) {
    m_->ctl = kMondrelBusy;
    status_ = 0;
    const uint8_t* blank = Tables().blankRow;
    // Each batch reads from spt again, so the caller must point it at the next unfed row.
    const uint8_t* source = fed_ < sourceHeight_ ? m_->spt : blank;
    out_ = m_->dpt;
    for (uint32_t i = 0; i < n && !(status_ & kMondrelEnd); ++i) {
        FeedRow(source);
        ++fed_;
        source = fed_ < sourceHeight_ ? source + sourceStride_ : blank;
    }
}

void JobWorker::WriteOutputRow(const uint8_t* row, int rowBytes) {
    std::memcpy(out_, row, static_cast<size_t>(rowBytes));
    out_ += outputStride_;
    ++status_;
}

// A refused setup: the events stay open for Mondrel or the caller.
void JobWorker::Refuse() {
    // Cleared as well as freed, because the destructor frees block_ again.
    std::free(std::exchange(block_, nullptr));
    m_->ctl |= kMondrelRefused;
    plat::SetEvent(m_->pgm);
}

void JobWorker::End() {
    std::free(std::exchange(block_, nullptr));
    plat::CloseHandle(m_->pgm);
    plat::CloseHandle(m_->evt);
}

}  // namespace mondrel
