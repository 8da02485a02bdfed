// The source's TWAIN vocabulary beyond the standard: vendor DATs and custom
// capability ids, with their names, shared by twsource, its GUI and scanctl.
// The tables are data (one constexpr array each); lookups walk them.
#pragma once

#include <cstdint>
#include <span>

namespace twsource {

// How the source uses a custom capability id (bit flags of VocabularyEntry::marks).
enum VocabularyMark : std::uint8_t {
    kVocabNotTraced = 0x01,     // the trace log prints the id unnamed
    kVocabSentOnly = 0x02,      // no container; only sent to scanctl as a one-value set
    kVocabNameOnly = 0x04,      // no container and never sent; only named
    kVocabAnsweredByOther = 0x08,  // no container; the lookup answers with another id's container
};

// How a vendor DAT is used (bit flags of VocabularyEntry::marks for DATs).
enum VendorDatUse : std::uint8_t {
    kDatFromApp = 0x01,      // an application may send it to twsource
    kDatPreOpen = 0x02,      // answered only before a data-source object exists
    kDatToScanctl = 0x04,    // twsource sends it to scanctl
    kDatRefused = 0x08,      // named only; refused with TWCC_BADPROTOCOL
    kDatScanctlOnly = 0x10,  // scanctl's own; not used by twsource
    kDatNotTraced = 0x20,    // not in the trace log's DAT table
};

struct VocabularyEntry {
    std::uint16_t id;
    const char* name;
    std::uint8_t marks;
};

}  // namespace twsource

// The ids are plain TWAIN constants, in the global namespace beside the
// standard ones.

// ---- Vendor DATs (data group DG_CONTROL) ----
inline constexpr std::uint16_t DAT_INQUIRY = 0x8001;
inline constexpr std::uint16_t DAT_EXT_STATUS = 0x8002;
inline constexpr std::uint16_t DAT_EXT_ENDORSER = 0x8003;
inline constexpr std::uint16_t DAT_EXT_SCANNERINFO = 0x8004;
inline constexpr std::uint16_t DAT_EXT_ENDORSER32 = 0x8005;
inline constexpr std::uint16_t DAT_EXT_HWSTATUS = 0x8006;
inline constexpr std::uint16_t DAT_EXT_HWSTATUS2 = 0x8007;
inline constexpr std::uint16_t DAT_EXT_RESETCOUNT = 0x8008;
inline constexpr std::uint16_t DAT_EXT_INQUIRY2 = 0x8009;
inline constexpr std::uint16_t DAT_EXT_DIAGNOSE = 0x800A;
inline constexpr std::uint16_t DAT_EXT_DETECTPAPERSIZE = 0x800B;
inline constexpr std::uint16_t DAT_EXT_INTERNALERROR = 0x800C;
inline constexpr std::uint16_t DAT_EXT_STATUS2 = 0x800D;
inline constexpr std::uint16_t DAT_EXT_CURRENTSTATUS = 0x800E;
inline constexpr std::uint16_t DAT_EXT_EXISTINGSTATE = 0x800F;
inline constexpr std::uint16_t DAT_EXT_CONSUMABLECOUNTER = 0x8010;
inline constexpr std::uint16_t DAT_EXT_INITIALIZESETTINGS = 0x8011;
inline constexpr std::uint16_t DAT_EXT_EEPROMDATA = 0x8012;
inline constexpr std::uint16_t DAT_EXT_READCANCEL = 0x8013;
inline constexpr std::uint16_t DAT_EXT_RESETCOUNT_VONDRA = 0x8014;
inline constexpr std::uint16_t DAT_EXT_HWSTATUS_VONDRA = 0x8015;
inline constexpr std::uint16_t DAT_EXT_HWSTATUS2_VONDRA = 0x8016;
inline constexpr std::uint16_t DAT_EXT_SCANNERINFOFILE = 0xA001;

// ---- Custom capability ids ----
// 0x8001-0x9001: shared with scanctl; 0xA000-0xA06D: the source's own;
// 0xB001-0xB014, 0xC400, 0xC500, 0xC600: internal, read and set only by the
// source and its GUI.
inline constexpr std::uint16_t CAP_EXT_DUALSIDE = 0x8001;
inline constexpr std::uint16_t ICAP_EXT_PAPERWIDTH = 0x8002;
inline constexpr std::uint16_t ICAP_EXT_PAPERLENGTH = 0x8003;
inline constexpr std::uint16_t CAP_EXT_OUTERRORMSG = 0x8005;
inline constexpr std::uint16_t CAP_EXT_SELSCANNER = 0x8006;
inline constexpr std::uint16_t CAP_EXT_READAHEAD = 0x8007;
inline constexpr std::uint16_t ICAP_EXT_BACKSIDEROTAION = 0x8008;
inline constexpr std::uint16_t CAP_EXT_MAXBUFFERSIZE = 0x8009;
inline constexpr std::uint16_t ICAP_EXT_BACKGROUNDCOLOR = 0x800A;
inline constexpr std::uint16_t ICAP_EXT_SHAMXRESOLUTION = 0x8020;
inline constexpr std::uint16_t ICAP_EXT_SHAMYRESOLUTION = 0x8021;
inline constexpr std::uint16_t CAP_EXT_ENABLETEMPLATE = 0x8030;
inline constexpr std::uint16_t CAP_EXT_DOUBLEFEEDCONTROL = 0x8031;
inline constexpr std::uint16_t CAP_EXT_FEEDSIDEORDER = 0x8032;
inline constexpr std::uint16_t CAP_EXT_VIRTUALDUPLEX = 0x8033;
inline constexpr std::uint16_t CAP_EXT_VIRTUALDUPLEXSELECTED = 0x8034;
inline constexpr std::uint16_t CAP_EXT_FRAME = 0x80CE;
inline constexpr std::uint16_t ICAP_EXT_LONGPAGE = 0x80D0;
inline constexpr std::uint16_t ICAP_EXT_LONGPAGEWIDTH = 0x80D1;
inline constexpr std::uint16_t ICAP_EXT_LONGPAGELENGTH = 0x80D2;
inline constexpr std::uint16_t ICAP_EXT_SRGB = 0x80D3;
inline constexpr std::uint16_t ICAP_EXT_QTABLE = 0x80D4;
inline constexpr std::uint16_t ICAP_EXT_MULTIIMAGEMODE = 0x80D5;
inline constexpr std::uint16_t ICAP_EXT_OVER_UNDER_CROP = 0x80D7;
inline constexpr std::uint16_t ICAP_EXT_OVER_UNDER_CROPSIZE = 0x80D8;
inline constexpr std::uint16_t ICAP_EXT_RQMX_CHECK = 0x80D9;
inline constexpr std::uint16_t ICAP_EXT_RQMX_STATE = 0x80DA;
inline constexpr std::uint16_t CAP_EXT_FEEDALERT = 0x80DB;
inline constexpr std::uint16_t ICAP_EXT_OVERSCAN = 0x80F0;
inline constexpr std::uint16_t ICAP_EXT_HOLEPUNCHREMOVAL = 0x80F1;
inline constexpr std::uint16_t ICAP_EXT_MULTIIMAGESETTING = 0x80F2;
inline constexpr std::uint16_t ICAP_EXT_BRIGHTNESS = 0x80F3;
inline constexpr std::uint16_t ICAP_EXT_THRESHOLD = 0x80F4;
inline constexpr std::uint16_t ICAP_EXT_CONTRAST = 0x80F5;
inline constexpr std::uint16_t ICAP_EXT_COLOREMPHASIS = 0x80F6;
inline constexpr std::uint16_t ICAP_EXT_CACHEMODE = 0x80F7;
inline constexpr std::uint16_t ICAP_EXT_ENDORSERCOUNTERSTEP = 0x80F8;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEET = 0x80FA;
inline constexpr std::uint16_t ICAP_EXT_SPLITIMAGE = 0x80FB;
inline constexpr std::uint16_t ICAP_EXT_CROPPRIORITY = 0x80FC;
inline constexpr std::uint16_t CAP_EXT_PREPICK = 0x80FD;
inline constexpr std::uint16_t CAP_EXT_PAPERPROTECTION = 0x80FE;
inline constexpr std::uint16_t CAP_EXT_HWCOMPRESSION = 0x80FF;
inline constexpr std::uint16_t CAP_EXT_TWCPLLEVEL = 0x8100;
inline constexpr std::uint16_t ICAP_EXT_BINMODE = 0x8102;
inline constexpr std::uint16_t CAP_EXT_SYNCHRONOUSEJECTION = 0x8103;
inline constexpr std::uint16_t ICAP_EXT_STVQVARIANCE = 0x8104;
inline constexpr std::uint16_t ICAP_EXT_ATVQTHRESHOLD = 0x8105;
inline constexpr std::uint16_t CAP_EXT_PAUSESCANNING = 0x8106;
inline constexpr std::uint16_t CAP_EXT_PAUSESTATE = 0x8107;
inline constexpr std::uint16_t ICAP_EXT_LENGTHDETECTION = 0x8108;
inline constexpr std::uint16_t CAP_EXT_HIGHQUALITYPRINT = 0x8109;
inline constexpr std::uint16_t ICAP_EXT_MULTIFEEDERRORMODE = 0x8111;
inline constexpr std::uint16_t CAP_EXT_OFFMODE = 0x8112;
inline constexpr std::uint16_t CAP_EXT_OUTERRORMSG2 = 0x8113;
inline constexpr std::uint16_t CAP_EXT_ABNORMALSKEWCHECK_ENABLED = 0x8114;
inline constexpr std::uint16_t ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH = 0x8115;
inline constexpr std::uint16_t CAP_EXT_VERTLINEMASK_ENABLED = 0x8116;
inline constexpr std::uint16_t CAP_EXT_JPEGCOMPRESSION_CONTROL = 0x8117;
inline constexpr std::uint16_t CAP_EXT_8118 = 0x8118;
inline constexpr std::uint16_t ICAP_EXT_POLLINGSCANBTN_ERR = 0x9001;
inline constexpr std::uint16_t ICAP_EXT_BACKGROUNDSMOOTHINGLEVEL = 0xA000;
inline constexpr std::uint16_t ICAP_EXT_TVQSENSITIVITY = 0xA001;
inline constexpr std::uint16_t ICAP_EXT_CHARACTERWIDTH = 0xA002;
inline constexpr std::uint16_t ICAP_EXT_FADINGCOMPENSATION = 0xA003;
inline constexpr std::uint16_t ICAP_EXT_NOISEFILTERSENSITIVITY = 0xA004;
inline constexpr std::uint16_t ICAP_EXT_PATTERNREMOVAL = 0xA005;
inline constexpr std::uint16_t ICAP_EXT_TRIMSIZE = 0xA006;
inline constexpr std::uint16_t ICAP_EXT_TRIMSIZEUNIT = 0xA007;
inline constexpr std::uint16_t ICAP_EXT_PAPERSIZEUNIT = 0xA008;
inline constexpr std::uint16_t ICAP_EXT_PRINTPOSITIONUNIT = 0xA009;
inline constexpr std::uint16_t ICAP_EXT_BLANKPAGESENSITIVITY = 0xA00A;
inline constexpr std::uint16_t ICAP_EXT_ENDORSEDIRECT = 0xA00B;
inline constexpr std::uint16_t ICAP_EXT_ENDORSEFONT = 0xA00C;
inline constexpr std::uint16_t ICAP_EXT_ENDORSEBOLDFONT = 0xA00D;
inline constexpr std::uint16_t ICAP_EXT_BRIGHTNESSMODE = 0xA00E;
inline constexpr std::uint16_t ICAP_EXT_BACKGROUNDCOLORLIST = 0xA00F;
inline constexpr std::uint16_t ICAP_EXT_ADFPHYSICALHEIGHT = 0xA010;
inline constexpr std::uint16_t ICAP_EXT_ADFPHYSICALWIDTH = 0xA011;
inline constexpr std::uint16_t ICAP_EXT_FBPHYSICALHEIGHT = 0xA012;
inline constexpr std::uint16_t ICAP_EXT_FBPHYSICALWIDTH = 0xA013;
inline constexpr std::uint16_t ICAP_EXT_DROPOUTCOLOR1 = 0xA014;
inline constexpr std::uint16_t ICAP_EXT_DROPOUTCOLOR2 = 0xA015;
inline constexpr std::uint16_t ICAP_EXT_DROPOUTCOLOR3 = 0xA016;
inline constexpr std::uint16_t ICAP_EXT_PAPERWIDTH_INDUNIT = 0xA017;
inline constexpr std::uint16_t ICAP_EXT_PAPERLENGTH_INDUNIT = 0xA018;
inline constexpr std::uint16_t ICAP_EXT_BACKGROUNDSMOOTHING = 0xA019;
inline constexpr std::uint16_t ICAP_EXT_BINEMPHASIS = 0xA01A;
inline constexpr std::uint16_t ICAP_EXT_INDIVIDUALSETTING = 0xA01B;
inline constexpr std::uint16_t ICAP_EXT_LONGPAGEMAXLENGTH = 0xA01C;
inline constexpr std::uint16_t CAP_EXT_SETTINGFILES = 0xA01D;
inline constexpr std::uint16_t CAP_EXT_SETTINGFILEDESCRIPTIONS = 0xA01E;
inline constexpr std::uint16_t ICAP_EXT_FRAMESUNIT = 0xA01F;
inline constexpr std::uint16_t ICAP_EXT_FRAMES_INDUNIT = 0xA020;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE = 0xA021;
inline constexpr std::uint16_t ICAP_EXT_IMAGEINVERSE = 0xA022;
inline constexpr std::uint16_t ICAP_EXT_WHITELEVELFOLLOW = 0xA023;
inline constexpr std::uint16_t ICAP_EXT_PAGEEDGEFILLERENABLED = 0xA024;
inline constexpr std::uint16_t ICAP_EXT_PAGEEDGEFILLERCOLOR = 0xA025;
inline constexpr std::uint16_t ICAP_EXT_PAGEEDGEFILLERSIZE = 0xA026;
inline constexpr std::uint16_t ICAP_EXT_PAGEEDGEFILLERSIZEUNIT = 0xA027;
inline constexpr std::uint16_t ICAP_EXT_OVUDCROP = 0xA028;
inline constexpr std::uint16_t ICAP_EXT_OVUDCROPUNIT = 0xA029;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSERENABLED = 0xA02A;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSERXOFFSET = 0xA02B;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSERYOFFSET = 0xA02C;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSERSTRING = 0xA02D;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSERPOSITIONUNIT = 0xA02E;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSERCOUNTERSTEP = 0xA02F;
inline constexpr std::uint16_t ICAP_EXT_DIGITALENDORSER = 0xA030;
inline constexpr std::uint16_t ICAP_EXT_ENDORSERSYNCHRONIZATION = 0xA031;
inline constexpr std::uint16_t ICAP_EXT_A032 = 0xA032;
inline constexpr std::uint16_t ICAP_EXT_BARCODEAREA = 0xA033;
inline constexpr std::uint16_t ICAP_EXT_BARCODEAREAUNIT = 0xA034;
inline constexpr std::uint16_t ICAP_EXT_PATCHCODEOFFSET = 0xA035;
inline constexpr std::uint16_t ICAP_EXT_PATCHCODEOFFSETUNIT = 0xA036;
inline constexpr std::uint16_t ICAP_EXT_CUSTGAMMA = 0xA037;
inline constexpr std::uint16_t CAP_EXT_JOBCONTROLMODE = 0xA038;
inline constexpr std::uint16_t CAP_EXT_PATCHCODESEARCHPRIORITIESFORJOBCONTROL = 0xA039;
inline constexpr std::uint16_t ICAP_EXT_BARCODEAREAMODE = 0xA03A;
inline constexpr std::uint16_t ICAP_EXT_CUSTHALFTONESIZE = 0xA03B;
inline constexpr std::uint16_t CAP_EXT_OPERATIONPANELENABLED = 0xA03C;
inline constexpr std::uint16_t ICAP_EXT_PRESET = 0xA03D;
inline constexpr std::uint16_t ICAP_EXT_CUSTHALFTONEFILE = 0xA03E;
inline constexpr std::uint16_t ICAP_EXT_CUSTGAMMAFILE = 0xA03F;
inline constexpr std::uint16_t ICAP_EXT_EDGECORRECTIONENABLED = 0xA040;
inline constexpr std::uint16_t CAP_EXT_SUPPORTEDOPERATIONPANEL = 0xA041;
inline constexpr std::uint16_t CAP_EXT_OPERATIONPANELSTATUS = 0xA045;
inline constexpr std::uint16_t CAP_EXT_DOUBLEFEEDACTION = 0xA046;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETSPREADLIST = 0xA047;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETCLIPPINGLIST = 0xA048;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETTYPE = 0xA049;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETMEDIA = 0xA04A;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETCLIPPINGUNIT = 0xA04B;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH = 0xA04C;
inline constexpr std::uint16_t ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH = 0xA04D;
inline constexpr std::uint16_t ICAP_EXT_BACKGROUNDTHRESHOLD = 0xA04E;
inline constexpr std::uint16_t ICAP_EXT_VERTICALLINEREDUCTION = 0xA04F;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICCOLORSENSITIVITY = 0xA050;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICBORDERDETECTIONLP = 0xA051;
inline constexpr std::uint16_t ICAP_EXT_SATURATEDCOLORDROPOUTSENSITIVITY = 0xA052;
inline constexpr std::uint16_t ICAP_EXT_DROPOUTCOLOR4 = 0xA053;
inline constexpr std::uint16_t CAP_EXT_CONTINUEREADENABLED = 0xA054;
inline constexpr std::uint16_t ICAP_EXT_DEFAULTSUPPORTEDSIZE = 0xA055;
inline constexpr std::uint16_t ICAP_EXT_EXPANDRESOLUTION = 0xA056;
inline constexpr std::uint16_t ICAP_EXT_PIXELSCALEMODE = 0xA057;
inline constexpr std::uint16_t ICAP_EXT_PIXELSCALE = 0xA058;
inline constexpr std::uint16_t ICAP_EXT_A059 = 0xA059;
inline constexpr std::uint16_t ICAP_EXT_TABCROPENABLED = 0xA05A;
inline constexpr std::uint16_t ICAP_EXT_DESKEWMODE = 0xA05B;
inline constexpr std::uint16_t ICAP_EXT_MULTIFEED_MODECHANGE = 0xA05C;
inline constexpr std::uint16_t ICAP_EXT_MULTIFEED_MODECHANGE_SIZE = 0xA05D;
inline constexpr std::uint16_t ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT = 0xA05E;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED = 0xA05F;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES = 0xA060;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE = 0xA061;
inline constexpr std::uint16_t ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZEUNIT = 0xA062;
inline constexpr std::uint16_t CAP_EXT_MANUALFEEDERENABLED = 0xA063;
inline constexpr std::uint16_t CAP_EXT_ISISVERINFO = 0xA064;
inline constexpr std::uint16_t ICAP_EXT_BACKGROUNDSMOOTHINGLEVEL2 = 0xA065;
inline constexpr std::uint16_t CAP_EXT_A066 = 0xA066;
inline constexpr std::uint16_t CAP_EXT_CHECKASSISTSCAN = 0xA067;
inline constexpr std::uint16_t ICAP_EXT_JPEGCOMPRESSIONFORMAT = 0xA068;
inline constexpr std::uint16_t ICAP_EXT_FRAMEMODE = 0xA069;
inline constexpr std::uint16_t ICAP_EXT_CROPROTATIONORDER = 0xA06A;
inline constexpr std::uint16_t ICAP_EXT_A06B = 0xA06B;
inline constexpr std::uint16_t ICAP_EXT_AUTODISCARDBLANKPAGESMODE = 0xA06C;
inline constexpr std::uint16_t ICAP_EXT_A06D = 0xA06D;
inline constexpr std::uint16_t INTERNAL_CAP_B001 = 0xB001;
inline constexpr std::uint16_t INTERNAL_CAP_B002 = 0xB002;
inline constexpr std::uint16_t INTERNAL_CAP_B003 = 0xB003;
inline constexpr std::uint16_t INTERNAL_CAP_PRINTERVOFFSETMAX = 0xB004;
inline constexpr std::uint16_t INTERNAL_CAP_SUPPORTEDCAPS = 0xB005;
inline constexpr std::uint16_t INTERNAL_CAP_B006 = 0xB006;
inline constexpr std::uint16_t INTERNAL_ICAP_MULTIIMAGESETTING = 0xB007;
inline constexpr std::uint16_t INTERNAL_ICAP_STREAMNUMBER = 0xB008;
inline constexpr std::uint16_t INTERNAL_ICAP_MULTIPIXELTYPE = 0xB009;
inline constexpr std::uint16_t INTERNAL_ICAP_CROPPING = 0xB00A;
inline constexpr std::uint16_t INTERNAL_ICAP_FRAMESENABLED = 0xB00B;
inline constexpr std::uint16_t INTERNAL_ICAP_PRESETENABLED = 0xB00C;
inline constexpr std::uint16_t INTERNAL_ICAP_CARRIERSHEETENABLED = 0xB00D;
inline constexpr std::uint16_t INTERNAL_CAP_OPERATIONPANELMASK = 0xB00E;
inline constexpr std::uint16_t INTERNAL_CAP_DROPOUTCOLORLIST = 0xB00F;
inline constexpr std::uint16_t INTERNAL_CAP_ENDORSER = 0xB010;
inline constexpr std::uint16_t INTERNAL_CAP_DIGITALENDORSER = 0xB011;
inline constexpr std::uint16_t INTERNAL_ICAP_CROPPINGMODE = 0xB012;
inline constexpr std::uint16_t INTERNAL_ICAP_CROPPINGBGCOLOR = 0xB013;
inline constexpr std::uint16_t INTERNAL_ICAP_MULTIFEED_MODECHANGE_ENABLED = 0xB014;
inline constexpr std::uint16_t INTERNAL_ICAP_CUSTOMRESOLUTION = 0xC400;
inline constexpr std::uint16_t INTERNAL_ICAP_C500 = 0xC500;
inline constexpr std::uint16_t INTERNAL_ICAP_C600 = 0xC600;
namespace twsource {

// The vendor DATs with their names and uses (VendorDatUse bits), by id.
std::span<const VocabularyEntry> vendorDatTable();

// The custom capability ids with their names and marks (VocabularyMark
// bits), by id.
std::span<const VocabularyEntry> customCapabilityTable();

// Standard TWAIN capabilities the source supports whose names its trace
// table lacks (so the trace prints them unnamed).
std::span<const VocabularyEntry> untracedStandardCapabilityTable();

// The name of a vendor DAT; nullptr for any other id.
const char* vendorDatName(std::uint16_t dat);

// The entry of a custom capability id; nullptr for any other id.
const VocabularyEntry* findCustomCapability(std::uint16_t cap);

// The name of a custom capability id; nullptr for any other id.
const char* customCapabilityName(std::uint16_t cap);

}  // namespace twsource
