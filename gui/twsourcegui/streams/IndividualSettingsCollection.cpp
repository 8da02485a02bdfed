/*
 * Takes the snapshot by steering the source: it selects a side, then each stream of that side,
 * reads the image mode while that stream is addressed, and finally selects what was selected
 * before. Reset starts the pass, CollectSide branches on the multi-image mode and CollectStreams
 * handles the numbered streams. The label functions at the end work on the stored codes alone and
 * never touch the source.
 */
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstring>

IndividualImageModeArray::IndividualImageModeArray() : multiMode{}, imageMode{} {}

IndividualSettingsArray::IndividualSettingsArray() : flags{} {}

IndividualSettingsCollection::IndividualSettingsCollection(GuiBase* owner) : state(owner) {}

CTWAINDS_Vondra* IndividualSettingsCollection::GetDS() {
    return state.owner->GetDS();
}

void IndividualSettingsCollection::Clear() {
    std::memset(multiMode, 0, sizeof multiMode);
    std::memset(imageMode, 0, sizeof imageMode);
    std::memset(flags, 0, sizeof flags);
}

// Either side is enough. A flag number outside 0-3 counts as unused instead of reading past the
// array.
bool IndividualSettingsCollection::IsModeUsed(int32_t flag) const {
    if (flag < 0 || flag > 3) return false;
    return flags[0][flag] || flags[1][flag];
}

// Clearing first matters because collecting only fills in what it finds: a side that is not
// visited must read as mode 0, labelled "Unknown", and not keep older codes. With separate
// settings row 0 is read under camera side 1 and row 1 under side 2.
void IndividualSettingsCollection::Reset() {
    Clear();
    if (state.IsIndividualSetting()) {
        const uint32_t side = state.GetCameraSide();
        state.SetCameraSide(1);
        CollectSide(0);
        state.SetCameraSide(2);
        CollectSide(1);
        state.SetCameraSide(side);
    } else {
        CollectSide(state.IsFrontSideEdited() ? 0 : 1);
    }
}

int32_t IndividualSettingsCollection::BlackAndWhiteCode() {
    GuiBinarization list(state.dataSource);
    list.BuildValidList();
    // List entries 0-5 become codes 1-6. A larger index gives 0, and so does -1 through the
    // addition, so the result never runs into 7 (grey).
    return list.GetCurrentIndex() > 5 ? 0 : list.GetCurrentIndex() + 1;
}

// The flag is only ever raised, so one colour stream with sRGB marks the whole side. Call it while
// that stream is selected.
void IndividualSettingsCollection::CheckSRGB(int32_t side) {
    GuiOnOffList srgb(state.dataSource, ICAP_EXT_SRGB);
    if (srgb.GetCurrentIndex() == 1) flags[side][3] = true;
}

// Records the streams 1..streams of a multi-image side (modes 3 and 4): the
// selected stream first, then the others in ascending order.
void IndividualSettingsCollection::CollectStreams(int32_t side, int32_t streams) {
    const int32_t selected = state.GetStreamKind();
    // Without a known selected stream there would be nothing to switch back to, so the slots stay
    // 0.
    if (selected == 0) return;
    const auto record = [&](int32_t stream) {
        int32_t code = 0;
        switch (state.GetImageMode3()) {
        case 1: code = BlackAndWhiteCode(); break;
        case 2: code = 7; break;
        case 3:
            CheckSRGB(side);
            code = 8;
            break;
        case 4: code = 9; break;
        default: break;
        }
        // GetStreamKind returns at most 3 and the loop stays within the stream count, so the slot
        // is 0-2.
        imageMode[side][stream - 1] = code;
    };
    // Read before any switching, as the source is already on this stream. With stream 2 of 3
    // selected the order is 2, 1, 3, then back to 2.
    record(selected);
    for (int32_t stream = 1; stream <= streams; ++stream) {
        if (stream == selected) continue;
        state.SetStreamKind(stream);
        record(stream);
    }
    state.SetStreamKind(selected);
}

void IndividualSettingsCollection::CollectSide(int32_t side) {
    multiMode[side] = state.GetMultiImageMode();
    switch (multiMode[side]) {
    case 1:
        switch (state.GetImageMode()) {
        case 1: imageMode[side][0] = BlackAndWhiteCode(); break;
        case 2: imageMode[side][0] = 7; break;
        case 3:
            CheckSRGB(side);
            imageMode[side][0] = 8;
            break;
        default: break;
        }
        break;
    case 2: {
        flags[side][0] = true;
        // Remembered before the loop below moves the automatic colour stream.
        const int32_t remembered = state.GetImageMode2();
        const int32_t combination = state.GetAutoColorNonColorMode();
        // Which of black and white, grey and colour the combination produces.
        static constexpr bool kImages[5][3] = {
            {false, false, false}, {true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}};
        for (int32_t image = 0; image < 3; ++image) {
            // Combination 0 has an empty row, so nothing is selected or recorded. Combination 2
            // skips black and white: slot 0 stays 0 while slots 1 and 2 become 7 and 8.
            if (!kImages[combination][image]) continue;
            // The method and sRGB are read for the stream selected here, so this has to precede
            // both reads.
            state.SetAutoColorStream(image + 1);
            if (image == 0) imageMode[side][0] = BlackAndWhiteCode();
            if (image == 1) imageMode[side][1] = 7;
            if (image == 2) {
                CheckSRGB(side);
                imageMode[side][2] = 8;
            }
        }
        if (remembered != 0) state.SetAutoColorStream(remembered);
        break;
    }
    case 3:
        flags[side][1] = true;
        CollectStreams(side, 3);
        break;
    case 4:
        flags[side][2] = true;
        CollectStreams(side, 2);
        break;
    default: break;
    }
}

QString GetImageModeLabel(int32_t code) {
    // Built on first use, with "Binary" and the method words translated then.
    static const QStringList kLabels = [] {
        const QString binary = QCoreApplication::translate("IndividualSettingsCollection", "Binary") + " ";
        return QStringList{
            "Unknown",
            binary + QCoreApplication::translate("IndividualSettingsCollection", "Dynamic Threshold"),
            binary + QCoreApplication::translate("IndividualSettingsCollection", "Static Threshold"),
            binary + QCoreApplication::translate("IndividualSettingsCollection", "Advanced TVQ"),
            binary + QCoreApplication::translate("IndividualSettingsCollection", "STVQ"),
            binary + QCoreApplication::translate("IndividualSettingsCollection", "Halftone"),
            binary + QCoreApplication::translate("IndividualSettingsCollection", "SEE"),
            QCoreApplication::translate("IndividualSettingsCollection", "Grayscale"),
            QCoreApplication::translate("IndividualSettingsCollection", "Color"),
        };
    }();
    // The list has nine entries, 0-8, so code 9 of an unused stream falls outside it and becomes
    // "Unknown", as negative codes do.
    return code >= 0 && code < kLabels.size() ? kLabels[code] : kLabels[0];
}

// The multi-image mode decides which argument counts: mode 1 ignores both, mode 2 uses the slot,
// modes 3 and 4 use the stream. An argument out of range gives code 0 instead of an access outside
// the table.
QString GetImageModeLabel(const IndividualSettingsCollection& collection, int32_t side, int32_t stream,
                          int32_t slot) {
    if (side < 0 || side > 1) return GetImageModeLabel(0);
    int32_t code = 0;
    switch (collection.multiMode[side]) {
    case 1: code = collection.imageMode[side][0]; break;
    case 2: code = slot >= 0 && slot <= 2 ? collection.imageMode[side][slot] : 0; break;
    case 3:
    case 4: code = stream >= 1 && stream <= 3 ? collection.imageMode[side][stream - 1] : 0; break;
    default: break;
    }
    return GetImageModeLabel(code);
}

QString FormatPreviewImageInfo(const IndividualSettingsCollection* imageModeTable, bool backSide, int32_t streamNumber,
                               int32_t pixelType) {
    if (!imageModeTable) return GetImageModeLabel(0);
    // The pixel type serves as the slot, so -1 for no page reads "Unknown" in mode 2.
    return GetImageModeLabel(*imageModeTable, backSide ? 1 : 0, streamNumber, pixelType);
}
