// The popup's error page (dialog 137): the scanner name, the message of the
// last error by its error-type code, the code bytes, a status line and an
// icon; its More Info command opens the error's help topic.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace fixguide {

class CfixguideDlg;

inline constexpr int kMoreInfoCommand = 1000;
inline constexpr int kPowerHelpCommand = 2000;

class CRztErrorDlg : public QWidget {
public:
    explicit CRztErrorDlg(CfixguideDlg* mainWindow, QWidget* parent);
    ~CRztErrorDlg() override;

    // Page set-up: the status text, the button text, icon 128 and the layout corrections.
    void OnInitDialog();
    // Stores the texts in controls 1001, 1009, 1014 and 1002, the product
    // and the context for help, and shows icon 128 or 129 in control 1023
    // (0 clears it).
    void SetData(const QString& message, const QString& code, const QString& scanner, const QString& status,
                 int iconId, int helpContext);
    // WM_COMMAND 1000 (More Info) and 2000 (help on the power setting).
    void OnCommand(int id);

    QString MessageText() const { return message_->text(); }
    QString CodeText() const { return code_->text(); }
    QString ScannerName() const { return scanner_->text(); }
    QString StatusText() const { return status_->text(); }
    // 128, 129 or 0 (none): the icon shown.
    int IconId() const { return iconId_; }
    int HelpContext() const { return helpContext_; }

    QLabel* MessageControl() const { return message_; }

private:
    void OpenHelp(const std::string& path, unsigned command, int context);

    CfixguideDlg* main_;
    QPushButton* moreInfo_;
    QLabel* message_;
    QLabel* status_;
    QLabel* code_;
    QLabel* scanner_;
    QLabel* icon_;
    std::string product_;
    int helpContext_ = 0;
    int iconId_ = 0;
};

}  // namespace fixguide
