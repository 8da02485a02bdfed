// Per-capability container classes: capabilities whose value is computed
// from other capabilities or the device, whose set is translated into other
// capabilities, or whose values follow rules of this driver. Each derives
// from a typed container and keeps a non-owning pointer to its data-source
// object, through which it looks up the capabilities it depends on at every
// call. The capability table creates them through CreateCapabilityClass.
//
// Capabilities that differ only in data share one class (the image-control
// aliases, the computed read-only booleans, the pattern file names, the page
// commands, the cropping choices).
#pragma once

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"

#include <vector>

// Gives individual capabilities their own behaviour on top of typed base containers for booleans,
// integers, fixed-point numbers, strings and frames. A read enters at GetContainer and a write at
// Set; a class overrides just the entry points where it differs, and the rest run in its base.
// Reset, CopyTo, Swap and SetCurrent are further routes by which a value can change, so a rule
// placed in Set alone may not cover them. Creation goes from a filled CapabilityClassArgs through
// CreateCapabilityClass, which returns a base pointer, so the overrides are reached by virtual
// dispatch. Where several names are aliases of one class, the capability id given at construction
// separates the cases.
class CTWAINDS_Vondra;

// ---- general (aliases, computed values, lists, pattern capabilities) ----

// ICAP_EXT_BRIGHTNESS / _THRESHOLD / _CONTRAST: stand for ICAP_BRIGHTNESS /
// ICAP_THRESHOLD / ICAP_CONTRAST of the addressed stream.
class CTWAIN_ICAP_EXT_IMAGECONTROL : public CTWAINContainerFix32Range {
public:
    // The three alias names below are one type, so neither an overload nor a dynamic_cast can tell
    // brightness from contrast; capId has to. The four adjacent floats run minimum, maximum, step,
    // default, and a swapped pair still compiles.
    CTWAIN_ICAP_EXT_IMAGECONTROL(CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue, float maxValue, float step,
                                 float defaultValue, TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                 TW_UINT32 twqcMask);
    // msg selects what is asked for, such as the current value, the default or the whole range.
    // Under TWAIN the application frees a container it gets, so a handle already given out cannot
    // be kept for the next call.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    // A caller sees a failure in two parts, the return code and the condition code written through
    // the pointer, so a write passed on to another capability has to bring both back.
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // Overridden together with GetContainer and Set, because resetting only the inherited value
    // would leave the standard capability as it was. There is no condition-code pointer here; the
    // result is just true or false.
    bool Reset() override;
    // The standard capability this alias stands for.
    TW_UINT16 StandardId() const;

private:
    // Has no default initializer, so the constructor must set it. The data source has to outlive
    // the container, because calls follow this pointer long after construction.
    CTWAINDS_Vondra* m_pDS;
};
using CTWAIN_ICAP_EXT_BRIGHTNESS = CTWAIN_ICAP_EXT_IMAGECONTROL;
using CTWAIN_ICAP_EXT_THRESHOLD = CTWAIN_ICAP_EXT_IMAGECONTROL;
using CTWAIN_ICAP_EXT_CONTRAST = CTWAIN_ICAP_EXT_IMAGECONTROL;

// The internal read-only booleans computed from other capabilities
// (frames enabled, preset enabled, carrier sheet enabled, multifeed mode
// change enabled), chosen by the capability id.
class CTWAIN_INTERNAL_COMPUTEDBOOL : public CTWAINContainerBool {
public:
    // The enumerated argument does not decide the shape of the reply, since GetConType answers a
    // one value either way.
    CTWAIN_INTERNAL_COMPUTEDBOOL(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated, TARGET_STREAM stream,
                                 TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // Always a one value.
    TW_UINT16 GetConType(TW_UINT16 msg) override;
    // Depends on Compute succeeding first. When Compute answers false the condition code is
    // already stored and value is not to be used; storing another code would hide the real cause.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    // The value; false (condition code stored) when it cannot be computed.
    bool Compute(bool& value);
    CTWAINDS_Vondra* m_pDS;
};

// CopyReportedCaps returns entries examined, not ids written. With ten entries, CAP_AUTOFEED one
// of them and feederEnabled false, it answers 10 although 9 ids (18 bytes) were copied, so the
// item count of a reply cannot be taken from that result alone.
class CTWAIN_CAP_SUPPORTEDCAPS : public CTWAINContainerInt {
public:
    CTWAIN_CAP_SUPPORTEDCAPS(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                             TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // The only inherited entry point replaced here; a set or a reset runs the integer base's code.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    // Copies the 16-bit ids of list to destination, CAP_AUTOFEED left out
    // unless feederEnabled; the number of list entries examined.
    virtual TW_UINT32 CopyReportedCaps(uint8_t* destination, const std::vector<TW_UINT32>& list, TW_UINT32 count,
                                       TW_UINT16 itemType, bool feederEnabled);

private:
    CTWAINDS_Vondra* m_pDS;
};

// Replaces the read alone, so what a reply lists is decided at GetContainer, while the items
// stored in the base stay the base's business.
class CTWAIN_ICAP_SUPPORTEDEXTIMAGEINFO : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_SUPPORTEDEXTIMAGEINFO(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                      TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                      TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_CAP_EXT_ISISVERINFO : public CTWAINContainerInt {
public:
    // Takes no data-source pointer, unlike the neighbouring constructors, so the class has no such
    // member to look up other capabilities with.
    CTWAIN_CAP_EXT_ISISVERINFO(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
                               TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    // Starts at 0 and belongs to this one container object. It is private and separate from the
    // inherited items, so base methods cannot reach it directly; GetContainer and Set are the
    // overrides that can.
    TW_UINT32 m_Version = 0;
};

// A read-side class: the reply is formed in GetContainer, and a value kept by a caller can go
// stale when the settings it depends on change.
class CTWAIN_INTERNAL_CAP_PRINTERVOFFSETMAX : public CTWAINContainerFix32 {
public:
    CTWAIN_INTERNAL_CAP_PRINTERVOFFSETMAX(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType,
                                          TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                          TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// ICAP_PHYSICALWIDTH (0x1111) / ICAP_PHYSICALHEIGHT (0x1112) from the model's
// scan size of the selected feed, in the current units.
class CTWAIN_ICAP_PHYSICAL_SIZE : public CTWAINContainerFix32 {
public:
    // One class serves both ids, so width or height is chosen by capId: 0x1111 for width, 0x1112
    // for height.
    CTWAIN_ICAP_PHYSICAL_SIZE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream,
                              TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // The answer depends on the units in force at the call: a width of 8.5 in inches is 21.59 in
    // centimetres. A caller that keeps the number must read it again after the units or the
    // selected feed change.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Inherits the string container's constructors and replaces Set alone, so whatever Set accepts
// must end up where the base's read, reset and copy code expects it.
class CTWAIN_ICAP_HALFTONES : public CTWAINContainerString {
public:
    using CTWAINContainerString::CTWAINContainerString;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
};

// Adds no data member; the inherited constructors fill the base, and only a write takes a
// different path.
class CTWAIN_ICAP_EXT_CUSTGAMMA : public CTWAINContainerInt {
public:
    using CTWAINContainerInt::CTWAINContainerInt;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
};

// ICAP_EXT_CUSTGAMMAFILE and ICAP_EXT_CUSTHALFTONEFILE: an empty name clears
// the pattern file.
class CTWAIN_ICAP_EXT_PATTERNFILE : public CTWAINContainerString {
public:
    using CTWAINContainerString::CTWAINContainerString;
    // An empty string is a command here, not a missing value, so it must reach the clearing step
    // and not be turned away by a general check for empty names.
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
};
using CTWAIN_ICAP_EXT_CUSTGAMMAFILE = CTWAIN_ICAP_EXT_PATTERNFILE;
using CTWAIN_ICAP_EXT_CUSTHALFTONEFILE = CTWAIN_ICAP_EXT_PATTERNFILE;

// ---- resolution, scaling and measured values ----

class CTWAIN_ICAP_RESOLUTION_RANGE : public CTWAINContainerFix32Range {
public:
    // Has no conType parameter, as a range container is described by its four numbers instead of a
    // list of items.
    CTWAIN_ICAP_RESOLUTION_RANGE(CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue, float maxValue, float step,
                                 float defaultValue, TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                 TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // Copying is overridden besides Set, so a change to what this class stores needs a matching
    // change here. The target comes as a base pointer, and anything specific to this class needs a
    // cast to reach it.
    bool CopyTo(CTWAINContainer* other) override;
    // New in this class and not part of the base interface, so a caller holding a CTWAINContainer
    // pointer must convert it first. A later call replaces the earlier choice, on or off.
    virtual void SetExpandResolution(bool on);

private:
    // Works on raw bytes whose layout depends on conType, which is why the length comes along. In
    // TWAIN's packed layout a one value takes 6 bytes (type 2, item 4) and a range 22 (type 2,
    // five numbers of 4), so the size needed differs by type.
    TW_UINT16 SetApplication(TW_UINT16 conType, const uint8_t* data, size_t size, TW_UINT16* cc);
    CTWAINDS_Vondra* m_pDS;
};

// The list-based counterpart of the range class above: it keeps the base's GetContainer and
// replaces Set and CopyTo.
class CTWAIN_ICAP_RESOLUTION_ENUM : public CTWAINContainerFix32 {
public:
    CTWAIN_ICAP_RESOLUTION_ENUM(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream,
                                TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool CopyTo(CTWAINContainer* other) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION : public CTWAINContainerFix32Range {
public:
    CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION(CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue, float maxValue,
                                          float step, float defaultValue, TARGET_STREAM stream,
                                          TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // Overridden along with Set, Reset and CopyTo, so m_CustomSet and the inherited range value
    // have to be kept in step across all four.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;
    // m_CustomSet is not known to the base, so the base's copy cannot carry it over by itself; the
    // target must be known to be this class before its flag is touched.
    bool CopyTo(CTWAINContainer* other) override;
    // Public, so code outside the class can read or change it without passing through Set. It
    // starts at 0 in each new container.
    uint8_t m_CustomSet = 0;

private:
    CTWAINDS_Vondra* m_pDS;
};

// ICAP_XSCALING / ICAP_YSCALING: the stream's resolution divided by 600.
class CTWAIN_ICAP_XYSCALING : public CTWAINContainerFix32 {
public:
    CTWAIN_ICAP_XYSCALING(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream,
                          TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // By the rule above, a stream at 300 reads as 0.5, one at 600 as 1.0 and one at 1200 as 2.0.
    // The result follows the resolution, so it can change with no set on this capability.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // Resetting, copying and swapping are overridden as well as Set: the value derives from the
    // resolution, and handling only the inherited number would not touch its source.
    bool Reset() override;
    bool CopyTo(CTWAINContainer* other) override;
    // Unlike CopyTo, an exchange changes both containers, so both sides have to be left consistent
    // with the resolution they stand for.
    bool Swap(CTWAINContainer* other) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// No data-source pointer is declared here and the range constructors are inherited, so the special
// handling is confined to the read and the write.
class CTWAIN_ICAP_ROTATION : public CTWAINContainerFix32Range {
public:
    using CTWAINContainerFix32Range::CTWAINContainerFix32Range;
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
};

// Minimum, maximum, step and default come through the inherited constructors; a change to the
// base's parameter order therefore reaches this class without an edit here.
class CTWAIN_ICAP_JPEGQUALITY : public CTWAINContainerIntRange {
public:
    using CTWAINContainerIntRange::CTWAINContainerIntRange;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
};

// TWAIN fixed point holds a whole part and a fraction in 65536ths: 2.2 becomes 2 and 13107/65536,
// about 2.199997. Comparing a received value for exact equality with a decimal constant can
// therefore fail.
class CTWAIN_ICAP_GAMMA : public CTWAINContainerFix32 {
public:
    using CTWAINContainerFix32::CTWAINContainerFix32;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
};

class CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE : public CTWAINContainerFix32 {
public:
    CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType,
                                       TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                       TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // The results come back through the references in the order a, b, c, d, and no status is
    // returned, so a caller cannot learn of a failure from the call itself.
    virtual void GetFillerSizes(float& a, float& b, float& c, float& d);
    // Takes the four values by position in the same parameter order as GetFillerSizes; all are
    // float, so a mixed-up order goes unnoticed by the compiler. It returns no status either.
    virtual void SetFillerSizes(float a, float b, float c, float d);

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_ICAP_EXT_PATCHCODEOFFSET : public CTWAINContainerFix32 {
public:
    // Takes an item type as well as a container type, which the other fixed-point constructors
    // declared here do not, so their argument lists are not interchangeable.
    CTWAIN_ICAP_EXT_PATCHCODEOFFSET(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                    TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                    TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// A TWAIN frame is four 32-bit fixed-point numbers, 16 bytes in all. It does not fit the single
// 32-bit item of a one value, so a reader that yields one TW_UINT32 cannot carry it.
class CTWAIN_ICAP_EXT_BARCODEAREA : public CTWAINContainerFrame {
public:
    CTWAIN_ICAP_EXT_BARCODEAREA(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Only a write is special; afterwards the base's GetContainer answers from the base's own data.
class CTWAIN_ICAP_EXT_BARCODEAREAMODE : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_EXT_BARCODEAREAMODE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                    TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                    TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_ICAP_EXT_FRAMES_INDUNIT : public CTWAINContainerFrame {
public:
    // No itemType parameter, in contrast to the other frame class above. Reset is overridden here
    // too, so a reset does not go straight to the base as it does there.
    CTWAIN_ICAP_EXT_FRAMES_INDUNIT(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream,
                                   TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// ---- streams, cameras and pixel types ----

class CTWAIN_CAP_CAMERAENABLED : public CTWAINContainerBool {
public:
    // Set, Reset, CopyTo, Swap and SetCurrent are all replaced, which covers the declared routes
    // for changing this boolean. A new route added to the base would need the same treatment.
    CTWAIN_CAP_CAMERAENABLED(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated, TARGET_STREAM stream,
                             TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;
    bool CopyTo(CTWAINContainer* other) override;
    bool Swap(CTWAINContainer* other) override;
    // Takes a plain bool instead of a container, so internal code can change the value without
    // building a TW_CAPABILITY. It returns no condition code.
    bool SetCurrent(bool value) override;

private:
    // Has neither parameter nor result: it must find the value in stored state, so a caller has to
    // store the new value before calling it, and a failure does not come back as a return value.
    void Mirror();
    CTWAINDS_Vondra* m_pDS;
};

// Overrides Set and Reset but not CopyTo or Swap, unlike the camera-enabled class, so copies and
// exchanges of this value run the base's code.
class CTWAIN_CAP_CAMERAORDER : public CTWAINContainerInt {
public:
    CTWAIN_CAP_CAMERAORDER(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                           TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;

private:
    // As it takes no argument, it belongs after the order has been stored; called earlier it would
    // see the old order.
    void Mirror();
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_ICAP_EXT_MULTIIMAGESETTING : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_EXT_MULTIIMAGESETTING(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                      TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                      TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // A second read path that returns the bare number without a container. It is overridden beside
    // GetContainer, and the two have to agree, or internal callers and applications would see
    // different values.
    bool GetCurrent(TW_UINT32& value) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING : public CTWAINContainerBool {
public:
    CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated,
                                           TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                           TW_UINT32 twqcMask);
    // Always a one value.
    TW_UINT16 GetConType(TW_UINT16 msg) override;
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    // Covers the switch to on only; there is no parameter for the other direction. The return code
    // and cc have the same roles as in Set, so a failure can be handed straight to the caller.
    TW_UINT16 SwitchOn(TW_UINT16* cc);
    CTWAINDS_Vondra* m_pDS;
};

// Both directions are replaced, read and write, but not Reset, which stays with the integer base.
class CTWAIN_INTERNAL_ICAP_STREAMNUMBER : public CTWAINContainerInt {
public:
    CTWAIN_INTERNAL_ICAP_STREAMNUMBER(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                      TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                      TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE : public CTWAINContainerInt {
public:
    CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                        TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                        TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    // Handles one stream per call, with the pixel type first and the stream number second. Both
    // are integers of different width, so swapped arguments convert silently. A failure at a later
    // stream does not by itself undo earlier calls.
    TW_UINT16 SetStream(TW_UINT32 pixel, TW_UINT16 number, TW_UINT16* cc);
    CTWAINDS_Vondra* m_pDS;
};

// Only the reply is specialised. Leaving a value out of the reply does not by itself make the
// base's Set refuse it.
class CTWAIN_ICAP_PIXELTYPE : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_PIXELTYPE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                          TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Special on write only: Set can look up other capabilities before accepting a depth, and reads
// use what the base holds.
class CTWAIN_ICAP_BITDEPTH : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_BITDEPTH(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                         TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Computes its reply at the read, so the same container can answer differently after another
// capability changes, with no set here in between.
class CTWAIN_ICAP_EXT_BINEMPHASIS : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_EXT_BINEMPHASIS(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES : public CTWAINContainerInt {
public:
    CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                                      TW_UINT16 conType, TARGET_STREAM stream,
                                                      TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;

private:
    // Shared private step without parameters, so Set and Reset must have updated the stored items
    // before it can pass the new ones on.
    void Mirror();
    CTWAINDS_Vondra* m_pDS;
};

// ---- paper sizes and cropping ----

class CTWAIN_ICAP_SUPPORTEDSIZES : public CTWAINContainerInt {
public:
    // While the base constructor runs, virtual calls still go to the base's versions and
    // m_DeviceSizes does not exist yet. Sizes that must pass through the AddItem override have to
    // be added after construction.
    CTWAIN_ICAP_SUPPORTEDSIZES(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                               TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;
    // Replaced together with AppendCurrent, so both ways of adding an item pass through this class
    // and can take m_DeviceSizes into account.
    bool AddItem(TW_UINT32 value, bool makeDefault) override;
    bool AppendCurrent(TW_UINT32 value) override;
    // Takes GetContainer's msg and yields the same kind of handle, with dropMaxSize as an extra
    // choice. It is an int used beside msg, so check the argument order at a call.
    virtual TW_HANDLE BuildSizeContainer(TW_UINT16 msg, int dropMaxSize);
    // Returns a reference to the member, not a copy. It ends with the container, and adding sizes
    // can invalidate iterators taken from it.
    const std::vector<TW_UINT32>& DeviceSizes() const { return m_DeviceSizes; }

private:
    // Judges a single code and answers yes or no without a condition code, so the caller has to
    // supply the refusal.
    bool TakesAsSize(TW_UINT32 code);
    // Kept beside the inherited items and not instead of them. A vector keeps insertion order and
    // does not remove duplicates on its own.
    std::vector<TW_UINT32> m_DeviceSizes;
    CTWAINDS_Vondra* m_pDS;
};

// INTERNAL_ICAP_CROPPING (0xB00A) and INTERNAL_ICAP_CROPPINGMODE (0xB012):
// one GUI choice computed from the size-detection capabilities; a set writes
// the combination the choice stands for.
class CTWAIN_INTERNAL_ICAP_CROPCHOICE : public CTWAINContainerInt {
public:
    // Both cropping names are aliases of this type, so capId is what tells the two sets of choices
    // apart.
    CTWAIN_INTERNAL_ICAP_CROPCHOICE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                    TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                    TW_UINT32 twqcMask);
    // Because the choice is computed, a change made directly to a size-detection capability shows
    // in the next read even if no choice was ever set here.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    // One set leads to several writes, so a refusal partway can leave the combination half applied
    // unless the earlier writes are put back.
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};
using CTWAIN_INTERNAL_ICAP_CROPPING = CTWAIN_INTERNAL_ICAP_CROPCHOICE;
using CTWAIN_INTERNAL_ICAP_CROPPINGMODE = CTWAIN_INTERNAL_ICAP_CROPCHOICE;

// Read and write are both replaced and have to use the same mapping, so that a value accepted by
// Set reads back as itself.
class CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR : public CTWAINContainerInt {
public:
    CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                         TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                         TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// ---- feeder, device state, double feed and profiles ----

class CTWAIN_CAP_FEEDERLOADED : public CTWAINContainerBool {
public:
    // The boolean constructors take enumerated where the integer ones take itemType and conType,
    // so the two argument lists cannot be exchanged.
    CTWAIN_CAP_FEEDERLOADED(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated, TARGET_STREAM stream,
                            TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // The answer is valid for the moment of the call; a caller that needs the present state has to
    // ask again.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// CAP_CLEARPAGE and CAP_FEEDPAGE: page commands passed to the device.
class CTWAIN_CAP_PAGECOMMAND : public CTWAINContainerBool {
public:
    CTWAIN_CAP_PAGECOMMAND(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated, TARGET_STREAM stream,
                           TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    // A set is an action on the device and not a stored preference, so replaying it as if
    // restoring a setting would request the command again.
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};
using CTWAIN_CAP_CLEARPAGE = CTWAIN_CAP_PAGECOMMAND;
using CTWAIN_CAP_FEEDPAGE = CTWAIN_CAP_PAGECOMMAND;

// Only Set differs from the boolean base; a read returns what the base holds.
class CTWAIN_CAP_EXT_PAUSESCANNING : public CTWAINContainerBool {
public:
    CTWAIN_CAP_EXT_PAUSESCANNING(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated, TARGET_STREAM stream,
                                 TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Only the read is replaced, so what is reported can depend on other state while a set still runs
// in the base.
class CTWAIN_CAP_EXT_MANUALFEEDERENABLED : public CTWAINContainerBool {
public:
    CTWAIN_CAP_EXT_MANUALFEEDERENABLED(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated, TARGET_STREAM stream,
                                       TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_CAP_EXT_OPERATIONPANELSTATUS : public CTWAINContainerInt {
public:
    CTWAIN_CAP_EXT_OPERATIONPANELSTATUS(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                        TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                        TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    // Has GetContainer's parameters and result, so GetContainer can return its handle unchanged.
    TW_HANDLE Answer(TW_UINT16 msg, int callMode);
    // Remembered between calls per container, starting at 0, so before the first status is stored
    // it cannot be told from a real status of 0.
    TW_UINT32 m_LastStatus = 0;
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_CAP_EXT_CHECKASSISTSCAN : public CTWAINContainerInt {
public:
    CTWAIN_CAP_EXT_CHECKASSISTSCAN(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                   TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                   TW_UINT32 twqcMask);
    // A false from Compute means there is no value, not a value of 0: the condition code is
    // already stored and no reply can be built from the number.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    // 1 or 0; false (condition code stored) when a needed capability is missing.
    bool Compute(TW_UINT32& value);
    CTWAINDS_Vondra* m_pDS;
};

// Read, write and reset are replaced as a group, so a change to how the setting is represented has
// to be made in all three.
class CTWAIN_CAP_DOUBLEFEEDDETECTION : public CTWAINContainerInt {
public:
    CTWAIN_CAP_DOUBLEFEEDDETECTION(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                   TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                   TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    // If the values come as an array, a count of 0 is possible; ReadArray in ValidationSupport.h
    // answers TWRC_SUCCESS with an empty list for it, so the empty case needs its own decision.
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Same three overrides as the detection class, but a separate type with its own stored items;
// neither class holds a pointer to the other and both go through the data source.
class CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE : public CTWAINContainerInt {
public:
    CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                           TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                           TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH : public CTWAINContainerFix32Range {
public:
    // A fixed-point range and not an integer list, so it takes the four numbers in the order
    // minimum, maximum, step, default and no item or container type.
    CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH(CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue, float maxValue,
                                         float step, float defaultValue, TARGET_STREAM stream,
                                         TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// Only a write is checked or redirected here; Reset goes to the base without passing through this
// class's code first.
class CTWAIN_CAP_EXT_ABNORMALSKEWCHECK_ENABLED : public CTWAINContainerInt {
public:
    CTWAIN_CAP_EXT_ABNORMALSKEWCHECK_ENABLED(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                             TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                             TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_CAP_EXT_SETTINGFILES : public CTWAINContainerInt {
public:
    CTWAIN_CAP_EXT_SETTINGFILES(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    // Overridden with Set, so returning to the default is handled as a profile change here and not
    // left as a bare change of the stored number.
    bool Reset() override;
    // Reports failure as a plain false with no condition-code parameter, so a caller has to check
    // it before relying on the list.
    virtual bool RefreshProfileList();
    // Shares Set's way of reporting, a return code plus a condition code through the pointer, so
    // Set can pass the outcome on once it has read the id.
    virtual TW_UINT16 SelectProfile(TW_UINT32 profileId, TW_UINT16* conditionCode);

private:
    CTWAINDS_Vondra* m_pDS;
};

class CTWAIN_CAP_EXT_SETTINGFILEDESCRIPTIONS : public CTWAINContainerString {
public:
    // TWAIN has string item types of several fixed lengths, such as TWTY_STR32 and TWTY_STR255, so
    // the item type determines how far apart the strings lie in a reply.
    CTWAIN_CAP_EXT_SETTINGFILEDESCRIPTIONS(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                           TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                           TW_UINT16 flags, TW_UINT32 twqcMask);
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;

private:
    CTWAINDS_Vondra* m_pDS;
};

// ---- creation by the capability table ----

// The fields of a container the capability table creates.
struct CapabilityClassArgs {
    // Picks the class, and in the shared classes also the behaviour. The fields down to twqcMask
    // follow the order of the integer constructors after ds.
    TW_UINT16 capId;
    // Has no counterpart in the boolean and range constructors declared above, so it does not
    // reach those classes as an argument.
    TW_UINT16 itemType;
    TW_UINT16 conType;
    // Part of a container's identity: an alias uses it to address the standard capability of the
    // right stream.
    TARGET_STREAM stream;
    TW_UINT16 pixelTypeMask;
    // HasCapabilityClass takes flags as well as the id, so the same flags have to be used for the
    // question and for the creation, or the two can disagree.
    TW_UINT16 flags;
    TW_UINT32 twqcMask;
    // No field has a default. A variable declared without braces leaves them indeterminate,
    // whereas brace initialization sets the fields not listed to zero or false.
    bool enumerated;  // Bool classes
    // Same order as the range constructors, so {0, 100, 1, 50} means 0 to 100 in steps of 1 with
    // default 50. The values are double here and narrow to float when passed to the fixed-point
    // range classes.
    double range[4];  // range classes: minimum, maximum, step, default
};

// Whether a container of capId with these flags is served by a class of its
// own (besides the resolution containers, which the resolution construction
// makes).
bool HasCapabilityClass(TW_UINT16 capId, TW_UINT16 flags);
// A new container of the class of capId; null when capId has no class of its
// own or memory fails.
CTWAINContainer* CreateCapabilityClass(CTWAINDS_Vondra* ds, const CapabilityClassArgs& args);
