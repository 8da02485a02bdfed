// The core's side of the shared module-folder routine of the deskew and
// cropping plug-in, which is compiled into the core: the core keeps its own
// copy of the folder texts for its folder getters.
#include "pipeline/OnxipCore/CoreInternal.h"
#include "plugins/OnxipDeskewCropping/SysDepFolders.h"

#include <mutex>

namespace onxip::core {

namespace {
ModuleFolderTexts g_texts;
std::once_flag g_copied;

void CopyTexts() {
    const onxdc::SysDep::Folders& f = onxdc::SysDep::GetFolders();
    g_texts = {f.module, f.windows, f.roaming, f.local, f.log, f.common, f.documents, f.desktop, f.other};
}
}  // namespace

int32_t InitModuleFolders() { return onxdc::SysDep::InitFolders(); }

const ModuleFolderTexts& ModuleFolders() {
    std::call_once(g_copied, CopyTexts);
    return g_texts;
}

}  // namespace onxip::core
