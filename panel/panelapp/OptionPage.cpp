// The launcher's option page and the launcher plug-ins.
#include "panel/panelapp/OptionPage.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>

namespace {

// Lets the user assign to each of ten events, the start key and nine "Send to" keys, either a
// program or a plug-in. LoadLaunchEntries reads the saved assignments from the registry into one
// shared LaunchEntries object, OnInitDialog copies them into the page's own arrays, and OnOK
// copies them back and saves them. Settings of each plug-in are edited in separate working
// sections of the registry, refilled when the plug-in list is built and copied to the permanent
// sections on OK. Plug-ins are reached through PluginLibrary, which loads a module and frees it
// when the object goes out of scope. The page also has a Shift+Ctrl click that rewrites a
// scanner's EEPROM from a file.
constexpr char kOptionProfile[] = "Software\\Korvane\\Korvane TWAIN32\\Dialvane\\";

// Entry 0 has no number in its section name: "Setting" for the start event, then "Setting1" to
// "Setting9".
std::string OptionSection(const char* kind, int entry) {
    return std::string(kOptionProfile) + kind + (entry == 0 ? std::string() : std::to_string(entry));
}

// A missing value reads as an empty string, which the page treats the same as an empty field.
std::string OptionRead(const std::string& section, const char* key) {
    return plat::RegReadString(plat::HKEY_CURRENT_USER, section, key, "");
}
int OptionReadRun(const std::string& section) {
    return static_cast<int>(plat::RegReadDword(plat::HKEY_CURRENT_USER, section, "Run", 0));
}
void OptionWrite(const std::string& section, const char* key, const std::string& value) {
    plat::RegWriteString(plat::HKEY_CURRENT_USER, section, key, value);
}
void OptionWriteRun(const std::string& section, int run) {
    plat::RegWriteDword(plat::HKEY_CURRENT_USER, section, "Run", static_cast<plat::DWORD>(run));
}

void OptionError(const char* text) {
    plat::UINT flags = plat::MB_OK | plat::MB_ICONERROR;
    // The application object is tested first, so the message still appears, left to right, when
    // there is none.
    if (ThePanelApp() && ThePanelApp()->m_rightToLeft) flags |= plat::MB_RTLREADING | plat::MB_RIGHT;
    plat::MessageBoxA(nullptr, text, "Error", flags);
}

// Folds "no collection", "no current entry" and "entry without a device" into one null result, so
// callers need a single test.
ICurrentDeviceInfo* OptionCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

// The models whose "Send to" keys have launch entries of their own.
bool OptionHasFunctionKeys() {
    ICurrentDeviceInfo* d = OptionCurrent();
    if (!d) return false;
    const RztDeviceID id(d->GetProductName());
    for (const char* n : {model::Trivo, model::Bexon, model::Xantu, model::Rasko, model::Vemor, model::VemorLower,
                          model::UlmarStem, model::OstivStem, model::NobraStem, model::YorbelStem,
                          model::OlderInkModel1, model::OlderInkModel2})
        if (id.IsModel(n)) return true;
    return false;
}

bool OptionIsBrakvel(const std::string& product) {
    // Counts how many leading characters of the product occur anywhere in the model name, then
    // requires that stretch to be the model name itself. For a model "AB" the product "AB-1"
    // matches, but "ABA" does not, because its third letter extends the stretch to three.
    const size_t run = std::strspn(product.c_str(), model::Brakvel);
    return product.compare(0, run, model::Brakvel) == 0 && run == std::strlen(model::Brakvel);
}

// One plug-in loaded for one use and freed at the end of it.
class PluginLibrary {
public:
    using TextFn = int (*)(char*, int);
    using RunFn = int (*)();
    using UiFn = int (*)(void*);

    // An empty file name loads nothing. FileOf returns one for an unknown plug-in, so callers can
    // pass its result straight in and test Loaded().
    explicit PluginLibrary(const std::string& file)
        : m_module(file.empty() ? nullptr : plat::LoadLibraryA(file.c_str())) {}
    ~PluginLibrary() {
        if (m_module) plat::FreeLibrary(m_module);
    }
    // Copying is disabled because two objects with the same module handle would both free it.
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool Loaded() const { return m_module != nullptr; }
    template <class Fn>
    Fn Entry(const char* name) const {
        // Null when the module or the export is missing. The cast is unchecked, so Fn must match
        // the signature the plug-in really exports.
        return m_module ? reinterpret_cast<Fn>(plat::GetProcAddress(m_module, name)) : nullptr;
    }
    // Calls a text export: its result, -1 without the export; `text` holds
    // what the call left in the buffer.
    int Text(const char* name, int size, std::string& text) const {
        text.clear();
        auto fn = Entry<TextFn>(name);
        if (!fn) return -1;
        // The buffer starts zero-filled and its last byte is forced to zero again after the call,
        // so an export that fills it completely still yields a terminated string. The size must be
        // at least 1; the calls here use 256 or 260.
        std::string buffer(static_cast<size_t>(size), '\0');
        const int result = fn(buffer.data(), size);
        buffer.back() = '\0';
        text.assign(buffer.c_str());
        return result;
    }
    // `GetPluginPath`: the path, or "" when the call gives none.
    std::string Path() const {
        std::string text;
        // Both a missing export (-1) and an answer of 0 end as an empty path.
        return Text("GetPluginPath", 260, text) > 0 ? text : std::string();
    }

private:
    plat::HMODULE m_module;
};

// The process's current folder ("" when it cannot be read, e.g. removed).
std::string OptionCurrentFolder() {
    std::error_code ec;
    // The error_code form keeps a removed folder from throwing; the file dialogs then get an empty
    // start folder.
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::string() : folder.string();
}

// The caller owns the returned dialog. It is also a child of owner, so one that was never deleted
// would stay until the page itself is destroyed.
QFileDialog* OptionFileDialog(QWidget* owner, const char* filter, const char* suffix) {
    auto* chooser = new QFileDialog(owner);
    chooser->setObjectName(QStringLiteral("optionFileDialog"));
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setNameFilter(QString::fromUtf8(filter));
    chooser->setDefaultSuffix(QString::fromUtf8(suffix));
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setOption(QFileDialog::ReadOnly);
    chooser->setDirectory(QString::fromStdString(OptionCurrentFolder()));
    return chooser;
}

std::string OptionChooseFile(QWidget* owner, const char* filter, const char* suffix) {
    // Deletes the dialog on every return. Deleting a Qt child also detaches it from its parent, so
    // it is not deleted a second time later.
    std::unique_ptr<QFileDialog> chooser(OptionFileDialog(owner, filter, suffix));
    if (chooser->exec() != QDialog::Accepted || chooser->selectedFiles().isEmpty()) return {};
    return chooser->selectedFiles().first().toStdString();
}

std::string OptionBaseName(const std::string& path) {
    // Accepts both kinds of slash: "C:\dir\a.exe" gives "a.exe", a name without a slash comes back
    // whole, and a path ending in a slash gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LaunchEntries& PanelLaunchEntries() {
    static LaunchEntries entries;
    return entries;
}

void LoadLaunchEntries(LaunchEntries& entries) {
    for (int i = 0; i < 10; ++i) {
        const std::string s = OptionSection("Setting", i);
        // The braces fill the structures by position, so the order of the reads must follow the
        // order of the fields. For plug-ins "Default" lands in inUse and "Selected" in chosen, as
        // SavePluginEntries writes them.
        entries.setting[i] = {OptionRead(s, "Path"), OptionRead(s, "Argument"), OptionRead(s, "StartIn"), OptionReadRun(s)};
        const std::string p = OptionSection("Plugin", i);
        entries.plugin[i] = {OptionRead(p, "Default"), OptionRead(p, "Selected"), OptionRead(p, "Path"),
                             OptionRead(p, "Argument"), OptionRead(p, "StartIn"), OptionReadRun(p)};
    }
}

// For a plug-in "X" the permanent sections are "X", "X_1" and so on, the working ones "XTemp",
// "XTemp1" and so on. Event 0 gets no number in either form.
std::string PluginSection(const std::string& name, int event, bool working) {
    std::string section = kOptionProfile + name;
    if (working) section += "Temp";
    if (event != 0) section += (working ? "" : "_") + std::to_string(event);
    return section;
}

COptionPage::COptionPage() : CPanelPage(144, "Common") {}

COptionPage::~COptionPage() = default;

void COptionPage::BuildControls() {
    auto* grid = new QGridLayout(this);
    m_icon = new QLabel(this);
    m_icon->setObjectName("1013");
    m_icon->setFixedSize(32, 32);
    m_file = new QLineEdit(this);
    m_file->setObjectName("1025");
    m_file->setReadOnly(true);
    m_events = new QComboBox(this);
    m_events->setObjectName("1040");
    m_path = new QLineEdit(this);
    m_path->setObjectName("1000");
    m_browsePath = new QPushButton("...", this);
    m_browsePath->setObjectName("1002");
    m_argument = new QLineEdit(this);
    m_argument->setObjectName("1001");
    m_startIn = new QLineEdit(this);
    m_startIn->setObjectName("1005");
    m_browseFolder = new QPushButton("...", this);
    m_browseFolder->setObjectName("1007");
    m_runMode = new QComboBox(this);
    m_runMode->setObjectName("1006");
    m_useBox = new QCheckBox("&Use a Plug-In", this);
    m_useBox->setObjectName("1030");
    m_plugins = new QComboBox(this);
    m_plugins->setObjectName("1031");
    m_settingButton = new QPushButton("Setting...", this);
    m_settingButton->setObjectName("1019");
    m_installButton = new QPushButton("Install...", this);
    m_installButton->setObjectName("1022");

    grid->addWidget(m_icon, 0, 0);
    grid->addWidget(m_file, 0, 1, 1, 2);
    grid->addWidget(new QLabel("&Event:", this), 1, 0);
    grid->addWidget(m_events, 1, 1, 1, 2);
    grid->addWidget(new QLabel("&Path:", this), 2, 0);
    grid->addWidget(m_path, 2, 1);
    grid->addWidget(m_browsePath, 2, 2);
    grid->addWidget(new QLabel("Ar&gument:", this), 3, 0);
    grid->addWidget(m_argument, 3, 1, 1, 2);
    grid->addWidget(new QLabel("&Start in:", this), 4, 0);
    grid->addWidget(m_startIn, 4, 1);
    grid->addWidget(m_browseFolder, 4, 2);
    grid->addWidget(new QLabel("&Run:", this), 5, 0);
    grid->addWidget(m_runMode, 5, 1, 1, 2);
    grid->addWidget(m_useBox, 6, 0, 1, 3);
    grid->addWidget(m_plugins, 7, 0, 1, 2);
    grid->addWidget(m_settingButton, 7, 2);
    grid->addWidget(m_installButton, 8, 2);
    grid->setRowStretch(9, 1);

    // The signals used from here on (clicked, activated, textEdited) fire on user action, not when
    // code sets a value. The handlers can therefore update controls without calling each other,
    // but must call MarkChange themselves where they count as a change.
    connect(m_browsePath, &QPushButton::clicked, this, [this] { OnBrowsePath(); });
    connect(m_browseFolder, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
    connect(m_settingButton, &QPushButton::clicked, this, [this] { OnPluginSetting(); });
    connect(m_installButton, &QPushButton::clicked, this, [this] { OnInstall(); });
    connect(m_useBox, &QCheckBox::clicked, this, [this] { OnUsePlugin(); });
    connect(m_plugins, &QComboBox::activated, this, [this] { OnPluginChoice(); });
    connect(m_events, &QComboBox::activated, this, [this] { OnEventChange(); });
    for (QLineEdit* e : {m_path, m_argument, m_startIn})
        connect(e, &QLineEdit::textEdited, this, [this] { MarkChange(); });
    connect(m_runMode, &QComboBox::activated, this, [this] { MarkChange(); });
}

void COptionPage::MarkChange() {
    // m_ready is false while OnInitDialog fills the page, so loading does not mark the settings as
    // modified.
    if (m_ready) TheDevSetCtrl().SetModified(1);
}

// Answers 1 before the controls exist. Afterwards it is 1 or 10, which SaveSettingEntries uses to
// decide how many entries to write.
int COptionPage::EventCount() const { return m_events ? m_events->count() : 1; }

// Returns the first slot with this name, or -1. Slots and list items are filled in step, so the
// result also serves as an index into the plug-in list.
int COptionPage::PluginIndex(const std::string& name) const {
    for (int i = 0; i < m_pluginCount; ++i)
        if (m_pluginNames[i] == name) return i;
    return -1;
}

std::string COptionPage::ListText() const { return m_plugins->currentText().toStdString(); }

std::string COptionPage::FileOf(const std::string& name) const {
    const int i = PluginIndex(name);
    return i < 0 ? std::string() : m_pluginFiles[i];
}

void COptionPage::ShowEntry(int i) {
    m_path->setText(QString::fromStdString(m_setting[i].path));
    m_argument->setText(QString::fromStdString(m_setting[i].argument));
    m_startIn->setText(QString::fromStdString(m_setting[i].startIn));
    // A stored run mode outside 0 to 2 is shown as "Normal", and the next ReadEntry then stores it
    // as 0.
    m_runMode->setCurrentIndex(m_setting[i].run >= 0 && m_setting[i].run <= 2 ? m_setting[i].run : 0);
}

void COptionPage::ReadEntry(int i) {
    m_setting[i].path = m_path->text().toStdString();
    m_setting[i].argument = m_argument->text().toStdString();
    m_setting[i].startIn = m_startIn->text().toStdString();
    const int run = m_runMode->currentIndex();
    m_setting[i].run = run < 0 ? 0 : run;
}

// Takes over the check box alone; the text fields and the run mode belong to one event and go
// through ReadEntry.
void COptionPage::ReadControls() { m_usePlugin = m_useBox->isChecked() ? 1 : 0; }

// Sets the check box from m_usePlugin, so a handler must call ReadControls before anything that
// ends up here, or the user's click would be undone.
void COptionPage::Refresh() {
    m_useBox->setChecked(m_usePlugin != 0);
    m_file->setText(QString::fromStdString(m_fileName));
}

void COptionPage::ApplyPluginControls() {
    // The program fields and the plug-in controls are enabled in opposition. With no plug-ins
    // installed, callers switch the latter off again afterwards.
    const bool use = m_usePlugin != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_path, m_argument, m_startIn, m_runMode, m_browsePath, m_browseFolder})
        w->setEnabled(!use);
    m_plugins->setEnabled(use);
    m_settingButton->setEnabled(use);
}

void COptionPage::UpdateDisplay() {
    // Everything shown depends on m_event, so it has to be updated before this call. The plug-in's
    // path wins whenever inUse holds a name; otherwise the event's own program is shown.
    const LaunchPluginEntry& p = m_plugin[m_event];
    const std::string path = !p.inUse.empty() ? p.path : m_setting[m_event].path;
    if (!path.empty()) {
        m_icon->setPixmap(QFileIconProvider().icon(QFileInfo(QString::fromStdString(path))).pixmap(32, 32));
        m_fileName = OptionBaseName(path);
    } else {
        m_icon->clear();
        m_fileName.clear();
    }
    Refresh();
}

// Makes the working sections a full copy for all ten events. Values missing in the permanent
// section are written as empty strings or 0, so nothing from an earlier session survives in the
// working copy.
void COptionPage::CopyPluginToWork(const std::string& name) {
    for (int k = 0; k < 10; ++k) {
        const std::string from = PluginSection(name, k, false), to = PluginSection(name, k, true);
        for (const char* key : {"Default", "Selected", "Path", "Argument", "StartIn"}) OptionWrite(to, key, OptionRead(from, key));
        OptionWriteRun(to, OptionReadRun(from));
    }
}

void COptionPage::CopyWorkToPlugin(const std::string& name) {
    for (int k = 0; k < 10; ++k) {
        const std::string from = PluginSection(name, k, true), to = PluginSection(name, k, false);
        // "Default" and "Selected" stay behind in the working section; the other three strings and
        // the run mode go back to the permanent one.
        for (const char* key : {"Path", "Argument", "StartIn"}) OptionWrite(to, key, OptionRead(from, key));
        OptionWriteRun(to, OptionReadRun(from));
    }
}

void COptionPage::LoadPlugins() {
    m_pluginCount = 0;
    m_plugins->clear();
    // The error_code overloads turn an unreadable folder into an empty or shortened list instead
    // of an exception.
    std::error_code ec;
    std::filesystem::directory_iterator it(ProgramFolderWithSlash(), ec), end;
    for (; !ec && it != end && m_pluginCount < kMaxPlugins; it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        // The comparison is case-sensitive, so only the lower-case extension is accepted.
        if (file.extension() != ".kvrl") continue;
        // Plug-ins are loaded by their full path: the loader here does not
        // search the program's folder for a library named by the panel.
        PluginLibrary library(file.string());
        std::string name;
        // Only an answer of exactly 1 counts as a valid name; any other file is skipped without a
        // message.
        if (library.Text("GetPluginName", 256, name) != 1) continue;
        m_plugins->addItem(QString::fromStdString(name));
        // The list item and both arrays must be added together, because list position and slot
        // number are used as the same index.
        m_pluginFiles[m_pluginCount] = file.string();
        m_pluginNames[m_pluginCount] = name;
        ++m_pluginCount;
        CopyPluginToWork(name);
    }
}

bool COptionPage::OnInitDialog() {
    m_ready = false;
    for (int i = 0; i < 10; ++i) {
        // The page works on copies, so edits reach the shared entries only through OnOK.
        m_setting[i] = PanelLaunchEntries().setting[i];
        m_plugin[i] = PanelLaunchEntries().plugin[i];
    }
    m_runMode->clear();
    m_runMode->addItems({"Normal", "Minimize", "Maximize"});
    m_runMode->setCurrentIndex(0);
    LoadPlugins();
    m_events->clear();
    m_events->addItem("Start/Scan");
    if (OptionHasFunctionKeys())
        for (int i = 1; i <= 9; ++i) m_events->addItem(QString("Send to %1").arg(i));
    m_events->setCurrentIndex(0);
    m_event = 0;
    ShowEntry(0);
    const LaunchPluginEntry& p = m_plugin[0];
    if (!p.inUse.empty()) {
        const int index = PluginIndex(p.inUse);
        // The plug-in in use for the start event was not found among the loaded ones. The page
        // then shows the box unchecked with the plug-in controls disabled, and returns before
        // UpdateDisplay.
        if (index < 0) {
            m_plugins->setEnabled(false);
            m_settingButton->setEnabled(false);
            m_usePlugin = 0;
            Refresh();
            m_ready = true;
            return true;
        }
        // Must be set before ApplyPluginControls, which reads it to choose the group of controls
        // to enable.
        m_usePlugin = 1;
        ApplyPluginControls();
        m_plugins->setCurrentIndex(index);
    } else {
        // With no plug-in in use the list still preselects the one chosen last, or the first one
        // if that is gone.
        const int chosen = PluginIndex(p.chosen);
        if (chosen >= 0)
            m_plugins->setCurrentIndex(chosen);
        else if (m_pluginCount > 0)
            m_plugins->setCurrentIndex(0);
        ApplyPluginControls();
    }
    if (m_pluginCount == 0) {
        m_plugins->setEnabled(false);
        m_settingButton->setEnabled(false);
    }
    UpdateDisplay();
    m_ready = true;
    return true;
}

void COptionPage::OnEventChange() {
    const int next = m_events->currentIndex();
    if (next < 0 || next == m_event) return;
    const int previous = m_event;
    // The fields have to be read before the check, since ValidateEntry tests m_setting and not the
    // controls. On failure the event list jumps back and m_event stays unchanged.
    ReadEntry(previous);
    if (!ValidateEntry(previous)) {
        m_events->setCurrentIndex(previous);
        return;
    }
    ShowEntry(next);
    // The plug-in list still shows the previous event's choice at this point. These two lines must
    // stay ahead of the setCurrentIndex calls below, which switch it to the next event.
    m_plugin[previous].chosen = ListText();
    m_plugin[previous].inUse = m_usePlugin ? ListText() : std::string();
    const LaunchPluginEntry& p = m_plugin[next];
    if (!p.inUse.empty()) {
        m_usePlugin = 1;
        m_plugins->setCurrentIndex(PluginIndex(p.inUse));
    } else {
        m_usePlugin = 0;
        const int chosen = PluginIndex(p.chosen);
        // Falls back from the last choice to the first plug-in, and to -1, meaning no selection,
        // when none is installed.
        m_plugins->setCurrentIndex(chosen >= 0 ? chosen : (m_pluginCount > 0 ? 0 : -1));
    }
    // Switched only after the previous event is stored and before UpdateDisplay, which draws the
    // event m_event points to.
    m_event = next;
    ApplyPluginControls();
    UpdateDisplay();
}

// Reports the first problem and returns false, which keeps the user on the event or page.
// m_usePlugin describes the event on display, so i has to be that event, as it is for both
// callers.
bool COptionPage::ValidateEntry(int i) {
    if (m_usePlugin) {
        if (m_pluginCount == 0) {
            OptionError("The Plug-in has not been installed.");
            return false;
        }
        if (m_plugin[i].path.empty()) {
            OptionError("Can not find the application for the Plug-in use.\nCan not use the specified plug-in.");
            return false;
        }
        m_plugin[i].inUse = ListText();
        return true;
    }
    const std::string& path = m_setting[i].path;
    // An empty path is accepted and means that no program is assigned. Otherwise it must exist and
    // must not be a folder.
    if (!path.empty() && (!plat::FileExists(path) || plat::DirectoryExists(path))) {
        OptionError("Can not find the specified file. \nCheck if the specified path and file name is correct.");
        m_path->setFocus();
        return false;
    }
    // A reference, so the slash added below is kept in m_setting: "/work" becomes "/work/". An
    // empty start folder is valid and ends the check.
    std::string& folder = m_setting[i].startIn;
    if (folder.empty()) return true;
    if (folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
        if (i == m_event) m_startIn->setText(QString::fromStdString(folder));
    }
    if (!plat::DirectoryExists(folder)) {
        OptionError("Can not find the specified work folder. \nCheck if the specified path is correct.");
        m_startIn->setFocus();
        return false;
    }
    return true;
}

bool COptionPage::OnKillActive() {
    // The order matters: the check box decides which rules ValidateEntry applies, and ReadEntry
    // supplies the values it checks.
    ReadControls();
    ReadEntry(m_event);
    return ValidateEntry(m_event);
}

void COptionPage::OnBrowsePath() {
    const std::string path = OptionChooseFile(this, "exe (*.exe);;All files (*)", "exe");
    if (path.empty()) return;
    // Stored before UpdateDisplay, which takes the icon and file name from m_setting while no
    // plug-in is in use.
    m_setting[m_event].path = path;
    UpdateDisplay();
    m_path->setText(QString::fromStdString(path));
    MarkChange();
}

void COptionPage::OnBrowseFolder() {
    QFileDialog chooser(this);
    chooser.setObjectName(QStringLiteral("optionFolderDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setDirectory(QString::fromStdString(OptionCurrentFolder()));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const std::string folder = chooser.selectedFiles().first().toStdString();
    // A folder of 260 characters or more is dropped without a message and the old one stays.
    if (folder.size() >= 260) return;
    m_setting[m_event].startIn = folder;
    m_startIn->setText(QString::fromStdString(folder));
    MarkChange();
}

void COptionPage::OnUsePlugin() {
    ReadControls();
    ApplyPluginControls();
    LaunchPluginEntry& p = m_plugin[m_event];
    if (!m_usePlugin) {
        // Only inUse is cleared. The path and the last choice remain, so checking the box again
        // finds them.
        p.inUse.clear();
    } else if (m_pluginCount > 0) {
        m_settingButton->setEnabled(true);
        m_plugins->setEnabled(true);
        const std::string name = ListText();
        p.inUse = name;
        // The plug-in is asked for its path only if the entry has none, so a path set earlier is
        // kept.
        if (p.path.empty()) {
            PluginLibrary library(FileOf(name));
            if (library.Loaded()) p.path = library.Path();
        }
        p.chosen = name;
    } else {
        // ApplyPluginControls has just enabled these because the box is checked. With nothing
        // installed there is nothing to choose, so they are disabled again.
        m_settingButton->setEnabled(false);
        m_plugins->setEnabled(false);
    }
    UpdateDisplay();
    MarkChange();
}

void COptionPage::OnPluginChoice() {
    ReadControls();
    const std::string name = ListText();
    if (name.empty()) return;
    const std::string work = PluginSection(name, m_event, true);
    LaunchPluginEntry& p = m_plugin[m_event];
    // Values come from the working section of this event, so settings confirmed earlier in the
    // same session reappear when the user returns to a plug-in. If no path is stored there, the
    // plug-in supplies it.
    p.path = OptionRead(work, "Path");
    if (p.path.empty()) {
        PluginLibrary library(FileOf(name));
        if (library.Loaded()) p.path = library.Path();
    }
    p.argument = OptionRead(work, "Argument");
    p.startIn = OptionRead(work, "StartIn");
    p.run = OptionReadRun(work);
    p.inUse = name;
    p.chosen = name;
    UpdateDisplay();
    MarkChange();
}

void COptionPage::OnPluginSetting() {
    const std::string name = ListText();
    if (name.empty() || m_event < 0) return;
    // One library object spans the plug-in's window and the calls that read its values, so
    // whatever the module keeps in memory is still there when they are read.
    PluginLibrary library(FileOf(name));
    if (!library.Loaded()) return;
    auto ui = library.Entry<PluginLibrary::UiFn>("ShowPluginUI");
    // A plug-in without ShowPluginUI counts as confirmed and its current values are taken. An
    // answer of 0 means the user cancelled, and the entry stays as it was.
    const bool confirmed = !ui || ui(plat::OwnerHandleOfWidget(this)) != 0;
    if (confirmed) {
        LaunchPluginEntry& p = m_plugin[m_event];
        std::string path, argument, start;
        const int r1 = library.Text("GetPluginPath", 260, path);
        const int r2 = library.Text("GetPluginArg", 256, argument);
        const int r3 = library.Text("GetPluginStart", 256, start);
        // A missing export leaves the value as it was; a zero answer empties it.
        if (r1 >= 0) p.path = r1 ? path : std::string();
        if (r2 >= 0) p.argument = r2 ? argument : std::string();
        if (r3 >= 0) p.startIn = r3 ? start : std::string();
        if (auto run = library.Entry<PluginLibrary::RunFn>("GetPluginRun")) p.run = run();
        const std::string work = PluginSection(name, m_event, true);
        OptionWrite(work, "Path", path);
        OptionWrite(work, "Argument", argument);
        OptionWrite(work, "StartIn", start);
        OptionWriteRun(work, p.run);
        MarkChange();
    }
    UpdateDisplay();
}

void COptionPage::OnInstall() {
    const std::string file = OptionChooseFile(this, "kvrl (*.kvrl)", "kvrl");
    if (file.empty()) {
        UpdateDisplay();
        return;
    }
    const std::string base = OptionBaseName(file);
    std::string name;
    {
        // The scope frees the probe before the file is loaded again below. The two checks separate
        // a file that cannot be loaded from one that loads but lacks the naming export.
        PluginLibrary probe(file);
        if (!probe.Loaded()) {
            OptionError("Can not find the entry point of the specified plug-in. \nSpecified file can not install.");
            return;
        }
        if (!probe.Entry<PluginLibrary::TextFn>("GetPluginName")) {
            OptionError("The specified file is not the effective plug-in. \nSpecified file can not install.");
            return;
        }
    }
    {
        PluginLibrary library(file);
        // Duplicates are recognised by the name the plug-in reports, not by its file name.
        if (library.Text("GetPluginName", 256, name) == 1 && PluginIndex(name) >= 0) {
            OptionError("The same Plug-in has been installed already. \nSpecified Plug-in can not install.");
            return;
        }
    }
    // Keeps the slot index within the fixed arrays; LoadPlugins stops at the same limit.
    if (m_pluginCount >= kMaxPlugins) {
        OptionError("Exceeded the number of plug-in to be supported. \nCan not install the new plug-in.");
        return;
    }
    m_plugins->addItem(QString::fromStdString(name));
    if (m_pluginCount == 0) {
        m_plugins->setEnabled(true);
        m_settingButton->setEnabled(true);
        m_plugins->setCurrentIndex(0);
    }
    const std::string target = ProgramFolderWithSlash() + base;
    // The slot records the copy in the program folder, not the file that was picked, because later
    // loads go through this path.
    m_pluginFiles[m_pluginCount] = target;
    m_pluginNames[m_pluginCount] = name;
    std::error_code ec;
    // A plug-in picked from the program folder itself is already in place, so copying it onto
    // itself is avoided. Otherwise a file of the same name there is replaced.
    if (std::filesystem::absolute(file, ec) != std::filesystem::absolute(target, ec))
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
    LaunchPluginEntry& p = m_plugin[m_event];
    if (p.path.empty()) {
        PluginLibrary library(target);
        if (library.Loaded()) p.path = library.Path();
    }
    // Raised only after the slot is filled, since the old count is the index of the new slot and
    // PluginIndex searches below the count.
    ++m_pluginCount;
    p.inUse = name;
    p.chosen = name;
    UpdateDisplay();
}

void COptionPage::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const Qt::KeyboardModifiers m = e->modifiers();
        OnLeftButtonDown(m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier));
    }
    CPanelPage::mousePressEvent(e);
}

void COptionPage::OnLeftButtonDown(bool shift, bool ctrl) {
    ICurrentDeviceInfo* d = OptionCurrent();
    // All conditions must hold before anything happens: the TWAIN check answers no, a device is
    // present, both keys are down and the model matches. Any other click is ignored without a
    // message.
    if (rztwc_IsRunningKvrTwain() || !d || !shift || !ctrl || !OptionIsBrakvel(d->GetProductName())) return;
    if (plat::MessageBoxA(nullptr, "Do you want to restore the EEPROM to the default setting?", "Dialvane",
                          plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    const uint16_t h = d->GetScannerHandle();
    uint8_t eeprom[128] = {};
    // Override cursors stack in Qt, so each one set here has a matching restore before a message
    // is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool read = false;
    if (rztwc_StartDeviceExclusive(h)) read = rztwc_GetEEPROM(h, eeprom, sizeof eeprom) != 0;
    rztwc_EndDeviceExclusive(h);
    QApplication::restoreOverrideCursor();
    if (!read) {
        OptionError("Can not get the EEPROM data. \nThe setting of the function key can not change. \nCheck the connection of the scanner.");
        return;
    }
    char name[64];
    // Four EEPROM bytes select the file, printed in decimal without padding: 1, 0, 2 and 3 give
    // "1023.e2p". At most twelve digits and the suffix are written, well within the 64 bytes.
    std::snprintf(name, sizeof name, "%u%u%u%u.e2p", eeprom[30], eeprom[31], eeprom[32], eeprom[33]);
    const std::string path = ProgramFolderWithSlash() + name;
    if (!plat::FileExists(path)) {
        OptionError("Can not find the data of EEPROM. \nEEPROM can not be restored to the default setting.");
        return;
    }
    uint8_t data[128] = {};
    bool written = false;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        const size_t got = std::fread(data, 1, sizeof data, f);
        std::fclose(f);
        // The device is touched only when all 128 bytes were read, so a truncated file cannot
        // cause a partial restore. Of a longer file just the first 128 bytes are used.
        if (got == sizeof data) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (rztwc_StartDeviceExclusive(h)) written = rztwc_WriteEEPROM(h, data, sizeof data, 0) != 0;
            rztwc_EndDeviceExclusive(h);
            QApplication::restoreOverrideCursor();
        }
    }
    if (written)
        plat::MessageBoxA(nullptr, "Succeeded to restore the EEPROM to the default setting.", "Dialvane",
                          plat::MB_OK | plat::MB_ICONINFORMATION);
    else
        OptionError("EEPROM could not be restored to the default setting. \nCheck the connection of the scanner and retry again.");
}

void COptionPage::SaveSettingEntries() {
    // When the page offers only the start event, entries 1 to 9 in the registry are left as they
    // are and not rewritten.
    const int count = EventCount() > 1 ? 10 : 1;
    for (int i = 0; i < count; ++i) {
        const std::string s = OptionSection("Setting", i);
        OptionWrite(s, "Path", m_setting[i].path);
        OptionWrite(s, "Argument", m_setting[i].argument);
        OptionWrite(s, "StartIn", m_setting[i].startIn);
        OptionWriteRun(s, m_setting[i].run);
    }
}

void COptionPage::SavePluginEntries() {
    // Unlike the program entries, all ten plug-in entries are written whatever the event list
    // holds.
    for (int i = 0; i < 10; ++i) {
        const std::string s = OptionSection("Plugin", i);
        const LaunchPluginEntry& p = m_plugin[i];
        OptionWrite(s, "Default", p.inUse);
        OptionWrite(s, "Selected", p.chosen);
        OptionWrite(s, "Path", p.path);
        OptionWrite(s, "Argument", p.argument);
        OptionWrite(s, "StartIn", p.startIn);
        OptionWriteRun(s, p.run);
    }
}

void COptionPage::OnOK() {
    // Before the page has been created there are no controls to read, and its arrays have not been
    // loaded from the shared entries.
    if (!IsCreated()) return;
    ReadControls();
    ReadEntry(m_event);
    LaunchEntries& frame = PanelLaunchEntries();
    for (int i = 0; i < 10; ++i) {
        frame.setting[i] = m_setting[i];
        frame.plugin[i] = m_plugin[i];
    }
    SaveSettingEntries();
    // Commits the working sections of every listed plug-in, not just the one in use, because the
    // user may have changed the settings of several before pressing OK.
    for (int i = 0; i < m_pluginCount; ++i) CopyWorkToPlugin(m_pluginNames[i]);
    SavePluginEntries();
}
