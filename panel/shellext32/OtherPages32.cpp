// The Diagnosis and About pages of the 32-bit generation: the scanner's
// self test (or the outside diagnosis library for device type 15) with the
// date of the last diagnosis, and the versions of the driver files that
// serve the scanner.
#include "panel/shellext/AboutPage.h"
#include "panel/shellext/DevicePages.h"
#include "panel/shellext/DiagnosisPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Commands32.h"
#include "panel/shellext32/DeviceInfo32.h"
#include "panel/shellext32/Pages32.h"
#include "panel/shellext32/PageSet32.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/ui/PropertySheet.h"

#include <QDate>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstring>
#include <memory>
#include <string>

namespace shellext32 {
namespace {

// Used both to read and to store the date of the last diagnosis; the two calls must keep the same
// key and the same value name, the device's local name.
constexpr UINT kDiagnosisKey32 = 2092;
using GetDiagnosticInfoFn32 = void (*)(char*, int);
using StartDiagnosisFn32 = void (*)();

// The Diagnosis page (template 1021).
class DiagnosisPage32 {
public:
    // Only builds the controls. The device is not touched until Start, which the page procedure
    // calls once the widget is embedded in the window.
    explicit DiagnosisPage32(plat::HWND window) : window_(window), widget_(new QWidget()) {
        QWidget* w = widget_.get();
        w->setObjectName("1021");
        auto* grid = new QGridLayout(w);
        auto* label = new QLabel("To diagnose the scanner device:", w);
        label->setObjectName("1002");
        grid->addWidget(label, 0, 0);
        auto* button = new QPushButton("&Diagnose", w);
        button->setObjectName("4003");
        grid->addWidget(button, 0, 1);
        auto* group = new QGroupBox("Report:", w);
        grid->addWidget(group, 1, 0, 1, 2);
        auto* g = new QGridLayout(group);
        report_ = new QPlainTextEdit(group);
        report_->setObjectName("1026");
        report_->setReadOnly(true);
        report_->setMinimumSize(300, 140);
        g->addWidget(report_, 0, 0);
        // Capturing this is sound because the button belongs to widget_, which the page owns and
        // destroys with itself.
        QObject::connect(button, &QPushButton::clicked, [this] { Diagnose(); });
    }
    QWidget* Widget() const { return widget_.get(); }

    void Start() {
        // Only the fullest build knows the outside library, for type 15.
        if (TheBuild32().lastDiagnosticKind >= 12 && ThePageSet().deviceType == 15) shellext::LoadDiagwerk(library_);
        // The report is filled after the device is prepared. Where the outside library was loaded,
        // its information then replaces the stored-date text, since SetReport overwrites the whole
        // report.
        PreparePageDevice(&PageRecordOf(kPageDiagnosis), kPageDiagnosis, window_);
        ShowDiagnosisState();
        // The button works only when the page set's admin flag is nonzero; the report can be read
        // either way.
        widget_->findChild<QPushButton*>("4003")->setEnabled(ThePageSet().adminFlag != 0);
        if (library_.module) ShowDiagwerkInfo();
    }

    // With the outside library the test runs there and the page stores no date. Otherwise the
    // scanner must be free and online, then runs its self test, and the sense state read
    // afterwards selects the result text.
    void Diagnose() {
        PageRecord* r = &PageRecordOf(kPageDiagnosis);
        if (library_.module) {
            reinterpret_cast<StartDiagnosisFn32>(library_.entries[1])();
            ShowDiagwerkInfo();
            return;
        }
        if (shellext::IsScannerHeldByDriver()) {
            // A scanner held by the driver gives only a message; the report and the stored date
            // stay as they are.
            ShowDeviceUnavailableMessage(window_);
            return;
        }
        if (!CheckDeviceOnline(r, window_)) {
            // The code -1 shows the matching text but keeps the date of the earlier diagnosis,
            // because no test was run.
            ShowResult(-1);
            return;
        }
        SendSelfTest(r);
        ShowResult(GetSenseState(r));
    }

private:
    void SetReport(const std::string& text) {
        QString t = QString::fromUtf8(text.c_str());
        // The texts are put together with Windows line ends, while the text control works with
        // single newlines.
        t.replace("\r\n", "\n");
        report_->setPlainText(t);
    }
    void ShowDiagnosisState() {
        std::string text = shellext::ModuleString(1307);
        char stored[33] = {};
        RegKeyHelper* reg = ThePageSet().regHelper;
        // The date line is added only if the registry helper exists, the value can be read and it
        // is not empty. The buffer is one byte larger than the 32 bytes ShowResult stores.
        if (reg && reg->QueryString(kDiagnosisKey32, DeviceLocalName().c_str(), stored, sizeof stored) && stored[0]) {
            text += "\r\n";
            text += shellext::ModuleString(1308);
            text += stored;
        }
        SetReport(text);
    }
    void ShowResult(int code) {
        SetReport(shellext::DiagnosisResultText(code));
        // Any other code, including one that reports a failed test, counts as a diagnosis and
        // updates the date.
        if (code == -1) return;
        const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        char text[32] = {};
        // Copies at most 31 bytes into a zeroed array, so the text stays terminated even if a long
        // date is cut.
        std::strncpy(text, date.toUtf8().constData(), sizeof text - 1);
        if (RegKeyHelper* reg = ThePageSet().regHelper)
            reg->SetStringValue(kDiagnosisKey32, DeviceLocalName().c_str(), text, sizeof text, 1);
    }
    void ShowDiagwerkInfo() {
        // The buffer is zeroed and one byte larger than the size passed, so the last byte stays a
        // terminator even when the library fills all 1024.
        char info[1025] = {};
        // Entry 5 fills the information text and entry 1 starts the test. The casts fix the
        // signatures, so the order of the entries must match them. Callers check library_.module
        // first.
        reinterpret_cast<GetDiagnosticInfoFn32>(library_.entries[5])(info, 1024);
        SetReport(std::string(info) + "\r\n\r\n");
    }

    // Owner of the messages and the window handed to PreparePageDevice.
    plat::HWND window_;
    // Owns the whole control tree; report_ is a plain pointer into it.
    std::unique_ptr<QWidget> widget_;
    QPlainTextEdit* report_ = nullptr;
    // Its module stays null unless Start loaded the library, and that null selects the scanner's
    // own self test.
    shellext::DiagwerkLibrary library_;
};

// Compares the first 11 characters, the length of the prefix itself, so a port such as
// \\.\Usbscan0 matches with whatever number follows. The comparison is case-sensitive.
bool OnUsbPort32() { return DevicePortName().compare(0, 11, "\\\\.\\Usbscan") == 0; }

// The model row's interface: USB (16) or not.
bool RowInterfaceIsUsb32();

}  // namespace

// The mini driver's file of the About page ("%s" the system folder).
const char* MiniDriverFile32(WORD type, bool usbPort, bool rowUsb) {
    // Types 13 and 14 go by the port name in each build, and types 15 and 16 do so except in the
    // yorbel build. What is left goes by the model row. Example: type 9 with a USB row gives
    // KVRFEUSB.DLL, and type 9 without one gives KVRSCMUSD.DLL.
    const bool yorbel = std::strcmp(TheBuild32().name, "yorbelpanel") == 0;
    if (type == 13 || type == 14) {
        if (yorbel) return usbPort ? "%s\\yorbelu.dll" : "%s\\yorbel.dll";
        return usbPort ? "%s\\KVRFEUSB.DLL" : "%s\\KVRSCMUSD.DLL";
    }
    if (!yorbel && type == 15) return usbPort ? "%s\\KVRZAUSB.DLL" : "%s\\KVRSCMUSD.DLL";
    if (!yorbel && type == 16) return usbPort ? "%s\\xantuu.dll" : "%s\\xantu.dll";
    if (rowUsb) return type == 8 ? "%s\\KVRPEUSB.DLL" : type == 9 ? "%s\\KVRFEUSB.DLL" : "%s\\KVRSCMUSB.DLL";
    return "%s\\KVRSCMUSD.DLL";
}

namespace {

bool RowInterfaceIsUsb32() {
    const int32_t row = ThePageSet().modelRow;
    // A negative row means that no model was matched; it must be caught before it is used as an
    // index.
    if (row < 0) return false;
    // The model row indexes the capability table directly, so both tables must keep the same row
    // order.
    const DeviceCapabilityRow32& c = DeviceCapabilityTable32()[row];
    // The interface code counts only when flag 0x10 is set; a row without the flag is taken as not
    // USB.
    return (c.flags & 0x10) && c.interfaceCode == 16;
}

// Bitmap 101, the module's picture, drawn for the frame it fills.
QPixmap AboutBitmap32(const QSize& size) {
    // An empty size falls back to 64 by 64, because a painter cannot draw on a null pixmap.
    QPixmap p(size.isEmpty() ? QSize(64, 64) : size);
    p.fill(QColor(0, 51, 102));
    QPainter painter(&p);
    painter.setPen(Qt::white);
    // Leaves a margin of four pixels on each side: at 64 the outline runs from 4 to 59.
    painter.drawRect(4, 4, p.width() - 9, p.height() - 9);
    painter.drawText(p.rect(), Qt::AlignCenter, "K");
    return p;
}

std::string FromFormat32(const char* format, const std::string& folder) {
    std::string f = format;
    // Only the first %s is replaced, and by plain text replacement, so a percent sign in the
    // folder name does no harm.
    const size_t at = f.find("%s");
    if (at != std::string::npos) f.replace(at, 2, folder);
    for (char& c : f)
        if (c == '\\') c = '/';
    // The Windows file name maps to this platform's in the module layer.
    const size_t slash = f.find_last_of('/');
    // Only the file name is mapped; the folder is kept. Without any slash find_last_of gives npos,
    // which plus 1 wraps to 0, so the whole string is mapped as a name.
    return f.substr(0, slash + 1) + plat::MapModuleName(f.substr(slash + 1));
}

// The About page (template 103).
class AboutPage32 {
public:
    AboutPage32() : widget_(new QWidget()) {
        QWidget* w = widget_.get();
        w->setObjectName("103");
        auto* grid = new QGridLayout(w);
        // The frame of the module's bitmap (control 1039), beside the versions.
        auto* bitmap = new QLabel(w);
        bitmap->setObjectName("1039");
        bitmap->setFixedSize(64, 64);
        bitmap->setPixmap(AboutBitmap32(bitmap->size()));
        grid->addWidget(bitmap, 0, 2, 3, 1, Qt::AlignTop);
        const std::pair<int, const char*> rows[] = {
            {1033, "TWAIN Data Source version:"}, {1034, "Scanner DLL version:"}, {1035, "Mini Driver version:"},
            {1036, "Property Page version:"},     {1037, "USB Port Mapper version:"}, {1038, "SCSI Class Driver version:"},
        };
        int row = 0;
        for (const auto& [id, text] : rows) {
            auto* l = new QLabel(text, w);
            // Captions are named 100 above their value, so 1033 has caption 1133. The mapper row
            // is the exception, with 1012 for its USB caption.
            l->setObjectName(QString::number(id == 1037 ? 1012 : id + 100));
            grid->addWidget(l, row, 0);
            // The second caption shares the grid cell of the first. FillDriverVersionList must run
            // afterwards to hide one of them, or they would overlap.
            if (id == 1037) {
                auto* scsi = new QLabel("NT SCSI Port Mapper version:", w);
                scsi->setObjectName("1011");
                grid->addWidget(scsi, row, 0);
            }
            auto* v = new QLabel(w);
            // The value label carries the bare id, which is how the version list finds it. The row
            // advances only here, after the captions have used it.
            v->setObjectName(QString::number(id));
            grid->addWidget(v, row++, 1);
        }
    }
    QWidget* Widget() const { return widget_.get(); }

    // The support link (label 1014): its target from the internet-shortcut
    // file in the system folder, underlined, the hover colour while the
    // pointer is over it, opened with a click.
    void InitAboutLink() {
        // Called once after construction, since it adds to the existing grid; row 7 lies below the
        // six version rows.
        link_ = new QLabel(widget_.get());
        link_->setObjectName("1014");
        static_cast<QGridLayout*>(widget_->layout())->addWidget(link_, 7, 1, Qt::AlignRight | Qt::AlignBottom);
        const std::string shortcut = plat::JoinPath(shellext::SystemFolderPath(), shellext::ModuleString(2500));
        char target[256] = {};
        // Module string 2501 is the target when the shortcut file or its entry is missing.
        plat::GetPrivateProfileString("InternetShortcut", "URL", shellext::ModuleString(2501), target, 255,
                                      shortcut.c_str());
        target_ = target;
        QFont font = link_->font();
        font.setUnderline(true);
        link_->setFont(font);
        link_->setText(QString::fromUtf8(target));
        link_->setCursor(Qt::PointingHandCursor);
        // The filter is a member of the page and so does not outlive it; Qt drops an event filter
        // when the filter object is destroyed.
        link_->installEventFilter(&filter_);
        Paint(false);
    }
    const std::string& LinkTarget() const { return target_; }
    void Paint(bool hover) {
        QPalette p = link_->palette();
        // COLORREF 0xFFFF while hovered, 0xFF0000 otherwise (0x00BBGGRR).
        p.setColor(QPalette::WindowText, hover ? QColor(0xFF, 0xFF, 0x00) : QColor(0x00, 0x00, 0xFF));
        link_->setPalette(p);
    }

    void FillDriverVersionList() {
        QWidget* w = widget_.get();
        const std::string windows = plat::SystemWindowsFolder();
        const std::string system = shellext::SystemFolderPath();
        const std::string twain = plat::JoinPath(windows, "TWAIN_32/Kvrscan32");
        shellext::SetDlgItemFileVersion(w, 1033, plat::JoinPath(twain, plat::MapModuleName("KVRTW32.DLL")));
        // The scanner library of the first row whose vendor and product id
        // equal the device's exactly.
        std::string library;
        const std::string vendor = DeviceVendor(), product = DeviceProduct();
        // The end row has null strings, so its vendor length must be tested before the comparison.
        // A table with only that row leaves library empty, and the version field is then cleared.
        for (const ModelTableRow* r = TheBuild32().modelTable(); r->vendorLength != 0; ++r)
            if (vendor == r->vendor && product == r->product) {
                library = r->scannerLibrary;
                break;
            }
        if (library.empty()) {
            if (auto* l = w->findChild<QLabel*>("1034")) l->clear();
        } else {
            shellext::SetDlgItemFileVersion(w, 1034, plat::JoinPath(twain, plat::MapModuleName(library)));
        }
        const WORD type = ThePageSet().deviceType;
        const bool usbPort = OnUsbPort32();
        const bool rowUsb = RowInterfaceIsUsb32();
        shellext::SetDlgItemFileVersion(w, 1035, FromFormat32(MiniDriverFile32(type, usbPort, rowUsb), system));
        // The property page's version is that of the module this code runs in.
        shellext::SetDlgItemFileVersion(w, 1036, plat::ThisModulePath());
        // Types 13 to 16 are judged by the port actually in use, the others by their model row.
        // The result picks the driver file and also the caption, so the two agree.
        const bool usb = type >= 13 && type <= 16 ? usbPort : rowUsb;
        const std::string drivers = shellext::ClassDriverFolder(system);
        shellext::SetDlgItemFileVersion(w, 1037, plat::JoinPath(drivers, usb ? "USBSCAN.SYS" : "SCSISCAN.SYS"));
        if (auto* l = w->findChild<QLabel*>("1012")) l->setVisible(usb);
        if (auto* l = w->findChild<QLabel*>("1011")) l->setVisible(!usb);
        shellext::SetDlgItemFileVersion(w, 1038, plat::JoinPath(drivers, "SCSIMAP.SYS"));
    }

private:
    class LinkFilter32 final : public QObject {
    public:
        explicit LinkFilter32(AboutPage32* page) : page_(page) {}
        bool eventFilter(QObject*, QEvent* e) override {
            switch (e->type()) {
            // Hover events return false so that the label still handles them; the release returns
            // true and ends there.
            case QEvent::Enter: page_->Paint(true); return false;
            case QEvent::Leave: page_->Paint(false); return false;
            case QEvent::MouseButtonRelease:
                QDesktopServices::openUrl(QUrl(QString::fromUtf8(page_->LinkTarget().c_str())));
                return true;
            default: return false;
            }
        }

    private:
        AboutPage32* page_;
    };
    std::unique_ptr<QWidget> widget_;
    QLabel* link_ = nullptr;
    std::string target_;
    LinkFilter32 filter_{this};
};

// Holds the single live page between messages, because the page procedure is a free function. It
// is null before the dialog is initialised and after it is destroyed.
std::unique_ptr<DiagnosisPage32>& TheDiagnosisPage32() {
    static std::unique_ptr<DiagnosisPage32> page;
    return page;
}
std::unique_ptr<AboutPage32>& TheAboutPage32() {
    static std::unique_ptr<AboutPage32> page;
    return page;
}

}  // namespace

INT_PTR DiagnosisPageProc32(plat::HWND window, UINT message, WPARAM, LPARAM) {
    // A window without a widget has no controls to fill, so the common page protocol handles every
    // message.
    if (!plat::WidgetOfWindow(window)) return PageProtocol32(kPageDiagnosis, window, message);
    auto& page = TheDiagnosisPage32();
    switch (message) {
    case shellext::WM_INITDIALOG:
        page = std::make_unique<DiagnosisPage32>(window);
        shellext::EmbedPageWidget(window, page->Widget());
        // Runs after embedding, so that messages shown during the start already have a complete
        // page behind them.
        page->Start();
        return 1;
    case shellext::WM_DESTROY:
        // The page and its controls go first, then the device is released.
        page.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return PageProtocol32(kPageDiagnosis, window, message);
    }
}

INT_PTR AboutPageProc32(plat::HWND window, UINT message, WPARAM, LPARAM) {
    // Without a widget only the paint message is answered here; the rest goes to the common
    // protocol.
    if (!plat::WidgetOfWindow(window)) return message == shellext::WM_PAINT ? 0 : PageProtocol32(kPageAbout, window, message);
    auto& page = TheAboutPage32();
    switch (message) {
    case shellext::WM_INITDIALOG:
        page = std::make_unique<AboutPage32>();
        shellext::EmbedPageWidget(window, page->Widget());
        // Comes before the version list, which asks for the device's vendor, product, port and
        // type.
        PreparePageDevice(&PageRecordOf(kPageAbout), kPageAbout, window);
        page->InitAboutLink();
        page->FillDriverVersionList();
        return 0;
    case shellext::WM_DESTROY:
        page.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return 0;  // the About page never closes the sheet
    }
}

}  // namespace shellext32
