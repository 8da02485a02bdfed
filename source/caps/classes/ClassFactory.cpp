// Which capabilities the capability table builds with a class of their own,
// and their creation from the fields of the table's row.
#include "source/caps/classes/CapabilityClasses.h"

#include "source/core/CustomVocabulary.h"

#include "platform/twain/Twain.h"

#include <new>

namespace {

using Args = CapabilityClassArgs;
using Make = CTWAINContainer* (*)(CTWAINDS_Vondra*, const Args&);

float F(double v) { return static_cast<float>(v); }

// Constructor shapes of the typed bases, with the data source first.
template <class C>
CTWAINContainer* MakeInt(CTWAINDS_Vondra* ds, const Args& a) {
    return new (std::nothrow) C(ds, a.capId, a.itemType, a.conType, a.stream, a.pixelTypeMask, a.flags, a.twqcMask);
}
template <class C>
CTWAINContainer* MakeBool(CTWAINDS_Vondra* ds, const Args& a) {
    return new (std::nothrow) C(ds, a.capId, a.enumerated, a.stream, a.pixelTypeMask, a.flags, a.twqcMask);
}
template <class C>
CTWAINContainer* MakeFix(CTWAINDS_Vondra* ds, const Args& a) {
    return new (std::nothrow) C(ds, a.capId, a.conType, a.stream, a.pixelTypeMask, a.flags, a.twqcMask);
}
template <class C>
CTWAINContainer* MakeFixRange(CTWAINDS_Vondra* ds, const Args& a) {
    return new (std::nothrow) C(ds, a.capId, F(a.range[0]), F(a.range[1]), F(a.range[2]), F(a.range[3]), a.stream,
                                a.pixelTypeMask, a.flags, a.twqcMask);
}
// Classes without the data source.
template <class C>
CTWAINContainer* MakeIntPlain(CTWAINDS_Vondra*, const Args& a) {
    return new (std::nothrow) C(a.capId, a.itemType, a.conType, a.stream, a.pixelTypeMask, a.flags, a.twqcMask);
}
template <class C>
CTWAINContainer* MakeFixPlain(CTWAINDS_Vondra*, const Args& a) {
    return new (std::nothrow) C(a.capId, a.conType, a.stream, a.pixelTypeMask, a.flags, a.twqcMask);
}
template <class C>
CTWAINContainer* MakeFixRangePlain(CTWAINDS_Vondra*, const Args& a) {
    return new (std::nothrow) C(a.capId, F(a.range[0]), F(a.range[1]), F(a.range[2]), F(a.range[3]), a.stream,
                                a.pixelTypeMask, a.flags, a.twqcMask);
}
template <class C>
CTWAINContainer* MakeIntRangePlain(CTWAINDS_Vondra*, const Args& a) {
    return new (std::nothrow)
        C(a.capId, a.itemType, static_cast<TW_INT32>(a.range[0]), static_cast<TW_INT32>(a.range[1]),
          static_cast<TW_INT32>(a.range[2]), static_cast<TW_INT32>(a.range[3]), a.stream, a.pixelTypeMask, a.flags,
          a.twqcMask);
}

struct ClassRow {
    TW_UINT16 capId;
    Make make;
};

constexpr ClassRow kClasses[] = {
    {ICAP_EXT_BRIGHTNESS, MakeFixRange<CTWAIN_ICAP_EXT_BRIGHTNESS>},
    {ICAP_EXT_THRESHOLD, MakeFixRange<CTWAIN_ICAP_EXT_THRESHOLD>},
    {ICAP_EXT_CONTRAST, MakeFixRange<CTWAIN_ICAP_EXT_CONTRAST>},
    {INTERNAL_ICAP_FRAMESENABLED, MakeBool<CTWAIN_INTERNAL_COMPUTEDBOOL>},
    {INTERNAL_ICAP_PRESETENABLED, MakeBool<CTWAIN_INTERNAL_COMPUTEDBOOL>},
    {INTERNAL_ICAP_CARRIERSHEETENABLED, MakeBool<CTWAIN_INTERNAL_COMPUTEDBOOL>},
    {INTERNAL_ICAP_MULTIFEED_MODECHANGE_ENABLED, MakeBool<CTWAIN_INTERNAL_COMPUTEDBOOL>},
    {CAP_SUPPORTEDCAPS, MakeInt<CTWAIN_CAP_SUPPORTEDCAPS>},
    {ICAP_SUPPORTEDEXTIMAGEINFO, MakeInt<CTWAIN_ICAP_SUPPORTEDEXTIMAGEINFO>},
    {CAP_EXT_ISISVERINFO, MakeIntPlain<CTWAIN_CAP_EXT_ISISVERINFO>},
    {INTERNAL_CAP_PRINTERVOFFSETMAX, MakeFix<CTWAIN_INTERNAL_CAP_PRINTERVOFFSETMAX>},
    {ICAP_PHYSICALWIDTH, MakeFix<CTWAIN_ICAP_PHYSICAL_SIZE>},
    {ICAP_PHYSICALHEIGHT, MakeFix<CTWAIN_ICAP_PHYSICAL_SIZE>},
    {ICAP_HALFTONES, MakeIntPlain<CTWAIN_ICAP_HALFTONES>},
    {ICAP_EXT_CUSTGAMMA, MakeIntPlain<CTWAIN_ICAP_EXT_CUSTGAMMA>},
    {ICAP_EXT_CUSTGAMMAFILE, MakeIntPlain<CTWAIN_ICAP_EXT_CUSTGAMMAFILE>},
    {ICAP_EXT_CUSTHALFTONEFILE, MakeIntPlain<CTWAIN_ICAP_EXT_CUSTHALFTONEFILE>},
    {ICAP_XSCALING, MakeFix<CTWAIN_ICAP_XYSCALING>},
    {ICAP_YSCALING, MakeFix<CTWAIN_ICAP_XYSCALING>},
    {ICAP_ROTATION, MakeFixRangePlain<CTWAIN_ICAP_ROTATION>},
    {ICAP_JPEGQUALITY, MakeIntRangePlain<CTWAIN_ICAP_JPEGQUALITY>},
    {ICAP_GAMMA, MakeFixPlain<CTWAIN_ICAP_GAMMA>},
    {ICAP_EXT_PAGEEDGEFILLERSIZE, MakeFix<CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE>},
    {ICAP_EXT_PATCHCODEOFFSET, MakeInt<CTWAIN_ICAP_EXT_PATCHCODEOFFSET>},
    {ICAP_EXT_BARCODEAREA, MakeInt<CTWAIN_ICAP_EXT_BARCODEAREA>},
    {ICAP_EXT_BARCODEAREAMODE, MakeInt<CTWAIN_ICAP_EXT_BARCODEAREAMODE>},
    {ICAP_EXT_FRAMES_INDUNIT, MakeFix<CTWAIN_ICAP_EXT_FRAMES_INDUNIT>},
    {CAP_CAMERAENABLED, MakeBool<CTWAIN_CAP_CAMERAENABLED>},
    {CAP_CAMERAORDER, MakeInt<CTWAIN_CAP_CAMERAORDER>},
    {ICAP_EXT_MULTIIMAGESETTING, MakeInt<CTWAIN_ICAP_EXT_MULTIIMAGESETTING>},
    {INTERNAL_ICAP_MULTIIMAGESETTING, MakeBool<CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING>},
    {INTERNAL_ICAP_STREAMNUMBER, MakeInt<CTWAIN_INTERNAL_ICAP_STREAMNUMBER>},
    {INTERNAL_ICAP_MULTIPIXELTYPE, MakeInt<CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE>},
    {ICAP_PIXELTYPE, MakeInt<CTWAIN_ICAP_PIXELTYPE>},
    {ICAP_BITDEPTH, MakeInt<CTWAIN_ICAP_BITDEPTH>},
    {ICAP_EXT_BINEMPHASIS, MakeInt<CTWAIN_ICAP_EXT_BINEMPHASIS>},
    {ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES, MakeInt<CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES>},
    {ICAP_SUPPORTEDSIZES, MakeInt<CTWAIN_ICAP_SUPPORTEDSIZES>},
    {INTERNAL_ICAP_CROPPING, MakeInt<CTWAIN_INTERNAL_ICAP_CROPPING>},
    {INTERNAL_ICAP_CROPPINGMODE, MakeInt<CTWAIN_INTERNAL_ICAP_CROPPINGMODE>},
    {INTERNAL_ICAP_CROPPINGBGCOLOR, MakeInt<CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR>},
    {CAP_FEEDERLOADED, MakeBool<CTWAIN_CAP_FEEDERLOADED>},
    {CAP_CLEARPAGE, MakeBool<CTWAIN_CAP_CLEARPAGE>},
    {CAP_FEEDPAGE, MakeBool<CTWAIN_CAP_FEEDPAGE>},
    {CAP_EXT_PAUSESCANNING, MakeBool<CTWAIN_CAP_EXT_PAUSESCANNING>},
    {CAP_EXT_MANUALFEEDERENABLED, MakeBool<CTWAIN_CAP_EXT_MANUALFEEDERENABLED>},
    {CAP_EXT_OPERATIONPANELSTATUS, MakeInt<CTWAIN_CAP_EXT_OPERATIONPANELSTATUS>},
    {CAP_EXT_CHECKASSISTSCAN, MakeInt<CTWAIN_CAP_EXT_CHECKASSISTSCAN>},
    {CAP_DOUBLEFEEDDETECTION, MakeInt<CTWAIN_CAP_DOUBLEFEEDDETECTION>},
    {CAP_DOUBLEFEEDDETECTIONRESPONSE, MakeInt<CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE>},
    {CAP_DOUBLEFEEDDETECTIONLENGTH, MakeFixRange<CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH>},
    {CAP_EXT_ABNORMALSKEWCHECK_ENABLED, MakeInt<CTWAIN_CAP_EXT_ABNORMALSKEWCHECK_ENABLED>},
    {CAP_EXT_SETTINGFILES, MakeInt<CTWAIN_CAP_EXT_SETTINGFILES>},
    {CAP_EXT_SETTINGFILEDESCRIPTIONS, MakeInt<CTWAIN_CAP_EXT_SETTINGFILEDESCRIPTIONS>},
};

const ClassRow* RowOf(TW_UINT16 capId) {
    for (const ClassRow& row : kClasses)
        if (row.capId == capId) return &row;
    return nullptr;
}

}  // namespace

bool HasCapabilityClass(TW_UINT16 capId, TW_UINT16 flags) {
    // The physical size is computed only while it is not passed through.
    if ((capId == ICAP_PHYSICALWIDTH || capId == ICAP_PHYSICALHEIGHT) && (flags & CONTAINER_FLAG_PASSTHRU))
        return false;
    return RowOf(capId) != nullptr;
}

CTWAINContainer* CreateCapabilityClass(CTWAINDS_Vondra* ds, const CapabilityClassArgs& args) {
    const ClassRow* row = HasCapabilityClass(args.capId, args.flags) ? RowOf(args.capId) : nullptr;
    return row ? row->make(ds, args) : nullptr;
}
