// Fixed facts about the connected scanner model: its family, page-size
// limits of the flatbed and the feeder (with the long-page classes chosen by
// resolution), the paper-size tables, the default cache mode and the custom
// interface GUID. One CRefdat belongs to each data-source object.
//
// Lengths held here are 1/1200 inch; the paper-size tables are 1/12000 inch,
// so callers multiply a CRefdat size by 10 before comparing it with a table size.
#pragma once

#include "platform/twain/TwainTypes.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>

class CTWAINDS_Vondra;

// Limits of a custom paper size, 1/1200 inch.
struct tagCUSTOMPAPER {
    uint32_t MinWidth;
    uint32_t MinLength;
    uint32_t MaxWidth;
    uint32_t MaxLength;
};
static_assert(sizeof(tagCUSTOMPAPER) == 16);

// Model family, derived from the model id.
enum SCANNER_TYPE : int32_t {
    SCANNER_TYPE_0 = 0,
    SCANNER_TYPE_1 = 1,
    SCANNER_TYPE_2 = 2,
    SCANNER_TYPE_3 = 3,
    SCANNER_TYPE_4 = 4,
    SCANNER_TYPE_5 = 5,
    SCANNER_TYPE_6 = 6,
    SCANNER_TYPE_7 = 7,
    SCANNER_TYPE_8 = 8,
    SCANNER_TYPE_9 = 9,
};

// Background choice the model offers: one of two values, or both.
enum BACKGROUNDCOLOR : int32_t {
    BACKGROUNDCOLOR_FIRST = 1,
    BACKGROUNDCOLOR_SECOND = 2,
    BACKGROUNDCOLOR_BOTH = 3,
};

// Border-detection modes for getScannerMaximumSize.
enum : int {
    REFDAT_BORDER_OFF = 0,
    REFDAT_BORDER_ON = 1,
    REFDAT_BORDER_ON_LONGPAGE = 2,
};

class TWSOURCE_API CRefdat {
public:
    // Fills the limits, scan sizes, GUID and the class-wide resolution
    // limits by the family of the owner's current model id. Cannot fail.
    explicit CRefdat(CTWAINDS_Vondra* owner);

    // Family of the current model id (CTWAINDS_Vondra::m_ScannerID); 0 for unknown ids.
    SCANNER_TYPE getScannerType() const;

    // Size (1/12000 inch) of a TWSS_* or custom paper code; (0, 0) when absent.
    static void getPaperSize(uint32_t code, uint32_t* width, uint32_t* length);
    // Size (1/12000 inch) of a carrier-sheet clipping code; (0, 0) when absent.
    static void getCarriersheetPaperSize(uint32_t code, uint32_t* width, uint32_t* length);
    // Unfolded size (1/12000 inch) of a carrier-sheet spread code; (0, 0) when absent.
    static void getSpreadsheetPaperSize(uint32_t code, uint32_t* width, uint32_t* length);
    // Custom-size limits inside the carrier sheet: 1 x 1 to 8.5 x 11.693 inch.
    static void getCarriersheetCustumPaperSize(tagCUSTOMPAPER* out);

    // Largest area of the feeder (feeder true) or the flatbed.
    void getScanSize(bool feeder, uint32_t* width, uint32_t* length) const;
    // Smallest page of the feeder (record 1) or the flatbed (record 0).
    void getMinScanSize(bool feeder, uint32_t* width, uint32_t* length) const;

    // Largest trim, edge-correction and page-edge-filler width, 1/1200 inch.
    static float getMaxTrimSize();
    static float getMaxEdgeCorrectionSize();
    static float getMaxPageEdgeFillerSize();

    void setDefaultCachemode(uint16_t mode) { m_DefaultCacheMode = mode; }
    uint16_t getDefaultCachemode() const { return m_DefaultCacheMode; }
    // The custom interface GUID text answered for CAP_CUSTOMINTERFACEGUID.
    const char* getCustumGUID() const { return m_CustomGUID; }
    static uint32_t getPixelScale() { return PixelScaleValue; }
    // The resolutions (dpi) the settings window offers, ascending, ended by 0.
    static const uint32_t* getResolutionList();

    // The custom-size limits that apply to the feeder or the flatbed at a
    // resolution (dpi); with useMaxResolution the owner's largest scan
    // resolution replaces the argument (kept when that cannot be read).
    void getCustumPaperSize(tagCUSTOMPAPER* out, bool feeder, float resolution, bool useMaxResolution) const;
    // Largest page for a border-detection mode (REFDAT_BORDER_*).
    void getScannerMaximumSize(int borderMode, bool feeder, float resolution, uint32_t* width,
                               uint32_t* length) const;
    // Whether the model can scan the paper code in that orientation.
    bool checkPaperSize(uint32_t code, bool feeder, bool portrait) const;
    // The background choice offered by ICAP_EXT_BACKGROUNDCOLORLIST.
    BACKGROUNDCOLOR getBackgroundColor() const;

    CTWAINDS_Vondra* getOwner() const { return m_Owner; }

    // Class-wide limits written by every constructor for its family (dpi).
    static uint32_t MaxLPResolution;
    static uint32_t MaxLLPResolution;
    static uint32_t MaxELPResolution1;
    static uint32_t MaxELPResolution2;
    static uint32_t MaxELPResolution3;
    static uint32_t MaxELPResolution4;
    static constexpr uint32_t PixelScaleValue = 16;

private:
    // Index of the size-limit record for the feeder at resolution r.
    int customRecordIndex(SCANNER_TYPE family, float r) const;

    tagCUSTOMPAPER m_SizeLimits[6];
    uint32_t m_FlatbedWidth;
    uint32_t m_FlatbedLength;
    uint32_t m_FeederWidth;
    uint32_t m_FeederLength;
    uint16_t m_DefaultCacheMode;
    TW_STR255 m_CustomGUID;
    CTWAINDS_Vondra* m_Owner;
};
