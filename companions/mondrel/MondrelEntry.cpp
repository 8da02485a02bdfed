// The library's load notification and the job entry Mondrel.
#include "companions/mondrel/Mondrel.h"
#include "companions/mondrel/MondrelLibrary.h"

#include "platform/base/DebugOutput.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <cstring>

namespace {

plat::HMODULE g_module = nullptr;

plat::DWORD WorkerStart(void* param) { return mondrel::GeneralWorker(param); }
plat::DWORD OcrWorkerStart(void* param) { return mondrel::OcrWorker(param); }
constexpr uint32_t kOcrMethodNibble = 0x1;

}  // namespace

// Process attach: the processor check, then the blank row and the tables of
// the settings files beside the library. Other notifications succeed.
extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason, void*) {
    if (reason != plat::DLL_PROCESS_ATTACH) return plat::TRUE;
    g_module = module;
    if (!mondrel::CheckProcessor(mondrel::ReadCpuFacts())) {
        plat::OutputDebugStringA("Can't detect MMX!!!\n");
        return plat::FALSE;
    }
    mondrel::LibraryTables& t = mondrel::Tables();
    std::memset(t.blankRow, 0, sizeof t.blankRow);
    const std::string folder = plat::ThisModuleFolder();
    mondrel::ReadPresets(plat::JoinPath(folder, "preset.txt"), t.presets);
    mondrel::ReadGammaTables(plat::JoinPath(folder, "gmatbl.txt"), t.gamma);
    return plat::TRUE;
}

MONDREL_API intptr_t Mondrel(MondrelParam* m) {
    // An end command before the job has started would end the worker
    // without its first answer: refused before anything is made.
    if (!m || (m->ctl & kMondrelEnd)) return -1;
    m->evt = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    if (!m->evt) return -1;
    m->pgm = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    if (!m->pgm) {
        plat::CloseHandle(m->evt);
        m->evt = nullptr;
        return -1;
    }
    mondrel::DumpArguments(*m);
    const bool ocr = (m->thr >> 28) == kOcrMethodNibble;
    plat::HANDLE thread = plat::CreateThread(nullptr, 0, ocr ? OcrWorkerStart : WorkerStart, m, 0, nullptr);
    if (!thread) {
        plat::CloseHandle(m->pgm);
        plat::CloseHandle(m->evt);
        m->pgm = m->evt = nullptr;
        return -1;
    }
    plat::WaitForSingleObject(m->pgm, plat::INFINITE);
    if (m->ctl & kMondrelRefused) {
        plat::WaitForSingleObject(thread, plat::INFINITE);
        plat::CloseHandle(thread);
        plat::CloseHandle(m->pgm);
        plat::CloseHandle(m->evt);
        return -1;
    }
    return reinterpret_cast<intptr_t>(thread);
}
