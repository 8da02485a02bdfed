// The one-page settings dialog of MondrelGui: all six methods' controls on
// one page, re-laid for the chosen method. It edits a working copy of the
// remembered method values; OK stores it back (and writes the dump),
// CANCEL stores nothing. Controls are named "ctl<id>".
#pragma once

#include "companions/mondrel/MethodMemory.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSlider;

namespace mondrel {

class SettingsDialog : public QDialog {
public:
    // Template 122 (English) or 123 (Japanese, `japanese`).
    SettingsDialog(QWidget* parent, bool japanese, MethodMemory& memory);

    // The working values (one set per method).
    struct Working {
        int threshold, fixedFilter;
        int ocrPre, ocrGradation, ocrTable, noiseButton, smoothButton;
        int formSensitivity, formThreshold, formFilter;
        struct Halftone {
            int pattern, outline, contrast, brightness, filter;
        } halftone[3];  // dither, minimize average error, random (pattern: base pattern)
    };
    const Working& Values() const { return w_; }
    int CurrentMethod() const { return method_; }

    void done(int result) override;

private:
    void TakeFromMemory();
    void BaseLayout();
    void MethodLayout();
    void Reset();
    void StoreToMemory();
    void OnMethodChosen(int index);
    void OnFilterList();
    void OnList(QComboBox* list);
    void OnSlider(int slider, int action);
    void OnEditChanged(int slider);
    void OnEditFinished(int slider);
    // The working value a slider (0-3: A-D) moves in the current method,
    // with its range; null when the slider moves nothing there.
    int* SliderValue(int slider, int& low, int& high);
    void ShowValue(int slider, int value);
    QString Text(int id) const;
    template <class T>
    T* Control(int id) const;

    MethodMemory& memory_;
    int offset_;  // 0 English, 100 Japanese
    int method_ = 0;
    Working w_{};
    QSlider* sliders_[4] = {};
    QLineEdit* edits_[4] = {};
};

}  // namespace mondrel
