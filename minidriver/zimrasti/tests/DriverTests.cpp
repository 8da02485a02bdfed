// The mini driver through its entry points (the still-image service's class
// factory and IStiUSD, and the plain exports), down to the simulated
// firmware-protocol device.
#include "minidriver/zimrasti/ErpLot6Notice.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/sti/StiEscape.h"
#include "platform/sti/StiUsd.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

const CLSID kZimra = {0x4B565A02, 0x7A69, 0x4D72, {0x80, 0x5A, 0x49, 0x4D, 0x52, 0x41, 0x00, 0x02}};
const CLSID kPirnoA = {0x4B565A01, 0x7A69, 0x4D72, {0x80, 0x50, 0x49, 0x52, 0x4E, 0x4F, 0x41, 0x01}};
const GUID kScanImage = {0xA6C5A715, 0x8C6E, 0x11D2, {0x97, 0x7A, 0x00, 0x00, 0xF8, 0x7A, 0x92, 0x6F}};
const char* kPort = "\\\\.\\Usbscan0";
constexpr HRESULT kLocked = static_cast<HRESULT>(0x80070021u);

struct Driver {
    HMODULE module = nullptr;
    DllGetClassObjectProc getClass = nullptr;
    Driver() {
        module = LoadLibraryA(KORVANE_ZIMRASTI_PATH);
        if (module) getClass = reinterpret_cast<DllGetClassObjectProc>(GetProcAddress(module, "DllGetClassObject"));
    }
    template <class F>
    F Proc(const char* name) const {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
};

const Driver& TheDriver() {
    static Driver d;
    return d;
}

int Control(const char* command) { return SimScannerFirmControl(kPort, command); }

// A driver object made and initialised as the service makes it.
class DriverObject : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TheDriver().getClass);
        ASSERT_EQ(Control("reset"), 0);
        IClassFactory* f = nullptr;
        ASSERT_EQ(TheDriver().getClass(kZimra, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
        ASSERT_EQ(f->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
        f->Release();
        ASSERT_EQ(OpenStiDeviceParametersKey("Zimra0", &params), S_OK);
        ASSERT_EQ(CreateStiDeviceControl(u"\\\\.\\Usbscan0", &control), S_OK);
    }
    void TearDown() override {
        if (usd) usd->Release();
        if (control) control->Release();
        if (params) RegCloseKey(params);
    }
    HRESULT Init() { return usd->Initialize(control, STI_VERSION, params); }

    // One SCSI command through escape kind 2; returns the result block.
    StiEscapeResult Scsi(std::vector<uint8_t> cdb, DWORD function = 0, std::vector<uint8_t>* data = nullptr,
                         DWORD* actual = nullptr, HRESULT* hr = nullptr) {
        StiEscapeResult result{};
        StiEscapeRequest req{};
        req.size = sizeof req;
        req.kind = kStiEscapeKindScsi;
        req.cdbLength = static_cast<WORD>(cdb.size());
        std::memcpy(req.cdb, cdb.data(), cdb.size());
        req.result = reinterpret_cast<BYTE*>(&result);
        void* out = nullptr;
        DWORD outSize = 0;
        if (function == 2 && data) {
            req.data = data->data();
            req.dataLength = static_cast<DWORD>(data->size());
        } else if (function == 1 && data) {
            out = data->data();
            outSize = static_cast<DWORD>(data->size());
        }
        DWORD got = 0;
        const HRESULT r = usd->Escape(function, &req, sizeof req, out, outSize, &got);
        if (hr) *hr = r;
        if (actual) *actual = got;
        return result;
    }
    std::vector<uint8_t> Diagnostic(const char name[17], std::vector<uint8_t> params = {}) {
        std::vector<uint8_t> list(name, name + 16);
        list.insert(list.end(), params.begin(), params.end());
        return list;
    }

    IStiUSD* usd = nullptr;
    IStiDeviceControl* control = nullptr;
    HKEY params = nullptr;
};

TEST(DriverEntry, ClassFactoryRefusesWhatItDoesNotMake) {
    ASSERT_TRUE(TheDriver().getClass);
    void* out = nullptr;
    const CLSID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(TheDriver().getClass(other, IID_IClassFactory, &out), E_FAIL);
    EXPECT_EQ(TheDriver().getClass(kZimra, IID_IStiUSD, &out), E_NOINTERFACE);
    IClassFactory* f = nullptr;
    ASSERT_EQ(TheDriver().getClass(kPirnoA, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(f), IID_IStiUSD, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IWiaMiniDrv, &out), E_NOINTERFACE);
    IUnknown* unk = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    EXPECT_EQ(unk->QueryInterface(IID_IWiaMiniDrv, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IStiUSD* usd = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
    STI_USD_CAPS caps{};
    EXPECT_EQ(usd->GetCapabilities(&caps), S_OK);
    EXPECT_EQ(caps.dwVersion, 2u);
    EXPECT_EQ(caps.dwGenericCaps, 3u);
    usd->Release();
    EXPECT_EQ(unk->Release(), 0u);
    f->Release();
}

// An object that aggregates the driver: it keeps the driver's own unknown
// and counts the references its faces hand to it.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        ++queries;
        if (iid != IID_IUnknown) return inner->QueryInterface(iid, out);
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    IUnknown* inner = nullptr;
    ULONG refs = 1;
    int queries = 0;
};

TEST(DriverEntry, AnAggregatedDriverHandsItsReferencesToTheOuterObject) {
    ASSERT_TRUE(TheDriver().getClass);
    IClassFactory* f = nullptr;
    ASSERT_EQ(TheDriver().getClass(kZimra, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    Outer outer;
    ASSERT_EQ(f->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    f->Release();
    EXPECT_EQ(outer.refs, 1u);  // the driver's own unknown holds its own count
    IStiUSD* usd = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    // The face's unknown slots are the outer object's.
    IUnknown* back = nullptr;
    ASSERT_EQ(usd->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, &outer);
    EXPECT_EQ(outer.queries, 1);
    EXPECT_EQ(outer.refs, 3u);
    back->Release();
    STI_USD_CAPS caps{};
    EXPECT_EQ(usd->GetCapabilities(&caps), S_OK);
    usd->Release();
    EXPECT_EQ(outer.refs, 1u);
    // Only the release of the driver's own unknown destroys it.
    EXPECT_EQ(outer.inner->Release(), 0u);
}

TEST_F(DriverObject, InitializeOpensTheDeviceAndNeedsItsDeviceDataKey) {
    EXPECT_EQ(Init(), S_OK);
    EXPECT_EQ(RegDeleteKey(params, "DeviceData"), ERROR_SUCCESS);
    EXPECT_EQ(Init(), E_FAIL);
}

TEST_F(DriverObject, ADeviceThatRunsOnlyItsLoaderIsNotInitialised) {
    ASSERT_EQ(Control("loader on"), 0);
    EXPECT_EQ(Init(), E_FAIL);  // no newer firmware is installed to download
}

TEST_F(DriverObject, InitializeOfAnAbsentPortGivesTheOpenError) {
    control->Release();
    ASSERT_EQ(CreateStiDeviceControl(u"\\\\.\\Usbscan7", &control), S_OK);
    EXPECT_EQ(Init(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    DWORD e = 0;
    EXPECT_EQ(usd->GetLastError(&e), S_OK);
    EXPECT_EQ(e, ERROR_FILE_NOT_FOUND);
    STI_DEVICE_STATUS st{sizeof st, STI_DEVSTATUS_ONLINE_STATE, 0, 0, 0, 0};
    EXPECT_EQ(usd->GetStatus(&st), E_INVALIDARG);
}

TEST_F(DriverObject, EscapeKindsOtherThanScsi) {
    ASSERT_EQ(Init(), S_OK);
    BYTE in[16] = {16, 0, 0, 0, 6, 0, 0, 0};
    BYTE out[8] = {};
    DWORD got = 0;
    EXPECT_EQ(usd->Escape(0, in, 7, nullptr, 0, &got), E_INVALIDARG);
    EXPECT_EQ(usd->Escape(0, in, 16, nullptr, 0, &got), S_OK);
    in[4] = 1;
    EXPECT_EQ(usd->Escape(0, in, 16, out, 8, &got), E_INVALIDARG);
    EXPECT_EQ(usd->Escape(0, in, 16, out, 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{2, 0, 0, 0}));
    for (BYTE kind : {0, 3, 4, 7, 9}) {
        in[4] = kind;
        EXPECT_EQ(usd->Escape(0, in, 16, out, 4, &got), E_INVALIDARG) << int(kind);
    }
    in[4] = 5;
    EXPECT_EQ(usd->Escape(0, in, 16, nullptr, 0, &got), S_OK);
}

TEST_F(DriverObject, AScsiRequestTheBlockCannotCarryIsRefused) {
    ASSERT_EQ(Init(), S_OK);
    StiEscapeResult result{};
    std::vector<uint8_t> raw(sizeof(StiEscapeRequest) + 16, 0);
    StiEscapeRequest req{};
    req.size = sizeof req;
    req.kind = kStiEscapeKindScsi;
    req.result = reinterpret_cast<BYTE*>(&result);
    DWORD got = 77;
    struct Case {
        WORD cdbLength;
        DWORD inSize;
        bool withResult;
    };
    const Case cases[] = {
        {17, static_cast<DWORD>(raw.size()), true},  // more than a command block holds
        {0, sizeof req, true},                        // no CDB at all
        {6, sizeof req, false},                       // nowhere to write the outcome
        {6, sizeof req - 1, true},                    // a short record
    };
    for (const Case& c : cases) {
        req.cdbLength = c.cdbLength;
        req.result = c.withResult ? reinterpret_cast<BYTE*>(&result) : nullptr;
        std::memcpy(raw.data(), &req, sizeof req);
        EXPECT_EQ(usd->Escape(0, raw.data(), c.inSize, nullptr, 0, &got), E_INVALIDARG) << c.cdbLength;
        EXPECT_EQ(got, 77u);
        EXPECT_EQ(result.requestStatus, 0);
    }
    // Sixteen CDB bytes fit: the device answers for itself (an unknown opcode).
    req.cdbLength = 16;
    req.result = reinterpret_cast<BYTE*>(&result);
    std::memcpy(raw.data(), &req, sizeof req);
    raw[offsetof(StiEscapeRequest, cdb)] = 0x04;
    EXPECT_EQ(usd->Escape(0, raw.data(), static_cast<DWORD>(raw.size()), nullptr, 0, &got), S_OK);
    EXPECT_EQ(result.requestStatus, 4);
    EXPECT_EQ(result.sense[12], 0x20);
}

TEST_F(DriverObject, ScsiCommandsRunOnTheHost) {
    ASSERT_EQ(Init(), S_OK);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Scsi({0x00, 0, 0, 0, 0, 0}, 0, nullptr, nullptr, &hr).requestStatus, 1);
    EXPECT_EQ(hr, S_OK);

    std::vector<uint8_t> inquiry(96, 0xAA);
    DWORD got = 0;
    StiEscapeResult r = Scsi({0x12, 0, 0, 0, 96, 0}, 1, &inquiry, &got);
    EXPECT_EQ(r.requestStatus, 1);
    EXPECT_EQ(got, 96u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.sense), 18), std::string(18, '\0'));
    EXPECT_EQ(inquiry[0], 0x06);
    EXPECT_EQ(std::string(inquiry.begin() + 8, inquiry.begin() + 36), "Korvane ZIMRA-SM        0100");

    std::vector<uint8_t> page(100);
    Scsi({0x12, 1, 0xF0, 0, 100, 0}, 1, &page, &got);
    EXPECT_EQ(page[32], 0x42);
    EXPECT_EQ(page[98], 0x01);

    // A CDB field that must be zero, and an opcode the device does not have.
    r = Scsi({0x00, 0, 1, 0, 0, 0});
    EXPECT_EQ(r.requestStatus, 4);
    EXPECT_EQ(r.sense[2] & 0x0F, 5);
    EXPECT_EQ(r.sense[12], 0x24);
    r = Scsi({0x04, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.sense[12], 0x20);
    DWORD e = 0;
    usd->GetLastError(&e);
    EXPECT_EQ(e, 5027u);
}

TEST_F(DriverObject, ADeviceErrorBecomesSenseAndTheDeviceErrorCode) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(Control("error 130"), 0);
    StiEscapeResult r = Scsi({0x00, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.requestStatus, 4);
    EXPECT_EQ(r.sense[2] & 0x0F, 4);
    EXPECT_EQ(r.sense[12], 0x80);
    EXPECT_EQ(r.sense[13], 0x06);
    DWORD e = 0;
    usd->GetLastError(&e);
    EXPECT_EQ(e, 5025u);
    // The vendor error byte of the hardware status shows it.
    ASSERT_EQ(Control("error 0"), 0);
    std::vector<uint8_t> hw(12);
    Scsi({0xC2, 0, 0, 0, 0, 0, 0, 0, 12, 0}, 1, &hw);
    EXPECT_EQ(hw[7], 0x7E);
    // A refused command (NAK) with error 0x83 reads as an aborted command.
    ASSERT_EQ(Control("nak 131"), 0);
    std::vector<uint8_t> list{0, 0, 0, 0, 0x2C, 6, 1, 0, 0, 0, 0, 0};
    r = Scsi({0x15, 0x10, 0, 0, 12, 0}, 2, &list);
    EXPECT_EQ(r.sense[2] & 0x0F, 0x0B);
    usd->GetLastError(&e);
    EXPECT_EQ(e, 5034u);
}

TEST_F(DriverObject, ModePagesAreKeptOnTheHost) {
    ASSERT_EQ(Init(), S_OK);
    auto select39 = [&](uint8_t v) {
        std::vector<uint8_t> list{0, 0, 0, 0, 0x39, 8, v, 0, 0, 0, 0, 0, 0, 0};
        return Scsi({0x15, 0x10, 0, 0, 14, 0}, 2, &list);
    };
    StiEscapeResult r = select39(10);
    EXPECT_EQ(r.sense[12], 0x26);
    EXPECT_EQ(select39(12).requestStatus, 1);
    std::vector<uint8_t> sense(21);
    DWORD got = 0;
    Scsi({0x1A, 0, 0x39, 0, 21, 0}, 1, &sense, &got);
    EXPECT_EQ(got, 21u);
    EXPECT_EQ(sense[11], 0x39);
    EXPECT_EQ(sense[13], 12);
    std::vector<uint8_t> mixed{0, 0, 0, 0, 0x3C, 6, 0x80, 0x80, 0, 0, 0, 0};
    EXPECT_EQ(Scsi({0x15, 0x10, 0, 0, 12, 0}, 2, &mixed).sense[12], 0x26);
}

TEST_F(DriverObject, DiagnosticsByName) {
    ASSERT_EQ(Init(), S_OK);
    std::vector<uint8_t> count = Diagnostic("READ COUNT      ");
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 16, 0}, 2, &count).requestStatus, 1);
    std::vector<uint8_t> answer(10, 0xEE);
    DWORD got = 0;
    EXPECT_EQ(Scsi({0x1C, 0, 0, 0, 10, 0}, 1, &answer, &got).requestStatus, 1);
    EXPECT_EQ(got, 10u);
    const uint32_t n = answer[0] | answer[1] << 8 | answer[2] << 16 | static_cast<uint32_t>(answer[3]) << 24;
    EXPECT_EQ(n, 7u + 30u + 1000u + 128000u);

    std::vector<uint8_t> motor = Diagnostic("MOTOR MOVE      ", {0, 0, 0, 0});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 20, 0}, 2, &motor).requestStatus, 1);
    EXPECT_EQ(Scsi({0x1C, 0, 0, 0, 10, 0}, 1, &answer).sense[12], 0x2C);

    std::vector<uint8_t> read = Diagnostic("DEBUG,E2T,RED  X", {0x03, 0xE8, 0x00, 0x64});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 20, 0}, 2, &read).sense[12], 0x26);
    read = Diagnostic("DEBUG,E2T,RED  X", {0x00, 0x10, 0x00, 0x04});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 20, 0}, 2, &read).requestStatus, 1);
    std::vector<uint8_t> area(4);
    EXPECT_EQ(Scsi({0x1C, 0, 0, 0, 4, 0}, 1, &area, &got).requestStatus, 1);
    EXPECT_EQ(area, (std::vector<uint8_t>{0x71, 0x78, 0x7F, 0x86}));  // byte i of the area is i x 7 + 1

    std::vector<uint8_t> unknown = Diagnostic("NO SUCH THING   ");
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 16, 0}, 2, &unknown).sense[12], 0x26);

    // An EEPROM-image write holds the bytes its count names: a 4-byte block
    // asking for 200 is refused (nothing read past it, nothing written), two
    // bytes for a count of two are taken.
    std::vector<uint8_t> shortWrite = Diagnostic("DEBUG,E2T,WRT   ", {0x10, 200, 0x55, 0x66});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 20, 0}, 2, &shortWrite).sense[12], 0x26);
    std::vector<uint8_t> noCount = Diagnostic("DEBUG,E2T,WRT   ", {0x10});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 17, 0}, 2, &noCount).sense[12], 0x26);
    read = Diagnostic("DEBUG,E2T,RED  X", {0x00, 0x10, 0x00, 0x04});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 20, 0}, 2, &read).requestStatus, 1);
    EXPECT_EQ(Scsi({0x1C, 0, 0, 0, 4, 0}, 1, &area, &got).requestStatus, 1);
    EXPECT_EQ(area, (std::vector<uint8_t>{0x71, 0x78, 0x7F, 0x86}));  // the device's bytes unchanged
    std::vector<uint8_t> wholeWrite = Diagnostic("DEBUG,E2T,WRT   ", {0x10, 2, 0x55, 0x66});
    EXPECT_EQ(Scsi({0x1D, 0, 0, 0, 20, 0}, 2, &wholeWrite).requestStatus, 1);
}

// A SET WINDOW parameter list: the 8-byte header and one grey descriptor of
// `descLength` bytes (40 generic, 24 vendor).
std::vector<uint8_t> GreyWindow(uint16_t descLength = 64) {
    std::vector<uint8_t> w(8 + descLength, 0);
    w[6] = static_cast<uint8_t>(descLength >> 8);
    w[7] = static_cast<uint8_t>(descLength);
    uint8_t* d = w.data() + 8;
    auto be16 = [](uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); };
    auto be32 = [](uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); };
    be16(d + 2, 300);
    be16(d + 4, 300);
    be32(d + 14, 10200);  // 8.5 inch
    be32(d + 18, 13200);  // 11 inch
    d[25] = 2;
    d[26] = 8;
    uint8_t* v = d + 40;
    v[1] = 0x80;
    v[13] = 0xC0;
    be32(v + 14, 2400);
    be32(v + 18, 2400);
    return w;
}

TEST_F(DriverObject, CommandChecksOfTheEmulation) {
    ASSERT_EQ(Init(), S_OK);
    // A logical unit other than 0: the status stays as the caller left it.
    StiEscapeResult r = Scsi({0x00, 0x20, 0, 0, 0, 0});
    EXPECT_EQ(r.requestStatus, 0);
    // REQUEST SENSE cut to its allocation length.
    Scsi({0x04, 0, 0, 0, 0, 0});
    std::vector<uint8_t> sense(18, 0xEE);
    DWORD got = 99;
    Scsi({0x03, 0, 0, 0, 4, 0}, 1, &sense, &got);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(sense[0], 0xF0);
    EXPECT_EQ(sense[2], 5);
    EXPECT_EQ(sense[4], 0xEE);
    Scsi({0x03, 0, 0, 0, 0, 0}, 1, &sense, &got);
    EXPECT_EQ(got, 0u);
    // SET WINDOW: a second window, a bad resolution, and a descriptor that
    // passes the checks.
    std::vector<uint8_t> two = GreyWindow();
    std::vector<uint8_t> second(two.begin() + 8, two.end());
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 136, 0}, 2, &two).sense[12], 0x25);
    std::vector<uint8_t> bad = GreyWindow();
    bad[8 + 2] = 0;
    bad[8 + 3] = 40;  // X resolution 40
    EXPECT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &bad).sense[12], 0x26);
    std::vector<uint8_t> good = GreyWindow();
    r = Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &good);
    EXPECT_EQ(r.requestStatus, 1);
    // The tone levels and the no-pattern marker the family's support library
    // sends are taken: the tone comes from the tone table.
    good[8 + 22] = 0x80;
    good[8 + 24] = 0x80;
    good[8 + 28] = 0x7F;
    EXPECT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &good).requestStatus, 1);
    // Tone table: the length must be the input entries + 10.
    std::vector<uint8_t> tone(266, 0);
    tone[4] = 1;   // 256 input entries
    tone[6] = 1;   // 256 output entries
    EXPECT_EQ(Scsi({0x2A, 0, 0x83, 0, 0, 0, 0, 0x01, 0x0A, 0}, 2, &tone).requestStatus, 1);
    tone[4] = 4;   // 1024 entries in a 266-byte block
    EXPECT_EQ(Scsi({0x2A, 0, 0x83, 0, 0, 0, 0, 0x01, 0x0A, 0}, 2, &tone).sense[12], 0x26);
    EXPECT_EQ(Scsi({0x2A, 0, 0x83, 0, 0, 0, 0, 0x01, 0x00, 0}, 2, &tone).sense[12], 0x24);
}

TEST_F(DriverObject, AccessRightIsOneHolderAtATime) {
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(usd->LockDevice(), S_OK);
    EXPECT_EQ(usd->LockDevice(), kLocked);
    EXPECT_EQ(usd->UnLockDevice(), S_OK);
    EXPECT_EQ(usd->UnLockDevice(), static_cast<HRESULT>(0x8007009Eu));
    // Another holder of the device's access-right mutex.
    HANDLE other = CreateMutex(nullptr, FALSE, "Global\\KvrtwStiMutexUsbscan0");
    ASSERT_TRUE(other);
    EXPECT_EQ(usd->LockDevice(), kLocked);
    CloseHandle(other);
    EXPECT_EQ(usd->LockDevice(), S_OK);
    EXPECT_EQ(usd->UnLockDevice(), S_OK);
}

TEST_F(DriverObject, ScanButtonReachesTheServiceThroughPolling) {
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(usd->GetStatus(nullptr), E_INVALIDARG);
    STINOTIFY note{};
    EXPECT_EQ(usd->GetNotificationData(&note), static_cast<HRESULT>(0x80070103u));
    ASSERT_EQ(Control("button scan"), 0);
    STI_DEVICE_STATUS st{sizeof st, STI_DEVSTATUS_ONLINE_STATE | STI_DEVSTATUS_EVENTS_STATE, 0, 0, 0, 0};
    // While the TWAIN data source runs no event is polled.
    HANDLE twain = CreateMutex(nullptr, FALSE, "KvrtwainMutex6407");
    ASSERT_EQ(usd->GetStatus(&st), S_OK);
    EXPECT_EQ(st.dwOnlineState, STI_ONLINESTATE_OPERATIONAL);
    EXPECT_EQ(st.dwEventHandlingState & STI_EVENTHANDLING_PENDING, 0u);
    EXPECT_EQ(usd->GetNotificationData(&note), static_cast<HRESULT>(0x80070103u));
    CloseHandle(twain);
    ASSERT_EQ(usd->GetStatus(&st), S_OK);
    EXPECT_NE(st.dwEventHandlingState & STI_EVENTHANDLING_PENDING, 0u);
    ASSERT_EQ(usd->GetNotificationData(&note), S_OK);
    EXPECT_EQ(note.dwSize, 84u);
    EXPECT_EQ(note.guidNotificationCode, kScanImage);
    EXPECT_EQ(usd->GetNotificationData(&note), static_cast<HRESULT>(0x80070103u));
}

// The event relay's side of the power-off notice, on its own thread.
struct NoticeReader {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, zimrasti::kErpEventName);
    zimrasti::ErpLot6Notice seen{};
    bool got = false;
    std::thread thread{[this] {
        if (WaitForSingleObject(event, 5000) != WAIT_OBJECT_0) return;
        HANDLE map = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, zimrasti::kErpMapName);
        if (map) {
            if (void* v = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                std::memcpy(&seen, v, sizeof seen);
                UnmapViewOfFile(v);
                got = true;
            }
            CloseHandle(map);
        }
        HANDLE end = OpenEvent(EVENT_MODIFY_STATE, FALSE, zimrasti::kErpEndEventName);
        if (end) {
            SetEvent(end);
            CloseHandle(end);
        }
    }};
    ~NoticeReader() {
        if (thread.joinable()) thread.join();
        CloseHandle(event);
    }
};

TEST_F(DriverObject, PowerOffNoticeReachesTheEventRelay) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(Control("poweroff on"), 0);
    std::vector<uint8_t> hw(12);
    // No reader: the notice stays and the hardware status reports it.
    Scsi({0xC2, 0, 0, 0, 0, 0, 0, 0, 12, 0}, 1, &hw);
    EXPECT_EQ(hw[6], 0x10);
    {
        NoticeReader reader;
        Scsi({0xC2, 0, 0, 0, 0, 0, 0, 0, 12, 0}, 1, &hw);
        reader.thread.join();
        ASSERT_TRUE(reader.got);
        EXPECT_EQ(hw[6], 0);
        EXPECT_EQ(std::string(reader.seen.deviceName, 16), std::string("ZIMRA-SM").append(8, '\0'));
        EXPECT_EQ(reader.seen.value, 2u);
    }
}

TEST_F(DriverObject, AClosedDeviceIsReportedAsGone) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(Control("disconnect"), 0);
    StiEscapeResult r = Scsi({0x12, 0, 0, 0, 36, 0}, 1);
    EXPECT_EQ(r.requestStatus, 8);
    ASSERT_EQ(Control("reconnect"), 0);
}

TEST(PlainExports, DriveOneDeviceWithoutTheService) {
    using Create = int (*)(const char*);
    using Release = int (*)();
    using Escape = int (*)(DWORD, void*, DWORD, void*, DWORD, DWORD*);
    using Lock = HRESULT (*)();
    const Driver& d = TheDriver();
    ASSERT_TRUE(d.module);
    auto create = d.Proc<Create>("ScannerCreate");
    auto release = d.Proc<Release>("ScannerRelease");
    auto escape = d.Proc<Escape>("ScannerEscape");
    auto lock = d.Proc<Lock>("ScannerLock");
    auto unlock = d.Proc<Lock>("ScannerUnLock");
    ASSERT_TRUE(create && release && escape && lock && unlock);
    ASSERT_EQ(Control("reset"), 0);

    StiEscapeResult result{};
    StiEscapeRequest req{};
    req.size = sizeof req;
    req.kind = kStiEscapeKindScsi;
    req.cdbLength = 6;
    req.result = reinterpret_cast<BYTE*>(&result);
    EXPECT_EQ(escape(0, &req, sizeof req, nullptr, 0, nullptr), 0);
    EXPECT_EQ(result.requestStatus, 0);  // nothing done before ScannerCreate
    EXPECT_EQ(lock(), 0);
    EXPECT_EQ(unlock(), 0);

    EXPECT_EQ(create("\\\\.\\Usbscan5"), 1);  // no such device: still 1
    EXPECT_EQ(release(), 1);
    EXPECT_EQ(create(kPort), 1);
    EXPECT_EQ(lock(), S_OK);
    EXPECT_EQ(escape(0, &req, sizeof req, nullptr, 0, nullptr), 0);
    EXPECT_EQ(result.requestStatus, 1);
    EXPECT_EQ(unlock(), S_OK);
    EXPECT_EQ(release(), 1);
}

}  // namespace

namespace {

// A colour SET WINDOW parameter list at `res` dpi over 8.5 x 11 inches.
std::vector<uint8_t> ColourWindow() {
    std::vector<uint8_t> w = GreyWindow();
    uint8_t* d = w.data() + 8;
    d[25] = 5;
    uint8_t* v = d + 40;
    v[0] = 0xC1;
    v[2] = 0x01;
    v[3] = 0x05;
    return w;
}

struct PageCase {
    const char* name;
    bool colour;
    uint32_t rawPixels;  // device scanning width: triples in colour, bytes in grey
};

}  // namespace

// A page read end to end through the escapes: SET WINDOW, SCAN, READ until
// the end-of-page sense; every delivered byte is the simulated device's raw
// byte at the line and pixel it stands for.
TEST_F(DriverObject, APageIsReadEndToEnd) {
    const PageCase cases[] = {{"grey", false, 480 * 3}, {"colour", true, 2400}};
    // The colour planes are compared exactly, without the colour shift.
    plat::WritePrivateProfileString("NoneIrozure", "Mode", "1",
                                    plat::JoinPath(plat::StateFolder("System32"), "ZimraMiniDrv.ini").c_str());
    for (const PageCase& c : cases) {
        ASSERT_EQ(Control("sensor on"), 0);
        ASSERT_EQ(Init(), S_OK);
        std::vector<uint8_t> window = c.colour ? ColourWindow() : GreyWindow();
        ASSERT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &window).requestStatus, 1) << c.name;
        std::vector<uint8_t> id{0};
        ASSERT_EQ(Scsi({0x1B, 0, 0, 0, 1, 0}, 2, &id).requestStatus, 1) << c.name;

        const uint32_t width = 2550, lines = 3300, P = width * (c.colour ? 3 : 1);
        std::vector<uint8_t> size(25);
        ASSERT_EQ(Scsi({0x28, 0, 0x80, 0, 0, 0, 0, 0, 25, 0}, 1, &size).requestStatus, 1);
        EXPECT_EQ(size[2] << 8 | size[3], int(width));
        EXPECT_EQ(size[6] << 8 | size[7], int(lines));

        std::vector<uint8_t> page;
        const uint32_t chunk = 61 * P + 5;  // not a whole number of lines
        StiEscapeResult r{};
        for (int reads = 0; reads < 100; ++reads) {
            std::vector<uint8_t> part(chunk);
            DWORD got = 0;
            r = Scsi({0x28, 0, 0, 0, 0, 0, uint8_t(chunk >> 16), uint8_t(chunk >> 8), uint8_t(chunk), 0}, 1, &part, &got);
            page.insert(page.end(), part.begin(), part.begin() + got);
            if (r.requestStatus != 1) break;
        }
        EXPECT_EQ(r.sense[12], 0) << int(r.sense[2]) << " " << int(r.sense[13]);
        ASSERT_EQ(page.size(), size_t(P) * lines) << c.name;
        EXPECT_EQ(r.requestStatus, 4) << c.name;
        EXPECT_EQ(r.sense[2], 0x60) << c.name;  // EOM and ILI, no sense key
        const uint32_t residue = uint32_t(r.sense[3]) << 24 | r.sense[4] << 16 | r.sense[5] << 8 | r.sense[6];
        EXPECT_EQ(residue, chunk - (lines % 61) * P) << c.name;
        // Pixel x of a line is sensor position 10 + x of the drawn page (the
        // valid area of 9a - 32 = 1264 pixels at 300 dpi, no offsets); colour
        // plane k lies in byte 2 - k; the window beyond the sensor is blank.
        size_t wrong = 0;
        const uint32_t n = c.colour ? 3 : 1;
        for (uint32_t y = 0; y < lines; ++y)
            for (uint32_t x = 0; x < P; ++x) {
                const uint32_t pixel = x / n, plane = c.colour ? 2 - x % 3 : 0;
                const uint8_t want = pixel < 1264 ? SimSensorSample(y, 10 + pixel, plane) : 0;
                wrong += page[size_t(y) * P + x] != want;
            }
        EXPECT_EQ(wrong, 0u) << c.name;

        // After the page end, READ answers the end of page again with nothing.
        std::vector<uint8_t> more(P);
        DWORD got = 99;
        r = Scsi({0x28, 0, 0, 0, 0, 0, uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P), 0}, 1, &more, &got);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(r.sense[2], 0x60);
    }
}

TEST_F(DriverObject, CancelAndAStalledDeviceEndThePage) {
    ASSERT_EQ(Init(), S_OK);
    std::vector<uint8_t> window = GreyWindow();
    ASSERT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &window).requestStatus, 1);
    std::vector<uint8_t> id{0};
    const uint32_t P = 2550;
    std::vector<uint8_t> line(P);
    auto read = [&](DWORD* got) {
        return Scsi({0x28, 0, 0, 0, 0, 0, uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P), 0}, 1, &line, got);
    };
    // READ before any SCAN has no page to read.
    DWORD got = 0;
    EXPECT_EQ(read(&got).requestStatus, 4);

    // SCAN, one line, then SCANNER CONTROL cancel: the page is gone, the
    // scan unit off.
    ASSERT_EQ(Scsi({0x1B, 0, 0, 0, 1, 0}, 2, &id).requestStatus, 1);
    EXPECT_EQ(read(&got).requestStatus, 1);
    EXPECT_EQ(got, P);
    EXPECT_EQ(Scsi({0xF1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}).requestStatus, 1);
    EXPECT_EQ(read(&got).requestStatus, 4);
    SimFirmLoggedCommand log[4096];
    uint32_t n = 0;
    SimScannerFirmGetLog(kPort, log, 4096, &n, 1);
    ASSERT_GT(n, 0u);
    bool unitOff = false;
    for (uint32_t i = 0; i < n; ++i) unitOff = unitOff || (log[i].command == 0xD0 && log[i].dataLength == 1 && log[i].data[0] == 0);
    EXPECT_TRUE(unitOff);

    // A device that stops sending after its first block: the reader's
    // failure reaches READ as an aborted command (80h/01h).
    ASSERT_EQ(Control("stall 10"), 0);
    ASSERT_EQ(Scsi({0x1B, 0, 0, 0, 1, 0}, 2, &id).requestStatus, 1);
    StiEscapeResult r{};
    for (int i = 0; i < 3400; ++i) {
        r = read(&got);
        if (r.requestStatus != 1) break;
    }
    EXPECT_EQ(r.requestStatus, 4);
    EXPECT_EQ(r.sense[2] & 0x0F, 0x0B);
    EXPECT_EQ(r.sense[12], 0x80);
    EXPECT_EQ(r.sense[13], 0x01);
}

// A SET WINDOW while a page is still being read ends that page: the page
// buffer was made for the old window, and READ must not go on with the new
// window's geometry over it.
TEST_F(DriverObject, ANewWindowEndsThePageInProgress) {
    ASSERT_EQ(Init(), S_OK);
    std::vector<uint8_t> grey = GreyWindow();
    ASSERT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &grey).requestStatus, 1);
    std::vector<uint8_t> id{0};
    ASSERT_EQ(Scsi({0x1B, 0, 0, 0, 1, 0}, 2, &id).requestStatus, 1);
    const uint32_t greyLine = 2550;
    std::vector<uint8_t> part(greyLine);
    DWORD got = 0;
    ASSERT_EQ(Scsi({0x28, 0, 0, 0, 0, 0, 0, uint8_t(greyLine >> 8), uint8_t(greyLine), 0}, 1, &part, &got).requestStatus, 1);

    std::vector<uint8_t> colour = ColourWindow();
    ASSERT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &colour).requestStatus, 1);
    const uint32_t chunk = 61 * 2550 * 3;
    std::vector<uint8_t> lines(chunk);
    StiEscapeResult r{};
    for (int reads = 0; reads < 60; ++reads) {
        r = Scsi({0x28, 0, 0, 0, 0, 0, uint8_t(chunk >> 16), uint8_t(chunk >> 8), uint8_t(chunk), 0}, 1, &lines, &got);
        if (r.requestStatus != 1) break;
    }
    EXPECT_EQ(r.requestStatus, 4);  // no page: the grey one has ended
    EXPECT_EQ(got, 0u);

    // The new window scans normally.
    ASSERT_EQ(Scsi({0x1B, 0, 0, 0, 1, 0}, 2, &id).requestStatus, 1);
    r = Scsi({0x28, 0, 0, 0, 0, 0, uint8_t(chunk >> 16), uint8_t(chunk >> 8), uint8_t(chunk), 0}, 1, &lines, &got);
    EXPECT_EQ(r.requestStatus, 1);
    EXPECT_EQ(got, chunk);
}

// Deskew and crop through the escapes: the device draws a 2 x 2.5 inch sheet
// in a 3 x 3.5 inch window, skewed on its dark backing, with the zebra lines of a deskew-and-crop scan;
// the filter library of the tree finds it, and the page READ delivers is the
// straight document alone, at the size READ's pixel-size answer reports.
TEST_F(DriverObject, ASkewedSheetIsDeskewedAndCropped) {
    struct Case {
        const char* name;
        bool colour;
        const char* sheet;
    };
    const Case cases[] = {{"grey, 3 degrees", false, "sheet at 0.3 0.4 size 2 2.5 skew 3"},
                          {"grey, -5 degrees", false, "sheet at 0.3 0.4 size 2 2.5 skew -5"},
                          {"colour, 4 degrees", true, "sheet at 0.3 0.4 size 2 2.5 skew 4"}};
    auto be32 = [](const std::vector<uint8_t>& b, size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Control("reset"), 0);
        ASSERT_EQ(Control("sensor on"), 0);
        ASSERT_EQ(Control(c.sheet), 0) << c.name;
        ASSERT_EQ(Init(), S_OK);
        std::vector<uint8_t> dnc{0, 0, 0, 0, 0x3C, 6, 0x80, 0x80, 0x80, 0, 0, 0};
        ASSERT_EQ(Scsi({0x15, 0x10, 0, 0, 12, 0}, 2, &dnc).requestStatus, 1) << c.name;
        std::vector<uint8_t> window = c.colour ? ColourWindow() : GreyWindow();
        uint8_t* d = window.data() + 8;
        d[14] = 0, d[15] = 0, d[16] = 0x0E, d[17] = 0x10;  // 3 inches wide
        d[18] = 0, d[19] = 0, d[20] = 0x10, d[21] = 0x68;  // 3.5 inches long
        ASSERT_EQ(Scsi({0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0}, 2, &window).requestStatus, 1) << c.name;
        std::vector<uint8_t> id{0};
        ASSERT_EQ(Scsi({0x1B, 0, 0, 0, 1, 0}, 2, &id).requestStatus, 1) << c.name;
        const uint32_t n = c.colour ? 3 : 1, P = 900 * n;

        std::vector<uint8_t> page;
        StiEscapeResult r{};
        const uint32_t chunk = 60 * P;
        for (int reads = 0; reads < 60; ++reads) {
            std::vector<uint8_t> part(chunk);
            DWORD got = 0;
            r = Scsi({0x28, 0, 0, 0, 0, 0, uint8_t(chunk >> 16), uint8_t(chunk >> 8), uint8_t(chunk), 0}, 1, &part, &got);
            page.insert(page.end(), part.begin(), part.begin() + got);
            if (r.requestStatus != 1) break;
        }
        EXPECT_EQ(r.sense[2] & 0x40, 0x40) << c.name << " status " << int(r.requestStatus) << " sense "
                                           << int(r.sense[2]) << "/" << int(r.sense[12]) << "/" << int(r.sense[13]);

        std::vector<uint8_t> size(25);
        ASSERT_EQ(Scsi({0x28, 0, 0x80, 0, 0, 0, 0, 0, 25, 0}, 1, &size).requestStatus, 1);
        EXPECT_EQ(be32(size, 0), 900u);
        EXPECT_EQ(be32(size, 4), 1050u);
        const uint32_t width = be32(size, 8), lines = be32(size, 12);
        // The document is 600 x 750 pixels; the filter may keep or lose a
        // few pixels at each edge.
        EXPECT_NEAR(double(width), 600.0, 12.0) << c.name;
        EXPECT_NEAR(double(lines), 750.0, 12.0) << c.name;
        EXPECT_EQ(width * n % 4, 0u) << c.name;
        ASSERT_EQ(page.size(), size_t(width) * n * lines) << c.name;
        // Straight paper only: no backing inside a margin of 6 pixels, and
        // no zebra line left (paper reads 216, less 8 a colour plane).
        size_t backing = 0, zebra = 0;
        for (uint32_t y = 6; y + 6 < lines; ++y)
            for (uint32_t x = 6 * n; x + 6 * n < width * n; ++x) {
                const uint8_t v = page[size_t(y) * width * n + x];
                backing += v < 80;
                zebra += v >= 80 && v < 170;
            }
        EXPECT_EQ(backing, 0u) << c.name;
        EXPECT_EQ(zebra, 0u) << c.name;
    }
}
