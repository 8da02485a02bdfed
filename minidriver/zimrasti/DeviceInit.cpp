// Device initialisation: the firmware update from the newest installed
// firmware file, and the device's EEPROM presented as a 256-byte image in the
// address layout of the family's diagnostics.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <vector>

namespace zimrasti {
namespace {

constexpr uint32_t kFirmwareBytes = 65536;
constexpr uint32_t kFirmwareFileMin = 256 + kFirmwareBytes + 1;

// Image address <- device EEPROM address.
struct AddressPair {
    uint8_t image, device;
};
constexpr AddressPair kAddressTable[] = {
    {0, 0x56},   {1, 0x57},   {11, 0x59},  {13, 0x58},  {27, 0x68},  {28, 0x67},  {37, 0x69},  {39, 0x70},
    {44, 0x71},  {45, 0x72},  {55, 0x5A},  {57, 0x5B},  {64, 0x7D},  {83, 0x6A},  {84, 0x6B},  {85, 0x6C},
    {88, 0x75},  {89, 0x76},  {92, 0x77},  {93, 0x78},  {96, 0x6D},  {97, 0x6E},  {98, 0x6F},  {99, 0x79},
    {100, 0x7A}, {101, 0x7B}, {102, 0x7C}, {118, 0x73}, {121, 0x7F}, {126, 0x74}, {147, 0x93}, {160, 0x5C},
    {161, 0x5D}, {162, 0x5E}, {163, 0x5F}, {164, 0x60}, {165, 0x61}, {166, 0x62}, {167, 0x63}, {168, 0x64},
    {169, 0x65}, {170, 0x66}, {173, 0xAD}, {174, 0xAE}, {175, 0xAF}, {176, 0xB0}, {177, 0xB1}, {178, 0xB2},
    {230, 0xE6}, {231, 0xE7}, {235, 0x80}, {247, 0x7E},
};
static_assert(sizeof kAddressTable / sizeof kAddressTable[0] == 52);

int DeviceAddressOf(uint32_t image) {
    for (const AddressPair& p : kAddressTable)
        if (p.image == image) return p.device;
    return -1;
}

bool IsDeviceAddress(uint32_t address) {
    for (const AddressPair& p : kAddressTable)
        if (p.device == address) return true;
    return false;
}

void RefreshWhiteLevels(CScsiConverter& conv) { std::memcpy(conv.firm.whiteLevels, conv.eepromImage + 160, 11); }

const char* FirmwareStem(uint32_t model) { return model == kModelPirnoA ? "pnoa" : "zma"; }

}  // namespace

FirmwareFile FindFirmwareFile(uint32_t modelId, const std::string& windowsFolder) {
    FirmwareFile best;
    const std::string stem = std::string(FirmwareStem(modelId)) + "_";
    if (!windowsFolder.empty()) {
        const std::string folder = plat::JoinPath(windowsFolder, kFirmwareFolder);
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // stem, an underscore, four characters and ".nal"
                if (name.size() < stem.size() + 4 + 4 || name.compare(0, stem.size(), stem) != 0) continue;
                if (strcasecmp(name.c_str() + name.size() - 4, ".nal") != 0) continue;
                std::string version = name.substr(name.size() - 8, 4);
                for (char& c : version) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (version > "0000" && version > best.version) {
                    best.version = version;
                    best.path = plat::JoinPath(folder, name);
                }
            }
            closedir(d);
        }
    }
    if (best.path.empty()) {
        best.version = "0000";
        const std::string system = SystemDirectory();
        const std::string file = stem + "0000.nal";
        best.path = system.empty() ? file : plat::JoinPath(system, file);
    }
    return best;
}

HRESULT UpdateFirmware(CScsiConverter& conv, const std::string& windowsFolder, uint32_t statusWaitMs) {
    CZorqQuasorFirmCommand& f = conv.firm;
    const FirmwareFile file = FindFirmwareFile(f.modelId, windowsFolder);
    const DWORD start = plat::GetTickCount();
    uint8_t s[2] = {};
    while (f.ReadStatus(s, 2) != 0) {
        if (plat::GetTickCount() - start > statusWaitMs) {
            f.lastDeviceError = kBrokenExchange;
            return 1;
        }
        f.connected = 1;
        plat::Sleep(100);
    }
    if (s[0] & 0x80) {
        f.lastDeviceError = s[1];
        return 1;
    }
    f.busPower = s[0] & 1;
    const bool running = (s[0] & 0x10) != 0;
    if (running) {
        uint8_t info[32];
        if (HRESULT hr = f.ReadDeviceInfo(info); hr != 0) return hr;
        if (std::string(f.firmwareVersion) >= file.version) return 0;
    }
    std::memcpy(f.firmwareVersion, file.version.c_str(), 4);
    f.firmwareVersion[4] = 0;

    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    if (!in) return plat::HRESULT_FROM_WIN32(plat::ERROR_FILE_NOT_FOUND);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, std::fclose);
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (size < static_cast<long>(kFirmwareFileMin)) return plat::E_FAIL;
    std::vector<uint8_t> image(static_cast<size_t>(size));
    if (std::fread(image.data(), 1, image.size(), in) != image.size()) return plat::E_FAIL;

    if (running)
        if (HRESULT hr = f.SimpleCommand(0x17); hr != 0) return hr;
    std::vector<uint8_t> block(4 + kFirmwareBytes + 1);
    const uint8_t header[4] = {0x01, 0x00, 0x01, 0x00};
    std::memcpy(block.data(), header, 4);
    std::memcpy(block.data() + 4, image.data() + 256, kFirmwareBytes);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < kFirmwareBytes; ++i) sum = static_cast<uint8_t>(sum + image[256 + i]);
    block[4 + kFirmwareBytes] = sum;
    {
        const auto lock = f.LockExchange();  // the download is one exchange
        if (HRESULT hr = f.SimpleCommand(0x06); hr != 0) return hr;
        if (HRESULT hr = f.WriteRaw(block.data(), 4); hr != 0) return hr;
        if (HRESULT hr = f.SendData(block.data() + 4, kFirmwareBytes + 1); hr != 0) return hr;
    }
    const uint8_t go = 0x80;
    if (HRESULT hr = f.CommandWithData(0x16, &go, 1); hr != 0) return hr;

    if (f.ReadStatus(s, 2) != 0) {
        f.lastDeviceError = kBrokenExchange;
        return 1;
    }
    if (s[0] & 0x80) {
        f.lastDeviceError = s[1];
        return 1;
    }
    if (s[0] & 0x10) {
        f.busPower = s[0] & 1;
        return 0;
    }
    f.lastDeviceError = kBrokenExchange;
    return 1;
}

HRESULT ReadEepromImage(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    uint8_t device[256] = {};
    const bool full = f.modelId == kModelZimra || std::strncmp(f.firmwareVersion, "0110", 4) >= 0;
    if (HRESULT hr = full ? f.ReadEepromImage(device) : f.ReadEepromImageOld(device); hr != 0) return hr;
    std::memset(conv.eepromImage, 0, sizeof conv.eepromImage);
    if (f.tuning.eeprom256AllCopy) std::memcpy(conv.eepromImage, device, sizeof device);
    for (const AddressPair& p : kAddressTable) conv.eepromImage[p.image] = device[p.device];
    return 0;
}

HRESULT ReadEepromImageBytes(CScsiConverter& conv, uint32_t start, uint32_t count, uint8_t* buffer, uint32_t size) {
    if (size < count || start > 256) return -1;
    if (start + count > 256) {
        std::memset(buffer, 0, size);
        count = 256 - start;
    }
    if (ReadEepromImage(conv) != 0) return -1;
    std::memcpy(buffer, conv.eepromImage + start, count);
    return 0;
}

HRESULT WriteEepromImage(CScsiConverter& conv, uint8_t start, uint8_t count, const uint8_t* bytes) {
    if (!bytes && count) return plat::E_INVALIDARG;
    // The image has 256 addresses; a request beyond it is refused whole.
    if (start + count > 256) return plat::E_INVALIDARG;
    CZorqQuasorFirmCommand& f = conv.firm;
    HRESULT last = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t address = start + i;
        if (conv.eepromImage[address] == bytes[i]) continue;
        conv.eepromImage[address] = bytes[i];
        int device = DeviceAddressOf(address);
        if (device < 0 && f.tuning.eeprom256AllCopy && !IsDeviceAddress(address)) device = static_cast<int>(address);
        if (device < 0) continue;
        last = f.WriteEepromBytes(static_cast<uint8_t>(device), &bytes[i], 1);
        if (last < 0) return last;
        plat::Sleep(100);
    }
    RefreshWhiteLevels(conv);
    return last;
}

HRESULT InitDevice(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    ReadTuningFile(conv);
    if (UpdateFirmware(conv, plat::SystemWindowsFolder()) == 0) {
        uint8_t info[32];
        if (f.ReadDeviceInfo(info) == 0) {
            std::memcpy(f.productName, info + 8, 8);
            std::memset(f.productName + 8, ' ', 8);
            f.productName[16] = 0;
        }
        if (ReadEepromImage(conv) == 0) RefreshWhiteLevels(conv);
    }
    const uint8_t on = 1;
    return f.CommandWithData(0xE1, &on, 1);
}

}  // namespace zimrasti
