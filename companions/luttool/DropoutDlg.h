// The dropout colour dialog (dialog 1000 "Select Dropout color"): the sample
// picture as it is and as it looks after dropout, and one tab (dialog 1021
// "Color %d") per dropout colour, where the colour is typed or picked on the
// picture, with its sensitivity, priority black and dropout switch. Controls
// carry their ids as object names ("ctl1003" the red edit, ...).
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QSlider;
class QCheckBox;
class QTabBar;
class QPushButton;
class QToolButton;
class CDropoutDlg;
struct LUT_PARAM;
struct LutBlock;

// A colour swatch: paints its whole area in one colour.
class CColorBox : public QWidget {
public:
    explicit CColorBox(QWidget* parent);
    void SetColor(QColor c);
    QColor Color() const { return color; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color;
};

// One colour tab.
class CDropoutSheet : public QWidget {
    Q_OBJECT
public:
    CDropoutSheet(CDropoutDlg* dialog, int index);

    // The field values (kept while no window shows them).
    int blue = 0;
    int green = 0;
    int red = 0;
    int priorityBlack = 0;
    int sensitivity = 15;
    int sensitivityText = 15;
    int dropout = 0;

    // Shows the field values in the controls (the class library's
    // UpdateData(FALSE)).
    void ShowValues();
    // Reads the controls into the fields; a value out of range is reported
    // in a message box and leaves every field as it was (false).
    bool ReadValues();
    // Enables the value controls by the dropout switch (priority black
    // stays disabled for the operation panel).
    void EnableControls();
    // The sheet start: ranges, values, swatch and enabling.
    void Start();
    // A colour picked on the picture preview.
    void TakePickedColour(int r, int g, int b);

    QWidget* Control(int id) const;

private:
    void OnSheetChange();
    void OnSliderMoved();

    CDropoutDlg* dialog;
    QLineEdit* redEdit;
    QLineEdit* greenEdit;
    QLineEdit* blueEdit;
    QCheckBox* priorityBox;
    QCheckBox* dropoutBox;
    QSlider* slider;
    QLineEdit* sensitivityEdit;
    CColorBox* swatch;
    bool showing = false;  // set while ShowValues writes the controls
};

class CDropoutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 176;
    static constexpr int kPreviewHeight = 236;

    explicit CDropoutDlg(int colourCount);
    ~CDropoutDlg() override;

    // Sets every tab from the block's colours (sensitivity clamped to
    // 15..180, the first tab always dropped), or with block null the
    // defaults after a failed read (first tab dropped, black, sensitivity
    // 15, priority black on).
    void ApplyLutParams(const LutBlock* block);
    void SetPicturePath(const std::string& path) { picturePath = path; }
    const std::string& PicturePath() const { return picturePath; }
    // One LUT_PARAM per tab into params (colourCount entries).
    void CollectLutParams(LUT_PARAM* params) const;
    // The tabs' colours into the block's first entries and its table built.
    void BuildLutFromDialog(LutBlock* block) const;

    // Runs the dialog modally: 1 (Apply) or 2 (Cancel).
    int DoModal();
    // The dialog initialisation (done by DoModal; tests call it to work
    // on a dialog they show themselves).
    void InitDialog();

    // Loads a sample picture as the working picture: 1 loaded, 0 not (the
    // previous one stays; unsupported content is reported in a message box).
    int LoadSamplePicture(const std::string& path);
    // Redraws the dropout preview from the tabs' colours (command 1025).
    void DrawDropoutPreview();
    void DrawPicturePreview();

    int ColourCount() const { return static_cast<int>(sheets.size()); }
    CDropoutSheet* Sheet(int i) const { return sheets[i]; }
    // The first sheet whose window is visible, or null.
    CDropoutSheet* VisibleSheet() const;
    void ShowSheet(int i);
    const QImage& PicturePreview() const { return picturePreview; }
    const QImage& DropoutPreview() const { return dropoutPreview; }
    const std::vector<uint8_t>& WorkingPicture() const { return working; }
    // The "&File..." button's choice of a picture file.
    void OnFile();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void accept() override;

private:
    bool PickEnabled(QPoint point) const;

    std::vector<CDropoutSheet*> sheets;
    std::string picturePath;
    std::vector<uint8_t> working;  // the 24-bit working picture
    QImage picturePreview;
    QImage dropoutPreview;
    QLabel* pictureLabel = nullptr;
    QLabel* dropoutLabel = nullptr;
    QTabBar* tabs = nullptr;
    QWidget* sheetArea = nullptr;
    bool initialised = false;
};

// The colours the tabs take from a block (sensitivity clamped to 15..180,
// the first colour dropped, flags as 0 or 1), or with block null the
// defaults after a failed read (the first colour dropped, black,
// sensitivity 15, priority black on); count entries into params.
void DialogTabColours(const LutBlock* block, int count, LUT_PARAM* params);

// The built-in sample picture (bitmap 1005): 184 x 258 pixels, 24 bits, as
// a working picture.
std::vector<uint8_t> BuiltInSamplePicture();
// The working picture as an image (top row first).
QImage WorkingPictureImage(const std::vector<uint8_t>& working);
