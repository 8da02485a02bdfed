/*
 * Plays a script into the window from a timer on the GUI thread, so that the window's own handlers
 * run as they do for real input. DriveWindow reads the lines, connects the log and returns; the
 * actions start once the event loop runs. Each tick hands at most one line to Perform, and a line
 * waits while the window is busy or disabled.
 */
#include "companions/scanassist/ScanAssistDrive.h"

#include "companions/scanassist/AssistScanThread.h"
#include "companions/scanassist/AssistedScanForm.h"
#include "companions/scanassist/AssistedScanMode.h"
#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Shared by the handlers through a shared_ptr, because they run long after DriveWindow has
// returned.
struct Drive {
    std::vector<std::string> lines;
    size_t next = 0;
    std::ofstream log;
};

void Key(QWidget* target, int key) {
    // sendEvent delivers before it returns, so the event may live on the stack; a posted one would
    // have to be on the heap.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// A missing number reads as 0, so "click" alone means thumbnail 0. Unknown verbs do nothing, and
// click() on a disabled button has no effect although the line is logged.
void Perform(AssistedScanMode& w, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    int value = 0;
    in >> verb >> value;
    Ui_AssistedScanMode& ui = w.Ui();
    if (verb == "click" && value >= 0 && value < 9) {
        // A graphics view receives its mouse events through the viewport, so the press goes there,
        // in viewport coordinates.
        QWidget* viewport = ui.GraphicsView[value]->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    } else if (verb == "step") {
        ui.StepSlider->setValue(value);
    } else if (verb == "tab") {
        // The script's numbers run opposite to the tab order: "tab 1" selects index 0, and other
        // values select index 1.
        w.TabBar()->setCurrentIndex(value == 1 ? 0 : 1);
    } else if (verb == "reset") {
        ui.DefaultButton->click();
    } else if (verb == "undo") {
        ui.BackButton->click();
    } else if (verb == "redo") {
        ui.ForwardButton->click();
    } else if (verb == "save") {
        ui.SaveButton->click();
    } else if (verb == "cancel") {
        ui.CancelButton->click();
    } else if (verb == "escape") {
        Key(&w, Qt::Key_Escape);
    } else if (verb == "return") {
        Key(&w, Qt::Key_Return);
    } else if (verb == "vertical") {
        ui.VerticalLayoutButton->click();
    } else if (verb == "horizontal") {
        ui.HorizontalLayoutButton->click();
    }
}

}  // namespace

void DriveWindow(AssistedScanMode& window, const std::string& scriptPath, const std::string& logPath) {
    auto drive = std::make_shared<Drive>();
    std::ifstream script(scriptPath);
    for (std::string line; std::getline(script, line);)
        if (!line.empty() && line[0] != '#') drive->lines.push_back(line);
    drive->log.open(logPath);
    AssistedScanMode* w = &window;
    // The window is the context object, so this connection ends with it.
    QObject::connect(w, &AssistedScanMode::JobHandled, w, [w, drive](int job) {
        drive->log << "job " << job << " mode " << w->Thread()->Mode() << " count " << w->ThumbnailCount()
                   << " back " << w->Ui().BackButton->isEnabled() << " forward "
                   << w->Ui().ForwardButton->isEnabled() << " error " << w->Thread()->Error() << " last "
                   << w->Thread()->IsLastPage() << std::endl;
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [drive] { drive->log << "closed" << std::endl; });
    auto* timer = new QTimer(w);
    QObject::connect(timer, &QTimer::timeout, w, [w, drive] {
        if (drive->next >= drive->lines.size() || !w->isVisible()) return;
        if (!w->IsIdle() || !w->Ui().BottomFrame->isEnabled() || !w->isEnabled()) return;
        // The position moves on before the action runs, so a tick that arrives inside the action
        // cannot repeat the line.
        const std::string line = drive->lines[drive->next++];
        drive->log << "do " << line << std::endl;
        Perform(*w, line);
    });
    timer->start(20);
}
