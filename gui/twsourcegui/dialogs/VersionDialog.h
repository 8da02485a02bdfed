// The about page of the detailed settings window: for the TWAIN application
// kind the driver name, its version (ProductInfo.ini of the installation,
// else the file version of twsource) and the TWAIN logo; for the ISIS
// connector its version lines, certification logo, components and notice.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/SettingStyleSheet.h"

#include <memory>

class AboutIsisLogo;
class QHideEvent;
class QShowEvent;
class QString;
class Ui_VersionDialog;

class TWSOURCEGUI_API VersionDialog : public SettingStyleSheetWidget {
    Q_OBJECT
public:
    // A plain child widget of parent; no logo and no records yet.
    explicit VersionDialog(QWidget* parent);
    ~VersionDialog() override;

    // The driver name shown on the page.
    void SetProductText(const QString& text);
    // Fills the page for the application kind (0 TWAIN, 1 ISIS with count
    // 256-byte records at records, kept, not owned); any other kind leaves
    // the parts as built and only hides the build-time label.
    void Update(int dsType, const char* records, int count);
    void ApplyStyleSheet() override;

    // "1.2.3.4" as "1.2.3 (Build 4)"; any other text as it is (empty parts
    // dropped first).
    static QString FormatVersion(const char* text);

    Ui_VersionDialog* GetForm() const { return ui.get(); }
    AboutIsisLogo* GetLogo() const { return logo; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyRightToLeft();
    void ShowTwainParts(bool on);
    bool ReadProductVersion();
    void ReadFileVersion();
    void FillIsisPage();

    AboutIsisLogo* logo;
    const char* isisRecords;
    int isisRecordCount;
    std::unique_ptr<Ui_VersionDialog> ui;
};
