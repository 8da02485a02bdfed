/*
 * Shows strings gathered elsewhere in one text view and three tables, and sends them to a file or
 * the clipboard. Each table setter builds a fresh model from tab-separated rows or ready-split
 * lists and swaps it into its view. The captions from SetStreamHeaders are read by SetCapTable and
 * SetValues, so it has to run before them. SetValues keeps the collector pointer and its own copy
 * of the stream rows; the stream selector filters through both, while saving or copying the table
 * asks the collector again.
 */
#include "gui/twsourcegui/dialogs/GuiCurrentValueDialog.h"

#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"
#include "gui/twsourcegui/dialogs/Ui_GuiCurrentValueDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>

namespace {

// Replaces the view's model; the old one goes with the view's next model.
void SetModel(QTableView* view, QStandardItemModel* model) {
    QAbstractItemModel* old = view->model();
    view->setModel(model);
    // setModel does not delete the model it replaces. The models built here have the view as
    // parent, so the test removes just those; deleteLater puts the deletion off until control is
    // back in the event loop.
    if (old && old->parent() == view) old->deleteLater();
}

}  // namespace

GuiCurrentValueDialog::GuiCurrentValueDialog(QWidget* parent, const QIcon& icon)
    : QDialog(parent), QWidgetPatch(parent, this), ui(std::make_unique<Ui_GuiCurrentValueDialog>()), values(nullptr) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    setWindowIcon(icon);
    if (layoutDirection() == Qt::RightToLeft) ui->textEdit->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
    ui->checkBox_Text->setChecked(false);
    ui->checkBox_GUI->setChecked(false);
    ui->checkBox_CAP->setChecked(false);
}

// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
GuiCurrentValueDialog::~GuiCurrentValueDialog() = default;

void GuiCurrentValueDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverParentWindow();
}

void GuiCurrentValueDialog::SetText(const QString& text) { ui->textEdit->setPlainText(text); }

void GuiCurrentValueDialog::SetTable(const QStringList& rows) {
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), 4, ui->tableView);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split(QLatin1Char('\t'));
        // The model starts with four columns and grows for a longer row: five tab-separated fields
        // widen it to five.
        if (fields.size() > model->columnCount()) model->setColumnCount(static_cast<int>(fields.size()));
        for (int j = 0; j < fields.size(); ++j) model->setItem(i, j, new QStandardItem(fields[j]));
    }
    SetModel(ui->tableView, model);
    ui->tableView->resizeColumnsToContents();
    ui->tableView->resizeRowsToContents();
}

void GuiCurrentValueDialog::SetStreamHeaders(const QStringList& streamCaptions) {
    // The three fixed captions put the caption of stream s at index 3 + s, where FillStreamCombo
    // and SetCapTable look for it.
    headers = QStringList{QStringLiteral("[1st]"), QStringLiteral("[2nd]"), QStringLiteral("[3rd]")} + streamCaptions;
}

void GuiCurrentValueDialog::SetCapTable(const QList<QStringList>& streams) {
    // The first stream sets the row count and the level texts; with no streams this is an empty
    // list and the table gets three columns and no rows.
    const QStringList first = streams.value(0);
    auto* model = new QStandardItemModel(static_cast<int>(first.size()), 3 + static_cast<int>(streams.size()),
                                         ui->tableView_CAP);
    for (int j = 0; j < model->columnCount(); ++j)
        model->setHorizontalHeaderItem(j, new QStandardItem(headers.value(j)));
    for (int i = 0; i < first.size(); ++i) {
        const QStringList fields = first[i].split(QLatin1Char('\t'));
        if (fields.size() > 1)
            for (int c = 0; c < 3; ++c) model->setItem(i, c, new QStandardItem(fields.value(c)));
        for (int s = 0; s < streams.size(); ++s) {
            // Field 3 is the value: "\t\tSize\tA4" splits into two empty fields, Size and A4, and
            // A4 is shown. A stream shorter than the first leaves its cell blank.
            const QStringList row = streams[s].value(i).split(QLatin1Char('\t'));
            model->setItem(i, 3 + s, new QStandardItem(row.size() > 3 ? row[3] : QString()));
        }
    }
    SetModel(ui->tableView_CAP, model);
    ui->tableView_CAP->resizeColumnsToContents();
}

void GuiCurrentValueDialog::ShowModifiedTable(const QList<QStringList>& rows) {
    const int fields = rows.isEmpty() ? 0 : static_cast<int>(rows.front().size());
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), fields, ui->tableView_Modified);
    // Four fields mean three levels and one value column, whose caption stays blank because the
    // rows do not tell which stream it holds.
    if (fields == 4) {
        for (int j = 0; j < 3; ++j) model->setHorizontalHeaderItem(j, new QStandardItem(headers.value(j)));
        model->setHorizontalHeaderItem(3, new QStandardItem(QString()));
    } else {
        // An empty list has no first row to take a width from, so the captions set the columns and
        // still show above an empty table.
        if (headers.size() > model->columnCount()) model->setColumnCount(static_cast<int>(headers.size()));
        for (int j = 0; j < headers.size(); ++j) model->setHorizontalHeaderItem(j, new QStandardItem(headers[j]));
    }
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size() && j < model->columnCount(); ++j)
            model->setItem(i, j, new QStandardItem(rows[i][j]));
    SetModel(ui->tableView_Modified, model);
    ui->tableView_Modified->resizeColumnsToContents();
    ui->tableView_Modified->resizeRowsToContents();
}

void GuiCurrentValueDialog::FillStreamCombo() {
    ui->comboBox->clear();
    ui->comboBox->addItem(QStringLiteral("<all>"));
    // Stream s sits at entry s + 1. Filling the box does not emit activated, which follows user
    // choices only.
    for (int s = 0; s < streamRows.size(); ++s) ui->comboBox->addItem(headers.value(3 + s));
}

void GuiCurrentValueDialog::SetValues(GuiCurrentValues* collector) {
    // Call this after the collector has gathered its rows, and again after a new gathering, since
    // the copy and the selector are filled only here. BuildModifiedRows below also sets the level
    // texts that on_comboBox_activated needs later.
    values = collector;
    streamRows = values ? values->GetStreamRows() : QList<QStringList>();
    FillStreamCombo();
    ShowModifiedTable(values ? values->BuildModifiedRows() : QList<QStringList>());
}

void GuiCurrentValueDialog::HideOptionControls() {
    ui->DevFrame->hide();
    ui->SaveTextButton->hide();
    ui->line_4->hide();
    ui->CopyToClipboardButton->hide();
}

void GuiCurrentValueDialog::on_comboBox_activated(int index) {
    if (index < 0 || !values) return;
    if (index == 0) {
        ShowModifiedTable(values->BuildModifiedRows());
        return;
    }
    if (index - 1 >= streamRows.size()) return;
    // Entry 2, for example, maps streamRows[1] alone, and lines without a value in that stream
    // drop out.
    ShowModifiedTable(GuiCurrentValues::KeepRowsWithValues(
        values->BuildTableRows(values->MapStreamValues({streamRows[index - 1]}))));
}

QString GuiCurrentValueDialog::TableText() const {
    QString text = headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // Needs a collector, which both callers check first. The selector has no effect on these rows.
    for (const QStringList& row : values->BuildModifiedRows()) text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

QString GuiCurrentValueDialog::AskFileName() {
    return QFileDialog::getSaveFileName(this, QCoreApplication::translate("GuiCurrentValueDialog", "Current Values"),
                                        QString(), QStringLiteral("text (*.txt *.log);;All files (*.*)"));
}

// A file that cannot be opened is skipped without a word.
void GuiCurrentValueDialog::WriteText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    // Declared after the file, so the stream is destroyed first and flushes its buffer while the
    // file is still open.
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    stream << text;
}

void GuiCurrentValueDialog::on_SaveTextButton_clicked() {
    const QString path = AskFileName();
    if (!path.isEmpty()) WriteText(path, ui->textEdit->toPlainText());
}

void GuiCurrentValueDialog::on_SaveTableButton_clicked() {
    if (!values) return;
    const QString path = AskFileName();
    if (!path.isEmpty()) WriteText(path, TableText());
}

void GuiCurrentValueDialog::on_CopyToClipboardButton_clicked() {
    // Without a collector the text listing is copied even when the table's box is checked.
    const QString text = ui->checkBox_Modified->isChecked() && values ? TableText() : ui->textEdit->toPlainText();
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void GuiCurrentValueDialog::on_CloseButton_clicked() { reject(); }
void GuiCurrentValueDialog::on_checkBox_Text_toggled(bool checked) { ui->textEdit->setVisible(checked); }
void GuiCurrentValueDialog::on_checkBox_GUI_toggled(bool checked) { ui->tableView->setVisible(checked); }
void GuiCurrentValueDialog::on_checkBox_CAP_toggled(bool checked) { ui->tableView_CAP->setVisible(checked); }
void GuiCurrentValueDialog::on_checkBox_Modified_toggled(bool checked) { ui->tableView_Modified->setVisible(checked); }
