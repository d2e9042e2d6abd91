// Counting the fulfilled restrictions of the active manikin's task.
#include "app/shell/restrstate.h"

#include "app/shell/kvmessage.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

int g_total = 0;
int g_fulfilled = 0;

constexpr const char* kOwner = "W_KV_AutomaticMovement";

int Fail(int result, const char* step) {
  KV_Message(kOwner, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, step, 0);
  return result;
}

// A restriction list freed when it goes.
struct Restrictions {
  tListObject object{};
  ~Restrictions() {
    if (object.restrictions.count > 0) DestroyListObjectCont(&object, LT_RESTRICTIONS);
  }
  tRestrictionList* list() { return &object.restrictions; }
  template <typename T>
  const T& at(int i) const {
    return static_cast<const T*>(object.restrictions.entries)[i];
  }
};

struct Counts {
  int total = 0;
  int fulfilled = 0;
};

// The target lines whose restrictions count for the task.
int CountLines(long manikin, Counts* counts) {
  tListObject lines{};
  if (KVS_CalcTargetLines(manikin, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines.targetLines) !=
      KVSERR_OK) {
    DestroyListObjectCont(&lines, LT_TARGET_LINES);
    return Fail(23, "investigating target lines");
  }
  const auto* entries = static_cast<const tTargetLine*>(lines.targetLines.lines);
  for (int i = 0; i < lines.targetLines.count; ++i) {
    const tTargetLine& line = entries[i];
    if (line.lineType < TLT_TARGET_POINT || line.lineType > TLT_TARGET_SKIN_SURF) continue;
    ++counts->total;
    if (line.fulfilled && line.status != TLS_UNDEF_DIST_POINTS) ++counts->fulfilled;
  }
  DestroyListObjectCont(&lines, LT_TARGET_LINES);
  return 0;
}

int CountOrientations(long manikin, Counts* counts) {
  tListObject vectors{};
  if (KVS_CalcObjOrientRestriVectors(manikin, &vectors.targetVectors) != KVSERR_OK) {
    DestroyListObjectCont(&vectors, LT_TARGET_VECTORS);
    return Fail(23, "request of object orientations");
  }
  const auto* entries = static_cast<const tTargetVector*>(vectors.targetVectors.vectors);
  for (int i = 0; i < vectors.targetVectors.count; ++i) {
    ++counts->total;
    if (entries[i].fulfilled) ++counts->fulfilled;
  }
  DestroyListObjectCont(&vectors, LT_TARGET_VECTORS);
  return 0;
}

// The feet of an active balance restriction, each fulfilled when it is.
int CountBalance(long manikin, Counts* counts) {
  Restrictions balance;
  if (KVS_GetBalanceRestri(manikin, balance.list()) != KVSERR_OK)
    return Fail(1, "KVS_GetBalanceRestrictions");
  if (balance.list()->count > 1) return Fail(1, "more than one Balance Restrictions defined!");
  if (balance.list()->count == 0) return 0;
  const auto& restriction = balance.at<tBalanceRestri>(0);
  if (restriction.state != RESTR_ACTIVE) return 0;
  int feet = 0;
  if (restriction.footType == FT_LEFT_FOOT || restriction.footType == FT_RIGHT_FOOT)
    feet = 1;
  else if (restriction.footType == FT_BOTH_FEET)
    feet = 2;
  long fulfilled = 0;
  if (KVS_IsFulfilled(manikin, restriction.id, &fulfilled) != KVSERR_OK)
    return Fail(23, "request of balance restrictions states");
  counts->total += feet;
  if (fulfilled) counts->fulfilled += feet;
  return 0;
}

// Lumbar curvature, lumbar-spine fixation and torso angle: each active one.
int CountSpine(long manikin, Counts* counts) {
  using Get = long (*)(long, tRestrictionList*);
  struct Kind {
    Get get;
    const char* listStep;
    const char* stateStep;
    bool torso;
  };
  const Kind kinds[] = {
      {KVS_GetLumbCurvRestri, "KVS_GetLumbCurvRestrictions", "KVS_GetLumbCurvRestri", false},
      {KVS_GetLumbSpineFixRestri, "KVS_GetLumbSpineFixRestrictions", "KVS_GetLumbSpineFixRestri",
       false},
      {KVS_GetTorsoAngleRestri, "KVS_GetTorsoAngleRestri", "KVS_IsFulfilled", true},
  };
  for (const Kind& kind : kinds) {
    Restrictions list;
    if (kind.get(manikin, list.list()) != KVSERR_OK) return Fail(1, kind.listStep);
    for (int i = 0; i < list.list()->count; ++i) {
      const long state =
          kind.torso ? list.at<tTorsoAngleRestri>(i).state : list.at<tLumbarRestri>(i).state;
      const long id = kind.torso ? list.at<tTorsoAngleRestri>(i).id : list.at<tLumbarRestri>(i).id;
      if (state != RESTR_ACTIVE) continue;
      long fulfilled = 0;
      if (KVS_IsFulfilled(manikin, id, &fulfilled) != KVSERR_OK) return Fail(1, kind.stateStep);
      ++counts->total;
      if (fulfilled) ++counts->fulfilled;
    }
  }
  return 0;
}

}  // namespace

extern "C" {

int KV_UpdateRestrictionStates() {
  g_total = g_fulfilled = 0;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    KV_Message(kOwner, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, 0);
    return 10;
  }
  Counts counts;
  if (int rc = CountLines(manikin, &counts)) return rc;
  if (int rc = CountOrientations(manikin, &counts)) return rc;
  if (int rc = CountBalance(manikin, &counts)) return rc;
  if (int rc = CountSpine(manikin, &counts)) return rc;
  g_total = counts.total;
  g_fulfilled = counts.fulfilled;
  return 0;
}

int KV_GetCurrentTaskStateAutoMove(int* total, int* fulfilled) {
  if (!total || !fulfilled) return 3;
  *total = g_total;
  *fulfilled = g_fulfilled;
  return 0;
}

}  // extern "C"
