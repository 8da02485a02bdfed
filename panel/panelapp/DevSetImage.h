// The scanner's settings image as the panel edits it: 512 raw bytes at the
// scanner's own offsets, the change masks that record which fields the user
// changed per write path, the merges that carry those fields into a fresh
// device read, and the field functions of the three known layouts.
#pragma once

#include <cstdint>

inline constexpr int kDevSetImageSize = 512;

// How many leading bytes of the image were read from the device.
extern int32_t DevSetImageLength;

// The change mask of one write path: one flag byte per row of the path's
// merge table (bit k = the row's k-th field group) and, on layouts A and C,
// the counter word that makes the merge take bytes 53-57.
struct DevSetDirtyMask {
    uint8_t flags[64] = {};
    int32_t counterWord = 0;

    void ResetA();  // a generation-A mask
    void ResetB();  // layout A
    void ResetC();  // layout B
    void ResetD();  // generation B
    void ResetE();  // layout C
    // Flags the setting fields of layout B after the whole image was replaced.
    void MarkLayoutBSettings();
};

// The six masks of the process.
DevSetDirtyMask& GenerationAMask1();
DevSetDirtyMask& GenerationAMask2();
DevSetDirtyMask& GenerationBMask();
DevSetDirtyMask& LayoutAMask();
DevSetDirtyMask& LayoutBMask();
DevSetDirtyMask& LayoutCMask();

// The write paths whose masks a field can be flagged in.
enum class DevSetPath { kGenerationA1, kGenerationA2, kGenerationB, kLayoutA, kLayoutB, kLayoutC };

class DevSetImage {
public:
    // The image bytes (512, zero at process start).
    static uint8_t* Data();
    // What the scanner last held as far as the panel knows: the image bytes
    // as last read from or written to the device. Whoever reads the image
    // from the device records it with NoteDeviceCopy (bytes from..to-1).
    static const uint8_t* DeviceCopy();
    static void NoteDeviceCopy(int from, int to);
    // Carries into the device copy `device` every bit of bytes 0..length-1
    // that the panel changed since the last device copy: the merge tables do
    // not carry items every model keeps at one place, and the layout-A write
    // path also serves models whose items sit at the base layout's bytes.
    static void CarryChangedBits(uint8_t* device, const uint8_t* edited, int length);

    // Flags the field group(s) of `bits` of image byte `offset` in a path's
    // mask; nothing when the path carries no such group.
    static void MarkField(DevSetPath path, int offset, uint8_t bits);
    static void MarkField(DevSetDirtyMask& mask, DevSetPath path, int offset, uint8_t bits);

    // Merges: the flagged fields (and the path's always-owned bytes) of the
    // edited image `edited` into the device copy `device`.
    static void MergeLayoutA(const DevSetDirtyMask& mask, uint8_t* device, const uint8_t* edited);
    static void MergeLayoutB(const DevSetDirtyMask& mask, uint8_t* device, const uint8_t* edited);
    static void MergeLayoutC(const DevSetDirtyMask& mask, uint8_t* device, const uint8_t* edited);
    static void PackGenerationA(const DevSetDirtyMask& mask, uint8_t* device, const uint8_t* edited);
    static void PackGenerationB(const DevSetDirtyMask& mask, uint8_t* device, const uint8_t* edited);

    // Layout field functions: they read and write the image and flag their
    // layout's mask; the calling accessor marks the image modified.
    // Double feed and its mode.
    static int GetDoubleFeedModeAt29();
    static void SetDoubleFeedAt29(int v);
    static int GetDoubleFeedAt29();
    static void SetDoubleFeedAt29B(int v);
    static int GetDoubleFeedAt208();
    static void SetDoubleFeedAt208(int v);
    static int GetDoubleFeedAt208B();
    static void SetDoubleFeedAt208B(int v);
    static int GetDoubleFeedAt271();
    static void SetDoubleFeedAt271(int v);
    static int GetDoubleFeedAt271B();
    static void SetDoubleFeedAt271B(int v);
    // Dropout colour.
    static int GetDropoutColorAt322();
    static void SetDropoutColorAt323(int v);
    static int GetDropoutColorAt211();
    static void SetDropoutColorAt211(int v);
    static int GetDropoutColorAt296();
    static void SetDropoutColorAt297(int v);
    // Pre-pick.
    static int GetPrePickAt52();
    static void SetPrePickAt52(int v);
    static int GetPrePickAt210();
    static void SetPrePickAt210(int v);
    static int GetPrePickAt329();
    static void SetPrePickAt329(int v);
    // Frame erase (four values).
    static void GetDelFrameADFAt43(int* v);
    static void SetDelFrameADFAt43(const int* v);
    static void GetDelFrameADFAt216(int* v);
    static void SetDelFrameADFAt216(const int* v);
    static void GetDelFrameADFAt264(int* v);
    static void SetDelFrameADFAt264(const int* v);
    static void GetDelFrameFBAt27(int* v);
    static void SetDelFrameFBAt27(const int* v);
    static void GetDelFrameFBAt214(int* v);
    static void SetDelFrameFBAt214(const int* v);
    static void GetDelFrameFBAt266(int* v);
    static void SetDelFrameFBAt266(const int* v);
    // Multifeed ignore mode, clear and remember pattern, scan button with VRS.
    static int GetMFIgnoreAt328();
    static void SetMFIgnoreAt328(int v);
    static int GetMFIgnoreAt203();
    static void SetMFIgnoreAt203(int v);
    static int GetMFIgnoreAt299();
    static void SetMFIgnoreAt299(int v);
    static int GetMFIgnoreAt328B();
    static void SetMFIgnoreAt328B(int v);
    static int GetMFIgnoreAt203C();
    static void SetMFIgnoreAt203C(int v);
    static int GetMFIgnoreAt299B();
    static void SetMFIgnoreAt299B(int v);
    static int GetMFIgnoreAt328C();
    static void SetMFIgnoreAt328C(int v);
    static int GetMFIgnoreAt203D();
    static void SetMFIgnoreAt203D(int v);
    static int GetMFIgnoreAt299C();
    static void SetMFIgnoreAt299C(int v);
    static int GetMFIgnoreAt203B();
    static void SetMFIgnoreAt203B(int v);
    // Manual-feed time-out and pick retries.
    static int GetManualTimeoutTovrenAt344();
    static void SetManualTimeoutTovrenAt344(int v);
    static int GetManualTimeoutTovrenAt207();
    static void SetManualTimeoutTovrenAt207(int v);
    static int GetManualTimeoutTovrenAt295();
    static void SetManualTimeoutTovrenAt295(int v);
    static void SetPickRetryAt329(int index);
    static void SetPickRetryAt197(int index);
    static void SetPickRetryAt270(int index);
    // Power switch and feed mode.
    static void SetPowerSWAt220(int v);
    static int GetPowerSWAt180();
    static void SetPowerSWAt180(int v);
    static int GetPowerSWAt220();
    static void SetPowerSWAt220B(int v);
    static int GetFeedModeAt336();
    static void SetFeedModeAt336(int v);
    static int GetFeedModeAt341();
    static void SetFeedModeAt341(int v);
};

// The image's bits as the field functions read and write them: the field
// under `mask` of byte b (shifted down by `shift`), the same written back,
// and one bit set or cleared.
namespace devset_bits {
inline uint8_t* Img() { return DevSetImage::Data(); }
inline int Field(int b, uint8_t mask, int shift) { return (Img()[b] & mask) >> shift; }
inline void Put(int b, uint8_t mask, int shift, int v) {
    Img()[b] = static_cast<uint8_t>((Img()[b] & ~mask) | ((v << shift) & mask));
}
inline void SetBit(int b, uint8_t bit, bool on) {
    Img()[b] = static_cast<uint8_t>(on ? Img()[b] | bit : Img()[b] & ~bit);
}
}  // namespace devset_bits
