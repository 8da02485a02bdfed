// The profile tools' window tests: the application object (offscreen unless
// a display was chosen) and a hand that answers the modal windows a button
// opens, one after the other, while the button's handler waits on them.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The font library keeps its configuration for the life of the process, and
// under a display the platform's session bus a buffer of its own.
extern "C" __attribute__((visibility("default"), used)) inline const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\n";
}

namespace profiletools::test {

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "profiletools_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Answers modal windows as they come up: each answer takes the next modal
// window that comes on top. Boxes are recorded as "<title>|<text>".
class ModalHand {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalHand() {
        m_Timer.setInterval(5);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Step(); });
        m_Timer.start();
    }

    // Presses a standard button of the next box.
    void Box(QMessageBox::StandardButton button) {
        m_Answers.push_back([button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->button(button)) box->button(button)->click();
        });
    }
    // Types into the next dialog's line edit and presses its button.
    void Dialog(const QString& text, const char* buttonName) {
        m_Answers.push_back([text, buttonName](QWidget* w) {
            if (auto* edit = w->findChild<QLineEdit*>()) edit->setText(text);
            if (auto* button = w->findChild<QPushButton*>(buttonName)) button->click();
        });
    }

    const std::vector<std::string>& Seen() const { return m_Seen; }
    bool Done() const { return m_Answers.empty(); }

private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        // A window is answered again when it comes back on top of another
        // (a dialog after its box); a window that went is forgotten, so the
        // next box in its place in memory is a new one.
        if (!modal || !modal->isVisible() || modal == m_Current || m_Answers.empty()) return;
        m_Current = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            m_Seen.push_back((box->windowTitle() + "|" + box->text()).toStdString());
        else
            m_Seen.push_back(modal->objectName().toStdString());
        // Answered from a timer of its own: a window the answer opens runs
        // its loop there, and this timer must go on ticking meanwhile.
        QTimer::singleShot(0, modal, [answer = std::move(m_Answers.front()), target = QPointer<QWidget>(modal)] {
            if (target) answer(target);
        });
        m_Answers.pop_front();
    }

    QTimer m_Timer;
    std::deque<Answer> m_Answers;
    std::vector<std::string> m_Seen;
    QPointer<QWidget> m_Current;
};

}  // namespace profiletools::test
