// The filter page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncFilterDlg.h"

#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/FilterPlugins.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Copies a text of at most `limit` characters into a field (always ended).
template <size_t N>
void CopyText(char (&field)[N], const char* text, size_t limit) {
    // Zeroing the whole field first ends the text and clears leftovers of a longer earlier one.
    // The copy stops at N - 1, so the last byte stays zero: a 20-character text with limit 15
    // leaves 15 characters in a 16-byte field. The source must itself be terminated, since its
    // length is taken with strlen.
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min({std::strlen(text), limit, N - 1}));
}

// The largest offsets the digital endorser may take: the scan window of the
// working record (1/1200 inch).
struct OffsetLimits {
    long x, y;
};
OffsetLimits Limits() {
    // The window's width bounds the X offset and its length the Y offset.
    ReadParamRecord window{};
    ComputeScanWindow(&window, kReadParamsImage);
    return {static_cast<long>(window.Width), static_cast<long>(window.Length)};
}

WORD ResolutionOf(bool vertical) {
    const WORD r = vertical ? WorkingParam.YResolution : WorkingParam.XResolution;
    // A resolution of 0 becomes 1, because the pixel conversions divide by it.
    return r ? r : 1;
}

// The sync setting is exchanged only in output mode 0 and without split image; otherwise the
// plug-in is given 0 and the stored setting stays as it is.
bool SyncAllowed() { return GetImageOutputMode() == 0 && !IsSplitImageAvailable(0); }

}  // namespace

namespace {

// The page-edge texts of a record in the kind-1 block's order.
template <typename Record>
auto PageEdgeTexts(Record& r) {
    // The array holds pointers to the record's own fields, not copies, so StoreKindOneBlock can
    // write through it.
    return std::array{r.PageEdgeTop, r.PageEdgeBottom, r.PageEdgeRight, r.PageEdgeLeft};
}

}  // namespace

FilterParamBlock1 KindOneBlockOf(const ImageSlotParamEx& record) {
    FilterParamBlock1 block{};
    const auto texts = PageEdgeTexts(record);
    // A text of the full 15 characters fills its slot and has no terminator in the block; shorter
    // ones are padded by the zeroed block.
    for (size_t i = 0; i < texts.size(); ++i)
        std::memcpy(block.text[i], texts[i], strnlen(texts[i], sizeof block.text[i]));
    block.value1 = record.PageEdgeColor;
    block.value2 = record.PageEdgeUnit;
    return block;
}

void StoreKindOneBlock(const FilterParamBlock1& block, ImageSlotParamEx& record) {
    const auto texts = PageEdgeTexts(record);
    for (size_t i = 0; i < texts.size(); ++i) {
        // The size of PageEdgeTop serves for all four fields, so they must stay equally long.
        // Clearing removes the tail of a longer old text.
        std::memset(texts[i], 0, sizeof record.PageEdgeTop);
        // The read is bounded because a 15-character block text carries no terminator.
        std::memcpy(texts[i], block.text[i], strnlen(block.text[i], sizeof block.text[i]));
    }
    record.PageEdgeColor = block.value1;
    record.PageEdgeUnit = block.value2;
}

// Text that is no number counts as 0. Adding 0.555 before truncating rounds roughly to nearest:
// "10.0" millimetres is 472.44, plus 0.555 gives 472.995 and so 472, while "1" inch gives 1200.
long FilterTextToUnits(const char* text, int unit, WORD resolution) {
    const double v = std::atof(text);
    double units = unit == 0 ? v / 25.4 * 1200 : unit == 1 ? v * 1200 : v / (resolution ? resolution : 1) * 1200;
    return static_cast<long>(std::trunc(units + 0.555));
}

// Goes through inches: 12000 units are 10 inches, written as "254.000" in millimetres, "10.000" in
// inches and "3000.000" in pixels at 300 dpi.
void FilterUnitsToText(long value, int unit, WORD resolution, char* out, size_t size) {
    double v = value / 1200.0;
    if (unit == 0) v *= 25.4;
    else if (unit != 1) v *= resolution;
    std::snprintf(out, size, "%.3f", v);
}

void CFuncFilterDlg::BuildControls(QWidget& page) {
    auto* grid = new QGridLayout(&page);
    auto* list = new QListWidget(&page);
    list->setObjectName(CtlName(kCtlFilterList));
    grid->addWidget(list, 0, 0, 5, 1);
    // Buttons passed with `shown` false exist but are hidden and disabled, so only Property can be
    // used.
    auto button = [&](int id, const char* text, int row, bool shown) {
        auto* b = MakePushButton(&page, id, text);
        b->setVisible(shown);
        b->setEnabled(shown);
        grid->addWidget(b, row, 1);
        return b;
    };
    QPushButton* property = button(kCtlFilterProperty, "&Property", 0, true);
    button(kCtlFilterUp, "&Up", 1, false);
    button(kCtlFilterDown, "&Down", 2, false);
    button(kCtlFilterInstall, "&Install", 3, false);
    button(kCtlFilterUninstall, "U&ninstall", 4, false);
    QObject::connect(property, &QPushButton::clicked, &page, [this] { OnProperty(); });
}

BOOL CFuncFilterDlg::OnInitDialog() {
    // Loading comes first, since the list is built from the loaded records.
    LoadFilterPlugins(FilterPluginFolder());
    auto* list = Ctl<QListWidget>(kCtlFilterList);
    list->clear();
    const std::vector<FilterPluginRecord>& plugins = FilterPlugins();
    for (size_t i = 0; i < plugins.size(); ++i) {
        std::string name = plat::BaseName(plugins[i].path);
        // Only the last extension is dropped, so "a.b.dll" shows as "a.b"; a name without a dot
        // stays whole.
        name = name.substr(0, name.rfind('.'));
        auto* item = new QListWidgetItem(QString::fromStdString(name), list);
        // The record's index travels with the item; OnProperty uses it to find the plug-in again.
        item->setData(Qt::UserRole, static_cast<uint>(i));
        // Without the user-checkable flag the check mark only shows whether the plug-in is active;
        // a click can't change it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(plugins[i].active ? Qt::Checked : Qt::Unchecked);
    }
    return plat::TRUE;
}

void CFuncFilterDlg::OnProperty() {
    auto* list = Ctl<QListWidget>(kCtlFilterList);
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) return;
    const size_t index = item->data(Qt::UserRole).toUInt();
    if (index >= FilterPlugins().size()) return;
    // The record is copied, so the calls below don't depend on the plug-in list while the property
    // dialog is open.
    const FilterPluginRecord plugin = FilterPlugins()[index];
    const OffsetLimits limits = Limits();
    const WORD xRes = ResolutionOf(false), yRes = ResolutionOf(true);
    // Parameters are exchanged only if the plug-in has both functions; with one missing, its
    // dialog opens alone.
    const bool exchange = plugin.rztvd_SetParameter && plugin.rztvd_GetParameter;
    const ImageSlotParamEx& x = WorkingParamEx;
    // Offsets past the window are handed over as the window's edge.
    auto clamp = [&](FilterParamBlock2& b) {
        // Counts the corrected offsets, 0 to 2, which later decides whether the dialog reopens and
        // how many messages appear.
        int exceeded = 0;
        const int unit = b.unit;
        if (FilterTextToUnits(b.offsetY, unit, yRes) > limits.y) {
            FilterUnitsToText(limits.y, unit, yRes, b.offsetY, sizeof b.offsetY);
            ++exceeded;
        }
        if (FilterTextToUnits(b.offsetX, unit, xRes) > limits.x) {
            FilterUnitsToText(limits.x, unit, xRes, b.offsetX, sizeof b.offsetX);
            ++exceeded;
        }
        return exceeded;
    };
    if (exchange) {
        if (plugin.kind == 1) {
            FilterParamBlock1 block = KindOneBlockOf(x);
            plugin.rztvd_SetParameter(1, &block);
        } else if (plugin.kind == 2) {
            FilterParamBlock2 block{};
            CopyText(block.offsetX, x.DEndoX, sizeof block.offsetX - 1);
            CopyText(block.offsetY, x.DEndoY, sizeof block.offsetY - 1);
            block.counter = x.DEndoCount;
            block.step = x.DEndoStep;
            block.countDown = x.DEndoMode;
            CopyText(block.templ, x.DEndoString, sizeof block.templ - 1);
            block.unit = x.DEndoUnit;
            block.imprinter = static_cast<uint16_t>(imprinterChoice_);
            block.sync = SyncAllowed() ? ModuleSettings().EndorseSync : 0;
            // The count is ignored here, so stored offsets past the window are corrected without a
            // message.
            clamp(block);
            plugin.rztvd_SetParameter(2, &block);
        }
    }
    // Repeats only for kind 2, until the returned offsets need no correction; the other cases
    // leave in the first pass.
    for (;;) {
        if (plugin.rztvd_Properties) plugin.rztvd_Properties(window_);
        if (!exchange) return;
        if (plugin.kind == 1) {
            FilterParamBlock1 block{};
            plugin.rztvd_GetParameter(1, &block);
            ForThreeExtensions([&](ImageSlotParamEx& e) { StoreKindOneBlock(block, e); });
            return;
        }
        if (plugin.kind != 2) return;
        FilterParamBlock2 block{};
        plugin.rztvd_GetParameter(2, &block);
        // The plug-in may fill the arrays completely, while atof and strlen below need a
        // terminator.
        block.offsetX[sizeof block.offsetX - 1] = block.offsetY[sizeof block.offsetY - 1] = '\0';
        block.templ[sizeof block.templ - 1] = '\0';
        ForThreeExtensions([&](ImageSlotParamEx& e) {
            CopyText(e.DEndoX, block.offsetX, 16);
            CopyText(e.DEndoY, block.offsetY, 16);
            e.DEndoCount = block.counter;
            e.DEndoStep = block.step;
            e.DEndoMode = block.countDown;
            CopyText(e.DEndoString, block.templ, 83);
            e.DEndoUnit = block.unit;
        });
        // When sync isn't allowed the plug-in was handed 0, and storing its answer would overwrite
        // the user's setting.
        if (SyncAllowed()) ModuleSettings().EndorseSync = block.sync;
        const int exceeded = clamp(block);
        if (exceeded == 0) return;
        // The corrected offsets are stored, reported (once per limit) and
        // handed back; the property dialog opens again.
        ForThreeExtensions([&](ImageSlotParamEx& e) {
            CopyText(e.DEndoX, block.offsetX, 16);
            CopyText(e.DEndoY, block.offsetY, 16);
        });
        for (int i = 0; i < exceeded; ++i) ShowMessageWithLimits(4002, window_);
        // The block still holds the counter, template and unit just returned, so only the offsets
        // differ when the dialog reopens.
        plugin.rztvd_SetParameter(2, &block);
    }
}
