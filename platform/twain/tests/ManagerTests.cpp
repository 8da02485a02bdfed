// The data source manager against the test double source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/twain/tests/FakeSource.h"
#include "platform/twain/tests/TwainTestSupport.h"

using twtest::App;

namespace {

// Drives the manager as applications do and checks it against the double source. A test opens the
// manager through App, opens a source, sends triplets, then closes the source before the manager.
// Info reads the source's own record of the session through a custom triplet, so a test can
// compare what the manager passed down with what the application sees. In the other direction,
// callbacks note in globals what reached the application; these outlast a test, so they are reset
// before counting.
class TwainManager : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestSources(); }
};

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. If
// the call fails, the caller goes on with whatever is in the record, which starts zeroed.
FakeSourceInfo Info(App& app, TW_IDENTITY& source) {
  FakeSourceInfo info{};
  EXPECT_EQ(app.Dsm(kDatFakeInfo, MSG_GET, &info, &source), TWRC_SUCCESS);
  return info;
}

// What the application's callback saw.
struct Seen {
  TW_UINT32 origin = 0, dest = 0, dg = 0;
  // dat starts at 0xFFFF because DAT_NULL is 0: a callback that never ran would otherwise look
  // like one that got DAT_NULL.
  TW_UINT16 dat = 0xFFFF, msg = 0;
  int calls = 0;
};
Seen g_seen;
// What RecordingCallback answers; a test changes it to see whether the answer travels back to the
// source.
TW_UINT16 g_callbackResult = TWRC_SUCCESS;
TW_UINT16 RecordingCallback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            void*) {
  // The right-hand side is built first, so calls + 1 still reads the old count while the other
  // fields are replaced.
  g_seen = {origin->Id, dest->Id, dg, dat, msg, g_seen.calls + 1};
  return g_callbackResult;
}
// Counted apart from g_seen, so a test can tell which of the two callbacks a message reached.
int g_otherCalls = 0;
TW_UINT16 OtherCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) {
  ++g_otherCalls;
  return TWRC_SUCCESS;
}

// The list an application opens the manager to is the sources' own say of
// now: a source that renamed itself since it was loaded shows its new name,
// under the Id it had.
TEST_F(TwainManager, ListShowsTheNameASourceGivesNow) {
  App first;
  ASSERT_EQ(first.OpenDsm(), TWRC_SUCCESS);
  TW_IDENTITY before{};
  ASSERT_EQ(first.Dsm(DAT_IDENTITY, MSG_GETFIRST, &before), TWRC_SUCCESS);
  EXPECT_STREQ(before.ProductName, "Fake Scanner");
  ASSERT_EQ(first.CloseDsm(), TWRC_SUCCESS);

  // Set before the second application opens the manager, since the names are expected to be those
  // of that moment.
  setenv("FAKE_SOURCE_NAME", "Renamed Scanner", 1);
  App second;
  ASSERT_EQ(second.OpenDsm(), TWRC_SUCCESS);
  TW_IDENTITY after{};
  ASSERT_EQ(second.Dsm(DAT_IDENTITY, MSG_GETFIRST, &after), TWRC_SUCCESS);
  unsetenv("FAKE_SOURCE_NAME");
  EXPECT_STREQ(after.ProductName, "Renamed Scanner");
  EXPECT_EQ(after.Id, before.Id);
  // The variable is gone again, so the source already answers "Fake Scanner" while this request
  // carries the new name with the unchanged Id. The open must still succeed.
  EXPECT_EQ(second.Dsm(DAT_IDENTITY, MSG_OPENDS, &after), TWRC_SUCCESS);
  EXPECT_EQ(second.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &after), TWRC_SUCCESS);
  second.CloseDsm();
}

// Without dest the callback serves the application as a whole; with a source as dest it serves
// that source alone.
TW_UINT16 Register(App& app, TWAINCALLBACKPROC proc, TW_IDENTITY* dest = nullptr) {
  TW_CALLBACK cb{};
  cb.CallBackProc = reinterpret_cast<TW_MEMREF>(proc);
  return app.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, dest);
}

TEST_F(TwainManager, ListsOpensAndClosesTheSource) {
  App app;
  ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
  EXPECT_NE(app.id.Id, 0u);
  // DF_DSM2 in the application's identity is how a TWAIN 2 manager makes itself known.
  EXPECT_NE(app.id.SupportedGroups & DF_DSM2, 0u);

  TW_IDENTITY first{}, next{}, def{};
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETFIRST, &first), TWRC_SUCCESS);
  EXPECT_STREQ(first.ProductName, "Fake Scanner");
  EXPECT_NE(first.Id, 0u);
  // DSM_Entry takes applications and sources alike as origin and dest, so their Ids must not
  // collide.
  EXPECT_NE(first.Id, app.id.Id);
  // The test folder holds one source, so the list ends after the first entry.
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETNEXT, &next), TWRC_ENDOFLIST);
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
  EXPECT_EQ(def.Id, first.Id);

  // USERSELECT has no dialog: it gives the default source.
  TW_IDENTITY chosen{};
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
  EXPECT_EQ(chosen.Id, first.Id);

  // Opening by name only: the manager fills in the Id.
  TW_IDENTITY byName{};
  std::strcpy(byName.ProductName, "Fake Scanner");
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_OPENDS, &byName), TWRC_SUCCESS);
  EXPECT_EQ(byName.Id, first.Id);

  // The source, a TWAIN 2 one, got the manager's entry points before it was
  // opened, and was opened with its Id for this application.
  FakeSourceInfo info = Info(app, byName);
  // At least one, not exactly one: the counter is process-wide, and earlier tests may have opened
  // the source already.
  EXPECT_GE(info.entryPointSets, 1u);
  // Packed pointer fields are copied out before gtest binds references to them.
  const TW_UINT32 epSize = info.entryPoint.Size;
  const DSMENTRYPROC epEntry = info.entryPoint.DSM_Entry;
  EXPECT_EQ(epSize, sizeof(TW_ENTRYPOINT));
  EXPECT_EQ(epEntry, &DSM_Entry);
  EXPECT_EQ(info.sourceId, first.Id);
  EXPECT_EQ(info.appId, app.id.Id);
  EXPECT_EQ(info.state, 4u);

  // Each open hands the entry points over again.
  const TW_UINT32 sets = info.entryPointSets;
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &byName), TWRC_SUCCESS);
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_OPENDS, &byName), TWRC_SUCCESS);
  // Measured against the count taken before closing, which makes the check independent of earlier
  // tests.
  EXPECT_EQ(Info(app, byName).entryPointSets, sets + 1);

  // Triplets with the source as dest reach it.
  TW_IDENTITY asked{};
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_GET, &asked, &byName), TWRC_SUCCESS);
  // A source without a session answers with Id 0, so a matching Id shows that the answer came from
  // the open connection.
  EXPECT_EQ(asked.Id, first.Id);

  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &byName), TWRC_SUCCESS);
  EXPECT_EQ(app.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(TwainManager, ApplicationsGetDistinctIdsAndConnections) {
  App a("App A"), b("App B");
  ASSERT_EQ(a.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(b.OpenDsm(), TWRC_SUCCESS);
  // The double keys its connections by application Id; with equal Ids the second open would find
  // the first one's session.
  EXPECT_NE(a.id.Id, b.id.Id);
  TW_IDENTITY sa{}, sb{};
  ASSERT_EQ(a.OpenFirst(sa), TWRC_SUCCESS);
  ASSERT_EQ(b.OpenFirst(sb), TWRC_SUCCESS);
  // Both applications have the same source open, and each must see its own Id in it.
  EXPECT_EQ(Info(a, sa).appId, a.id.Id);
  EXPECT_EQ(Info(b, sb).appId, b.id.Id);
  // Closing one application's connection leaves the other's.
  ASSERT_EQ(a.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &sa), TWRC_SUCCESS);
  EXPECT_EQ(Info(b, sb).state, 4u);
  FakeSourceInfo gone{};
  EXPECT_EQ(a.Dsm(kDatFakeInfo, MSG_GET, &gone, &sa), TWRC_FAILURE);
  // The manager's own refusal: the double would report TWCC_SEQERROR for an application without a
  // session, so this call never reached it.
  EXPECT_EQ(a.Status(), TWCC_BADDEST);
  b.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &sb);
  EXPECT_EQ(a.CloseDsm(), TWRC_SUCCESS);
  EXPECT_EQ(b.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(TwainManager, EntryPointMemoryFunctions) {
  App app;
  ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
  TW_ENTRYPOINT ep{};
  ep.Size = sizeof ep;
  ASSERT_EQ(app.Dsm(DAT_ENTRYPOINT, MSG_GET, &ep), TWRC_SUCCESS);
  const DSM_MEMALLOCATE alloc = ep.DSM_MemAllocate;
  const DSM_MEMLOCK lockFn = ep.DSM_MemLock;
  const DSMENTRYPROC entry = ep.DSM_Entry;
  ASSERT_NE(alloc, nullptr);
  EXPECT_EQ(entry, &DSM_Entry);

  TW_HANDLE h = ep.DSM_MemAllocate(100);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<unsigned char*>(ep.DSM_MemLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);  // a handle, not the address
  // A fresh block must come zeroed.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
  p[99] = 0x5A;
  ep.DSM_MemUnlock(h);
  // The pointer is valid only between lock and unlock, so the block is locked again to see that
  // the last of its 100 bytes was kept.
  auto* again = static_cast<unsigned char*>(ep.DSM_MemLock(h));
  EXPECT_EQ(again[99], 0x5A);
  ep.DSM_MemUnlock(h);
  ep.DSM_MemFree(h);
  // Null handles are ignored or refused, never a crash.
  EXPECT_EQ(ep.DSM_MemLock(nullptr), nullptr);
  ep.DSM_MemUnlock(nullptr);
  ep.DSM_MemFree(nullptr);

  // The source got the same functions.
  TW_IDENTITY src{};
  ASSERT_EQ(app.OpenFirst(src), TWRC_SUCCESS);
  const FakeSourceInfo info = Info(app, src);
  const DSM_MEMALLOCATE srcAlloc = info.entryPoint.DSM_MemAllocate;
  const DSM_MEMLOCK srcLock = info.entryPoint.DSM_MemLock;
  // Both sides need the same functions, because a container allocated by the source is freed by
  // the application.
  EXPECT_EQ(srcAlloc, alloc);
  EXPECT_EQ(srcLock, lockFn);
  app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src);
  app.CloseDsm();
}

TEST_F(TwainManager, RoutesSourceMessagesToTheApplicationCallback) {
  App app, bystander("Bystander");
  ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(bystander.OpenDsm(), TWRC_SUCCESS);
  // The bystander has the same source open and a callback of its own, so a message routed by
  // source alone would show up in g_otherCalls.
  ASSERT_EQ(Register(bystander, &OtherCallback), TWRC_SUCCESS);
  TW_IDENTITY src{}, src2{};
  ASSERT_EQ(app.OpenFirst(src), TWRC_SUCCESS);
  ASSERT_EQ(bystander.OpenFirst(src2), TWRC_SUCCESS);

  // Without a callback the message cannot be delivered.
  TW_UINT16 msg = MSG_XFERREADY;
  // The source's DSM_Entry call fails, and the double hands that result back as the answer to
  // kDatFakeNotify.
  EXPECT_EQ(app.Dsm(kDatFakeNotify, MSG_SET, &msg, &src), TWRC_FAILURE);

  ASSERT_EQ(Register(app, &RecordingCallback), TWRC_SUCCESS);
  g_otherCalls = 0;
  for (TW_UINT16 m : {MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK, MSG_DEVICEEVENT}) {
    // Cleared for each message, so that calls must be exactly 1 every time.
    g_seen = {};
    g_callbackResult = TWRC_SUCCESS;
    msg = m;
    EXPECT_EQ(app.Dsm(kDatFakeNotify, MSG_SET, &msg, &src), TWRC_SUCCESS) << m;
    EXPECT_EQ(g_seen.calls, 1) << m;
    EXPECT_EQ(g_seen.msg, m);
    // The source is the origin and the application the destination, the reverse of the triplet
    // that set this off.
    EXPECT_EQ(g_seen.origin, src.Id);
    EXPECT_EQ(g_seen.dest, app.id.Id);
    EXPECT_EQ(g_seen.dg, DG_CONTROL);
    EXPECT_EQ(g_seen.dat, DAT_NULL);
  }
  EXPECT_EQ(g_otherCalls, 0);  // the other application's callback is not bothered

  // The callback's answer is what the source sees.
  g_callbackResult = TWRC_FAILURE;
  msg = MSG_XFERREADY;
  // The failure passes from the callback through the manager to the source, and from there back to
  // this call.
  EXPECT_EQ(app.Dsm(kDatFakeNotify, MSG_SET, &msg, &src), TWRC_FAILURE);
  g_callbackResult = TWRC_SUCCESS;

  // A callback registered with the source as dest serves that source.
  ASSERT_EQ(Register(app, &OtherCallback, &src), TWRC_SUCCESS);
  g_seen = {};
  EXPECT_EQ(app.Dsm(kDatFakeNotify, MSG_SET, &msg, &src), TWRC_SUCCESS);
  EXPECT_EQ(g_otherCalls, 1);
  EXPECT_EQ(g_seen.calls, 0);

  // Only notifications travel from a source to an application.
  TW_IDENTITY fromSource = src;
  // Calls DSM_Entry directly because the source has to be the origin here. MSG_GET is no
  // notification and must be refused even though the application exists.
  EXPECT_EQ(DSM_Entry(&fromSource, &app.id, DG_CONTROL, DAT_NULL, MSG_GET, nullptr), TWRC_FAILURE);
  TW_IDENTITY nobody{};
  // An Id that no application holds.
  nobody.Id = 0x7FFFFFF0;
  EXPECT_EQ(DSM_Entry(&fromSource, &nobody, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), TWRC_FAILURE);

  app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src);
  bystander.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src2);
  app.CloseDsm();
  bystander.CloseDsm();
}

TEST_F(TwainManager, WrongOrderAndBadInputFailWithTheirConditionCodes) {
  App app;
  // Filler for calls that need some data pointer; every call it is given to must fail, so its type
  // does not matter.
  TW_IDENTITY any{};
  // State 2: nothing but MSG_OPENDSM.
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETFIRST, &any), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_SEQERROR);
  EXPECT_EQ(app.CloseDsm(), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_SEQERROR);
  EXPECT_EQ(DSM_Entry(nullptr, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
  // A failure without an origin must still leave a code that the application can read.
  EXPECT_EQ(app.Status(), TWCC_BADVALUE);

  ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
  EXPECT_EQ(app.Status(), TWCC_SUCCESS);
  TW_IDENTITY src{};
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src), TWRC_SUCCESS);
  TW_IDENTITY unknownId{};
  unknownId.Id = 0x7FFFFFF0;
  TW_IDENTITY unknownName{};
  std::strcpy(unknownName.ProductName, "No Such Scanner");
  // One refused call: the triplet's DAT and MSG, its data, its dest (null for the manager itself)
  // and the condition code expected afterwards. The text in what names the row in a failure
  // message.
  struct Case {
    const char* what;
    TW_UINT16 dat, msg;
    void* data;
    TW_IDENTITY* dest;
    TW_UINT16 cc;
  };
  // The rows share one application with the manager open and no source open. As each row must
  // fail, none changes that for the next, and their order does not matter.
  const std::vector<Case> cases = {
      {"second MSG_OPENDSM", DAT_PARENT, MSG_OPENDSM, nullptr, nullptr, TWCC_SEQERROR},
      {"GETFIRST without data", DAT_IDENTITY, MSG_GETFIRST, nullptr, nullptr, TWCC_BADVALUE},
      {"USERSELECT without data", DAT_IDENTITY, MSG_USERSELECT, nullptr, nullptr, TWCC_BADVALUE},
      {"OPENDS without data", DAT_IDENTITY, MSG_OPENDS, nullptr, nullptr, TWCC_BADVALUE},
      {"OPENDS unknown Id", DAT_IDENTITY, MSG_OPENDS, &unknownId, nullptr, TWCC_NODS},
      {"OPENDS unknown name", DAT_IDENTITY, MSG_OPENDS, &unknownName, nullptr, TWCC_NODS},
      {"CLOSEDS not open", DAT_IDENTITY, MSG_CLOSEDS, &src, nullptr, TWCC_SEQERROR},
      {"CLOSEDS unknown", DAT_IDENTITY, MSG_CLOSEDS, &unknownId, nullptr, TWCC_NODS},
      {"ENTRYPOINT without data", DAT_ENTRYPOINT, MSG_GET, nullptr, nullptr, TWCC_BADVALUE},
      {"ENTRYPOINT SET", DAT_ENTRYPOINT, MSG_SET, &any, nullptr, TWCC_BADPROTOCOL},
      {"CALLBACK without data", DAT_CALLBACK, MSG_REGISTER_CALLBACK, nullptr, nullptr, TWCC_BADVALUE},
      {"CALLBACK wrong MSG", DAT_CALLBACK, MSG_GET, &any, nullptr, TWCC_BADPROTOCOL},
      {"CALLBACK for a source not open", DAT_CALLBACK, MSG_REGISTER_CALLBACK, &any, &src, TWCC_BADDEST},
      {"source DAT without dest", DAT_CAPABILITY, MSG_GET, &any, nullptr, TWCC_BADPROTOCOL},
      {"source DAT to a source not open", DAT_CAPABILITY, MSG_GET, &any, &src, TWCC_BADDEST},
      {"DAT_STATUS without data", DAT_STATUS, MSG_GET, nullptr, nullptr, TWCC_BADVALUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.Dsm(c.dat, c.msg, c.data, c.dest), TWRC_FAILURE) << c.what;
    // Asked straight after the failure, before another call can replace the code.
    EXPECT_EQ(app.Status(), c.cc) << c.what;
  }

  // Sources must be closed before the manager; a source opens once.
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
  // A copy, so the refused open cannot alter src, which is needed to close the source below.
  TW_IDENTITY twice = src;
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_OPENDS, &twice), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_SEQERROR);
  // The refusal must leave the manager open, as the MSG_CLOSEDS that follows still depends on it.
  EXPECT_EQ(app.CloseDsm(), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_SEQERROR);
  ASSERT_EQ(app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
  ASSERT_EQ(app.CloseDsm(), TWRC_SUCCESS);
  // Back in state 2.
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETFIRST, &any), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_SEQERROR);
}

TEST_F(TwainManager, NoSourcesFound) {
  ::setenv("KORVANE_TWAIN_SOURCES", "/nonexistent/korvane-twain", 1);
  App app;
  // Opening the manager succeeds without any source; only the calls that need one fail.
  ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
  TW_IDENTITY id{};
  // An empty list is reported as its end, not as a failure, yet the condition code still says that
  // there is no source.
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_ENDOFLIST);
  EXPECT_EQ(app.Status(), TWCC_NODS);
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_NODS);
  EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_OPENDS, &id), TWRC_FAILURE);
  EXPECT_EQ(app.Status(), TWCC_NODS);
  EXPECT_EQ(app.CloseDsm(), TWRC_SUCCESS);
}

}  // namespace
