/*
 * Holds the paths of the GUI's INI files and the table of keys and defaults as state shared by the
 * whole process. InitGuiSettingsPaths records the personality, makes the all-users folder, fills
 * the paths and adjusts one default. It has to run before a settings object is made, because such
 * an object takes its path at construction and does not follow later changes. Reads and writes
 * then go by id: the id selects a table entry, and the entry gives the key and the value to use
 * when the file holds none.
 */
#include "gui/twsourcegui/helpers/GuiSettings.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/helpers/TranslatorFile.h"

#include "platform/base/Security.h"

#include <QColor>
#include <QPoint>
#include <QSize>

#include <string>
#include <vector>

namespace {

GuiSettingsPaths g_paths;
// Read by CommonFolder each time it is called. A folder request before InitGuiSettingsPaths has
// run therefore uses personality 0.
int g_dsType = 0;

// A row's position must equal its id, because Entry indexes by position and does not look at the
// id field. A new row goes at the end, together with a larger kCount. Rows 4 and 5 share the key
// NormalDlgSize on purpose: 4 is the plain key, while 5 is meant to be read below a language code
// and has a real size as its default.
std::vector<GuiSettingsKeyEntry> MakeTable() {
    // The fourth number is the alpha value: 255 is opaque and 0 fully transparent, so the fill
    // colour of entry 36 shows nothing until the user changes it.
    auto colour = [](int r, int g, int b, int a) { return QVariant(QColor(r, g, b, a)); };
    return {
        {0, "", QVariant(0)},
        {1, "SimpleGeometry", QVariant(QString(""))},
        {2, "NormalGeometry", QVariant(QString(""))},
        {3, "SimpleDlgSize", QVariant(QSize())},
        {4, "NormalDlgSize", QVariant(QSize())},
        {5, "NormalDlgSize", QVariant(QSize(585, 504))},
        {6, "ScreenWidth", QVariant(0)},
        {7, "ScreenHeight", QVariant(0)},
        {8, "ScreenDpi", QVariant(0)},
        {9, "SimpleDlgPos", QVariant(QPoint())},
        {10, "NormalDlgPos", QVariant(QPoint())},
        {11, "Config/AlwaysISIS", QVariant(0)},
        {12, "Config/DialogColorTheme", QVariant(0)},
        {13, "Config/PreviousDialog", QVariant(2)},
        {14, "Config/DefaultDialog", QVariant(1)},
        {15, "Config/DialogSwitchSetting", QVariant(2)},
        {16, "Config/DialogSwitchString", QVariant(QString(""))},
        {17, "Config/SettingFileSetting", QVariant(2)},
        {18, "Config/SettingFileString", QVariant(QString(""))},
        {19, "Config/ShowPreviousDialog", QVariant(0)},
        {20, "Config/ShowErrorMsgUI", QVariant(1)},
        {21, "Config/ShowErrorMsgNoUI", QVariant(1)},
        {22, "Config/ShowErrorMsgISIS", QVariant(1)},
        {23, "Config/HWScanBtnEnabled", QVariant(1)},
        {24, "Config/HWSendToBtnEnabled", QVariant(1)},
        {25, "Config/HWFBCoverEnabled", QVariant(0)},
        {26, "Config/TabCropEnabled", QVariant(1)},
        {27, "Config/DeskewMode", QVariant(0)},
        {28, "Config/CropRotationOrder", QVariant(0)},
        {29, "Config/JpegCompressionFormat", QVariant(1)},
        {30, "Preview/ShowRuler", QVariant(true)},
        {31, "Preview/RulerColor", colour(0, 0, 0, 255)},
        {32, "Preview/MarkerColor", colour(255, 0, 0, 180)},
        {33, "Preview/ShowGrid", QVariant(false)},
        {34, "Preview/GridColor", colour(120, 120, 120, 128)},
        {35, "Preview/ScanningAreaLineColor", colour(255, 0, 0, 255)},
        {36, "Preview/ScanningAreaFillColor", colour(255, 255, 255, 0)},
        {37, "Preview/ScanningAreaHoverColor", colour(255, 255, 255, 0)},
        {38, "Preview/ShowBarcodeRegion", QVariant(false)},
        {39, "Preview/BarcodeRegionLineColor", colour(5, 140, 245, 192)},
        {40, "Preview/BarcodeRegionFillColor", colour(5, 140, 245, 16)},
        {41, "Preview/BarcodeRegionHoverColor", colour(5, 140, 245, 32)},
        {42, "Preview/ShowLupeDialog", QVariant(false)},
        {43, "Preview/CrossCursorColor", colour(200, 200, 200, 240)},
        {44, "Preview/RulerUnits", QVariant(1)},
        {45, "AssistedScan/Orientation", QVariant(0)},
    };
}

// Built when the library is loaded; only the ruler unit's default changes.
std::vector<GuiSettingsKeyEntry>& Table() {
    // A function-local static is built on the first call, so code that runs while other files are
    // still initialising their globals also gets a complete table.
    static std::vector<GuiSettingsKeyEntry> table = MakeTable();
    return table;
}
// The constant exists for its initialiser, which calls Table() and then discards the result in
// favour of true.
const bool kTableBuilt = (Table(), true);

// Accepts 0 to 45. Negative ids must fail here, before Entry casts the id to size_t and would turn
// -1 into a huge index.
bool InTable(int32_t n) { return n >= 0 && n < GuiSettingsKey::kCount; }

std::string CommonFolder() {
    std::string folder;
    return twsourcegui::common::CommonSettingFolder(g_dsType, &folder) ? folder : std::string();
}

// An empty folder has to stay an empty path: joined with the name it would give
// "/twsourceGui.ini", a file in the root.
QString In(const std::string& folder, const char* name) {
    return folder.empty() ? QString() : QString::fromLocal8Bit(folder.c_str()) + "/" + name;
}

}  // namespace

// The fallback keeps the returned reference valid for a bad id. The methods below test InTable
// first, so they do not mistake entry 0 for the requested one.
const GuiSettingsKeyEntry& GuiSettingsKey::Entry(int32_t n) { return Table()[InTable(n) ? static_cast<size_t>(n) : 0]; }

QVariant GuiSettingsKey::Value(QSettings& settings, int32_t n) {
    if (!InTable(n)) return QVariant();
    const GuiSettingsKeyEntry& e = Entry(n);
    return settings.value(e.key, e.defaultValue);
}

QVariant GuiSettingsKey::ValueByLanguage(QSettings& settings, int32_t n, uint32_t languageId) {
    if (!InTable(n)) return QVariant();
    const GuiSettingsKeyEntry& e = Entry(n);
    // Language 7 and entry 5 give the key "0407/NormalDlgSize". The default is the same for every
    // language.
    return settings.value(QString("%1/%2").arg(TranslatorFile::LanguageCode(languageId), e.key), e.defaultValue);
}

void GuiSettingsKey::SetValue(QSettings& settings, int32_t n, const QVariant& value) {
    if (InTable(n)) settings.setValue(Entry(n).key, value);
}

void GuiSettingsKey::ResetValue(QSettings& settings, int32_t n) {
    // Writes the default out instead of removing the key, so the file keeps today's default even
    // if the table's default changes later, as the ruler unit's can.
    if (InTable(n)) settings.setValue(Entry(n).key, Entry(n).defaultValue);
}

const GuiSettingsPaths& CurrentGuiSettingsPaths() { return g_paths; }

uint32_t CreateGuiSettingsFolder() {
    const std::string folder = CommonFolder();
    if (folder.empty()) return 3;  // ERROR_PATH_NOT_FOUND
    // The descriptor stores just a pointer to this list, so it must stay allocated until the
    // folder call has returned; it is freed here afterwards.
    void* acl = twsourcegui::common::SharedFolderAcl();
    plat::SECURITY_DESCRIPTOR descriptor{};
    plat::InitializeSecurityDescriptor(&descriptor, plat::SECURITY_DESCRIPTOR_REVISION);
    plat::SetSecurityDescriptorDacl(&descriptor, plat::TRUE, static_cast<plat::PACL>(acl), plat::FALSE);
    plat::SECURITY_ATTRIBUTES attributes{sizeof(plat::SECURITY_ATTRIBUTES), &descriptor, plat::FALSE};
    // Creates missing parent folders too and returns the error code directly. For a folder that
    // exists the attributes have no effect, and it keeps the rights it has.
    const int result = plat::SHCreateDirectoryExA(nullptr, folder.c_str(), &attributes);
    if (acl) plat::LocalFree(acl);
    return static_cast<uint32_t>(result);
}

void InitGuiSettingsPaths(int dsType, uint16_t twainLanguage) {
    // Must come first, since CommonFolder and the user folder query below depend on it. Anything
    // but 1 counts as 0.
    g_dsType = dsType == 1 ? 1 : 0;
    // A folder that cannot be made leaves the settings in memory only.
    CreateGuiSettingsFolder();
    // The results of the two folder queries are not tested; a string that is still empty becomes
    // an empty path in In.
    std::string user;
    std::string install;
    twsourcegui::common::UserSettingFolder(g_dsType, &user);
    twsourcegui::common::InstallFolder(&install);
    g_paths.common = In(CommonFolder(), "twsourceGui.ini");
    g_paths.user = In(user, "twsourceGui.ini");
    g_paths.assist = In(user, "AssistedScan.ini");
    g_paths.installation = In(install, "twsourceGui.ini");
    // Changes the table itself, so later Value and ResetValue calls see the new default. A ruler
    // unit already stored in the file still wins.
    Table()[GuiSettingsKey::kRulerUnits].defaultValue = QVariant(twsourcegui::common::RulerUnitsDefault(twainLanguage) ? 1 : 0);
}
