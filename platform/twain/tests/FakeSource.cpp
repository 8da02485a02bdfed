// The test double of a data source; its behaviour is listed in FakeSource.h.
#include "platform/twain/tests/FakeSource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Answers TWAIN triplets the way a data source would, from a table with one session per
// application Id. DS_Entry handles identity, status, entry points, open and close itself and hands
// the rest to Dispatch, which moves a session between states 4 and 7. Memory handles and
// notifications go through the manager functions kept in g_entryPoint, so DAT_ENTRYPOINT/MSG_SET
// has to come before capability reads, transfers or an enable. Capability values are shared by the
// sessions; state, page counters and condition code belong to one session.
struct Connection {
  TW_IDENTITY app{};
  TW_IDENTITY self{};
  // The TWAIN state. DS_Entry sets it to 4 before storing a connection, so the table never holds
  // one in state 3.
  TW_UINT32 state = 3;
  // The reason for the last failure. It stays through later successful calls until DAT_STATUS
  // reads it and resets it.
  TW_UINT16 cc = TWCC_SUCCESS;
  // Pages still to hand out, the current one included: 2 while the first of two pages is being
  // transferred.
  int pending = 0;
  // Zero-based number of the current page; NativeTransfer fills the bitmap with page + 1.
  int page = 0;
};

// The value is kept as the raw 32 bits of TW_ONEVALUE.Item, to be read according to itemType: an
// INT16 of -1 is 0xFFFF here, and a FIX32 has Whole in the low half on a little-endian machine.
struct Cap {
  TW_UINT16 itemType;
  TW_UINT32 value;
};

std::mutex g_mutex;
// Counts for the life of the process and is not reset when sessions close, so tests compare
// differences.
TW_UINT32 g_entryPointSets = 0;
TW_ENTRYPOINT g_entryPoint{};
std::map<TW_UINT32, Connection> g_connections;
// The condition code for callers without an open session, who have no Connection to keep one in.
// They share it, and reading it clears it.
TW_UINT16 g_orphanCc = TWCC_SUCCESS;
const std::map<TW_UINT16, Cap> kDefaultCaps = {
    {CAP_XFERCOUNT, {TWTY_INT16, 0xFFFF}},
    {ICAP_XFERMECH, {TWTY_UINT16, TWSX_NATIVE}},
    {ICAP_XRESOLUTION, {TWTY_FIX32, 200u}},  // Whole 200, Frac 0
};
// The working copy that MSG_SET changes. DS_Entry puts the defaults back when a session opens
// while no other is open.
std::map<TW_UINT16, Cap> g_caps = kDefaultCaps;

// Leaves Id at 0, since the manager assigns it; DS_Entry fills it in at MSG_OPENDS. The
// environment is read at each call, so a changed name shows without reloading the library.
TW_IDENTITY MakeIdentity() {
  TW_IDENTITY id{};
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_ENGLISH;
  id.Version.Country = TWCY_USA;
  std::strcpy(id.Version.Info, "test double");
  id.ProtocolMajor = 2;
  id.ProtocolMinor = 4;
  // Adds up to 0x40000003: DG_CONTROL is 1, DG_IMAGE is 2 and DF_DS2 is 0x40000000.
  id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
  std::strcpy(id.Manufacturer, "Korvane Tests");
  std::strcpy(id.ProductFamily, "Test Doubles");
  const char* name = std::getenv("FAKE_SOURCE_NAME");
  std::snprintf(id.ProductName, sizeof id.ProductName, "%s", name != nullptr ? name : "Fake Scanner");
  return id;
}

int Pages() {
  const char* v = std::getenv("FAKE_SOURCE_PAGES");
  return v != nullptr ? std::atoi(v) : kFakeDefaultPages;
}

// Keeps the code for the next DAT_STATUS and gives back TWRC_FAILURE, so that a caller can refuse
// in one return statement.
TW_UINT16 Fail(Connection& c, TW_UINT16 cc) {
  c.cc = cc;
  return TWRC_FAILURE;
}

// Sends msg upwards: the source is the origin and the application the destination, the reverse of
// an ordinary triplet. The result is whatever the manager answers. The identities are copied, so
// writes through these pointers do not reach the connection.
TW_UINT16 Notify(Connection& c, TW_UINT16 msg) {
  if (g_entryPoint.DSM_Entry == nullptr) return TWRC_FAILURE;
  TW_IDENTITY self = c.self, app = c.app;
  return g_entryPoint.DSM_Entry(&self, &app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

TW_UINT16 Capability(Connection& c, TW_UINT16 msg, TW_CAPABILITY* cap) {
  if (cap == nullptr) return Fail(c, TWCC_BADVALUE);
  if (c.state < 4) return Fail(c, TWCC_SEQERROR);
  if (cap->Cap == CAP_SUPPORTEDCAPS && msg == MSG_GET) {
    // TW_ARRAY ends in its item list, so the size is the offset of that list plus three 2-byte
    // ids, 6 bytes.
    TW_HANDLE h = g_entryPoint.DSM_MemAllocate(offsetof(TW_ARRAY, ItemList) + 3 * sizeof(TW_UINT16));
    auto* a = static_cast<TW_ARRAY*>(g_entryPoint.DSM_MemLock(h));
    a->ItemType = TWTY_UINT16;
    a->NumItems = 3;
    const TW_UINT16 ids[3] = {CAP_XFERCOUNT, ICAP_XFERMECH, ICAP_XRESOLUTION};
    std::memcpy(a->ItemList, ids, sizeof ids);
    g_entryPoint.DSM_MemUnlock(h);
    cap->ConType = TWON_ARRAY;
    // The handle now belongs to the caller, who frees it; nothing here keeps a copy.
    cap->hContainer = h;
    return TWRC_SUCCESS;
  }
  auto it = g_caps.find(cap->Cap);
  if (it == g_caps.end()) return Fail(c, TWCC_CAPUNSUPPORTED);
  // One value is kept per capability, so the three reads agree: once 200 has been set to 300,
  // MSG_GETDEFAULT gives 300 too.
  if (msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT) {
    TW_HANDLE h = g_entryPoint.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(g_entryPoint.DSM_MemLock(h));
    one->ItemType = it->second.itemType;
    one->Item = it->second.value;
    g_entryPoint.DSM_MemUnlock(h);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = h;
    return TWRC_SUCCESS;
  }
  if (msg == MSG_SET) {
    // Values can be read in any open state but changed only before the source is enabled.
    if (c.state != 4) return Fail(c, TWCC_SEQERROR);
    if (cap->ConType != TWON_ONEVALUE || cap->hContainer == nullptr) return Fail(c, TWCC_BADVALUE);
    auto* one = static_cast<TW_ONEVALUE*>(g_entryPoint.DSM_MemLock(cap->hContainer));
    // The item type must match the table exactly; no conversion between types is tried.
    const bool ok = one != nullptr && one->ItemType == it->second.itemType;
    if (ok) it->second.value = one->Item;
    g_entryPoint.DSM_MemUnlock(cap->hContainer);
    return ok ? TWRC_SUCCESS : Fail(c, TWCC_BADVALUE);
  }
  return Fail(c, TWCC_CAPBADOPERATION);
}

TW_UINT16 NativeTransfer(Connection& c, TW_HANDLE* out) {
  if (out == nullptr) return Fail(c, TWCC_BADVALUE);
  if (c.state != 6) return Fail(c, TWCC_SEQERROR);
  // DIB rows are padded to 4 bytes: 8 pixels of 24 bits are 192 bits, (192 + 31) / 32 = 6 words,
  // so 24 bytes. Four such rows make 96 bytes, and 136 with the header.
  const TW_UINT32 stride = ((kFakePageWidth * 24 + 31) / 32) * 4;
  const TW_UINT32 bits = stride * kFakePageHeight;
  TW_HANDLE h = g_entryPoint.DSM_MemAllocate(40 + bits);
  if (h == nullptr) return Fail(c, TWCC_LOWMEMORY);
  auto* p = static_cast<unsigned char*>(g_entryPoint.DSM_MemLock(h));
  // BITMAPINFOHEADER, little-endian: size, width, height, planes, bit count,
  // compression, image size, resolutions, colours.
  const TW_UINT32 header[10] = {40, static_cast<TW_UINT32>(kFakePageWidth), static_cast<TW_UINT32>(kFakePageHeight),
                                1u | (24u << 16), 0, bits, 7874, 7874, 0, 0};
  std::memcpy(p, header, sizeof header);
  std::memset(p + 40, c.page + 1, bits);
  g_entryPoint.DSM_MemUnlock(h);
  *out = h;
  // State 7 blocks a second transfer of the same page: the next one needs state 6 again, which
  // MSG_ENDXFER gives while pages remain.
  c.state = 7;
  return TWRC_XFERDONE;
}

// Serves a session that is already open. It works on the Connection it is given, which is a copy
// when DS_Entry has released the lock.
TW_UINT16 Dispatch(Connection& c, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_CAPABILITY:
        return Capability(c, msg, static_cast<TW_CAPABILITY*>(data));
      // Answers in any state and whatever msg is, so a test can look at the session at any point
      // without changing it.
      case kDatFakeInfo: {
        if (data == nullptr) return Fail(c, TWCC_BADVALUE);
        auto* info = static_cast<FakeSourceInfo*>(data);
        info->entryPointSets = g_entryPointSets;
        info->entryPoint = g_entryPoint;
        info->sourceId = c.self.Id;
        info->appId = c.app.Id;
        info->state = c.state;
        return TWRC_SUCCESS;
      }
      case kDatFakeNotify:
        if (data == nullptr) return Fail(c, TWCC_BADVALUE);
        return Notify(c, *static_cast<TW_UINT16*>(data));
      case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS) {
          if (c.state != 4) return Fail(c, TWCC_SEQERROR);
          // Checked after the state, so an enable in the wrong order still gives TWCC_SEQERROR.
          // With the variable set to 20, condition code 20 is reported.
          if (const char* f = std::getenv("FAKE_SOURCE_FAIL_ENABLE")) return Fail(c, static_cast<TW_UINT16>(std::atoi(f)));
          c.pending = Pages();
          c.page = 0;
          c.state = 5;
          if (Notify(c, MSG_XFERREADY) != TWRC_SUCCESS) {
            // The application did not take the notification, so the source counts as not enabled
            // and MSG_ENABLEDS can be tried again.
            c.state = 4;
            return Fail(c, TWCC_BUMMER);
          }
          c.state = 6;
          return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS) {
          if (c.state < 5) return Fail(c, TWCC_SEQERROR);
          c.state = 4;
          return TWRC_SUCCESS;
        }
        return Fail(c, TWCC_BADPROTOCOL);
      case DAT_PENDINGXFERS: {
        auto* p = static_cast<TW_PENDINGXFERS*>(data);
        if (p == nullptr) return Fail(c, TWCC_BADVALUE);
        if (msg == MSG_ENDXFER && (c.state == 6 || c.state == 7)) {
          // With two pages, the first MSG_ENDXFER leaves 1 pending and state 6, the second leaves
          // 0 and state 5. In state 6 it skips a page that was not transferred.
          c.pending = c.pending > 0 ? c.pending - 1 : 0;
          c.page++;
          c.state = c.pending > 0 ? 6 : 5;
        } else if (msg == MSG_RESET && c.state >= 5) {
          c.pending = 0;
          c.state = 5;
        } else if (msg != MSG_GET) {
          return Fail(c, TWCC_SEQERROR);
        }
        // Reported after the change, so the answer to MSG_ENDXFER already says whether another
        // page follows. MSG_GET comes here without changing anything.
        p->Count = static_cast<TW_UINT16>(c.pending);
        p->EOJ = 0;
        return TWRC_SUCCESS;
      }
      default:
        return Fail(c, TWCC_BADPROTOCOL);
    }
  }
  if (dg == DG_IMAGE) {
    if (dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) return NativeTransfer(c, static_cast<TW_HANDLE*>(data));
    if (dat == DAT_IMAGEINFO && msg == MSG_GET) {
      if (data == nullptr) return Fail(c, TWCC_BADVALUE);
      // Holds in states 6 and 7, so the image can be described before and after its transfer.
      if (c.state < 6) return Fail(c, TWCC_SEQERROR);
      auto* info = static_cast<TW_IMAGEINFO*>(data);
      *info = TW_IMAGEINFO{};
      info->XResolution.Whole = 200;
      info->YResolution.Whole = 200;
      info->ImageWidth = kFakePageWidth;
      info->ImageLength = kFakePageHeight;
      info->SamplesPerPixel = 3;
      info->BitsPerSample[0] = info->BitsPerSample[1] = info->BitsPerSample[2] = 8;
      info->BitsPerPixel = 24;
      info->PixelType = TWPT_RGB;
      info->Compression = TWCP_NONE;
      return TWRC_SUCCESS;
    }
  }
  return Fail(c, TWCC_BADPROTOCOL);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT,
                                                                     TW_UINT16 MSG, void* data) {
  // A unique_lock, because the notification path below has to release and retake it.
  std::unique_lock<std::mutex> lock(g_mutex);
  // Lets a caller ask who the source is before there is an application to speak for.
  if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET && origin == nullptr) {
    if (data == nullptr) return TWRC_FAILURE;
    *static_cast<TW_IDENTITY*>(data) = MakeIdentity();
    return TWRC_SUCCESS;
  }
  if (origin == nullptr) return TWRC_FAILURE;
  auto it = g_connections.find(origin->Id);
  if (it == g_connections.end()) {
    if (DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET && data != nullptr) {
      static_cast<TW_STATUS*>(data)->ConditionCode = g_orphanCc;
      g_orphanCc = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    // Reached only while this application has no session; with one open, the same triplet ends in
    // Dispatch as TWCC_BADPROTOCOL.
    if (DG == DG_CONTROL && DAT == DAT_ENTRYPOINT && MSG == MSG_SET) {
      if (data == nullptr) return TWRC_FAILURE;
      g_entryPoint = *static_cast<TW_ENTRYPOINT*>(data);
      ++g_entryPointSets;
      return TWRC_SUCCESS;
    }
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS) {
      if (data == nullptr) {
        g_orphanCc = TWCC_BADVALUE;
        return TWRC_FAILURE;
      }
      // A session opened while no other is open starts from the defaults.
      if (g_connections.empty()) g_caps = kDefaultCaps;
      Connection c;
      c.app = *origin;
      c.self = MakeIdentity();
      // Has to follow MakeIdentity, which leaves the Id at 0. Notifications later name the source
      // by this Id.
      c.self.Id = static_cast<TW_IDENTITY*>(data)->Id;
      c.state = 4;
      g_connections[origin->Id] = c;
      return TWRC_SUCCESS;
    }
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET && data != nullptr) {
      *static_cast<TW_IDENTITY*>(data) = MakeIdentity();
      return TWRC_SUCCESS;
    }
    g_orphanCc = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  Connection& c = it->second;
  if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS) {
    // Ends the life of c as well, which refers into the erased entry, so nothing may use it after
    // this.
    g_connections.erase(it);
    return TWRC_SUCCESS;
  }
  if (DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET) {
    if (data == nullptr) return Fail(c, TWCC_BADVALUE);
    static_cast<TW_STATUS*>(data)->ConditionCode = c.cc;
    // Reading the code clears it: a second DAT_STATUS in a row gives TWCC_SUCCESS.
    c.cc = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET) {
    if (data == nullptr) return Fail(c, TWCC_BADVALUE);
    *static_cast<TW_IDENTITY*>(data) = c.self;
    return TWRC_SUCCESS;
  }
  // Notifications call back into the manager, which may call the
  // application: release the lock first, as a source must not hold its own
  // lock across a call out.
  if (DG == DG_CONTROL && (DAT == kDatFakeNotify || DAT == DAT_USERINTERFACE)) {
    // Work on a copy, since c may be erased by another call while the lock is released.
    Connection copy = c;
    lock.unlock();
    const TW_UINT16 rc = Dispatch(copy, DG, DAT, MSG, data);
    lock.lock();
    auto again = g_connections.find(origin->Id);
    // Looked up again for the same reason: a session closed in the meantime stays closed, and its
    // copy is dropped.
    if (again != g_connections.end()) again->second = copy;
    return rc;
  }
  return Dispatch(c, DG, DAT, MSG, data);
}
