// The data source manager: one per process, shared by every application of
// the process. It keeps, per application, the manager state (3 = open after
// MSG_OPENDSM; an application without a session is in state 2), the sources
// it opened, its registered callback and its condition code; and, for the
// process, the catalogue of sources found in the source folders.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/twain/Twain.h"

namespace plat::twain {

class SourceManager {
 public:
  // The process's manager.
  static SourceManager& Instance();

  // Handles one DSM_Entry call: from an application (origin its identity)
  // or, for DAT_NULL notifications, from a source (origin the source's
  // identity, dest the application's). Returns a TWAIN return code; a
  // failure stores the condition code that DAT_STATUS with a null dest
  // reports.
  TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);

 private:
  struct Source {
    std::string path;
    void* module = nullptr;  // module handle; kept loaded for the life of the process
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};  // as the source answers it, with the Id this manager gave it
    bool listed = false;     // found by the latest search
  };
  struct OpenSource {
    TW_UINT32 id = 0;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};
    TWAINCALLBACKPROC callback = nullptr;  // registered with the source as dest
  };
  struct Session {
    TW_IDENTITY identity{};
    std::vector<OpenSource> open;
    size_t cursor = 0;  // next source of MSG_GETNEXT
    TWAINCALLBACKPROC callback = nullptr;
    TW_UINTPTR refCon = 0;
    TW_UINT16 conditionCode = TWCC_SUCCESS;
  };

  TW_UINT16 Fail(Session* s, TW_UINT16 cc);
  TW_UINT16 OpenDsm(TW_IDENTITY* origin);
  TW_UINT16 CloseDsm(TW_IDENTITY* origin);
  TW_UINT16 IdentityOp(Session& s, TW_UINT16 msg, TW_IDENTITY* data);
  TW_UINT16 OpenDs(TW_IDENTITY* origin, TW_IDENTITY* data);
  TW_UINT16 CloseDs(TW_IDENTITY* origin, TW_IDENTITY* data);
  TW_UINT16 RegisterCallback(Session& s, TW_IDENTITY* dest, TW_UINT16 dat, TW_UINT16 msg, void* data);
  TW_UINT16 Status(TW_IDENTITY* origin, void* data);
  TW_UINT16 Notify(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 msg, void* data);
  TW_UINT16 Route(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);

  void RefreshCatalog();
  const Source* DefaultSource() const;
  const Source* FindSource(TW_UINT32 id) const;
  Session* FindSession(const TW_IDENTITY* origin);

  std::mutex catalogMutex_;  // held while the source folders are searched
  std::mutex mutex_;         // guards everything below; never held while a source or callback runs
  std::vector<Source> sources_;
  std::map<TW_UINT32, Session> sessions_;
  TW_UINT32 nextId_ = 1;
  TW_UINT16 orphanConditionCode_ = TWCC_SUCCESS;  // of calls made without a session
};

}  // namespace plat::twain
