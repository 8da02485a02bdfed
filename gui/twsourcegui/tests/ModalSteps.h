// Drives modal dialogs and boxes from a test: each step runs on the modal
// widget of its class once that is the active one, so that a step whose
// click opens a box is followed by the step that answers it.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

using Step = std::pair<const char*, std::function<void(QWidget*)>>;

inline void RunSteps(std::vector<Step> steps) {
    if (steps.empty()) return;
    QTimer::singleShot(0, [steps]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(steps.front().first) || !modal->isVisible()) return RunSteps(steps);
        const Step step = steps.front();
        steps.erase(steps.begin());
        RunSteps(steps);
        step.second(modal);
    });
}

// A step that notes the box's title and text and presses one of its buttons.
inline Step AnswerBox(std::vector<std::string>* texts, QMessageBox::StandardButton answer = QMessageBox::Ok) {
    return {"QMessageBox", [texts, answer](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                texts->push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
                box->button(answer)->click();
            }};
}

// A step that types a password into the password dialog's verify field and
// presses OK.
inline Step EnterPassword(const char* text) {
    return {"PasswordDialog", [text](QWidget* w) {
                w->findChild<QLineEdit*>("ConfirmPasswordEdit")->setText(QString::fromUtf8(text));
                w->findChild<QPushButton*>("OKButton")->click();
            }};
}

}  // namespace guitest
