#include "simscanner/PanelMemories.h"

#include <algorithm>
#include <cstring>

namespace simscanner {
namespace panelmem {

constexpr uint32_t kName = 16;
constexpr uint32_t kBlockDataMax = kPanelBlockMax - 4;
constexpr uint8_t kLutHeader[12] = {0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00};

uint32_t Be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

void Answer(Device& dev, const void* data, uint32_t length) {
    length = std::min(length, kDiagAnswerMax);
    std::memcpy(dev.state.diagAnswer, data, length);
    dev.state.diagLength = length;
}

// The first bytes of a block's answer: its record (LEN).
bool BlockLength(Device& dev, const uint8_t* block, uint32_t n) {
    if (n != 0) return false;
    Answer(dev, block, 4);
    return true;
}

// DAT with a 4-byte record: that many data bytes (zeros past the stored ones).
bool BlockData(Device& dev, const uint8_t* block, const uint8_t* p, uint32_t n) {
    if (n != 4) return false;
    const uint32_t want = Be16(p);
    if (want > kBlockDataMax) return false;
    uint8_t out[kBlockDataMax] = {};
    const uint32_t stored = std::min(Be16(block), kBlockDataMax);
    std::memcpy(out, block + 4, std::min(want, stored));
    Answer(dev, out, want);
    return true;
}

// A store status: 0x80 first when refused.
void StoreAnswer(Device& dev, bool refused) {
    const uint8_t a[4] = {static_cast<uint8_t>(refused ? 0x80 : 0x00), static_cast<uint8_t>(refused ? 0x01 : 0x00), 0, 0};
    Answer(dev, a, sizeof a);
}

bool TakeRefusal(Device& dev) {
    if (dev.state.storeRefusals == 0) return false;
    --dev.state.storeRefusals;
    return true;
}

// PUT: the block (its record, then as many data bytes as it says). An
// empty block (a record of length 0) is refused, as is one without its data.
bool BlockStore(Device& dev, uint8_t* block, const uint8_t* p, uint32_t n) {
    if (n < 4) return false;
    const uint32_t own = Be16(p);
    const bool refused = TakeRefusal(dev) || own == 0 || own > kBlockDataMax || n < 4 + own;
    if (!refused) {
        std::memset(block, 0, kPanelBlockMax);
        std::memcpy(block, p, 4 + own);
    }
    StoreAnswer(dev, refused);
    return true;
}

bool Lut(Device& dev, const uint8_t* p, uint32_t n) {
    if (n != sizeof kLutHeader + kLutSize || std::memcmp(p, kLutHeader, sizeof kLutHeader) != 0) return false;
    const bool refused = TakeRefusal(dev);
    if (!refused) {
        std::memcpy(dev.state.lut, p + sizeof kLutHeader, kLutSize);
        dev.state.lutLoaded = 1;
    }
    const uint8_t good[8] = {'G', 'O', 'O', 'D', 0, 0, 0, 0}, bad[8] = {'N', 'G', 0, 0, 0, 0, 0, 0};
    Answer(dev, refused ? bad : good, 8);
    return true;
}

bool Named(const uint8_t* block, uint32_t length, const char* name) {
    return length >= kName && std::memcmp(block, name, kName) == 0;
}

bool RunSetting(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    const uint8_t* p = block + kName;
    const uint32_t n = length - kName;
    handled = true;
    if (Named(block, length, "GET Xqp SET LEN ")) return BlockLength(dev, dev.state.xqpSettings, n);
    if (Named(block, length, "GET Xqp SET DAT ")) return BlockData(dev, dev.state.xqpSettings, p, n);
    if (Named(block, length, "PUT Xqp SET DAT ")) return BlockStore(dev, dev.state.xqpSettings, p, n);
    handled = false;
    return false;
}

}  // namespace panelmem

void InitPanelMemories(DeviceState& st) {
    for (uint32_t i = 0; i < kDeviceBlockSize; ++i) st.deviceBlock[i] = DeviceBlockByte(i);
    std::memset(st.xqpSettings, 0, sizeof st.xqpSettings);
    st.xqpSettings[0] = kXqpInitialLength >> 8, st.xqpSettings[1] = kXqpInitialLength & 0xFF;
    for (uint32_t i = 0; i < kXqpInitialLength; ++i) st.xqpSettings[4 + i] = XqpDataByte(i);
    std::memset(st.qmfsPattern, 0, sizeof st.qmfsPattern);
    st.qmfsPattern[1] = kQmfsInitialLength;
    for (uint32_t i = 0; i < kQmfsInitialLength; ++i) st.qmfsPattern[4 + i] = QmfsDataByte(i);
}

bool RunPanelDiagnostic(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    handled = false;
    if (length < panelmem::kName) return false;
    const uint8_t* p = block + panelmem::kName;
    const uint32_t n = length - panelmem::kName;
    if (panelmem::RunSetting(dev, block, length, handled)) return true;
    if (handled) return false;
    handled = true;
    dev.dirty = true;
    if (panelmem::Named(block, length, "TPS THROUGH     ")) {
        if (n >= 2 && p[0] == 0x00 && p[1] >= 0x20 && p[1] <= 0x22) {
            static const char* const kRoutes[] = {"GET Xqp SET LEN ", "GET Xqp SET DAT ", "PUT Xqp SET DAT "};
            if (!panelmem::Named(p + 2, n - 2, kRoutes[p[1] - 0x20])) return false;
            bool inner = false;
            return panelmem::RunSetting(dev, p + 2, n - 2, inner);
        }
        return panelmem::Lut(dev, p, n);
    }
    if (panelmem::Named(block, length, "GET QMFS PTN LEN")) return panelmem::BlockLength(dev, dev.state.qmfsPattern, n);
    if (panelmem::Named(block, length, "GET QMFS PTN DAT")) return panelmem::BlockData(dev, dev.state.qmfsPattern, p, n);
    if (panelmem::Named(block, length, "PUT QMFS PTN DAT")) return panelmem::BlockStore(dev, dev.state.qmfsPattern, p, n);
    if (panelmem::Named(block, length, "GET Xqp DEFAULT ")) {
        if (n != 0) return false;
        uint8_t image[kEepromSize];
        for (uint32_t i = 0; i < kEepromSize; ++i) image[i] = FactoryDefaultByte(i);
        panelmem::Answer(dev, image, sizeof image);
        return true;
    }
    handled = false;
    return false;
}

}  // namespace simscanner
