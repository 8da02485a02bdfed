#include "tools/devinfoc/MainDialog.h"

#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace devinfoc {

namespace main_dialog_detail {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Id(int id) { return QString::number(id); }

struct PageSpec {
    int dialog;
    const char* tab;
    std::vector<V> lines;
};
const PageSpec kPages[] = {
    {kPageDeviceInfo,
     "DeviceInfo",
     {V::Model, V::Serial, V::Destination, V::Firmware, V::Imprinter, V::FirstScan, V::Physical, V::EmlMode,
      V::EmlOriginal, V::KqvMode, V::KqvFirmware, V::AdapterAddress, V::AdapterName}},
    {kPageDeviceSetting,
     "DeviceSetting",
     {V::FeederPages, V::FlatbedPages, V::SinceCleaning, V::BrakeRoller, V::PickRoller, V::SeparatorRoller, V::Pad,
      V::FeedRoller, V::AssistRoller, V::InkPost, V::InkPre, V::InkFront, V::InkBack}},
    {kPageAlarmInfo,
     "AlarmInfo",
     {V::LifeBrake, V::LifePick, V::LifeSeparator, V::LifePad, V::LifeFeed, V::LifeAssist, V::CyclesSinceCleaning,
      V::WarnBrake, V::WarnPick, V::WarnSeparator, V::WarnPad, V::WarnFeed, V::WarnAssist, V::WarnInk}},
    {kPageDriverVersion,
     "DriverVersion",
     {V::Package, V::GenTwain, V::GenTwainX64, V::IsisDriver, V::GenIsis, V::MiniDriver, V::PanelVersion,
      V::AdapterSoftware}},
};

QIcon AppIcon() { return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon); }

// A static text that shows a value: framed, selectable for copying.
QLabel* ValueText(QWidget* parent, int id) {
    auto* label = new QLabel(QString::fromLatin1(kUnknown), parent);
    label->setObjectName(Id(id));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(180);
    return label;
}

// One tab page: a label, the value and its flag per line.
class ValuePage : public QWidget {
public:
    ValuePage(const PageSpec& spec, QWidget* parent) : QWidget(parent), spec_(spec) {
        setObjectName(Id(spec.dialog));
        auto* grid = new QGridLayout(this);
        int row = 0;
        for (V v : spec.lines) {
            const ValueRow& r = RowOf(v);
            grid->addWidget(new QLabel(QString::fromLatin1(r.label), this), row, 0);
            QLabel* text = ValueText(this, r.textControl);
            grid->addWidget(text, row, 1);
            texts_.push_back(text);
            QCheckBox* box = nullptr;
            if (r.flagControl) {
                box = new QCheckBox(this);
                box->setObjectName(Id(r.flagControl));
                box->setEnabled(false);
                grid->addWidget(box, row, 2);
            }
            flags_.push_back(box);
            ++row;
        }
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(1, 1);
    }
    // Pushes the values into the controls.
    void Refresh(const DeviceValueSet& values) {
        for (std::size_t i = 0; i < spec_.lines.size(); ++i) {
            const V v = spec_.lines[i];
            texts_[i]->setText(Q(values[v]));
            if (flags_[i]) flags_[i]->setChecked(values.Flag(v) != 0);
        }
    }

private:
    const PageSpec& spec_;
    std::vector<QLabel*> texts_;
    std::vector<QCheckBox*> flags_;
};

class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget* parent) : QDialog(parent) {
        setObjectName("100");
        setWindowTitle("Device Information Collector");
        auto* icon = new QLabel(this);
        icon->setObjectName("128");
        icon->setPixmap(AppIcon().pixmap(32, 32));
        auto* version = new QLabel("Device Information Collector Version 1.8", this);
        auto* note = new QLabel("Reads the scanner's device information and error log for support.", this);
        auto* ok = new QPushButton("OK", this);
        ok->setObjectName("1");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* texts = new QVBoxLayout;
        texts->addWidget(version);
        texts->addWidget(note);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addLayout(texts, 1);
        layout->addWidget(ok, 0, Qt::AlignTop);
    }
};

class CRztTestDlg : public QDialog, public CollectorView {
public:
    CRztTestDlg(AppOptions& app, MainDialogData& data) : app_(app), data_(data) {
        setObjectName("102");
        setWindowTitle("Device Infomation collector");
        setWindowIcon(AppIcon());

        tabs_ = new QTabWidget(this);
        tabs_->setObjectName("1051");
        for (const PageSpec& spec : kPages) {
            auto* page = new ValuePage(spec, tabs_);
            pages_.push_back(page);
            tabs_->addTab(page, spec.tab);
        }
        auto* grid = new QGridLayout;
        auto line = [&](int row, const char* label, int id, QLabel*& text) {
            grid->addWidget(new QLabel(label, this), row, 0);
            text = new QLabel(this);
            text->setObjectName(Id(id));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setWordWrap(true);
            grid->addWidget(text, row, 1);
        };
        line(0, "XML File Path :", 1012, reportPath_);
        line(1, "Log File Path :", 1017, logPath_);
        line(2, "Device Status : ", 1003, devStatus_);
        line(3, "Cmd Status :", 1014, cmdStatus_);
        line(4, "Log Status :", 1018, logStatus_);
        grid->setColumnStretch(1, 1);

        output_ = new QCheckBox("Hardware Device Information file Output", this);
        output_->setObjectName("1000");
        history_ = new QCheckBox("Device Error history log output in XML", this);
        history_->setObjectName("1016");
        history_->setEnabled(false);
        history_->setVisible(false);
        overwrite_ = new QCheckBox("\".Log\" File Over Write?", this);
        overwrite_->setObjectName("1021");

        get_ = new QPushButton("Get Information", this);
        get_->setObjectName("1");
        get_->setDefault(true);
        exit_ = new QPushButton("EXIT", this);
        exit_->setObjectName("2");
        backup_ = new QPushButton("Backup EEPROM", this);
        backup_->setObjectName("1013");
        backup_->setEnabled(false);
        backup_->setVisible(false);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(output_);
        buttons->addWidget(overwrite_);
        buttons->addStretch();
        buttons->addWidget(get_);
        buttons->addWidget(exit_);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tabs_, 1);
        layout->addLayout(grid);
        layout->addWidget(history_);
        layout->addLayout(buttons);

        // The about command of the system menu (string 101), as a context menu.
        auto* about = new QAction("Version Info(&A)...", this);
        about->setObjectName("16");
        connect(about, &QAction::triggered, this, [this] { AboutDialog(this).exec(); });
        addAction(about);
        setContextMenuPolicy(Qt::ActionsContextMenu);

        connect(get_, &QPushButton::clicked, this, [this] { OnGetInformation(); });
        connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
        connect(backup_, &QPushButton::clicked, this, [] {});
        RefreshMainDialog();
        RefreshTabPages();
    }

    void RefreshMainDialog() override {
        reportPath_->setText(Q(data_.reportPath));
        logPath_->setText(Q(data_.logPath));
        devStatus_->setText(Q(data_.devStatus));
        cmdStatus_->setText(Q(data_.cmdStatus));
        logStatus_->setText(Q(data_.logStatus));
        output_->setChecked(data_.outputFlag != 0);
        history_->setChecked(data_.historyOption != 0);
        overwrite_->setChecked(data_.overwriteFlag != 0);
    }
    void RefreshTabPages() override {
        for (ValuePage* page : pages_) page->Refresh(data_.values);
    }
    void* BoxOwner() override { return plat::OwnerHandleOfWidget(this); }

private:
    void OnGetInformation() {
        // The options as the user left them; the status lines are the
        // program's own output and are not read back.
        data_.outputFlag = output_->isChecked() ? 1 : 0;
        data_.historyOption = history_->isChecked() ? 1 : 0;
        data_.overwriteFlag = overwrite_->isChecked() ? 1 : 0;
        for (QWidget* w : {static_cast<QWidget*>(get_), static_cast<QWidget*>(exit_), static_cast<QWidget*>(output_),
                           static_cast<QWidget*>(overwrite_)})
            w->setEnabled(false);
        Collector(app_, data_, this).Collect(true, data_.outputFlag != 0);
        for (QWidget* w : {static_cast<QWidget*>(get_), static_cast<QWidget*>(exit_), static_cast<QWidget*>(output_),
                           static_cast<QWidget*>(overwrite_)})
            w->setEnabled(true);
    }

    AppOptions& app_;
    MainDialogData& data_;
    QTabWidget* tabs_ = nullptr;
    std::vector<ValuePage*> pages_;
    QLabel *reportPath_ = nullptr, *logPath_ = nullptr, *devStatus_ = nullptr, *cmdStatus_ = nullptr,
           *logStatus_ = nullptr;
    QCheckBox *output_ = nullptr, *history_ = nullptr, *overwrite_ = nullptr;
    QPushButton *get_ = nullptr, *exit_ = nullptr, *backup_ = nullptr;
};

class DialogHolder : public MainDialogWindow {
public:
    DialogHolder(AppOptions& app, MainDialogData& data) : dialog_(app, data) {}
    QWidget* Window() override { return &dialog_; }
    QDialog& Dialog() { return dialog_; }

private:
    CRztTestDlg dialog_;
};

}  // namespace main_dialog_detail

std::unique_ptr<MainDialogWindow> CreateMainDialog(AppOptions& app, MainDialogData& data) {
    return std::make_unique<main_dialog_detail::DialogHolder>(app, data);
}

void RunMainDialog(AppOptions& app, MainDialogData& data) {
    main_dialog_detail::DialogHolder holder(app, data);
    holder.Dialog().exec();
}

}  // namespace devinfoc
