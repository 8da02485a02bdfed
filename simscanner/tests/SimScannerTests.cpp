// Tests of the simulated scanner through its C API: replies byte by byte,
// raised conditions (also from another process), busy, disconnection and
// bad arguments.
#include "simscanner/ImageSource.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/log/EventLog.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <fstream>
#include <filesystem>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Result {
    int rc = -1;
    uint8_t status = 0xFF;
    uint32_t transferred = 0;
    uint8_t sense[18] = {};
    std::vector<uint8_t> data;
    uint8_t key() const { return sense[2] & 0x0F; }
    uint8_t asc() const { return sense[12]; }
    uint8_t ascq() const { return sense[13]; }
};

Result Exec(std::vector<uint8_t> cdb, int direction = 0, std::vector<uint8_t> out = {}, uint32_t inLength = 0) {
    Result r;
    std::vector<uint8_t> buf = direction == 2 ? out : std::vector<uint8_t>(inLength, 0xEE);
    r.rc = SimScannerExecute(0, cdb.data(), static_cast<uint32_t>(cdb.size()), direction, buf.empty() ? nullptr : buf.data(),
                             static_cast<uint32_t>(buf.size()), &r.transferred, r.sense, sizeof r.sense, &r.status);
    if (direction == 1) r.data.assign(buf.begin(), buf.begin() + std::min<size_t>(r.transferred, buf.size()));
    return r;
}

std::vector<uint8_t> Read10(uint8_t type, uint16_t qualifier, uint32_t length) {
    return {0x28, 0, type, 0, uint8_t(qualifier >> 8), uint8_t(qualifier), uint8_t(length >> 16), uint8_t(length >> 8),
            uint8_t(length), 0};
}

std::vector<uint8_t> Diag(const std::string& name, std::vector<uint8_t> params = {}) {
    std::vector<uint8_t> b(name.begin(), name.end());
    b.insert(b.end(), params.begin(), params.end());
    return b;
}

Result SendDiag(const std::vector<uint8_t>& block) {
    return Exec({0x1D, 0, 0, uint8_t(block.size() >> 8), uint8_t(block.size()), 0}, 2, block);
}
Result ReceiveDiag(uint16_t length) { return Exec({0x1C, 0, 0, uint8_t(length >> 8), uint8_t(length), 0}, 1, {}, length); }

// A SET WINDOW block with one 64-byte descriptor.
std::vector<uint8_t> WindowData(uint8_t id, uint16_t dpi, uint32_t width, uint32_t length, uint8_t composition, uint8_t bpp) {
    std::vector<uint8_t> d(8 + 64, 0);
    d[7] = 64;
    uint8_t* w = d.data() + 8;
    w[0] = id;
    w[2] = uint8_t(dpi >> 8), w[3] = uint8_t(dpi), w[4] = uint8_t(dpi >> 8), w[5] = uint8_t(dpi);
    auto put = [](uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v); };
    put(w + 14, width);
    put(w + 18, length);
    w[25] = composition;
    w[26] = bpp;
    return d;
}

Result SetWindow(const std::vector<uint8_t>& d) {
    return Exec({0x24, 0, 0, 0, 0, 0, uint8_t(d.size() >> 16), uint8_t(d.size() >> 8), uint8_t(d.size()), 0}, 2, d);
}
Result Scan(std::vector<uint8_t> ids) { return Exec({0x1B, 0, 0, 0, uint8_t(ids.size()), 0}, 2, ids); }

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

void ExpectCheck(const Result& r, uint8_t key, uint8_t asc, uint8_t ascq) {
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, 2);
    EXPECT_EQ(r.key(), key);
    EXPECT_EQ(r.asc(), asc);
    EXPECT_EQ(r.ascq(), ascq);
}

TEST(SimScannerDevice, DefaultDeviceIsListedAndDescribed) {
    EXPECT_EQ(SimScannerDeviceCount(), 1);
    SimScannerDeviceInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(SimScannerGetDeviceInfo(0, &info), 0);
    EXPECT_STREQ(info.vendor, "Korvane");
    EXPECT_STREQ(info.product, "SIMSCAN DX100");
    EXPECT_STREQ(info.revision, "0100");
    EXPECT_STREQ(info.deviceName, "SIMSCAN DX100");  // what the model tables look for
    EXPECT_EQ(SimScannerGetDeviceInfo(1, &info), 1);
    info.size = 4;
    EXPECT_EQ(SimScannerGetDeviceInfo(0, &info), 3);
    EXPECT_TRUE(plat::FileExists(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini")));
}

TEST(SimScannerCommands, InquiryStandardDataLayout) {
    Result r = Exec({0x12, 0, 0, 0, 96, 0}, 1, {}, 96);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.transferred, 96u);
    const struct { int at; uint8_t value; } rows[] = {{0, 0x06}, {2, 0x02}, {3, 0x02}, {4, 91}};
    for (auto row : rows) EXPECT_EQ(r.data[row.at], row.value) << row.at;
    EXPECT_EQ(std::string(r.data.begin() + 8, r.data.begin() + 16), "Korvane ");
    EXPECT_EQ(std::string(r.data.begin() + 16, r.data.begin() + 32), "SIMSCAN DX100   ");
    EXPECT_EQ(std::string(r.data.begin() + 32, r.data.begin() + 36), "0100");
    // A 36-byte INQUIRY (device search) gets 36 bytes; a buffer shorter than the allocation limits the transfer.
    EXPECT_EQ(Exec({0x12, 0, 0, 0, 36, 0}, 1, {}, 36).transferred, 36u);
    EXPECT_EQ(Exec({0x12, 0, 0, 0, 96, 0}, 1, {}, 20).transferred, 20u);
}

TEST(SimScannerCommands, InquiryVendorPageF0) {
    Result r = Exec({0x12, 1, 0xF0, 0, 144, 0}, 1, {}, 144);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.transferred, 144u);
    EXPECT_EQ(r.data[4], 139);                        // additional length
    EXPECT_EQ(r.data[34] * 16 + (r.data[35] >> 4), 64);  // memory in MB
    EXPECT_EQ(r.data[89] & 0x01, 0x01);
    EXPECT_EQ(r.data[98], 1);                         // connection kind
    EXPECT_EQ(r.data[105] & 0x10, 0x10);              // two sides
    EXPECT_EQ(r.data[111], 32);                       // extension block up to 144 bytes
    ExpectCheck(Exec({0x12, 1, 0x80, 0, 100, 0}, 1, {}, 100), 5, 0x24, 0);
}

// A second device of another model, with its own page 0xF0 bytes and a
// page shorter than 144 bytes; entries the device cannot hold are ignored.
TEST(SimScannerCommands, ModelsAndConfiguredVendorPage) {
    const std::string folder = plat::StateFolder("simscanner");
    plat::CreateDirectories(folder);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                      "[Devices]\nCount=3\n[Device0]\n[Device1]\nModel=38\nVendorPageLength=112\n"
                                      "VendorPage=89=0x28 118=0x80 200=1 0=5 93=x\n[Device2]\nModel=99\n"));
    EXPECT_EQ(SimScannerDeviceCount(), 2);  // no model 99 in the master build
    SimScannerDeviceInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(SimScannerGetDeviceInfo(1, &info), 0);
    EXPECT_STREQ(info.product, "SIMSCAN DX200");

    uint8_t page[144] = {}, sense[18] = {}, status = 0xFF;
    uint32_t moved = 0;
    const uint8_t cdb[6] = {0x12, 1, 0xF0, 0, 144, 0};
    ASSERT_EQ(SimScannerExecute(1, cdb, 6, 1, page, sizeof page, &moved, sense, sizeof sense, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(moved, 112u);
    EXPECT_EQ(page[4], 107);
    EXPECT_EQ(page[34] * 16 + (page[35] >> 4), 32);  // the model's memory
    EXPECT_EQ(page[89], 0x29);
    EXPECT_EQ(page[93], 0);
    EXPECT_EQ(page[111], 0);  // no extension block in 112 bytes
    // The firmware version is the model's.
    const uint8_t send[6] = {0x1D, 0, 0, 0, 16, 0}, receive[6] = {0x1C, 0, 0, 0, 24, 0};
    char name[] = "GET FIRMVERSION ";
    ASSERT_EQ(SimScannerExecute(1, send, 6, 2, name, 16, &moved, sense, sizeof sense, &status), 0);
    ASSERT_EQ(status, 0);
    uint8_t version[24] = {};
    ASSERT_EQ(SimScannerExecute(1, receive, 6, 1, version, sizeof version, &moved, sense, sizeof sense, &status), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version), 4), "0C02");
}

TEST(SimScannerCommands, DownloadsControlsAndButtonsAreKept) {
    // A tone table and over-scan sizes.
    std::vector<uint8_t> table(266, 7);
    ASSERT_EQ(Exec({0x2A, 0, 0x83, 0, 0, 1, 0, 0x01, 0x0A, 0}, 2, table).status, 0);
    std::vector<uint8_t> kept(300, 0);
    uint32_t length = 0;
    uint16_t qualifier = 0;
    ASSERT_EQ(SimScannerGetDownload(0, 0x83, &qualifier, kept.data(), 300, &length), 0);
    EXPECT_EQ(length, 266u);
    EXPECT_EQ(qualifier, 1);
    EXPECT_EQ(kept[265], 7);
    EXPECT_EQ(SimScannerGetDownload(0, 0x96, &qualifier, kept.data(), 300, &length), 6);  // nothing sent yet
    EXPECT_EQ(SimScannerGetDownload(0, 0x44, &qualifier, kept.data(), 300, &length), 4);
    EXPECT_EQ(SimScannerGetDownload(0, 0x83, &qualifier, nullptr, 300, &length), 3);

    ASSERT_EQ(Exec({0xF1, 0x01, 0, 0, 0, 9, 0, 0, 0, 0}).status, 0);
    uint8_t control[4] = {};
    ASSERT_EQ(SimScannerGetLastControl(0, control), 0);
    EXPECT_EQ(control[0], 0xF1);
    EXPECT_EQ(control[2], 9);

    // The button record (vendor READ 0xA1) and the paper byte (0x08).
    ASSERT_EQ(SimScannerControl(0, "button start 12"), 0);
    Result r = Exec(Read10(0xA1, 0x0A0D, 8), 1, {}, 8);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.data, (std::vector<uint8_t>{0x81, 3, 0, 0, 0, 0, 12, 0}));
    EXPECT_EQ(Exec({0x08, 0, 0, 0, 1, 0}, 1, {}, 1).data[0], 1);
    ASSERT_EQ(SimScannerControl(0, "empty"), 0);
    EXPECT_EQ(Exec({0x08, 0, 0, 0, 1, 0}, 1, {}, 1).data[0], 0);
    EXPECT_EQ(SimScannerControl(0, "button start 16"), 4);
    EXPECT_EQ(SimScannerControl(0, "button none"), 0);
    EXPECT_EQ(Exec(Read10(0xA1, 0x0A0D, 8), 1, {}, 8).data[0], 0);
}

TEST(SimScannerCommands, CommandsTheDriverDoesNotSendAreRefused) {
    // table: CDB -> expected ASC
    const struct { std::vector<uint8_t> cdb; uint8_t asc; } rows[] = {
        {{0x0A, 0, 0, 0, 0, 0}, 0x20},              // WRITE(6)
        {{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20},  // READ CAPACITY
        {{0x00, 0x20, 0, 0, 0, 0}, 0x25},           // logical unit 1
        {{0x28, 0, 0x55, 0, 0, 0, 0, 0, 8, 0}, 0x24},  // unknown READ data type
        {{0x31, 5, 0, 0, 0, 0, 0, 0, 0, 0}, 0x24},  // unknown position function
    };
    for (const auto& row : rows) {
        Result r = Exec(row.cdb, row.cdb[0] == 0x28 ? 1 : 0, {}, row.cdb[0] == 0x28 ? 8 : 0);
        ExpectCheck(r, 5, row.asc, 0);
        // REQUEST SENSE returns the same sense once, then no sense.
        Result s = Exec({0x03, 0, 0, 0, 18, 0}, 1, {}, 18);
        ASSERT_EQ(s.transferred, 18u);
        EXPECT_EQ(s.data[2] & 0x0F, 5);
        EXPECT_EQ(s.data[12], row.asc);
        EXPECT_EQ(s.data[7], 10);
        EXPECT_EQ(Exec({0x03, 0, 0, 0, 18, 0}, 1, {}, 18).data[2], 0);
    }
}

TEST(SimScannerCommands, BadArgumentsAreRejectedWithoutTouchingBuffers) {
    uint8_t cdb[6] = {0x12, 0, 0, 0, 96, 0};
    uint8_t status = 0, sense[18];
    uint32_t moved = 99;
    EXPECT_EQ(SimScannerExecute(0, nullptr, 6, 1, nullptr, 0, &moved, sense, 18, &status), 3);
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(SimScannerExecute(0, cdb, 4, 1, nullptr, 0, &moved, sense, 18, &status), 3);
    EXPECT_EQ(SimScannerExecute(0, cdb, 6, 1, nullptr, 10, &moved, sense, 18, &status), 3);
    EXPECT_EQ(SimScannerExecute(0, cdb, 6, 7, nullptr, 0, &moved, sense, 18, &status), 3);
    EXPECT_EQ(SimScannerExecute(0, cdb, 6, 1, nullptr, 0, &moved, sense, 10, &status), 3);
    EXPECT_EQ(SimScannerExecute(0, cdb, 6, 1, nullptr, 0, &moved, sense, 18, nullptr), 3);
    EXPECT_EQ(SimScannerExecute(5, cdb, 6, 1, nullptr, 0, &moved, sense, 18, &status), 1);
    // A parameter length beyond the caller's data: the device never reads past it.
    std::vector<uint8_t> page(6, 0);
    uint8_t select[6] = {0x15, 0x10, 0, 0, 12, 0};
    EXPECT_EQ(SimScannerExecute(0, select, 6, 2, page.data(), 6, &moved, sense, 18, &status), 3);
    // An in-command given data-out direction.
    uint8_t buf[96];
    EXPECT_EQ(SimScannerExecute(0, cdb, 6, 2, buf, 96, &moved, sense, 18, &status), 3);
}

TEST(SimScannerCommands, ModeSelectThenModeSense) {
    std::vector<uint8_t> list = {0, 0, 0, 0, 0x34, 6, 0x2A, 0, 0, 0, 0, 0};
    EXPECT_EQ(Exec({0x15, 0x10, 0, 0, 12, 0}, 2, list).status, 0);
    Result r = Exec({0x1A, 0x08, 0x34, 0, 12, 0}, 1, {}, 12);
    ASSERT_EQ(r.transferred, 12u);
    EXPECT_EQ(r.data, (std::vector<uint8_t>{11, 0, 0, 0, 0x34, 6, 0x2A, 0, 0, 0, 0, 0}));
    // A page with a wrong length, an unknown page, and a select without page format.
    std::vector<uint8_t> bad = list;
    bad[5] = 7;
    ExpectCheck(Exec({0x15, 0x10, 0, 0, 12, 0}, 2, bad), 5, 0x26, 0);
    bad = list;
    bad[4] = 0x30;
    ExpectCheck(Exec({0x15, 0x10, 0, 0, 12, 0}, 2, bad), 5, 0x26, 0);
    ExpectCheck(Exec({0x15, 0x00, 0, 0, 12, 0}, 2, list), 5, 0x24, 0);
    // Page 0x2B has 22 bytes.
    std::vector<uint8_t> p2b(22, 0);
    p2b[4] = 0x2B, p2b[5] = 16, p2b[8] = 0xC0;
    EXPECT_EQ(Exec({0x15, 0x10, 0, 0, 22, 0}, 2, p2b).status, 0);
}

class SimScannerScan : public ::testing::Test {
protected:
    // 100 dpi grey window of 2 x 3 inches: 200 pixels, 300 lines.
    void SetUp() override {
        ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
        ASSERT_EQ(SetWindow(WindowData(0x80, 100, 2400, 3600, 2, 8)).status, 0);
    }
    static constexpr uint32_t kBytes = 200 * 300;

    std::vector<uint8_t> ReadSide(uint8_t id, uint32_t chunk) {
        std::vector<uint8_t> image;
        for (;;) {
            Result r = Exec(Read10(0, id, chunk), 1, {}, chunk);
            EXPECT_EQ(r.rc, 0);
            image.insert(image.end(), r.data.begin(), r.data.end());
            if (r.status == 0) continue;
            // The side ends with a short read: no sense key, EOM and ILI, residue in the information field.
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.sense[0], 0xF0);
            EXPECT_EQ(r.sense[2], 0x60);
            EXPECT_EQ(Be32(r.sense + 3), chunk - r.transferred);
            EXPECT_EQ(r.sense[12], 0);
            EXPECT_EQ(r.sense[13], 0);
            return image;
        }
    }
};

TEST_F(SimScannerScan, DuplexSheetReadsBothSidesToTheirEnd) {
    ASSERT_EQ(Scan({0x00, 0x80}).status, 0);
    Result info = Exec(Read10(0x80, 0x00, 32), 1, {}, 32);
    ASSERT_EQ(info.transferred, 32u);
    const struct { int at; uint32_t value; } rows[] = {{0, 200}, {4, 300}, {8, 200}, {12, 0}, {22, 200}, {26, 0}};
    for (auto row : rows) EXPECT_EQ(Be32(info.data.data() + row.at), row.value) << row.at;
    std::vector<uint8_t> front = ReadSide(0x00, 7000);
    ASSERT_EQ(front.size(), kBytes);
    EXPECT_EQ(front[0], 16);                  // the corner: the black backing around the sheet
    EXPECT_EQ(front[20 * 200 + 20], 255);     // the sheet outside the frame: white
    EXPECT_EQ(front[27 * 200 + 100], 0);      // top frame line (1/4 inch = 25 lines at 100 dpi)
    EXPECT_EQ(front[150 * 200 + 25], 0);      // left frame column
    EXPECT_EQ(front[150 * 200 + 40], 255);
    std::vector<uint8_t> back = ReadSide(0x80, 65536);
    ASSERT_EQ(back.size(), kBytes);
    EXPECT_NE(front, back);                   // the back carries its own mark
    // After the end: nothing more, residue = the whole request.
    Result more = Exec(Read10(0, 0x00, 100), 1, {}, 100);
    EXPECT_EQ(more.transferred, 0u);
    EXPECT_EQ(Be32(more.sense + 3), 100u);
    Result after = Exec(Read10(0x80, 0x00, 16), 1, {}, 16);
    EXPECT_EQ(Be32(after.data.data() + 12), 300u);
}

TEST_F(SimScannerScan, ColourAndLineArtFormats) {
    // A colour window may give its depth per pixel (24) or per sample (8).
    for (uint8_t depth : {24, 8}) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 5, depth)).status, 0);
        ASSERT_EQ(Scan({0x00}).status, 0);
        EXPECT_EQ(ReadSide(0x00, 1 << 19).size(), 3u * kBytes);
    }
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 0, 1)).status, 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    std::vector<uint8_t> bits = ReadSide(0x00, 4096);
    ASSERT_EQ(bits.size(), 25u * 300);
    EXPECT_EQ(bits[0], 0xFF);                 // the backing (1/8 inch, 12 lines): black
    EXPECT_EQ(bits[20 * 25 + 2], 0x00);       // the sheet outside the frame: white
    EXPECT_EQ(bits[27 * 25 + 10], 0xFF);      // frame line: black bits
    // Windows the device does not take.
    ExpectCheck(SetWindow(WindowData(0x00, 100, 2400, 3600, 5, 1)), 5, 0x26, 0);
    ExpectCheck(SetWindow(WindowData(0x00, 20, 2400, 3600, 2, 8)), 5, 0x26, 0);
    ExpectCheck(SetWindow(WindowData(0x00, 100, 2400 * 30, 3600, 2, 8)), 5, 0x26, 0);
}

TEST_F(SimScannerScan, HopperEmptiesAndConditionsAreReported) {
    ASSERT_EQ(SimScannerControl(0, "pages generated 1"), 0);
    EXPECT_EQ(Scan({0x00}).status, 0);
    ExpectCheck(Scan({0x00}), 3, 0x80, 0x03);
    Result hw = Exec({0xC2, 0, 0, 0, 0, 0, 0, 0, 10, 0}, 1, {}, 10);
    ASSERT_EQ(hw.transferred, 10u);
    EXPECT_EQ(hw.data[3], 0x80);
    ASSERT_EQ(SimScannerControl(0, "pages generated 5"), 0);
    // table: control command -> sense ASCQ at the next SCAN, and whether it stays
    const struct { const char* command; uint8_t ascq; bool stays; } rows[] = {
        {"jam", 0x01, false}, {"doublefeed", 0x07, false}, {"cover", 0x02, true}};
    for (const auto& row : rows) {
        ASSERT_EQ(SimScannerControl(0, row.command), 0);
        ExpectCheck(Scan({0x00}), 3, 0x80, row.ascq);
        Result next = Scan({0x00});
        EXPECT_EQ(next.status, row.stays ? 2 : 0) << row.command;
    }
    ExpectCheck(Exec({0, 0, 0, 0, 0, 0}), 3, 0x80, 0x02);  // cover open: not ready to scan
    ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    // A jam raised while a sheet is being read stops the read.
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    EXPECT_EQ(Exec(Read10(0, 0, 1000), 1, {}, 1000).status, 0);
    ASSERT_EQ(SimScannerControl(0, "jam"), 0);
    ExpectCheck(Exec(Read10(0, 0, 1000), 1, {}, 1000), 3, 0x80, 0x01);
    ExpectCheck(Exec(Read10(0, 0, 1000), 1, {}, 1000), 5, 0x2C, 0);  // the sheet is gone
    // Unknown and malformed control commands.
    for (const char* bad : {"explode", "busy", "busy x", "pages generated", "pages folder ../x", "jam now"})
        EXPECT_NE(SimScannerControl(0, bad), 0) << bad;
}

// Each open fills the hopper again with the device's Pages sheets (10 by
// default), as an operator loads a test device; a hopper that a control
// command loaded stays as that command left it, over opens, until "reset".
TEST_F(SimScannerScan, EachOpenRefillsTheHopperUnlessACommandLoadedIt) {
    auto feeds = [](int sheets) {
        for (int i = 0; i < sheets; ++i)
            if (Scan({0x00}).status != 0) return false;
        const Result empty = Scan({0x00});
        return empty.status == 2 && empty.asc() == 0x80 && empty.ascq() == 0x03;
    };
    ASSERT_EQ(SimScannerOpen(0), 0);
    EXPECT_TRUE(feeds(10));
    ASSERT_EQ(SimScannerOpen(0), 0);
    EXPECT_TRUE(feeds(10));
    // Loaded by a command: kept over opens, also when empty.
    ASSERT_EQ(SimScannerControl(0, "pages generated 2"), 0);
    ASSERT_EQ(SimScannerOpen(0), 0);
    EXPECT_TRUE(feeds(2));
    ASSERT_EQ(SimScannerOpen(0), 0);
    EXPECT_TRUE(feeds(0));
    ASSERT_EQ(SimScannerControl(0, "empty"), 0);
    ASSERT_EQ(SimScannerOpen(0), 0);
    EXPECT_TRUE(feeds(0));
    // "reset" gives the hopper back to the opens.
    ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
    ASSERT_EQ(SimScannerControl(0, "pages generated 1"), 0);
    ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
    EXPECT_TRUE(feeds(10));
    ASSERT_EQ(SimScannerOpen(0), 0);
    EXPECT_TRUE(feeds(10));
    EXPECT_EQ(SimScannerOpen(7), 1);
}

// "doublefeedat N": sheet N from now is read whole, both sides, and only
// then does the hardware status tell of the double feed ('U', byte 6 bit 0),
// until the next sheet is fed.
TEST_F(SimScannerScan, DoubleFeedAtASheetIsReadWholeThenReported) {
    ASSERT_EQ(SimScannerControl(0, "pages generated 4"), 0);
    ASSERT_EQ(SimScannerControl(0, "doublefeedat 2"), 0);
    auto status = [this] {
        Result hw = Exec({0xC2, 0, 0, 0, 0, 0, 0, 0, 10, 0}, 1, {}, 10);
        EXPECT_EQ(hw.transferred, 10u);
        return std::pair<uint8_t, uint8_t>(hw.data[6], hw.data[7]);
    };
    const std::pair<uint8_t, uint8_t> clear{0, 0}, doubleFeed{0x01, 'U'};
    // table: sheet -> hardware status after both sides are read
    const std::pair<uint8_t, uint8_t> rows[] = {clear, doubleFeed, clear};
    for (const auto& expected : rows) {
        ASSERT_EQ(Scan({0x00, 0x80}).status, 0);
        EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
        EXPECT_EQ(ReadSide(0x80, 65536).size(), kBytes);
        EXPECT_EQ(status(), expected);
    }
    // "reset" drops a pending one; bad counts are refused.
    ASSERT_EQ(SimScannerControl(0, "doublefeedat 1"), 0);
    ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    EXPECT_EQ(status(), clear);
    for (const char* bad : {"doublefeedat", "doublefeedat 0", "doublefeedat -1", "doublefeedat 2 x"})
        EXPECT_EQ(SimScannerControl(0, bad), 4) << bad;
}

// "separatorat N": loading sheet N from now answers a job-separation sheet
// (0x80/0x04) once; an unload then takes it out unread, so the next sheet
// fed is the one after it; a scan instead reads it as any sheet.
TEST_F(SimScannerScan, SeparatorSheetIsReportedAtItsLoad) {
    auto load = [] { return Exec({0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}); };
    auto unload = [] { return Exec({0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0}); };
    for (const bool ejected : {true, false}) {
        SCOPED_TRACE(ejected ? "unloaded" : "scanned");
        ASSERT_EQ(SimScannerControl(0, "pages generated 3"), 0);
        ASSERT_EQ(SimScannerControl(0, "separatorat 2"), 0);
        ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
        ASSERT_EQ(load().status, 0);
        ASSERT_EQ(Scan({0x00}).status, 0);
        EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
        ExpectCheck(load(), 0x3, 0x80, 0x04);
        EXPECT_EQ(load().status, 0);  // told once
        if (ejected) { EXPECT_EQ(unload().status, 0); }
        // The sheets left: one after an unload, two when the separator is read.
        for (int left = ejected ? 1 : 2; left > 0; --left) {
            ASSERT_EQ(load().status, 0);
            ASSERT_EQ(Scan({0x00}).status, 0);
            EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
        }
        ExpectCheck(load(), 0x3, 0x80, 0x03);
    }
    for (const char* bad : {"separatorat", "separatorat 0", "separatorat 256", "separatorat 1 x"})
        EXPECT_EQ(SimScannerControl(0, bad), 4) << bad;
}

// "readfail N": sheet N from now is fed, and its first image READ fails
// with a hardware error (0x44/0x00) that ends the sheet; the sheets before
// and after it read whole.
TEST_F(SimScannerScan, ReadFaultAtASheetFailsItsFirstImageRead) {
    ASSERT_EQ(SimScannerControl(0, "pages generated 4"), 0);
    ASSERT_EQ(SimScannerControl(0, "readfail 2"), 0);
    // table: sheet -> whether its READ fails
    for (const bool fails : {false, true, false}) {
        SCOPED_TRACE(fails);
        ASSERT_EQ(Scan({0x00}).status, 0);
        if (fails) {
            ExpectCheck(Exec(Read10(0, 0, 1000), 1, {}, 1000), 4, 0x44, 0x00);
            ExpectCheck(Exec(Read10(0, 0, 1000), 1, {}, 1000), 5, 0x2C, 0x00);
        } else {
            EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
        }
    }
    for (const char* bad : {"readfail", "readfail 0", "readfail 256", "readfail 2 x"})
        EXPECT_EQ(SimScannerControl(0, bad), 4) << bad;
}

// "backlength N": the back side of every sheet fed from now delivers only
// its first N lines (the front stays whole); "backlength 0" gives the whole
// back again.
TEST_F(SimScannerScan, BackLengthCutsEverySheetsBackSide) {
    ASSERT_EQ(SimScannerControl(0, "pages generated 3"), 0);
    ASSERT_EQ(SimScannerControl(0, "backlength 100"), 0);
    const size_t line = kBytes / 300;
    // table: sheet -> bytes of its back side
    for (const size_t back : {100 * line, 100 * line}) {
        ASSERT_EQ(Scan({0x00, 0x80}).status, 0);
        EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
        EXPECT_EQ(ReadSide(0x80, 65536).size(), back);
    }
    ASSERT_EQ(SimScannerControl(0, "backlength 0"), 0);
    ASSERT_EQ(Scan({0x00, 0x80}).status, 0);
    EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
    EXPECT_EQ(ReadSide(0x80, 65536).size(), kBytes);
    for (const char* bad : {"backlength", "backlength -1", "backlength 2 x"})
        EXPECT_EQ(SimScannerControl(0, bad), 4) << bad;
}

// "at N WORD": the Nth SCAN command from now raises WORD before it runs;
// the sheets before it are fed as usual.
TEST_F(SimScannerScan, ConditionRaisedAtASheet) {
    // table: word -> sense ASCQ of sheet 2's SCAN (0: the device is gone)
    const struct { const char* word; uint8_t ascq; } rows[] = {
        {"jam", 0x01}, {"doublefeed", 0x07}, {"cover", 0x02}, {"empty", 0x03}, {"disconnect", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        ASSERT_EQ(SimScannerControl(0, "reset"), 0);
        ASSERT_EQ(SimScannerControl(0, "pages generated 4"), 0);
        ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 2, 8)).status, 0);
        ASSERT_EQ(SimScannerControl(0, (std::string("at 2 ") + row.word).c_str()), 0);
        EXPECT_EQ(Scan({0x00}).status, 0);
        EXPECT_EQ(ReadSide(0x00, 65536).size(), kBytes);
        if (row.ascq == 0) {
            EXPECT_EQ(Scan({0x00}).rc, 2);
            ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
        } else {
            ExpectCheck(Scan({0x00}), 3, 0x80, row.ascq);
        }
    }
    for (const char* bad : {"at", "at 0 jam", "at 2", "at 2 explode", "at 2 jam now"})
        EXPECT_EQ(SimScannerControl(0, bad), 4) << bad;
}

TEST_F(SimScannerScan, BusyThenReadyAndDisconnectMidSequence) {
    ASSERT_EQ(SimScannerControl(0, "busy 2"), 0);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 8);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 8);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    EXPECT_EQ(Exec(Read10(0, 0, 1000), 1, {}, 1000).transferred, 1000u);
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    EXPECT_EQ(Exec(Read10(0, 0, 1000), 1, {}, 1000).rc, 2);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).rc, 2);
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
    Result r = Exec(Read10(0, 0, 1000), 1, {}, 1000);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.transferred, 1000u);
}

TEST_F(SimScannerScan, PagesFromAFolder) {
    std::string folder = plat::test::MakeTempDir("pages");
    std::string pgm = "P5\n4 2\n255\n";
    pgm += std::string("\x00\x00\xff\xff\x00\x00\xff\xff", 8);
    ASSERT_TRUE(plat::test::WriteFile(folder + "/a.pgm", pgm));
    ASSERT_TRUE(plat::test::WriteFile(folder + "/b.txt", "not a page"));
    ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    std::vector<uint8_t> img = ReadSide(0x00, 1 << 16);
    ASSERT_EQ(img.size(), kBytes);
    EXPECT_EQ(img[0], 0);      // left half of the picture is black
    EXPECT_EQ(img[199], 255);  // right half white
    ExpectCheck(Scan({0x00}), 3, 0x80, 0x03);  // one file: one sheet
    EXPECT_NE(SimScannerControl(0, "pages folder /no/such/folder"), 0);
}

// A BMP of 2 x 2 pixels: the top-left one black, the others white, in the
// given depth (8: palette of white and black), stored bottom up or top down.
std::string TwoByTwoBmp(int bpp, bool topDown) {
    const uint32_t rowBytes = ((2 * bpp + 31) / 32) * 4, colours = bpp == 8 ? 2 : 0;
    const uint32_t offset = 54 + colours * 4;
    std::string b(offset + rowBytes * 2, '\0');
    auto put32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, 2);
    put32(22, topDown ? static_cast<uint32_t>(-2) : 2u);
    b[26] = 1, b[28] = static_cast<char>(bpp);
    put32(46, colours);
    if (bpp == 8) put32(54, 0x00FFFFFF), put32(58, 0);  // 0 white, 1 black
    for (int y = 0; y < 2; ++y) {
        const int stored = topDown ? y : 1 - y;
        for (int x = 0; x < 2; ++x) {
            const bool black = x == 0 && y == 0;
            char* px = &b[offset + stored * rowBytes + x * (bpp / 8)];
            if (bpp == 8) px[0] = black ? 1 : 0;
            else std::memset(px, black ? 0 : 0xFF, 3);
        }
    }
    return b;
}

// Pictures of every form the folder takes are read in their own form: the
// top-left quarter black, the rest white, whatever the depth and the row
// order of the file.
TEST_F(SimScannerScan, PicturesOfEveryFormReadTheSame) {
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"a.pbm", std::string("P4\n10 2\n") + std::string("\xF8\x00\x00\x00", 4)},  // 5 of 10 black: bits
        {"b.pgm", std::string("P5\n2 2\n15\n") + std::string("\x00\x0F\x0F\x0F", 4)},
        {"c.ppm", std::string("P6\n2 2\n255\n") + std::string(3, '\0') + std::string(9, '\xFF')},
        {"d.bmp", TwoByTwoBmp(24, false)},
        {"e.bmp", TwoByTwoBmp(32, true)},
        {"f.bmp", TwoByTwoBmp(8, false)},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        const std::string folder = plat::test::MakeTempDir("forms");
        ASSERT_TRUE(plat::test::WriteFile(folder + "/" + f.name, f.bytes));
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
        ASSERT_EQ(Scan({0x00}).status, 0);
        const std::vector<uint8_t> img = ReadSide(0x00, 1 << 16);
        ASSERT_EQ(img.size(), kBytes);
        EXPECT_EQ(img[0], 0);
        EXPECT_EQ(img[99], 0);
        EXPECT_EQ(img[100], 255);
        EXPECT_EQ(img[199], 255);
        EXPECT_EQ(img[149 * 200], 0);
        EXPECT_EQ(img[150 * 200], 255);
        EXPECT_EQ(img[299 * 200 + 199], 255);
    }
}

// A picture is never expanded to a page of its own: a 30000 x 30000 1-bit
// picture (112 MB) is read as a sheet within little more than its file's
// bytes, where a colour copy of it took 2.7 GB. A picture file past the
// limit is refused as an unreadable sheet, without being read.
TEST_F(SimScannerScan, AHugePictureCostsItsFileAndNoMore) {
    const std::string folder = plat::test::MakeTempDir("huge");
    {
        std::ofstream out(folder + "/a.pbm", std::ios::binary);
        out << "P4\n30000 30000\n";
        const std::string row(3750, '\0');
        std::string black = row;
        std::memset(black.data(), 0xFF, 1875);  // the left half black
        for (int y = 0; y < 30000; ++y) out << (y < 15000 ? black : row);
    }
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    const std::vector<uint8_t> img = ReadSide(0x00, 1 << 16);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(img.size(), kBytes);
    EXPECT_EQ(img[0], 0);
    EXPECT_EQ(img[199], 255);
    EXPECT_EQ(img[299 * 200], 255);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 700L * 1024);  // kilobytes
    std::filesystem::remove(folder + "/a.pbm");
    // A file over the limit (sparse: it takes no disk).
    const std::string big = folder + "/b.pgm";
    {
        std::ofstream(big) << "P5\n1 1\n255\n";
    }
    std::filesystem::resize_file(big, simscanner::kMaxPictureFileBytes + 1);
    ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
    ExpectCheck(Scan({0x00}), 3, 0x80, 0x00);
}

TEST(SimScannerDiagnostics, EepromCountersLogAndNames) {
    // Write two bytes at 0x12 (one-byte form), read back, commit.
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,WRT   ", {0x12, 2, 0x80, 0x55})).status, 0);
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,RED   ")).status, 0);
    Result block = ReceiveDiag(240);
    ASSERT_EQ(block.transferred, 240u);
    EXPECT_EQ(block.data[18], 0x80);
    EXPECT_EQ(block.data[19], 0x55);
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2P,WRT   ")).status, 0);
    // One byte with its pad byte; the working memory changes, the committed
    // copy only at the next commit.
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,WRT   ", {0x12, 1, 0x7F, 0x00})).status, 0);
    uint8_t working = 0, committed = 0;
    ASSERT_EQ(SimScannerGetMemory(0, 0, 0x12, &working, 1), 0);
    ASSERT_EQ(SimScannerGetMemory(0, 1, 0x12, &committed, 1), 0);
    EXPECT_EQ(working, 0x7F);
    EXPECT_EQ(committed, 0x80);
    EXPECT_EQ(SimScannerGetMemory(0, 2, 255, &working, 2), 3);  // past the memory's end
    // The control commands write the working memories.
    ASSERT_EQ(SimScannerControl(0, "eeprom 1023 165"), 0);
    ASSERT_EQ(SimScannerControl(0, "h3t 18 128"), 0);
    EXPECT_EQ(SimScannerControl(0, "h3t 256 1"), 4);  // refused
    EXPECT_EQ(SimScannerControl(0, "eeprom 3 256"), 4);
    ASSERT_EQ(SimScannerGetMemory(0, 0, 1023, &working, 1), 0);
    EXPECT_EQ(working, 165);
    ASSERT_EQ(SimScannerGetMemory(0, 2, 18, &working, 1), 0);
    EXPECT_EQ(working, 128);
    // A write set to fail changes nothing and answers a hardware error, in
    // either form; a read still succeeds, and the write after it works.
    ASSERT_EQ(SimScannerControl(0, "eepromwritefail 2"), 0);
    ExpectCheck(SendDiag(Diag("DEBUG,E2T,WRT   ", {0x12, 1, 0x01, 0x00})), 4, 0x44, 0);
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,RED   ")).status, 0);
    ExpectCheck(SendDiag(Diag("DEBUG,E2T,WRT  W", {0x00, 0x12, 0x00, 0x01, 0x02})), 4, 0x44, 0);
    ASSERT_EQ(SimScannerGetMemory(0, 0, 0x12, &working, 1), 0);
    EXPECT_EQ(working, 0x7F);
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,WRT   ", {0x12, 1, 0x03, 0x00})).status, 0);
    ASSERT_EQ(SimScannerGetMemory(0, 0, 0x12, &working, 1), 0);
    EXPECT_EQ(working, 0x03);
    EXPECT_EQ(SimScannerControl(0, "eepromwritefail -1"), 4);
    // 16-bit form at 0x00D2.
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,WRT  W", {0x00, 0xD2, 0x00, 0x01, 0x02})).status, 0);
    EXPECT_EQ(SendDiag(Diag("DEBUG,E2T,RED  W")).status, 0);
    EXPECT_EQ(ReceiveDiag(1024).data[0xD2], 0x02);
    // Writes that leave the memory or whose count does not match.
    ExpectCheck(SendDiag(Diag("DEBUG,E2T,WRT   ", {0xFF, 2, 0, 0})), 5, 0x26, 0);
    ExpectCheck(SendDiag(Diag("DEBUG,E2T,WRT   ", {0x10, 3, 0})), 5, 0x26, 0);
    ExpectCheck(SendDiag(Diag("DEBUG,E2T,WRT  W", {0x03, 0xFF, 0x00, 0x02, 0, 0})), 5, 0x26, 0);
    ExpectCheck(SendDiag(Diag("NO SUCH COMMAND ")), 5, 0x26, 0);
    ExpectCheck(SendDiag(Diag("SHORT")), 5, 0x26, 0);
    // A fed sheet counts.
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 1200, 1200, 2, 8)).status, 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    EXPECT_EQ(SendDiag(Diag("READ COUNT      ")).status, 0);
    Result count = ReceiveDiag(64);
    ASSERT_EQ(count.transferred, 64u);
    EXPECT_EQ(Be32(count.data.data()), 1u);
    EXPECT_EQ((count.data[8] << 8) | count.data[9], 1);
    // Device log: length, then the data at an offset.
    EXPECT_EQ(SendDiag(Diag("GET DEV LOG LEN ", {1})).status, 0);
    Result len = ReceiveDiag(4);
    uint16_t logLength = static_cast<uint16_t>((len.data[0] << 8) | len.data[1]);
    ASSERT_GT(logLength, 16);
    EXPECT_EQ(SendDiag(Diag("GET DEV LOG DAT ", {1, 0, 16, 0, 0})).status, 0);
    Result part = ReceiveDiag(16);
    EXPECT_EQ(std::string(part.data.begin(), part.data.end()), "Simulated scanne");
    ExpectCheck(SendDiag(Diag("GET DEV LOG DAT ", {1, 0, 16, uint8_t(logLength >> 8), uint8_t(logLength)})), 5, 0x26, 0);
    // Firmware version and pixel size.
    EXPECT_EQ(SendDiag(Diag("GET FIRMVERSION ")).status, 0);
    Result version = ReceiveDiag(24);
    ASSERT_EQ(version.transferred, 24u);
    EXPECT_EQ(std::string(version.data.begin(), version.data.begin() + 4), "0D01");
    EXPECT_EQ(SendDiag(Diag("GET PIXEL SIZE  ", {0x01, 0x00, 0x00, 0x80, 0, 0})).status, 0);
    Result px = ReceiveDiag(20);
    ASSERT_EQ(px.transferred, 20u);
    EXPECT_EQ(Be32(px.data.data() + 4), 256u);
    EXPECT_EQ(Be32(px.data.data() + 8), 128u);
    EXPECT_EQ(SendDiag(Diag("SW PANEL DISABLE", {0xFF, 0x34, 0x12})).status, 0);
    EXPECT_EQ(SendDiag(Diag("SW PANEL DISABLE", {0})).status, 0);
}

TEST(SimScannerEscape, StillImageAndWiaRequests) {
#pragma pack(push, 1)
    struct Sti {
        uint32_t size, kind;
        uint16_t cdbLength;
        uint32_t dataLength;
        void* data;
        uint8_t* result;
        uint8_t cdb[10];
    };
#pragma pack(pop)
    uint8_t data[36] = {}, result[26] = {};
    Sti req{sizeof(Sti), 2, 6, 36, data, result, {0x12, 0, 0, 0, 36, 0}};
    uint32_t used = 0;
    ASSERT_EQ(SimScannerEscape(0, 1, &req, sizeof req, data, sizeof data, &used), 0);
    EXPECT_EQ(used, 36u);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data) + 8, 7), "Korvane");
    // A refused command: request status 4, sense in bytes 8-25.
    Sti bad{sizeof(Sti), 2, 6, 0, nullptr, result, {0x0A, 0, 0, 0, 0, 0}};
    ASSERT_EQ(SimScannerEscape(0, 0, &bad, sizeof bad, nullptr, 0, &used), 0);
    EXPECT_EQ(result[0], 4);
    EXPECT_EQ(result[4], 2);
    EXPECT_EQ(result[8 + 2] & 0x0F, 5);
    EXPECT_EQ(result[8 + 12], 0x20);

    // WIA form: 40-byte header, result block then data in the out-data.
    uint8_t wia[40] = {};
    uint32_t v = 40;
    std::memcpy(wia, &v, 4);
    v = 0x80000002u;
    std::memcpy(wia + 4, &v, 4);
    wia[8] = 6;
    v = 96;
    std::memcpy(wia + 10, &v, 4);
    uint8_t cdb[6] = {0x12, 0, 0, 0, 96, 0};
    std::memcpy(wia + 22, cdb, 6);
    std::vector<uint8_t> out(26 + 96);
    ASSERT_EQ(SimScannerEscape(0, 4, wia, sizeof wia, out.data(), static_cast<uint32_t>(out.size()), &used), 0);
    EXPECT_EQ(used, 26u + 96u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[26], 0x06);
    // Out-data too small for the data asked: refused before the device is reached.
    EXPECT_NE(SimScannerEscape(0, 4, wia, sizeof wia, out.data(), 60, &used), 0);

    // Vendor escape kind 5 (16 bytes) and a malformed one.
    uint32_t k5[4] = {16, 5, 1, 0};
    EXPECT_EQ(SimScannerEscape(0, 0, k5, sizeof k5, nullptr, 0, &used), 0);
    uint32_t k5bad[4] = {12, 5, 1, 0};
    EXPECT_NE(SimScannerEscape(0, 0, k5bad, sizeof k5bad, nullptr, 0, &used), 0);
    // Disconnected: a Win32 error, and raw I/O is not offered.
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    EXPECT_EQ(SimScannerEscape(0, 1, &req, sizeof req, data, sizeof data, &used), 1167);
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
    uint32_t n = 0;
    EXPECT_EQ(SimScannerRawWrite(0, data, 4, &n), 50);
    EXPECT_EQ(SimScannerRawRead(0, data, 4, &n), 50);
}

// Child: raises a condition, or writes the EEPROM and commits it.
KORVANE_CHILD_ROLE(raise) {
    if (args.empty()) return 2;
    return SimScannerControl(0, args[0].c_str()) == 0 ? 0 : 3;
}

// Child: sends TEST UNIT READY and exits with the SCSI status.
KORVANE_CHILD_ROLE(tur) {
    uint8_t cdb[6] = {}, status = 0xFF, sense[18];
    uint32_t moved = 0;
    if (SimScannerExecute(0, cdb, 6, 0, nullptr, 0, &moved, sense, 18, &status) != 0) return 255;
    return status;
}

int RunChild(const std::vector<std::string>& args, const char* role = "raise") {
    std::string cmd = plat::test::ChildCommandLine(role, args);
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    if (!plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    plat::WaitForSingleObject(pi.hProcess, 30000);
    plat::DWORD code = 0;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

TEST(SimScannerProcesses, ConditionRaisedInAnotherProcessIsMetHere) {
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 1200, 1200, 2, 8)).status, 0);
    ASSERT_EQ(RunChild({"jam"}), 0);
    ExpectCheck(Scan({0x00}), 3, 0x80, 0x01);
    EXPECT_EQ(Scan({0x00}).status, 0);
    ASSERT_EQ(RunChild({"busy 1"}), 0);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 8);
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    // A reservation held here keeps the child's commands out.
    EXPECT_EQ(Exec({0x16, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(RunChild({}, "tur"), 0x18);
    EXPECT_EQ(Exec({0x17, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(RunChild({}, "tur"), 0);
}

TEST(SimScannerProcesses, ControlFileRaisesConditionsForTheCommandLine) {
    ASSERT_EQ(SimScannerDeviceCount(), 1);
    std::string ini = plat::JoinPath(plat::StateFolder("simscanner"), "control.ini");
    ASSERT_TRUE(plat::test::WriteFile(ini, "[Device0]\nCommands=busy 1; cover\n"));
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 8);
    ExpectCheck(Exec({0, 0, 0, 0, 0, 0}), 3, 0x80, 0x02);
    EXPECT_EQ(plat::test::ReadFile(ini).find("busy"), std::string::npos);  // applied once
}

// A sheet count the device state cannot hold is refused with a line in the
// event log; the device keeps its state, so a raised jam still happens.
TEST(SimScannerProcesses, PagesOutOfRangeAreRefusedAndConditionsKept) {
    const std::string folder = plat::StateFolder("simscanner");
    ASSERT_TRUE(plat::CreateDirectories(folder));
    for (const char* pages : {"-1", "2000000", "ten"}) {
        SCOPED_TRACE(pages);
        const size_t logged = plat::ReadEventLog().size();
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                          std::string("[Devices]\nCount=1\n[Device0]\nPages=") + pages + "\n"));
        ASSERT_EQ(SimScannerDeviceCount(), 1);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "control.ini"), "[Device0]\nCommands=jam\n"));
        ASSERT_EQ(SetWindow(WindowData(0x00, 100, 1200, 1200, 2, 8)).status, 0);
        ExpectCheck(Scan({0x00}), 3, 0x80, 0x01);
        EXPECT_EQ(Scan({0x00}).status, 0);  // the default hopper feeds
        const std::vector<plat::EventLogRecord> log = plat::ReadEventLog();
        ASSERT_EQ(log.size(), logged + 1);
        ASSERT_EQ(log.back().strings.size(), 1u);
        EXPECT_NE(log.back().strings[0].find(std::string("Pages=") + pages), std::string::npos)
            << log.back().strings[0];
    }
}

}  // namespace

namespace {

std::vector<SimScannerLoggedCommand> CommandLog(int clear) {
    std::vector<SimScannerLoggedCommand> log(64);
    uint32_t count = 0;
    EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), static_cast<uint32_t>(log.size()), &count, clear), 0);
    log.resize(count);
    return log;
}

// The device logs every command as it arrived, with the status of its reply
// and the bytes it moved; the log can be emptied.
TEST_F(SimScannerScan, CommandLogKeepsTheCommandsAsReceived) {
    CommandLog(1);
    ASSERT_EQ(Scan({0x00}).status, 0);
    Exec(Read10(0, 0x00, 1000), 1, {}, 1000);
    Exec(Read10(0, 0x81, 10), 1, {}, 10);  // no such window
    const std::vector<SimScannerLoggedCommand> log = CommandLog(1);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].cdb[0], 0x1B);
    EXPECT_EQ(log[0].cdbLength, 6);
    const std::vector<uint8_t> read = Read10(0, 0x00, 1000);
    EXPECT_EQ(std::vector<uint8_t>(log[1].cdb, log[1].cdb + 10), read);
    EXPECT_EQ(log[1].status, 0);
    EXPECT_EQ(log[1].transferred, 1000u);
    EXPECT_EQ(log[2].cdb[5], 0x81);
    EXPECT_EQ(log[2].status, 2);
    EXPECT_TRUE(CommandLog(0).empty());
    uint32_t count = 7;
    EXPECT_EQ(SimScannerGetCommandLog(0, nullptr, 1, &count, 0), 3);
    EXPECT_EQ(SimScannerGetCommandLog(0, nullptr, 0, nullptr, 0), 3);
}

// "notready N": the next N image READs of a back window answer that the
// data is not there yet (medium error 80/13, nothing moved); the front is
// read as ever and the back's data follows afterwards.
TEST_F(SimScannerScan, BackSideNotReadyYet) {
    ASSERT_EQ(SimScannerControl(0, "notready 2"), 0);
    EXPECT_EQ(SimScannerControl(0, "notready 256"), 4);
    ASSERT_EQ(Scan({0x00, 0x80}).status, 0);
    EXPECT_EQ(Exec(Read10(0, 0x00, 100), 1, {}, 100).transferred, 100u);
    for (int i = 0; i < 2; ++i) {
        const Result r = Exec(Read10(0, 0x80, 100), 1, {}, 100);
        ExpectCheck(r, 3, 0x80, 0x13);
        EXPECT_EQ(r.transferred, 0u);
    }
    EXPECT_EQ(ReadSide(0x80, 65536).size(), kBytes);
}

// "readdelay MS": a slow device takes that long over each image READ; 0
// makes it fast again.
TEST_F(SimScannerScan, SlowDeviceTakesItsTimeOverEachRead) {
    EXPECT_EQ(SimScannerControl(0, "readdelay 2560"), 4);
    ASSERT_EQ(SimScannerControl(0, "readdelay 120"), 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    uint64_t start = plat::GetTickCount64();
    EXPECT_EQ(Exec(Read10(0, 0x00, 100), 1, {}, 100).transferred, 100u);
    EXPECT_GE(plat::GetTickCount64() - start, 120u);
    ASSERT_EQ(SimScannerControl(0, "readdelay 0"), 0);
    start = plat::GetTickCount64();
    EXPECT_EQ(Exec(Read10(0, 0x00, 100), 1, {}, 100).transferred, 100u);
    EXPECT_LT(plat::GetTickCount64() - start, 120u);
}

// A model of the Orbix generation answers the page information with its
// colour fields at bytes 8-14: arrangement 0, colour lines 0 apart, and
// the lines of a JPEG band; the size stays at bytes 0-7.
TEST(SimScannerCommands, OrbixModelAnswersPageInformationInItsForm) {
    const std::string folder = plat::StateFolder("simscanner");
    plat::CreateDirectories(folder);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"), "[Devices]\nCount=1\n[Device0]\nModel=29\n"));
    ASSERT_EQ(SetWindow(WindowData(0x00, 100, 2400, 3600, 5, 24)).status, 0);
    ASSERT_EQ(Scan({0x00}).status, 0);
    Result info = Exec(Read10(0x80, 0x00, 16), 1, {}, 16);
    ASSERT_EQ(info.transferred, 16u);
    EXPECT_EQ(Be32(info.data.data()), 200u);
    EXPECT_EQ(Be32(info.data.data() + 4), 300u);
    const std::vector<uint8_t> colour(info.data.begin() + 8, info.data.end());
    EXPECT_EQ(colour, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 16, 0}));
}

}  // namespace
