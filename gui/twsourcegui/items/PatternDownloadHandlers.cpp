/*
 * Handles the choices that need a file or a set of colours before they can take effect. Each Apply
 * first runs its dialog step when the choice calls for one, and writes the choice only if that
 * step returned true, so a cancelled dialog leaves the choice unchanged. Pattern files go through
 * one shared chooser, while custom colours are unpacked from a byte array, edited by a function in
 * luttool.dll and packed again. While either dialog is open, a scoped mark on the owning GuiBase
 * is set.
 */
#include "gui/twsourcegui/items/PatternDownloadHandlers.h"

#include "companions/luttool/LutToolApi.h"
#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <vector>

using namespace twsource;

namespace {

// The tone and halftone choices use the same number for the entry that asks for a file.
constexpr int32_t kDownloadChoice = 4;
constexpr char kContext[] = "QtUiCommonId";

// Holds operation-panel events back while a modal dialog runs.
class MessageBoxMark {
public:
    explicit MessageBoxMark(GuiBase* owner) : m_Owner(owner) { m_Owner->SetMessageBoxOpen(true); }
    // Clearing in the destructor also covers an exception thrown while the dialog is open.
    ~MessageBoxMark() { m_Owner->SetMessageBoxOpen(false); }
    // A copy would clear the flag when it ended, while the first mark's dialog could still be
    // open.
    MessageBoxMark(const MessageBoxMark&) = delete;
    MessageBoxMark& operator=(const MessageBoxMark&) = delete;

private:
    GuiBase* m_Owner;
};

// Asks for a pattern file for the file capability and writes its name:
// false when the user cancelled or no dialog serves the source type.
bool ChoosePatternFile(GuiBase* owner, uint16_t fileCap, const char* title, const char* twainFilter,
                       const char* isisFilter) {
    // Read before the dialog opens, because the current name decides where it starts.
    const std::string current = ReadCapItems(owner->GetDS(), fileCap).currentName;
    QString name;
    {
        // The inner scope lowers the flag before the chosen name is written.
        MessageBoxMark mark(owner);
        const int32_t dsType = owner->GetDsType();
        // Type 0 gets the first filter and type 1 the second. Any other type opens no dialog, so
        // the name stays empty and the caller sees the same false as after a cancel.
        if (dsType == 0 || dsType == 1) {
            name = QFileDialog::getOpenFileName(nullptr, QCoreApplication::translate(kContext, title),
                                                PatternFileStartLocation(current),
                                                QCoreApplication::translate(kContext, dsType == 0 ? twainFilter : isisFilter));
        }
    }
    if (name.isEmpty()) return false;
    // Local 8-bit matches how PatternFileStartLocation decodes the name the next time.
    owner->SetCapString255(fileCap, name.toLocal8Bit().constData());
    return true;
}

bool ChooseDitherFile(GuiBase* owner) {
    return ChoosePatternFile(owner, ICAP_EXT_CUSTHALFTONEFILE, "Download Dither Pattern Selection",
                             "Pattern File (*.dth);;All Files (*.*)", "Pattern File (*.dth *.pxh);;All Files (*.*)");
}

// The byte groups of the custom colour array (bytes 1-18, six per colour)
// and the dialog's colour records.
constexpr int kGroupBytes = 6;

// A group holds dropout, red, green, blue, priority black and sensitivity in that order. Group 0
// starts at byte 1 of the array, group 1 at byte 7 and group 2 at byte 13.
void GroupToRecord(const uint8_t* g, LUT_PARAM* p) {
    p->red = g[1];
    p->blue = g[3];
    p->green = g[2];
    p->priorityBlack = g[4];
    p->sensitivity = g[5];
    p->dropout = g[0];
}

// Must stay the exact inverse of GroupToRecord, or colours would change places on each edit. Only
// the low eight bits of dropout fit in the array, so 0x101 would be stored as 1.
void RecordToGroup(const LUT_PARAM& p, uint8_t* g) {
    g[1] = p.red;
    g[3] = p.blue;
    g[2] = p.green;
    g[4] = p.priorityBlack;
    g[5] = p.sensitivity;
    g[0] = static_cast<uint8_t>(p.dropout & 0xFF);
}

// luttool, loaded from the folder of the family's common library, freed
// on every way out.
class LutToolLibrary {
public:
    // Failure is not reported here: a missing folder, DLL or export leaves the function pointer
    // null, which the caller has to test.
    LutToolLibrary() {
        std::string folder;
        if (!twsourcegui::common::InstallFolder(&folder)) return;
        // With a full path, this flag starts the search for the DLL's own dependencies in the
        // DLL's folder.
        m_Module = plat::LoadLibraryExA(plat::JoinPath(folder, "luttool.dll").c_str(), nullptr,
                                        plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (m_Module) m_Execute = reinterpret_cast<QeletExecuteExFn>(plat::GetProcAddress(m_Module, kQeletExecuteEx));
    }
    // The pointer from Execute is dead after this, so the object must outlive every call through
    // it.
    ~LutToolLibrary() {
        if (m_Module) plat::FreeLibrary(m_Module);
    }
    // Two copies would free the same module twice.
    LutToolLibrary(const LutToolLibrary&) = delete;
    LutToolLibrary& operator=(const LutToolLibrary&) = delete;
    QeletExecuteExFn Execute() const { return m_Execute; }

private:
    plat::HMODULE m_Module = nullptr;
    QeletExecuteExFn m_Execute = nullptr;
};

}  // namespace

QString PatternFileStartLocation(const std::string& current) {
    if (!current.empty()) {
        const QString name = QString::fromLocal8Bit(current.c_str());
        const QString folder = QFileInfo(name).path();
        // A bare file name such as a.dth has the path "." and so falls through to the documents
        // folder. Only the folder is checked; the file itself may be gone.
        if (!folder.isEmpty() && folder != QStringLiteral(".") && QDir(folder).exists()) return name;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QStringLiteral(".") : documents;
}

// ---- tone ----

void QtUiCommonIdToneAdjustment::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    if (value->value == kDownloadChoice &&
        !ChoosePatternFile(m_Owner, ICAP_EXT_CUSTGAMMAFILE, "Gamma pattern File Selection",
                           "Pattern File (*.gma);;All Files (*.*)", "Pattern File (*.gma *.pxg);;All Files (*.*)"))
        return;
    // Reached for the other presets without a dialog, and for the file preset only once the file
    // name is written.
    ApplyDirect(*value);
}

// ---- halftone and SEE ----

void QtUiCommonIdHalftone::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    if (value->value == kDownloadChoice && !ChooseDitherFile(m_Owner)) return;
    // A virtual call, so QtUiCommonIdSEE reuses the file step above and changes only the final
    // write.
    WriteChoice(value->value);
}

void QtUiCommonIdHalftone::WriteChoice(int32_t choice) {
    m_Owner->SetHalftone(choice);
}

void QtUiCommonIdSEE::WriteChoice(int32_t choice) {
    m_Owner->SetSeeHalftone(choice);
}

// Builds a GuiSee list in place of the GuiHalftone list that the base class is declared with.
void QtUiCommonIdSEE::Refresh(QtUiCommonIdItem*) {
    GuiSee list(m_Owner->GetDS());
    list.BuildValidList();
    ShowButtons(list);
}

// ---- dropout colours ----

void QtUiCommonIdDropoutColorMode::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    // Capability 0 marks a choice without editable colours, which skips the dialog.
    if (value->capability != 0 && !EditCustomColours(value->capability)) return;
    m_Owner->SetDropoutColor(value->value);
}

bool QtUiCommonIdDropoutColorMode::EditCustomColours(uint16_t cap) {
    try {
        GuiCapByteArray array(m_Owner->GetDS(), cap);
        array.Read();
        const int32_t count = array.GetCount();
        if (count < 0) return false;
        // One byte more than the count, so the buffer is never empty, even for an array of no
        // bytes.
        std::vector<uint8_t> bytes(static_cast<size_t>(count) + 1, 0);
        array.CopyTo(bytes.data(), count + 1);
        // The three groups that the array holds in full; the rest of the
        // array is written back as it was.
        const int groups = std::min(kLutColours, std::max(0, (count - 1) / kGroupBytes));
        LutBlock block;
        // Colours without a full group in the array reach the dialog as zeros, since the record
        // announces kLutColours of them in any case.
        std::memset(block.params, 0, sizeof block.params);
        // Byte 0 belongs to no group, hence the count less one: 19 bytes give 18 / 6 = 3 groups,
        // but 18 bytes give 17 / 6 = 2, because the third group would need byte 18.
        for (int i = 0; i < groups; ++i) GroupToRecord(&bytes[1 + kGroupBytes * i], &block.params[i]);

        LutToolLibrary library;
        // Returning false also keeps Apply from writing the dropout choice.
        if (!library.Execute()) return false;
        LutCallRecord record{};
        record.size = kLutCallRecordSize;
        record.showDialog = 1;
        record.colourCount = kLutColours;
        // Points at the local record, which therefore has to live until the call returns.
        const LutCallHeader header{1, &record};
        int result = 0;
        {
            MessageBoxMark mark(m_Owner);
            result = library.Execute()(&header, 0, &block);
        }
        // Both accepted results write the colours back; any other leaves the array untouched.
        if (result != kLutResultDone && result != kLutResultChanged) return false;
        // Byte 0 and whatever follows the last full group keep the values read earlier.
        for (int i = 0; i < groups; ++i) RecordToGroup(block.params[i], &bytes[1 + kGroupBytes * i]);
        // Writes the original count, without the extra buffer byte.
        m_Owner->SetCapByteArray(cap, bytes.data(), count);
        return true;
    } catch (const CapException&) {
        // A CapException in the block above counts as a failed edit; the library has already been
        // freed by unwinding if it was loaded.
        return false;
    }
}
