// The status bar of the preview window: image mode, resolution and size of
// the previewed page.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QStatusBar>

class IndividualSettingsCollection;
class QLabel;
struct PreviewImageInfo;

// What the status bar describes: the fetched image and the per-side image
// modes of the settings (either may be null).
struct PreviewInfoSource {
    const PreviewImageInfo* info;
    const IndividualSettingsCollection* imageModeTable;
};

class TWSOURCEGUI_API PreviewStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit PreviewStatusBar(QWidget* parent = nullptr);
    void SetInfoSource(const PreviewInfoSource* source) { m_Source = source; }
    // The three texts from the source; nothing without an image description.
    void UpdateTexts();
    QLabel* GetModeLabel() const { return m_Mode; }
    QLabel* GetResolutionLabel() const { return m_Resolution; }
    QLabel* GetSizeLabel() const { return m_Size; }

private:
    QLabel* m_Mode;
    QLabel* m_Resolution;
    QLabel* m_Size;
    const PreviewInfoSource* m_Source = nullptr;
};
