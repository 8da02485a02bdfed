// The command blocks, the common command frame, the operation layer and the
// session steps, driven through a scripted transport with a fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/command/ScError.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "vazazu/scanctl/ScannerModelTable.h"

namespace {

using Bytes = std::vector<BYTE>;

// One scripted answer of the device.
struct DeviceAnswer {
    // Good and Check both mean the request reached the device, so ExecScsi returns 1 for them;
    // Busy and Fail make it return 0. The default is Good without data, so an untouched fallback
    // lets a command succeed.
    enum Kind { Good, Check, Busy, Fail } kind = Good;
    Bytes data;        // in-data
    // ExecScsi copies 18 bytes from here without looking at the size, so a Check answer must carry
    // a full block, as Sense() builds it.
    Bytes sense;       // 18 bytes for Check
};

// What the transport saw of one request.
struct Sent {
    // Cut to SRB_CDBLen, so comparing it with an expected CDB checks the command length as well as
    // the bytes.
    Bytes cdb;
    BYTE flags = 0;
    DWORD length = 0;
    // Filled only for requests with direction flag 0x10 (data out); for the other directions it
    // stays empty.
    Bytes out;
    int slot = 0;
};

// Builds fixed-format SCSI sense data. The information field in bytes 3 to 6 is big-endian, so
// info = 6 gives 0, 0, 0, 6. Bit 7 of byte 0 marks that field as valid, which is why the tests
// that report a residue pass 0xF0 and the others 0x70.
Bytes Sense(BYTE byte0, BYTE key, BYTE asc, BYTE ascq, DWORD info = 0) {
    Bytes s(18, 0);
    s[0] = byte0;
    s[2] = key;
    s[3] = static_cast<BYTE>(info >> 24);
    s[4] = static_cast<BYTE>(info >> 16);
    s[5] = static_cast<BYTE>(info >> 8);
    s[6] = static_cast<BYTE>(info);
    s[12] = asc;
    s[13] = ascq;
    return s;
}

DeviceAnswer Good(Bytes data = {}) { return DeviceAnswer{DeviceAnswer::Good, std::move(data), {}}; }
DeviceAnswer Check(Bytes sense) { return DeviceAnswer{DeviceAnswer::Check, {}, std::move(sense)}; }
DeviceAnswer Busy() { return DeviceAnswer{DeviceAnswer::Busy, {}, {}}; }

// A transport that answers from a script and keeps time on a fake clock:
// Sleep advances it, so time-outs pass without waiting.
class FakeTransport : public CASPI {
public:
    // Points the base class at memory inside this object instead of allocated blocks. The slot
    // sizes are limits the tests count on: slot 0 takes 0x8000 bytes, so a send of 0x8001 is
    // refused, and slots 1 and 2 take 4096, so an image read of 8192 is refused.
    FakeTransport() {
        AllocSlots(1, 4);
        requests_[0].block = &srb_;
        sense_ = senseBytes_;
        senseLength_ = 18;
        AllocData(0, 0x8000);
        AllocData(1, 4096);
        AllocData(2, 4096);
    }
    // The base destructor runs after this one, when the members are already gone. The block,
    // buffer and sense pointers refer to those members and not to separate allocations, so they
    // are cleared here before the base class can see them.
    ~FakeTransport() override {
        requests_[0].block = nullptr;
        for (int i = 0; i < dataCount_; ++i) {
            datas_[i].buffer = nullptr;
        }
        sense_ = nullptr;
    }
    BOOL Open(WORD, WORD) override { return 1; }
    BOOL FreeSrbs() override { return 1; }
    WORD GetSupportInfo() override { return supportInfo; }
    WORD StubZero() override { return 0; }
    WORD StubOne() override { return 1; }
    BOOL HasAdapter() override { return 1; }
    // The buffer pointer is taken again after the assign, because a vector that grows may move its
    // memory. The slot must be 0 to 3, the extent of own_.
    BOOL AllocData(int slot, DWORD bytes) override {
        own_[slot].assign(bytes, 0);
        datas_[slot].buffer = own_[slot].data();
        datas_[slot].size = bytes;
        return 1;
    }
    BOOL FreeData(int) override { return 1; }
    // Carries out nothing: it counts the call in resets, which the session test reads to see
    // whether a bus reset was asked for, and clears the last result.
    WORD ExecSrb(const void*) override {
        ++resets;
        lastResult_ = 0;
        return 1;
    }
    void Sleep(WORD ms) override {
        now += ms;
        slept += ms;
    }
    // A zero restarts the timer but keeps the length set earlier, and falls back to the default
    // only when none was ever set. ExecScsi relies on this to restart the timer without losing the
    // length a command chose.
    void StartTimer(DWORD ms) override {
        timerStart_ = now;
        if (ms != 0) timeout_ = ms;
        else if (timeout_ == 0) timeout_ = kDefaultCommandTimeout;
    }
    // The sum is formed unsigned and then read as signed, so an expired timer gives a negative
    // number. With a time-out of 15000 started at 1000, the answer at 16001 is -1.
    int32_t RemainingTime() override { return static_cast<int32_t>(timeout_ + timerStart_ - now); }

    // Stands in for one attempt at a command: records the request, takes the next answer, then
    // sets lastResult_ and the return value from it. Only a Good answer sets *done; after a Check
    // the caller has to look at the last result, since the return value is 1 there too.
    WORD ExecScsi(const void*, int slot, DWORD length, int* done) override {
        *done = 0;
        StartTimer(0);
        // Without this step a command that repeats at once, with no Sleep between tries, would see
        // the clock stand still and its time-out would not pass.
        now += 1;  // every attempt takes a millisecond
        Sent s;
        s.cdb.assign(srb_.CDBByte, srb_.CDBByte + srb_.SRB_CDBLen);
        s.flags = srb_.SRB_Flags;
        s.length = length;
        s.slot = slot;
        BYTE* buf = DataBuffer(slot);
        // The bytes are copied now because the slot's buffer is used again by later commands. A
        // request such as TEST UNIT READY has flag 0x10 with length 0 and leaves an empty copy.
        if (srb_.SRB_Flags == 0x10 && buf != nullptr) s.out.assign(buf, buf + length);
        sent.push_back(s);
        // Scripted answers are used up in order; after the last one the fallback answers without
        // being consumed, as often as it is asked.
        DeviceAnswer a = script.empty() ? fallback : script.front();
        if (!script.empty()) script.pop_front();
        switch (a.kind) {
        case DeviceAnswer::Good:
            // An answer longer than the request is cut to the request. A shorter one leaves the
            // rest of the buffer as it was, which is what the stale-data test builds on.
            if (buf != nullptr && !a.data.empty()) std::memcpy(buf, a.data.data(), std::min<size_t>(a.data.size(), length));
            lastResult_ = 0;
            *done = 1;
            return 1;
        case DeviceAnswer::Check:
            // A failed command may still have transferred data, so a Check answer can deliver
            // bytes together with its sense block.
            if (buf != nullptr && !a.data.empty()) std::memcpy(buf, a.data.data(), std::min<size_t>(a.data.size(), length));
            std::memcpy(senseBytes_, a.sense.data(), 18);
            lastResult_ = kTransportCheckCondition;
            return 1;
        case DeviceAnswer::Busy:
            lastResult_ = kTransportBusy;
            return 0;
        default:
            lastResult_ = kTransportFailed;
            return 0;
        }
    }

    std::deque<DeviceAnswer> script;
    DeviceAnswer fallback;
    std::vector<Sent> sent;
    DWORD now = 1000;
    // Sums only the waits asked for through Sleep, while now also counts one millisecond per
    // attempt. Comparing the two tells a command that waits between tries from one that repeats at
    // once.
    DWORD slept = 0;
    int resets = 0;
    WORD supportInfo = 0x0101;

private:
    SRB srb_{};
    BYTE senseBytes_[18] = {};
    Bytes own_[4];
};

// The transport is handed to the scanner through ReplaceTransport; the pointer kept in the fixture
// is for scripting answers and reading back what was sent. A test sets up script or fallback,
// calls the scanner, then looks into sent, slept and now.
class CommandLayer : public ::testing::Test {
protected:
    void SetUp() override {
        transport = new FakeTransport();
        scanner.ReplaceTransport(transport);
        scanner.SetAddress(0, 3, 1);  // LUN 1: 0x20 in CDB byte 1
        // A zeroed model has no maintenance flags and no function list, so a model chosen by an
        // earlier test has no effect on this one.
        ScannerTableEntry model{};
        tamorcap::SetCurrentModel(&model);
    }
    // Sets just the fields the command layer is tested against and leaves the others zero. The
    // function list starts with its count: {1, 0x8000003D} holds one function.
    void Model(WORD id, WORD family, DWORD maintenance, const DWORD* functions = nullptr) {
        ScannerTableEntry model{};
        model.ModelId = id;
        model.FamilyCode = family;
        model.MaintenanceFlags = maintenance;
        model.ExtendedFunctions = functions;
        tamorcap::SetCurrentModel(&model);
    }
    // The maintenance commands begin with a text of 16 characters, padded with blanks. Whatever
    // parameters follow it are cut off here, and shorter data is taken whole.
    std::string SentText(size_t i) const {
        const Bytes& o = transport->sent.at(i).out;
        return std::string(o.begin(), o.begin() + std::min<size_t>(16, o.size()));
    }

    CScanFunc scanner;
    FakeTransport* transport = nullptr;
};

// Every command block: its CDB, direction, data length and the data sent.
TEST_F(CommandLayer, CommandBlocksAsTable) {
    const BYTE window[3] = {0, 1, 2};
    struct Case {
        const char* name;
        std::function<BOOL(CScanFunc&)> run;
        // LUN 1 adds 0x20 to byte 1 of many of these blocks, and other fields are merged into the
        // same byte. RESERVE UNIT for third party 5 gives 0x20 | 0x10 | (5 << 1) = 0x3A, and
        // SCANNER CONTROL keeps the low four bits of 0x37, giving 0x27. The status commands 0xC2
        // to 0xC5 and READ expect no LUN bits.
        Bytes cdb;
        BYTE flags;
        // Where the length field is one byte wide, the transfer is cut with it: REQUEST SENSE for
        // 0x112 bytes asks for 0x12 and transfers 0x12.
        DWORD length;
        // A MODE SELECT block is four zero bytes, the page code, the page length and the page
        // itself. Page 0x2B with length 16 therefore takes 4 + 2 + 16 = 22 bytes, length 6 takes
        // 12 and length 8 takes 14.
        Bytes out;
    };
    // The cases capture these locals by reference, so they have to stay in scope until the loop
    // has run the last case.
    BYTE in[512];
    DWORD residue = 0;
    BOOL ready = 0;
    // The low byte of each value goes out first, so 0x04030201 arrives at the device as 1, 2, 3,
    // 4.
    const DWORD dropout[2] = {0x04030201, 0x08070605};
    // The rows run in order on one scanner. The control byte 0x80 set for GET DATA BUFFER STATUS
    // ends up as the last CDB byte there, and the rows after it expect 0 again. The endorser takes
    // little-endian words and sends them big-endian: counter 0x1234 goes out as 0x12, 0x34. With
    // 0x2000 in the first word the counter has 32 bits and the data is six bytes long instead of
    // four.
    const std::vector<Case> cases = {
        {"TEST UNIT READY", [&](CScanFunc& s) { return s.TestUnitReady(&ready); }, {0x00, 0x20, 0, 0, 0, 0}, 0x10, 0, {}},
        {"REQUEST SENSE", [&](CScanFunc& s) { return s.RequestSense(0x112, in); }, {0x03, 0x20, 0, 0, 0x12, 0}, 0x08, 0x12, {}},
        {"vendor read 08", [&](CScanFunc& s) { BYTE b; return s.Command08(&b); }, {0x08, 0x20, 0, 0, 1, 0}, 0x08, 1, {}},
        {"INQUIRY EVPD", [&](CScanFunc& s) { return s.Inquiry(1, 0xF0, 60, in); }, {0x12, 0x21, 0xF0, 0, 60, 0}, 0x08, 60, {}},
        {"RESERVE UNIT 3rd party", [&](CScanFunc& s) { return s.ReserveUnit(1, 5); }, {0x16, 0x3A, 0, 0, 0, 0}, 0x10, 0, {}},
        {"RELEASE UNIT", [&](CScanFunc& s) { return s.ReleaseUnit(0, 0); }, {0x17, 0x20, 0, 0, 0, 0}, 0x10, 0, {}},
        {"SCAN", [&](CScanFunc& s) { return s.Scan(3, 0, 0, window); }, {0x1B, 0x20, 0, 0, 3, 0}, 0x10, 3, {0, 1, 2}},
        {"RECEIVE DIAGNOSTIC", [&](CScanFunc& s) { return s.ReceiveDiagnosticResult(0x0123, in); },
         {0x1C, 0x20, 0, 0x01, 0x23, 0}, 0x08, 0x123, {}},
        {"SEND DIAGNOSTIC bits", [&](CScanFunc& s) { return s.SendDiagnostic(1, 1, 1, 1, 2, "ab"); },
         {0x1D, 0x37, 0, 0, 2, 0}, 0x10, 2, {'a', 'b'}},
        {"SET WINDOW", [&](CScanFunc& s) { return s.SetWindowEx(0, "wxyz", 4); },
         {0x24, 0x20, 0, 0, 0, 0, 0, 0, 4, 0}, 0x10, 4, {'w', 'x', 'y', 'z'}},
        {"READ page info", [&](CScanFunc& s) { return s.Read(0x80, 0x0A0D, 16, in, 0, &residue, 0); },
         {0x28, 0, 0x80, 0, 0x0A, 0x0D, 0, 0, 16, 0}, 0x08, 16, {}},
        {"SEND overscan", [&](CScanFunc& s) { return s.SendOverScanSize(0x0102, 0x0304); },
         {0x2A, 0x20, 0x96, 0, 0, 1, 0, 0, 4, 0}, 0x10, 4, {1, 2, 3, 4}},
        {"SEND power control", [&](CScanFunc& s) { return s.SendPowerControl(1); },
         {0x2A, 0x20, 0xA3, 0, 0, 0, 0, 0, 1, 0}, 0x10, 1, {0x80}},
        {"OBJECT POSITION", [&](CScanFunc& s) { return s.ObjectPosition(1, 0x010203, 0); },
         {0x31, 0x21, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0}, 0x00, 0, {}},
        {"GET DATA BUFFER STATUS", [&](CScanFunc& s) { s.SetControlByte(0x80); return s.GetDataBufferStatus(1, 12, in); },
         {0x34, 0x21, 0, 0, 0, 0, 0, 0, 12, 0x80}, 0x08, 12, {}},
        {"ENDORSER 16-bit counter", [&](CScanFunc& s) { const BYTE r[6] = {0x01, 0x00, 0x34, 0x12, 0, 0}; return s.SetEndorser(r); },
         {0xC1, 0x20, 0, 0, 0, 0, 0, 0, 4, 0}, 0x10, 4, {0x00, 0x01, 0x12, 0x34}},
        {"ENDORSER 32-bit counter", [&](CScanFunc& s) { const BYTE r[6] = {0x00, 0x20, 0x04, 0x03, 0x02, 0x01}; return s.SetEndorser(r); },
         {0xC1, 0x20, 0, 0, 0, 0, 0, 0, 6, 0}, 0x10, 6, {0x20, 0x00, 0x01, 0x02, 0x03, 0x04}},
        {"GET HARDWARE STATUS", [&](CScanFunc& s) { return s.GetHardwareStatus(32, in); },
         {0xC2, 0, 0, 0, 0, 0, 0, 0, 32, 0}, 0x08, 32, {}},
        {"GET HARDWARE STATUS 2", [&](CScanFunc& s) { return s.GetHardwareStatus2(8, in); },
         {0xC3, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 0x08, 8, {}},
        {"GET HARDWARE STATUS 3", [&](CScanFunc& s) { return s.GetHardwareStatus3(8, in); },
         {0xC4, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 0x08, 8, {}},
        {"GET HARDWARE STATUS 4", [&](CScanFunc& s) { return s.GetHardwareStatus4(2, 3, 10, in); },
         {0xC5, 0, 2, 3, 0, 0, 0, 0, 10, 0}, 0x08, 10, {}},
        {"SCANNER CONTROL", [&](CScanFunc& s) { return s.ScannerControl(5, 0x37); },
         {0xF1, 0x27, 0, 0, 0, 0, 0, 0, 0, 0}, 0x00, 5, {}},
        {"SCANNER CONTROL 2", [&](CScanFunc& s) { return s.ScannerControl2(0, 1, 0x42); },
         {0xF1, 0x21, 0, 0, 0, 0x42, 0, 0, 0, 0}, 0x00, 0, {}},
        {"vendor control F2", [&](CScanFunc& s) { return s.CertifyControlF2(0, 0x12); },
         {0xF2, 0x22, 0, 0, 0, 0, 0, 0, 0, 0}, 0x00, 0, {}},
        {"MODE SELECT 0x2B", [&](CScanFunc& s) { return s.ModeSelectPage2B(1, 0x0A0B0C); },
         {0x15, 0x30, 0, 0, 22, 0}, 0x10, 22,
         {0, 0, 0, 0, 0x2B, 16, 0, 0, 0xC0, 0x0A, 0x0B, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"MODE SELECT 0x35 kind 2", [&](CScanFunc& s) { return s.ModeSelectInterlaceRead(7, 2); },
         {0x15, 0x30, 0, 0, 12, 0}, 0x10, 12, {0, 0, 0, 0, 0x35, 6, 7, 0x81, 0, 0, 0, 0}},
        {"MODE SELECT 0x38", [&](CScanFunc& s) { return s.ModeSelectDoubleFeed(1, 2, 3); },
         {0x15, 0x30, 0, 0, 12, 0}, 0x10, 12, {0, 0, 0, 0, 0x38, 6, 1, 2, 0, 3, 0, 0}},
        {"MODE SELECT 0x39", [&](CScanFunc& s) { return s.ModeSelectDropOutColor(dropout); },
         {0x15, 0x30, 0, 0, 14, 0}, 0x10, 14, {0, 0, 0, 0, 0x39, 8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"MODE SELECT 0x3A high quality", [&](CScanFunc& s) { return s.ModeSelectHighQualityPrint(9, 0x0102, 7, 1); },
         {0x15, 0x30, 0, 0, 12, 0}, 0x10, 12, {0, 0, 0, 0, 0x3A, 6, 0xC0, 7, 1, 2, 9, 0}},
        {"MODE SELECT 0x3B", [&](CScanFunc& s) { const DataStatisticRecord r{{1, 0, 1, 0, 1}, 0x0102, 0x0304}; return s.ModeSelectDataStatistic(&r); },
         {0x15, 0x30, 0, 0, 12, 0}, 0x10, 12, {0, 0, 0, 0, 0x3B, 6, 0xA8, 0, 1, 2, 3, 4}},
        {"MODE SELECT 0x2A other", [&](CScanFunc& s) { return s.ModeSelectPage2A(5); },
         {0x15, 0x30, 0, 0, 12, 0}, 0x10, 12, {0, 0, 0, 0, 0x2A, 6, 0xE1, 0, 0, 0, 0, 0}},
        {"MODE SELECT 0x2C", [&](CScanFunc& s) { return s.ModeSelectPowerControl(0); },
         {0x15, 0x30, 0, 0, 12, 0}, 0x10, 12, {0, 0, 0, 0, 0x2C, 6, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that entry 0 is this case's request and the count below shows that the
        // command was sent once, without a retry.
        transport->sent.clear();
        ASSERT_EQ(c.run(scanner), 1);
        ASSERT_EQ(transport->sent.size(), 1u);
        const Sent& s = transport->sent[0];
        EXPECT_EQ(s.cdb, c.cdb);
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.length, c.length);
        // The transport keeps a copy of the data only for this direction; the rows of other
        // directions leave their list empty.
        if (c.flags == 0x10) {
            EXPECT_EQ(s.out, c.out);
        }
    }
}

// The data is copied to the caller before the result is judged: the device reports sense key 4 and
// the call returns 0, yet all eight bytes arrive.
TEST_F(CommandLayer, InDataReachesCallerEvenAfterFailure) {
    BYTE out[8] = {};
    transport->script.push_back(DeviceAnswer{DeviceAnswer::Check, {1, 2, 3, 4, 5, 6, 7, 8}, Sense(0x70, 4, 0x44, 0)});
    EXPECT_EQ(scanner.GetHardwareStatus(8, out), 0);
    EXPECT_EQ(out[7], 8);
    EXPECT_EQ(scanner.LastScError(), sc::kHardwareError);
}

// A short in-reply never shows an earlier reply's bytes.
TEST_F(CommandLayer, ShortReplyReadsZerosNotStaleData) {
    BYTE out[8];
    transport->script.push_back(Good({9, 9, 9, 9, 9, 9, 9, 9}));
    ASSERT_EQ(scanner.GetHardwareStatus(8, out), 1);
    // The fake transport writes only these two bytes and leaves the nines of the first reply
    // behind them. The zero found at index 2 thus shows that the command layer clears the buffer
    // before each request.
    transport->script.push_back(Good({1, 2}));
    ASSERT_EQ(scanner.GetHardwareStatus(8, out), 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
}

// One byte more than slot 0 holds. The refusal comes before anything is sent and is reported as
// lack of memory, not as a transport error.
TEST_F(CommandLayer, DataLongerThanCommandBufferIsRefused) {
    std::vector<BYTE> big(0x8001, 0);
    EXPECT_EQ(scanner.SetWindowEx(0, big.data(), static_cast<DWORD>(big.size())), 0);
    EXPECT_TRUE(transport->sent.empty());
    EXPECT_EQ(scanner.LastScError(), sc::kNoMemory);
}

TEST_F(CommandLayer, BusyRetries) {
    // TEST UNIT READY waits 500 ms between tries and then succeeds.
    transport->script = {Busy(), Busy(), Good()};
    BOOL ready = 0;
    EXPECT_EQ(scanner.TestUnitReady(&ready), 1);
    EXPECT_EQ(transport->sent.size(), 3u);
    // Two busy answers cost two waits of 500 ms; the third try succeeds and adds none.
    EXPECT_EQ(transport->slept, 1000u);

    // A SEND to a device that stays busy repeats at once until its 15000 ms are used up.
    transport->sent.clear();
    transport->slept = 0;
    // With the script empty, each try from here on is answered busy until the fallback is changed.
    transport->fallback = Busy();
    const DWORD start = transport->now;
    BYTE data[40] = {};
    EXPECT_EQ(scanner.Send(0x02, 1, sizeof data, data), 0);
    EXPECT_EQ(transport->slept, 0u);
    // Nothing slept, so the whole time comes from the one millisecond per attempt, about 15000
    // attempts. The upper bound leaves some room for the last tries.
    EXPECT_GE(transport->now - start, 15000u);
    EXPECT_LT(transport->now - start, 15100u);
    EXPECT_EQ(scanner.LastScError(), sc::kInUse);

    // The second form of SCANNER CONTROL tries once.
    transport->sent.clear();
    // The fallback is still busy, so a second try would show up as a second request.
    EXPECT_EQ(scanner.ScannerControl2(0, 1, 0), 0);
    EXPECT_EQ(transport->sent.size(), 1u);

    // READ first retries 500 times 30 ms apart.
    transport->sent.clear();
    transport->slept = 0;
    // Ten busy answers at 30 ms each give the 300 ms expected below. The fallback becomes Good so
    // that the eleventh try ends the loop.
    transport->script.assign(10, Busy());
    transport->fallback = Good();
    BYTE in[16];
    DWORD residue = 0;
    EXPECT_EQ(scanner.Read(0x80, 0, 16, in, 0, &residue, 0), 1);
    EXPECT_EQ(transport->slept, 300u);
}

TEST_F(CommandLayer, ReadShortTransferAndSenseHandling) {
    BYTE out[16];
    // The pattern marks bytes that Read leaves alone; it shows where the copy ended.
    std::memset(out, 0xEE, sizeof out);
    DWORD residue = 0;
    // Sense key 0 with a residue of 6: success, 10 bytes copied, inverted.
    transport->script.push_back(
        DeviceAnswer{DeviceAnswer::Check, Bytes(16, 0x0F), Sense(0xF0, 0x00, 0, 0, 6)});
    // The last argument asks for inversion. Of 16 bytes requested 6 are missing, so bytes 0 to 9
    // are copied, 0x0F becoming 0xF0, and byte 10 keeps the pattern.
    EXPECT_EQ(scanner.Read(0x00, 0, 16, out, 1, &residue, 1), 1);
    EXPECT_EQ(residue, 6u);
    EXPECT_EQ(out[9], 0xF0);
    EXPECT_EQ(out[10], 0xEE);

    // Sense key 0 with an ASC/ASCQ: failure, sense key rewritten to 3.
    transport->script.push_back(Check(Sense(0xF0, 0x00, 0x80, 0x01)));
    // The device gave key 0 although 0x80/0x01 reports a fault. With the key rewritten to 3 the
    // sense mapping finds the paper jam, and the caller sees a failure instead of a short success.
    EXPECT_EQ(scanner.Read(0x00, 0, 16, out, 1, &residue, 0), 0);
    EXPECT_EQ(transport->LastResult(), kTransportCheckCondition);
    EXPECT_EQ(scanner.LastSenseByte() & 0x0F, 3);
    EXPECT_EQ(scanner.LastScError(), sc::kPaperJam);

    // A residue larger than the request is a malformed reply.
    transport->script.push_back(Check(Sense(0xF0, 0x00, 0, 0, 17)));
    // 16 - 17 would be a negative count of bytes, so the residue is not used: the caller gets 0
    // for it and a communication error.
    EXPECT_EQ(scanner.Read(0x00, 0, 16, out, 1, &residue, 0), 0);
    EXPECT_EQ(residue, 0u);
    EXPECT_EQ(scanner.LastScError(), sc::kCommunication);

    // A request larger than the image slot is refused before it is sent.
    transport->sent.clear();
    std::vector<BYTE> big(8192);
    EXPECT_EQ(scanner.Read(0x00, 0, 8192, big.data(), 1, &residue, 0), 0);
    EXPECT_TRUE(transport->sent.empty());
}

// The reserved state follows the device's answer and not the attempt. A refused RELEASE UNIT
// leaves the scanner reserved, so the release can be tried again, and the state changes only when
// it succeeds.
TEST_F(CommandLayer, ReserveAndRelease) {
    ASSERT_EQ(scanner.ReserveUnit(0, 0), 1);
    EXPECT_EQ(scanner.IsReserved(), 1);
    transport->script.push_back(Check(Sense(0x70, 6, 0x29, 0)));
    EXPECT_EQ(scanner.ReleaseUnit(0, 0), 0);
    EXPECT_EQ(scanner.IsReserved(), 1);
    EXPECT_EQ(scanner.LastScError(), sc::kInUse);
    EXPECT_EQ(scanner.ReleaseUnit(0, 0), 1);
    EXPECT_EQ(scanner.IsReserved(), 0);
}

TEST_F(CommandLayer, FindDevicesWithoutMatch) {
    // In the ASPI support word the low byte is the number of host adapters and the high byte the
    // status, so the search below covers one adapter.
    transport->supportInfo = 0x0101;
    transport->fallback = Good(Bytes(36, 'x'));
    static const char vendor[] = "KORVANE";
    static const char product[] = "KV-100";
    ScannerModelRow table[2] = {};
    // The numbers before the strings are their lengths, 7 for the vendor and 6 for the product.
    // The second row stays zero and ends the table, as FindDevices is given no row count.
    table[0] = ScannerModelRow{0x24, 7, vendor, 6, product, {}};
    // An entry takes 336 bytes. The search may return three, and the fourth place is for the end
    // mark 0xFFFF that follows the last entry.
    BYTE list[336 * 4];
    EXPECT_EQ(scanner.FindDevices(table, list, 3), 0);
    // With nothing found the end mark stands in the first entry, so a caller walking the list
    // stops at once.
    EXPECT_EQ(list[0], 0xFF);
    EXPECT_EQ(list[1], 0xFF);
    EXPECT_EQ(transport->sent.size(), 7u);

    // A matching target, case-insensitively.
    Bytes inquiry(36, ' ');
    // Standard INQUIRY data has the vendor in 8 bytes from offset 8 and the product in 16 bytes
    // from offset 16, both padded with blanks. The names are in lower case here and in capitals in
    // the table.
    std::memcpy(&inquiry[8], "korvane ", 8);
    std::memcpy(&inquiry[16], "kv-100          ", 16);
    transport->fallback = Good(inquiry);
    // Every target gives the same answer, so there are more matches than places; the search stops
    // at the limit of 3 and the mark still fits behind them.
    EXPECT_EQ(scanner.FindDevices(table, list, 3), 3);
    WORD endId;
    std::memcpy(&endId, list + 3 * 336, 2);
    EXPECT_EQ(endId, 0xFFFF);
}

TEST_F(CommandLayer, ReadImageDataSidesAndHeldHead) {
    BYTE out[32];
    transport->fallback = Good(Bytes(32, 0x5A));
    EXPECT_EQ(scanner.ReadImageData(2, out, 32, 0), 32);
    EXPECT_EQ(transport->sent[0].cdb[5], 0x81);
    // The reply is read into the caller's buffer, lent to the transport.
    EXPECT_EQ(transport->sent[0].slot, kDataSlotLent);
    EXPECT_EQ(out[31], 0x5A);

    transport->sent.clear();
    // In phase 1 a call without a buffer reads only a four-byte head, keeps it and moves on to
    // phase 2.
    transport->SetReadPhase(1);
    transport->script.push_back(Good({1, 2, 3, 4}));
    EXPECT_EQ(scanner.ReadImageData(1, nullptr, 32, 0), 4);
    EXPECT_EQ(transport->sent[0].length, 4u);
    EXPECT_EQ(transport->GetReadPhase(), 2);
    transport->script.push_back(Good(Bytes(28, 7)));
    // The held head comes first and only the missing 32 - 4 = 28 bytes are asked of the device.
    // The result counts both parts.
    EXPECT_EQ(scanner.ReadImageData(1, out, 32, 0), 32);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(out[4], 7);
    EXPECT_EQ(transport->sent[1].length, 28u);

    // A medium error gives -1; another failure the bytes read so far.
    transport->script.push_back(Check(Sense(0x70, 3, 0x80, 0x01)));
    EXPECT_EQ(scanner.ReadImageData(1, out, 32, 0), -1);
    // Both answers have sense key 3, so the key alone does not decide: 0x80/0x01 counts as a
    // medium error, while 0x80/0x13 is mapped to a code of its own and gives the count read, here
    // 0.
    transport->script.push_back(Check(Sense(0x70, 3, 0x80, 0x13)));
    EXPECT_EQ(scanner.ReadImageData(1, out, 32, 0), 0);
}

TEST_F(CommandLayer, EepromOptionBitAndCounters) {
    Model(1, 1, 0x10);
    BOOL flag = 0;
    // The write changes one bit within the block that ReadEEPROM cached, so without an earlier
    // read it is refused and nothing is sent.
    EXPECT_EQ(scanner.WriteEEPROM(1, 0), 0);  // nothing cached yet
    EXPECT_TRUE(transport->sent.empty());
    Bytes block(240, 0);
    // Bit 0x80 of byte 18 is the option that ReadEEPROM returns as the flag.
    block[18] = 0x80;
    // A read takes two commands: the text that names the data goes out first, then the block is
    // fetched.
    transport->script = {Good(), Good(block)};
    ASSERT_EQ(scanner.ReadEEPROM(&flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(SentText(0), "DEBUG,E2T,RED   ");
    ASSERT_EQ(scanner.ReadEEPROM(&flag), 1);  // cached: nothing sent
    EXPECT_EQ(transport->sent.size(), 2u);

    transport->sent.clear();
    ASSERT_EQ(scanner.WriteEEPROM(0, 1), 1);
    ASSERT_EQ(transport->sent.size(), 2u);
    // The 16 characters of text are followed by four bytes. The first is 0x12, that is 18, the
    // offset of the option byte in the block; the byte at index 18 is the new value, with bit 0x80
    // cleared.
    EXPECT_EQ(transport->sent[0].out.size(), 20u);
    EXPECT_EQ(transport->sent[0].out[16], 0x12);
    EXPECT_EQ(transport->sent[0].out[18], 0x00);
    EXPECT_EQ(SentText(1), "DEBUG,E2P,WRT   ");

    // Without the READ COUNT bit nothing is sent.
    transport->sent.clear();
    BYTE counts[16];
    EXPECT_EQ(scanner.ReadCount(counts, sizeof counts), 0);
    EXPECT_TRUE(transport->sent.empty());
}

TEST_F(CommandLayer, DeviceLogBlocksFromTheEnd) {
    // The length is big-endian: 0x0514 is 1300.
    Bytes len = {0x05, 0x14, 0, 0};  // 1300 bytes
    transport->script = {Good(), Good(len)};
    transport->fallback = Good();
    std::vector<BYTE> log(2000);
    ASSERT_EQ(scanner.GetDevLog(log.data(), static_cast<DWORD>(log.size())), 1);
    std::vector<std::pair<int, int>> parts;
    // The first two requests fetch the length. After them each block is a pair, the request that
    // names it and the read of its data, so only every second entry is looked at.
    for (size_t i = 2; i < transport->sent.size(); i += 2) {
        const Bytes& o = transport->sent[i].out;
        ASSERT_EQ(o.size(), 21u);
        // Behind the 17 leading bytes stand the block's size and its offset, both 16 bits and
        // big-endian.
        parts.emplace_back((o[17] << 8) | o[18], (o[19] << 8) | o[20]);
    }
    // Blocks of 512 are taken from the end: 1300 - 512 = 788, then 788 - 512 = 276, and the last
    // one has only the remaining 276 bytes at offset 0.
    const std::vector<std::pair<int, int>> want = {{512, 788}, {512, 276}, {276, 0}};
    EXPECT_EQ(parts, want);
}

TEST_F(CommandLayer, ModelGatedDiagnostics) {
    // The motor wait on other models only waits 200 ms.
    Model(7, 1, 0);
    EXPECT_EQ(scanner.GetMotorInfo(), 1);
    EXPECT_EQ(transport->slept, 200u);
    EXPECT_TRUE(transport->sent.empty());

    // The panel lock needs function 0x8000003D and MaintenanceFlags 0x2000.
    EXPECT_EQ(scanner.SwPanelDisable(-1, 0), 0);
    static const DWORD functions[] = {1, 0x8000003D};
    Model(7, 1, 0x2000, functions);
    ASSERT_EQ(scanner.SwPanelDisable(-1, 0), 1);
    // The 16 characters and one on/off byte; a first argument of -1 leaves out the word that would
    // follow. With 0x0102 the word is added low byte first, 0x02 then 0x01, which makes 19 bytes.
    EXPECT_EQ(transport->sent[0].out.size(), 17u);
    ASSERT_EQ(scanner.SwPanelDisable(0x0102, 1), 1);
    EXPECT_EQ(transport->sent[1].out, (Bytes{'S', 'W', ' ', 'P', 'A', 'N', 'E', 'L', ' ', 'D', 'I', 'S', 'A', 'B',
                                             'L', 'E', 0xFF, 0x02, 0x01}));
}

TEST_F(CommandLayer, ToneAndGammaCaches) {
    std::vector<BYTE> table(6144, 3);
    ASSERT_EQ(scanner.SendLut2(table.data(), 8, 16, 1), 1);
    // A header of 10 bytes and 256 table bytes, however long the caller's table is. The cache
    // keeps the same layout, so index 10 is the first table byte.
    EXPECT_EQ(transport->sent[0].length, 266u);
    EXPECT_EQ(transport->sent[0].cdb[4], 0);
    EXPECT_EQ(transport->sent[0].cdb[5], 1);
    std::vector<BYTE> cached(kToneTableCacheBytes);
    // The cache is found by the number given as the last argument of SendLut2, which also went
    // into CDB byte 5. Number 2 was not sent, so its lookup gives 0.
    EXPECT_EQ(scanner.GetCachedLut(1, cached.data()), 1);
    EXPECT_EQ(cached[2], 16);
    EXPECT_EQ(cached[10], 3);
    EXPECT_EQ(scanner.GetCachedLut(2, cached.data()), 0);
    scanner.ClearLutCache();
    EXPECT_EQ(scanner.GetCachedLut(1, cached.data()), 0);

    BYTE gamma[266] = {};
    // The caller's word is little-endian, 0x1234, and the cache keeps it in the order sent to the
    // device, with the high byte first.
    gamma[4] = 0x34;
    gamma[5] = 0x12;
    ASSERT_EQ(scanner.SendGammaPattern(2, sizeof gamma, gamma), 1);
    BYTE g[266];
    ASSERT_EQ(scanner.GetCachedGamma(2, g), 1);
    EXPECT_EQ(g[4], 0x12);
    EXPECT_EQ(g[5], 0x34);
}

// The sense mapping, case by case.
TEST(SenseMapping, Table) {
    struct Case {
        // The low four bits are the sense key and the higher ones are flags. 0x40 with key 0 gives
        // 8, but 0x43 gives the same 271 as 0x03, so the flag counts only when the key reports
        // nothing.
        BYTE sense;
        BYTE asc, ascq;
        // Some codes depend on the model family: 3 with 0x80/0x07 is 272 for family 5 and 10 for
        // family 15.
        WORD family;
        ScError want;
    };
    const Case cases[] = {
        {0x00, 0, 0, 1, 0},          {0x40, 0, 0, 1, 8},          {0x01, 0, 0, 1, 269},
        {0x02, 0, 0, 1, 309},        {0x02, 0x80, 0, 1, 309},     {0x02, 0x04, 0x01, 1, 0},
        {0x03, 0x80, 0x01, 1, 271},  {0x03, 0x80, 0x30, 1, 271},  {0x03, 0x80, 0x02, 1, 272},
        {0x03, 0x80, 0x03, 1, 273},  {0x03, 0x80, 0x04, 1, 4},    {0x03, 0x80, 0x07, 5, 272},
        {0x03, 0x80, 0x07, 15, 10},  {0x03, 0x80, 0x10, 1, 300},  {0x03, 0x80, 0x13, 1, 0x8003},
        {0x03, 0x80, 0x14, 1, 305},  {0x03, 0x80, 0x20, 1, 317},  {0x03, 0x80, 0x80, 1, 317},
        {0x03, 0x80, 0x31, 1, 360},  {0x03, 0x80, 0x32, 1, 369},  {0x03, 0x80, 0x33, 1, 269},
        {0x04, 0x44, 0, 1, 296},     {0x04, 0x47, 0, 1, 269},     {0x04, 0x47, 1, 1, 296},
        {0x04, 0x80, 0x80, 1, 304},  {0x04, 0x10, 0, 1, 296},     {0x05, 0, 0, 1, 297},
        {0x05, 0x24, 0, 1, 295},     {0x06, 0x29, 0, 1, 268},     {0x07, 0, 0, 1, 269},
        {0x0A, 0, 0, 1, 269},        {0x0B, 0x43, 0, 1, 341},     {0x0B, 0x4E, 0, 1, 341},
        {0x0B, 0x80, 0x01, 1, 341},  {0x0B, 0x80, 0x03, 1, 294},  {0x0B, 0x43, 1, 1, 269},
        {0x0F, 0, 0, 1, 269},        {0x43, 0x80, 0x01, 1, 271},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.sense) << " " << int(c.asc) << "/" << int(c.ascq));
        // The mapping takes both codes in one word with the ASC in the low byte, so 0x80/0x01 is
        // passed as 0x0180.
        EXPECT_EQ(tamorcap::MapSenseToScError(c.sense, static_cast<WORD>(c.asc | (c.ascq << 8)), c.family), c.want);
    }
    EXPECT_EQ(tamorcap::ScErrorOfResult(2, 0, 0, 0), 265);
    EXPECT_EQ(tamorcap::ScErrorOfResult(5, 0, 0, 0), 268);
    EXPECT_EQ(tamorcap::ScErrorOfResult(6, 0, 0, 0), 267);
    // Without a scanner there is no last command to ask; the answer is the same 267 that result 6
    // gives.
    EXPECT_EQ(tamorcap::GetScErrorOfLastCommand(nullptr), 267);
}

// A scanner object whose Open installs a scripted transport.
class ScriptedScanner : public CScanFunc {
public:
    explicit ScriptedScanner(FakeTransport* t) : fake(t) {}
    // The session opens the scanner itself, so the scripted transport has to be put in place here;
    // 0 reports success.
    int Open(int) override {
        ReplaceTransport(fake);
        return 0;
    }
    FakeTransport* fake;
};

TEST(Session, TenTestUnitReadyTries) {
    ScDeviceRecord record{};
    {
        auto* t = new FakeTransport();
        t->script.push_back(Good());  // INQUIRY
        // Nine failures and then a success use exactly the ten tries allowed, so one failure more
        // would end the session start.
        for (int i = 0; i < 9; ++i) {
            t->script.push_back(Check(Sense(0x70, 2, 0x80, 0)));
        }
        t->script.push_back(Good());
        ScriptedScanner s(t);
        WORD error = 0xAAAA;
        EXPECT_TRUE(tamorcap::InitializeSession(&s, 0, 1, 0, record, 0, &error));
        EXPECT_EQ(error, sc::kNotReadyAnomaly);  // the ninth failure's code
        // Each of the nine failed tries is followed by a wait of 500 ms.
        EXPECT_EQ(t->slept, 4500u);
        EXPECT_EQ(t->sent[0].cdb[0], 0x12);
        EXPECT_EQ(t->sent[0].length, 96u);
        // The successful start leaves both mutexes open, so they are closed before the next block
        // starts a session of its own.
        tamorcap::CloseXferMutex();
        tamorcap::CloseScMutex();
    }
    {
        auto* t = new FakeTransport();
        t->script.push_back(Good());
        t->fallback = Check(Sense(0x70, 3, 0x80, 0x03));
        ScriptedScanner s(t);
        WORD error = 0;
        EXPECT_FALSE(tamorcap::InitializeSession(&s, 0, 1, 0, record, 0, &error));
        EXPECT_EQ(error, sc::kNoPaper);
        // The tenth failure is followed by a wait as well, 10 * 500 ms. The 11 requests are the
        // INQUIRY and the ten tries.
        EXPECT_EQ(t->slept, 5000u);
        EXPECT_EQ(t->sent.size(), 11u);
    }
    {
        auto* t = new FakeTransport();
        t->fallback = DeviceAnswer{DeviceAnswer::Fail, {}, {}};
        ScriptedScanner s(t);
        WORD error = 0;
        EXPECT_FALSE(tamorcap::InitializeSession(&s, 0, 1, 0, record, 1, &error));
        // Only this block passes 1 as the sixth argument, which allows a reset after the failure.
        // It is done once, and the start still fails because the device goes on failing.
        EXPECT_EQ(t->resets, 1);
        EXPECT_EQ(error, sc::kCommunication);
    }
}

}  // namespace
