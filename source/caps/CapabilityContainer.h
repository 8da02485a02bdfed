// Capability containers: the value store of one capability in one stream.
//
// A container keeps a full view (every supported value and the default) and a
// current view (the values the application left allowed and the selection).
// It answers MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT with the standard
// TWAIN reply containers built in DSM memory, and takes an application's
// TW_CAPABILITY of a MSG_SET apart, checking it against its views.
//
// CTWAINContainer is the abstract base. The typed list classes below derive
// from it through CTWAINContainerListOf, the range classes
// (CapabilityContainerRange.h) through CTWAINContainerRangeOf, and the
// per-capability classes derive from the typed classes.
#pragma once

#include "platform/twain/TwainTypes.h"
#include "source/caps/StreamModel.h"
#include "source/core/FrameValue.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace twsource::caps {
struct AppContainer;  // an application's container as MSG_SET reads it
}

// Kind of a container (which typed class it is).
enum CONTAINER_KIND : uint32_t {
    CONTAINER_KIND_NONE = 0,
    CONTAINER_KIND_BOOL = 1,
    CONTAINER_KIND_INT = 2,
    CONTAINER_KIND_INTRANGE = 3,
    CONTAINER_KIND_FIX32 = 4,
    CONTAINER_KIND_FIX32RANGE = 5,
    CONTAINER_KIND_STRING = 6,
    CONTAINER_KIND_FRAME = 7,
};

// Container flag bits.
inline constexpr TW_UINT16 CONTAINER_FLAG_PASSTHRU = 0x0001;      // value exchanged with scanctl
inline constexpr TW_UINT16 CONTAINER_FLAG_CARRIERSHEET = 0x0002;  // has carrier-sheet twins

// Which item types an application may send to a container of
// containerItemType: an integer of equal or smaller width, a string of equal
// or shorter length, FIX32 and FRAME only themselves. False for anything else.
bool IsItemTypeCompatible(TW_UINT16 containerItemType, TW_UINT16 itemType);

// The Item of a TW_ONEVALUE as 32 bits by its ItemType (INT8/INT16
// sign-extended, UINT8 8 bits, UINT16/BOOL 16 bits, INT32/UINT32 whole);
// 0 for a non-integer type.
TW_UINT32 OneValueItemToInt(const TW_ONEVALUE& oneValue);

// Element i of a packed item array (TW_ARRAY, TW_ENUMERATION) read at the
// item's own width as OneValueItemToInt does; 0 when items is null or the type
// is not an integer type.
TW_UINT32 ArrayItemToInt(TW_UINT16 itemType, const void* items, TW_UINT32 i);

// The abstract base of every capability container.
class TWSOURCE_API CTWAINContainer {
public:
    // stream is where the container lives; pixelTypeMask the pixel
    // types it serves (1 bitonal, 2 grey, 4 colour); flags the
    // CONTAINER_FLAG_* bits; twqcMask the TWQC_* bits of supported MSGs.
    CTWAINContainer(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                    TW_UINT16 flags, TW_UINT32 twqcMask);
    virtual ~CTWAINContainer();
    CTWAINContainer(const CTWAINContainer&) = delete;
    CTWAINContainer& operator=(const CTWAINContainer&) = delete;

    // TWON_* of the reply GetContainer(msg) produces: TWON_ARRAY always for
    // an array container; else the own type for MSG_GET, TWON_ONEVALUE
    // otherwise.
    virtual TW_UINT16 GetConType(TW_UINT16 msg);
    // A new DSM handle holding the reply for msg (the caller frees it with
    // _DSM_Free); null when msg produces nothing or memory fails.
    virtual TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) = 0;
    // Applies an application's TW_CAPABILITY; returns a TWRC_* and writes a
    // TWCC_* through conditionCode (when not null). Refusals change nothing.
    virtual TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) = 0;
    // Current view := full view. True.
    virtual bool Reset() = 0;
    // Removes all values (list kinds); true.
    virtual bool Clear() = 0;
    // Makes other (same class) hold this container's values and indexes;
    // false, nothing changed, for a container of another kind.
    virtual bool CopyTo(CTWAINContainer* other) = 0;
    // Exchanges values and indexes with other (same class); false for
    // another kind.
    virtual bool Swap(CTWAINContainer* other) = 0;
    // Whether an application may send items of itemType.
    virtual bool IsItemTypeAccepted(TW_UINT16 itemType) = 0;

    TW_UINT16 GetCapId() const { return m_CapId; }
    TW_UINT16 GetItemType() const;
    uint32_t GetContainerKind() const { return m_Kind; }
    TARGET_STREAM GetStream() const { return m_Stream; }
    // The container type the container was made with (what MSG_GET answers).
    TW_UINT16 GetContainerType() const { return m_ConType; }
    TW_UINT16 GetPixelTypeMask() const { return m_PixelTypeMask; }
    TW_UINT16 GetFlags() const { return m_Flags; }
    TW_UINT32 GetTWQCMask() const { return m_TwqcMask; }
    int32_t GetCurrentIndex() const { return m_CurrentIndex; }
    int32_t GetDefaultIndex() const { return m_DefaultIndex; }
    // True when pixelBit and the pixel-type mask share a bit.
    bool IsPixelTypeEnabled(TW_UINT16 pixelBit) const { return (pixelBit & m_PixelTypeMask) != 0; }
    // True when the TWQC bit of msg is set; false for MSGs without one.
    bool IsMsgSupported(TW_UINT16 msg) const;
    // Byte size of a TWTY_* item; 0 for an unknown type.
    static TW_UINT32 GetItemSize(TW_UINT16 itemType);

protected:
    TW_UINT16 m_CapId;
    TW_UINT16 m_ItemType;
    TW_UINT16 m_ConType;
    uint32_t m_Kind;
    TARGET_STREAM m_Stream;
    TW_UINT16 m_PixelTypeMask;
    TW_UINT16 m_Flags;
    int32_t m_CurrentIndex;
    int32_t m_DefaultIndex;
    TW_UINT32 m_TwqcMask;
};

// The list kinds' store: the current and the full list of Item with their
// indexes. What every list kind does alike with them lives here; the typed
// classes below add how their items are compared, read and written.
template <class Item>
class TWSOURCE_API CTWAINContainerListOf : public CTWAINContainer {
public:
    // kind is the CONTAINER_KIND_* of the typed class.
    CTWAINContainerListOf(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, uint32_t kind, TARGET_STREAM stream,
                          TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerListOf() override;

    // Current list and index := full list and default index. True.
    bool Reset() override;
    // Empties both lists and forgets both indexes. True.
    bool Clear() override;
    bool CopyTo(CTWAINContainer* other) override;
    bool Swap(CTWAINContainer* other) override;

    const std::vector<Item>& GetValueList() const { return m_CurrentList; }

protected:
    // The other container as this class when it is another of the same kind;
    // null for itself and for any other kind.
    CTWAINContainerListOf* SameKind(CTWAINContainer* other);
    // Index of the first item of list that matches; -1 if none.
    template <class Match>
    static int32_t FindIn(const std::vector<Item>& list, Match matches);
    // Appends value to both lists. The first value, or one with makeDefault,
    // becomes current and default at indexOf().
    template <class IndexOf>
    void Append(const Item& value, bool makeDefault, IndexOf indexOf);
    // index becomes the current index; false, nothing changed, when it is
    // negative.
    bool Select(int32_t index);
    // A ONEVALUE container holds value alone; others select indexOf().
    template <class IndexOf>
    bool SelectOrReplace(const Item& value, IndexOf indexOf);
    // list[index] into value; false when index is outside the list.
    static bool ItemAt(const std::vector<Item>& list, int32_t index, Item& value);
    // Index in the current list of the default item as find(item) finds it;
    // -1 while the default index is invalid.
    template <class Find>
    int32_t DefaultInCurrent(Find find) const;
    // MSG_SET of an application's one value already read as value: an
    // enumeration selects indexOf(), a one value holds it alone.
    template <class IndexOf>
    TW_UINT16 SetOneItem(const Item& value, IndexOf indexOf, TW_UINT16* conditionCode);
    // MSG_SET of an application's enumeration (only to an enumeration
    // container) or array: readerOf(itemType) reads an item of itemBytesOf(
    // itemType) bytes; every item of an enumeration must pass inFull.
    template <class ReaderOf, class BytesOf, class InFull>
    TW_UINT16 SetEnumeration(const twsource::caps::AppContainer& app, ReaderOf readerOf, BytesOf itemBytesOf,
                             InFull inFull, TW_UINT16* conditionCode);
    template <class ReaderOf, class BytesOf>
    TW_UINT16 SetArray(const twsource::caps::AppContainer& app, ReaderOf readerOf, BytesOf itemBytesOf,
                       TW_UINT16* conditionCode);

    std::vector<Item> m_CurrentList;
    std::vector<Item> m_FullList;
};

extern template class CTWAINContainerListOf<TW_UINT32>;
extern template class CTWAINContainerListOf<float>;
extern template class CTWAINContainerListOf<std::string>;
extern template class CTWAINContainerListOf<FrameValue>;

// Boolean values; answers MSG_GET with an enumeration while enumerated.
class TWSOURCE_API CTWAINContainerBool : public CTWAINContainerListOf<TW_UINT32> {
public:
    CTWAINContainerBool(TW_UINT16 capId, bool enumerated, TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                        TW_UINT32 twqcMask);
    ~CTWAINContainerBool() override;

    TW_UINT16 GetConType(TW_UINT16 msg) override;
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;
    // Selects the first current item of value's zero/non-zero state; false,
    // nothing changed, when there is none.
    virtual bool SetCurrent(bool value);

    // Appends to both lists; the first value, or one with makeDefault,
    // becomes current and default.
    bool AddItem(bool value, bool makeDefault);
    // The current item; false when the current index is outside the list.
    bool GetCurrent(bool& value) const;
    // Index of the first current item of value's state; -1 if none.
    int32_t FindItem(bool value) const;
    bool IsEnumerated() const { return m_Enumerated; }
    void SetEnumerated(bool flag) { m_Enumerated = flag; }

protected:
    bool m_Enumerated;
};

// Integer values of any integer item type (TWTY_INT8..TWTY_BOOL).
class TWSOURCE_API CTWAINContainerInt : public CTWAINContainerListOf<TW_UINT32> {
public:
    CTWAINContainerInt(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
                       TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerInt() override;

    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;
    // Appends value unchanged to both lists; the first value, or one with
    // makeDefault, becomes current and default.
    virtual bool AddItem(TW_UINT32 value, bool makeDefault);
    // Appends to the current list only. True.
    virtual bool AppendCurrent(TW_UINT32 value);
    // The current item as stored; false when the index is outside the list.
    virtual bool GetCurrent(TW_UINT32& value);

    // ONEVALUE container: the single current value becomes value. Others:
    // selects value (cut to the item type); false, nothing changed, if absent.
    bool SetCurrent(TW_UINT32 value);
    // The default item; false when the default index is invalid.
    bool GetDefault(TW_UINT32& value) const;
    // Index of the first current item that, cut to the item type, equals
    // value; -1 if none.
    int32_t FindIntItem(TW_UINT32 value) const;
    // As FindIntItem over the full list.
    int32_t FindInFullList(TW_UINT32 value) const;
    // value cut to the item type (INT8/INT16 sign-extended, UINT8 8 bits,
    // UINT16/BOOL 16 bits, others unchanged).
    TW_UINT32 NormalizeItem(TW_UINT32 value) const;
    // Removes the first current item equal to value (32-bit compare) and
    // keeps the selection sensible. True.
    bool RemoveItem(TW_UINT32 value);
    const std::vector<TW_UINT32>& GetFullList() const { return m_FullList; }
};

// TW_FIX32 values, held as floats.
class TWSOURCE_API CTWAINContainerFix32 : public CTWAINContainerListOf<float> {
public:
    CTWAINContainerFix32(TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                         TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerFix32() override;

    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;

    bool AddItem(float value, bool makeDefault);
    // As CTWAINContainerInt::SetCurrent, with exact float equality.
    bool SetCurrent(float value);
    bool GetCurrent(float& value) const;
    bool GetDefault(float& value) const;
    // Index of the first current item exactly equal to value; -1 if none.
    int32_t FindItem(float value) const;
};

// Text values of TWTY_STR32..TWTY_STR255 (the table uses STR128 and STR255).
class TWSOURCE_API CTWAINContainerString : public CTWAINContainerListOf<std::string> {
public:
    CTWAINContainerString(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
                          TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerString() override;

    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;

    // Appends to both lists; the first text, or one with makeDefault,
    // becomes current and default (the last full-list index).
    bool AddItem(const std::string& text, bool makeDefault);
    // As CTWAINContainerInt::SetCurrent, with exact text equality.
    bool SetCurrent(const std::string& text);
    // The current text; false without TWQC_GETCURRENT or a valid index.
    bool GetCurrent(std::string& text) const;
    // Index of the first current item equal to text; -1 if none.
    int32_t FindItem(const std::string& text) const;
    // The application's item text: up to the first zero, no further than
    // itemBytes, cut to this container's length.
    std::string MakeString(const char* item, size_t itemBytes) const;
    TW_UINT32 GetStringItemSize() const { return m_ItemSize; }

protected:
    TW_UINT32 m_ItemSize;
};

// Frames, held in 1/1200 inch and exchanged in the units set by SetUnitInfo.
class TWSOURCE_API CTWAINContainerFrame : public CTWAINContainerListOf<FrameValue> {
public:
    CTWAINContainerFrame(TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                         TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerFrame() override;

    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // As the lists' own, with the unit information along.
    bool CopyTo(CTWAINContainer* other) override;
    bool Swap(CTWAINContainer* other) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;

    // Appends to both lists; the first frame, or one with makeDefault,
    // becomes current and default.
    bool AddItem(const FrameValue& frame, bool makeDefault);
    bool AddItem(float left, float top, float right, float bottom, bool makeDefault);
    // Clear, then that frame as the only (current and default) item.
    bool SetFrame(float left, float top, float right, float bottom);
    // The current list becomes the one frame; false, nothing changed, while
    // there is no default.
    bool ReplaceWithFrame(const FrameValue& frame);
    // The current / default frame in 1/1200 inch; false without the TWQC bit
    // or a valid index.
    bool GetCurrent(FrameValue& frame) const;
    bool GetDefault(FrameValue& frame) const;
    // Index of the first current frame whose edges each differ by less than
    // 2.0 (1/1200 inch); -1 if none.
    int32_t FindItem(const FrameValue& frame) const;
    void SetUnitInfo(TW_UINT32 units, float xResolution, float yResolution);
    void GetUnitInfo(TW_UINT32& units, float& xResolution, float& yResolution) const;

protected:
    TW_UINT32 m_Units;
    float m_XResolution;
    float m_YResolution;
};

// The current value of a boolean or integer container as a flag; false when
// it cannot be read (no container, another kind, no current value).
bool ReadFlag(CTWAINContainer* c, bool& value);
