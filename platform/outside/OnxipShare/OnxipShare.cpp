// OnxipShare least form: the JPEG functions forward to the platform JPEG
// layer; the rotate flags are only kept.
#include "platform/outside/OnxipShare/OnxipShare.h"

#include "platform/module/Module.h"

#include <atomic>

KORVANE_MODULE_ORDINALS({kOnxipShareOrdinalIjlInit, "ijlInit"}, {kOnxipShareOrdinalIjlFree, "ijlFree"},
                        {kOnxipShareOrdinalIjlRead, "ijlRead"},
                        {kOnxipShareOrdinalSetRotateFlags, "OnxipShareSetRotateFlags"});

namespace {
std::atomic<uint32_t> g_rotateFlags{0};
}

int32_t ijlInit(plat::JPEG_CORE_PROPERTIES* props) { return plat::ijlInit(props); }
int32_t ijlFree(plat::JPEG_CORE_PROPERTIES* props) { return plat::ijlFree(props); }
int32_t ijlRead(plat::JPEG_CORE_PROPERTIES* props, plat::IJLIOTYPE iotype) { return plat::ijlRead(props, iotype); }
int32_t ijlWrite(plat::JPEG_CORE_PROPERTIES* props, plat::IJLIOTYPE iotype) { return plat::ijlWrite(props, iotype); }

int32_t OnxipShareSetRotateFlags(uint32_t flags) {
    g_rotateFlags.store(flags);
    return 0;
}
