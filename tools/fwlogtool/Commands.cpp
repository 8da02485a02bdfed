#include "tools/fwlogtool/Commands.h"

#include "tools/fwlogtool/DeviceAccess.h"

#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"

#include <cstdio>
#include <cstring>

namespace fwlogtool {

namespace {

plat::IStiDevice* g_device = nullptr;
bool g_wow64Form = false;
std::string g_lastSrbError;

constexpr std::uint32_t kStatusBytes = 26;
constexpr std::uint32_t kBlock64Bytes = 40;

// Sets LastSrbError unless the status is success; 1 on success.
int EvaluateStatus(const std::uint8_t* status) {
    const std::uint32_t srb = status[0] | status[1] << 8 | status[2] << 16 | std::uint32_t(status[3]) << 24;
    if (srb == 1) return 1;
    char text[160];
    std::snprintf(text, sizeof text,
                  ",,,SRB Status = 0x%02X, Sense Key = 0x%02X, add sense code = 0x%02X, add sense qualifier = 0x%02X",
                  srb & 0xFF, status[8 + 2], status[8 + 12], status[8 + 13]);
    g_lastSrbError = text;
    return 0;
}

// 32-bit form: the block points at the caller's data and status area.
int Send32(const std::uint8_t* cdb, std::uint16_t cdbLength, std::uint8_t* data, std::uint32_t length, bool dataIn) {
    if (!g_device) return 0;
    std::uint8_t status[kStatusBytes] = {};
    plat::StiEscapeRequest block{};
    block.size = sizeof block;
    block.kind = plat::kStiEscapeKindScsi;
    block.cdbLength = cdbLength;
    block.dataLength = length;
    block.data = data;
    block.result = status;
    std::memcpy(block.cdb, cdb, cdbLength);
    plat::DWORD used = 0;
    const plat::HRESULT hr = g_device->Escape(dataIn ? plat::kStiEscapeDataIn : plat::kStiEscapeDataOut, &block,
                                              sizeof block, dataIn ? data : nullptr, dataIn ? length : 0, &used);
    if (hr < 0) return 0;
    return EvaluateStatus(status);
}

// 64-bit form: the data travel inside the two transfer buffers.
int Send64(const std::uint8_t* cdb, std::uint16_t cdbLength, std::uint8_t* data, std::uint32_t length, bool dataIn) {
    std::uint8_t* in = TransferBuffer(0);
    std::uint8_t* out = TransferBuffer(1);
    if (!g_device || !in || !out) return 0;
    if (dataIn ? length > kTransferBufferSize - kStatusBytes : length > kTransferBufferSize - kBlock64Bytes) return 0;
    const std::uint32_t inLength = dataIn ? kBlock64Bytes : kBlock64Bytes + length;
    std::memset(in, 0, inLength);
    auto put32 = [](std::uint8_t* at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(in, inLength);
    put32(in + 4, plat::kWiaEscapeKindScsi);
    in[8] = static_cast<std::uint8_t>(cdbLength);
    in[9] = static_cast<std::uint8_t>(cdbLength >> 8);
    put32(in + 10, length);
    std::memcpy(in + 22, cdb, cdbLength);
    if (!dataIn && length) std::memcpy(in + kBlock64Bytes, data, length);
    const std::uint32_t outLength = kStatusBytes + (dataIn ? length : 0);
    std::memset(out, 0, outLength);
    plat::DWORD used = 0;
    const plat::HRESULT hr = g_device->Escape(dataIn ? plat::kWiaEscapeDataIn : plat::kWiaEscapeDataOut, in, inLength,
                                              out, outLength, &used);
    if (hr < 0) return 0;
    if (dataIn && length) std::memcpy(data, out + kStatusBytes, length);
    return EvaluateStatus(out);
}

int Send(const std::uint8_t* cdb, std::uint16_t cdbLength, std::uint8_t* data, std::uint32_t length, bool dataIn) {
    return g_wow64Form ? Send64(cdb, cdbLength, data, length, dataIn) : Send32(cdb, cdbLength, data, length, dataIn);
}

std::uint8_t B(std::uint32_t v, int shift) { return static_cast<std::uint8_t>(v >> shift); }

}  // namespace

void SetCurrentDevice(plat::IStiDevice* device) { g_device = device; }
plat::IStiDevice* CurrentDevice() { return g_device; }
void SetWow64Form(bool on) { g_wow64Form = on; }
std::string& LastSrbError() { return g_lastSrbError; }

int Inquiry(int evpd, std::uint8_t* buffer, std::uint32_t length) {
    const std::uint8_t cdb[6] = {0x12, std::uint8_t(evpd ? 1 : 0), std::uint8_t(evpd ? 0xF0 : 0), 0, B(length, 0), 0};
    return Send(cdb, 6, buffer, length, true);
}

int InquiryE0(int evpd, std::uint8_t* buffer, std::uint32_t length) {
    const std::uint8_t cdb[6] = {0x12, std::uint8_t(evpd ? 1 : 0), std::uint8_t(evpd ? 0xE0 : 0), 0, B(length, 0), 0};
    return Send32(cdb, 6, buffer, length, true);
}

int ReadHardwareStatus(std::uint8_t* buffer, std::uint32_t length) {
    const std::uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, B(length, 8), B(length, 0), 0};
    return Send(cdb, 10, buffer, length, true);
}

int ReadHardwareStatus2(std::uint8_t* buffer, std::uint32_t length) {
    const std::uint8_t cdb[10] = {0xC3, 0, 0, 0, 0, 0, 0, B(length, 8), B(length, 0), 0};
    return Send(cdb, 10, buffer, length, true);
}

int SendDiagnostic(const std::uint8_t* parameters, std::uint32_t length) {
    const std::uint8_t cdb[6] = {0x1D, 0, 0, B(length, 8), B(length, 0), 0};
    return Send(cdb, 6, const_cast<std::uint8_t*>(parameters), length, false);
}

int ReceiveDiagnostic(std::uint8_t* buffer, std::uint32_t length) {
    const std::uint8_t cdb[6] = {0x1C, 0, 0, B(length, 8), B(length, 0), 0};
    return Send(cdb, 6, buffer, length, true);
}

int ReadData(std::uint8_t* buffer, std::uint32_t length, std::uint8_t dataTypeCode) {
    const std::uint8_t cdb[10] = {0x28, 0, dataTypeCode, 0, 0, 0, B(length, 16), B(length, 8), B(length, 0), 0};
    return Send(cdb, 10, buffer, length, true);
}

}  // namespace fwlogtool
