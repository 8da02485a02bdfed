// A simulated SCSI scanner opened as a device file (its PortName in
// devices.ini): SCSI commands by the still-image pass-through control, or by
// command blocks written to the file (a 31-byte block: 'C', 18 zero bytes,
// 12 CDB bytes; a 16-byte block: 'C', 3 zero bytes, 12 CDB bytes; or a bare
// 10-byte CDB), their data, and a status block read back (13 bytes with the
// SCSI status at byte 9, 8 bytes with it at byte 4, or 1 byte). A data-in
// command that fails answers the 8-byte short status block ('S', status at
// byte 4) in place of its data.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace simscanner {

class CommandFileSession {
public:
    explicit CommandFileSession(int index) : index_(index) {}
    // 0 or a Win32 error.
    int Write(const uint8_t* data, uint32_t length);
    int Read(uint8_t* data, uint32_t length, uint32_t* got);
    // One command of the pass-through control: 0 with *status set (0 good,
    // 2 check condition with the sense, 8 busy), or a Win32 error.
    int Scsi(const uint8_t* cdb, uint32_t cdbLength, int direction, void* data, uint32_t dataLength,
             uint32_t* transferred, uint8_t sense[18], uint8_t* status);

private:
    void Run(const uint8_t* data, uint32_t length);
    void QueueStatus(uint8_t status);
    int index_;
    int form_ = 0;  // 31, 16 or 10: the block form of the last command
    uint8_t cdb_[12] = {};
    bool awaitingData_ = false;
    int lastError_ = 0;
    std::deque<std::vector<uint8_t>> messages_;
};

}  // namespace simscanner
