/*
 * Builds the tool's modal windows and runs them in turn; the memo window is reached only after the
 * password dialog ends as accepted. Widgets are children of their dialog and carry numeric object
 * names by which the tests find them, so changing a name breaks that lookup. On saving, the memo
 * goes from the editor through a CP932 conversion into WriteTwainLogDump, which collects the dump
 * files itself. The widget thread must be prepared before a dialog is constructed.
 */
#include "tools/twlogtool/Twlogtool.h"

#include "tools/twlogtool/AccessPassword.h"
#include "tools/twlogtool/TwainLogDump.h"

#include "platform/base/Text.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace twlogtool {

namespace {

constexpr char kCaption[] = "twlogtool";

// Asks the style at each call, because a style needs the running application; a constant at
// namespace level would be built too early.
QIcon AppIcon() { return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon); }

// The parent owns the button, so callers keep a plain pointer and must not delete it.
QPushButton* Button(QWidget* parent, const char* text, const char* id) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    return b;
}

class PasswordDialog : public QDialog {
public:
    PasswordDialog() {
        setObjectName("129");
        setWindowTitle("");
        auto* edit = new QLineEdit(this);
        edit->setObjectName("1001");
        edit->setEchoMode(QLineEdit::Password);
        // The limit counts UTF-16 units, not the bytes that are hashed later.
        edit->setMaxLength(255);
        QPushButton* ok = Button(this, "OK", "1");
        ok->setDefault(true);
        QPushButton* cancel = Button(this, "CANCEL", "2");
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Please input the password.", this));
        layout->addWidget(edit);
        layout->addLayout(buttons);
        // The captured pointer stays valid because the field is a child of this dialog.
        // toStdString gives UTF-8, so a stored hash for a password beyond ASCII must be made from
        // its UTF-8 bytes.
        connect(ok, &QPushButton::clicked, this, [this, edit] { CheckAccessPassword(edit->text().toStdString()); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

private:
    // The OK handler: a wrong entry is refused and the dialog stays open.
    void CheckAccessPassword(const std::string& entered) {
        if (!IsAccessPassword(entered)) {
            plat::MessageBoxA(plat::OwnerHandleOfWidget(this), "Wrong password!!", kCaption,
                              plat::MB_OK | plat::MB_ICONEXCLAMATION);
            return;
        }
        // The accepted result is what RunTwlogtool tests before it opens the memo window.
        accept();
    }
};

class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget* parent) : QDialog(parent) {
        setObjectName("100");
        setWindowTitle("About twlogtool");
        auto* icon = new QLabel(this);
        icon->setObjectName("128");
        icon->setPixmap(AppIcon().pixmap(32, 32));
        QPushButton* ok = Button(this, "OK", "1");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel("twlogtool Version 1.0", this));
        texts->addWidget(new QLabel("Saves the scanner driver's logs for support.", this));
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addLayout(texts, 1);
        layout->addWidget(ok, 0, Qt::AlignTop);
    }
};

class LogDialog : public QDialog {
public:
    LogDialog() {
        setObjectName("102");
        setWindowTitle("Korvane qel-Scanner Logging tool");
        setWindowIcon(AppIcon());
        memo_ = new QPlainTextEdit(this);
        memo_->setObjectName("1000");
        memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The memo's limit: text beyond it is not taken.
        connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
            // The limit here counts UTF-16 units, while the container's writer counts CP932 bytes.
            // A memo of 600 two-byte characters passes here untouched, but makes 1200 bytes, of
            // which the writer keeps 1000, that is 500 characters.
            const QString text = memo_->toPlainText();
            if (text.size() <= static_cast<qsizetype>(kMemoMaxChars)) return;
            // Setting the text would emit textChanged again and re-enter this handler, so signals
            // are held back until the handler returns.
            const QSignalBlocker block(memo_);
            memo_->setPlainText(text.left(static_cast<qsizetype>(kMemoMaxChars)));
            // setPlainText puts the cursor at the start; without this move, further typing would
            // go in front of the memo.
            memo_->moveCursor(QTextCursor::End);
        });
        QPushButton* save = Button(this, "Save...", "1");
        save->setDefault(true);
        save->setAutoDefault(false);
        QPushButton* exit = Button(this, "Exit", "2");
        exit->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(save);
        buttons->addWidget(exit);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Memo :", this));
        layout->addWidget(memo_, 1);
        layout->addLayout(buttons);
        resize(460, 300);

        // The about command of the system menu (string 101), as a context menu.
        auto* about = new QAction("&About twlogtool...", this);
        about->setObjectName("16");
        connect(about, &QAction::triggered, this, [this] { AboutDialog(this).exec(); });
        addAction(about);
        // With this policy the menu is made of the actions added to the dialog itself. The memo
        // field keeps its own editing menu.
        setContextMenuPolicy(Qt::ActionsContextMenu);

        connect(save, &QPushButton::clicked, this, [this] { SaveTwainLogDump(); });
        connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    }

private:
    // "Save...": the container's name, then the container; the dialog stays.
    void SaveTwainLogDump() {
        QFileDialog chooser(this);
        chooser.setObjectName("fileDialog");
        // The dialog made of Qt widgets is used on each platform; the tests reach into its child
        // widgets to type the name and confirm an overwrite.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // Applies only to a name typed without a suffix: "logs" becomes "logs.bin".
        chooser.setDefaultSuffix("bin");
        chooser.setNameFilters({"Bin Files (*.bin)", "All Files (*.*)"});
        chooser.selectFile("*.bin");
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
        const std::string path = chooser.selectedFiles().front().toStdString();
        // The conversion has to come before the call, as the writer looks for CP932 lead bytes to
        // avoid cutting a character in half.
        WriteTwainLogDump(path, plat::Utf8ToCp932(memo_->toPlainText().toStdString()));
    }

    QPlainTextEdit* memo_ = nullptr;
};

}  // namespace

std::unique_ptr<QDialog> CreatePasswordDialog() { return std::make_unique<PasswordDialog>(); }
std::unique_ptr<QDialog> CreateLogDialog() { return std::make_unique<LogDialog>(); }

// Each path returns 0, so the exit code does not tell a cancelled password from a finished
// session.
int RunTwlogtool() {
    if (!plat::PrepareWidgetThread()) {
        plat::MessageBoxA(nullptr, "Can't Open internal dialog", kCaption, plat::MB_OK | plat::MB_ICONSTOP);
        return 0;
    }
    // The temporary dialog is destroyed at the end of this condition, before the memo window is
    // created. Cancel, Escape and closing the window all end the program here.
    if (CreatePasswordDialog()->exec() != QDialog::Accepted) return 0;
    CreateLogDialog()->exec();
    return 0;
}

}  // namespace twlogtool
