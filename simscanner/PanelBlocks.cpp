#include "simscanner/PanelBlocks.h"

#include "simscanner/Diagnostics.h"

#include <cstring>
#include <string>

namespace simscanner {
namespace {

void PanelBlockAnswer(Device& dev, const void* data, uint32_t length) {
    std::memcpy(dev.state.diagAnswer, data, length);
    dev.state.diagLength = length;
}

void PanelBlockProduct(const Device& dev, uint8_t* out16) {
    std::memset(out16, ' ', 16);
    const std::string& product = dev.config.product;
    std::memcpy(out16, product.data(), product.size() < 16 ? product.size() : 16);
}

// Stores `count` bytes in both the working and the committed memory.
void PanelBlockStore(Device& dev, uint32_t at, const uint8_t* data, uint32_t count) {
    std::memcpy(dev.state.eeprom + at, data, count);
    std::memcpy(dev.committedEeprom + at, data, count);
    dev.eepromDirty = true;
}

void PanelBlockLengthRecord(Device& dev, uint32_t length) {
    const uint8_t record[4] = {uint8_t(length >> 8), uint8_t(length), 0, 1};
    PanelBlockAnswer(dev, record, sizeof record);
}

bool PanelBlockRecordIs(const uint8_t* p, uint32_t length) { return ((uint32_t(p[0]) << 8) | p[1]) == length; }

// The three settings commands; `p`/`n` after the name. The store answer is
// `answerLength` bytes.
bool PanelBlockSettings(Device& dev, const uint8_t* name, const uint8_t* p, uint32_t n, uint32_t answerLength) {
    if (std::memcmp(name, "GET Xqp SET LEN ", kDiagNameLength) == 0) {
        if (n != 0) return false;
        PanelBlockLengthRecord(dev, kXqpSettingsLength);
        return true;
    }
    if (std::memcmp(name, "GET Xqp SET DAT ", kDiagNameLength) == 0) {
        if (n != 4 || !PanelBlockRecordIs(p, kXqpSettingsLength)) return false;
        uint8_t data[kXqpSettingsLength];
        PanelBlockProduct(dev, data);
        std::memcpy(data + 16, dev.state.eeprom + kXqpFirstByte, kXqpEndByte - kXqpFirstByte);
        PanelBlockAnswer(dev, data, sizeof data);
        return true;
    }
    if (std::memcmp(name, "PUT Xqp SET DAT ", kDiagNameLength) == 0) {
        uint8_t product[16];
        PanelBlockProduct(dev, product);
        uint8_t answer[4] = {};
        const bool fits = n == 4 + kXqpSettingsLength && PanelBlockRecordIs(p, kXqpSettingsLength) &&
                          std::memcmp(p + 4, product, 16) == 0;
        if (fits)
            PanelBlockStore(dev, kXqpFirstByte, p + 4 + 16, kXqpEndByte - kXqpFirstByte);
        else
            answer[0] = 0x80;  // refused: another product, or a block of another size
        PanelBlockAnswer(dev, answer, answerLength);
        return true;
    }
    return false;
}

}  // namespace

bool RunPanelBlockDiagnostic(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    handled = false;
    if (length < kDiagNameLength) return false;
    const uint8_t* p = block + kDiagNameLength;
    const uint32_t n = length - kDiagNameLength;
    auto is = [block](const char* name) { return std::memcmp(block, name, kDiagNameLength) == 0; };
    if (is("GET Xqp SET LEN ") || is("GET Xqp SET DAT ") || is("PUT Xqp SET DAT ")) {
        handled = true;
        return PanelBlockSettings(dev, block, p, n, 2);
    }
    if (is("TPS THROUGH     ")) {
        handled = true;
        if (n < 2 + kDiagNameLength || p[0] != 0) return false;
        const uint8_t* inner = p + 2;
        static const char* const kRoutes[3] = {"GET Xqp SET LEN ", "GET Xqp SET DAT ", "PUT Xqp SET DAT "};
        if (p[1] < 0x20 || p[1] > 0x22 || std::memcmp(inner, kRoutes[p[1] - 0x20], kDiagNameLength) != 0)
            return false;
        return PanelBlockSettings(dev, inner, inner + kDiagNameLength, n - 2 - kDiagNameLength, 3);
    }
    if (is("GET QMFS PTN LEN")) {
        handled = true;
        if (n != 0) return false;
        PanelBlockLengthRecord(dev, kQmfsLength);
        return true;
    }
    if (is("GET QMFS PTN DAT")) {
        handled = true;
        if (n != 4 || !PanelBlockRecordIs(p, kQmfsLength)) return false;
        PanelBlockAnswer(dev, dev.state.eeprom + kQmfsFirstByte, kQmfsLength);
        return true;
    }
    if (is("PUT QMFS PTN DAT")) {
        handled = true;
        uint8_t answer[3] = {};
        if (n == 4 + kQmfsLength && PanelBlockRecordIs(p, kQmfsLength))
            PanelBlockStore(dev, kQmfsFirstByte, p + 4, kQmfsLength);
        else
            answer[0] = 0x80;
        PanelBlockAnswer(dev, answer, sizeof answer);
        return true;
    }
    return false;
}

}  // namespace simscanner
