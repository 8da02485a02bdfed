/*
 * Sends every TWAIN operation of the application through DSM_Entry and keeps track of how far the
 * connection has been opened. The manager is opened first, then a source is found and opened, and
 * only then do triplets sent with Call have a destination; the destructor undoes the same steps in
 * reverse. Messages from a source arrive in the static Callback, possibly on another thread. It
 * finds the session by application Id in a map shared by all sessions and queues the message for
 * WaitMessage.
 */
#include "platform/twain/app/TwainSession.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/twain/DsmEntry.h"
#include "platform/twain/app/CapNames.h"
#include "platform/ui/Widgets.h"

namespace twainapp {
namespace {

// Sessions by application Id, for the callback, which receives only the
// identities.
std::mutex g_sessionsMutex;
// Guarded by g_sessionsMutex. A session is entered once MSG_OPENDSM has given it an Id and removed
// by its destructor, so a pointer found under the lock stays valid while the lock is held.
std::map<TW_UINT32, TwainSession*> g_sessions;

std::string Lower(std::string s) {
  // The character goes in as unsigned char because std::tolower is undefined for negative values,
  // which bytes above 127 would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Failure(const std::string& what, TW_UINT16 rc, TW_UINT16 cc) {
  return what + " failed: " + ReturnCodeName(rc) + ", " + ConditionCodeName(cc) + " (" + std::to_string(cc) + ")";
}

}  // namespace

TwainSession::TwainSession() {
  app_.Version.MajorNum = 1;
  app_.Version.MinorNum = 0;
  app_.Version.Language = TWLG_ENGLISH;
  app_.Version.Country = TWCY_USA;
  std::strcpy(app_.Version.Info, "twainapp");
  app_.ProtocolMajor = TWON_PROTOCOLMAJOR;
  app_.ProtocolMinor = TWON_PROTOCOLMINOR;
  // DF_APP2 declares a TWAIN 2 application, the kind that uses the manager's memory functions and
  // callback requested in OpenManager.
  app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
  std::strcpy(app_.Manufacturer, "Korvane");
  std::strcpy(app_.ProductFamily, "Korvane Tools");
  std::strcpy(app_.ProductName, "twainapp");
}

TwainSession::~TwainSession() {
  // This has to come before CloseSource, which clears enabled_.
  if (enabled_) {
    TW_USERINTERFACE ui{};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  CloseSource();
  if (managerOpen_) {
    // Sent before the lock is taken, because a notification arriving during the close needs the
    // same mutex in Callback.
    DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    std::lock_guard<std::mutex> lock(g_sessionsMutex);
    g_sessions.erase(app_.Id);
  }
}

// The null destination addresses the manager instead of a source. Call it directly after the
// failed operation, before another one replaces the condition code.
std::string TwainSession::ManagerFailure(const std::string& what, TW_UINT16 rc) {
  TW_STATUS status{};
  DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return Failure(what, rc, status.ConditionCode);
}

bool TwainSession::OpenManager(std::string& error) {
  void* parent = nullptr;
  TW_UINT16 rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
  if (rc != TWRC_SUCCESS) {
    error = ManagerFailure("MSG_OPENDSM", rc);
    return false;
  }
  // Set before the remaining steps, so that the destructor still closes the manager if one of them
  // fails.
  managerOpen_ = true;
  {
    std::lock_guard<std::mutex> lock(g_sessionsMutex);
    g_sessions[app_.Id] = this;
  }
  // The caller states the size of the structure before the manager fills in the function pointers.
  memory_.Size = sizeof memory_;
  rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &memory_);
  if (rc != TWRC_SUCCESS) {
    error = ManagerFailure("DAT_ENTRYPOINT", rc);
    return false;
  }
  TW_CALLBACK cb{};
  cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&TwainSession::Callback);
  rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb);
  if (rc != TWRC_SUCCESS) {
    error = ManagerFailure("DAT_CALLBACK", rc);
    return false;
  }
  return true;
}

// Any return code other than TWRC_SUCCESS ends the list, so a failing first call gives an empty
// one.
std::vector<TW_IDENTITY> TwainSession::Sources() {
  std::vector<TW_IDENTITY> list;
  TW_IDENTITY id{};
  for (TW_UINT16 rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
       rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id)) {
    list.push_back(id);
  }
  return list;
}

bool TwainSession::FindSource(const std::string& name, TW_IDENTITY& found, std::string& error) {
  const std::vector<TW_IDENTITY> all = Sources();
  // An exact name wins over partial matches. With sources named "Scan" and "Scan Pro", "Scan"
  // finds the first, while "scan" matches parts of both and is refused as ambiguous.
  for (const TW_IDENTITY& s : all) {
    if (name == s.ProductName) {
      found = s;
      return true;
    }
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(name.c_str(), &end, 10);
  // The whole text must be a number: "12" is tried as an Id, "12a" is not. A number that no source
  // has as its Id goes on to the partial match.
  if (!name.empty() && end != nullptr && *end == '\0') {
    for (const TW_IDENTITY& s : all) {
      if (s.Id == id) {
        found = s;
        return true;
      }
    }
  }
  // A part of any of its names: product, manufacturer or family.
  const std::string want = Lower(name);
  int matches = 0;
  for (const TW_IDENTITY& s : all) {
    bool match = false;
    for (const char* field : {s.ProductName, s.Manufacturer, s.ProductFamily})
      match = match || Lower(std::string(field, strnlen(field, sizeof(TW_STR32)))).find(want) != std::string::npos;
    // A source counts once however many of its fields match. found is overwritten by each match,
    // so it means something only when the function returns true.
    if (!want.empty() && match) {
      found = s;
      ++matches;
    }
  }
  if (matches == 1) return true;
  error = matches == 0 ? "no source named \"" + name + "\"" : "more than one source matches \"" + name + "\"";
  return false;
}

bool TwainSession::OpenSource(const TW_IDENTITY& source, std::string& error) {
  // The session keeps its own copy, because Call passes it as the destination of every later
  // triplet.
  source_ = source;
  const TW_UINT16 rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
  if (rc != TWRC_SUCCESS) {
    error = ManagerFailure("MSG_OPENDS", rc);
    return false;
  }
  sourceOpen_ = true;
  // The Korvane source's own capabilities are named by its vocabulary.
  UseVendorNames(std::string(source_.Manufacturer, strnlen(source_.Manufacturer, sizeof source_.Manufacturer)) ==
                 "Korvane");
  return true;
}

void TwainSession::CloseSource() {
  // Makes a second close do nothing, so the destructor can follow an explicit CloseSource.
  if (!sourceOpen_) return;
  DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
  sourceOpen_ = false;
  enabled_ = false;
}

TW_UINT16 TwainSession::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return DSM_Entry(&app_, &source_, dg, dat, msg, data);
}

TW_UINT16 TwainSession::SourceConditionCode() {
  TW_STATUS status{};
  if (Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return TWCC_BUMMER;
  return status.ConditionCode;
}

std::string TwainSession::SourceFailure(const std::string& what, TW_UINT16 rc) {
  return Failure(what, rc, SourceConditionCode());
}

// Runs on whatever thread the source notifies from: it only queues the
// message for the thread that waits in WaitMessage.
TW_UINT16 TwainSession::Callback(TW_IDENTITY*, TW_IDENTITY* dest, TW_UINT32, TW_UINT16, TW_UINT16 msg, void*) {
  if (dest == nullptr) return TWRC_FAILURE;
  // Held until the return, so the session cannot finish its destructor between the lookup and the
  // wake-ups. The session's own mutex is taken inside this one; keep that order wherever both are
  // needed.
  std::lock_guard<std::mutex> lock(g_sessionsMutex);
  auto it = g_sessions.find(dest->Id);
  if (it == g_sessions.end()) return TWRC_FAILURE;
  TwainSession* s = it->second;
  {
    std::lock_guard<std::mutex> inner(s->mutex_);
    s->messages_.push_back(msg);
  }
  s->arrived_.notify_all();
  // WaitMessage sleeps either on the condition variable or in the widget event wait, so both are
  // woken.
  plat::WakeWidgetThread();
  return TWRC_SUCCESS;
}

bool TwainSession::WaitMessage(TW_UINT16& msg, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::unique_lock<std::mutex> lock(mutex_);
  if (dispatchWindowEvents_) {
    // The source's window lives on this thread: its events are dispatched
    // between looks at the queue, and a message from another thread wakes
    // the wait.
    while (messages_.empty()) {
      const auto now = Clock::now();
      if (timeoutMs >= 0 && now >= until) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      // Released during the dispatch, since Callback needs this mutex to queue a message, even
      // when a window event on this very thread triggers it.
      lock.unlock();
      // The cast above drops fractions of a millisecond, so 1 is added to avoid waits of zero just
      // before the deadline: 250 left waits 251. Longer or unbounded waits are cut into steps of
      // one second.
      plat::WaitForWidgetEvents(timeoutMs < 0 || left > 1000 ? 1000u : static_cast<unsigned>(left) + 1);
      lock.lock();
    }
  } else if (timeoutMs < 0) {
    arrived_.wait(lock, [&] { return !messages_.empty(); });
  } else if (!arrived_.wait_until(lock, until, [&] { return !messages_.empty(); })) {
    return false;
  }
  // Each path arrives here with the lock held and the queue not empty. One message is taken per
  // call, oldest first.
  msg = messages_.front();
  messages_.pop_front();
  return true;
}

}  // namespace twainapp
