// The compression fields of the two window records of a scan start.
#include "vazazu/scanctl/scan/CompressionWindows.h"

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/JpegLevel.h"
#include "vazazu/scanctl/params/ReadDepth.h"

#include "platform/twain/Twain.h"

namespace {

// Only models with this bit get the reverse-image bit; on others both records have it cleared.
constexpr DWORD kWindowTakesReverseImage = 0x4;  // model image flags, bit 2
constexpr BYTE kReverseImageBit = 0x80;

// A null record is skipped, so either side may be absent. Only the top bit of the reverse byte is
// replaced: 0x85 with reverse 0 becomes 0x05. Type and argument are overwritten whole, so 0 and 0
// erase earlier values.
void WriteFields(BYTE* record, BYTE reverse, BYTE type, BYTE argument) {
    if (!record) return;
    record[kWindowReverseImageByte] = static_cast<BYTE>((record[kWindowReverseImageByte] & 0x7F) | reverse);
    record[kWindowCompressionTypeByte] = type;
    record[kWindowCompressionArgByte] = argument;
}

}  // namespace

void ApplyCompressionToWindows(DWORD* readReverse, BYTE* frontRecord, BYTE* backRecord) {
    const ScannerTableEntry& m = CurrentModelRecord;
    const bool windowReverse = (m.ImageFlags & kWindowTakesReverseImage) != 0;
    WORD compression = 0, argument = 0;
    BYTE type = 0, arg = 0, reverse = 0;
    if (GetSlotCompression(&compression, &argument, 1, FrontSideStore.param, FrontSideStore.ex)) {
        switch (compression) {
        // Group 3 one-dimensional, group 3 two-dimensional, group 4.
        case 2: type = 1, arg = static_cast<BYTE>(argument); break;
        case 4: type = 2, arg = static_cast<BYTE>(argument); break;
        case 5: type = 3, arg = static_cast<BYTE>(argument); break;
        case TWCP_JPEG: {
            WORD code = 0, level = 0;
            MapPercentToLevelCode(argument, &code, &level, 0);
            type = static_cast<BYTE>(code);
            arg = static_cast<BYTE>(level);
            break;
        }
        default: break;
        }
        if (windowReverse && readReverse) {
            // A zero ReverseOrderWord inverts the sense: *readReverse 0 then sets the bit and 1
            // clears it.
            const bool set = m.ReverseOrderWord != 0 ? *readReverse != 0 : *readReverse == 0;
            reverse = set ? kReverseImageBit : 0;
        }
        // Cleared on every model once a compression applies, so it must follow the test above,
        // which still needs the old value.
        if (readReverse) *readReverse = 0;
    }
    BYTE backReverse = reverse;
    const bool duplex = m.DuplexCapable && WorkingParam.PaperSupply != 1 && WorkingParam.DoubleSide;
    // The back side starts from the front's bit and flips it when the two forms differ: 0x80
    // becomes 0, and 0 becomes 0x80. This also runs when no compression applies.
    if (windowReverse && duplex && FrontSideStore.param.ReverseImageForm != BackSideStore.param.ReverseImageForm)
        backReverse ^= kReverseImageBit;
    WriteFields(frontRecord, reverse, type, arg);
    WriteFields(backRecord, backReverse, type, arg);
}
