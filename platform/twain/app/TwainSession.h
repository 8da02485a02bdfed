// One application's connection to our data source manager and to at most one
// source: what twainapp's commands are built on.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/twain/Twain.h"

namespace twainapp {

class TwainSession {
 public:
  TwainSession();
  // Closes whatever is still open: disables and closes the source, closes
  // the manager.
  ~TwainSession();
  TwainSession(const TwainSession&) = delete;
  TwainSession& operator=(const TwainSession&) = delete;

  // Opens the manager, takes its memory functions and registers the callback
  // that receives the sources' messages. False with a one-line reason.
  bool OpenManager(std::string& error);

  // The sources the manager lists (MSG_GETFIRST/MSG_GETNEXT).
  std::vector<TW_IDENTITY> Sources();

  // Finds a source by exact ProductName, by Id, or by a part of its
  // ProductName, Manufacturer or ProductFamily (case-insensitive) that only
  // one source has. False with a reason when none or several match.
  bool FindSource(const std::string& name, TW_IDENTITY& found, std::string& error);

  // Opens a source (MSG_OPENDS). False with a reason (the manager's
  // condition code) on failure.
  bool OpenSource(const TW_IDENTITY& source, std::string& error);
  void CloseSource();

  // A triplet to the open source. Returns the source's return code.
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  // The open source's condition code (DAT_STATUS), TWCC_BUMMER when even
  // that fails.
  TW_UINT16 SourceConditionCode();
  // "MSG_ENABLEDS failed: TWRC_FAILURE, TWCC_SEQERROR (11)" for a failed
  // triplet to the source (asks the source for its condition code).
  std::string SourceFailure(const std::string& what, TW_UINT16 rc);

  // Tracks MSG_ENABLEDS/MSG_DISABLEDS so that the destructor can undo them.
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // The next message a source sent through the manager's callback; false
  // when none came within timeoutMs (-1: no bound). While the source's
  // window is up (SetDispatchWindowEvents), the wait dispatches the window
  // events of the calling thread, so the window paints and takes its clicks.
  bool WaitMessage(TW_UINT16& msg, int timeoutMs);
  void SetDispatchWindowEvents(bool on) { dispatchWindowEvents_ = on; }

  // The manager's memory functions (valid after OpenManager).
  const TW_ENTRYPOINT& Memory() const { return memory_; }
  const TW_IDENTITY& App() const { return app_; }
  const TW_IDENTITY& Source() const { return source_; }

 private:
  static TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            void* data);
  std::string ManagerFailure(const std::string& what, TW_UINT16 rc);

  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  TW_ENTRYPOINT memory_{};
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
  bool enabled_ = false;
  bool dispatchWindowEvents_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<TW_UINT16> messages_;
};

}  // namespace twainapp
