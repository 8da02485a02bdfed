// The names of the extended image information ids (TWEI_*) and of the
// values of those whose values stand for something.
#include "platform/twain/TwainNames.h"

#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainValues.h"

namespace plat::twain {
namespace {

// The argument is used twice, as the id's value and, through #, as the text to print, so a table
// entry cannot carry a name that differs from its constant. The braces also make the compiler
// reject a constant that does not fit the 16-bit id.
#define N(name) TwainName{name, #name}

// Kept in order of name, not of id, so a binary search by id would miss entries; ExtImageInfoName
// scans instead. A new id can go in anywhere, but only once, since the scan stops at the first
// match.
constexpr TwainName kExtImageInfo[] = {
    N(TWEI_BARCODECONFIDENCE),
    N(TWEI_BARCODECOUNT),
    N(TWEI_BARCODEROTATION),
    N(TWEI_BARCODETEXT),
    N(TWEI_BARCODETEXTLENGTH),
    N(TWEI_BARCODETYPE),
    N(TWEI_BARCODEX),
    N(TWEI_BARCODEY),
    N(TWEI_BLACKSPECKLESREMOVED),
    N(TWEI_BOOKNAME),
    N(TWEI_CAMERA),
    N(TWEI_CHAPTERNUMBER),
    N(TWEI_DESHADEBLACKCOUNTNEW),
    N(TWEI_DESHADEBLACKCOUNTOLD),
    N(TWEI_DESHADEBLACKRLMAX),
    N(TWEI_DESHADEBLACKRLMIN),
    N(TWEI_DESHADECOUNT),
    N(TWEI_DESHADEHEIGHT),
    N(TWEI_DESHADELEFT),
    N(TWEI_DESHADESIZE),
    N(TWEI_DESHADETOP),
    N(TWEI_DESHADEWHITECOUNTNEW),
    N(TWEI_DESHADEWHITECOUNTOLD),
    N(TWEI_DESHADEWHITERLAVE),
    N(TWEI_DESHADEWHITERLMAX),
    N(TWEI_DESHADEWHITERLMIN),
    N(TWEI_DESHADEWIDTH),
    N(TWEI_DESKEWSTATUS),
    N(TWEI_DOCUMENTNUMBER),
    N(TWEI_ENDORSEDTEXT),
    N(TWEI_FILESYSTEMSOURCE),
    N(TWEI_FORMCONFIDENCE),
    N(TWEI_FORMHORZDOCOFFSET),
    N(TWEI_FORMTEMPLATEMATCH),
    N(TWEI_FORMTEMPLATEPAGEMATCH),
    N(TWEI_FORMVERTDOCOFFSET),
    N(TWEI_FRAME),
    N(TWEI_FRAMENUMBER),
    N(TWEI_HORZLINECOUNT),
    N(TWEI_HORZLINELENGTH),
    N(TWEI_HORZLINETHICKNESS),
    N(TWEI_HORZLINEXCOORD),
    N(TWEI_HORZLINEYCOORD),
    N(TWEI_ICCPROFILE),
    N(TWEI_IMAGEMERGED),
    N(TWEI_LASTSEGMENT),
    N(TWEI_MAGDATA),
    N(TWEI_MAGDATALENGTH),
    N(TWEI_MAGTYPE),
    N(TWEI_PAGENUMBER),
    N(TWEI_PAGESIDE),
    N(TWEI_PAPERCOUNT),
    N(TWEI_PATCHCODE),
    N(TWEI_PIXELFLAVOR),
    N(TWEI_PRINTERTEXT),
    N(TWEI_SEGMENTNUMBER),
    N(TWEI_SKEWCONFIDENCE),
    N(TWEI_SKEWFINALANGLE),
    N(TWEI_SKEWORIGINALANGLE),
    N(TWEI_SKEWWINDOWX1),
    N(TWEI_SKEWWINDOWX2),
    N(TWEI_SKEWWINDOWX3),
    N(TWEI_SKEWWINDOWX4),
    N(TWEI_SKEWWINDOWY1),
    N(TWEI_SKEWWINDOWY2),
    N(TWEI_SKEWWINDOWY3),
    N(TWEI_SKEWWINDOWY4),
    N(TWEI_SPECKLESREMOVED),
    N(TWEI_TWAINDIRECTMETADATA),
    N(TWEI_VERTLINECOUNT),
    N(TWEI_VERTLINELENGTH),
    N(TWEI_VERTLINETHICKNESS),
    N(TWEI_VERTLINEXCOORD),
    N(TWEI_VERTLINEYCOORD),
    N(TWEI_WHITESPECKLESREMOVED),
};

#undef N

// The cast gives the signed 32-bit form that TwainValueName stores and that the lookups below
// compare with.
#define V(name) TwainValueName{static_cast<TW_INT32>(name), #name}

constexpr TwainValueName kDeskewStatus[] = {
    V(TWDSK_SUCCESS), V(TWDSK_REPORTONLY), V(TWDSK_FAIL), V(TWDSK_DISABLED),
};
constexpr TwainValueName kBarcodeRotation[] = {
    V(TWBCOR_ROT0), V(TWBCOR_ROT90), V(TWBCOR_ROT180), V(TWBCOR_ROT270), V(TWBCOR_ROTX),
};

#undef V

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const TwainName> ExtImageInfoNames() { return kExtImageInfo; }

const char* ExtImageInfoName(TW_UINT16 id) {
    for (const TwainName& n : kExtImageInfo)
        if (n.id == id) return n.name;
    // An id outside the table is an ordinary result, so callers must test for null before
    // printing.
    return nullptr;
}

// Two ids search the tables above; the others handled here borrow a capability's names.
// TWEI_PAGESIDE with value 1 sets cap to CAP_CAMERASIDE, and the last line then finds "TWCS_TOP".
const char* ExtImageInfoValueName(TW_UINT16 id, TW_INT32 value) {
    // Most take the values of a capability's vocabulary.
    TW_UINT16 cap = 0;
    switch (id) {
        case TWEI_BARCODETYPE: cap = ICAP_SUPPORTEDBARCODETYPES; break;
        case TWEI_PATCHCODE: cap = ICAP_SUPPORTEDPATCHCODETYPES; break;
        case TWEI_PAGESIDE:
        case TWEI_CAMERA: cap = CAP_CAMERASIDE; break;
        case TWEI_PIXELFLAVOR: cap = ICAP_PIXELFLAVOR; break;
        case TWEI_DESKEWSTATUS:
            for (const TwainValueName& v : kDeskewStatus)
                if (v.value == value) return v.name;
            // Returns rather than breaks, because cap is still 0 here and the lookup after the
            // switch needs a real capability.
            return nullptr;
        case TWEI_BARCODEROTATION:
            for (const TwainValueName& v : kBarcodeRotation)
                if (v.value == value) return v.name;
            return nullptr;
        // Entries that hold plain numbers or text, such as TWEI_PAGENUMBER, end here.
        default: return nullptr;
    }
    return CapabilityValueName(cap, value);
}

}  // namespace plat::twain
