#include "platform/twain/dsm/SourceManager.h"

#include <cstring>

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/DsmEntry.h"
#include "platform/twain/dsm/DsmMemory.h"
#include "platform/twain/dsm/SourceFolders.h"

namespace plat::twain {
namespace {

bool IsNotification(TW_UINT16 msg) {
  return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK || msg == MSG_DEVICEEVENT;
}

bool SameName(const char* a, const char* b) {
  return std::strncmp(a, b, sizeof(TW_STR32)) == 0;
}

TW_ENTRYPOINT ManagerEntryPoint() {
  TW_ENTRYPOINT ep{};
  ep.Size = sizeof(TW_ENTRYPOINT);
  ep.DSM_Entry = &DSM_Entry;
  ep.DSM_MemAllocate = &DsmMemAllocate;
  ep.DSM_MemFree = &DsmMemFree;
  ep.DSM_MemLock = &DsmMemLock;
  ep.DSM_MemUnlock = &DsmMemUnlock;
  return ep;
}

}  // namespace

SourceManager& SourceManager::Instance() {
  // Never destroyed: sources may still call back while the process exits.
  static SourceManager* manager = new SourceManager;
  return *manager;
}

TW_UINT16 SourceManager::Fail(Session* s, TW_UINT16 cc) {
  if (s != nullptr) {
    s->conditionCode = cc;
  } else {
    orphanConditionCode_ = cc;
  }
  return TWRC_FAILURE;
}

SourceManager::Session* SourceManager::FindSession(const TW_IDENTITY* origin) {
  if (origin == nullptr || origin->Id == 0) return nullptr;
  auto it = sessions_.find(origin->Id);
  return it == sessions_.end() ? nullptr : &it->second;
}

const SourceManager::Source* SourceManager::FindSource(TW_UINT32 id) const {
  for (const Source& s : sources_)
    if (s.listed && s.identity.Id == id) return &s;
  return nullptr;
}

const SourceManager::Source* SourceManager::DefaultSource() const {
  for (const Source& s : sources_)
    if (s.listed) return &s;
  return nullptr;
}

// Searches the source folders and loads sources not loaded yet. Each source
// is loaded once per process and stays loaded: a source may have started
// threads or toolkit state that do not survive an unload, and a source
// that calls back after its close still finds its code. A loaded source is
// asked for its identity again, since it may name itself differently now
// (a source learns which scanner it drives after it was loaded).
void SourceManager::RefreshCatalog() {
  std::lock_guard<std::mutex> catalogLock(catalogMutex_);
  const std::vector<std::string> files = FindSourceFiles(SourceSearchFolders(plat::ThisModuleFolder()));

  std::vector<Source> found;
  for (const std::string& path : files) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      bool known = false;
      for (const Source& s : sources_) {
        if (s.path == path) {
          found.push_back(s);
          known = true;
          break;
        }
      }
      if (known) {
        lock.unlock();
        Source& s = found.back();
        TW_IDENTITY now{};
        if (s.entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &now) == TWRC_SUCCESS) {
          now.Id = s.identity.Id;
          s.identity = now;
        }
        continue;
      }
    }
    plat::HMODULE module = plat::LoadLibraryEx(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) continue;
    auto entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
    TW_IDENTITY identity{};
    if (entry == nullptr || entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) != TWRC_SUCCESS) {
      plat::FreeLibrary(module);
      continue;
    }
    Source s;
    s.path = path;
    s.module = module;
    s.entry = entry;
    s.identity = identity;
    found.push_back(s);
  }

  std::lock_guard<std::mutex> lock(mutex_);
  for (Source& s : sources_) s.listed = false;
  for (Source& f : found) {
    Source* existing = nullptr;
    for (Source& s : sources_)
      if (s.path == f.path) existing = &s;
    if (existing == nullptr) {
      f.identity.Id = nextId_++;
      sources_.push_back(f);
      existing = &sources_.back();
    } else {
      existing->identity = f.identity;
    }
    existing->listed = true;
  }
}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               void* data) {
  if (origin == nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Fail(nullptr, TWCC_BADVALUE);
  }
  // Sources reach the application through DAT_NULL; applications never send it.
  if (dat == DAT_NULL) return Notify(origin, dest, dg, msg, data);

  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_PARENT:
        if (msg == MSG_OPENDSM) return OpenDsm(origin);
        if (msg == MSG_CLOSEDSM) return CloseDsm(origin);
        break;
      case DAT_IDENTITY:
        if (msg == MSG_OPENDS) return OpenDs(origin, static_cast<TW_IDENTITY*>(data));
        if (msg == MSG_CLOSEDS) return CloseDs(origin, static_cast<TW_IDENTITY*>(data));
        if (msg == MSG_GETFIRST || msg == MSG_GETNEXT || msg == MSG_GETDEFAULT || msg == MSG_USERSELECT) {
          std::lock_guard<std::mutex> lock(mutex_);
          Session* s = FindSession(origin);
          if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
          return IdentityOp(*s, msg, static_cast<TW_IDENTITY*>(data));
        }
        if (msg == MSG_GET && dest != nullptr) return Route(origin, dest, dg, dat, msg, data);
        break;
      case DAT_ENTRYPOINT: {
        std::lock_guard<std::mutex> lock(mutex_);
        Session* s = FindSession(origin);
        if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
        if (msg != MSG_GET || dest != nullptr) return Fail(s, TWCC_BADPROTOCOL);
        if (data == nullptr) return Fail(s, TWCC_BADVALUE);
        *static_cast<TW_ENTRYPOINT*>(data) = ManagerEntryPoint();
        s->conditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
      }
      case DAT_CALLBACK:
      case DAT_CALLBACK2: {
        std::lock_guard<std::mutex> lock(mutex_);
        Session* s = FindSession(origin);
        if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
        return RegisterCallback(*s, dest, dat, msg, data);
      }
      case DAT_STATUS:
        if (dest == nullptr) {
          if (msg != MSG_GET) {
            std::lock_guard<std::mutex> lock(mutex_);
            return Fail(FindSession(origin), TWCC_BADPROTOCOL);
          }
          return Status(origin, data);
        }
        return Route(origin, dest, dg, dat, msg, data);
      default:
        break;
    }
    if (dest == nullptr || dat == DAT_PARENT || dat == DAT_IDENTITY) {
      std::lock_guard<std::mutex> lock(mutex_);
      Session* s = FindSession(origin);
      return Fail(s, s == nullptr ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
    }
  }
  if (dest == nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    Session* s = FindSession(origin);
    return Fail(s, s == nullptr ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
  }
  return Route(origin, dest, dg, dat, msg, data);
}

TW_UINT16 SourceManager::OpenDsm(TW_IDENTITY* origin) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (FindSession(origin) != nullptr) return Fail(FindSession(origin), TWCC_SEQERROR);
  }
  RefreshCatalog();
  std::lock_guard<std::mutex> lock(mutex_);
  if (FindSession(origin) != nullptr) return Fail(FindSession(origin), TWCC_SEQERROR);
  origin->Id = nextId_++;
  origin->SupportedGroups |= DF_DSM2;
  Session s;
  s.identity = *origin;
  sessions_[origin->Id] = s;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseDsm(TW_IDENTITY* origin) {
  std::lock_guard<std::mutex> lock(mutex_);
  Session* s = FindSession(origin);
  if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
  if (!s->open.empty()) return Fail(s, TWCC_SEQERROR);  // its sources must be closed first
  sessions_.erase(origin->Id);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::IdentityOp(Session& s, TW_UINT16 msg, TW_IDENTITY* data) {
  if (data == nullptr) return Fail(&s, TWCC_BADVALUE);
  s.conditionCode = TWCC_SUCCESS;
  std::vector<const Source*> listed;
  for (const Source& src : sources_)
    if (src.listed) listed.push_back(&src);

  if (msg == MSG_GETFIRST || msg == MSG_GETNEXT) {
    if (msg == MSG_GETFIRST) s.cursor = 0;
    if (s.cursor >= listed.size()) {
      if (listed.empty()) s.conditionCode = TWCC_NODS;
      return TWRC_ENDOFLIST;
    }
    *data = listed[s.cursor++]->identity;
    return TWRC_SUCCESS;
  }
  // MSG_GETDEFAULT, and MSG_USERSELECT, which has no dialog here: it keeps
  // the source the application names in data (by ProductName) when there is
  // one, else picks the default source.
  if (msg == MSG_USERSELECT && data->ProductName[0] != '\0') {
    for (const Source* src : listed) {
      if (SameName(src->identity.ProductName, data->ProductName)) {
        *data = src->identity;
        return TWRC_SUCCESS;
      }
    }
  }
  const Source* def = DefaultSource();
  if (def == nullptr) return Fail(&s, TWCC_NODS);
  *data = def->identity;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::OpenDs(TW_IDENTITY* origin, TW_IDENTITY* data) {
  DSENTRYPROC entry = nullptr;
  TW_IDENTITY identity{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Session* s = FindSession(origin);
    if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
    if (data == nullptr) return Fail(s, TWCC_BADVALUE);
    // By Id when the application has one (from MSG_GETFIRST and friends),
    // else by ProductName, else the default source.
    const Source* src = nullptr;
    if (data->Id != 0) {
      src = FindSource(data->Id);
    } else if (data->ProductName[0] != '\0') {
      for (const Source& c : sources_)
        if (c.listed && SameName(c.identity.ProductName, data->ProductName)) {
          src = &c;
          break;
        }
    } else {
      src = DefaultSource();
    }
    if (src == nullptr) return Fail(s, TWCC_NODS);
    for (const OpenSource& o : s->open)
      if (o.id == src->identity.Id) return Fail(s, TWCC_SEQERROR);
    entry = src->entry;
    identity = src->identity;
  }

  // A TWAIN 2 source learns the manager's entry points before it is opened,
  // with the application as origin. A refusal is not fatal: the source then
  // has no manager memory functions but may still open.
  if ((identity.SupportedGroups & DF_DS2) != 0) {
    TW_ENTRYPOINT ep = ManagerEntryPoint();
    entry(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
  }
  *data = identity;
  const TW_UINT16 rc = entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, data);
  TW_UINT16 failure = TWCC_SUCCESS;
  if (rc != TWRC_SUCCESS) {
    // Keep the source's reason as the manager's condition code.
    TW_STATUS status{};
    failure = TWCC_BUMMER;
    if (entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS && status.ConditionCode != 0)
      failure = status.ConditionCode;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  Session* s = FindSession(origin);
  if (rc != TWRC_SUCCESS) {
    Fail(s, failure);
    return rc;
  }
  if (s == nullptr) return rc;  // the session ended meanwhile on another thread
  data->Id = identity.Id;       // the Id stays the manager's, whatever the source wrote
  OpenSource o;
  o.id = identity.Id;
  o.entry = entry;
  o.identity = *data;
  s->open.push_back(o);
  s->conditionCode = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseDs(TW_IDENTITY* origin, TW_IDENTITY* data) {
  DSENTRYPROC entry = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Session* s = FindSession(origin);
    if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
    if (data == nullptr) return Fail(s, TWCC_BADVALUE);
    for (const OpenSource& o : s->open)
      if (o.id == data->Id) entry = o.entry;
    if (entry == nullptr) return Fail(s, FindSource(data->Id) != nullptr ? TWCC_SEQERROR : TWCC_NODS);
  }
  const TW_UINT16 rc = entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, data);
  if (rc != TWRC_SUCCESS) return rc;
  std::lock_guard<std::mutex> lock(mutex_);
  if (Session* s = FindSession(origin)) {
    std::erase_if(s->open, [&](const OpenSource& o) { return o.id == data->Id; });
    s->conditionCode = TWCC_SUCCESS;
  }
  return rc;
}

TW_UINT16 SourceManager::RegisterCallback(Session& s, TW_IDENTITY* dest, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  if (msg != MSG_REGISTER_CALLBACK) return Fail(&s, TWCC_BADPROTOCOL);
  if (data == nullptr) return Fail(&s, TWCC_BADVALUE);
  TWAINCALLBACKPROC proc = nullptr;
  TW_UINTPTR refCon = 0;
  if (dat == DAT_CALLBACK) {
    const auto* cb = static_cast<const TW_CALLBACK*>(data);
    proc = reinterpret_cast<TWAINCALLBACKPROC>(cb->CallBackProc);
    refCon = cb->RefCon;
  } else {
    const auto* cb = static_cast<const TW_CALLBACK2*>(data);
    proc = reinterpret_cast<TWAINCALLBACKPROC>(cb->CallBackProc);
    refCon = cb->RefCon;
  }
  // With a source as dest the callback serves that source only; without,
  // every source of the application.
  if (dest != nullptr) {
    for (OpenSource& o : s.open) {
      if (o.id == dest->Id) {
        o.callback = proc;
        s.refCon = refCon;
        s.conditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
      }
    }
    return Fail(&s, TWCC_BADDEST);
  }
  s.callback = proc;
  s.refCon = refCon;
  s.conditionCode = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::Status(TW_IDENTITY* origin, void* data) {
  std::lock_guard<std::mutex> lock(mutex_);
  Session* s = FindSession(origin);
  if (data == nullptr) return Fail(s, TWCC_BADVALUE);
  auto* status = static_cast<TW_STATUS*>(data);
  TW_UINT16& cc = s != nullptr ? s->conditionCode : orphanConditionCode_;
  status->ConditionCode = cc;
  status->Data = 0;
  cc = TWCC_SUCCESS;  // reading the status clears it
  return TWRC_SUCCESS;
}

// A source tells its application something. The application's callback runs
// synchronously, on the source's calling thread, before this returns; its
// result is the result the source sees. Without a callback the message cannot
// be delivered here (there is no window to post it to) and the source gets
// TWRC_FAILURE.
TW_UINT16 SourceManager::Notify(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 msg, void* data) {
  TWAINCALLBACKPROC callback = nullptr;
  TW_IDENTITY from{}, to{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dg != DG_CONTROL || !IsNotification(msg)) return Fail(nullptr, TWCC_BADPROTOCOL);
    Session* s = dest != nullptr ? FindSession(dest) : nullptr;
    if (s == nullptr) return Fail(nullptr, TWCC_BADDEST);
    const OpenSource* src = nullptr;
    for (const OpenSource& o : s->open)
      if (o.id == origin->Id) src = &o;
    // A source that did not keep the Id it was opened with is still known
    // when it is the only one its application has open.
    if (src == nullptr && s->open.size() == 1) src = &s->open.front();
    if (src == nullptr) return Fail(s, TWCC_BADDEST);
    callback = src->callback != nullptr ? src->callback : s->callback;
    if (callback == nullptr) return Fail(s, TWCC_BADPROTOCOL);
    from = src->identity;
    to = s->identity;
  }
  return callback(&from, &to, DG_CONTROL, DAT_NULL, msg, data);
}

TW_UINT16 SourceManager::Route(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               void* data) {
  DSENTRYPROC entry = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Session* s = FindSession(origin);
    if (s == nullptr) return Fail(nullptr, TWCC_SEQERROR);
    for (const OpenSource& o : s->open)
      if (o.id == dest->Id) entry = o.entry;
    if (entry == nullptr) return Fail(s, TWCC_BADDEST);
  }
  return entry(origin, dg, dat, msg, data);
}

}  // namespace plat::twain

// The manager's one export. Every call goes through the process's manager.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                      TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                                                      void* data) {
  return plat::twain::SourceManager::Instance().Entry(origin, dest, DG, DAT, MSG, data);
}
