// The pack analyzer window: a pack chosen, dropped or collected anew is
// extracted and shown on its pages ("Basic information", "Error Log",
// "Lifetime Log" and, outside OSC user mode, "Hardware Status"); the texts
// can be saved into one file.
#include "tools/fwlogtool/analysis/AnalyzeCab.h"

#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/Exclusion.h"
#include "tools/fwlogtool/FwlogtoolApp.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/ProgressWindow.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/UserLevelRun.h"
#include "tools/fwlogtool/analyzer/ErrorLogPage.h"
#include "tools/fwlogtool/analyzer/PackAnalysis.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace fwlogtool {

namespace analyze_cab_dialog_detail {

namespace fs = std::filesystem;

// Stands in for an empty rendering. For the lifetime log and the hardware status it is also stored
// in the text that gets saved; for the summary it is put on the screen alone, so the saved file
// has nothing in that place.
constexpr const char* kLogNotFound = "Log not found.";

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
std::string Msg(int id) {
    LoadMessageText2(id);
    return MessageBuffer2();
}
void Warn(const std::string& text, const std::string& caption) {
    plat::MessageBoxA(nullptr, text.c_str(), caption.c_str(), plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
}
bool OscUserMode() { return !Settings().developer && Settings().analyzerStart; }
// "a|b|c|d||" filters as Qt name filters ("a (b);;c (d)").
QString NameFilters(const std::string& mfc) {
    // SkipEmptyParts drops the closing "||", and the parts then pair up as label and patterns; a
    // label without patterns at the end is left out. "Packs|*.cab;*.tgz||" becomes "Packs (*.cab
    // *.tgz)", as Qt separates patterns by blanks.
    QStringList parts = Q(mfc).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters.join(";;");
}

QPlainTextEdit* TextBox(QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    // The numeric object names are unique only within a page: the text boxes and the error page's
    // line edit share "1015", so a lookup by name has to start from the page widget.
    edit->setObjectName("1015");
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The renderings' columns line up only in a fixed-pitch face.
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return edit;
}
// The renderings end their lines with CR LF.
QString Shown(const std::string& text) { return Q(text).remove('\r'); }

// The error-log page's controls over its data.
class ErrorLogPageWidget : public QWidget {
public:
    explicit ErrorLogPageWidget(QWidget* parent) : QWidget(parent) {
        setObjectName("133");
        label1007_ = new QLabel(this);
        label1007_->setObjectName("1007");
        QFont bold = label1007_->font();
        bold.setPixelSize(12);
        bold.setWeight(QFont::ExtraBold);
        label1007_->setFont(bold);
        label1007_->setStyleSheet("color: rgb(255, 0, 0);");
        label1008_ = new QLabel(this);
        label1008_->setObjectName("1008");
        static1011_ = new QLabel(this);
        static1011_->setObjectName("1011");
        static1011_->setStyleSheet("color: rgb(0, 128, 0);");
        edit1015_ = new QLineEdit(this);
        edit1015_->setObjectName("1015");
        edit1015_->setReadOnly(true);
        combo_ = new QComboBox(this);
        combo_->setObjectName("1010");
        list_ = new QTreeWidget(this);
        list_->setObjectName("1009");
        list_->setRootIsDecorated(false);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setColumnCount(kErrorLogColumns);
        // Without this the header sends no sectionClicked. Qt's own sorting stays off: it would
        // order the rows by their cell texts and put "10" before "9", whereas the page compares
        // its numeric columns as numbers.
        list_->header()->setSectionsClickable(true);
        list_->header()->setSortIndicatorShown(true);
        button_ = new QPushButton(Q(Msg(7051)), this);
        button_->setObjectName("1");

        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(2, 8, 2, 0);
        grid->addWidget(label1007_, 0, 0);
        grid->addWidget(label1008_, 0, 1);
        grid->addWidget(edit1015_, 1, 0);
        grid->addWidget(combo_, 1, 1);
        grid->addWidget(list_, 2, 0, 1, 2);
        auto* bottom = new QHBoxLayout;
        bottom->addStretch();
        bottom->addWidget(button_);
        bottom->addSpacing(16);
        bottom->addWidget(static1011_);
        bottom->addStretch();
        grid->addLayout(bottom, 3, 0, 1, 2);
        grid->setColumnStretch(0, 68);
        grid->setColumnStretch(1, 32);

        connect(button_, &QPushButton::clicked, this, [this] {
            button_->setEnabled(false);
            page.OnChangeContents();
            button_->setEnabled(true);
            Refresh();
        });
        // activated is sent for a user's choice and not for setCurrentIndex, so the index restored
        // in Refresh does not start the filter again.
        connect(combo_, QOverload<int>::of(&QComboBox::activated), this, [this](int selection) {
            page.OnFilterChange(selection);
            Refresh();
        });
        connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
            page.OnColumnClick(column);
            Refresh();
        });
        Refresh();
    }

    // The controls from the page's data.
    void Refresh() {
        label1007_->setText(Q(page.label1007));
        label1008_->setText(Q(page.label1008));
        static1011_->setText(Q(page.static1011));
        edit1015_->setText(Shown(page.edit1015).trimmed());
        const QSignalBlocker block(combo_);
        combo_->clear();
        for (const std::string& e : page.comboEntries) combo_->addItem(Q(e));
        // Qt selects the first entry by itself when an empty box is filled, so -1, meaning no
        // choice, has to be set after the entries.
        combo_->setCurrentIndex(page.comboSelection);
        combo_->setEnabled(page.comboEnabled);
        QStringList titles;
        for (int c = 0; c < kErrorLogColumns; ++c) titles << Q(page.columns[c].title);
        list_->setHeaderLabels(titles);
        for (int c = 0; c < kErrorLogColumns; ++c) {
            // A width of 0 marks a column that the current view does not use. It is shown again as
            // soon as a view gives it a width, such as 150 for column 1 in the error log.
            list_->setColumnHidden(c, page.columns[c].width == 0);
            if (page.columns[c].width) list_->setColumnWidth(c, page.columns[c].width);
        }
        list_->clear();
        static const Qt::Alignment kAlign[kErrorLogColumns] = {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignRight,
                                                               Qt::AlignHCenter, Qt::AlignLeft};
        // The sort column's cells are highlighted.
        const QBrush highlight(QColor(224, 255, 204));
        for (const ErrorLogRow& row : page.rows) {
            // The constructor adds the item at the end of list_, which then owns it and deletes it
            // at the next clear. The order on screen is therefore that of page.rows, sorted or
            // not.
            auto* item = new QTreeWidgetItem(list_);
            for (int c = 0; c < kErrorLogColumns; ++c) {
                item->setText(c, Q(row.cells[c]));
                item->setTextAlignment(c, kAlign[c] | Qt::AlignVCenter);
                if (c == page.sortColumn) item->setBackground(c, highlight);
            }
        }
        // sortColumn is -1 while the list is unsorted; the test keeps it from being used as an
        // index into directions.
        if (page.sortColumn >= 0)
            list_->header()->setSortIndicator(page.sortColumn, page.directions[page.sortColumn] == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        else
            list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    }

    ErrorLogPage page;

private:
    QLabel *label1007_, *label1008_, *static1011_;
    QLineEdit* edit1015_;
    QComboBox* combo_;
    QTreeWidget* list_;
    QPushButton* button_;
};

// Choosing, dropping and collecting all end in AnalysePack, which fills analysis_ and the pages.
// File output then reads the texts kept here, and OnEnd removes the extracted files.
class AnalyzeCabDialog : public QDialog, public CAnalyzeCabDlg {
public:
    AnalyzeCabDialog() {
        setObjectName("130");
        setAcceptDrops(true);
        BuildControls();
        OnInitDialog();
    }
    ~AnalyzeCabDialog() override = default;

    int DoModal() override { return exec(); }
    QWidget* Window() override { return this; }
    void AnalysePack(const std::string& path) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        std::vector<std::string> files;
        for (const QUrl& url : event->mimeData()->urls()) files.push_back(S(url.toLocalFile()));
        event->acceptProposedAction();
        OnDropFiles(files);
    }
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // The window cannot be made smaller than at its opening.
        if (!minimumTaken_) {
            setMinimumSize(size());
            minimumTaken_ = true;
        }
    }
    // Escape and the title bar's close button arrive here, so they remove the extracted files in
    // the same way as the end button.
    void reject() override { OnEnd(); }

private:
    void BuildControls();
    void OnInitDialog();
    void OnBrowse();
    void OnDropFiles(const std::vector<std::string>& files);
    void OnCollect();
    void OnFileOutput();
    void OnEnd();
    void ShowTabColours();

    PackAnalysis analysis_;
    bool analysed_ = false;
    // False in OSC user mode. status_ then stays null, so each use of it has to be guarded by this
    // flag.
    bool fourthPage_ = true;
    // Set at the first show: a window that was enlarged, hidden and shown again would otherwise
    // take its enlarged size as the new minimum.
    bool minimumTaken_ = false;
    QLabel* prompt_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton *output_ = nullptr, *end_ = nullptr, *browse_ = nullptr, *collect_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit *summary_ = nullptr, *lifetime_ = nullptr, *status_ = nullptr;
    ErrorLogPageWidget* errors_ = nullptr;
    // The texts as they are saved, still with CR LF and with kLogNotFound where the pack had none;
    // the boxes show them without the CR.
    std::string lifetimeText_, statusText_;
};

void AnalyzeCabDialog::BuildControls() {
    prompt_ = new QLabel(this);
    prompt_->setObjectName("1001");
    path_ = new QLineEdit(this);
    path_->setObjectName("1002");
    path_->setReadOnly(true);  // only shown: the analysis never reads a path from it
    browse_ = new QPushButton(this);
    browse_->setObjectName("1003");
    collect_ = new QPushButton(this);
    collect_->setObjectName("1005");
    output_ = new QPushButton(this);
    output_->setObjectName("1");
    end_ = new QPushButton(this);
    end_->setObjectName("2");
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("1004");

    auto* top = new QGridLayout;
    top->addWidget(prompt_, 0, 0);
    top->addWidget(collect_, 0, 1, Qt::AlignRight);
    top->addWidget(path_, 1, 0);
    top->addWidget(browse_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(output_);
    buttons->addStretch(2);
    buttons->addWidget(end_);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addLayout(top);
    main->addWidget(tabs_, 1);
    main->addSpacing(4);
    main->addLayout(buttons);

    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(collect_, &QPushButton::clicked, this, [this] { OnCollect(); });
    connect(output_, &QPushButton::clicked, this, [this] { OnFileOutput(); });
    connect(end_, &QPushButton::clicked, this, [this] { OnEnd(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) { ShowTabColours(); });
}

void AnalyzeCabDialog::OnInitDialog() {
    setWindowTitle(Q(Msg(6001)));
    output_->setText(Q(Msg(6015)));
    end_->setText(Q(Msg(6012)));
    browse_->setText(Q(Msg(6013)));
    collect_->setText(Q(Msg(6016)));
    output_->setEnabled(false);
    fourthPage_ = !OscUserMode();
    // Collecting is offered in just the mode that lacks the fourth page; OnCollect tests the mode
    // again.
    collect_->setEnabled(!fourthPage_);
    prompt_->setText(Q(Msg(6261)));

    auto plainPage = [this](const char* id, QPlainTextEdit*& edit) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(id);
        edit = TextBox(page);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(edit);
        return page;
    };
    QWidget* page1 = plainPage("132", summary_);
    auto* static1005 = new QLabel(page1);  // emptied at start, not used otherwise
    static1005->setObjectName("1005");
    static1005->hide();
    errors_ = new ErrorLogPageWidget(tabs_);
    // Has to be known before the counter view is first built, which hides its column 3 in this
    // mode.
    errors_->page.oscUserMode = OscUserMode();
    tabs_->addTab(page1, Q(Msg(7001)));
    tabs_->addTab(errors_, Q(Msg(7002)));
    tabs_->addTab(plainPage("134", lifetime_), Q(Msg(7003)));
    if (fourthPage_) tabs_->addTab(plainPage("135", status_), Q(Msg(7004)));
    QFont font = tabs_->tabBar()->font();
    font.setPixelSize(14);
    font.setWeight(QFont::ExtraBold);
    tabs_->tabBar()->setFont(font);
    tabs_->setEnabled(false);
    // Enabling or disabling tabs_ sends no currentChanged, so the colours are renewed by hand here
    // and in AnalysePack.
    ShowTabColours();
    resize(720, 560);
}

// Grey while the tabs are disabled; the selected one blue, the others black.
void AnalyzeCabDialog::ShowTabColours() {
    QTabBar* bar = tabs_->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, !tabs_->isEnabled() ? QColor(128, 128, 128) : i == bar->currentIndex() ? QColor(0, 0, 255) : QColor(0, 0, 0));
}

// Replaces whatever is shown by the pack at path. No success value of the extraction is looked at;
// a rendering that is empty afterwards is shown as kLogNotFound, or as a message on the error
// page.
void AnalyzeCabDialog::AnalysePack(const std::string& path) {
    // The earlier pack's folder is deleted while analysis_ still names it, before Reset.
    if (analysed_ && !analysis_.extractionFolder.empty()) DeleteFolderTree(analysis_.extractionFolder);
    analysis_.Reset();
    analysis_.packPath = path;
    path_->setText(Q(path));
    output_->setEnabled(true);
    errors_->page.ClearPage();
    lifetimeText_.clear();
    statusText_.clear();
    ExtractAndConvertPack(analysis_);
    BuildSummaryText(analysis_);
    analysed_ = true;

    ErrorLogPage& page = errors_->page;
    page.errorLogText = analysis_.errorLog;
    page.counterText = analysis_.counter;
    page.lastErrorText = analysis_.lastError;
    // Without a readable error log the page opens on the counters, if there are any.
    // ShowEepromCounterView does not touch viewState, so 2 is set here; the next click on the
    // page's button then leads to the error log and state 0.
    if (!page.ShowErrorLogView(kFilterAll) && !analysis_.counter.empty()) {
        page.ShowEepromCounterView();
        page.viewState = 2;
    }
    errors_->Refresh();
    summary_->setPlainText(analysis_.summary.empty() ? kLogNotFound : Shown(analysis_.summary));
    lifetimeText_ = analysis_.lifetime.empty() ? kLogNotFound : analysis_.lifetime;
    lifetime_->setPlainText(Shown(lifetimeText_));
    if (fourthPage_) {
        statusText_ = analysis_.hardwareStatus.empty() ? kLogNotFound : analysis_.hardwareStatus;
        status_->setPlainText(Shown(statusText_));
    }
    tabs_->setEnabled(true);
    ShowTabColours();
    update();
}

void AnalyzeCabDialog::OnBrowse() {
    QFileDialog chooser(this);
    chooser.setObjectName("fileDialog");
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilter(NameFilters(Msg(6902)));
    chooser.setDefaultSuffix("CAB");
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    AnalysePack(S(chooser.selectedFiles().front()));
}

void AnalyzeCabDialog::OnDropFiles(const std::vector<std::string>& files) {
    const std::string caption = Msg(6600);
    if (files.size() != 1) {
        Warn(Msg(6608), caption);
        return;
    }
    const std::string& file = files.front();
    const std::string name = plat::BaseName(file);
    const auto dot = name.rfind('.');
    // Runs from the last dot, so "x.tar.gz" yields ".gz"; that ending is therefore tested over its
    // full seven characters. The comparison respects case: "x.cab" and "x.CAB" pass, "x.Cab"
    // brings message 6622.
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    // The length test comes first, since size() - 7 would wrap around for a shorter name and
    // compare would throw.
    const bool tarGz = name.size() >= 7 && name.compare(name.size() - 7, 7, ".tar.gz") == 0;
    if (extension != ".CAB" && extension != ".cab" && extension != ".tgz" && !tarGz) {
        Warn(Msg(6622), caption);
        return;
    }
    AnalysePack(file);
}

void AnalyzeCabDialog::OnCollect() {
    if (!OscUserMode()) return;
    RunSettings& s = Settings();
    // A temporary application object serves just to run ExitInstance. From the TWAIN check onward
    // each path calls this once.
    auto endRun = [&] { return CfwlogtoolApp(s.programFolder, {}).ExitInstance(); };
    if (!CloseScannerApplications()) return;
    if (CheckTwainNotRunning() != 0) {
        endRun();
        return;
    }
    ReadModelList();
    AllocBuffer();
    if (!DetectScanners()) {
        FreeBuffer();
        endRun();
        return;
    }
    if (!WaitForScannerRelease()) {
        endRun();
        return;
    }
    // Both are reset before the thread starts; otherwise values left by an earlier collection
    // could be taken for this one's.
    s.runResult = 0;
    s.workerFinished = false;
    // The collection runs beside this thread, which stays with the progress window. join has to
    // follow: destroying a joinable std::thread ends the program, and the folder search below
    // needs the worker to be done.
    std::thread worker([] { CollectionWorker(); });
    RunProgressWindow();
    worker.join();
    // A result of 1 ends here without an analysis; any other value goes on to look for the pack.
    if (endRun() == 1) return;
    // The newest pack of the scanner collected today in the program folder.
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    char prefix[256];
    std::snprintf(prefix, sizeof prefix, "%s_%04d%02d%02d_", s.executionScannerName.c_str(), now.wYear, now.wMonth, now.wDay);
    std::vector<std::string> packs;
    std::error_code ec;
    // The error_code forms do not throw: an unreadable folder leaves the list empty, and an error
    // on the way stops the loop with the names found so far.
    for (fs::directory_iterator it(s.programFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".CAB") == 0) packs.push_back(name);
    }
    if (packs.empty()) return;
    // The names agree up to the date, so text order is decided by what follows it, and the
    // greatest comes last.
    std::sort(packs.begin(), packs.end());
    AnalysePack(plat::JoinPath(s.programFolder, packs.back()));
}

void AnalyzeCabDialog::OnFileOutput() {
    QFileDialog chooser(this);
    chooser.setObjectName("fileDialog");
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilter(NameFilters(Msg(6922)));
    chooser.setDefaultSuffix("txt");
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const std::string path = S(chooser.selectedFiles().front());
    // The dot is sought in the base name, so one in a folder name is not taken for an extension:
    // "/a.b/log" has none.
    const auto dot = plat::BaseName(path).rfind('.');
    std::string file;
    // The text goes to the name handed back in file, not to path. On failure the method returns
    // without saving.
    if (!CreateSuffixedOutputFile(path, dot == std::string::npos ? "" : plat::BaseName(path).substr(dot), file)) return;
    std::string text;
    // The complete error log is saved, whatever view or filter the page shows.
    for (const std::string* t : {&analysis_.summary, &analysis_.errorLog, &analysis_.counter, &lifetimeText_})
        text += *t;
    if (fourthPage_) text += statusText_;
    AppendStringToFile(file, text);
}

void AnalyzeCabDialog::OnEnd() {
    if (analysed_ && !analysis_.extractionFolder.empty()) DeleteFolderTree(analysis_.extractionFolder);
    analysed_ = false;
    // Qualified, since the class's own reject calls OnEnd and would recurse without end.
    QDialog::reject();
}

}  // namespace analyze_cab_dialog_detail

// Returns null when the widget thread cannot be prepared, so the caller has to test the result.
// The dialog has no parent and nothing here deletes it; its release is up to the caller.
CAnalyzeCabDlg* CreateAnalyzeCabDlg() {
    if (!plat::PrepareWidgetThread()) return nullptr;
    return new analyze_cab_dialog_detail::AnalyzeCabDialog();
}

}  // namespace fwlogtool
