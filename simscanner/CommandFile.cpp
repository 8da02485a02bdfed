/*
 * Turns writes and reads on a device file into SCSI commands and queued answers. Write decodes a
 * command block and runs it at once or, when its CDB announces outgoing data, holds it until the
 * next write brings that data. Run executes the held CDB through Scsi and queues the answer, data
 * ahead of status. Read hands out one queued message per call.
 */
#include "simscanner/CommandFile.h"

#include "simscanner/CommandSet.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Errors.h"

#include <algorithm>
#include <cstring>

namespace simscanner {

int CommandFileSession::Scsi(const uint8_t* cdb, uint32_t cdbLength, int direction, void* data, uint32_t dataLength,
                             uint32_t* transferred, uint8_t sense[18], uint8_t* status) {
    const int rc = SimScannerExecute(index_, cdb, cdbLength, direction, data, dataLength, transferred, sense, 18, status);
    if (rc == 0) return 0;
    return static_cast<int>(rc == 2 ? plat::ERROR_DEVICE_NOT_CONNECTED : plat::ERROR_GEN_FAILURE);
}

void CommandFileSession::QueueStatus(uint8_t status) {
    std::vector<uint8_t> block(form_ == 31 ? 13 : form_ == 16 ? 8 : 1, 0);
    if (form_ != 10) block[0] = 'S';
    block[form_ == 31 ? 9 : form_ == 16 ? 4 : 0] = status;
    messages_.push_back(std::move(block));
}

void CommandFileSession::Run(const uint8_t* data, uint32_t length) {
    uint32_t wanted = 0;
    const int dir = CommandDirection(cdb_, &wanted);
    const uint32_t cdbLength = cdb_[0] >= 0x20 ? 10 : 6;
    std::vector<uint8_t> in;
    if (dir == kDirIn) in.resize(wanted);
    uint32_t moved = 0;
    uint8_t sense[18], status = 0;
    void* buf = dir == kDirIn ? static_cast<void*>(in.data()) : const_cast<uint8_t*>(data);
    const uint32_t bufLength = dir == kDirIn ? wanted : dir == kDirOut ? length : 0;
    lastError_ = Scsi(cdb_, cdbLength, dir, bufLength ? buf : nullptr, bufLength, &moved, sense, &status);
    // A Win32 error queues nothing, so a following Read gets 0 bytes.
    if (lastError_) return;
    if (dir == kDirIn) {
        if (status != 0) {
            std::vector<uint8_t> shortStatus(8, 0);
            shortStatus[0] = 'S';
            shortStatus[4] = status;
            messages_.push_back(std::move(shortStatus));
            return;
        }
        // The message shrinks to what was moved: an INQUIRY asking for 255 bytes that moves 96
        // queues 96.
        in.resize(moved);
        messages_.push_back(std::move(in));
    }
    QueueStatus(status);
}

int CommandFileSession::Write(const uint8_t* data, uint32_t length) {
    // Whatever comes now is data, even if it looks like a command block. The flag is cleared
    // before Run, so a failed command leaves the next write free to start a new one.
    if (awaitingData_) {
        awaitingData_ = false;
        Run(data, length);
        return lastError_;
    }
    std::memset(cdb_, 0, sizeof cdb_);
    if (length == 31 && data[0] == 'C') std::memcpy(cdb_, data + 19, 12);
    else if (length == 16 && data[0] == 'C') std::memcpy(cdb_, data + 4, 12);
    else if (length == 10) std::memcpy(cdb_, data, 10);
    else return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    form_ = static_cast<int>(length);
    // Unread answers of the previous command are dropped, or they would be read as this one's.
    messages_.clear();
    uint32_t wanted = 0;
    if (CommandDirection(cdb_, &wanted) == kDirOut && wanted > 0) {
        awaitingData_ = true;
        return 0;
    }
    Run(nullptr, 0);
    return lastError_;
}

int CommandFileSession::Read(uint8_t* data, uint32_t length, uint32_t* got) {
    *got = 0;
    if (messages_.empty()) return 0;
    std::vector<uint8_t>& m = messages_.front();
    const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(m.size()));
    if (n) std::memcpy(data, m.data(), n);
    *got = n;
    // The whole message goes, even when the caller's buffer took only part of it.
    messages_.pop_front();
    return 0;
}

}  // namespace simscanner
