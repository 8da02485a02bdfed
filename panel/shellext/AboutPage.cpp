/*
 * Builds the page once in the constructor, naming each label after its control id, and fills it in
 * Start after the page's device has been prepared. The fill derives the driver files from the
 * device type, its interface, the build's tables and the model table, then writes each file's
 * version into the label found by id. The link target is read from a shortcut file, with a module
 * string as the default. Two event filters and a 200 ms timer keep hovered_ up to date, and
 * PaintLink turns that flag into a colour.
 */
#include "panel/shellext/AboutPage.h"

#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildPages.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/sti/Sti.h"
#include "platform/ui/PropertySheet.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace shellext {
namespace about_page {

const char* const kDataSourceFile = "KVRTW32.DLL";
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkHover(255, 255, 0);
constexpr int kHoverMs = 200;

bool TypeIn(WORD type, std::initializer_list<WORD> types) {
    for (WORD t : types)
        if (t == type) return true;
    return false;
}

// The limit counts UTF-16 units and is applied before the conversion, so the UTF-8 result may hold
// more than max bytes. A null text gives an empty string.
std::string Narrow(const WCHAR* text, size_t max) {
    if (!text) return {};
    std::u16string w(text);
    if (w.size() > max) w.resize(max);
    return plat::Utf16ToUtf8(w);
}

// The mini drivers of the types the build does not name itself.
struct MiniDriverRow {
    std::initializer_list<WORD> types;
    const char* scsi;
    const char* usb;
};
const MiniDriverRow kMiniDrivers[] = {
    {{15}, "%s/KVRSCMUSD.DLL", "%s/KVRZAUSB.DLL"},
    {{8}, "%s/KVRSCMUSD-x64.DLL", "%s/KVRPEUSB-x64.DLL"},
    {{9}, "%s/KVRSCMUSD-x64.DLL", "%s/KVRFEUSB-x64.DLL"},
};
// The empty type list matches nothing: this row is the fallback that MiniDriverFileFormat uses by
// name when the table above has no match.
const MiniDriverRow kOtherMiniDriver = {{}, "%s/KVRSCMUSD-x64.DLL", "%s/KVRSCMUSB-x64.DLL"};

// The format may hold at most two %s; with only one, b is passed and ignored. A result longer than
// 599 bytes is cut to fit the buffer.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
    char text[600];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// The interface of the page set's device: true for USB.
bool DeviceOnUsb() {
    const PageSet& s = ThePageSet();
    const WORD type = s.deviceType;
    // Either the port name from the device information or the model's capability row tells the
    // interface. The build decides by device type which of them counts.
    const bool byPort = LaterListsOwnDriverFiles(TheBuild().name) ? LaterPortDecidesInterface(TheBuild().name, type)
                                                                  : InSet(ThePages().classDriverPortTypes, type);
    if (byPort) {
        plat::STI_DEVICE_INFORMATIONW* info = nullptr;
        if (!GetStiDeviceInfo(s.sti, &info) || !info) return false;
        // The prefix is the 11 characters \\.\Usbscan, compared with case, so \\.\Usbscan0 counts
        // as USB. Without device information the function has already answered false, which the
        // page treats as SCSI.
        return Narrow(info->pszPortName, 64).compare(0, 11, "\\\\.\\Usbscan") == 0;
    }
    const DeviceCapabilityRow* row = CapabilityRowOf(s.modelRow);
    return row && (row->flags & 0x10) && row->interfaceCode == 16;
}

// Bitmap 101: the module's picture, drawn here.
QPixmap AboutBitmap(const QSize& size) {
    QPixmap p(size.isEmpty() ? QSize(64, 64) : size);
    p.fill(QColor(0, 51, 102));
    QPainter painter(&p);
    painter.setPen(Qt::white);
    // The outline reaches one pixel past the given size, so taking off 9 leaves an even margin: at
    // 64 by 64 it covers pixels 4 to 59, with 4 free on each side.
    painter.drawRect(4, 4, p.width() - 9, p.height() - 9);
    painter.drawText(p.rect(), Qt::AlignCenter, "K");
    return p;
}

// The label is this filter's parent, so Qt deletes the filter with it. Enter and move events go on
// to the label, while a release or double click is consumed once the target has been handed on.
class LinkFilter final : public QObject {
public:
    LinkFilter(AboutPage* page, QObject* owner) : QObject(owner), page_(page) {}
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            page_->OnLinkHover();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            page_->OpenLinkTarget();
            return true;
        default:
            break;
        }
        return false;
    }

private:
    AboutPage* page_;
};

class PageFilter final : public QObject {
public:
    PageFilter(AboutPage* page, QObject* owner) : QObject(owner), page_(page) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) page_->OnPageMouseMove();
        return false;
    }

private:
    AboutPage* page_;
};

}  // namespace about_page

// The order of the tests is the precedence: a later build's own answer, then the build's two type
// sets, then the table here, then the fallback. A type 15 found in ownFifteenTypes therefore never
// reaches the first row of kMiniDrivers. Type 9, when in neither set, gives KVRFEUSB-x64.DLL for
// USB and KVRSCMUSD-x64.DLL otherwise.
const char* MiniDriverFileFormat(WORD deviceType, bool usb) {
    if (LaterListsOwnDriverFiles(TheBuild().name)) return LaterMiniDriverFileFormat(TheBuild().name, deviceType, usb);
    const BuildPages& pages = ThePages();
    if (InSet(pages.portNameTypes, deviceType)) return usb ? pages.usbMiniDriver : pages.scsiMiniDriver;
    if (InSet(pages.ownFifteenTypes, deviceType)) return usb ? pages.ownFifteenUsb : pages.ownFifteenScsi;
    for (const auto& row : about_page::kMiniDrivers)
        if (about_page::TypeIn(deviceType, row.types)) return usb ? row.usb : row.scsi;
    return usb ? about_page::kOtherMiniDriver.usb : about_page::kOtherMiniDriver.scsi;
}

// A path ending in system32 just gains /Drivers, while one ending in system becomes
// system32/Drivers.
std::string ClassDriverFolder(const std::string& systemFolder) {
    if (!systemFolder.empty() && systemFolder.back() == '2') return systemFolder + "/Drivers";
    return systemFolder + "32/Drivers";
}

std::string SystemFolderPath() {
    const std::string windows = plat::SystemWindowsFolder();
    return windows.empty() ? std::string() : plat::JoinPath(windows, "system32");
}

// Either pointer may be null. The library is cleared before the lookup, so it is empty both when
// the device information fails and when no row matches.
void BuildDriverVersionText(std::string* dataSource, std::string* scannerLibrary) {
    if (dataSource) *dataSource = about_page::kDataSourceFile;
    if (!scannerLibrary) return;
    scannerLibrary->clear();
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info) return;
    const std::string vendor = about_page::Narrow(info->pszVendorDescription, 64);
    const std::string product = about_page::Narrow(info->pszDeviceDescription, 64);
    // A row with vendorLength 0 ends the table. Both names must match exactly, and the first such
    // row wins.
    for (const ModelTableRow* r = ModelTable(); r->vendorLength != 0; ++r) {
        if (vendor == r->vendor && product == r->product) {
            *scannerLibrary = r->scannerLibrary;
            return;
        }
    }
}

void SetDlgItemFileVersion(QWidget* page, int controlId, const std::string& path) {
    // The buffer starts zeroed, so a first byte that is still 0 after the call means there is no
    // version to show.
    char version[64] = {};
    GetFileVersionString(path, version);
    if (auto* label = page->findChild<QLabel*>(QString::number(controlId)))
        label->setText(version[0] ? QString::fromUtf8(version) : QString("not found"));
}

AboutPage::AboutPage() : widget_(new QWidget()) {
    QWidget* w = widget_.get();
    w->setObjectName("103");
    w->setWindowTitle("About");
    // Without tracking, Qt sends move events only while a button is held, and the hover colour
    // could not follow the pointer.
    w->setMouseTracking(true);
    auto* grid = new QGridLayout(w);
    // The id becomes the object name, by which later steps find the label with findChild. An id
    // changed here must change there as well.
    auto label = [](QWidget* parent, QGridLayout* g, int id, const char* text, int row, int column,
                    Qt::Alignment align = Qt::AlignLeft) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::number(id));
        l->setAlignment(align | Qt::AlignVCenter);
        g->addWidget(l, row, column);
        return l;
    };
    auto* bitmap = label(w, grid, 1039, "", 0, 0);
    bitmap->setFixedSize(64, 64);
    label(w, grid, 1002, "Still Image Device DLL for Korvane TWAIN", 0, 1, Qt::AlignHCenter);
    label(w, grid, 1003, "Korvane document scanners", 1, 1, Qt::AlignHCenter);
    auto* imaging = new QGroupBox("Imaging software", w);
    imaging->setObjectName("1006");
    grid->addWidget(imaging, 2, 0, 1, 2);
    auto* g1 = new QGridLayout(imaging);
    label(imaging, g1, 1007, "TWAIN data source version", 0, 0);
    label(imaging, g1, 1033, "6.0.000", 0, 1);
    label(imaging, g1, 1008, "Scanner dll version", 1, 0);
    label(imaging, g1, 1034, "6.0.000", 1, 1);
    label(imaging, g1, 1009, "STI mini driver version", 2, 0);
    label(imaging, g1, 1035, "6.0.000", 2, 1);
    label(imaging, g1, 1010, "STI extend property sheet page version", 3, 0);
    label(imaging, g1, 1036, "6.0.000", 3, 1);
    auto* kernel = new QGroupBox("Windows kernel", w);
    kernel->setObjectName("1024");
    grid->addWidget(kernel, 3, 0, 1, 2);
    auto* g2 = new QGridLayout(kernel);
    label(kernel, g2, 1011, "NT SCSI Port Mapper version", 0, 0);
    // This caption shares its grid cell with 1011, so only one of the two may be visible;
    // FillDriverVersionList switches them by interface.
    label(kernel, g2, 1012, "USB Port Mapper version", 0, 0)->setVisible(false);
    label(kernel, g2, 1037, "1999.00.000", 0, 1);
    label(kernel, g2, 1015, "SCSI Scanner class driver version", 1, 0);
    label(kernel, g2, 1038, "not found", 1, 1);
    auto* hidden = new QGroupBox("Windows kernel", w);
    hidden->setObjectName("1025");
    hidden->setVisible(false);
    label(w, grid, 1013, "User support information:", 4, 0);
    link_ = label(w, grid, 1014, "", 4, 1, Qt::AlignRight);
    link_->setCursor(Qt::PointingHandCursor);  // the link cursor
    link_->setMouseTracking(true);
    link_->installEventFilter(new about_page::LinkFilter(this, link_));
    w->installEventFilter(new about_page::PageFilter(this, w));
}

// Defaulted here and not in the header, which only declares QWidget: unique_ptr needs the complete
// type to delete it.
AboutPage::~AboutPage() = default;

void AboutPage::Start(plat::HWND pageWindow) {
    pageWindow_ = pageWindow;
    PageRecord& r = PageRecordOf(kPageAbout);
    r.window = pageWindow;
    const int prepared = PreparePageDevice(&r, kPageAbout, pageWindow);
    // A later build leaves the page empty for a device it cannot serve at
    // all (state 3); the sheet closes at the next paint.
    if (TheLaterBuild() && prepared == 0 && ThePageSet().deviceState == 3) return;
    // Otherwise the page goes on whatever the preparation gives.
    FillDriverVersionList();
    InitAboutLink();
    auto* bitmap = widget_->findChild<QLabel*>("1039");
    bitmap->setPixmap(about_page::AboutBitmap(bitmap->size()));
}

void AboutPage::FillDriverVersionList() {
    QWidget* w = widget_.get();
    const std::string windows = plat::SystemWindowsFolder();
    const std::string system = SystemFolderPath();
    const std::string drivers = ClassDriverFolder(system);
    std::string dataSource, library;
    BuildDriverVersionText(&dataSource, &library);
    SetDlgItemFileVersion(w, 1033, about_page::Format("%s/TWAIN_32/Kvrscan32/%s", windows, dataSource));
    SetDlgItemFileVersion(w, 1034, about_page::Format("%s/TWAIN_32/Kvrscan32/%s", windows, library));
    // This one answer picks the mini driver, the file behind 1037 and the caption shown beside it,
    // so the three agree.
    const bool usb = about_page::DeviceOnUsb();
    SetDlgItemFileVersion(w, 1035, about_page::Format(MiniDriverFileFormat(ThePageSet().deviceType, usb), system));
    SetDlgItemFileVersion(w, 1036, plat::ThisModulePath());
    SetDlgItemFileVersion(w, 1037, about_page::Format(usb ? "%s/USBSCAN.SYS" : "%s/SCSISCAN.SYS", drivers));
    w->findChild<QLabel*>("1012")->setVisible(usb);
    w->findChild<QLabel*>("1011")->setVisible(!usb);
    SetDlgItemFileVersion(w, 1038, about_page::Format("%s/SCSIMAP.SYS", drivers));
}

void AboutPage::InitAboutLink() {
    shortcutPath_ = plat::JoinPath(SystemFolderPath(), "KVRTWAIN.URL");
    char target[256] = {};
    // ModuleString(2501) is the default for a missing entry. The size passed is one less than the
    // zeroed buffer, so the text stays terminated.
    plat::GetPrivateProfileString("InternetShortcut", "URL", ModuleString(2501), target, 255, shortcutPath_.c_str());
    linkTarget_ = target;
    QFont font = link_->font();
    font.setUnderline(true);
    link_->setFont(font);
    link_->setText(QString::fromUtf8(target));
    // The flag must be reset before PaintLink, which chooses the colour from it.
    hovered_ = false;
    PaintLink();
    // The size hint depends on the text and the underlined font, so this has to follow both.
    link_->setFixedSize(link_->sizeHint());  // the link is as large as its text, right-aligned
}

void AboutPage::PaintLink() {
    QPalette p = link_->palette();
    p.setColor(QPalette::WindowText, hovered_ ? about_page::kLinkHover : about_page::kLinkBlue);
    p.setColor(QPalette::Window, widget_->palette().color(QPalette::Button));
    // A label paints no background of its own unless auto-fill is on, and the Window colour would
    // have no effect.
    link_->setAutoFillBackground(true);
    link_->setPalette(p);
}

void AboutPage::OnLinkHover() {
    // Further moves during a hover end here, so they neither repaint nor start another timer.
    if (hovered_) return;
    hovered_ = true;
    PaintLink();
    // With a page window the timer repeats until OnTimer kills it. Without one, a single shot
    // stands in, which OnTimer must start again; widget_ as its context cancels it when the widget
    // is destroyed.
    if (pageWindow_) plat::SetTimer(pageWindow_, 1, about_page::kHoverMs);
    else QTimer::singleShot(about_page::kHoverMs, widget_.get(), [this] { OnTimer(1); });
}

// The timer is left running: its next tick finds hovered_ false and ends it.
void AboutPage::OnPageMouseMove() {
    if (!hovered_) return;
    hovered_ = false;
    PaintLink();
}

void AboutPage::OnTimer(UINT_PTR id) {
    if (id != 1) return;
    if (hovered_) {
        // Polling the pointer also catches it leaving the page altogether, when no move event
        // reaches the page to end the hover.
        if (link_->underMouse()) {
            if (!pageWindow_) QTimer::singleShot(about_page::kHoverMs, widget_.get(), [this] { OnTimer(1); });
            return;  // the timer keeps running
        }
        hovered_ = false;
        PaintLink();
    }
    if (pageWindow_) plat::KillTimer(pageWindow_, 1);
}

// Opens the stored target and not the label's text; the result only tells whether Qt could pass
// the address on.
int AboutPage::OpenLinkTarget() {
    return QDesktopServices::openUrl(QUrl(QString::fromUtf8(linkTarget_.c_str()))) ? 1 : 0;
}

}  // namespace shellext
