// The dialog that lists the detailed window's current values: the text
// listing, the table of the listing, the capability rows of every stream
// and the merged table of the settings that hold a value, each shown or
// hidden by its check box; the merged table (all streams or one) can be
// saved as a table and the listing as text, either copied to the clipboard.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class GuiCurrentValues;
class QIcon;
class Ui_GuiCurrentValueDialog;

class TWSOURCEGUI_API GuiCurrentValueDialog : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    // parent null: the dialog of the process, shown without blocking. The
    // merged table alone is shown at first.
    GuiCurrentValueDialog(QWidget* parent, const QIcon& icon);
    ~GuiCurrentValueDialog() override;

    void SetText(const QString& text);
    // The listing's rows, split at tabs into the columns of the table.
    void SetTable(const QStringList& rows);
    // "[1st]", "[2nd]", "[3rd]" and one caption per stream.
    void SetStreamHeaders(const QStringList& streamCaptions);
    // The capability rows of each stream side by side: the first stream's
    // level columns, then a value column per stream.
    void SetCapTable(const QList<QStringList>& streams);
    // Keeps the collector (not owned), fills the stream selector and shows
    // the merged table of all streams.
    void SetValues(GuiCurrentValues* values);
    // The window's plain click: only the merged table, Save(Table) and Close.
    void HideOptionControls();

    const QStringList& GetHeaders() const { return headers; }
    Ui_GuiCurrentValueDialog* GetForm() const { return ui.get(); }

private slots:
    void on_CloseButton_clicked();
    void on_SaveTextButton_clicked();
    void on_SaveTableButton_clicked();
    void on_CopyToClipboardButton_clicked();
    void on_checkBox_Text_toggled(bool checked);
    void on_checkBox_GUI_toggled(bool checked);
    void on_checkBox_CAP_toggled(bool checked);
    void on_checkBox_Modified_toggled(bool checked);
    void on_comboBox_activated(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowModifiedTable(const QList<QStringList>& rows);
    void FillStreamCombo();
    // The headings line and every merged row of all streams, each ended.
    QString TableText() const;
    // The file name the user picks; empty when cancelled.
    QString AskFileName();
    static void WriteText(const QString& path, const QString& text);

    std::unique_ptr<Ui_GuiCurrentValueDialog> ui;
    QStringList headers;
    QList<QStringList> streamRows;
    GuiCurrentValues* values;
};
