// The scan-parameter records of scanctl: the main settings of one image
// (ImageSlotParam), their extension (ImageSlotParamEx), the multi-image
// parameters with their four slots (MIScanParam), the module-wide record
// pairs and the slot selector that names a record.
//
// The records are plain data, packed field after field (no padding, so the
// byte comparisons of the settings dialog see only field values). They are
// never stored, sent or shared as a byte image: the settings files move them
// key by key.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"


#pragma pack(push, 1)

// The main settings of one image: paper, scan area, resolution, image mode,
// feeder and detection options.
struct ImageSlotParam {
    char ImageScanner[34];
    WORD PaperSupply;  // 0 automatic document feeder, 1 flatbed
    WORD LongPage;
    WORD VirtualDuplex;
    WORD ImageComposition;  // 0 b/w, 1 halftone, 2 gray, 3 auto separation, 4 SEE, 5 24-bit, 6 256 col., 7 8 col., 8 4-bit gray
    WORD ColorReduce;
    WORD HalfTone;
    WORD XResolution;  // INI key "CustomReso"
    WORD YResolution;
    WORD CustomResoEnable;
    WORD Unit;
    WORD PaperSize;
    DWORD CustomWidth;
    DWORD CustomLength;
    DWORD LongPageWidth;
    DWORD LongPageLength;
    DWORD RegionLeft;
    DWORD RegionTop;
    DWORD RegionWidth;
    DWORD RegionLength;
    WORD Brightness;
    WORD Threshold;
    WORD Contrast;
    WORD ReverseImageForm;
    WORD DoubleSide;
    WORD Multistream;
    WORD MultiStreamOrder;
    WORD BackGroundCompensate;
    WORD BackGroundAuto;
    WORD AutoBin;
    WORD OutErrorMsg;
    WORD CheckPaperJam;
    WORD WasteMode;
    WORD ConfirmSave;
    WORD JobSeparation;
    WORD SetSameDuplex;
    WORD ReadAhead;
    DWORD SupplyPaperWait;
    double RotationAngle;  // INI key "Rotation" (shared with Rotation)
    WORD Rotation;
    WORD Binding;
    WORD BackgroundColor;
    DWORD CacheSize;
    DWORD CachePage;
    WORD ClearBuffers;
    WORD HardwareCache;
    WORD SkipRateWhite;
    WORD SkipRateBlack;
    WORD DoubleFeed;
    WORD DropOutColor;
    WORD SleepTime;
    WORD SettingTemplateNumber;
    WORD SimpleUI;
    WORD AdjustmentEnabled;
    WORD FillBit;
    WORD FeederClearMode;
    WORD ScalingMode;
    WORD BorderDetection;
    WORD BorderDetectionAcc;
    WORD DummyDetectionAcc;
    WORD CheckOverSkew;
    WORD SoftJpegQuality;
    WORD BackSide;
    WORD ContinuousManualFeed;
    WORD SpeedPriorityRes;
    WORD SpeedPriorityDisp;
    WORD EnablePrePick;
    WORD DefaultOverScan;
    WORD PunchHoleRmove;
    WORD ExecMondrel;
    WORD ResolutionMode;
    WORD PredefineReso;
    WORD SuperFineBW;
    WORD SuperFineGray;
    WORD SuperFineColor;
    WORD FineBW;
    WORD FineGray;
    WORD FineColor;
    WORD NormalBW;
    WORD NormalGray;
    WORD NormalColor;
    DWORD CustomWidth2;
    DWORD CustomLength2;
    DWORD CustomWidth3;
    DWORD CustomLength3;
    char CustomName[22];
    char CustomName2[22];
    char CustomName3[22];
    char PaperOrder[256];
    char PaperOrder_cs[256];
    WORD CropEdgeFill;
    char CropEdgeFillTop[17];
    char CropEdgeFillBottom[17];
    char CropEdgeFillRight[17];
    char CropEdgeFillLeft[17];
    WORD CropEdgeFillColor;
    WORD CropEdgeFillUnit;
    WORD DropOutFilter;
    WORD GrayCropping;
    DWORD ColorAutoDetect;  // the INI line carries the low 16 bits
    WORD ExecMondrelS;
    WORD ThresholdMndrs;
    WORD JpegXferMode;
    WORD DivideMode;
    WORD PaperProtection;
    WORD ReadInColor;  // read and written under the settings lock
    DWORD LongLongPageLength;
    WORD FBCrop;
    WORD OverUnderCrop;
    WORD OverUnderCropSize;
    WORD CombineMode;
    WORD Brightness_ncs;
    WORD Threshold_ncs;
    WORD ThresholdMndrs_ncs;
    WORD Contrast_ncs;
    WORD FeedAlert;
    WORD StapleDetection;
    WORD MultistreamKind;
    WORD PreScan;
    WORD SynchronousEjection;
    WORD VerticalLineDetect;
    WORD ColorDetectLengthEnable;
    WORD ColorDetectLengthMode;
    DWORD ColorDetectLength;  // the INI line carries the low 16 bits
    WORD MultifeedLengthEnable;
    DWORD MultifeedLength;  // the INI line carries the low 16 bits
};

// The extension of one image's settings: image quality, colour curves,
// download-pattern names, panel and endorser options.
struct ImageSlotParamEx {
    WORD OutlineEmphasis;
    WORD GammaPattern;
    WORD OutlineSmooth;
    WORD EdgeExtract;
    WORD AutoSeparation;
    WORD SEE;
    WORD Mirror;
    WORD AutoMode;
    WORD ScanMode;
    WORD DensityCurveOCR;
    WORD DensityCurveDTP;
    WORD GammaCurveOCR;
    WORD GammaCurveDTP;
    WORD Smoothing;
    WORD Filtering;
    WORD ThresholdLevel;
    WORD FilterOn;
    WORD FilterSize2x2;
    WORD FilterSize3x3;
    WORD FilterSize4x4;
    WORD FilterSize5x5;
    WORD AutoBinVariance;
    WORD DitherIndex;
    WORD GammaIndex;
    char DownloadDither1[256];
    char DownloadGamma1[256];
    char DownloadDither2[256];
    char DownloadGamma2[256];
    char DownloadDither3[256];
    char DownloadGamma3[256];
    char DownloadDither4[256];
    char DownloadGamma4[256];
    char DownloadDither5[256];
    char DownloadGamma5[256];
    char DownloadDither6[256];
    char DownloadGamma6[256];
    char DownloadDither7[256];
    char DownloadGamma7[256];
    char DownloadDither8[256];
    char DownloadGamma8[256];
    double GammaCorrection;
    WORD LutIndex;
    WORD Emphasis;
    WORD ShadowRed;
    WORD ShadowGreen;
    WORD ShadowBlue;
    WORD HighlightRed;
    WORD HighlightGreen;
    WORD HighlightBlue;
    WORD ContrastRed;
    WORD ContrastGreen;
    WORD ContrastBlue;
    WORD BrightnessRed;
    WORD BrightnessGreen;
    WORD BrightnessBlue;
    WORD GammaRed;  // tenths
    WORD GammaGreen;
    WORD GammaBlue;
    WORD GammaRedCenti;  // hundredths
    WORD GammaGreenCenti;
    WORD GammaBlueCenti;
    WORD QuickStart;
    WORD LowSpeed;
    WORD ScannerPanel;
    WORD ScannerDial;
    WORD DocumentTypeLevel;
    WORD ADFPaperCheck;
    WORD SendToButton;
    WORD ADFReadStart;
    WORD ScanButton;
    WORD RGBCommon;
    WORD SaveMonoEmphasis;
    WORD SaveColorEmphasis;
    WORD HardwareRotation;
    WORD HardwareAutoCrop;
    WORD HardwareDeskew;
    WORD DocumentType;
    WORD CompressAtXfer;
    WORD JpegQuality;
    DWORD MNDRThreshold;
    DWORD MNDRFiltering;
    DWORD MNDRSmoothing;
    WORD ColorMatching;
    WORD PageEdge;
    char PageEdgeTop[17];
    char PageEdgeBottom[17];
    char PageEdgeRight[17];
    char PageEdgeLeft[17];
    WORD PageEdgeColor;
    WORD PageEdgeUnit;
    WORD JpegSampleRate;
    WORD BlankSkipEnable;
    WORD SkipRateColors;
    WORD FBCoverSenser;
    WORD DigitalEndorser;
    char DEndoX[18];
    char DEndoY[18];
    WORD DEndoDir;
    DWORD DEndoCount;
    WORD DEndoStep;
    WORD DEndoMode;
    char DEndoString[85];
    WORD DEndoFont;
    WORD DEndoUnit;
    WORD DEndoClear;
    WORD SaveGrayEmphasis;
    DWORD HardwareCompress;
    WORD DownloadQTable;
    DWORD DefaultHighlight;
    DWORD DefaultShadow;
    DWORD DefaultGamma;  // tenths; the INI line carries the low 16 bits
    WORD GammaPattern_ncs;
    WORD GammaIndex_npc;
    double GammaCorrection_ncs;
    WORD ShadowRed_ncs;
    WORD ShadowGreen_ncs;
    WORD ShadowBlue_ncs;
    WORD HighlightRed_ncs;
    WORD HighlightGreen_ncs;
    WORD HighlightBlue_ncs;
    WORD ContrastRed_ncs;
    WORD ContrastGreen_ncs;
    WORD ContrastBlue_ncs;
    WORD BrightnessRed_ncs;
    WORD BrightnessGreen_ncs;
    WORD BrightnessBlue_ncs;
    WORD GammaRed_ncs;
    WORD GammaGreen_ncs;
    WORD GammaBlue_ncs;
    WORD JpegCompressionControl;
    DWORD PanelDisable;  // CAP_EXT_PANELDISABLE (0x8118), stored once the device accepted it
};

#pragma pack(pop)

static_assert(sizeof(ImageSlotParam) == 956);
static_assert(offsetof(ImageSlotParam, RotationAngle) == 126);
static_assert(offsetof(ImageSlotParam, ColorAutoDetect) == 894);
static_assert(offsetof(ImageSlotParam, MultifeedLength) == 952);
static_assert(sizeof(ImageSlotParamEx) == 4531);
static_assert(offsetof(ImageSlotParamEx, GammaCorrection) == 4144);
static_assert(offsetof(ImageSlotParamEx, DEndoString) == 4372);
static_assert(offsetof(ImageSlotParamEx, PanelDisable) == 4527);

// The multi-image scan parameters: the last stored image-output mode, the
// slot whose image comes next, and the four slots (0 front primary, 1 front
// secondary, 2 back primary, 3 back secondary) with their extensions.
class MIScanParam {
public:
    virtual ~MIScanParam();

    DWORD OutputMode = 0;
    LONG CurrentSlot = 0;
    ImageSlotParam Slot[4]{};
    ImageSlotParamEx SlotEx[4]{};
};

// Slot selectors: one record each, or the first slot of a side whose image
// mode is in a group.
enum SlotSelector : WORD {
    kSelectWorking = 0x0001,
    kSelectFrontStore = 0x0002,
    kSelectBackStore = 0x0004,
    kSelectSlot0 = 0x0008,
    kSelectSlot1 = 0x0010,
    kSelectSlot2 = 0x0020,
    kSelectSlot3 = 0x0040,
    kSelectFrontGray = 0x0100,
    kSelectFrontColor = 0x0200,
    kSelectFrontBinary = 0x0400,
    kSelectBackGray = 0x0800,
    kSelectBackColor = 0x1000,
    kSelectBackBinary = 0x2000,
};

// One record pair: a main record and its extension; whole-record copies move
// both together.
struct ImageSlotPair {
    ImageSlotParam param{};
    ImageSlotParamEx ex{};
};

// The module-wide records. All zero when the module loads.
extern ImageSlotParam WorkingParam;      // the settings the dialog shows; the INI key table points here
extern ImageSlotParamEx WorkingParamEx;  // its extension
extern ImageSlotPair FrontSideStore;     // selector 2
extern ImageSlotPair BackSideStore;      // selector 4
extern MIScanParam MultiImageParam;      // the one multi-image parameter object
extern ImageSlotPair CarrierSheetSetA;   // exchanged with the working pair by the carrier-sheet modes
extern ImageSlotPair CarrierSheetSetB;
// Copies taken after every save and compared with the live records when the
// settings dialog closes.
extern ImageSlotPair SavedFrontSide;
extern ImageSlotPair SavedBackSide;
extern ImageSlotParam SavedSlot[4];
extern ImageSlotParamEx SavedSlotEx[4];

// The record the selector names (low byte first: 1, 2, 4, 8, 16, 32, 64; then
// the group selectors of the high byte); null when it names none or the
// group search finds no slot.
ImageSlotParam* GetImageSlotParam(WORD selector, MIScanParam& mi);
// The extension the selector names, as GetImageSlotParam; selector 1 (the
// working record) has no entry here and yields null.
ImageSlotParamEx* GetImageSlotParamEx(WORD selector, MIScanParam& mi);
// The working extension when the selector's low byte is 1, else
// GetImageSlotParamEx on the module's MIScanParam.
ImageSlotParamEx* GetSlotParamExBySelector(WORD selector);

// The first of slots 0, 1 (front) or 2, 3 (back) whose raw ImageComposition
// is in the group (colour 5-7, gray 2 or 8, binary 0, 1, 3, 4); -1 when none.
int FindFrontMultiSlotColor(const MIScanParam& mi);
int FindFrontMultiSlotGray(const MIScanParam& mi);
int FindFrontMultiSlotBinary(const MIScanParam& mi);
int FindBackMultiSlotColor(const MIScanParam& mi);
int FindBackMultiSlotGray(const MIScanParam& mi);
int FindBackMultiSlotBinary(const MIScanParam& mi);

// Image-mode groups of ImageComposition.
bool IsColorComposition(WORD composition);
bool IsGrayComposition(WORD composition);
bool IsBinaryComposition(WORD composition);

// The settings lock: the re-entrant critical section that guards the
// ReadInColor flags of every record.
void EnterSettingsLock();
void LeaveSettingsLock();

// Holds the settings lock for a scope.
class SettingsLockHold {
public:
    SettingsLockHold() { EnterSettingsLock(); }
    ~SettingsLockHold() { LeaveSettingsLock(); }
    SettingsLockHold(const SettingsLockHold&) = delete;
    SettingsLockHold& operator=(const SettingsLockHold&) = delete;
};

// Whether the record's ReadInColor is non-zero, read under the settings lock.
bool IsReadInColor(const ImageSlotParam& record);

