#include "gui/twsourcegui/validlists/GuiValidLists.h"

#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/PaperSizeIndex.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"
#include "source/core/CustomVocabulary.h"

#include <cmath>
#include <cstring>

using namespace twsource;

namespace {

constexpr uint16_t kNoneImageModeGuiValidLists = 0x9000;
// 0xB00D: when 1, every resolution entry is selectable.
constexpr uint16_t kAllResolutionsCap = 0xB00D;

int32_t DsType(CTWAINDS_Vondra* source) {
    const auto& f = twsourcegui::Source();
    return f.getDsType ? f.getDsType(source) : 0;
}

int64_t Trunc(double v) {
    return static_cast<int64_t>(std::trunc(v));
}

}  // namespace

void GuiImageMode::BuildValidList() {
    ResetValidList(6);
    const GuiCapItems autoColor = ReadCapItems(dataSource, ICAP_AUTOMATICCOLORENABLED);
    const bool byLengthSupported = IsCapSupported(dataSource, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED);
    bool byLengthTrue = false;
    if (byLengthSupported) byLengthTrue = ReadCapItems(dataSource, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED).Offers(1);
    const GuiCapItems pixel = ReadCapItems(dataSource, ICAP_PIXELTYPE);
    for (double v : pixel.items)
        if (v >= 0 && v <= 2) Offer(static_cast<int32_t>(v));
    if (pixel.current >= 0 && pixel.current <= 2) current = static_cast<int32_t>(pixel.current);
    if (autoColor.Offers(1)) Offer(3);
    Offer(4);
    if (byLengthTrue) Offer(5);
    GuiValidListBase mode(dataSource);
    mode.ReadMultiImageMode();
    if (mode.current == 2) current = 3;
    if (mode.current == 3) current = 4;
    if (mode.current == 4) current = 5;
    selectable[3] = Settable(ICAP_AUTOMATICCOLORENABLED, 1);
    selectable[4] = Settable(INTERNAL_ICAP_MULTIIMAGESETTING, 1);
    if (byLengthSupported) selectable[5] = Settable(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, 1);
}

void GuiImageModeAuto::BuildValidList() {
    ResetValidList(4);
    GuiValidListBase mode(dataSource);
    mode.ReadMultiImageMode();
    if (mode.current != 2) return;
    const GuiCapItems p = ReadCapItems(dataSource, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE);
    const GuiCapItems q = ReadCapItems(dataSource, ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE);
    if (p.Offers(0)) {
        if (q.Offers(1)) Offer(0);
        if (q.Offers(2)) Offer(1);
        if (q.Offers(0x8000)) Offer(3);
    }
    if (p.Offers(1) && q.Offers(2)) Offer(2);
    const int64_t pc = Trunc(p.current), qc = Trunc(q.current);
    if (pc == 0 && qc == 1) current = 0;
    if (pc == 0 && qc == 2) current = 1;
    if (pc == 1 && qc == 2) current = 2;
    if (pc == 0 && qc == 0x8000) current = 3;
}

void GuiImageModeMulti::BuildValidList() {
    ResetValidList(4);
    GuiValidListBase mode(dataSource);
    mode.ReadMultiImageMode();
    if (mode.current != 3) return;
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {kNoneImageModeGuiValidLists, kNoneImageModeGuiValidLists, 3}};
    BuildMapped(INTERNAL_ICAP_MULTIPIXELTYPE, 4, kMap);
}

void GuiImageModeLength::BuildValidList() {
    ResetValidList(3);
    GuiValidListBase mode(dataSource);
    mode.ReadMultiImageMode();
    if (mode.current != 4) return;
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    BuildMapped(INTERNAL_ICAP_MULTIPIXELTYPE, 3, kMap);
}

GuiScanType::GuiScanType(CTWAINDS_Vondra* source)
    : GuiValidListBase(source),
      feederTrue(false),
      feederFalse(false),
      feederOn(false),
      noDuplex(false),
      duplexTrue(false),
      duplexFalse(false),
      duplexOn(false),
      frontOrder(false),
      autoSupported(false),
      autoTrue(false),
      autoOn(false),
      virtualOn(false) {}

void GuiScanType::BuildValidList() {
    ResetValidList(6);
    // Before the feeder is read: a scanner without duplex, the front side
    // first, simplex offered.
    noDuplex = frontOrder = duplexFalse = true;
    duplexTrue = duplexOn = autoSupported = autoTrue = autoOn = virtualOn = false;
    if (!IsCapSupported(dataSource, CAP_FEEDERENABLED)) {
        feederTrue = false;
        feederFalse = true;
        feederOn = false;
        Offer(0);
        current = 0;
    } else {
        const GuiCapItems feeder = ReadCapItems(dataSource, CAP_FEEDERENABLED);
        feederTrue = feeder.Offers(1);
        feederFalse = feeder.Offers(0);
        feederOn = feeder.current == 1;
        autoSupported = IsCapSupported(dataSource, CAP_AUTOMATICSENSEMEDIUM);
        bool virtualOffered = false;
        if (feederTrue) {
            noDuplex = ReadCapItems(dataSource, CAP_DUPLEX).current == 0;
            const GuiCapItems duplex = ReadCapItems(dataSource, CAP_DUPLEXENABLED);
            duplexTrue = duplex.Offers(1);
            duplexFalse = duplex.Offers(0);
            duplexOn = duplex.current == 1;
            frontOrder = ReadCapItems(dataSource, CAP_EXT_FEEDSIDEORDER).current == 0;
            if (autoSupported) {
                const GuiCapItems automatic = ReadCapItems(dataSource, CAP_AUTOMATICSENSEMEDIUM);
                autoTrue = automatic.Offers(1);
                autoOn = automatic.current == 1;
            }
            if (duplexFalse) {
                Offer(1);
                if (!noDuplex) Offer(2);
            }
            if (duplexTrue && !noDuplex) Offer(3);
            if (IsCapSupported(dataSource, CAP_EXT_VIRTUALDUPLEX) &&
                ReadCapItems(dataSource, CAP_EXT_VIRTUALDUPLEX).current == 1) {
                Offer(4);
                virtualOffered = true;
                virtualOn = ReadCapItems(dataSource, CAP_EXT_VIRTUALDUPLEXSELECTED).current == 1;
            }
            if (autoSupported && autoTrue) Offer(5);
        }
        if (feederFalse) Offer(0);
        if (autoSupported && autoOn)
            current = 5;
        else if (!feederOn)
            current = 0;
        else if (virtualOffered && virtualOn)
            current = 4;
        else if (duplexOn)
            current = 3;
        else
            current = frontOrder ? 1 : 2;
    }
    selectable[0] = Settable(CAP_FEEDERENABLED, 0);
}

void GuiScanType::BuildAutomaticValidList() {
    ResetValidList(3);
    if (!feederTrue) return;
    const int32_t dsType = DsType(dataSource);
    if (dsType == 0) {
        if (duplexFalse) {
            Offer(0);
            if (!noDuplex) Offer(1);
        }
        if (duplexTrue && !noDuplex) Offer(2);
    } else if (dsType == 1) {
        Offer(0);
    }
    current = duplexOn ? 2 : (frontOrder ? 0 : 1);
}

GuiScanTypeAutomatic::GuiScanTypeAutomatic(CTWAINDS_Vondra* source) : GuiScanType(source) {}

void GuiScanTypeAutomatic::BuildValidList() {
    GuiScanType::BuildValidList();
    BuildAutomaticValidList();
}

void GuiEasyScanType::BuildValidList() {
    GuiScanType a(dataSource), b(dataSource);
    a.BuildValidList();
    b.BuildValidList();
    b.BuildAutomaticValidList();
    ResetValidList(8);
    for (int32_t i = 0; i < 5; ++i) offered[i] = a.offered[i];
    if (IsCapSupported(dataSource, CAP_AUTOMATICSENSEMEDIUM))
        for (int32_t i = 0; i < 3; ++i) offered[5 + i] = b.offered[i];
    current = a.current == 5 ? 5 + b.current : a.current;
}

void GuiCarrierSheetType::BuildValidList() {
    GuiScanType::BuildValidList();
    ResetValidList(4);
    if (!IsCapSupported(dataSource, ICAP_EXT_CARRIERSHEET)) {
        ResetValueList(false);
        return;
    }
    const GuiCapItems type = ReadCapItems(dataSource, ICAP_EXT_CARRIERSHEETTYPE);
    for (double v : type.items)
        if (v >= 0 && v <= 3) Offer(static_cast<int32_t>(v));
    if (type.current >= 0 && type.current <= 3) current = static_cast<int32_t>(type.current);
}

void GuiResolution::BuildValidList() {
    static constexpr Mapping kMap[] = {{150, 150, 0}, {200, 200, 1}, {240, 240, 2}, {300, 300, 3}, {400, 400, 4},
                                       {500, 500, 5}, {600, 600, 6}, {1200, 1200, 7}, {0, 0, 8}};
    ResetValidList(9);
    const GuiCapItems x = ReadCapItems(dataSource, ICAP_XRESOLUTION);
    for (double v : x.items) Offer(EntryOf(kMap, 9, Trunc(v)));
    const int32_t now = EntryOf(kMap, 9, Trunc(x.current));
    if (now >= 0) current = now;
    if (ReadCapItems(dataSource, kAllResolutionsCap).current == 1) return;
    const auto& f = twsourcegui::Source();
    for (double v : x.items) {
        const int32_t entry = EntryOf(kMap, 9, Trunc(v));
        if (entry < 0) continue;
        selectable[entry] = f.isSettableResolution && f.isSettableResolution(dataSource, ICAP_XRESOLUTION,
                                                                             static_cast<float>(v));
    }
}

GuiPaperSize::GuiPaperSize(CTWAINDS_Vondra* source, bool feeder) : GuiValidListBase(source), feeder(feeder) {}

void GuiPaperSize::BuildValidList() {
    const GuiCapItems orientation = ReadCapItems(dataSource, ICAP_ORIENTATION);
    const bool portraitOffered = orientation.Offers(TWOR_PORTRAIT);
    const bool landscapeOffered = orientation.Offers(TWOR_LANDSCAPE);
    const GuiCapItems sizes = ReadCapItems(dataSource, ICAP_SUPPORTEDSIZES);
    ResetValidList(50);
    const auto& f = twsourcegui::Source();
    for (int pass = 0; pass < 2; ++pass) {
        const bool portrait = pass == 0;
        if (portrait ? !portraitOffered : !landscapeOffered) continue;
        for (double v : sizes.items) {
            const auto size = static_cast<uint16_t>(v);
            const int row = PaperSizeToGuiIndex(size, portrait ? 1 : 0);
            if (row < 0 || row >= 49) continue;
            offered[row] = f.checkPaperSize && f.checkPaperSize(dataSource, size, feeder, portrait);
            selectable[row] = Settable(ICAP_SUPPORTEDSIZES, size);
        }
    }
    current = PaperSizeToGuiIndex(static_cast<uint16_t>(sizes.current), orientation.current == TWOR_PORTRAIT ? 1 : 0);
}

void GuiCarrierSheetSpreadSize::BuildValidList() {
    static constexpr Mapping kMap[] = {{1, 1, 0}, {3, 3, 1}, {16, 16, 2}, {2, 2, 3}, {255, 255, 4}};
    BuildMapped(ICAP_EXT_CARRIERSHEETSPREADLIST, 5, kMap);
}

void GuiCarrierSheetClippingSize::BuildValidList() {
    static constexpr uint16_t kCodes[] = {0x1008, 0x1002, 0x1003, 0x2001, 0x1004, 0x2002, 0x1006, 0x2003, 0x1007,
                                          0x2004, 0x2005, 0x2006, 0x1005, 0x1009, 0x100A, 0x2007, 0x1010, 0x1011,
                                          0x1012, 0x1013, 0x1014, 0x1015, 0x1001, 0x10FF, 0x1100};
    Mapping map[25];
    for (int32_t i = 0; i < 25; ++i) map[i] = {kCodes[i], kCodes[i], i};
    BuildMapped(ICAP_EXT_CARRIERSHEETCLIPPINGLIST, 25, map);
}

void GuiCropping::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 1}, {1, 1, 0}, {2, 2, 3}, {3, 3, 5}, {4, 4, 4}, {5, 5, 6}, {99, 99, 2}};
    ResetValidList(7);
    for (int32_t i = 0; i < 7; ++i) offered[i] = i != 2 || DsType(dataSource) == 1;
    ResetValueList(false);
    const GuiCapItems kind = ReadCapItems(dataSource, INTERNAL_ICAP_CROPPINGMODE);
    for (double v : kind.items) SetSelectable(EntryOf(kMap, 7, Trunc(v)), true);
    const int32_t now = EntryOf(kMap, 7, Trunc(kind.current));
    if (now >= 0) current = now;
}

void GuiCroppingColor::BuildValidList() {
    ResetValidList(3);
    offered[1] = offered[2] = true;
    ResetValueList(false);
    const GuiCapItems colour = ReadCapItems(dataSource, INTERNAL_ICAP_CROPPINGBGCOLOR);
    for (double v : colour.items)
        if (v == 1 || v == 2) selectable[static_cast<int32_t>(v)] = true;
    if (colour.current >= 0 && colour.current <= 2) current = static_cast<int32_t>(colour.current);
}

void GuiSelectOutputSize::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_A06D, 2, kMap);
}

void GuiCroppingPriority::BuildValidList() {
    ResetValidList(2);
    offered[0] = offered[1] = true;
    ResetValueList(false);
    const GuiCapItems priority = ReadCapItems(dataSource, ICAP_EXT_A059);
    for (double v : priority.items)
        if (v == 0 || v == 1) selectable[static_cast<int32_t>(v)] = true;
    if (priority.current == 0 || priority.current == 1) current = static_cast<int32_t>(priority.current);
}

void GuiBinarization::BuildValidList() {
    static constexpr Mapping kMap[] = {{4, 4, 0},           {0, 0, 1}, {0x8002, 0x8002, 2}, {0x8001, 0x8001, 3},
                                       {1, 3, 4}, {0x8101, 0x8103, 5}};
    BuildMapped(ICAP_BITDEPTHREDUCTION, 6, kMap);
}

void GuiDropoutColor::BuildValidList() {
    static constexpr Mapping kMap[] = {{0x8801, 0x8801, 0}, {0, 0, 1},           {1, 1, 2},
                                       {2, 2, 3},           {4, 4, 4},           {3, 3, 5},
                                       {0x8802, 0x8802, 6}, {0x8001, 0x8001, 7}, {0x8002, 0x8002, 8},
                                       {0x8003, 0x8003, 9}, {0x8004, 0x8004, 10}};
    ResetValidList(11);
    const GuiCapItems colours = ReadCapItems(dataSource, INTERNAL_CAP_DROPOUTCOLORLIST);
    for (double v : colours.items) Offer(EntryOf(kMap, 11, Trunc(v)));
    const int32_t now = EntryOf(kMap, 11, Trunc(ReadCapItems(dataSource, ICAP_FILTER).current));
    if (now >= 0) current = now;
}

void GuiPatternRemoval::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    BuildMapped(ICAP_EXT_PATTERNREMOVAL, 3, kMap);
}

GuiGroupedList::GuiGroupedList(CTWAINDS_Vondra* source, uint16_t cap) : GuiValidListBase(source) {
    capId = cap;
}

void GuiGroupedList::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 3, 1}, {4, 4, 2}, {5, 8, 3}};
    BuildMapped(capId, 4, kMap);
}

GuiBackgroundSmoothing::GuiBackgroundSmoothing(CTWAINDS_Vondra* source) : list(source), smoothingOn(false) {}

void GuiBackgroundSmoothing::BuildValidList() {
    list.ResetValidList(3);
    const GuiCapItems smoothing = ReadCapItems(list.dataSource, ICAP_EXT_BACKGROUNDSMOOTHING);
    for (double v : smoothing.items)
        if (v >= 0 && v <= 2) list.offered[static_cast<int32_t>(v)] = true;
    if (smoothing.current >= 0 && smoothing.current <= 2) list.current = static_cast<int32_t>(smoothing.current);
    smoothingOn = smoothing.current != 0;
}

void GuiFlipSideRotation::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}};
    BuildMapped(ICAP_FLIPROTATION, 2, kMap);
}

void GuiRotation::BuildValidList() {
    const GuiCapItems automatic = ReadCapItems(dataSource, ICAP_AUTOMATICROTATE);
    const bool autoOn = automatic.current == 1, autoTrue = automatic.Offers(1), autoFalse = automatic.Offers(0);
    ResetValidList(5);
    if (autoFalse) {
        static constexpr Mapping kMap[] = {{0, 0, 1},    {360, 360, 1}, {-360, -360, 1}, {90, 90, 2},
                                           {-270, -270, 2}, {180, 180, 4}, {-180, -180, 4}, {270, 270, 3},
                                           {-90, -90, 3}};
        const GuiCapItems angle = ReadCapItems(dataSource, ICAP_ROTATION);
        const int64_t low = Trunc(angle.minValue), high = Trunc(angle.maxValue), now = Trunc(angle.current);
        // A step below one degree would never advance: only the minimum is then walked.
        const int64_t step = Trunc(angle.stepSize) > 0 ? Trunc(angle.stepSize) : high - low + 1;
        for (int64_t v = low; v <= high; v += step) {
            const int32_t entry = EntryOf(kMap, 9, v);
            if (entry < 0) continue;
            Offer(entry);
            if (v == now) current = entry;
        }
    }
    if (autoTrue) {
        Offer(0);
        if (autoOn) current = 0;
    }
}

GuiUnitsList::GuiUnitsList(CTWAINDS_Vondra* source, uint16_t cap) : GuiValidListBase(source) {
    capId = cap;
}

void GuiUnitsList::BuildValidList() {
    static constexpr Mapping kMap[] = {{TWUN_CENTIMETERS, TWUN_CENTIMETERS, 0}, {TWUN_INCHES, TWUN_INCHES, 1},
                                       {TWUN_PIXELS, TWUN_PIXELS, 2}};
    BuildMapped(capId, 3, kMap);
}

void GuiHolePunchRemoval::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 2, 1}};
    BuildMapped(ICAP_EXT_HOLEPUNCHREMOVAL, 2, kMap);
    const GuiCapItems items = ReadCapItems(dataSource, ICAP_EXT_HOLEPUNCHREMOVAL);
    selectable[0] = Settable(ICAP_EXT_HOLEPUNCHREMOVAL, 0);
    selectable[1] = (items.Offers(2) && Settable(ICAP_EXT_HOLEPUNCHREMOVAL, 2)) ||
                    (items.Offers(1) && Settable(ICAP_EXT_HOLEPUNCHREMOVAL, 1));
}

void GuiHolePunchFillColor::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {2, 2, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_HOLEPUNCHREMOVAL, 2, kMap);
    for (double v : ReadCapItems(dataSource, ICAP_EXT_HOLEPUNCHREMOVAL).items)
        SetSelectable(EntryOf(kMap, 3, Trunc(v)), Settable(ICAP_EXT_HOLEPUNCHREMOVAL, static_cast<int32_t>(v)));
}

void GuiBlankPage::BuildValidList() {
    ResetValidList(2);
    const GuiCapItems range = ReadCapItems(dataSource, ICAP_AUTODISCARDBLANKPAGES);
    // Entry 0 stands for -2 (off), entry 1 for -1 (automatic): each is
    // offered when the source's range holds its value.
    const auto holds = [&range](double v) { return range.minValue <= v && v <= range.maxValue; };
    if (holds(-2)) Offer(0);
    if (holds(-1)) Offer(1);
    if (range.current == -2) current = 0;
    if (range.current == -1) current = 1;
    selectable[1] = Settable(ICAP_AUTODISCARDBLANKPAGES, -1);
    selectable[0] = Settable(ICAP_AUTODISCARDBLANKPAGES, -2);
}

void GuiBlankPageOutput::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_AUTODISCARDBLANKPAGESMODE, 2, kMap);
}

GuiMultifeedEnabled::GuiMultifeedEnabled(CTWAINDS_Vondra* source) : GuiValidListBase(source), onlyOff(false) {}

void GuiMultifeedEnabled::BuildValidList() {
    ResetValidList(3);
    const GuiCapItems control = ReadCapItems(dataSource, CAP_EXT_DOUBLEFEEDCONTROL);
    bool anyOn = false, oneOffered = false;
    for (double v : control.items) {
        if (v == 0) {
            Offer(0);
            selectable[0] = Settable(CAP_EXT_DOUBLEFEEDCONTROL, 0);
        } else if (v >= 1 && v <= 4) {
            anyOn = true;
            if (v == 1) oneOffered = true;
        }
    }
    const int32_t on = oneOffered ? 1 : 2;
    if (anyOn) {
        Offer(on);
        selectable[on] = Settable(CAP_EXT_DOUBLEFEEDCONTROL, on);
    }
    if (control.current == 0) current = 0;
    if (control.current >= 1 && control.current <= 4) current = on;
    onlyOff = control.items.size() == 1 && control.items.front() == 0;
}

void GuiMultifeedCondition::BuildValidList() {
    ResetValidList(4);
    const GuiCapItems condition = ReadCapItems(dataSource, CAP_EXT_DOUBLEFEEDCONTROL);
    const bool oneOffered = condition.Offers(1);
    for (double v : condition.items) {
        if (v >= 1 && v <= 4) Offer(static_cast<int32_t>(v) - 1);
        if (v == 0) Offer(oneOffered ? 0 : 1);
    }
    const int64_t now = Trunc(condition.current);
    if (now == 0) current = oneOffered ? 0 : 1;
    if (now >= 1 && now <= 4) current = static_cast<int32_t>(now) - 1;
}

void GuiMultifeedAction::BuildValidList() {
    if (!IsCapSupported(dataSource, CAP_EXT_DOUBLEFEEDACTION)) return;
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    BuildMapped(CAP_EXT_DOUBLEFEEDACTION, 3, kMap);
}

void GuiImprinter::BuildValidList() {
    ResetValidList(6);
    const GuiCapItems enabled = ReadCapItems(dataSource, CAP_PRINTERENABLED);
    const int32_t bottomAfter = modelGroup == 1 ? 3 : 5;
    const Mapping map[] = {{TWPR_IMPRINTERTOPBEFORE, TWPR_IMPRINTERTOPBEFORE, 2},
                           {TWPR_IMPRINTERTOPAFTER, TWPR_IMPRINTERTOPAFTER, 4},
                           {TWPR_IMPRINTERBOTTOMAFTER, TWPR_IMPRINTERBOTTOMAFTER, bottomAfter}};
    if (enabled.Offers(0)) Offer(0);
    // The printer position is read only where it counts: for the offers
    // while the imprinter can be on, and for the current value while it is.
    const bool offersOn = enabled.Offers(1), isOn = enabled.current == 1;
    if (!offersOn && !isOn) return;
    const GuiCapItems printer = ReadCapItems(dataSource, CAP_PRINTER);
    if (offersOn)
        for (double v : printer.items) Offer(EntryOf(map, 3, Trunc(v)));
    if (isOn) {
        const int32_t now = EntryOf(map, 3, Trunc(printer.current));
        if (now >= 0) current = now;
    }
}

void GuiImprinterDirection::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_ENDORSEDIRECT, 2, kMap);
}

void GuiImprinterFont::BuildValidList() {
    ResetValidList(5);
    const GuiCapItems font = ReadCapItems(dataSource, ICAP_EXT_ENDORSEFONT);
    const GuiCapItems bold = ReadCapItems(dataSource, ICAP_EXT_ENDORSEBOLDFONT);
    for (double b : bold.items) {
        if (b == 0 || b == 1) {
            if (font.Offers(0)) Offer(static_cast<int32_t>(b));
            if (font.Offers(1)) Offer(3 + static_cast<int32_t>(b));
        } else if (b == 2 && font.Offers(0)) {
            Offer(2);
        }
    }
    const int64_t f = Trunc(font.current), b = Trunc(bold.current);
    if (b == 2)
        current = 2;
    else if ((f == 0 || f == 1) && (b == 0 || b == 1))
        current = static_cast<int32_t>(f * 3 + b);
}

void GuiPageEdgeFillerColor::BuildValidList() {
    static constexpr Mapping kMap[] = {{2, 2, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_PAGEEDGEFILLERCOLOR, 2, kMap);
}

namespace {
constexpr const char* kDitherPatterns[] = {"Dither Pattern 0", "Dither Pattern 1", "Dither Pattern 2",
                                           "Dither Pattern 3"};
}

const char* GuiDitherPatternName(int32_t index) {
    return index >= 0 && index < 4 ? kDitherPatterns[index] : nullptr;
}

int32_t GuiDitherPatternIndex(const std::string& name) {
    for (int32_t i = 0; i < 4; ++i)
        if (name == kDitherPatterns[i]) return i;
    return 99;
}

void GuiHalftone::Build(uint32_t patterns, uint32_t custom, uint32_t diffusion) {
    ResetValidList(6);
    const GuiCapItems reduction = ReadCapItems(dataSource, ICAP_BITDEPTHREDUCTION);
    const GuiCapItems names = ReadCapItems(dataSource, ICAP_HALFTONES);
    for (const std::string& name : names.names) {
        const int32_t index = GuiDitherPatternIndex(name);
        if (index < 4) Offer(index);
    }
    if (reduction.Offers(custom)) Offer(4);
    if (reduction.Offers(diffusion)) Offer(5);
    const auto now = static_cast<uint32_t>(reduction.current);
    if (now == patterns) {
        // A pattern name outside the table shows the first pattern.
        const int32_t index = GuiDitherPatternIndex(names.currentName);
        current = index < 4 ? index : 0;
    } else {
        current = now == custom ? 4 : (now == diffusion ? 5 : 0);
    }
}

void GuiHalftone::BuildValidList() {
    Build(TWBR_HALFTONE, TWBR_CUSTHALFTONE, TWBR_DIFFUSION);
}

void GuiSee::BuildValidList() {
    Build(0x8101, 0x8102, 0x8103);
}

void GuiImageInverse::BuildValidList() {
    BuildOnOff(ICAP_EXT_IMAGEINVERSE);
}

namespace {
// The low 16 bits of a one-value item.
int32_t Low16(double v) {
    return static_cast<int32_t>(static_cast<uint32_t>(Trunc(v)) & 0xFFFF);
}
}  // namespace

void GuiPrePick::BuildValidList() {
    ResetValidList(2);
    offered[0] = offered[1] = true;
    const int32_t now = Low16(ReadCapItems(dataSource, CAP_EXT_PREPICK).current);
    if (now == 0 || now == 1) current = now;
}

void GuiPaperProtection::BuildValidList() {
    ResetValidList(3);
    offered[0] = offered[1] = true;
    offered[2] = twsourcegui::GetScannerFamily() == 4;
    const int32_t now = Low16(ReadCapItems(dataSource, CAP_EXT_PAPERPROTECTION).current);
    if (now >= 0 && now <= 2) current = now;
}

void GuiWhiteLevelFollow::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    BuildMapped(ICAP_EXT_WHITELEVELFOLLOW, 3, kMap);
}

void GuiSplitImage::BuildValidList() {
    ResetValidList(2);
    offered[0] = offered[1] = true;
    const int32_t now = Low16(ReadCapItems(dataSource, ICAP_EXT_SPLITIMAGE).current);
    if (now == 0 || now == 1) current = now;
    selectable[0] = Settable(ICAP_EXT_SPLITIMAGE, 0);
    selectable[1] = Settable(ICAP_EXT_SPLITIMAGE, 1);
}

void GuiBarcodeEnabled::BuildValidList() {
    BuildOnOff(ICAP_BARCODEDETECTIONENABLED);
}

void GuiBarcodeDirection::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 2}};
    BuildMapped(ICAP_BARCODESEARCHMODE, 3, kMap);
}

void GuiBarcodeRegionMode::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_BARCODEAREAMODE, 2, kMap);
}

void GuiPatchCodeEnabled::BuildValidList() {
    BuildOnOff(ICAP_PATCHCODEDETECTIONENABLED);
}

void GuiPatchCodeDirection::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 2}};
    BuildMapped(ICAP_PATCHCODESEARCHMODE, 3, kMap);
}

void GuiOverSkewDetection::BuildValidList() {
    BuildOnOff(CAP_EXT_ABNORMALSKEWCHECK_ENABLED);
}

GuiOnOffList::GuiOnOffList(CTWAINDS_Vondra* source, uint16_t cap, bool checkSelectable) : GuiValidListBase(source) {
    capId = cap;
    if (!checkSelectable) return;
    BuildValidList();
    for (int32_t v = 0; v < 2; ++v) selectable[v] = offered[v] && Settable(capId, v);
}

void GuiOnOffList::BuildValidList() {
    BuildOnOff(capId);
}

void GuiJobControlEnabled::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 4, 1}};
    BuildMapped(CAP_JOBCONTROL, 2, kMap);
    selectable[0] = Settable(CAP_JOBCONTROL, 0);
    bool any = false;
    for (int32_t v = 1; v <= 4 && !any; ++v) any = Settable(CAP_JOBCONTROL, v);
    selectable[1] = any;
}

void GuiJobControlOperation::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 1, 0}, {3, 3, 1}, {2, 2, 2}, {4, 4, 3}};
    BuildMapped(CAP_JOBCONTROL, 4, kMap);
    for (double v : ReadCapItems(dataSource, CAP_JOBCONTROL).items)
        SetSelectable(EntryOf(kMap, 4, Trunc(v)), Settable(CAP_JOBCONTROL, static_cast<int32_t>(v)));
}

void GuiJobControlMode::BuildValidList() {
    static constexpr Mapping kMap[] = {{1, 1, 0}, {2, 2, 1}};
    BuildMapped(CAP_EXT_JOBCONTROLMODE, 2, kMap);
}

void GuiScanMode::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    BuildMapped(ICAP_EXT_A032, 3, kMap);
    for (double v : ReadCapItems(dataSource, ICAP_EXT_A032).items)
        SetSelectable(EntryOf(kMap, 3, Trunc(v)), Settable(ICAP_EXT_A032, static_cast<int32_t>(v)));
}

void GuiEndorserEnabled::BuildValidList() {
    BuildOnOff(ICAP_EXT_DIGITALENDORSERENABLED);
}

void GuiEndorserSynchronization::BuildValidList() {
    BuildOnOff(ICAP_EXT_ENDORSERSYNCHRONIZATION);
}

void GuiToneAdjustment::BuildValidList() {
    ResetValidList(7);
    const GuiCapItems preset = ReadCapItems(dataSource, ICAP_EXT_PRESET);
    for (double v : preset.items)
        if (v >= 0 && v <= 5) Offer(static_cast<int32_t>(v) + 1);
    bool autoOn = false;
    if (IsCapSupported(dataSource, ICAP_AUTOBRIGHT)) {
        const GuiCapItems bright = ReadCapItems(dataSource, ICAP_AUTOBRIGHT);
        if (bright.Offers(1)) Offer(0);
        autoOn = bright.current == 1;
    }
    if (autoOn)
        current = 0;
    else if (preset.current >= 0 && preset.current <= 5)
        current = static_cast<int32_t>(preset.current) + 1;
}

GuiOneValueList::GuiOneValueList(CTWAINDS_Vondra* source, uint16_t cap) : GuiValidListBase(source) {
    capId = cap;
}

void GuiOneValueList::BuildValidList() {
    ResetValidList(3);
    const auto bits = static_cast<uint32_t>(Trunc(ReadCapItems(dataSource, capId).current));
    for (int32_t bit = 0; bit < 3; ++bit)
        if (bits & (1u << bit)) Offer(bit);
    current = static_cast<int32_t>(bits);
}

void GuiConfigChoice::BuildValidList() {
    static constexpr Mapping kMap[] = {{0, 0, 0}, {1, 1, 1}};
    BuildMapped(ICAP_EXT_JPEGCOMPRESSIONFORMAT, 2, kMap);
}
