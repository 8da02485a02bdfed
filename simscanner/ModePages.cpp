#include "simscanner/ModePages.h"

#include <cstring>

namespace simscanner {
namespace {

struct PageRow {
    uint8_t page;
    uint8_t length;  // parameter list length: 4 header bytes, code, length, data
};

// The pages the driver selects and their parameter lengths.
constexpr PageRow kPages[] = {
    {0x29, 12}, {0x2A, 12}, {0x2B, 22}, {0x2C, 12}, {0x2D, 12}, {0x2E, 22}, {0x2F, 12}, {0x32, 12},
    {0x33, 12}, {0x34, 12}, {0x35, 12}, {0x37, 12}, {0x38, 12}, {0x39, 14}, {0x3A, 12}, {0x3B, 12},
    {0x3C, 12}, {0x3D, 12}, {0x3E, 12},
};

// The parameter length of each page from 0x29 to 0x3E (0: not selected),
// looked up at every command by the state check.
struct PageLengths {
    uint8_t length[kModePageSlots] = {};
    constexpr PageLengths() {
        for (const PageRow& r : kPages) length[r.page - 0x29] = r.length;
    }
};
constexpr PageLengths kLengths;

}  // namespace

uint32_t ModePageLength(uint8_t page) {
    return page >= 0x29 && page < 0x29 + kModePageSlots ? kLengths.length[page - 0x29] : 0;
}

void InitModePages(DeviceState& st) {
    std::memset(st.modePages, 0, sizeof st.modePages);
    for (const PageRow& r : kPages) {
        uint8_t* p = st.modePages[r.page - 0x29];
        p[4] = r.page;
        p[5] = static_cast<uint8_t>(r.length - 6);
    }
}

bool ModeSelect(Device& dev, const uint8_t* data, uint32_t length, Sense& error) {
    error = Sense::Illegal(kAscInvalidFieldInParameters);
    if (length < 6) return false;
    uint8_t page = data[4] & 0x3F;
    uint32_t expected = ModePageLength(page);
    if (expected == 0 || length != expected || data[5] != length - 6) return false;
    uint8_t* slot = dev.state.modePages[page - 0x29];
    std::memset(slot, 0, kModePageBytes);
    std::memcpy(slot, data, length);
    std::memset(slot, 0, 4);
    slot[4] = page;
    dev.dirty = true;
    return true;
}

bool ModeSense(const Device& dev, uint8_t page, uint8_t* answer, uint32_t& answerLength, Sense& error) {
    uint32_t length = ModePageLength(page);
    if (length == 0) {
        error = Sense::Illegal(kAscInvalidFieldInCdb);
        return false;
    }
    std::memcpy(answer, dev.state.modePages[page - 0x29], length);
    answer[0] = static_cast<uint8_t>(length - 1);
    answerLength = length;
    return true;
}

}  // namespace simscanner
