// The unit parameter ids of the pipeline: the names under which the data
// source sets them, the core reads its own, and the plug-ins declare and read
// them. An id is ip code << 12 | index; the values are the ones that cross
// the interface (the settings files name them by number).
#pragma once

#include <cstdint>

// The ip code of a parameter id.
inline constexpr uint32_t OnxipParamIpCode(uint32_t id) { return id >> 12; }

// ---- Pipeline level (ip code 0xFFF, ONXIP_PIPELINE_IP_CODE).

inline constexpr uint32_t ONXIP_PARAM_SCANNER_NAME = 0xFFF001;     // structure: u32 size 40, the model text
inline constexpr uint32_t ONXIP_PARAM_RESULT_LOG_PATH = 0xFFF003;  // path: the barcode result file
inline constexpr uint32_t ONXIP_PARAM_SETTINGS_PATH_1 = 0xFFF004;  // paths: the user settings files
inline constexpr uint32_t ONXIP_PARAM_SETTINGS_PATH_2 = 0xFFF005;
inline constexpr uint32_t ONXIP_PARAM_SETTINGS_PATH_3 = 0xFFF006;
inline constexpr uint32_t ONXIP_PARAM_OUTPUT_AREA = 0xFFF007;      // structure: u32 size 20, top, bottom, left, right

// ---- Automatic brightness (ip code 0xFFD): 1 off, 2 on.

inline constexpr uint32_t ONXIP_PARAM_AUTO_BRIGHT = 0xFFD001;          // the page's own tone set
inline constexpr uint32_t ONXIP_PARAM_CARRIER_AUTO_BRIGHT = 0xFFD002;  // the carrier-sheet tone set

// ---- Binarisation kind (ip code 0xFFE): 3 fixed threshold, 5 halftone,
// 6 error diffusion, 7 the dither kinds; 1, 2 and 4 the dynamic thresholds.

inline constexpr uint32_t ONXIP_PARAM_BIN_KIND = 0xFFE003;

// ---- Deskew and cropping (ip code 0x002, OnxipDeskewCropping).

inline constexpr uint32_t ONXIP_PARAM_CROP_MODE = 0x2001;               // 0 off, 1 crop, 2 with tab detection
inline constexpr uint32_t ONXIP_PARAM_CROP_ERROR_REPORT = 0x2002;       // 2 reports engine errors
inline constexpr uint32_t ONXIP_PARAM_CROP_FLAGS = 0x2003;              // bits 0-1 crop kind, bit 2 inner rectangle
inline constexpr uint32_t ONXIP_PARAM_OVER_UNDER_CROP_LENGTH = 0x2004;  // 1/100 mm
inline constexpr uint32_t ONXIP_PARAM_DUPLEX_CROP_SIDES = 0x2005;       // bit 0 front, bit 1 back
inline constexpr uint32_t ONXIP_PARAM_TORN_EDGE_FILL = 0x2006;
inline constexpr uint32_t ONXIP_PARAM_TORN_EDGE_FILL_MODE = 0x2007;
inline constexpr uint32_t ONXIP_PARAM_CROP_ENGINE = 0x2008;             // 1 GorbCrop, 0 the advanced engine
inline constexpr uint32_t ONXIP_PARAM_CROP_CS_MODE = 0x2015;            // carrier-sheet mode code
inline constexpr uint32_t ONXIP_PARAM_CROP_CS_JOB = 0x2016;             // structure: the carrier-sheet job

// ---- Image-quality check "RQMX" (ip code 0x003, OnxipDeskewCropping).

inline constexpr uint32_t ONXIP_PARAM_RQMX_CHECK = 0x3001;
inline constexpr uint32_t ONXIP_PARAM_RQMX_ACTION = 0x3002;  // what a failed check does

// ---- Blank-page detection (ip code 0x005, OnxipDetectBlankPage).

inline constexpr uint32_t ONXIP_PARAM_BLANK_PAGE_ENABLE = 0x5001;
inline constexpr uint32_t ONXIP_PARAM_BLANK_PAGE_PRCSTP = 0x5002;  // action on a blank page
inline constexpr uint32_t ONXIP_PARAM_BLANK_PAGE_EDGEW = 0x5003;   // margin left out, millimetres
inline constexpr uint32_t ONXIP_PARAM_BLANK_PAGE_SENS = 0x5004;    // sensitivity
inline constexpr uint32_t ONXIP_PARAM_BLANK_PAGE_METHOD = 0x5005;  // white-paper judge
inline constexpr uint32_t ONXIP_PARAM_BLANK_PAGE_BLEEDI = 0x5006;  // show-through check on duplex pages

// ---- Orientation (ip code 0x006, OnxipDetectOrientation).

inline constexpr uint32_t DETECT_ORIENTATION_ENABLE = 0x6001;
inline constexpr uint32_t DETECT_ORIENTATION_MAX_CONFIDENCE = 0x6002;
inline constexpr uint32_t DETECT_ORIENTATION_MIN_DIFF_RATE = 0x6003;  // value / divisor
inline constexpr uint32_t DETECT_ORIENTATION_OPTIONS = 0x6004;        // bit 0: work on the page image in place

// ---- Colour detection (ip code 0x007, OnxipDetectColor).

inline constexpr uint32_t ONXIP_PARAM_DETECT_COLOR_ENABLE = 0x7001;
inline constexpr uint32_t ONXIP_PARAM_DETECT_COLOR_ALLOWED_KINDS = 0x7002;  // output-kind mask bits
inline constexpr uint32_t ONXIP_PARAM_DETECT_COLOR_SENSITIVITY = 0x7003;
inline constexpr uint32_t ONXIP_PARAM_DETECT_COLOR_HUE = 0x7004;            // hue-weighted test
inline constexpr uint32_t ONXIP_PARAM_DETECT_COLOR_UNUSED_5 = 0x7005;       // declared, read by no unit

// ---- Background smoothing (ip code 0x009, OnxipBackgroundSmoothing).

inline constexpr uint32_t ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE = 0x9001;
inline constexpr uint32_t ONXIP_PARAM_BACKGROUNDSMOOTHING_MODE = 0x9002;   // 1 also turns the main colour white
inline constexpr uint32_t ONXIP_PARAM_BACKGROUNDSMOOTHING_LEVEL = 0x9003;  // -5..5

// ---- Tone (ip code 0x00B, OnxipOutsideUnits): the page's own set and the
// carrier-sheet set; gamma is scaled by the divisor.

inline constexpr uint32_t ONXIP_PARAM_TONE_PRESET = 0xB001;  // 0 manual, 1 custom table, 2..5 fixed curves
inline constexpr uint32_t ONXIP_PARAM_TONE_SHADOW = 0xB002;
inline constexpr uint32_t ONXIP_PARAM_TONE_HIGHLIGHT = 0xB003;
inline constexpr uint32_t ONXIP_PARAM_TONE_BRIGHTNESS = 0xB004;
inline constexpr uint32_t ONXIP_PARAM_TONE_CONTRAST = 0xB005;
inline constexpr uint32_t ONXIP_PARAM_TONE_GAMMA = 0xB006;
inline constexpr uint32_t ONXIP_PARAM_TONE_CUSTOM_GAMMA = 0xB008;  // structure: u32 size 264, count, table
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_PRESET = 0xB033;
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_SHADOW = 0xB034;
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_HIGHLIGHT = 0xB035;
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_BRIGHTNESS = 0xB036;
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_CONTRAST = 0xB037;
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_GAMMA = 0xB038;
inline constexpr uint32_t ONXIP_PARAM_TONE_CARRIER_CUSTOM_GAMMA = 0xB03A;  // structure, as the custom gamma
inline constexpr uint32_t ONXIP_PARAM_TONE_GAMMA_DIVISOR = 0xB065;

// ---- Dropout colour (ip code 0x00C, OnxipDropoutColor).

inline constexpr uint32_t ONXIP_PARAM_DROPOUTCOLOR_IP_ENABLE = 0xC001;
inline constexpr uint32_t ONXIP_PARAM_DROPOUTCOLOR_COLOR = 0xC002;       // dropout mode 1..7
inline constexpr uint32_t ONXIP_PARAM_DROPOUTCOLOR_KEY_COLORS = 0xC003;  // structure: the key-colour record
inline constexpr uint32_t ONXIP_PARAM_DROPOUTCOLOR_LEVEL = 0xC004;       // saturated-colour dropout level

// ---- Emphasis (ip code 0x00D, OnxipOutsideUnits).

inline constexpr uint32_t ONXIP_PARAM_EMPHASIS = 0xD001;

// ---- Binarisation settings (ip code 0x00E, OnxipOutsideUnits).

inline constexpr uint32_t ONXIP_PARAM_BIN_SENSITIVITY = 0xE002;  // TVQ sensitivity
inline constexpr uint32_t ONXIP_PARAM_BIN_FADING_COMPENSATION = 0xE003;
inline constexpr uint32_t ONXIP_PARAM_BIN_CHARACTER_WIDTH = 0xE004;
inline constexpr uint32_t ONXIP_PARAM_BIN_NOISE_FILTER = 0xE005;
inline constexpr uint32_t ONXIP_PARAM_BIN_AUTO_ANALYZE_BG = 0xE009;  // 2: analyse the background first
inline constexpr uint32_t ONXIP_PARAM_BIN_BACKGROUND_THRESHOLD = 0xE00A;

// ---- Threshold and halftone (ip code 0x00F, OnxipOutsideUnits).

inline constexpr uint32_t ONXIP_PARAM_THRESHOLD = 0xF001;
inline constexpr uint32_t ONXIP_PARAM_STVQ_VARIANCE = 0xF002;
inline constexpr uint32_t ONXIP_PARAM_HALFTONE_PATTERN = 0xF003;         // 0..3 named, -1 the custom pattern
inline constexpr uint32_t ONXIP_PARAM_HALFTONE_CUSTOM_PATTERN = 0xF004;  // structure: u32 size 1040, the pattern
inline constexpr uint32_t ONXIP_PARAM_ATVQ_THRESHOLD = 0xF005;
inline constexpr uint32_t ONXIP_PARAM_DITHER_BY_DIFFUSION = 0xF006;      // 0 by pattern, 1 by diffusion

// ---- Punch-hole removal (ip code 0x014, OnxipDeskewCropping).

inline constexpr uint32_t ONXIP_PARAM_PUNCH_HOLE_REMOVE = 0x14001;  // 0 off, 1 white, 2 the colour around
inline constexpr uint32_t ONXIP_PARAM_PUNCH_HOLE_OUTPUT_KINDS_ONLY = 0x14002;

// ---- Patch codes (ip code 0x015, OnxipBarcode); lengths in 1/100 mm.

inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_CODES = 0x15001;       // list: the codes to accept
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_THRESHOLD = 0x15002;
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_DIRECTIONS = 0x15003;  // list
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_AREA_TOP = 0x15004;
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_AREA_BOTTOM = 0x15005;
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_AREA_LEFT = 0x15006;
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_AREA_RIGHT = 0x15007;
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_OFFSET = 0x15008;      // from the page edge
inline constexpr uint32_t ONXIP_PARAM_PATCHCODE_USE_RUNNER = 0x15009;

// ---- sRGB conversion (ip code 0x016, OnxipOutsideUnits).

inline constexpr uint32_t ONXIP_PARAM_SRGB = 0x16001;

// ---- Rotation (ip code 0x017, OnxipRotation).

inline constexpr uint32_t ONXIP_PARAM_ROTATE_ENABLE = 0x17001;
inline constexpr uint32_t ONXIP_PARAM_ROTATE_OUTPUT_KINDS_ONLY = 0x17002;
inline constexpr uint32_t ONXIP_PARAM_ROTATE_SETUP = 0x17003;  // handed to OnxipShare before turning

// ---- Edge painting (ip code 0x018, OnxipRotation); widths in 1/100 mm.

inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_ENABLE = 0x18001;
inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_OUTPUT_KINDS_ONLY = 0x18002;
inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_COLOR = 0x18003;  // -1 average, 0 black, else white
inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_TOP = 0x18004;
inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_BOTTOM = 0x18005;
inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_LEFT = 0x18006;
inline constexpr uint32_t ONXIP_PARAM_ERASE_EDGE_RIGHT = 0x18007;

// ---- Trimming (ip code 0x019, OnxipRotation); lengths in 1/100 mm.

inline constexpr uint32_t ONXIP_PARAM_TRIM_ENABLE = 0x19001;
inline constexpr uint32_t ONXIP_PARAM_TRIM_OUTPUT_KINDS_ONLY = 0x19002;  // also the inversion unit's
inline constexpr uint32_t ONXIP_PARAM_TRIM_FILL = 0x19003;               // fill value of added margins
inline constexpr uint32_t ONXIP_PARAM_TRIM_TOP = 0x19004;                // negative adds a margin
inline constexpr uint32_t ONXIP_PARAM_TRIM_BOTTOM = 0x19005;
inline constexpr uint32_t ONXIP_PARAM_TRIM_LEFT = 0x19006;
inline constexpr uint32_t ONXIP_PARAM_TRIM_RIGHT = 0x19007;

// ---- Splitting (ip code 0x01A, OnxipRotation).

inline constexpr uint32_t ONXIP_PARAM_SPLIT_ENABLE = 0x1A001;
inline constexpr uint32_t ONXIP_PARAM_SPLIT_BACK_SIDE_ORDER = 0x1A002;   // 2: the halves change places on the back
inline constexpr uint32_t ONXIP_PARAM_SPLIT_FOLLOW_ROTATION = 0x1A003;

// ---- Digital endorser (ip code 0x01B, OnxipOutsideUnits).

inline constexpr uint32_t ONXIP_PARAM_ENDORSER_ENABLE = 0x1B001;
inline constexpr uint32_t ONXIP_PARAM_ENDORSER_SIDE_MASK = 0x1B002;
inline constexpr uint32_t ONXIP_PARAM_ENDORSER_COUNTER = 0x1B003;
inline constexpr uint32_t ONXIP_PARAM_ENDORSER_COUNTER_STEP = 0x1B004;

// ---- Barcodes (ip code 0x01D, OnxipBarcode); lengths in 1/100 mm.

inline constexpr uint32_t ONXIP_PARAM_BARCODE_SYMBOLOGIES = 0x1D001;  // list
inline constexpr uint32_t ONXIP_PARAM_BARCODE_DIRECTIONS = 0x1D003;   // list
inline constexpr uint32_t ONXIP_PARAM_BARCODE_AREA_TOP = 0x1D004;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_AREA_BOTTOM = 0x1D005;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_AREA_LEFT = 0x1D006;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_AREA_RIGHT = 0x1D007;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_MAX_COUNT = 0x1D008;         // codes per page
inline constexpr uint32_t ONXIP_PARAM_BARCODE_CHECK_CHARACTER = 0x1D009;   // NW7, ITF and CODE39
inline constexpr uint32_t ONXIP_PARAM_BARCODE_SEARCH_OPTION = 0x1D00A;     // option bit 0 of the 1D search
inline constexpr uint32_t ONXIP_PARAM_BARCODE_NW7_CHECK_VALUE = 0x1D00B;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_UNUSED_C = 0x1D00C;          // read, no effect
inline constexpr uint32_t ONXIP_PARAM_BARCODE_USE_RUNNER = 0x1D00D;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_THRESHOLD_1 = 0x1D00E;       // the passes' thresholds
inline constexpr uint32_t ONXIP_PARAM_BARCODE_THRESHOLD_2 = 0x1D00F;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_THRESHOLD_3 = 0x1D010;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_TONE_SHADOW = 0x1D011;       // the barcode tone curve
inline constexpr uint32_t ONXIP_PARAM_BARCODE_TONE_HIGHLIGHT = 0x1D012;
inline constexpr uint32_t ONXIP_PARAM_BARCODE_TONE_GAMMA = 0x1D013;        // gamma x 1000
inline constexpr uint32_t ONXIP_PARAM_BARCODE_FLAGS = 0x1D014;

// ---- Colour inversion "Reverse-Color" (ip code 0x01E, OnxipRotation).

inline constexpr uint32_t ONXIP_PARAM_REVERSE_COLOR = 0x1E001;

// ---- Resolution change (ip code 0x01F, OnxipRotation).

inline constexpr uint32_t ONXIP_PARAM_RESOLUTION_DPI = 0x1F001;            // below 50: off
inline constexpr uint32_t ONXIP_PARAM_RESOLUTION_INTERPOLATION = 0x1F002;  // 0 nearest, 1 linear, 2 cubic

// ---- White-level follow (ip code 0x020, OnxipOutsideUnits).

inline constexpr uint32_t ONXIP_PARAM_WHITE_LEVEL_FOLLOW = 0x20001;  // 1 on, 2 automatic

// ---- Streak removal (ip code 0x021, OnxipDeskewCropping).

inline constexpr uint32_t ONXIP_PARAM_RMVSTK_IP_ENABLE = 0x21001;

// ---- Assisted scan (ip code 0x022, OnxipDropoutColor): limit codes and the
// steps of the adjusted tone and threshold values.

inline constexpr uint32_t ONXIP_PARAM_ASSIST_ENABLE = 0x22001;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_VARIANT_LIST = 0x22002;  // structure, 108 bytes
inline constexpr uint32_t ONXIP_PARAM_ASSIST_TONE_LIMIT_1 = 0x2200B;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_TONE_LIMIT_2 = 0x2200C;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_SHADOW_STEP = 0x2200D;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_HIGHLIGHT_STEP = 0x2200E;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_BRIGHTNESS_STEP = 0x2200F;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_CONTRAST_STEP = 0x22010;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_GAMMA_STEP = 0x22011;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_1 = 0x22015;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_2 = 0x22016;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_BIN_SENSITIVITY_STEP = 0x22017;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_FADING_COMPENSATION_STEP = 0x22018;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_CHARACTER_WIDTH_STEP = 0x22019;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_NOISE_FILTER_STEP = 0x2201A;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_BACKGROUND_THRESHOLD_STEP = 0x2201B;
inline constexpr uint32_t ONXIP_PARAM_ASSIST_ATVQ_THRESHOLD_STEP = 0x2201C;

// ---- Contents deskew (ip code 0x023, OnxipDeskewCropping).

inline constexpr uint32_t ONXIP_PARAM_CONTENTS_DESKEW = 0x23001;

// ---- Stream switch (ip code 0x024, OnxipDetectColor).

inline constexpr uint32_t ONXIP_PARAM_SWITCH_STREAM_ENABLE = 0x24001;
inline constexpr uint32_t ONXIP_PARAM_SWITCH_STREAM_LENGTH = 0x24002;    // length threshold, 1/100 mm
inline constexpr uint32_t ONXIP_PARAM_SWITCH_STREAM_UNUSED_3 = 0x24003;  // declared, read by no unit

// ---- Zone cropping (ip code 0x025, OnxipRotation).

inline constexpr uint32_t ONXIP_PARAM_ZONE_CROP_MODE = 0x25001;  // 0 off, 1 as scanned, 2 in reading orientation
inline constexpr uint32_t ONXIP_PARAM_ZONE_CROP_MIN_SIZE = 0x25002;   // smallest zone side, 1/100 mm
inline constexpr uint32_t ONXIP_PARAM_ZONE_CROP_AREA = 0x25003;       // structure: u32 size 20, the zone
inline constexpr uint32_t ONXIP_PARAM_ZONE_CROP_TOLERANCE = 0x25004;  // percent of the image size
inline constexpr uint32_t ONXIP_PARAM_ZONE_CROP_FLAGS = 0x25005;
