#include "tools/gammaedit/GammaCurve.h"
#include "tools/gammaedit/GammaEditor.h"
#include "tools/gammaedit/LanguageTexts.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace gammaedit {

namespace gamma_editor_detail {

constexpr char kCaption[] = "Gamma Pattern Editor";
constexpr unsigned kVersion[3] = {2, 0, 9};

QString Q(const std::string& s) { return QString::fromStdString(s); }

enum Drag { kIdle = 0, kStroke = 1, kAfterFileDialog = 3 };

class EditorDialog;

// The drawing area, at the dialog's client origin: its pixels are the
// coordinates the plot and the strokes use.
class Canvas : public QWidget {
public:
    Canvas(EditorDialog* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    EditorDialog* owner_;
};

class AboutDialog : public QDialog {
public:
    AboutDialog(const LanguageTexts& texts, QWidget* parent) : QDialog(parent) {
        setObjectName("100");
        setWindowTitle(Q(texts.Dialog(100, "About Gamma Pattern Editor")));
        char version[128];
        std::snprintf(version, sizeof version, "%s %u.%u.%u", texts.String(1100, "Gamma Pattern Editor  Version").c_str(),
                      kVersion[0], kVersion[1], kVersion[2]);
        auto* line = new QLabel(version, this);
        line->setObjectName("1036");
        auto* second = new QLabel(Q(texts.String(1101, "Copyright (C) 2004-2012 Korvane")), this);
        second->setObjectName("1103");
        auto* icon = new QLabel(this);
        icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
        auto* ok = new QPushButton(Q(texts.Dialog(100, "OK")), this);
        ok->setObjectName("1");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* lines = new QVBoxLayout;
        lines->addWidget(line);
        lines->addWidget(second);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addLayout(lines, 1);
        layout->addWidget(ok, 0, Qt::AlignTop);
    }
};

class EditorDialog : public QDialog, public GammaEditor {
public:
    EditorDialog(const LanguageTexts& texts, const std::string& commandLine) : texts_(texts) {
        setObjectName("102");
        setWindowTitle(Q(Dlg("Gamma Pattern Editor")));
        setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon));
        BuildMenu();
        canvas_ = new Canvas(this, this);
        canvas_->setObjectName("GammaCanvas");
        canvas_->setFixedSize(330, 372);

        auto* group = new QGroupBox(Q(Dlg("Gamma")), this);
        gamma_ = new QLineEdit(group);
        gamma_->setObjectName("1001");
        gamma_->setMaxLength(6);
        gamma_->installEventFilter(this);
        auto* row = new QHBoxLayout(group);
        row->addWidget(new QLabel(Q(Dlg("Gamma=")), group));
        row->addWidget(gamma_);
        draw_ = new QPushButton(Q(Dlg("Draw")), this);
        draw_->setObjectName("1020");
        draw_->setVisible(false);
        reverse_ = Check("&Reverse", "1027");
        freeEdit_ = Check("Free&Edit", "1029");
        smooth_ = Check("&Smooth", "1035");
        smooth_->setEnabled(false);

        auto* side = new QVBoxLayout;
        side->addWidget(group);
        side->addWidget(reverse_);
        side->addWidget(freeEdit_);
        side->addWidget(smooth_);
        side->addStretch();
        auto* body = new QHBoxLayout;
        body->setContentsMargins(0, 0, 8, 8);
        body->addWidget(canvas_, 0, Qt::AlignTop | Qt::AlignLeft);
        body->addLayout(side);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setMenuBar(menu_);
        layout->addLayout(body);

        connect(gamma_, &QLineEdit::returnPressed, this, [this] { OnDraw(); });
        connect(draw_, &QPushButton::clicked, this, [this] { OnDraw(); });
        connect(reverse_, &QCheckBox::clicked, this, [this] {
            for (int& v : pattern_) v = 255 - v;
            DrawGammaCurve();
        });
        connect(smooth_, &QCheckBox::clicked, this, [this](bool on) {
            if (!on) return;
            SmoothGammaCurve(pattern_);
            DrawGammaCurve();
        });
        connect(freeEdit_, &QCheckBox::clicked, this, [this](bool on) { OnFreeEdit(on); });

        // Initialisation of the dialog.
        gamma_->setText("1.0");
        pattern_ = IdentityPattern();
        currentPath_ = commandLine;
        pendingLoad_ = !currentPath_.empty();
    }

    QWidget* Window() override { return this; }
    const GammaPattern& Pattern() const override { return pattern_; }

    // ---- what the canvas calls ----
    void Paint(QPainter& painter) {
        if (pendingLoad_) {
            pendingLoad_ = false;
            // The load may show a box: not from inside the painting.
            QTimer::singleShot(0, this, [this] { LoadPending(); });
        }
        const QColor background = canvas_->palette().color(QPalette::Window);
        painter.setPen(background);
        painter.drawText(QRect(kPlotLeft, 0, 270, 22), Qt::AlignLeft | Qt::AlignTop, Q(previousTitle_));
        painter.setPen(canvas_->palette().color(QPalette::WindowText));
        painter.drawText(QRect(kPlotLeft, 0, 270, 22), Qt::AlignLeft | Qt::AlignTop, Q(currentTitle_));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(QPoint(49, 23), QPoint(306, 280)));
        QPoint points[256];
        for (int i = 0; i < 256; ++i) points[i] = QPoint(kPlotLeft + i, kPlotBottom - pattern_[i]);
        painter.setPen(Qt::blue);
        painter.drawPolyline(points, 256);
        if (drag_ == kStroke && strokeTo_ >= strokeFrom_) {
            painter.setPen(Qt::red);
            painter.drawPolyline(points + strokeFrom_, strokeTo_ - strokeFrom_ + 1);
        }
        for (int i = 0; i < 256; ++i) {
            painter.setPen(QColor(i, i, i));
            painter.drawLine(kPlotLeft + i, 321, kPlotLeft + i, 339);
            const int level = pattern_[i] & 0xFF;
            painter.setPen(QColor(level, level, level));
            painter.drawLine(kPlotLeft + i, 344, kPlotLeft + i, 362);
        }
    }
    void MouseDown(int x, int y) { MouseMove(x, y, true); }
    void MouseMove(int x, int y, bool leftHeld) {
        if (!freeEdit_->isChecked() || drag_ == kAfterFileDialog || !leftHeld) return;
        if (!stroke_.Move(x, y, pattern_)) {
            MouseUp();
            return;
        }
        if (drag_ != kStroke) {
            strokeFrom_ = 255;
            strokeTo_ = 0;
        }
        drag_ = kStroke;
        strokeFrom_ = std::min(strokeFrom_, stroke_.ChangedFrom());
        strokeTo_ = std::max(strokeTo_, stroke_.ChangedTo());
        canvas_->update();
    }
    void MouseUp() {
        if (drag_ == kStroke) {
            stroke_.End();
            if (smooth_->isChecked()) SmoothGammaCurve(pattern_);
            drag_ = kIdle;
            DrawGammaCurve();
        }
        drag_ = kIdle;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == gamma_ && event->type() == QEvent::FocusOut) RunComputeGammaCurve();
        return QDialog::eventFilter(watched, event);
    }

private:
    std::string Dlg(const char* english) const { return texts_.Dialog(102, english); }
    QCheckBox* Check(const char* text, const char* id) {
        auto* box = new QCheckBox(Q(Dlg(text)), this);
        box->setObjectName(id);
        return box;
    }
    int Box(unsigned id, const char* english, plat::UINT type) {
        if (layoutDirection() == Qt::RightToLeft) type |= plat::MB_RTLREADING | plat::MB_RIGHT;
        return plat::MessageBoxA(plat::OwnerHandleOfWidget(this), texts_.String(id, english).c_str(), kCaption, type);
    }
    int Prompt(const std::string& text) {
        plat::UINT type = plat::MB_YESNO | plat::MB_ICONQUESTION;
        if (layoutDirection() == Qt::RightToLeft) type |= plat::MB_RTLREADING | plat::MB_RIGHT;
        return plat::MessageBoxA(plat::OwnerHandleOfWidget(this), text.c_str(), kCaption, type);
    }
    void FileError(int result) {
        if (result == kGammaReadFile) Box(105, "Specified fIle cannot be opened.", plat::MB_OK | plat::MB_ICONEXCLAMATION);
        else Box(106, "File format is illegal.", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
    QString NameFilters() const {
        return Q(texts_.String(57346, "Gamma Pattern (*.gma)")) + ";;" + Q(texts_.String(57345, "All Files (*.*)"));
    }

    void BuildMenu() {
        menu_ = new QMenuBar(this);
        menu_->setObjectName("129");
        QMenu* file = menu_->addMenu(Q(texts_.Dialog(129, "&File")));
        auto item = [&](QMenu* menu, const char* text, const char* id, auto handler) {
            QAction* a = menu->addAction(Q(texts_.Dialog(129, text)));
            a->setObjectName(id);
            connect(a, &QAction::triggered, this, handler);
        };
        item(file, "&Load...", "32775", [this] { LoadGammaPattern(); });
        item(file, "&Save", "32772", [this] { SaveGammaPattern(); });
        item(file, "Save &As...", "32773", [this] { SaveGammaPatternAs(); });
        file->addSeparator();
        item(file, "&Close", "32774", [this] { accept(); });
        QMenu* help = menu_->addMenu(Q(texts_.Dialog(129, "&Help")));
        item(help, "&About...", "100", [this] { AboutDialog(texts_, this).exec(); });
    }

    void DrawGammaCurve() { canvas_->update(); }

    void RunComputeGammaCurve() {
        switch (ComputeGammaCurve(gamma_->text().toStdString(), reverse_->isChecked(), pattern_)) {
            case GammaText::Empty:
            case GammaText::Computed: DrawGammaCurve(); break;
            case GammaText::Ignored: break;
            case GammaText::Rejected:
                gamma_->clear();
                Box(102, "Negative value and special character is not acceptable.\nPlease enter positive value.",
                    plat::MB_OK | plat::MB_ICONEXCLAMATION);
                break;
        }
    }

    // "Draw" (Enter): ends a stroke in progress, else computes the curve.
    void OnDraw() {
        if (drag_ == kStroke) MouseUp();
        else RunComputeGammaCurve();
    }

    void OnFreeEdit(bool on) {
        if (on) {
            gamma_->setEnabled(false);
            smooth_->setEnabled(true);
            return;
        }
        if (Box(201, "Current gamma pattern will be initialized.\nContinue?", plat::MB_YESNO | plat::MB_ICONQUESTION) ==
            plat::IDYES) {
            gamma_->setEnabled(true);
            smooth_->setEnabled(false);
            OnDraw();
        } else {
            freeEdit_->setChecked(true);
        }
    }

    void LoadPending() {
        gamma_->setEnabled(false);
        smooth_->setEnabled(true);
        const int result = ReadGammaPatternFile(currentPath_, pattern_);
        if (result != kGammaReadOk) {
            freeEdit_->setChecked(false);
            gamma_->setEnabled(true);
            smooth_->setEnabled(false);
            DrawGammaCurve();
            FileError(result);
            return;
        }
        currentTitle_ = currentPath_;
        DrawGammaCurve();
        reverse_->setChecked(false);
        freeEdit_->setChecked(true);
        smooth_->setChecked(false);
    }

    void LoadGammaPattern() {
        QFileDialog chooser(this);
        chooser.setObjectName("fileDialog");
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        chooser.setNameFilter(NameFilters());
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
        currentPath_ = chooser.selectedFiles().front().toStdString();
        gamma_->setEnabled(false);
        const int result = ReadGammaPatternFile(currentPath_, pattern_);
        if (result != kGammaReadOk) {
            if (!freeEdit_->isChecked()) gamma_->setEnabled(true);
            DrawGammaCurve();
            FileError(result);
        } else {
            smooth_->setEnabled(true);
            freeEdit_->setChecked(true);
            previousTitle_ = currentTitle_;
            currentTitle_ = plat::BaseName(currentPath_);
            DrawGammaCurve();
            reverse_->setChecked(false);
        }
        // The dialog's closing click must not start a stroke on the plot.
        drag_ = kAfterFileDialog;
    }

    void SaveGammaPattern() {
        if (currentPath_.empty()) {
            QFileDialog chooser(this);
            chooser.setObjectName("fileDialog");
            chooser.setOption(QFileDialog::DontUseNativeDialog);
            chooser.setAcceptMode(QFileDialog::AcceptSave);
            chooser.setDefaultSuffix("gma");
            chooser.setNameFilter(NameFilters());
            chooser.selectFile("new.gma");
            if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
            const std::string chosen = chooser.selectedFiles().front().toStdString();
            // The dialog's create prompt: a new file is made only when confirmed.
            if (!plat::FileExists(chosen) &&
                Prompt(plat::BaseName(chosen) + "\nThis file does not exist.\nCreate the file?") != plat::IDYES)
                return;
            currentPath_ = chosen;
            previousTitle_ = currentTitle_;
            currentTitle_ = plat::BaseName(currentPath_);
            DrawGammaCurve();
        }
        if (!WriteGammaPatternFile(currentPath_, pattern_))
            Box(104, "Specified file cannot be created.", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }

    void SaveGammaPatternAs() {
        currentPath_.clear();
        SaveGammaPattern();
    }

    const LanguageTexts& texts_;
    QMenuBar* menu_ = nullptr;
    Canvas* canvas_ = nullptr;
    QLineEdit* gamma_ = nullptr;
    QPushButton* draw_ = nullptr;
    QCheckBox *reverse_ = nullptr, *freeEdit_ = nullptr, *smooth_ = nullptr;
    GammaPattern pattern_{};
    GammaStroke stroke_;
    int drag_ = kIdle;
    int strokeFrom_ = 255, strokeTo_ = 0;
    std::string currentPath_, currentTitle_, previousTitle_;
    bool pendingLoad_ = false;
};

Canvas::Canvas(EditorDialog* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    // The axis labels of the plot and the bars.
    const struct {
        const char* text;
        int x, y, w, h;
    } labels[] = {{"INPUT", 150, 283, 60, 14}, {"O\nU\nT\nP\nU\nT", 30, 100, 14, 96}, {"0", 40, 270, 10, 14},
                  {"255", 300, 283, 24, 14},   {"255", 22, 20, 24, 14},                {"IN\n\nOUT", 4, 320, 40, 44}};
    for (const auto& l : labels) {
        auto* label = new QLabel(l.text, this);
        label->setGeometry(l.x, l.y, l.w, l.h);
        label->setAlignment(Qt::AlignCenter);
    }
    auto* gradation = new QGroupBox("Gradation", this);
    gradation->setGeometry(2, 300, 316, 70);
    gradation->lower();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    owner_->Paint(painter);
}
void Canvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}
void Canvas::mouseMoveEvent(QMouseEvent* e) {
    owner_->MouseMove(e->position().toPoint().x(), e->position().toPoint().y(), (e->buttons() & Qt::LeftButton) != 0);
}
void Canvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->MouseUp();
}

}  // namespace gamma_editor_detail

std::unique_ptr<GammaEditor> CreateGammaEditor(const LanguageTexts& texts, const std::string& commandLine) {
    return std::make_unique<gamma_editor_detail::EditorDialog>(texts, commandLine);
}

int RunGammaEdit(const std::string& programFolder, const std::string& commandLine) {
    LanguageTexts texts;
    texts.LoadResourceDllByLocale(programFolder, "gammaedit", "gammaedit.EXE");
    if (!plat::PrepareWidgetThread()) {
        std::fprintf(stderr, "gammaedit: no display for the editor\n");
        return 1;
    }
    auto editor = CreateGammaEditor(texts, commandLine);
    static_cast<QDialog*>(editor->Window())->exec();
    return 0;
}

}  // namespace gammaedit
