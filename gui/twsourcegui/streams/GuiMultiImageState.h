// The stream of the output images whose settings the window edits, named in
// the window's terms: the multi-image mode, the image mode of the stream
// shown, the number 1-33 of the selected stream button and the stream
// buttons that exist. Nothing is cached: every answer is read from the data
// source when asked. Readers let CapException pass.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QList>

#include <cstdint>

class CTWAINDS_Vondra;
class GuiBase;
class PushButtonList;

// What one stream button (layout 1-33) switches the source to.
struct GuiStreamLayout {
    uint32_t cameraSide;    // value for CAP_CAMERASIDE
    uint32_t group;         // 1 single, 2 automatic colour, 3 multi image, 4 by length
    uint32_t streamKind;    // value for 0xB008
    uint32_t pixelMode;     // 1-3 for GuiBase::SetPixelType
    uint32_t autoStream;    // 1-3 for GuiBase::SetAutoColorStream
    uint32_t carrierMedia;  // value for ICAP_EXT_CARRIERSHEETMEDIA
};

// The record of layout 1-33; all fields 0 for other numbers.
TWSOURCEGUI_API GuiStreamLayout GuiStreamLayoutOf(int32_t layout);

class TWSOURCEGUI_API GuiMultiImageState {
public:
    explicit GuiMultiImageState(GuiBase* owner);

    uint32_t GetCameraSide();            // CAP_CAMERASIDE: 0 both, 1 front, 2 back
    int32_t GetMultiImageMode();         // 1-4, 0 for other values
    int32_t GetAutoColorNonColorMode();  // 1-4, 0 for other combinations
    int32_t GetStreamKind();             // 0xB008: 1-3, 0 for other values
    int32_t GetImageMode();              // ICAP_PIXELTYPE: 1-3, 0 for other values
    int32_t GetImageMode2();             // 0xB006: 1-3, 0 for other values
    int32_t GetImageMode3();             // 0xB009: 1-3, 4 none, 0 for other values
    // The image mode of the stream addressed now, read as its multi-image
    // mode has it (GetImageMode, GetImageMode2 or GetImageMode3); 0 for
    // another multi-image mode.
    int32_t GetStreamImageMode();

    void SetCameraSide(uint32_t side);
    void SetStreamKind(int32_t kind);
    void SetCarrierSheetMedia(uint32_t media);
    void SetAutoColorStream(int32_t stream);
    bool IsCarrierSheetSelected();
    bool IsCarrierMediaNonZero();

    // Setting mode 2 with camera side 1 or 2.
    bool IsIndividualSetting();
    bool IsFrontSideEdited();
    // The edited stream's image mode: 0 black and white, 1 grey, 2 colour.
    int32_t GetCurrentStreamIndex();
    // The number 1-33 of the stream button selected; 0 when the state has none.
    int32_t GetStreamLayout();
    // Switches the source to the stream of layout 1-33.
    void ApplyStreamLayout(int32_t layout);
    // Marks the positions 0-10 of the stream buttons that exist on the side
    // edited (other flags are left alone).
    void GetStreamTabs(bool tabs[11]);

    CTWAINDS_Vondra* dataSource;
    GuiBase* owner;

private:
    uint32_t OneValue(uint16_t cap);
    uint32_t CurrentItem(uint16_t cap);
};

// The 33 stream buttons that exist for the data source's personality.
class TWSOURCEGUI_API GuiStreamTabs {
public:
    explicit GuiStreamTabs(GuiBase* owner);

    // Builds the 33 flags (TWAIN applications and the ISIS connector each
    // their own way; other DS types none).
    void Reset();
    // Shows the flags on the stream button list and selects the button of
    // the current layout.
    void SelectStreamButton(PushButtonList* buttons);
    const QList<bool>& GetTabs() const { return tabs; }

    GuiMultiImageState state;
    int32_t dsType;
    bool frontTabs[11];
    bool backTabs[11];
    QList<bool> tabs;

private:
    void FillSides(bool bothUnderTheirSide);
};
