// The operation-panel watch: while a paper-reload or double-feed box waits
// for the user, a thread polls the scanner's status and, once the panel
// button has been pressed, answers the box with Retry as if the user had
// clicked it.
#include "source/engine/ScanEngine.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/window/Window.h"

#include <atomic>

namespace {

// The caption of the source's message boxes, and the Retry button's id.
constexpr char kBoxCaption[] = "Drevin IP";
constexpr WORD kRetryButton = 4;
// byOperationPanel1 of the hardware status record.
constexpr size_t kOperationPanel1 = 4;

// errorBoxOpen is a plain flag of the engine read by the watch thread.
bool BoxOpen(CScanEngine* engine) { return std::atomic_ref<bool>(engine->errorBoxOpen).load(); }
void SetBoxOpen(CScanEngine* engine, bool open) { std::atomic_ref<bool>(engine->errorBoxOpen).store(open); }

}  // namespace

void CScanEngine::StartPanelWatch() {
    StopPanelWatch();
    SetBoxOpen(this, true);
    int32_t enabled = 0;
    if (!engine_caps::ReadNumber(owner, CAP_EXT_OPERATIONPANELENABLED, enabled)) {
        enabled = 0;
        CTWAINDS_Vondra::setConditionCode(0);
    }
    if (!(enabled & 1)) return;
    panelWatchWake = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    if (!panelWatchWake) return;
    panelWatchThread = plat::CreateThread(nullptr, 0, PanelWatchThreadStart, this, 0, nullptr);
    if (!panelWatchThread) {
        plat::CloseHandle(panelWatchWake);
        panelWatchWake = nullptr;
    }
}

void CScanEngine::StopPanelWatch() {
    SetBoxOpen(this, false);
    if (panelWatchThread) {
        plat::SetEvent(panelWatchWake);
        // Ends within one status call once the flag is clear.
        plat::WaitForSingleObject(panelWatchThread, plat::INFINITE);
        plat::CloseHandle(panelWatchThread);
        panelWatchThread = nullptr;
    }
    if (panelWatchWake) {
        plat::CloseHandle(panelWatchWake);
        panelWatchWake = nullptr;
    }
}

uint32_t CScanEngine::PanelWatchThreadStart(void* engine) {
    return PanelWatchThread(static_cast<CScanEngine*>(engine));
}

uint32_t CScanEngine::PanelWatchThread(CScanEngine* engine) {
    bool pressed = false;  // once seen, the press stands until the box is answered
    while (BoxOpen(engine)) {
        if (!pressed) {
            CScanctlBridge* b = engine->bridge ? engine->bridge : (engine->owner ? engine->owner->getBridge() : nullptr);
            uint8_t status[kHwStatusVondraBytes] = {};
            pressed = b && b->CallDSEntry(DG_CONTROL, DAT_EXT_HWSTATUS_VONDRA, MSG_GET, status) == TWRC_SUCCESS &&
                      (status[kOperationPanel1] & 1);
        }
        // The box may not be up yet: look again at the next poll.
        if (pressed && BoxOpen(engine)) {
            plat::HWND box = plat::FindWindow(nullptr, kBoxCaption);
            if (box && plat::PostCommand(box, kRetryButton)) return 0;
        }
        plat::WaitForSingleObject(engine->panelWatchWake, engine->panelWatchIntervalMs);
    }
    return 0;
}
