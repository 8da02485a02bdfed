/*
 * Translates between the source's capability values and the window's 33 stream buttons. A button
 * number is a block offset plus a position: 1-11 stand for carrier media 0, 12-22 for media 1 and
 * 23-33 for the back side, and within a block positions 1-3 are single images, 4-6 automatic
 * colour, 7-9 multi image and 10-11 by length. GuiMultiImageState reads and switches the source
 * through its owner; GuiStreamTabs uses it to work out which buttons exist. Some queries switch
 * the camera side or stream for a moment and then put it back, so they are not pure reads.
 */
#include "gui/twsourcegui/streams/GuiMultiImageState.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidListBase.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "platform/twain/TwainCapabilities.h"
#include "source/core/CustomVocabulary.h"

#include <algorithm>

using namespace twsource;

namespace {
// GetImageMode3 reports this value as mode 4, an unused stream.
constexpr uint32_t kNoneImageMode = 0x9000;

// 0 → 1, 1 → 2, 2 → 3; other values 0.
int32_t ModeOfValue(uint32_t v) {
    // The value is unsigned, so one comparison covers the range: 2 gives 3, while 3 and above give
    // 0.
    return v <= 2 ? static_cast<int32_t>(v) + 1 : 0;
}
}  // namespace

// Splits the number into block and position. Layout 17 gives block 16 / 11 = 1 and position 16 %
// 11 + 1 = 6: front side, carrier media 1, group 2, automatic colour stream 3. Out of range, group
// stays 0, which ApplyStreamLayout takes as "do nothing".
GuiStreamLayout GuiStreamLayoutOf(int32_t layout) {
    GuiStreamLayout r{};
    if (layout < 1 || layout > 33) return r;
    const int32_t group = (layout - 1) / 11, p = (layout - 1) % 11 + 1;
    r.cameraSide = group == 2 ? 2 : 1;
    r.carrierMedia = group == 0 ? 0 : 1;
    if (p <= 3) {
        r.group = 1;
        r.pixelMode = static_cast<uint32_t>(p);
    } else if (p <= 6) {
        r.group = 2;
        r.autoStream = static_cast<uint32_t>(p - 3);
    } else if (p <= 9) {
        r.group = 3;
        r.streamKind = static_cast<uint32_t>(p - 6);
    } else {
        r.group = 4;
        r.streamKind = static_cast<uint32_t>(p - 9);
    }
    return r;
}

GuiMultiImageState::GuiMultiImageState(GuiBase* owner) : dataSource(owner->GetDS()), owner(owner) {}

uint32_t GuiMultiImageState::OneValue(uint16_t cap) {
    return static_cast<uint32_t>(ReadCapItems(dataSource, cap).current);
}

uint32_t GuiMultiImageState::CurrentItem(uint16_t cap) {
    return static_cast<uint32_t>(ReadCapItems(dataSource, cap).current);
}

uint32_t GuiMultiImageState::GetCameraSide() {
    return CurrentItem(CAP_CAMERASIDE);
}

int32_t GuiMultiImageState::GetMultiImageMode() {
    return GuiMultiImageModeOf(CurrentItem(ICAP_EXT_MULTIIMAGESETTING));
}

// The pair of pixel types names the combination: 1 all three images, 2 grey and colour, 3 black
// and white with colour, 4 black and white with grey. GetStreamTabs turns it into buttons.
int32_t GuiMultiImageState::GetAutoColorNonColorMode() {
    const uint32_t p = CurrentItem(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE);
    const uint32_t q = CurrentItem(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE);
    if (p == 0 && q == 0x8000) return 1;
    if (p == 1 && q == 2) return 2;
    if (p == 0 && q == 2) return 3;
    if (p == 0 && q == 1) return 4;
    return 0;
}

int32_t GuiMultiImageState::GetStreamKind() {
    const uint32_t kind = OneValue(INTERNAL_ICAP_STREAMNUMBER);
    return kind >= 1 && kind <= 3 ? static_cast<int32_t>(kind) : 0;
}

int32_t GuiMultiImageState::GetImageMode() {
    return ModeOfValue(CurrentItem(ICAP_PIXELTYPE));
}

int32_t GuiMultiImageState::GetImageMode2() {
    return ModeOfValue(CurrentItem(INTERNAL_CAP_B006));
}

// The answer belongs to the stream selected at this moment; to learn about another stream,
// SetStreamKind has to come first.
int32_t GuiMultiImageState::GetImageMode3() {
    const uint32_t mode = CurrentItem(INTERNAL_ICAP_MULTIPIXELTYPE);
    return mode == kNoneImageMode ? 4 : ModeOfValue(mode);
}

int32_t GuiMultiImageState::GetStreamImageMode() {
    switch (GetMultiImageMode()) {
    case 1: return GetImageMode();
    case 2: return GetImageMode2();
    case 3:
    case 4: return GetImageMode3();
    default: return 0;
    }
}

void GuiMultiImageState::SetCameraSide(uint32_t side) {
    owner->SetCameraSide(side);
}

void GuiMultiImageState::SetStreamKind(int32_t kind) {
    owner->SetStreamKind(kind);
}

void GuiMultiImageState::SetCarrierSheetMedia(uint32_t media) {
    owner->SetCarrierSheetMedia(media);
}

void GuiMultiImageState::SetAutoColorStream(int32_t stream) {
    owner->SetAutoColorStream(stream);
}

bool GuiMultiImageState::IsCarrierSheetSelected() {
    return owner->IsCarrierSheetSelected();
}

bool GuiMultiImageState::IsCarrierMediaNonZero() {
    return owner->IsCarrierMediaNonZero();
}

// Camera side 0 (both) in setting mode 2 is not individual: the sides then share one setting and
// need only one pass.
bool GuiMultiImageState::IsIndividualSetting() {
    if (owner->GetSettingMode() != 2) return false;
    const uint32_t side = GetCameraSide();
    return side == 1 || side == 2;
}

// Setting modes 0 and 1 fix the side. Otherwise the camera side decides, and 0 (both) counts as
// front.
bool GuiMultiImageState::IsFrontSideEdited() {
    switch (owner->GetSettingMode()) {
    case 0: return true;
    case 1: return false;
    default: return GetCameraSide() != 2;
    }
}

// An unknown image mode 0 ends as -1, the same as an unknown multi-image mode. In mode 3 an unused
// stream (4) is reported as 2, colour.
int32_t GuiMultiImageState::GetCurrentStreamIndex() {
    switch (GetMultiImageMode()) {
    case 1: return GetImageMode() - 1;
    case 2: return GetImageMode2() - 1;
    case 3: {
        const int32_t mode = GetImageMode3();
        return mode == 4 ? 2 : mode - 1;
    }
    case 4: return GetImageMode3() - 1;
    default: return -1;
    }
}

// The inverse of GuiStreamLayoutOf. Multi-image mode 3 with stream 2 gives position 8, hence
// button 8, 19 with non-zero carrier media, or 30 on the back side.
int32_t GuiMultiImageState::GetStreamLayout() {
    const int32_t settingMode = owner->GetSettingMode();
    const bool back = settingMode == 1 || (settingMode == 2 && GetCameraSide() == 2);
    int32_t position = 0;
    switch (GetMultiImageMode()) {
    case 1: {
        const int32_t m = GetImageMode();
        position = m >= 1 ? m : 0;
        break;
    }
    case 2: {
        const int32_t m = GetImageMode2();
        position = m >= 1 ? 3 + m : 0;
        break;
    }
    case 3: {
        const int32_t k = GetStreamKind();
        position = k >= 1 ? 6 + k : 0;
        break;
    }
    case 4: {
        const int32_t k = GetStreamKind();
        position = k == 1 || k == 2 ? 9 + k : 0;
        break;
    }
    default: break;
    }
    // Must come before the offsets are added: position 0 on the back side would otherwise become
    // 22, the number of a real button.
    if (position == 0) return 0;
    // The back side has one block only, so carrier media is not consulted for it.
    if (back) return 22 + position;
    return (IsCarrierMediaNonZero() ? 11 : 0) + position;
}

// Side and carrier media are set first, then the group, and last the stream within that group. A
// number without a layout changes nothing.
void GuiMultiImageState::ApplyStreamLayout(int32_t layout) {
    const GuiStreamLayout l = GuiStreamLayoutOf(layout);
    if (l.group == 0) return;
    if (owner->GetSettingMode() == 2) {
        const uint32_t side = GetCameraSide();
        // Switched only when the sides are already edited separately, so a setting for both sides
        // (0) is not narrowed to one.
        if (side == 1 || side == 2) owner->SetCameraSide(l.cameraSide);
    }
    if (owner->IsCarrierSheetSelected()) owner->SetCarrierSheetMedia(l.carrierMedia);
    owner->SetColorGroup(static_cast<int32_t>(l.group));
    switch (l.group) {
    case 1: owner->SetPixelType(static_cast<int32_t>(l.pixelMode)); break;
    case 2: owner->SetAutoColorStream(static_cast<int32_t>(l.autoStream)); break;
    // Groups 3 and 4 both address their streams by stream number.
    default: owner->SetStreamKind(static_cast<int32_t>(l.streamKind)); break;
    }
}

// Only ever sets flags to true, so the caller must clear the array first. In mode 3 it switches
// the source's stream while it looks.
void GuiMultiImageState::GetStreamTabs(bool tabs[11]) {
    switch (GetMultiImageMode()) {
    case 1: {
        const int32_t m = GetImageMode();
        // Mode 0 has no button and would index before the array.
        if (m >= 1) tabs[m - 1] = true;
        break;
    }
    case 2:
        switch (GetAutoColorNonColorMode()) {
        case 1: tabs[3] = tabs[4] = tabs[5] = true; break;
        case 2: tabs[4] = tabs[5] = true; break;
        case 3: tabs[3] = tabs[5] = true; break;
        case 4: tabs[3] = tabs[4] = true; break;
        default: break;
        }
        break;
    case 3: {
        // Stream 1 is marked without a check. Streams 2 and 3 count only if they are in use, which
        // can be read only while each is selected.
        tabs[6] = true;
        const int32_t selected = GetStreamKind();
        owner->SetStreamKind(2);
        if (GetImageMode3() != 4) tabs[7] = true;
        owner->SetStreamKind(3);
        if (GetImageMode3() != 4) tabs[8] = true;
        // The source was on no stream of its own: it stays on the last one.
        if (selected != 0) owner->SetStreamKind(selected);
        break;
    }
    case 4: tabs[9] = tabs[10] = true; break;
    default: break;
    }
}

// The list stays empty until Reset has run, so Reset belongs before SelectStreamButton.
GuiStreamTabs::GuiStreamTabs(GuiBase* owner) : state(owner), dsType(owner->GetDsType()), frontTabs{}, backTabs{} {}

// With separate settings each side is read under its own camera side and the former side is then
// restored. Otherwise only the edited side is filled and the other array keeps its cleared flags.
void GuiStreamTabs::FillSides(bool bothUnderTheirSide) {
    if (bothUnderTheirSide) {
        const uint32_t side = state.GetCameraSide();
        state.SetCameraSide(1);
        state.GetStreamTabs(frontTabs);
        state.SetCameraSide(2);
        state.GetStreamTabs(backTabs);
        state.SetCameraSide(side);
    } else {
        state.GetStreamTabs(state.IsFrontSideEdited() ? frontTabs : backTabs);
    }
}

// Appends three blocks of 11 in the order of the button numbers: carrier media 0, front, back. The
// arrays are cleared first because FillSides only adds flags. For a DS type other than 0 and 1 the
// list stays empty rather than holding 33 false flags.
void GuiStreamTabs::Reset() {
    std::fill(std::begin(frontTabs), std::end(frontTabs), false);
    std::fill(std::begin(backTabs), std::end(backTabs), false);
    tabs.clear();
    const auto append = [this](const bool* flags) {
        for (int i = 0; i < 11; ++i) tabs.append(flags ? flags[i] : false);
    };
    if (dsType == 0) {
        FillSides(state.IsIndividualSetting());
        // The first block repeats the edited side's flags, and only while a carrier sheet is
        // selected; a null pointer appends eleven false flags.
        append(state.IsCarrierSheetSelected() ? (state.IsFrontSideEdited() ? frontTabs : backTabs) : nullptr);
        append(frontTabs);
        append(backTabs);
    } else if (dsType == 1) {
        if (state.IsIndividualSetting()) {
            FillSides(true);
            append(nullptr);
            append(frontTabs);
            append(backTabs);
        } else {
            FillSides(false);
            if (state.IsCarrierSheetSelected()) {
                // With a carrier sheet this DS type offers the first block alone, whereas type 0
                // keeps the side blocks as well.
                append(state.IsFrontSideEdited() ? frontTabs : backTabs);
                append(nullptr);
                append(nullptr);
            } else {
                append(nullptr);
                append(frontTabs);
                append(backTabs);
            }
        }
    }
}

void GuiStreamTabs::SelectStreamButton(PushButtonList* buttons) {
    if (!buttons) return;
    // Layouts count from 1 and list positions from 0, so button 19 is position 18 and "no button"
    // (0) becomes -1.
    buttons->SetValidList(tabs, state.GetStreamLayout() - 1);
}
