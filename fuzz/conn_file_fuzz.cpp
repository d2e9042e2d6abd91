// Arbitrary bytes as a geometry-manikin connection file, loaded by
// KV_GeoConnectLoadFile over one connection already listed, with the
// Replace / Merge / Cancel question answered Merge.  Every answer is 0 or
// one of the reader's numbers, nothing crashes or leaks, every block a
// connection names is one the reader made, and each block's reference
// count is the number of connections sharing it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include "korvel_source_dir.h"

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/geoconn.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"

namespace {

long g_man = 0;
std::string g_file;

// The question's second button (Merge); every other box its first.
void Answer(DM_ID box, void*) {
  DM_ID button = DM_PathToID(box, "PB_Button2");
  if (!button || !BdmGetBoolean(button, DMA_visible, 0)) button = DM_PathToID(box, "PB_Button1");
  if (button) DM_QueueEvent(button, DM_EV_select, 0);
}

bool SetUp() {
  static const bool ready = [] {
    fuzz_support::UseRepositoryInstallation("conn_file");
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    KV_InitEventHandling();
    DM_SetAnswerer(Answer, nullptr);
    KV_SetGetStringFunc(KV_GetStringFromISA);
    if (KVS_Init() != KVSERR_OK || KGS_Init() != 0) return false;
    if (korvel_test::CreateTypologyManikin("Man", &g_man) != KVSERR_OK ||
        KVS_SetActiveManikin(g_man) != KVSERR_OK)
      return false;
    if (KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KV_DisplayInstall() != 0) return false;
    g_file = fuzz_support::TempDirPath() + "/input.conn";
    return true;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!SetUp()) std::abort();
  GeoConnClearAll();
  // One connection listed, so that the load asks and merges.
  GeoConnection* first = GeoConnNew(KV_CONN_FIXED);
  first->geoName = "NOTHING";
  first->bodyPointName = "HAR";
  GeoConnAppend(first);
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int rc = KV_GeoConnectLoadFile(g_file.c_str());
  switch (rc) {
    case 0:
      fuzz_floor::Reached();
      break;
    case 8:
    case 13:
    case 23:
    case 83:
      break;
    default:
      std::abort();
  }
  if (GeoConnFirst() != first) std::abort();
  std::map<const void*, int> shares;
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next) {
    if (c == first) continue;
    if ((c->kind == KV_CONN_TRANS) != (c->trans != nullptr) ||
        (c->kind == KV_CONN_ROT) != (c->rot != nullptr))
      std::abort();
    ++shares[c->trans ? static_cast<const void*>(c->trans) : static_cast<const void*>(c->rot)];
  }
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next) {
    if (c == first) continue;
    const int count = c->trans ? c->trans->refCount : c->rot->refCount;
    if (count !=
        shares[c->trans ? static_cast<const void*>(c->trans) : static_cast<const void*>(c->rot)])
      std::abort();
  }
  GeoConnClearAll();
  return 0;
}
