/*
 * Runs the preview from the scan to the display and carries the scanning area between the preview
 * window and the source's frame capability. InvokePreviewScan starts the fetch on a thread and
 * PostPreviewScan takes up its result, while UpdatePreview fetches in the calling thread; both
 * then display through ShowPreviewImage. The fetcher, its image information and one temporary file
 * are shared by these paths, and m_Running and m_PendingUpdates keep a new scan from starting in
 * the middle of one. Rectangles are pixels of the preview image in the window and fixed-point
 * frames in the source's unit outside it.
 */
#include "gui/preview/PreviewMode.h"

#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/MagnificationComboBox.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/preview/PreviewUtilClass.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/preview/RulerView.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "platform/base/Paths.h"
#include "platform/twain/TwainValues.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr uint16_t kFramesEnabled = 0xB00B;  // 1: a scanning area can be set
constexpr uint16_t kFrameUnit = 0xA01F;      // unit of the frames below
constexpr uint16_t kFrames = 0xA020;         // the frames in their own unit
constexpr int32_t kScanningAreaItem = 364;   // the scanning area's item of the normal window
constexpr int32_t kUnit1200 = 0x8000;        // 1/1200 inch
constexpr uint32_t kWarningIcon = 2, kOkButton = 0x400;

// Whole is signed and Frac is added to it, so -1.25 is held as Whole -2 and Frac 49152 (0.75).
float ToFloat(const TW_FIX32& f) {
    const auto& s = twsourcegui::Source();
    if (s.fix32ToFloat) return s.fix32ToFloat(f);
    return static_cast<float>(f.Whole) + static_cast<float>(f.Frac) / 65536.0f;
}

// Rounds to the nearest 1/65536, away from zero on a tie, then splits the number: -1.25 becomes
// -81920, whose upper half is -2 and lower half 49152. Whole has 16 bits, so a value must lie from
// -32768 to just below 32768.
TW_FIX32 ToFix32(float v) {
    const auto& s = twsourcegui::Source();
    if (s.floatToFix32) return s.floatToFix32(v);
    const auto raw = static_cast<int32_t>(v * 65536.0f + (v < 0 ? -0.5f : 0.5f));
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xFFFF)};
}

// ConvertUnits of the source; without it the value is kept.
float Convert(float value, int32_t from, int32_t to, float resolution) {
    const auto& s = twsourcegui::Source();
    return s.convertUnits ? s.convertUnits(value, from, to, resolution) : value;
}

QString TrPreviewMode(const char* text) { return QCoreApplication::translate("PreviewMode", text); }

// The image file of a preview: an empty "prv" file in the temporary folder.
std::string MakePreviewFile() {
    // The name is reserved by creating the file. An empty result means that no file could be made,
    // which DeleteTempFile and ShowPreviewImage both check for.
    std::string pattern = plat::GetTempPath() + "prvXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

}  // namespace

// Works without a ui: the window then has no title or icon from it and PreviewClosed is not
// connected to the normal window.
PreviewMode::PreviewMode(QT_UI* ui, QWidget* host, IndividualSettingsCollection* individual)
    : QObject(nullptr), GuiBase(ui, GuiBase::WindowPart{}), m_Ui(ui), m_Host(host), m_UserSettings(nullptr),
      m_Individual(individual) {
    m_Fetcher = new PreviewUtilClass(GetDS());
    m_Window = new PreviewWindow(host);
    Ui_PreviewWindow* form = m_Window->GetUi();
    m_Window->setMinimumSize(0, 502);
    // The hints ask for a title and a maximise button but name no close button.
    m_Window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    if (ui) {
        m_Window->setWindowTitle(ui->GetWindowTitle());
        m_Window->setWindowIcon(ui->GetWindowIcon());
    }
    connect(m_Window, &PreviewWindow::RectChanged, this, &PreviewMode::ChangeRect);
    // Connected by text, so the signal and the slot are looked up at run time; renaming either one
    // still compiles but breaks the connection.
    if (QWidget* normal = ui ? ui->GetAddHookModeInstance() : nullptr)
        connect(m_Window, SIGNAL(PreviewClosed()), normal, SLOT(ClosePreview()));
    connect(m_Window, &PreviewWindow::ColorDialogOpenSignal, this, &PreviewMode::ColorDialogOpenSlot);
    // The English text is also the translation key in the "ToolTipText" context, so rewording it
    // here loses the translation.
    const std::pair<QWidget*, const char*> tips[] = {
        {form->AbridgeButton, "Click to zoom out of the image."},
        {form->AmplifyButton, "Click to zoom in on the image."},
        {form->MagnificationCombo, "Magnification"},
        {form->FitAreaButton, "Fit page."},
        {form->FitWidthButton, "Fit width."},
        {form->FitHeightButton, "Fit height."},
        {form->CreateRectButton, "Set up a new scanning area."},
        {form->EditRectButton, "Edit the scanning area."},
        {form->MarqueeZoomButton, "Zoom in the selected area."},
        {form->HandToolButton, "Change display position by dragging the mouse."},
        {form->OptionToolButton, "Make settings for the display of the preview."},
    };
    for (const auto& [control, text] : tips) {
        const QString translated = QCoreApplication::translate("ToolTipText", text);
        // The accessible name takes the plain text, before the tool tip turns it into rich text.
        control->setAccessibleName(translated);
        control->setToolTip(twsourcegui::ToRichText(translated));
    }
    form->EditBarcodeButton->hide();
    form->HorizontalRulerView->SetOrientation(0);
    form->VerticalRulerView->SetOrientation(1);
    m_Window->SetRulersVisible(true);
    m_Window->SetGridVisible(false);
    m_Window->HideBarcodeRegion();
    // The end of the thread is passed on as GetPreviewFinished; PostPreviewScan is not connected
    // here.
    connect(m_Fetcher, &QThread::finished, this, &PreviewMode::GetPreviewFinished);
    // The status bar gets a pointer to m_InfoSource, which in turn points into the fetcher. Both
    // have to outlive the window.
    m_InfoSource = PreviewInfoSource{&m_Fetcher->Info(), individual};
    form->statusbar->SetInfoSource(&m_InfoSource);
}

// The order matters: the thread ends before its handle is closed and its file deleted, and the
// window goes before the fetcher, whose image information the status bar points to. The window may
// already be gone, which the test and the delete both allow for.
PreviewMode::~PreviewMode() {
    m_Fetcher->wait();
    m_Fetcher->Close();
    if (m_Window) m_Window->Dismiss();
    DeleteTempFile();
    delete m_Window.data();
    delete m_Fetcher;
}

// A null pointer is stored but not passed on, so the window keeps the settings it had.
void PreviewMode::SetUserSettings(GuiUserSettings* settings) {
    m_UserSettings = settings;
    if (settings) m_Window->SetSettings(settings);
}

PreviewWindow* PreviewMode::GetPreviewWindow() const { return m_Window.data(); }

bool PreviewMode::IsActiveAndVisible() const { return m_Window && m_Window->isActiveWindow() && m_Window->isVisible(); }

bool PreviewMode::IsPreviewWindowVisible() const { return m_Window && m_Window->isVisible(); }

bool PreviewMode::IsPreviewWindowActive() const { return m_Window && m_Window->isActiveWindow(); }

// Gives 0 without individual settings or when they cannot be read; CurrentStreamText has no text
// for 0.
int32_t PreviewMode::StreamLayout() const {
    if (!m_Individual) return 0;
    try {
        return m_Individual->state.GetStreamLayout();
    } catch (const CapException&) {
        return 0;
    }
}

void PreviewMode::DeleteTempFile() {
    if (!m_TempFile.empty()) std::remove(m_TempFile.c_str());
    m_TempFile.clear();
}

// Refused while an update is counted or a scan is running, since a second call would delete the
// file the first is writing. The previous file is removed before the new name replaces it, because
// m_TempFile is the one record of it.
void PreviewMode::InvokePreviewScan() {
    if (m_PendingUpdates != 0 || m_Running) return;
    emit StateChanged("InvokePreViewScan#01");
    m_Window->HideForScan();
    emit StateChanged("InvokePreViewScan#02");
    m_State = 1;
    DeleteTempFile();
    m_TempFile = MakePreviewFile();
    emit StateChanged("InvokePreViewScan#03");
    // Without a handle the source refuses the fetch (87) and the failure
    // is reported when the thread has ended.
    m_Fetcher->EnsureOpen();
    emit StateChanged("InvokePreViewScan#04");
    if (m_Ui) m_Ui->ShowPreviewingDialog();
    emit StateChanged("InvokePreViewScan#05");
    // Stays set until PostPreviewScan runs, so each started scan needs that call before the next
    // one is accepted.
    m_Running = true;
    m_Fetcher->Start(m_TempFile.data(), StreamLayout(), m_State);
    emit StateChanged("InvokePreViewScan#06");
}

// Clears m_Running first, so that an early return still allows another scan. When the source was
// closed, the failed fetch ends without a message.
void PreviewMode::PostPreviewScan() {
    m_Running = false;
    emit StateChanged("PostPreViewScan#01");
    m_Window->activateWindow();
    emit StateChanged("PostPreViewScan#02");
    if (m_Ui) m_Ui->HideCancelDialog();
    if (m_Fetcher->Result() != 0) {
        if (!m_Fetcher->Info().sourceClosed) ShowErrorMessage(m_Fetcher->Result());
        return;
    }
    emit StateChanged("PostPreViewScan#03");
    // This runs from the thread's finished signal: a setting that cannot be
    // read is reported here, as a failed display.
    bool shown = false;
    try {
        shown = ShowPreviewImage(true);
    } catch (const CapException& error) {
        m_Window->hide();
        ShowCapErrorMessage(error);
        // The error has just been reported, so this keeps the general message below from following
        // it.
        shown = true;
    }
    if (!shown) {
        m_Window->hide();
        ShowErrorMessage(0);
    }
    emit StateChanged("PostPreViewScan#04");
    emit StateChanged("PostPreViewScan#05");
    m_Window->on_MarqueeZoomButton_clicked();
}

// Gives false when there is nothing to place or the image does not load, and leaves hiding the
// window and the message to the caller. A capability that cannot be read passes through as a
// CapException. The image is loaded first, as the limits, the rulers and the scanning area all
// refer to its pixels.
bool PreviewMode::ShowPreviewImage(bool fitPage) {
    const PreviewImageInfo& info = m_Fetcher->Info();
    // Without its image information (an incomplete read) the page cannot be placed.
    if (!info.valid || m_TempFile.empty()) return false;
    if (!m_Window->LoadPreviewImage(QString::fromLocal8Bit(m_TempFile.c_str()), info.rotation, info.resolution,
                                    m_Window->GetRulerUnits(), fitPage))
        return false;
    m_BlankPage = info.blank;
    SetAreaLimits();
    m_Window->SetRectEditingDisabled(!FramesEnabled());
    Ui_PreviewWindow* form = m_Window->GetUi();
    for (RulerView* ruler : {form->HorizontalRulerView, form->VerticalRulerView})
        ruler->SetUp(QSize(info.width, info.length), info.rotation, info.resolution, m_Window->GetRulerUnits());
    UpdateScanningAreaRect();
    if (m_Ui) m_Window->PlaceBeside(m_Ui->GetAddHookModeInstance());
    m_Window->ShowWindow();
    // Laid out again once the window is shown, because the image is fitted to the viewport and
    // showing can change its size.
    m_Window->Relayout();
    return true;
}

// Limits are in pixels of the preview image. The minimum is res by res, which is one inch square:
// 200 x 200 at 200 dpi. The settable size comes in 1/1200 inch, so a width of 10200 is 8.5 inches
// or 1700 pixels at 200 dpi.
void PreviewMode::SetAreaLimits() {
    if (!FramesEnabled()) {
        m_Window->SetRectEditingDisabled(true);
        return;
    }
    const PreviewImageInfo& info = m_Fetcher->Info();
    const float res = info.resolution;
    float width = 0, length = 0;
    const auto& s = twsourcegui::Source();
    QRectF maximum(0, 0, info.width, info.length);
    // Without a settable size the page itself bounds the area.
    if (s.getCurrentSettableFrameSize && s.getCurrentSettableFrameSize(GetDS(), &width, &length, false, true, true))
        maximum = QRectF(0, 0, Convert(width, kUnit1200, TWUN_PIXELS, res), Convert(length, kUnit1200, TWUN_PIXELS, res));
    m_Window->SetAreaLimits(QRectF(0, 0, res, res), maximum, ScanningArea);
    m_Window->SetRectEditingDisabled(false);
}

// An impact of 2 needs no new image and 3 also fits the page again; other values keep the present
// view. Nothing is fetched while the window is hidden.
void PreviewMode::UpdatePreview(int32_t impact) {
    if (!m_Window->isVisible() || impact == 2) return;
    m_PendingUpdates += 1;
    emit StateChanged("UpdatePreview#01");
    // A request that arrives while a pass runs (events handled while the
    // source works) is counted; the running pass then goes once more.
    if (m_PendingUpdates == 1) {
        for (;;) {
            emit StateChanged("UpdatePreview#02");
            const int r = m_Fetcher->FetchPreview(m_TempFile.data(), StreamLayout(), m_State);
            emit StateChanged("UpdatePreview#03");
            if (r != 0) {
                if (m_Fetcher->Info().sourceClosed) {
                    m_PendingUpdates = 0;
                    break;
                }
                emit StateChanged("UpdatePreview#05");
                ShowErrorMessage(r);
                // Has to return to 0 on each way out: the loop is entered at a count of exactly 1,
                // and InvokePreviewScan refuses while it is not 0.
                m_PendingUpdates = 0;
                break;
            }
            emit StateChanged("UpdatePreview#04");
            if (!ShowPreviewImage(impact == 3)) {
                m_Window->hide();
                ShowErrorMessage(0);
                m_PendingUpdates = 0;
                break;
            }
            // Several requests during one pass are merged into a single further pass. Three of
            // them raise the count to 4; it drops to 3 here and is then set to 1, so the page is
            // fetched once more and not three times.
            m_PendingUpdates -= 1;
            if (m_PendingUpdates <= 0) break;
            m_PendingUpdates = 1;
        }
    }
    emit StateChanged("UpdatePreview#06");
}

// A code of 0 stands for a fetch that succeeded but whose image could not be shown, and selects
// the memory text; other codes are failures of the fetch. Without a ui there is no message.
void PreviewMode::ShowErrorMessage(int32_t code) {
    const QString text = code != 0 ? QObject::tr("Failed to preview the scanned image.")
                                   : QObject::tr("Not enough memory available to complete the preview.");
    if (!m_Ui) return;
    m_Ui->MessageBoxA(m_Ui->GetAddHookModeInstance(), kWarningIcon, m_Ui->GetMessageTitle(), text, kOkButton);
}

void PreviewMode::DeletePreviewFile() {
    m_Window->Dismiss();
    DeleteTempFile();
}

// Tells whether the source was closed, the case in which a failed fetch is not reported.
bool PreviewMode::GetPreviewFlag() const { return m_Fetcher->Info().sourceClosed; }

bool PreviewMode::IsBlankPage() const { return m_BlankPage; }

// The -1 lies outside the 0-2 that ShowPageNotice looks up, so an unknown type adds no sentence.
// GetPreviewStreamNumber uses 0 in the same way, as its streams are 1 and 2.
int32_t PreviewMode::GetPreviewPixelType() const {
    return m_Fetcher->Info().valid ? m_Fetcher->Info().pixelType : -1;
}

int32_t PreviewMode::GetPreviewStreamNumber() const {
    return m_Fetcher->Info().valid ? m_Fetcher->Info().streamNumber : 0;
}

// Each sentence serves two layouts. Others, among them the 0 that StreamLayout falls back to, give
// an empty text.
QString PreviewMode::CurrentStreamText(int32_t layout) {
    switch (layout) {
    case 15:
    case 26: return TrPreviewMode("The setting of current stream is B&W.");
    case 16:
    case 27: return TrPreviewMode("The setting of current stream is Grayscale.");
    case 17:
    case 28: return TrPreviewMode("The setting of current stream is Color.");
    case 21:
    case 32: return TrPreviewMode("The setting of current stream is Short.");
    case 22:
    case 33: return TrPreviewMode("The setting of current stream is Long.");
    default: return QString();
    }
}

// Kinds 1 and 3 set a fact about the page above the setting of the stream: pixel type 2 with
// layout 15 gives the color sentence, then the B&W one. Either half can be empty, but the line
// break stays. An unknown kind leaves the window untouched.
void PreviewMode::ShowPageNotice(int32_t kind) {
    // Translated once, on first use.
    static const QString kModes[3] = {TrPreviewMode("The image mode of this page is black and white."),
                                      TrPreviewMode("The image mode of this page is grayscale."),
                                      TrPreviewMode("The image mode of this page is color.")};
    static const QString kLengths[2] = {TrPreviewMode("This document's length is shorter than the reference length."),
                                        TrPreviewMode("This document's length is longer than the reference length.")};
    QString text;
    switch (kind) {
    case 0: text = TrPreviewMode("This page is blank."); break;
    case 1: {
        const int32_t type = GetPreviewPixelType();
        text = (type >= 0 && type <= 2 ? kModes[type] : QString()) + "\n" + CurrentStreamText(StreamLayout());
        break;
    }
    case 2: text = TrPreviewMode("This page will not be output when scanning."); break;
    case 3: {
        const int32_t stream = GetPreviewStreamNumber();
        // Stream 1 reads the "shorter" sentence at index 0 and stream 2 the "longer" one at index
        // 1.
        text = (stream == 1 || stream == 2 ? kLengths[stream - 1] : QString()) + "\n" +
               CurrentStreamText(StreamLayout());
        break;
    }
    default: return;
    }
    ShowNotice(text);
}

// Takes the rectangles and their editing away while a notice is up.
// UpdateScanningAreaAccess(false) brings them back if frames can be set.
void PreviewMode::ShowNotice(const QString& text) {
    m_Window->HideAreaRect(ScanningArea);
    m_Window->SetRectEditingDisabled(true);
    m_Window->HideAreaRect(BarcodeRegion);
    m_Window->ShowNotice(text);
}

void PreviewMode::SetNoticeVisible(bool visible) { m_Window->SetNoticeVisible(visible); }

// Editing and visibility go together: a mismatch or a source without settable frames hides both
// rectangles, otherwise both are shown.
void PreviewMode::UpdateScanningAreaAccess(bool mismatch) {
    const bool disabled = mismatch || !FramesEnabled();
    m_Window->SetRectEditingDisabled(disabled);
    for (RectType type : {ScanningArea, BarcodeRegion}) {
        if (disabled) m_Window->HideAreaRect(type);
        else m_Window->ShowAreaRect(type);
    }
}

void PreviewMode::UpdateStatusTexts() { m_Window->GetUi()->statusbar->UpdateTexts(); }

// Asks the source on each call and keeps no copy, so the answer follows a changed setting.
bool PreviewMode::FramesEnabled() const {
    try {
        return GuiCapValue(GetDS(), kFramesEnabled).GetCurrentItem16() == 1;
    } catch (const CapException&) {
        return false;  // without the capability no area can be set
    }
}

// Returns an index, not a TWAIN unit: the conversions below read 0 as centimetres, 2 as pixels and
// the rest as inches. The list must be built before its current index is read.
int32_t PreviewMode::FrameUnit() const {
    GuiUnitsList units(GetDS(), kFrameUnit);
    units.BuildValidList();
    return units.GetCurrentIndex();
}

float PreviewMode::ScanResolution() const {
    GuiResolution list(GetDS());
    list.BuildValidList();
    return static_cast<float>(GetPresetResolution(list.GetCurrentIndex()));
}

// Prefers the resolution of the fetched page, as the frame is drawn on that image; before a page
// is there the scan setting stands in.
float PreviewMode::ImageResolution() const {
    const PreviewImageInfo& info = m_Fetcher->Info();
    return info.valid && info.resolution > 0 ? info.resolution : ScanResolution();
}

// Preview pixels per scan pixel: a page fetched at 100 dpi for a 300 dpi scan gives 0.333. It is 1
// when either resolution is unknown, which also keeps SceneRectToFrame from dividing by zero.
float PreviewMode::PixelRatio() const {
    const PreviewImageInfo& info = m_Fetcher->Info();
    if (!info.valid || info.resolution <= 0) return 1.0f;
    const float scan = ScanResolution();
    return scan > 0 ? info.resolution / scan : 1.0f;
}

QRectF PreviewMode::FrameToSceneRect(const TW_FRAME& frame) const {
    const int32_t unit = FrameUnit();
    const float image = unit == 2 ? 0.0f : ImageResolution();
    const auto edge = [&](const TW_FIX32& v) -> qreal {
        const float value = ToFloat(v);
        if (unit == 2) return value * static_cast<float>(pixelScale) * PixelRatio();
        return Convert(value, unit == 0 ? TWUN_CENTIMETERS : TWUN_INCHES, TWUN_PIXELS, image);
    };
    QRectF r;
    r.setTop(edge(frame.Top));
    r.setBottom(edge(frame.Bottom));
    r.setLeft(edge(frame.Left));
    r.setRight(edge(frame.Right));
    return r;
}

// The inverse of FrameToSceneRect, dividing by the same factors: 800 goes back to 2400. A change
// to one of the two has to be made in the other, or the area shifts each time it is read back.
TW_FRAME PreviewMode::SceneRectToFrame(const QRectF& rect) const {
    const int32_t unit = FrameUnit();
    const float image = unit == 2 ? 0.0f : ImageResolution();
    const auto edge = [&](qreal v) {
        const auto value = static_cast<float>(v);
        if (unit == 2) return ToFix32(value / static_cast<float>(pixelScale) / PixelRatio());
        return ToFix32(Convert(value, TWUN_PIXELS, unit == 0 ? TWUN_CENTIMETERS : TWUN_INCHES, image));
    };
    TW_FRAME f{};
    f.Left = edge(rect.left());
    f.Top = edge(rect.top());
    f.Right = edge(rect.right());
    f.Bottom = edge(rect.bottom());
    return f;
}

QRectF PreviewMode::GetFrameSceneRect() const { return FrameToSceneRect(ReadCapFrame(GetDS(), kFrames)); }

// Returns whether a rectangle was placed. Reading the frame can throw a CapException, which
// ReadStreamState turns into a hidden rectangle.
bool PreviewMode::UpdateScanningAreaRect() {
    if (!FramesEnabled()) {
        m_Window->HideAreaRect(ScanningArea);
        return false;
    }
    m_Window->SetAreaRect(GetFrameSceneRect(), ScanningArea);
    return true;
}

void PreviewMode::ReadStreamState() {
    try {
        UpdateScanningAreaRect();
    } catch (const CapException&) {
        m_Window->HideAreaRect(ScanningArea);
    }
}

// Does not write the capability itself but hands the frame to the normal window, under the item
// and capability it belongs to. False means that nothing was handed over: another rectangle type,
// no ui or no normal window.
bool PreviewMode::ChangeRect(QRectF rect, RectType type) {
    if (type != ScanningArea || !m_Ui) return false;
    AddHookMode* normal = m_Ui->GetAddHookModeInstance();
    if (!normal) return false;
    normal->ApplyPreviewRect(kScanningAreaItem, kFrames, SceneRectToFrame(rect));
    return true;
}

// The colour dialog is reported to the ui through the same state as an open message box.
void PreviewMode::ColorDialogOpenSlot(bool open) {
    if (m_Ui) m_Ui->SetMessageBoxOpen(open);
}
