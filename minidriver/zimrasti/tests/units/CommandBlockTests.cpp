// Command kinds as SCSI command blocks, and their outcomes.
#include "minidriver/zimrasti/CommandBlock.h"
#include "minidriver/zimrasti/ZorqScanAPI.h"

#include "platform/base/Errors.h"
#include "platform/sti/StiEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zimrasti;

namespace {

// Checks both directions of the SCSI translation without a device: BuildCommandBlock turns a
// command kind and its buffers into a command block, and CommandOutcome turns status and sense
// bytes into a result, an error code and a byte count. The build tests use a fresh CommandBlock
// for each command, so no field carries over, and the outcome test fills in the reply fields by
// hand. This helper copies just the CdbLength bytes in use, so comparing its result checks the
// length of the command as well as its bytes.
std::vector<uint8_t> Cdb(const CommandBlock& cb) { return {cb.block.Cdb, cb.block.Cdb + cb.block.CdbLength}; }

TEST(CommandBlocks, KindsFillTheirCdbAndData) {
    CommandBlock cb;
    uint8_t two[2] = {0, 0x80};
    ASSERT_EQ(BuildCommandBlock(9, nullptr, 0, two, 2, cb), plat::S_OK);
    EXPECT_EQ(Cdb(cb), (std::vector<uint8_t>{0x1B, 0, 0, 0, 2, 0}));
    EXPECT_EQ(cb.length, 2u);
    // 0x80 marks data going to the device; the read below has 0x40 for data coming back.
    EXPECT_EQ(cb.block.SrbFlags, 0x80u);
    CommandBlock three;
    uint8_t b3[3] = {7, 8, 9};
    // Kind 9 sends two bytes only when given exactly two. Three bytes are cut to one, and no data
    // at all becomes a single zero byte.
    ASSERT_EQ(BuildCommandBlock(9, nullptr, 0, b3, 3, three), plat::S_OK);
    EXPECT_EQ(three.block.Cdb[4], 1);
    EXPECT_EQ(three.length, 1u);
    CommandBlock none;
    ASSERT_EQ(BuildCommandBlock(9, nullptr, 0, nullptr, 0, none), plat::S_OK);
    EXPECT_EQ(none.length, 1u);
    EXPECT_EQ(none.data[0], 0);

    std::vector<uint8_t> b100(100, 0);
    b100[0] = 0x5A;
    CommandBlock send;
    // The first four bytes are a header that feeds the CDB, where 0x5A lands in byte 4. The
    // payload is the remaining 100 - 4 = 96 bytes. The block points into the caller's buffer,
    // which therefore has to live as long as the block.
    ASSERT_EQ(BuildCommandBlock(13, nullptr, 0, b100.data(), 100, send), plat::S_OK);
    EXPECT_EQ(Cdb(send), (std::vector<uint8_t>{0x2A, 0, 0x02, 0, 0x5A, 0, 0, 0, 96, 0}));
    EXPECT_EQ(send.data, b100.data() + 4);
    EXPECT_EQ(send.length, 96u);

    uint8_t words[8] = {0x34, 0x12, 0x78, 0x56};
    CommandBlock send3;
    // The words 0x1234 and 0x5678 arrive low byte first and go into the CDB high byte first, at
    // bytes 4 and 7.
    ASSERT_EQ(BuildCommandBlock(14, nullptr, 0, words, 8, send3), plat::S_OK);
    EXPECT_EQ(Cdb(send3), (std::vector<uint8_t>{0x2A, 0, 0x03, 0, 0x12, 0x34, 0, 0x56, 0x78, 0}));

    uint8_t value = 9;
    CommandBlock mode;
    // A single value is expanded to a 14-byte parameter block and stored at byte 6. Kind 34 uses
    // byte 7 instead and leaves byte 6 zero.
    ASSERT_EQ(BuildCommandBlock(32, nullptr, 0, &value, 1, mode), plat::S_OK);
    EXPECT_EQ(Cdb(mode), (std::vector<uint8_t>{0x15, 0x10, 0, 0, 14, 0}));
    EXPECT_EQ(std::vector<uint8_t>(mode.data, mode.data + 14),
              (std::vector<uint8_t>{0, 0, 0, 0, 0x39, 8, 9, 0, 0, 0, 0, 0, 0, 0}));
    CommandBlock deskew;
    ASSERT_EQ(BuildCommandBlock(34, nullptr, 0, &value, 1, deskew), plat::S_OK);
    EXPECT_EQ(deskew.data[6], 0);
    EXPECT_EQ(deskew.data[7], 9);

    uint8_t buf[300];
    CommandBlock read;
    // The length is big-endian in bytes 6 to 8: 300 is 0x012C, hence 0, 0x01, 0x2C.
    ASSERT_EQ(BuildCommandBlock(11, buf, 300, nullptr, 0, read), plat::S_OK);
    EXPECT_EQ(Cdb(read), (std::vector<uint8_t>{0x28, 0, 0, 0, 0, 0x80, 0, 0x01, 0x2C, 0}));
    EXPECT_EQ(read.block.SrbFlags, 0x40u);
    CommandBlock control;
    // This kind records the transfer length but sets no data pointer.
    ASSERT_EQ(BuildCommandBlock(25, buf, 300, nullptr, 0, control), plat::S_OK);
    EXPECT_EQ(control.block.TransferLength, 300u);
    EXPECT_EQ(control.data, nullptr);

    // The buffers are valid here, so the refusal comes from the kind alone.
    for (uint32_t refused : {27u, 28u, 40u, 1000u}) {
        CommandBlock r;
        EXPECT_EQ(BuildCommandBlock(refused, buf, 10, buf, 10, r), plat::E_INVALIDARG) << refused;
    }
}

TEST(CommandBlocks, PassThroughTakesTheEscapeRequest) {
    uint8_t result[26] = {};
    uint8_t data[20] = {};
    plat::StiEscapeRequest req{};
    req.size = sizeof req;
    req.kind = 2;
    req.cdbLength = 6;
    req.dataLength = 20;
    req.data = data;
    req.result = result;
    const uint8_t cdb[6] = {0x1D, 0, 0, 0, 20, 0};
    std::memcpy(req.cdb, cdb, 6);
    CommandBlock out;
    ASSERT_EQ(BuildCommandBlock(37, &req, sizeof req, nullptr, 0, out), plat::S_OK);
    EXPECT_EQ(Cdb(out), std::vector<uint8_t>(cdb, cdb + 6));
    EXPECT_EQ(out.data, data);
    EXPECT_EQ(out.length, 20u);
    EXPECT_EQ(out.result, result);
    uint8_t in[96];
    CommandBlock inCb;
    // Kind 38 takes the buffer passed to the call, 96 bytes, and not the 20 bytes named in the
    // request, which kind 37 uses.
    ASSERT_EQ(BuildCommandBlock(38, &req, sizeof req, in, 96, inCb), plat::S_OK);
    EXPECT_EQ(inCb.data, in);
    EXPECT_EQ(inCb.length, 96u);
    req.result = nullptr;
    CommandBlock noResult;
    EXPECT_EQ(BuildCommandBlock(39, &req, sizeof req, nullptr, 0, noResult), plat::E_INVALIDARG);
    CommandBlock shortReq;
    EXPECT_EQ(BuildCommandBlock(39, &req, 12, nullptr, 0, shortReq), plat::E_INVALIDARG);
}

TEST(CommandBlocks, OutcomeFromStatusAndSense) {
    struct Case {
        uint32_t kind;
        uint8_t status, key, asc, ascq;
        bool residue;
        HRESULT hr;
        DWORD lastError;
        uint32_t moved;
    };
    // For kind 10 a residue is subtracted from the bytes asked for: 1000 - 200 = 800. In the kind
    // 21 row, 0x00041B59 has its top bit clear, so it is a success code and lastError stays 0.
    const Case cases[] = {
        {0, 1, 0, 0, 0, false, plat::S_OK, 0, 1000},
        {0, 0x41, 0, 0, 0, false, plat::S_OK, 0, 1000},  // bits 6 and 7 do not count
        {1, 4, 5, 0x24, 0, false, plat::E_FAIL, 5028, 1000},
        {1, 4, 6, 0x29, 0, false, plat::E_FAIL, 5032, 1000},
        {1, 4, 4, 0x99, 0x99, false, plat::E_FAIL, 5107, 1000},
        {10, 4, 0, 0, 0, true, plat::S_OK, 0, 800},
        {10, 4, 0, 0, 0, false, plat::S_OK, 0, 1000},
        {21, 4, 0, 0, 0, false, static_cast<HRESULT>(0x00041B59), 0, 1000},
    };
    for (const Case& c : cases) {
        CommandBlock cb;
        cb.status = c.status;
        // Sense byte 2 holds the key in its low four bits and the incorrect length flag in 0x20.
        // The residue is the big-endian number in bytes 3 to 6, so 200 fits in byte 6.
        cb.sense[2] = static_cast<uint8_t>(c.key | (c.residue ? 0x20 : 0));
        cb.sense[12] = c.asc;
        cb.sense[13] = c.ascq;
        if (c.residue) {
            cb.sense[0] = 0xF0;
            cb.sense[6] = 200;
        }
        DWORD lastError = 0;
        uint32_t moved = 1000;
        EXPECT_EQ(CommandOutcome(c.kind, cb, 1000, &moved, &lastError), c.hr) << c.kind << " " << int(c.key);
        EXPECT_EQ(lastError, c.lastError);
        EXPECT_EQ(moved, c.moved);
    }
    // A residue larger than the read asked for leaves no byte counted.
    CommandBlock cb;
    cb.status = 4;
    cb.sense[0] = 0xF0;
    cb.sense[2] = 0x20;
    cb.sense[5] = 0x10;  // 4096
    uint32_t moved = 1000;
    // 1000 - 4096 would wrap around in unsigned arithmetic, so the count has to stop at 0. The
    // call also accepts a null error pointer.
    EXPECT_EQ(CommandOutcome(10, cb, 1000, &moved, nullptr), plat::S_OK);
    EXPECT_EQ(moved, 0u);
}

}  // namespace
