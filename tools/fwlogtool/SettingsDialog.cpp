// The collection settings dialog of a developer start and its Start job:
// one collection run of the chosen scanner (text or .bin output), the
// conversion of saved objects back into text, or the CAB analyzer.
#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/CollectionSteps.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/ErrorReporter.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/ModelLists.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/UserLevelRun.h"
#include "tools/fwlogtool/analysis/AnalyzeCab.h"
#include "tools/fwlogtool/render/Renderers.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <cctype>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace fwlogtool {

namespace {

namespace fs = std::filesystem;

// Control ids of the object boxes, by object index.
constexpr int kObjectIds[kObjectFlagCount] = {1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037,
                                              1038, 1041, 1056, 1065, 1068, 1069, 1070, 1071, 1072,
                                              1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080};
constexpr int kStartIds[kMemoryRangeCount] = {1044, 1046, 1048, 1050, 1052};
constexpr int kSizeIds[kMemoryRangeCount] = {1045, 1047, 1049, 1051, 1053};

struct GroupBoxes {
    int group;
    std::initializer_list<int> enabled;
    std::initializer_list<int> checked;
    bool imprinter;
};
const GroupBoxes kGroupBoxes[] = {
    {1, {0, 1, 2, 3, 5, 6, 12, 14, 19}, {0, 1, 2, 3, 5, 6, 14}, true},
    {2, {0, 1, 2, 3, 6, 12, 14, 19}, {0, 1, 2, 3, 6, 14}, true},
    {3, {0, 1, 2, 3, 12, 14, 19}, {0, 1, 2, 3, 14}, true},
    {4, {0, 1}, {0, 1}, false},
    {5, {0, 1, 2, 3, 5, 12, 14, 19}, {0, 1, 2, 3, 5, 14}, true},
    {6, {0, 1, 2, 3, 5, 6, 8, 9, 12, 14, 19}, {0, 1, 2, 3, 5, 6, 8, 9, 14, 19}, true},
    {7, {0, 1, 2, 3, 5, 8, 9, 10, 11, 12, 14, 15, 19}, {0, 1, 2, 3, 5, 8, 9, 10, 11, 14, 15, 19}, false},
    {8, {0, 1, 2, 3, 5, 8, 9, 12, 14, 19, 22}, {0, 1, 2, 3, 5, 8, 9, 14, 19}, false},
    {9, {0, 1, 2, 5, 12, 18, 19}, {0, 1, 2, 5, 18}, false},
    {10, {0, 1, 2, 12, 19}, {0, 1, 2}, false},
    {11, {0, 1, 2, 5}, {0, 1, 2, 5}, false},
    {12, {0, 1, 2, 12, 14}, {0, 1, 2, 14}, true},
};

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
std::string Msg(int id) {
    LoadMessageText2(id);
    return MessageBuffer2();
}

int Box(const std::string& text, const std::string& caption, plat::UINT icon, plat::UINT buttons = plat::MB_OK) {
    return plat::MessageBoxA(nullptr, text.c_str(), caption.c_str(), buttons | icon | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
}

bool EmulatesRow(int index) { return index >= 0 && (ScannerTable().rows[index].inquiry[45] & 0x40) != 0; }

std::string NameOfLog(const std::string& base, const plat::SYSTEMTIME& t, bool emulation) {
    char name[160];
    std::snprintf(name, sizeof name, emulation ? "%s#Emu_%04d%02d%02d_%02d%02d%02d.log" : "%s_%04d%02d%02d_%02d%02d%02d.log",
                  base.c_str(), t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return name;
}
// name.log(name.CAB), at most 292 characters.
std::string WithCabinet(const std::string& name) {
    std::string base = plat::BaseName(name);
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    std::string text = name + "(" + base + ".CAB)";
    if (text.size() > 292) text.resize(292);
    return text;
}

// A hexadecimal text as an unsigned 32-bit number: 0 ok, 1 characters left
// over, 2 too large. Leading blanks, a sign and 0x are accepted; empty is 0.
int ParseHex(const std::string& text, std::uint32_t& value) {
    value = 0;
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(p, &end, 16);
    if (end == p || *end != '\0') return 1;
    if (errno == ERANGE || v > 0xFFFFFFFFull) return 2;
    value = static_cast<std::uint32_t>(v);
    return 0;
}

class SettingsDialog : public QDialog, public CIniSetDlg, public ProgressTarget {
public:
    SettingsDialog() {
        setObjectName("129");
        BuildControls();
        OnInitDialog();
    }

    int DoModal() override { return exec(); }
    QWidget* Window() override { return this; }

    // ProgressTarget: the run's progress on the dialog's bar.
    void Range(int& lower, int& upper) override {
        lower = bar_->minimum();
        upper = bar_->maximum();
    }
    void Advance(int delta) override { bar_->setValue(std::min(bar_->maximum(), bar_->value() + delta)); }
    void SetStatusText(const std::string&) override {}

    void OnOK() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        std::vector<std::string> files;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) files.push_back(S(url.toLocalFile()));
        event->acceptProposedAction();
        DropFiles(files);
    }
    void reject() override {
        const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
        if ((m & Qt::ControlModifier) && (m & Qt::ShiftModifier) && (m & Qt::AltModifier)) {
            for (QCheckBox* box : objects_) box->setChecked(false);
            return;
        }
        QDialog::reject();
    }

private:
    template <typename T>
    T* Make(int id, QWidget* parent = nullptr) {
        T* w = new T(parent ? parent : this);
        w->setObjectName(QString::number(id));
        controls_[id] = w;
        return w;
    }

    void BuildControls() {
        auto* grid = new QGridLayout(this);
        detection_ = Make<QLabel>(1008);
        scanners_ = Make<QComboBox>(1010);
        auto* rescan = Make<QPushButton>(1027);
        grid->addWidget(detection_, 0, 0, 1, 3);
        grid->addWidget(scanners_, 0, 3);
        grid->addWidget(rescan, 0, 4);

        auto* typeGroup = Make<QGroupBox>(1014);
        auto* typeGrid = new QGridLayout(typeGroup);
        const int typeIds[4] = {1011, 1012, 1013, 1039};
        types_ = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            auto* r = Make<QRadioButton>(typeIds[i], typeGroup);
            types_->addButton(r, i);
            typeGrid->addWidget(r, 0, i);
        }
        inputLabel_ = Make<QLabel>(1009, typeGroup);
        inputFile_ = Make<QLineEdit>(1015, typeGroup);
        auto* inputBrowse = Make<QPushButton>(1016, typeGroup);
        typeGrid->addWidget(inputLabel_, 1, 0);
        typeGrid->addWidget(inputFile_, 1, 1, 1, 2);
        typeGrid->addWidget(inputBrowse, 1, 3);
        grid->addWidget(typeGroup, 1, 0, 1, 5);

        auto* dest = Make<QGroupBox>(1020);
        auto* destGrid = new QGridLayout(dest);
        destGrid->addWidget(Make<QLabel>(1021, dest), 0, 0);
        nameModes_ = new QButtonGroup(this);
        nameModes_->addButton(Make<QRadioButton>(1017, dest), 0);
        nameModes_->addButton(Make<QRadioButton>(1018, dest), 1);
        destGrid->addWidget(controls_[1017], 0, 1);
        destGrid->addWidget(controls_[1018], 0, 2);
        fileName_ = Make<QLineEdit>(1019, dest);
        destGrid->addWidget(fileName_, 1, 0, 1, 3);
        noPacking_ = Make<QCheckBox>(1081, dest);
        destGrid->addWidget(noPacking_, 1, 3);
        destGrid->addWidget(Make<QLabel>(1022, dest), 2, 0);
        pathModes_ = new QButtonGroup(this);
        pathModes_->addButton(Make<QRadioButton>(1023, dest), 0);
        pathModes_->addButton(Make<QRadioButton>(1024, dest), 1);
        pathModes_->addButton(Make<QRadioButton>(1066, dest), 2);
        destGrid->addWidget(controls_[1023], 2, 1);
        destGrid->addWidget(controls_[1024], 2, 2);
        destGrid->addWidget(controls_[1066], 2, 3);
        path_ = Make<QLineEdit>(1025, dest);
        destGrid->addWidget(path_, 3, 0, 1, 3);
        destGrid->addWidget(Make<QPushButton>(1026, dest), 3, 3);
        grid->addWidget(dest, 2, 0, 1, 5);

        auto* objectsGroup = Make<QGroupBox>(1028);
        auto* objectGrid = new QGridLayout(objectsGroup);
        int column = 0, row = 0;
        for (int o = 0; o < kObjectFlagCount; ++o) {
            objects_[o] = Make<QCheckBox>(kObjectIds[o], objectsGroup);
            if (o == 12 || o == 13) continue;
            objectGrid->addWidget(objects_[o], row, column);
            if (++row == 8) {
                row = 0;
                ++column;
            }
        }
        objectGrid->addWidget(objects_[12], 0, 3, 1, 3);
        objectGrid->addWidget(Make<QLabel>(1042, objectsGroup), 1, 4);
        objectGrid->addWidget(Make<QLabel>(1043, objectsGroup), 1, 5);
        const int labels[kMemoryRangeCount] = {1054, 1057, 1059, 1061, 1063};
        const int zeros[kMemoryRangeCount] = {1055, 1058, 1060, 1062, 1064};
        for (int n = 0; n < kMemoryRangeCount; ++n) {
            objectGrid->addWidget(Make<QLabel>(labels[n], objectsGroup), 2 + n, 3);
            starts_[n] = Make<QLineEdit>(kStartIds[n], objectsGroup);
            objectGrid->addWidget(starts_[n], 2 + n, 4);
            auto* zero = Make<QLabel>(zeros[n], objectsGroup);
            zero->setText(Q(Msg(6251)));
            sizes_[n] = Make<QLineEdit>(kSizeIds[n], objectsGroup);
            auto* sizeRow = new QHBoxLayout;
            sizeRow->addWidget(zero);
            sizeRow->addWidget(sizes_[n]);
            objectGrid->addLayout(sizeRow, 2 + n, 5);
        }
        objectGrid->addWidget(objects_[13], 7, 3, 1, 3);
        grid->addWidget(objectsGroup, 3, 0, 1, 5);

        auto* start = Make<QPushButton>(1);
        auto* end = Make<QPushButton>(2);
        start->setDefault(true);
        grid->addWidget(start, 4, 3);
        grid->addWidget(end, 4, 4);
        bar_ = Make<QProgressBar>(1067);
        bar_->setTextVisible(false);
        grid->addWidget(bar_, 5, 0, 1, 5);

        connect(start, &QPushButton::clicked, this, [this] { OnOK(); });
        connect(end, &QPushButton::clicked, this, [this] { reject(); });
        connect(rescan, &QPushButton::clicked, this, [this] { OnRescan(); });
        connect(scanners_, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSelectScanner(); });
        connect(types_, &QButtonGroup::idClicked, this, [this](int type) { OnLogType(type); });
        connect(nameModes_, &QButtonGroup::idClicked, this, [this](int mode) { OnNameMode(mode); });
        connect(pathModes_, &QButtonGroup::idClicked, this, [this](int mode) { OnPathMode(mode); });
        connect(fileName_, &QLineEdit::editingFinished, this, [this] { OnLeaveFileName(); });
        connect(inputFile_, &QLineEdit::editingFinished, this, [this] { TakeInputFile(S(inputFile_->text()), false); });
        connect(inputBrowse, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                              "File that can be read (*.bin *.CAB *.tgz);;All files (*)");
            // A cancelled box leaves the input and the destination as they were.
            if (file.isEmpty()) return;
            TakeInputFile(S(file), true);
        });
        connect(static_cast<QPushButton*>(controls_[1026]), &QPushButton::clicked, this, [this] {
            const QString folder = QFileDialog::getExistingDirectory(this, Q(Msg(6911)));
            if (!folder.isEmpty()) path_->setText(folder);
        });
        connect(objects_[12], &QCheckBox::clicked, this, [this](bool on) {
            objects_[13]->setChecked(false);
            SetRangesEnabled(on);
        });
        connect(objects_[13], &QCheckBox::clicked, this, [this] {
            objects_[12]->setChecked(false);
            SetRangesEnabled(false);
        });
    }

    void Caption(int id, int message) {
        QWidget* w = controls_[id];
        const QString text = Q(Msg(message)).replace("\r\n", "\n");
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    }

    void OnInitDialog() {
        RunSettings& s = Settings();
        runMade_ = false;
        setWindowTitle(Q(Msg(6000)));
        const std::pair<int, int> captions[] = {
            {1, 6011},    {2, 6012},    {1027, 6014}, {1014, 6101}, {1011, 6301}, {1012, 6302}, {1013, 6303},
            {1039, 6309}, {1016, 6013}, {1020, 6102}, {1021, 6221}, {1017, 6304}, {1018, 6305}, {1081, 6427},
            {1022, 6222}, {1023, 6306}, {1024, 6307}, {1066, 6308}, {1026, 6013}, {1028, 6103}, {1042, 6231},
            {1043, 6232}, {1054, 6241}, {1057, 6242}, {1059, 6243}, {1061, 6244}, {1063, 6245}};
        for (const auto& [id, message] : captions) Caption(id, message);
        for (int o = 0; o < kObjectFlagCount; ++o) Caption(kObjectIds[o], 6401 + o);
        FillScannerCombo();
        logType_ = 0;
        types_->button(0)->setChecked(true);
        inputLabel_->clear();
        inputFile_->setEnabled(false);
        controls_[1016]->setEnabled(false);
        designatedName_.clear();
        designatedPath_.clear();
        defaultName_ = DefaultName(GetScannerCount() == 1 ? ScannerTable().rows[0].productName : s.executionScannerName,
                                   GetScannerCount() == 1 && EmulatesRow(0), s.startTime);
        programFolder_ = s.programFolder;
        desktop_ = plat::GetSpecialFolder(plat::SpecialFolder::Desktop);
        if (s.commandLineFlags & kFlagLogName) {
            nameMode_ = 1;
            designatedName_ = WithCabinet(s.outputLogName);
            fileName_->setText(Q(designatedName_));
            fileName_->setEnabled(true);
        } else {
            nameMode_ = 0;
            fileName_->setText(Q(defaultName_));
            fileName_->setEnabled(false);
        }
        nameModes_->button(nameMode_)->setChecked(true);
        if (s.commandLineFlags & kFlagOutputFolder) {
            pathMode_ = 2;
            designatedPath_ = s.outputFolder;
            path_->setText(Q(designatedPath_));
        } else {
            pathMode_ = 0;
            path_->setText(Q(programFolder_));
        }
        pathModes_->button(pathMode_)->setChecked(true);
        path_->setEnabled(pathMode_ == 2);
        controls_[1026]->setEnabled(pathMode_ == 2);
        noPacking_->setChecked(s.noPacking);
        UpdateObjectControls(true);
        SetRangesEnabled(false);
        setAcceptDrops(true);
    }

    static std::string DefaultName(const std::string& base, bool emulation, const plat::SYSTEMTIME& t) {
        return WithCabinet(NameOfLog(base, t, emulation));
    }

    void FillScannerCombo() {
        scanners_->clear();
        const int count = GetScannerCount();
        for (int i = 0; i < count; ++i) {
            GetScannerLocalName(i);
            scanners_->insertItem(i, Q(ScannerNameBuffer()));
        }
        char text[512];
        if (count == 1) {
            SelectScanner(0);
            std::snprintf(text, sizeof text, Msg(6201).c_str(), ScannerTable().rows[0].productName);
            detection_->setText(Q(std::string(text) + Msg(6203)));
            selection_ = 0;
        } else if (count > 1) {
            std::snprintf(text, sizeof text, Msg(6202).c_str(), count);
            detection_->setText(Q(std::string(text) + Msg(6204)));
            selection_ = -1;
        } else {
            detection_->setText(Q(Msg(6701) + Msg(6206)));
            selection_ = -1;
        }
        scanners_->setCurrentIndex(selection_);
        Settings().currentScanner = selection_ < 0 ? 0 : selection_;
    }

    void OnSelectScanner() {
        const bool before = selection_ >= 0;
        selection_ = scanners_->currentIndex();
        Settings().currentScanner = selection_ < 0 ? 0 : selection_;
        if (selection_ >= 0) {
            SelectScannerData(selection_);
            GetScannerLocalName(selection_);
            defaultName_ = DefaultName(ScannerNameBuffer(), EmulatesRow(selection_), runMade_ ? lastRun_ : Settings().startTime);
            if (nameMode_ == 0) fileName_->setText(Q(defaultName_));
        }
        UpdateObjectControls(!before && selection_ >= 0);
    }

    void OnRescan() {
        const int before = GetScannerCount();
        DetectScanners();
        FillScannerCombo();
        const std::string base = selection_ >= 0 ? ScannerTable().rows[selection_].productName : Settings().executionScannerName;
        defaultName_ = DefaultName(base, false, Settings().startTime);
        fileName_->setText(Q(defaultName_));
        UpdateObjectControls(before == 0 && GetScannerCount() == 1);
    }

    void OnLogType(int type) {
        if (type <= 1) {
            if (logType_ >= 2) {
                RestoreControls();
                fileName_->setText(Q(savedName_));
                path_->setText(Q(savedPath_));
            }
            logType_ = type;
            inputLabel_->clear();
            inputFile_->setEnabled(false);
            controls_[1016]->setEnabled(false);
            return;
        }
        if (logType_ <= 1) {
            SaveAndDisableControls();
            for (int id : {1011, 1012, 1013, 1039, 1, 2}) controls_[id]->setEnabled(true);
            savedName_ = S(fileName_->text());
            savedPath_ = S(path_->text());
        }
        logType_ = type;
        if (type == 2) {
            TakeInputFile(S(inputFile_->text()), false);
            inputLabel_->setText(Q(Msg(6205)).replace("\r\n", "\n"));
            inputFile_->setEnabled(true);
            controls_[1016]->setEnabled(true);
        } else {
            inputLabel_->clear();
            inputFile_->setEnabled(false);
            controls_[1016]->setEnabled(false);
        }
    }

    // The input file's name and folder into the destination texts.
    void TakeInputFile(const std::string& file, bool fromBrowse) {
        if (fromBrowse) inputFile_->setText(Q(file));
        if (file.empty()) {
            fileName_->clear();
            path_->clear();
            return;
        }
        fileName_->setText(Q(plat::BaseName(file)));
        path_->setText(Q(plat::DirName(file)));
        if (fromBrowse) inputFiles_ = {file};
    }

    void OnNameMode(int mode) {
        if (mode == 0) {
            designatedName_ = S(fileName_->text());
            fileName_->setText(Q(defaultName_));
        } else {
            fileName_->setText(Q(designatedName_));
        }
        nameMode_ = mode;
        fileName_->setEnabled(mode == 1);
    }

    void OnLeaveFileName() {
        std::string text = S(fileName_->text());
        if (const auto open = text.rfind('('); open != std::string::npos) text.resize(open);
        designatedName_ = WithCabinet(text);
        fileName_->setText(Q(designatedName_));
    }

    void OnPathMode(int mode) {
        if (pathMode_ == 2) designatedPath_ = S(path_->text());
        pathMode_ = mode;
        path_->setText(Q(mode == 0 ? programFolder_ : mode == 1 ? desktop_ : designatedPath_));
        path_->setEnabled(mode == 2);
        controls_[1026]->setEnabled(mode == 2);
    }

    // Dropped files: the conversion's input, or the destination of a run.
    void DropFiles(const std::vector<std::string>& files) {
        const std::string caption = Msg(6600);
        if (files.empty()) return;
        auto endsWith = [](const std::string& t, const std::string& tail) {
            return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (files.size() == 1) {
            const std::string& file = files[0];
            const std::string ext = fs::path(file).extension().string();
            if (logType_ == 2) {
                const bool bin = ext == ".bin" || ext == ".BIN";
                if (!bin && ext != ".CAB" && ext != ".cab" && !endsWith(file, ".tar.gz") && !endsWith(file, ".tgz")) {
                    Box(Msg(6602), caption, plat::MB_ICONWARNING);
                    return;
                }
                inputFile_->setText(Q(file));
                if (bin) inputFiles_ = {file};
                return;
            }
            if (Box(Msg(6609), plat::BaseName(file), plat::MB_ICONWARNING, plat::MB_YESNO) != plat::IDYES) return;
            fileName_->setText(Q(plat::BaseName(file)));
            path_->setText(Q(plat::DirName(file)));
            nameMode_ = 1;
            pathMode_ = 2;
            nameModes_->button(1)->setChecked(true);
            pathModes_->button(2)->setChecked(true);
            for (QWidget* w : {static_cast<QWidget*>(fileName_), static_cast<QWidget*>(path_), controls_[1026]})
                w->setEnabled(true);
            return;
        }
        if (logType_ != 2) {
            Box(Msg(6608), caption, plat::MB_ICONWARNING);
            return;
        }
        if (files.size() > 32) {
            Box(Msg(6610), caption, plat::MB_ICONWARNING);
            return;
        }
        inputFiles_ = files;
        inputFile_->setText(Q(Msg(6651)));
    }

    void SetRangesEnabled(bool on) {
        for (int n = 0; n < kMemoryRangeCount; ++n) {
            starts_[n]->setEnabled(on);
            sizes_[n]->setEnabled(on);
        }
    }

    void UpdateObjectControls(bool defaults) {
        const int index = selection_;
        auto set = [&](int o, bool enabled, bool checked) {
            objects_[o]->setEnabled(enabled);
            if (defaults) objects_[o]->setChecked(checked);
        };
        if (index < 0) {
            for (int o = 0; o < kObjectFlagCount; ++o) set(o, false, false);
            return;
        }
        const FoundScanner& row = ScannerTable().rows[index];
        const ModelTableRow* model = FindModelRow(row.productName);
        const int group = model ? model->group : 12;
        const bool imprinter = HasImprinter(index);
        for (const GroupBoxes& g : kGroupBoxes) {
            if (g.group != group) continue;
            std::vector<bool> enabled(kObjectFlagCount), checked(kObjectFlagCount);
            for (int o : g.enabled) enabled[o] = true;
            for (int o : g.checked) checked[o] = true;
            if (group == 12 && model && model->noExEeprom) enabled[2] = checked[2] = false;
            if (g.imprinter && imprinter) enabled[4] = checked[4] = true;
            for (int o = 0; o < kObjectFlagCount; ++o) set(o, enabled[o], checked[o]);
        }
        for (int o : {7, 16, 17, 20, 21, 23, 24, 25}) set(o, false, false);
        bool iniDump = false;
        for (int nn = 0; nn < 64 && !iniDump; ++nn) {
            char key[16];
            std::snprintf(key, sizeof key, "GetMem%02d", nn);
            iniDump = plat::GetPrivateProfileInt(row.productName, key, 0, Settings().iniPath.c_str()) != 0;
        }
        if (model && model->iniDumpAlways) set(13, true, false);
        else set(13, iniDump, iniDump);
        if (EmulatesRow(index)) {
            std::string real;
            for (int i = 0; i < 16 && row.pageE0[12 + i] != ' ' && row.pageE0[12 + i]; ++i) real += char(row.pageE0[12 + i]);
            if (ModelGroup(real.c_str()) == 6 && FindModelRow(real.c_str()))
                for (int o : {5, 6, 8, 9}) set(o, true, true);
        }
        if (ConfiguredSocName(row.productName)) {
            for (int o : {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 14, 15, 18, 19}) objects_[o]->setEnabled(true);
            if (imprinter) objects_[4]->setEnabled(true);
            if (defaults)
                for (QCheckBox* box : objects_) box->setChecked(false);
        }
    }

    // 1 when the ranges are valid (and stored), else 0 after the warning box.
    int CheckMemoryDumpRanges() {
        RunSettings& s = Settings();
        s.memoryDumpSteps = 0;
        const unsigned unit = MemoryReadUnit(selection_ >= 0 ? ScannerTable().rows[selection_].productName : "");
        ObjectSelection& sel = Selection();
        std::fill(std::begin(sel.start), std::end(sel.start), 0u);
        std::fill(std::begin(sel.size), std::end(sel.size), 0u);
        if (objects_[12]->isChecked()) {
            int slot = 0;
            for (int n = 0; n < kMemoryRangeCount; ++n) {
                std::uint32_t start = 0, size = 0;
                int error = 0;
                if (const int rc = ParseHex(S(starts_[n]->text()), start); rc) error = rc == 1 ? 6501 : 6502;
                else if (const int rc2 = ParseHex(S(sizes_[n]->text()), size); rc2) error = rc2 == 1 ? 6503 : 6504;
                else if (std::uint64_t(start) + size > 0xFFFFFFFFull) error = 6505;
                if (error) {
                    char text[256];
                    std::snprintf(text, sizeof text, Msg(error).c_str(), n + 1);
                    Box(text, Msg(6500), plat::MB_ICONWARNING);
                    return 0;
                }
                if (start + size == 0) continue;
                sel.start[slot] = start;
                sel.size[slot] = size;
                ++slot;
                s.memoryDumpSteps += size / unit;
            }
        }
        if (objects_[13]->isChecked() && selection_ >= 0) {
            const std::uint64_t before = s.memoryDumpSteps;
            ComputeMemoryDumpSteps(selection_);
            s.memoryDumpSteps += before;
        }
        return 1;
    }

    void StoreObjectSelection() {
        for (int o = 0; o < kObjectFlagCount; ++o)
            Selection().flags[o] = objects_[o]->isEnabled() && objects_[o]->isChecked() ? 1 : 0;
    }

    std::vector<int> HeldIds() const {
        std::vector<int> ids = {1010, 1015, 1019, 1025};
        for (int n = 0; n < kMemoryRangeCount; ++n) {
            ids.push_back(kStartIds[n]);
            ids.push_back(kSizeIds[n]);
        }
        for (int id : {1016, 1026, 1027, 1011, 1012, 1013, 1039, 1017, 1018, 1023, 1024, 1066}) ids.push_back(id);
        for (int id : kObjectIds) ids.push_back(id);
        ids.push_back(1081);
        ids.push_back(1);
        ids.push_back(2);
        return ids;
    }
    void SaveAndDisableControls() {
        held_.clear();
        for (int id : HeldIds()) {
            QWidget* w = controls_.at(id);
            if (!w->isEnabled()) continue;
            held_.push_back(id);
            w->setEnabled(false);
        }
    }
    void RestoreControls() {
        for (int id : held_) controls_.at(id)->setEnabled(true);
        held_.clear();
    }

    void RunCollectionJob();
    void RunConversionJob();

    std::map<int, QWidget*> controls_;
    QLabel* detection_ = nullptr;
    QComboBox* scanners_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QButtonGroup* nameModes_ = nullptr;
    QButtonGroup* pathModes_ = nullptr;
    QLabel* inputLabel_ = nullptr;
    QLineEdit* inputFile_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QLineEdit* path_ = nullptr;
    QCheckBox* noPacking_ = nullptr;
    QCheckBox* objects_[kObjectFlagCount] = {};
    QLineEdit* starts_[kMemoryRangeCount] = {};
    QLineEdit* sizes_[kMemoryRangeCount] = {};
    QProgressBar* bar_ = nullptr;
    int selection_ = -1;
    int logType_ = 0;
    int nameMode_ = 0;
    int pathMode_ = 0;
    bool runMade_ = false;
    plat::SYSTEMTIME lastRun_{};
    std::string defaultName_, designatedName_, designatedPath_, savedName_, savedPath_;
    std::string programFolder_, desktop_;
    std::vector<std::string> inputFiles_;
    std::vector<int> held_;
};

void SettingsDialog::OnOK() {
    RunSettings& s = Settings();
    ClearSelection();
    LoadMessageText(6600);
    s.noPacking = noPacking_->isChecked();
    switch (logType_) {
        case 0:
        case 1:
            s.developer = logType_ == 0;
            RunCollectionJob();
            return;
        case 2: RunConversionJob(); return;
        case 3: {
            std::unique_ptr<CAnalyzeCabDlg> analyzer(CreateAnalyzeCabDlg());
            if (!analyzer) {
                // Its text stands in the error table, not in the general one.
                LoadErrorText(5004);
                const std::string text = MessageBuffer2();
                Box(text, Msg(6600), plat::MB_ICONWARNING);
                return;
            }
            analyzer->DoModal();
            return;
        }
        default: return;
    }
}

void SettingsDialog::RunCollectionJob() {
    RunSettings& s = Settings();
    selection_ = scanners_->currentIndex();
    if (selection_ < 0) {
        LoadMessageText(6700);
        std::string text = Msg(6703);
        if (GetScannerCount() == 0) {
            text = Msg(6701) + Msg(6702) + Msg(6703);
            DetectScanners();
            FillScannerCombo();
            UpdateObjectControls(true);
        }
        Box(text, MessageBuffer1(), plat::MB_ICONWARNING);
        return;
    }
    SelectScanner(selection_);
    const std::string product = ScannerTable().rows[selection_].productName;
    s.executionScannerName = product;
    std::string name = S(fileName_->text());
    if (const auto open = name.rfind('('); open != std::string::npos) name.resize(open);
    if (S(fileName_->text()).empty()) {
        Box("No Log File Name", "Input Error", plat::MB_ICONWARNING);
        return;
    }
    std::string path = S(path_->text());
    if (path.empty()) {
        Box("No Path Name", "Input Error", plat::MB_ICONWARNING);
        return;
    }
    const auto first = path.find_first_not_of(" \t"), last = path.find_last_not_of(" \t");
    path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
    if (!path.empty() && (path.back() == '/' || path.back() == '\\' || path.back() == '"')) path.pop_back();
    if (path.empty()) path = "/";
    path_->setText(Q(path));
    if (!CheckMemoryDumpRanges()) return;

    bar_->setRange(0, 10000);
    bar_->setValue(0);
    bar_->setStyleSheet("QProgressBar::chunk { background-color: rgb(0, 255, 0); }");
    StoreObjectSelection();
    SaveAndDisableControls();
    repaint();
    s.outputFolder = path;
    s.outputLogName = name;
    s.outputLogPath = plat::JoinPath(plat::JoinPath(path, "log"), name);
    s.currentScanner = selection_;
    SelectScannerData(selection_);
    SetDialogProgress(this);
    RunCollection(product.c_str(), &s.runResult);
    SetDialogProgress(nullptr);
    if (s.runResult < 0) {
        s.exitCode = s.runResult;
        if (!WriteErrorReport(s.runResult)) s.exitCode -= 1000;
    } else {
        s.exitCode = 1;
    }
    GatherLogFiles();
    PackLogFolder();
    DeleteLogFolder();
    // A cabinet or gathered file that could not be written fails the run.
    if (s.runResult > 0 && RunWriteFailed()) {
        s.runResult = -1000;
        s.exitCode = WriteErrorReport(-1000) ? -1000 : -2000;
    }
    bar_->setValue(10000);
    bar_->setStyleSheet(QString());
    bar_->setValue(0);
    ShowLogOutputError(s.runResult);
    runMade_ = true;
    plat::GetLocalTime(&lastRun_);
    defaultName_ = DefaultName(product, false, lastRun_);
    if (nameMode_ == 0) fileName_->setText(Q(defaultName_));
    s.developer = true;
    RestoreControls();
}

void SettingsDialog::RunConversionJob() {
    RunSettings& s = Settings();
    const std::string caption = Msg(6600);
    const std::string input = S(inputFile_->text());
    if (input.empty()) {
        Box(Msg(6601), caption, plat::MB_ICONWARNING);
        return;
    }
    auto endsWith = [](const std::string& t, const std::string& tail) {
        return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
    };
    const bool several = input == Msg(6651) && inputFiles_.size() > 1;
    const std::string extension = several ? std::string(".bin") : fs::path(input).extension().string();
    bool fromArchive = false;
    std::vector<std::string> list = inputFiles_;
    if (extension == ".CAB" || extension == ".cab" || extension == ".tgz" || endsWith(input, ".tar.gz")) {
        // The archive is unpacked beside itself, into a folder named like it
        // without its last extension; its .bin objects are the input.
        const std::string folder = (fs::path(input).parent_path() / fs::path(input).stem()).string();
        LoadMessageText(6600);  // the caption of the extractor's own error box
        const std::int32_t extracted = ExtractTarArchive(input, folder, "");
        if (extracted != 0) {
            // Tar archives have shown their box already; a cabinet reports by
            // its result only, so say here that it could not be unpacked.
            if (extracted > 0) Box(Msg(6263), caption, plat::MB_ICONERROR);
            return;
        }
        list.clear();
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            std::string ext = e.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::error_code kind;
            if (ext == ".bin" && e.is_regular_file(kind)) list.push_back(e.path().string());
        }
        inputFiles_ = list;
        fromArchive = true;
    } else if (extension != ".bin" && extension != ".BIN") {
        Box(Msg(6602), caption, plat::MB_ICONWARNING);
        return;
    }
    if (!fromArchive && (!several || list.empty())) list = {input};
    static const char* const kConvertible[] = {"_Inquiry", "_GetHWStatus", "_FirmVL", "_FlashInfo", "_EEPROM", "_ERRORLOG",
                                               "_LIFETIME", "_Calibration", "_PRNU", "_Event", "_MemDump"};
    for (const std::string& entry : list) {
        inputFile_->setText(Q(entry));
        const std::string ext = fs::path(entry).extension().string();
        if (ext != ".bin" && ext != ".BIN") {
            Box(Msg(6602), caption, plat::MB_ICONWARNING);
            continue;
        }
        const std::string stem = fs::path(entry).stem().string();
        auto has = [&](const char* t) { return stem.find(t) != std::string::npos; };
        bool convertible = false;
        for (const char* t : kConvertible) convertible = convertible || has(t);
        if (!convertible) {
            if (has("_ScfDump") || has("_ScfLog") || has("_AcfDump") || has("_AcfLog")) {
                const std::string tool = plat::JoinPath(plat::JoinPath(s.programFolder, "tool"),
                                                        has("_ScfDump") || has("_AcfDump") ? "Zarvit.exe" : "Quimbo.exe");
                plat::STARTUPINFO si{};
                plat::PROCESS_INFORMATION pi{};
                const std::string cmd = plat::BuildCommandLine({tool, entry});
                if (plat::CreateProcess(tool.c_str(), cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi)) {
                    plat::WaitForSingleObject(pi.hProcess, plat::INFINITE);
                    plat::CloseHandle(pi.hProcess);
                    plat::CloseHandle(pi.hThread);
                } else if (!fromArchive) {
                    Box(Msg(6603), caption, plat::MB_ICONWARNING);
                }
            } else if (has("_Shading")) {
                if (!fromArchive) Box(Msg(6603), caption, plat::MB_ICONWARNING);
            } else if (!fromArchive) {
                Box(Msg(6604), caption, plat::MB_ICONWARNING);
            }
            continue;
        }
        std::ifstream in(entry, std::ios::binary);
        if (!in) {
            Box(Msg(6605), caption, plat::MB_ICONWARNING);
            continue;
        }
        std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The renderers are given the bytes the file holds: a short file is
        // rendered as far as it goes and said damaged.
        const std::size_t dataSize = file.size() > 32 ? file.size() - 32 : 0;
        file.resize(32 + dataSize + 16, 0);
        char product[33] = {};
        std::memcpy(product, file.data(), 32);
        const std::uint8_t* d = file.data() + 32;
        std::string text;
        const auto bracket = stem.find('(');
        const std::string label = bracket == std::string::npos ? "" : stem.substr(bracket);
        if (has("_Inquiry")) {
            s.developer = true;
            RenderInquiryObject(product, d, dataSize, text);
        } else if (has("_GetHWStatus")) {
            s.developer = true;
            RenderHardwareStatus(product, d, dataSize, text);
        } else if (has("_FirmVL")) FormatFirmwareVersion(product, d, dataSize, text);
        else if (has("_FlashInfo")) {
            if (label == "(SOC)") FormatFlashInformationSoc(product, d, dataSize, text, label.c_str());
            else FormatFlashInformation(product, d, dataSize, text, label.c_str());
        } else if (has("_EEPROMEX")) FormatExEepromData(product, d, dataSize, text);
        else if (has("_EEPROMBkup")) FormatEepromBackup(product, d, dataSize, text);
        else if (has("_EEPROMImp")) FormatImprinterEeprom(product, d, dataSize, text);
        else if (has("_EEPROM")) FormatEepromData(product, d, dataSize, text);
        else if (has("_LIFETIME")) FormatLifetimeLog(product, d, dataSize, text);
        else if (has("_ERRORLOG")) {
            const std::uint16_t count = static_cast<std::uint16_t>(d[0] << 8 | d[1]);
            FormatErrorLog(product, d + 2, dataSize > 2 ? dataSize - 2 : 0, text, count);
        } else if (has("_Calibration")) {
            std::string inner = label.size() > 2 ? label.substr(1, label.size() - 2) : "";
            const auto us = inner.find('_');
            FormatCalibrationData(product, d, dataSize, text, inner.substr(0, us).c_str(),
                                  us == std::string::npos ? "" : inner.substr(us + 1).c_str());
        } else if (has("_PRNU")) FormatPrnuData(product, d, dataSize, text);
        else if (has("_Event")) FormatImprinterLog(product, d, dataSize, text);
        else if (has("_MemDump")) {
            auto le = [&](int at) { return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 | std::uint32_t(d[at + 3]) << 24; };
            const std::uint32_t size = std::min<std::uint32_t>(le(8), static_cast<std::uint32_t>(dataSize > 12 ? dataSize - 12 : 0));
            FormatMemoryDump(product, d + 12, text, le(0), le(4), size);
        }
        std::string full;
        CreateSuffixedOutputFile(entry, ".txt", full);
        AppendStringToFile(full, text);
    }
    Box(Msg(5033), Msg(5099), plat::MB_ICONINFORMATION);
}

}  // namespace

CIniSetDlg* CreateIniSetDlg() {
    if (!plat::PrepareWidgetThread()) return nullptr;
    return new SettingsDialog();
}

}  // namespace fwlogtool
