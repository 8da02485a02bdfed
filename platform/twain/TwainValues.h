// Values of the TWAIN capabilities (pixel types, units, transfer mechanisms,
// compressions, file formats, paper sizes, languages, countries, ...), with
// the standard's values.
#pragma once

#include "platform/twain/TwainTypes.h"

// ICAP_PIXELTYPE
inline constexpr TW_UINT16 TWPT_BW = 0;
inline constexpr TW_UINT16 TWPT_GRAY = 1;
inline constexpr TW_UINT16 TWPT_RGB = 2;
// Pixels of this type are indexes into a colour table, so an image is unreadable without the
// palette that goes with it.
inline constexpr TW_UINT16 TWPT_PALETTE = 3;
inline constexpr TW_UINT16 TWPT_CMY = 4;
// Subtractive types count ink, not light: a full-scale CMYK sample is dark where a full-scale RGB
// sample is bright.
inline constexpr TW_UINT16 TWPT_CMYK = 5;
inline constexpr TW_UINT16 TWPT_YUV = 6;
inline constexpr TW_UINT16 TWPT_YUVK = 7;
inline constexpr TW_UINT16 TWPT_CIEXYZ = 8;
inline constexpr TW_UINT16 TWPT_LAB = 9;
inline constexpr TW_UINT16 TWPT_SRGB = 10;
inline constexpr TW_UINT16 TWPT_SCRGB = 11;
// The values jump from 11 to 16 here, so a range check up to the highest value would also accept
// 12 to 15. Test against the names, and do not size an array by the number of constants.
inline constexpr TW_UINT16 TWPT_INFRARED = 16;

// ICAP_UNITS
inline constexpr TW_UINT16 TWUN_INCHES = 0;
inline constexpr TW_UINT16 TWUN_CENTIMETERS = 1;
// A pica is a sixth of an inch, so a Letter width of 8.5 inches is 51 picas.
inline constexpr TW_UINT16 TWUN_PICAS = 2;
// A point is 1/72 inch: 8.5 inches are 612 points.
inline constexpr TW_UINT16 TWUN_POINTS = 3;
// A twip is a twentieth of a point, 1440 to the inch: 8.5 inches are 12240 twips.
inline constexpr TW_UINT16 TWUN_TWIPS = 4;
inline constexpr TW_UINT16 TWUN_PIXELS = 5;
// One inch is 25.4 mm. Millimetres were numbered after pixels, so the physical units do not form
// one unbroken range.
inline constexpr TW_UINT16 TWUN_MILLIMETERS = 6;

// ICAP_XFERMECH
inline constexpr TW_UINT16 TWSX_NATIVE = 0;
// The source writes the file itself here, so the application has to agree the name and format with
// it before the transfer.
inline constexpr TW_UINT16 TWSX_FILE = 1;
// The image arrives in pieces through buffers, and the receiver has to put the strips or tiles
// together in order.
inline constexpr TW_UINT16 TWSX_MEMORY = 2;
// The values 0, 1, 2 and 4 look like bits but each names one mechanism. They cannot be combined or
// tested with a mask: TWSX_NATIVE is 0, and 3 has no name here.
inline constexpr TW_UINT16 TWSX_MEMFILE = 4;

// ICAP_COMPRESSION
inline constexpr TW_UINT16 TWCP_NONE = 0;
inline constexpr TW_UINT16 TWCP_PACKBITS = 1;
// Values 2 to 5 are the CCITT fax codings. They code runs of black and white, so they fit one-bit
// images and not grey or colour ones.
inline constexpr TW_UINT16 TWCP_GROUP31D = 2;
inline constexpr TW_UINT16 TWCP_GROUP31DEOL = 3;
// Two-dimensional coding describes a row by its differences from the row above, so a damaged row
// can spoil those after it until the next row coded on its own.
inline constexpr TW_UINT16 TWCP_GROUP32D = 4;
inline constexpr TW_UINT16 TWCP_GROUP4 = 5;
// Lossy, and meant for grey and colour images. ICAP_JPEGQUALITY sets how much is lost.
inline constexpr TW_UINT16 TWCP_JPEG = 6;
inline constexpr TW_UINT16 TWCP_LZW = 7;
inline constexpr TW_UINT16 TWCP_JBIG = 8;
inline constexpr TW_UINT16 TWCP_PNG = 9;
// The two run-length codings and TWCP_BITFIELDS are bitmap forms, but the numbers differ from
// those in a Windows bitmap header: BI_RLE4 is 2 there and 10 here, BI_RLE8 is 1 there and 11
// here. Translate them by name, never by copying the number.
inline constexpr TW_UINT16 TWCP_RLE4 = 10;
inline constexpr TW_UINT16 TWCP_RLE8 = 11;
inline constexpr TW_UINT16 TWCP_BITFIELDS = 12;
inline constexpr TW_UINT16 TWCP_ZIP = 13;
inline constexpr TW_UINT16 TWCP_JPEG2000 = 14;

// ICAP_IMAGEFILEFORMAT
inline constexpr TW_UINT16 TWFF_TIFF = 0;
inline constexpr TW_UINT16 TWFF_PICT = 1;
inline constexpr TW_UINT16 TWFF_BMP = 2;
inline constexpr TW_UINT16 TWFF_XBM = 3;
// JFIF is the usual container of a JPEG image. The format value says nothing of the compression
// value: JFIF is 4 here, while TWCP_JPEG is 6.
inline constexpr TW_UINT16 TWFF_JFIF = 4;
inline constexpr TW_UINT16 TWFF_FPX = 5;
// Several images go into one TIFF file, so the file is not complete when the first page has been
// transferred.
inline constexpr TW_UINT16 TWFF_TIFFMULTI = 6;
inline constexpr TW_UINT16 TWFF_PNG = 7;
inline constexpr TW_UINT16 TWFF_SPIFF = 8;
inline constexpr TW_UINT16 TWFF_EXIF = 9;
inline constexpr TW_UINT16 TWFF_PDF = 10;
inline constexpr TW_UINT16 TWFF_JP2 = 11;
// The value 12 is skipped between JP2 and JPX, so the formats cannot be walked by counting up from
// 0.
inline constexpr TW_UINT16 TWFF_JPX = 13;
inline constexpr TW_UINT16 TWFF_DEJAVU = 14;
inline constexpr TW_UINT16 TWFF_PDFA = 15;
// Both PDF/A values are separate from TWFF_PDF. Code that treats PDF output alike has to test 10,
// 15 and 16, and 17 as well if raster PDF counts.
inline constexpr TW_UINT16 TWFF_PDFA2 = 16;
inline constexpr TW_UINT16 TWFF_PDFRASTER = 17;

// ICAP_SUPPORTEDSIZES
inline constexpr TW_UINT16 TWSS_NONE = 0;
inline constexpr TW_UINT16 TWSS_A4 = 1;
// JIS B sizes are larger than the ISO B sizes of the same number: JIS B5 is 182 x 257 mm and ISO
// B5 is 176 x 250 mm. Mixing the two names cuts the page or leaves a border.
inline constexpr TW_UINT16 TWSS_JISB5 = 2;
inline constexpr TW_UINT16 TWSS_USLETTER = 3;
inline constexpr TW_UINT16 TWSS_USLEGAL = 4;
inline constexpr TW_UINT16 TWSS_A5 = 5;
inline constexpr TW_UINT16 TWSS_ISOB4 = 6;
inline constexpr TW_UINT16 TWSS_ISOB6 = 7;
// The value 8 before this one belongs to TWSS_B, which stands with the older names below.
inline constexpr TW_UINT16 TWSS_USLEDGER = 9;
inline constexpr TW_UINT16 TWSS_USEXECUTIVE = 10;
inline constexpr TW_UINT16 TWSS_A3 = 11;
inline constexpr TW_UINT16 TWSS_ISOB3 = 12;
inline constexpr TW_UINT16 TWSS_A6 = 13;
inline constexpr TW_UINT16 TWSS_C4 = 14;
inline constexpr TW_UINT16 TWSS_C5 = 15;
inline constexpr TW_UINT16 TWSS_C6 = 16;
// The numbers do not follow the paper size: 4A0, larger than A0, is 17, while A4 is 1 and A3 is
// 11. Compare dimensions, not these values, to find the larger sheet.
inline constexpr TW_UINT16 TWSS_4A0 = 17;
inline constexpr TW_UINT16 TWSS_2A0 = 18;
inline constexpr TW_UINT16 TWSS_A0 = 19;
inline constexpr TW_UINT16 TWSS_A1 = 20;
inline constexpr TW_UINT16 TWSS_A2 = 21;
inline constexpr TW_UINT16 TWSS_A7 = 22;
inline constexpr TW_UINT16 TWSS_A8 = 23;
inline constexpr TW_UINT16 TWSS_A9 = 24;
inline constexpr TW_UINT16 TWSS_A10 = 25;
inline constexpr TW_UINT16 TWSS_ISOB0 = 26;
inline constexpr TW_UINT16 TWSS_ISOB1 = 27;
inline constexpr TW_UINT16 TWSS_ISOB2 = 28;
// The ISO B series is scattered: B0 to B2 are 26 to 28, B3 is 12, B4 is 6, B5 is 29 and B6 is 7.
// Adding the sheet number to the value of B0 fails: 26 + 3 gives 29, which is B5 and not B3.
inline constexpr TW_UINT16 TWSS_ISOB5 = 29;
inline constexpr TW_UINT16 TWSS_ISOB7 = 30;
inline constexpr TW_UINT16 TWSS_ISOB8 = 31;
inline constexpr TW_UINT16 TWSS_ISOB9 = 32;
inline constexpr TW_UINT16 TWSS_ISOB10 = 33;
inline constexpr TW_UINT16 TWSS_JISB0 = 34;
inline constexpr TW_UINT16 TWSS_JISB1 = 35;
inline constexpr TW_UINT16 TWSS_JISB2 = 36;
inline constexpr TW_UINT16 TWSS_JISB3 = 37;
inline constexpr TW_UINT16 TWSS_JISB4 = 38;
// JIS B5 already has the value 2, so this series goes from B4 = 38 straight to B6 = 39.
inline constexpr TW_UINT16 TWSS_JISB6 = 39;
inline constexpr TW_UINT16 TWSS_JISB7 = 40;
inline constexpr TW_UINT16 TWSS_JISB8 = 41;
inline constexpr TW_UINT16 TWSS_JISB9 = 42;
inline constexpr TW_UINT16 TWSS_JISB10 = 43;
inline constexpr TW_UINT16 TWSS_C0 = 44;
inline constexpr TW_UINT16 TWSS_C1 = 45;
inline constexpr TW_UINT16 TWSS_C2 = 46;
inline constexpr TW_UINT16 TWSS_C3 = 47;
// C4 to C6 are 14 to 16, so C7 follows C3 here. 44 + 4 gives C7, not C4.
inline constexpr TW_UINT16 TWSS_C7 = 48;
inline constexpr TW_UINT16 TWSS_C8 = 49;
inline constexpr TW_UINT16 TWSS_C9 = 50;
inline constexpr TW_UINT16 TWSS_C10 = 51;
inline constexpr TW_UINT16 TWSS_USSTATEMENT = 52;
inline constexpr TW_UINT16 TWSS_BUSINESSCARD = 53;
// This is a selectable value of its own and stands for the largest area of the device. It is not a
// count of the sizes or a limit for a loop.
inline constexpr TW_UINT16 TWSS_MAXSIZE = 54;
// Older names of the same sizes.
inline constexpr TW_UINT16 TWSS_A4LETTER = TWSS_A4;
// Here the bare B5 means the JIS sheet, while the bare B3, B4 and B6 below mean the ISO sheets.
// Pointing this alias at TWSS_ISOB5 would change the value from 2 to 29 and the paper with it.
inline constexpr TW_UINT16 TWSS_B5LETTER = TWSS_JISB5;
inline constexpr TW_UINT16 TWSS_B3 = TWSS_ISOB3;
inline constexpr TW_UINT16 TWSS_B4 = TWSS_ISOB4;
inline constexpr TW_UINT16 TWSS_B6 = TWSS_ISOB6;
// Unlike the names above, this one is no alias: 8 is used by no other size in this list.
inline constexpr TW_UINT16 TWSS_B = 8;

// ICAP_ORIENTATION, ICAP_ROTATION
inline constexpr TW_UINT16 TWOR_ROT0 = 0;
inline constexpr TW_UINT16 TWOR_ROT90 = 1;
inline constexpr TW_UINT16 TWOR_ROT180 = 2;
// Up to this value the angle is the value times 90, here 3 * 90 = 270. The automatic modes start
// at 4, so check the range before multiplying.
inline constexpr TW_UINT16 TWOR_ROT270 = 3;
inline constexpr TW_UINT16 TWOR_PORTRAIT = TWOR_ROT0;
// Landscape is the 270 degree turn, not the 90 degree one. As both it and portrait are aliases, a
// switch that lists TWOR_ROT270 and TWOR_LANDSCAPE as separate cases does not compile.
inline constexpr TW_UINT16 TWOR_LANDSCAPE = TWOR_ROT270;
// From here on the source picks the rotation from the page content, so the final orientation is
// not known from the setting.
inline constexpr TW_UINT16 TWOR_AUTO = 4;
inline constexpr TW_UINT16 TWOR_AUTOTEXT = 5;
inline constexpr TW_UINT16 TWOR_AUTOPICTURE = 6;

// ICAP_BITDEPTHREDUCTION
inline constexpr TW_UINT16 TWBR_THRESHOLD = 0;
// Halftoning trades resolution for apparent grey levels with a repeated pattern, whereas a plain
// threshold compares each pixel with one limit.
inline constexpr TW_UINT16 TWBR_HALFTONE = 1;
inline constexpr TW_UINT16 TWBR_CUSTHALFTONE = 2;
// Error diffusion passes the rounding error of a pixel on to its neighbours. It keeps grey tones,
// but its fine noise compresses poorly with the fax codings.
inline constexpr TW_UINT16 TWBR_DIFFUSION = 3;
inline constexpr TW_UINT16 TWBR_DYNAMICTHRESHOLD = 4;

// Barcode rotation (TWEI_BARCODEROTATION)
inline constexpr TW_UINT32 TWBCOR_ROT0 = 0;
inline constexpr TW_UINT32 TWBCOR_ROT90 = 1;
inline constexpr TW_UINT32 TWBCOR_ROT180 = 2;
inline constexpr TW_UINT32 TWBCOR_ROT270 = 3;
// The rotation of the barcode is unknown. The first four values match those of TWOR_, but 4 means
// automatic there, so do not pass one set on as the other or compute 4 * 90.
inline constexpr TW_UINT32 TWBCOR_ROTX = 4;

// ICAP_FILTER
inline constexpr TW_UINT16 TWFT_RED = 0;
inline constexpr TW_UINT16 TWFT_GREEN = 1;
inline constexpr TW_UINT16 TWFT_BLUE = 2;
// No filter is 3, not 0. A field cleared to zero therefore asks for the red filter, so set this
// value explicitly.
inline constexpr TW_UINT16 TWFT_NONE = 3;
inline constexpr TW_UINT16 TWFT_WHITE = 4;
inline constexpr TW_UINT16 TWFT_CYAN = 5;
inline constexpr TW_UINT16 TWFT_MAGENTA = 6;
inline constexpr TW_UINT16 TWFT_YELLOW = 7;
inline constexpr TW_UINT16 TWFT_BLACK = 8;

// ICAP_LIGHTPATH
inline constexpr TW_UINT16 TWLP_REFLECTIVE = 0;
inline constexpr TW_UINT16 TWLP_TRANSMISSIVE = 1;

// ICAP_LIGHTSOURCE
inline constexpr TW_UINT16 TWLS_RED = 0;
inline constexpr TW_UINT16 TWLS_GREEN = 1;
inline constexpr TW_UINT16 TWLS_BLUE = 2;
// As with the filters, "none" is 3 and zero means red. The two lists agree up to white = 4 and
// part at 5, which is cyan there and ultraviolet here.
inline constexpr TW_UINT16 TWLS_NONE = 3;
inline constexpr TW_UINT16 TWLS_WHITE = 4;
inline constexpr TW_UINT16 TWLS_UV = 5;
inline constexpr TW_UINT16 TWLS_IR = 6;

// ICAP_PIXELFLAVOR
inline constexpr TW_UINT16 TWPF_CHOCOLATE = 0;
// With vanilla a zero sample is the lightest shade, with chocolate the darkest. The one-bit byte
// 0x80, most significant bit first, is one white and seven black pixels in chocolate, and the
// reverse in vanilla. A wrong flavor gives a negative image.
inline constexpr TW_UINT16 TWPF_VANILLA = 1;

// ICAP_PLANARCHUNKY
inline constexpr TW_UINT16 TWPC_CHUNKY = 0;
// Planar data holds all samples of one colour before the next, RRR GGG BBB. Chunky data keeps the
// samples of a pixel together, RGB RGB RGB.
inline constexpr TW_UINT16 TWPC_PLANAR = 1;

// ICAP_BITORDER
inline constexpr TW_UINT16 TWBO_LSBFIRST = 0;
// The leftmost pixel is in the top bit, so 0x80 sets the first pixel of the byte. Read least
// significant bit first, the same byte sets the eighth.
inline constexpr TW_UINT16 TWBO_MSBFIRST = 1;

// ICAP_AUTODISCARDBLANKPAGES
inline constexpr TW_INT32 TWBP_DISABLE = -2;
// The special modes are negative because values from 0 up are a size in bytes, below which a page
// counts as blank. The type must stay signed: as an unsigned number -1 would be a huge size.
inline constexpr TW_INT32 TWBP_AUTO = -1;

// ICAP_BARCODESEARCHMODE, ICAP_PATCHCODESEARCHMODE
inline constexpr TW_UINT16 TWBD_HORZ = 0;
inline constexpr TW_UINT16 TWBD_VERT = 1;
// The two combined modes differ in the direction tried first: horizontal here, vertical in the
// next one.
inline constexpr TW_UINT16 TWBD_HORZVERT = 2;
inline constexpr TW_UINT16 TWBD_VERTHORZ = 3;

// ICAP_SUPPORTEDBARCODETYPES, TWEI_BARCODETYPE
inline constexpr TW_UINT16 TWBT_3OF9 = 0;
// The barcode list starts with a real symbology at 0, so a zero type cannot serve as a mark for
// "no barcode found".
inline constexpr TW_UINT16 TWBT_2OF5INTERLEAVED = 1;
inline constexpr TW_UINT16 TWBT_2OF5NONINTERLEAVED = 2;
inline constexpr TW_UINT16 TWBT_CODE93 = 3;
inline constexpr TW_UINT16 TWBT_CODE128 = 4;
inline constexpr TW_UINT16 TWBT_UCC128 = 5;
inline constexpr TW_UINT16 TWBT_CODABAR = 6;
inline constexpr TW_UINT16 TWBT_UPCA = 7;
inline constexpr TW_UINT16 TWBT_UPCE = 8;
inline constexpr TW_UINT16 TWBT_EAN8 = 9;
inline constexpr TW_UINT16 TWBT_EAN13 = 10;
inline constexpr TW_UINT16 TWBT_POSTNET = 11;
inline constexpr TW_UINT16 TWBT_PDF417 = 12;
inline constexpr TW_UINT16 TWBT_2OF5INDUSTRIAL = 13;
inline constexpr TW_UINT16 TWBT_2OF5MATRIX = 14;
inline constexpr TW_UINT16 TWBT_2OF5DATALOGIC = 15;
inline constexpr TW_UINT16 TWBT_2OF5IATA = 16;
// Full ASCII uses the same bars as plain 3 of 9 and writes the added characters as pairs. The
// reader has to be told which one is meant, as the bars alone do not say.
inline constexpr TW_UINT16 TWBT_3OF9FULLASCII = 17;
inline constexpr TW_UINT16 TWBT_CODABARWITHSTARTSTOP = 18;
inline constexpr TW_UINT16 TWBT_MAXICODE = 19;
inline constexpr TW_UINT16 TWBT_QRCODE = 20;

// ICAP_SUPPORTEDPATCHCODETYPES, TWEI_PATCHCODE
inline constexpr TW_UINT16 TWPCH_PATCH1 = 0;
inline constexpr TW_UINT16 TWPCH_PATCH2 = 1;
inline constexpr TW_UINT16 TWPCH_PATCH3 = 2;
inline constexpr TW_UINT16 TWPCH_PATCH4 = 3;
// There is no patch 5, so the value is the patch number less one only up to patch 4: patch 4 is 3
// and patch 6 is 4. Patch T has no number and comes last.
inline constexpr TW_UINT16 TWPCH_PATCH6 = 4;
inline constexpr TW_UINT16 TWPCH_PATCHT = 5;

// CAP_JOBCONTROL
inline constexpr TW_UINT16 TWJC_NONE = 0;
inline constexpr TW_UINT16 TWJC_JSIC = 1;
inline constexpr TW_UINT16 TWJC_JSIS = 2;
inline constexpr TW_UINT16 TWJC_JSXC = 3;
inline constexpr TW_UINT16 TWJC_JSXS = 4;

// TW_PENDINGXFERS::EOJ and the separator of job control
inline constexpr TW_UINT16 TWEJ_NONE = 0;
inline constexpr TW_UINT16 TWEJ_MIDSEPARATOR = 1;
// The patch values here are the TWPCH_ values plus 2, as 0 and 1 are taken: patch 1 is 0 + 2 = 2,
// patch 6 is 4 + 2 = 6 and patch T is 5 + 2 = 7. Comparing the two sets without that step confuses
// patch 1 with patch 3.
inline constexpr TW_UINT16 TWEJ_PATCH1 = 2;
inline constexpr TW_UINT16 TWEJ_PATCH2 = 3;
inline constexpr TW_UINT16 TWEJ_PATCH3 = 4;
inline constexpr TW_UINT16 TWEJ_PATCH4 = 5;
inline constexpr TW_UINT16 TWEJ_PATCH6 = 6;
inline constexpr TW_UINT16 TWEJ_PATCHT = 7;

// CAP_CLEARBUFFERS
inline constexpr TW_UINT16 TWCB_AUTO = 0;
inline constexpr TW_UINT16 TWCB_CLEAR = 1;
inline constexpr TW_UINT16 TWCB_NOCLEAR = 2;

// CAP_FEEDERALIGNMENT
inline constexpr TW_UINT16 TWFA_NONE = 0;
inline constexpr TW_UINT16 TWFA_LEFT = 1;
inline constexpr TW_UINT16 TWFA_CENTER = 2;
inline constexpr TW_UINT16 TWFA_RIGHT = 3;

// CAP_FEEDERORDER
inline constexpr TW_UINT16 TWFO_FIRSTPAGEFIRST = 0;
inline constexpr TW_UINT16 TWFO_LASTPAGEFIRST = 1;

// CAP_PRINTERMODE
inline constexpr TW_UINT16 TWPM_SINGLESTRING = 0;
inline constexpr TW_UINT16 TWPM_MULTISTRING = 1;
// A compound string is put together from a text, a running number and a suffix, whereas the
// multi-string mode takes its texts one after another from a list.
inline constexpr TW_UINT16 TWPM_COMPOUNDSTRING = 2;
inline constexpr TW_UINT16 TWPM_IMAGEADDRESSSTRING = 3;

// CAP_PRINTER
inline constexpr TW_UINT16 TWPR_IMPRINTERTOPBEFORE = 0;
inline constexpr TW_UINT16 TWPR_IMPRINTERTOPAFTER = 1;
inline constexpr TW_UINT16 TWPR_IMPRINTERBOTTOMBEFORE = 2;
inline constexpr TW_UINT16 TWPR_IMPRINTERBOTTOMAFTER = 3;
inline constexpr TW_UINT16 TWPR_ENDORSERTOPBEFORE = 4;
inline constexpr TW_UINT16 TWPR_ENDORSERTOPAFTER = 5;
inline constexpr TW_UINT16 TWPR_ENDORSERBOTTOMBEFORE = 6;
// The eight values follow a pattern: 4 for an endorser, 2 for the bottom side, 1 for printing
// after the scan. This one is 4 + 2 + 1 = 7, and an imprinter at the top before the scan is 0.
// Each value still names one printer, so zero is a valid choice and not "no printer".
inline constexpr TW_UINT16 TWPR_ENDORSERBOTTOMAFTER = 7;

// ICAP_NOISEFILTER
inline constexpr TW_UINT16 TWNF_NONE = 0;
inline constexpr TW_UINT16 TWNF_AUTO = 1;
inline constexpr TW_UINT16 TWNF_LONEPIXEL = 2;
inline constexpr TW_UINT16 TWNF_MAJORITYRULE = 3;

// ICAP_OVERSCAN
inline constexpr TW_UINT16 TWOV_NONE = 0;
inline constexpr TW_UINT16 TWOV_AUTO = 1;
inline constexpr TW_UINT16 TWOV_TOPBOTTOM = 2;
inline constexpr TW_UINT16 TWOV_LEFTRIGHT = 3;
// All sides have a value of their own. Combining 2 and 3 with a bitwise or gives 3, which is left
// and right only.
inline constexpr TW_UINT16 TWOV_ALL = 4;

// CAP_DUPLEX
inline constexpr TW_UINT16 TWDX_NONE = 0;
// One pass reads both sides together; two passes read the sheet once for each side. Code that asks
// merely whether duplex exists can test for a value other than TWDX_NONE.
inline constexpr TW_UINT16 TWDX_1PASSDUPLEX = 1;
inline constexpr TW_UINT16 TWDX_2PASSDUPLEX = 2;

// CAP_CAMERASIDE, TWEI_PAGESIDE
inline constexpr TW_UINT16 TWCS_BOTH = 0;
// These are not bits: both sides are 0, not 1 | 2 = 3. A mask test for the top side would fail on
// TWCS_BOTH.
inline constexpr TW_UINT16 TWCS_TOP = 1;
inline constexpr TW_UINT16 TWCS_BOTTOM = 2;

// CAP_DOUBLEFEEDDETECTION
inline constexpr TW_UINT16 TWDF_ULTRASONIC = 0;
// Detection by length compares the sheet with a set length, so it does not suit stacks of mixed
// lengths. No value here means "off", as 0 is ultrasonic.
inline constexpr TW_UINT16 TWDF_BYLENGTH = 1;
inline constexpr TW_UINT16 TWDF_INFRARED = 2;

// CAP_DOUBLEFEEDDETECTIONRESPONSE
inline constexpr TW_UINT16 TWDP_STOP = 0;
inline constexpr TW_UINT16 TWDP_STOPANDWAIT = 1;
inline constexpr TW_UINT16 TWDP_SOUND = 2;
inline constexpr TW_UINT16 TWDP_DONOTIMPRINT = 3;

// CAP_DOUBLEFEEDDETECTIONSENSITIVITY
inline constexpr TW_UINT16 TWUS_LOW = 0;
inline constexpr TW_UINT16 TWUS_MEDIUM = 1;
inline constexpr TW_UINT16 TWUS_HIGH = 2;

// CAP_PAPERHANDLING
inline constexpr TW_UINT16 TWPH_NORMAL = 0;
inline constexpr TW_UINT16 TWPH_FRAGILE = 1;
inline constexpr TW_UINT16 TWPH_THICK = 2;
inline constexpr TW_UINT16 TWPH_TRIFOLD = 3;
inline constexpr TW_UINT16 TWPH_PHOTOGRAPH = 4;

// CAP_INDICATORSMODE
inline constexpr TW_UINT16 TWCI_INFO = 0;
inline constexpr TW_UINT16 TWCI_WARNING = 1;
inline constexpr TW_UINT16 TWCI_ERROR = 2;
inline constexpr TW_UINT16 TWCI_WARMUP = 3;

// TWEI_DESKEWSTATUS
inline constexpr TW_UINT32 TWDSK_SUCCESS = 0;
// The skew was measured but the image was left as it was. Zero means success in this list, so do
// not read the value as a true or false flag.
inline constexpr TW_UINT32 TWDSK_REPORTONLY = 1;
inline constexpr TW_UINT32 TWDSK_FAIL = 2;
inline constexpr TW_UINT32 TWDSK_DISABLED = 3;

// TWEI_MAGTYPE
inline constexpr TW_UINT16 TWMD_MICR = 0;
inline constexpr TW_UINT16 TWMD_RAW = 1;
inline constexpr TW_UINT16 TWMD_INVALID = 2;

// Image merge, feeder type, segmentation, sizes
inline constexpr TW_UINT16 TWIM_NONE = 0;
inline constexpr TW_UINT16 TWIM_FRONTONTOP = 1;
inline constexpr TW_UINT16 TWIM_FRONTONBOTTOM = 2;
inline constexpr TW_UINT16 TWIM_FRONTONLEFT = 3;
// The merge values say where the front goes in the one image that holds both sides, so with any of
// 1 to 4 there is one image for two sides.
inline constexpr TW_UINT16 TWIM_FRONTONRIGHT = 4;

inline constexpr TW_UINT16 TWSG_NONE = 0;
inline constexpr TW_UINT16 TWSG_AUTO = 1;
inline constexpr TW_UINT16 TWSG_MANUAL = 2;

inline constexpr TW_UINT16 TWAS_NONE = 0;
inline constexpr TW_UINT16 TWAS_AUTO = 1;
// The output is fitted to the paper size now selected, while TWAS_AUTO leaves the choice among the
// permitted sizes to the source.
inline constexpr TW_UINT16 TWAS_CURRENT = 2;

inline constexpr TW_UINT16 TWFE_GENERAL = 0;
inline constexpr TW_UINT16 TWFE_PHOTO = 1;

// Book or fan-fold feeding, and the file system entry types (TW_FILESYSTEM::FileType).
inline constexpr TW_UINT16 TWFR_BOOK = 0;
// Fan-fold pages turn over at the top or bottom edge, so the back is upside down relative to the
// front. Book pages turn at the side and both faces stand the same way up.
inline constexpr TW_UINT16 TWFR_FANFOLD = 1;

inline constexpr TW_INT32 TWFY_CAMERA = 0;
inline constexpr TW_INT32 TWFY_CAMERATOP = 1;
inline constexpr TW_INT32 TWFY_CAMERABOTTOM = 2;
inline constexpr TW_INT32 TWFY_CAMERAPREVIEW = 3;
inline constexpr TW_INT32 TWFY_DOMAIN = 4;
inline constexpr TW_INT32 TWFY_HOST = 5;
inline constexpr TW_INT32 TWFY_DIRECTORY = 6;
inline constexpr TW_INT32 TWFY_IMAGE = 7;
// Unknown is the last value and not zero, so a cleared file type reads as TWFY_CAMERA.
inline constexpr TW_INT32 TWFY_UNKNOWN = 8;

// TW_PASSTHRU::Direction
inline constexpr TW_INT32 TWDR_GET = 1;
// The directions start at 1, so a record cleared to zero names neither of them.
inline constexpr TW_INT32 TWDR_SET = 2;

// CAP_POWERSUPPLY
inline constexpr TW_INT16 TWPS_EXTERNAL = 0;
inline constexpr TW_INT16 TWPS_BATTERY = 1;

// ICAP_JPEGSUBSAMPLING
inline constexpr TW_UINT16 TWJS_444YCBCR = 0;
inline constexpr TW_UINT16 TWJS_444RGB = 1;
inline constexpr TW_UINT16 TWJS_422 = 2;
inline constexpr TW_UINT16 TWJS_421 = 3;
inline constexpr TW_UINT16 TWJS_411 = 4;
// 4:2:0 halves the colour samples both across and down, and 4:2:2 only across. For 16 x 16 pixels
// that leaves 8 x 8 samples of each colour component against 8 x 16.
inline constexpr TW_UINT16 TWJS_420 = 5;
inline constexpr TW_UINT16 TWJS_410 = 6;
inline constexpr TW_UINT16 TWJS_311 = 7;

// ICAP_JPEGQUALITY
inline constexpr TW_INT16 TWJQ_UNKNOWN = -4;
inline constexpr TW_INT16 TWJQ_LOW = -3;
inline constexpr TW_INT16 TWJQ_MEDIUM = -2;
// The presets are negative because 0 to 100 is a quality in percent. They rise from low = -3 to
// high = -1, but must be told apart from percentages before any comparison: 10 is greater than -1
// and yet a poor quality.
inline constexpr TW_INT16 TWJQ_HIGH = -1;

// ICAP_FLASHUSED2
inline constexpr TW_UINT16 TWFL_NONE = 0;
inline constexpr TW_UINT16 TWFL_OFF = 1;
inline constexpr TW_UINT16 TWFL_ON = 2;
inline constexpr TW_UINT16 TWFL_AUTO = 3;
inline constexpr TW_UINT16 TWFL_REDEYE = 4;

// ICAP_IMAGEFILTER
inline constexpr TW_UINT16 TWIF_NONE = 0;
inline constexpr TW_UINT16 TWIF_AUTO = 1;
inline constexpr TW_UINT16 TWIF_LOWPASS = 2;
inline constexpr TW_UINT16 TWIF_BANDPASS = 3;
inline constexpr TW_UINT16 TWIF_HIGHPASS = 4;
inline constexpr TW_UINT16 TWIF_TEXT = TWIF_BANDPASS;
// Text and fine line share the values of the band-pass and high-pass filters, so a value read back
// as 4 cannot tell which of the two names was set.
inline constexpr TW_UINT16 TWIF_FINELINE = TWIF_HIGHPASS;

// CAP_LANGUAGE, TW_VERSION::Language
inline constexpr TW_UINT16 TWLG_USERLOCALE = 0xFFFF;  // -1 in the standard's 16-bit field
// Danish is 0, so a cleared language field reads as Danish and not as unset. These numbers are no
// Windows language identifiers either: US English is 13 here and 0x0409 there, so conversion needs
// a table.
inline constexpr TW_UINT16 TWLG_DAN = 0;
inline constexpr TW_UINT16 TWLG_DUT = 1;
inline constexpr TW_UINT16 TWLG_ENG = 2;
inline constexpr TW_UINT16 TWLG_FCF = 3;
inline constexpr TW_UINT16 TWLG_FIN = 4;
inline constexpr TW_UINT16 TWLG_FRN = 5;
inline constexpr TW_UINT16 TWLG_GER = 6;
inline constexpr TW_UINT16 TWLG_ICE = 7;
inline constexpr TW_UINT16 TWLG_ITN = 8;
inline constexpr TW_UINT16 TWLG_NOR = 9;
inline constexpr TW_UINT16 TWLG_POR = 10;
inline constexpr TW_UINT16 TWLG_SPA = 11;
inline constexpr TW_UINT16 TWLG_SWE = 12;
inline constexpr TW_UINT16 TWLG_USA = 13;
// The short names above cover 0 to 13. From here on, a long name for one of those languages is an
// alias and the others take the next free number.
inline constexpr TW_UINT16 TWLG_AFRIKAANS = 14;
inline constexpr TW_UINT16 TWLG_ALBANIA = 15;
inline constexpr TW_UINT16 TWLG_ARABIC = 16;
inline constexpr TW_UINT16 TWLG_ARABIC_ALGERIA = 17;
inline constexpr TW_UINT16 TWLG_ARABIC_BAHRAIN = 18;
inline constexpr TW_UINT16 TWLG_ARABIC_EGYPT = 19;
inline constexpr TW_UINT16 TWLG_ARABIC_IRAQ = 20;
inline constexpr TW_UINT16 TWLG_ARABIC_JORDAN = 21;
inline constexpr TW_UINT16 TWLG_ARABIC_KUWAIT = 22;
inline constexpr TW_UINT16 TWLG_ARABIC_LEBANON = 23;
inline constexpr TW_UINT16 TWLG_ARABIC_LIBYA = 24;
inline constexpr TW_UINT16 TWLG_ARABIC_MOROCCO = 25;
inline constexpr TW_UINT16 TWLG_ARABIC_OMAN = 26;
inline constexpr TW_UINT16 TWLG_ARABIC_QATAR = 27;
inline constexpr TW_UINT16 TWLG_ARABIC_SAUDIARABIA = 28;
inline constexpr TW_UINT16 TWLG_ARABIC_SYRIA = 29;
inline constexpr TW_UINT16 TWLG_ARABIC_TUNISIA = 30;
inline constexpr TW_UINT16 TWLG_ARABIC_UAE = 31;
inline constexpr TW_UINT16 TWLG_ARABIC_YEMEN = 32;
inline constexpr TW_UINT16 TWLG_BASQUE = 33;
inline constexpr TW_UINT16 TWLG_BYELORUSSIAN = 34;
inline constexpr TW_UINT16 TWLG_BULGARIAN = 35;
inline constexpr TW_UINT16 TWLG_CATALAN = 36;
inline constexpr TW_UINT16 TWLG_CHINESE = 37;
inline constexpr TW_UINT16 TWLG_CHINESE_HONGKONG = 38;
inline constexpr TW_UINT16 TWLG_CHINESE_PRC = 39;
inline constexpr TW_UINT16 TWLG_CHINESE_SINGAPORE = 40;
inline constexpr TW_UINT16 TWLG_CHINESE_SIMPLIFIED = 41;
inline constexpr TW_UINT16 TWLG_CHINESE_TAIWAN = 42;
inline constexpr TW_UINT16 TWLG_CHINESE_TRADITIONAL = 43;
inline constexpr TW_UINT16 TWLG_CROATIA = 44;
inline constexpr TW_UINT16 TWLG_CZECH = 45;
inline constexpr TW_UINT16 TWLG_DANISH = TWLG_DAN;
inline constexpr TW_UINT16 TWLG_DUTCH = TWLG_DUT;
// The two aliases before this one use up no number, so the count goes on from Czech = 45 to 46.
inline constexpr TW_UINT16 TWLG_DUTCH_BELGIAN = 46;
inline constexpr TW_UINT16 TWLG_ENGLISH = TWLG_ENG;
inline constexpr TW_UINT16 TWLG_ENGLISH_AUSTRALIAN = 47;
inline constexpr TW_UINT16 TWLG_ENGLISH_CANADIAN = 48;
inline constexpr TW_UINT16 TWLG_ENGLISH_IRELAND = 49;
inline constexpr TW_UINT16 TWLG_ENGLISH_NEWZEALAND = 50;
inline constexpr TW_UINT16 TWLG_ENGLISH_SOUTHAFRICA = 51;
inline constexpr TW_UINT16 TWLG_ENGLISH_UK = 52;
inline constexpr TW_UINT16 TWLG_ENGLISH_USA = TWLG_USA;
inline constexpr TW_UINT16 TWLG_ESTONIAN = 53;
inline constexpr TW_UINT16 TWLG_FAEROESE = 54;
inline constexpr TW_UINT16 TWLG_FARSI = 55;
inline constexpr TW_UINT16 TWLG_FINNISH = TWLG_FIN;
inline constexpr TW_UINT16 TWLG_FRENCH = TWLG_FRN;
inline constexpr TW_UINT16 TWLG_FRENCH_BELGIAN = 56;
// Canadian French goes back to the short code 3, while the French variants around it are 56 and
// 57. The variants of a language are therefore not one range.
inline constexpr TW_UINT16 TWLG_FRENCH_CANADIAN = TWLG_FCF;
inline constexpr TW_UINT16 TWLG_FRENCH_LUXEMBOURG = 57;
inline constexpr TW_UINT16 TWLG_FRENCH_SWISS = 58;
inline constexpr TW_UINT16 TWLG_GERMAN = TWLG_GER;
inline constexpr TW_UINT16 TWLG_GERMAN_AUSTRIAN = 59;
inline constexpr TW_UINT16 TWLG_GERMAN_LUXEMBOURG = 60;
inline constexpr TW_UINT16 TWLG_GERMAN_LIECHTENSTEIN = 61;
inline constexpr TW_UINT16 TWLG_GERMAN_SWISS = 62;
inline constexpr TW_UINT16 TWLG_GREEK = 63;
inline constexpr TW_UINT16 TWLG_HEBREW = 64;
inline constexpr TW_UINT16 TWLG_HUNGARIAN = 65;
inline constexpr TW_UINT16 TWLG_ICELANDIC = TWLG_ICE;
inline constexpr TW_UINT16 TWLG_INDONESIAN = 66;
inline constexpr TW_UINT16 TWLG_ITALIAN = TWLG_ITN;
inline constexpr TW_UINT16 TWLG_ITALIAN_SWISS = 67;
inline constexpr TW_UINT16 TWLG_JAPANESE = 68;
inline constexpr TW_UINT16 TWLG_KOREAN = 69;
inline constexpr TW_UINT16 TWLG_KOREAN_JOHAB = 70;
inline constexpr TW_UINT16 TWLG_LATVIAN = 71;
inline constexpr TW_UINT16 TWLG_LITHUANIAN = 72;
inline constexpr TW_UINT16 TWLG_NORWEGIAN = TWLG_NOR;
inline constexpr TW_UINT16 TWLG_NORWEGIAN_BOKMAL = 73;
inline constexpr TW_UINT16 TWLG_NORWEGIAN_NYNORSK = 74;
inline constexpr TW_UINT16 TWLG_POLISH = 75;
inline constexpr TW_UINT16 TWLG_PORTUGUESE = TWLG_POR;
inline constexpr TW_UINT16 TWLG_PORTUGUESE_BRAZIL = 76;
inline constexpr TW_UINT16 TWLG_ROMANIAN = 77;
inline constexpr TW_UINT16 TWLG_RUSSIAN = 78;
inline constexpr TW_UINT16 TWLG_SERBIAN_LATIN = 79;
inline constexpr TW_UINT16 TWLG_SLOVAK = 80;
inline constexpr TW_UINT16 TWLG_SLOVENIAN = 81;
inline constexpr TW_UINT16 TWLG_SPANISH = TWLG_SPA;
inline constexpr TW_UINT16 TWLG_SPANISH_MEXICAN = 82;
inline constexpr TW_UINT16 TWLG_SPANISH_MODERN = 83;
inline constexpr TW_UINT16 TWLG_SWEDISH = TWLG_SWE;
inline constexpr TW_UINT16 TWLG_THAI = 84;
inline constexpr TW_UINT16 TWLG_TURKISH = 85;
// The language codes run from 0 to 86 without a gap; TWLG_USERLOCALE, at 0xFFFF, lies outside and
// has to be handled before a table is indexed.
inline constexpr TW_UINT16 TWLG_UKRANIAN = 86;

// TW_VERSION::Country (telephone country codes)
inline constexpr TW_UINT16 TWCY_USA = 1;
// Canada shares the telephone code 1 with the USA, so it has the made-up value 2 to keep the two
// apart. The number cannot be used for dialling.
inline constexpr TW_UINT16 TWCY_CANADA = 2;
inline constexpr TW_UINT16 TWCY_NETHERLANDS = 31;
inline constexpr TW_UINT16 TWCY_BELGIUM = 32;
inline constexpr TW_UINT16 TWCY_FRANCE = 33;
inline constexpr TW_UINT16 TWCY_SPAIN = 34;
inline constexpr TW_UINT16 TWCY_ITALY = 39;
inline constexpr TW_UINT16 TWCY_SWITZERLAND = 41;
inline constexpr TW_UINT16 TWCY_AUSTRIA = 43;
inline constexpr TW_UINT16 TWCY_BRITAIN = 44;
inline constexpr TW_UINT16 TWCY_DENMARK = 45;
inline constexpr TW_UINT16 TWCY_SWEDEN = 46;
inline constexpr TW_UINT16 TWCY_NORWAY = 47;
inline constexpr TW_UINT16 TWCY_POLAND = 48;
inline constexpr TW_UINT16 TWCY_GERMANY = 49;
inline constexpr TW_UINT16 TWCY_MEXICO = 52;
inline constexpr TW_UINT16 TWCY_BRAZIL = 55;
inline constexpr TW_UINT16 TWCY_AUSTRALIA = 61;
inline constexpr TW_UINT16 TWCY_NEWZEALAND = 64;
inline constexpr TW_UINT16 TWCY_SINGAPORE = 65;
inline constexpr TW_UINT16 TWCY_THAILAND = 66;
inline constexpr TW_UINT16 TWCY_JAPAN = 81;
inline constexpr TW_UINT16 TWCY_KOREA = 82;
inline constexpr TW_UINT16 TWCY_CHINA = 86;
inline constexpr TW_UINT16 TWCY_TURKEY = 90;
inline constexpr TW_UINT16 TWCY_RUSSIA = 7;
// Codes can have three digits, so a byte is too small: 852 cut to 8 bits would be 84.
inline constexpr TW_UINT16 TWCY_HONGKONG = 852;
inline constexpr TW_UINT16 TWCY_TAIWAN = 886;
