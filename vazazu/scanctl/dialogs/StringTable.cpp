// scanctl's string table (its own resources): the caption, the protocol
// fault texts, the condition texts and the messages its services show; the
// texts of the language resource library in their place when one is loaded;
// and the cache of short interface texts that the dialogs use again and
// again.
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/DialogStringTables.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/module/Module.h"

#include <map>
#include <string>

namespace {

constexpr DsStringRow kStringTableStrings[] = {
    {4, "Korvane"},
    {5, "Korvane Scanner"},
    {6, "Drevin IP"},
    {16, "A general fault of the DAT_IDENTITY response. (Internally)"},
    {17, "A general fault of the DAT_USERINTERFACE response. (Internally)"},
    {19, "A general fault of the MSG_ENABLEDS response. (Internally)"},
    {20, "A general fault of the MSG_DISABLEDS response. (Internally)"},
    {21, "A general fault of the MSG_OPENDS response. (Internally)"},
    {22, "A general fault of the MSG_CLOSEDS response. (Internally)"},
    {33, "A general fault of the DAT_STATUS response. (Internally)"},
    {39, "A general fault of the DAT_XFERGROUP response. (Internally)"},
    {50, "A general fault of the DAT_IMAGEMEMXFER response. (Internally)"},
    {94, "A general fault of the DAT_DEVICEEVENT response. (Internally)"},
    {120, "An undefined error occurred."},
    {121, "Not enough memory to continue."},
    {122, "The data source cannot be found."},
    {123, "There has been a sharing violation. Twain source may be in use. "},
    {124, "An operation error occurred."},
    {125, "An Invalid function is specified."},
    {126, "Unpermitted combination of MSG DG DAT."},
    {127, "An invalid value is specified."},
    {128, "An invalid procedure of DG DAT MSG is specified."},
    {395, "Display the warning again on the following day"},
    {1335, "Imprinter counter value for next scan"},
    {4001, "The input value is outside the range."},
    {4002, "Input value is not acceptable."},
    {4003, "The initial value contains an invalid value. \nThe standard value is set."},
    // No text is given for this message; this build's own wording.
    {4009, "Cannot specify Grayscale with Custom resolution."},
    {4010, "Dither pattern file not found."},
    {4012, "The support library of the selected scanner could not be loaded."},
    {4022, "Scanner DLL version is incorrect.\nAn unexpected error may occur."},
    {4039, "Cannot specify Color with Custom resolution."},
    {4057, "Request to stop the scanning from Application called. Some paper remain in ADF. \nPlease remove the "
           "paper in the ADF and set again."},
    {4059, "Communication failed.\nMake sure that the power is on, the cable is firmly connected, and the scanner "
           "is not used by another application.\nNote that some scanners may turn off automatically.\nIn case the "
           "scanner is turned off, turn the power back on and then try again.\n"},
    {4060, "You should not power off the scanner or remove the scanner interfacecable, during operating or "
           "scanning.\nRemoving scanners during scanning can cause unexpected problems.\nPlease re-start your PC, "
           "before other operation."},
    {4419, "Please install mini port driver of this scanner."},
    {4420, "Selected scanner is used by other application. \nPlease close other application and/or 'Scanner and "
           "Camera' in Control Panel."},
    {4511, "[Double-page spread] or [Clipping] may not be supported by the application you are using."},
    {6200, "Drevin IP"},
    {6209, "Return to initial value setting."},
    // The display names of the models (the model-name table below).
    {7700, "SIMSCAN DX100"},
    {7701, "SIMSCAN DX110"},
    {7702, "SIMSCAN DX200"},
    {7703, "SIMSCAN DX210"},
    {7704, "SIMSCAN DV100"},
    {7716, "SIMSCAN RK100"},
    {7719, "SIMSCAN VM100"},
    {7720, "SIMSCAN PN100"},
    {7722, "SIMSCAN GT100"},
    {7723, "SIMSCAN HK100"},
    {7727, "SIMSCAN JV100"},
    {7765, "ZIMRA-SM"},
};

// The model-name table: {model index, two words not used here, string id of
// the model's display name}, ended by the model index -1 (0xFFFF). This
// build knows the models of its model table.
struct ModelNameRow {
    uint16_t modelIndex;
    uint16_t unused[2];
    uint16_t stringId;
};
static_assert(sizeof(ModelNameRow) == 8);
constexpr ModelNameRow kModelNameTable[] = {
    {0, {0, 0}, 7700},  {1, {0, 0}, 7701},  {2, {0, 0}, 7702},  {3, {0, 0}, 7703},
    {4, {0, 0}, 7704},  {16, {0, 0}, 7716}, {19, {0, 0}, 7719}, {20, {0, 0}, 7720},
    {22, {0, 0}, 7722}, {23, {0, 0}, 7723}, {27, {0, 0}, 7727},
    {65, {0, 0}, 7765}, {0xFFFF, {0, 0}, 0},
};

// The string cache: the short texts of ids 118 to 7421 of the table, loaded
// by SwitchResourceLanguage and freed by RestoreResourceModule.
constexpr uint32_t kCacheFirst = 118;
constexpr uint32_t kCacheLast = 7421;
std::map<uint32_t, std::string>& Cache() {
    static std::map<uint32_t, std::string> cache;
    return cache;
}

// A text of the language resource library: the library exports
// "KvrtwLoadString" (string id, buffer, size -> the text's length), which
// writes the text in UTF-8; a length of 0 says the library has no such text.
using LanguageLoadString = int (*)(unsigned id, char* buffer, int size);

bool LanguageText(uint32_t id, std::string* text) {
    if (LanguageLibrary == nullptr) return false;
    const auto load = reinterpret_cast<LanguageLoadString>(plat::GetProcAddress(LanguageLibrary, "KvrtwLoadString"));
    if (load == nullptr) return false;
    char buffer[4096];
    const int n = load(id, buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return false;
    text->assign(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace

std::string LoadDsString(uint32_t id) {
    // The language resource library's text when one is loaded; the module's
    // own tables otherwise, and for a text that library lacks (a library
    // that translates only some texts leaves no message empty).
    std::string text;
    if (LanguageText(id, &text)) return text;
    // The module's own table first, then the dialogs' tables.
    const DsStringTable tables[] = {MakeDsStringTable(kStringTableStrings), kImageDialogStringTable, kFunctionDialogStringTable};
    for (const DsStringTable& table : tables)
        if (const char* own = table.Find(id)) return own;
    return {};
}

int SwitchResourceLanguage() {
    for (const DsStringRow& row : kStringTableStrings)
        if (row.id >= kCacheFirst && row.id <= kCacheLast) Cache()[row.id] = LoadDsString(row.id);
    return 1;
}

int RestoreResourceModule() {
    Cache().clear();
    return 1;
}

std::string GetCachedString(uint32_t id) {
    const auto it = Cache().find(id);
    return it == Cache().end() ? std::string() : it->second;
}

const std::string& LoadStringForId(uint16_t modelIndex) {
    static std::string name;  // the last name loaded
    for (const ModelNameRow* row = kModelNameTable; row->modelIndex != 0xFFFF; ++row)
        if (row->modelIndex == modelIndex) return name = LoadDsString(row->stringId);
    return name;
}
