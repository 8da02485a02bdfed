// The output images a scan will produce on each side and their image modes,
// gathered from the data source in one pass: the multi-image mode of each
// side, the image-mode code of each of its streams (with the black-and-white
// method), and which modes and sRGB are in use. A snapshot: it changes only
// when Reset collects it again.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"

#include <QString>

#include <cstdint>

class CTWAINDS_Vondra;
class GuiBase;

class TWSOURCEGUI_API IndividualImageModeArray {
public:
    IndividualImageModeArray();
    virtual ~IndividualImageModeArray() = default;
    virtual CTWAINDS_Vondra* GetDS() = 0;

    int32_t multiMode[2];     // per side (front, back): the multi-image mode 1-4, 0 none
    int32_t imageMode[2][3];  // per side and stream slot: the image-mode code
};

class TWSOURCEGUI_API IndividualSettingsArray {
public:
    IndividualSettingsArray();
    virtual ~IndividualSettingsArray() = default;
    virtual CTWAINDS_Vondra* GetDS() = 0;

    // Per side, in this order: automatic colour detection, multi image
    // output, by paper length in use, and a colour stream with sRGB on.
    bool flags[2][4];
};

// Image-mode codes: 0 nothing recorded; 1-6 black and white with the method
// of the binarisation list (entry + 1); 7 grey; 8 colour; 9 an unused stream.
class TWSOURCEGUI_API IndividualSettingsCollection : public IndividualImageModeArray, public IndividualSettingsArray {
public:
    explicit IndividualSettingsCollection(GuiBase* owner);

    // Clears every code and flag and collects them again from the source;
    // the camera side and the streams selected are switched back afterwards.
    // Throws CapException, leaving the snapshot partly filled.
    void Reset();
    // Flag 0 automatic colour, 1 multi image, 2 by length, 3 sRGB: set for
    // the front or the back side.
    bool IsModeUsed(int32_t flag) const;
    CTWAINDS_Vondra* GetDS() override;

    GuiMultiImageState state;

private:
    void Clear();
    void CollectSide(int32_t side);
    int32_t BlackAndWhiteCode();
    void CheckSRGB(int32_t side);
    void CollectStreams(int32_t side, int32_t streams);
};

// The label of an image-mode code ("Unknown" for 0, 9 and any other code).
TWSOURCEGUI_API QString GetImageModeLabel(int32_t code);
// The label of the image of a side (0 front, 1 back): stream number 1-3 in
// multi-image modes 3 and 4, stream slot 0-2 in mode 2.
TWSOURCEGUI_API QString GetImageModeLabel(const IndividualSettingsCollection& collection, int32_t side,
                                          int32_t stream, int32_t slot);

// The image-mode text of a previewed page from the per-side image modes of
// the settings (the table): the back side when backSide, the stream number
// 1-3 in multi-image modes 3 and 4 and the pixel type 0-2 as the stream slot
// in mode 2. "Unknown" without a table.
TWSOURCEGUI_API QString FormatPreviewImageInfo(const IndividualSettingsCollection* imageModeTable, bool backSide,
                                               int32_t streamNumber, int32_t pixelType);
