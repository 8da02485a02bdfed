// The valid list of one choice control: for each entry whether the data
// source offers it (the control shows it), whether it can be chosen now (the
// control enables it), and which entry matches the source's current value.
// A list is built fresh from the source's containers every time a control is
// refreshed; its builders (GuiValidLists.h) are the inverses of the
// composite setters of GuiBase.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QList>

#include <cstdint>
#include <vector>

class CTWAINDS_Vondra;

// The multi-image mode of a value of ICAP_EXT_MULTIIMAGESETTING: 1 single
// image, 2 automatic colour detection, 3 multi image output, 4 by paper
// length; 0 for any other value.
TWSOURCEGUI_API int32_t GuiMultiImageModeOf(uint32_t setting);

class TWSOURCEGUI_API GuiValidListBase {
public:
    explicit GuiValidListBase(CTWAINDS_Vondra* source);

    // n entries, none offered, all selectable, current 0.
    void ResetValidList(int32_t n);
    // Every entry selectable = flag.
    void ResetValueList(bool flag);
    QList<bool> GetValidList() const { return offered; }
    QList<bool> GetSelectableList() const { return selectable; }
    int32_t GetCurrentIndex() const { return current; }
    // The number of entries whose selectable flag equals flag.
    int32_t CountSelectable(bool flag) const;
    // current = the multi-image mode (1-4) of the source; a value outside
    // the mapping leaves current unchanged. Throws CapException.
    void ReadMultiImageMode();

    CTWAINDS_Vondra* dataSource;
    int32_t current;
    QList<bool> offered;
    int32_t count;
    QList<bool> selectable;
    uint16_t capId;

protected:
    // Entry index bounds are checked: an index outside the list is ignored.
    void Offer(int32_t entry);
    void SetSelectable(int32_t entry, bool flag);
    // The list's on/off pattern over a TW_BOOL capability: entry 0 offered
    // when FALSE is, entry 1 when TRUE is, current 1 when TRUE is current.
    void BuildOnOff(uint16_t cap);
    // One row of a value-to-entry mapping: values low..high mark entry.
    struct Mapping {
        int64_t low, high;
        int32_t entry;
    };
    // The entry of value in the mapping, -1 when it has none.
    static int32_t EntryOf(const Mapping* map, size_t rows, int64_t value);
    // ResetValidList(n), then every item of the capability with an entry
    // offers it and the current value's entry becomes current.
    void BuildMapped(uint16_t cap, int32_t n, const Mapping* map, size_t rows);
    template <size_t N>
    void BuildMapped(uint16_t cap, int32_t n, const Mapping (&map)[N]) {
        BuildMapped(cap, n, map, N);
    }
    bool Settable(uint16_t cap, int32_t value) const;
};

// A reader of a TW_ARRAY of bytes on the valid-list record: capId names the
// capability; Read fetches it.
class TWSOURCEGUI_API GuiCapByteArray : public GuiValidListBase {
public:
    GuiCapByteArray(CTWAINDS_Vondra* source, uint16_t cap);
    ~GuiCapByteArray();
    GuiCapByteArray(const GuiCapByteArray&) = delete;
    GuiCapByteArray& operator=(const GuiCapByteArray&) = delete;

    // count = the number of items, firstByte = the first item, the buffer
    // a copy of the items (count + 1 bytes). Throws CapException.
    void Read();
    // Copies length bytes of the buffer (no more than it holds).
    void CopyTo(uint8_t* destination, int32_t length) const;
    int32_t GetCount() const { return byteCount; }
    uint8_t GetFirstByte() const { return firstByte; }

    int32_t byteCount;
    uint8_t firstByte;
    uint8_t* buffer;
};
