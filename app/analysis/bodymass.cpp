/*
 * Fills the mass table and the total fields for the active manikin. The element update builds the
 * rows and writes the names to columns 1 and 2; the mass and gravity updates then read column 1
 * back to know which element to compute, so the rows must exist before those two can fill them.
 * The first mass or gravity update also enters all three in the update registry, which repeats
 * them from then on.
 */
#include "app/analysis/bodymass.h"

#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_mass.h"

namespace {

constexpr const char* kWindow = "W_KV_BodyMassAnalysis";
// Set once and not reset, so the update functions are registered a single time however often the
// columns are refreshed.
bool g_registered = false;

DM_ID Obj(const char* sub) { return KV_FindObject((std::string(kWindow) + "." + sub).c_str()); }

// A kernel error and an id that is not positive both come back as 0, the callers' sign for no
// manikin.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Shows message 23 with the failed step and passes the given result through, so a caller can
// report and return in one statement.
int Fail(const char* step, int result) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, step, MSG_PAR_END);
  return result;
}

std::string Num(double v, int decimals) {
  char t[30];
  StrFromDoubleDP(t, sizeof t, v, decimals);
  return t;
}
// The text shown for a value that does not exist, cut to 24 characters; a missing message text
// gives an empty string.
std::string Blank() {
  const char* b = KV_GetStringFromISA("TX_KV_Blank");
  return std::string(b ? b : "").substr(0, 24);
}

void SetText(const char* sub, const std::string& text) {
  if (DM_ID o = Obj(sub)) BdmSetString(o, DMA_content, 0, text.c_str());
}

void Register();

// KVS_MASS_ONLY selects the mass column and the total mass; any other kind is treated as centre of
// gravity.
int UpdateColumns(long kind) {
  // Registered before the manikin is checked, so a window opened without a manikin is still
  // updated once one becomes active.
  Register();
  const long man = ActiveManikin();
  // Leaves the old contents alone; emptying the table and the totals is the job of
  // KV_BodyMassUpdElemCol.
  if (!man) return 1;
  DM_ID t = Obj("TF_BodyMassList");
  if (kind == KVS_MASS_ONLY) {
    double mass = 0;
    if (KVS_CalcBodyMass(man, &mass) != KVSERR_OK)
      return Fail("KV_UpdateColumns - KVS_CalcBodyMass", 1);
    SetText("ET_TotalMass", Num(mass, 3));
  } else {
    t3DPoint c{};
    if (KVS_CalcCOG(man, &c) != KVSERR_OK) return Fail("KV_UpdateColumns - KVS_CalcCOG", 1);
    SetText("ET_CoordCOGX", Num(c.x, 1));
    SetText("ET_CoordCOGY", Num(c.y, 1));
    SetText("ET_CoordCOGZ", Num(c.z, 1));
  }
  // The totals do not depend on the table and are already written, so a missing table is no error.
  if (!t) return 0;
  const int rows = static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0));
  // Data starts at row 2. With three elements the row count is 4 and rows 2 to 4 are visited; rows
  // without a name are skipped.
  for (int r = 2; r <= rows; ++r) {
    const char* name = BdmGetStringIdx(t, DMA_content, r, 1);
    if (!name || !*name) continue;
    long found = 0;
    double mass = 0;
    t3DPoint c{};
    // Only the output that is wanted gets a pointer, the other is null. found tells whether the
    // element has such data, which is separate from the call failing.
    if (KVS_CalcMassAndCOG(man, kind, name, &found, kind == KVS_MASS_ONLY ? &mass : nullptr,
                           kind == KVS_MASS_ONLY ? nullptr : &c) != KVSERR_OK)
      return Fail("KV_UpdateColumns - KVS_CalcMassAndCOG", 1);
    if (kind == KVS_MASS_ONLY) {
      // An element without data shows the blank text instead of a misleading 0.000. The temporary
      // strings live until the end of the statement, so their c_str() stays valid for the call.
      KV_SetStringIdxNoRule(t, DMA_content, r, 3, found ? Num(mass, 3).c_str() : Blank().c_str());
    } else {
      const double v[3] = {c.x, c.y, c.z};
      // x, y and z go to columns 4, 5 and 6.
      for (int k = 0; k < 3; ++k)
        KV_SetStringIdxNoRule(t, DMA_content, r, 4 + k,
                              found ? Num(v[k], 1).c_str() : Blank().c_str());
    }
  }
  return 0;
}

// The flag is set before the functions are added. Each lambda drops the registry's argument and
// the update's result, so a failure during an automatic update shows only through the message of
// Fail.
void Register() {
  if (g_registered) return;
  g_registered = true;
  KV_AddUpdateFunction(kWindow, 32, [](int) { KV_BodyMassUpdElemCol(); });
  KV_AddUpdateFunction(kWindow, 34, [](int) { KV_BodyMassUpdMassCol(); });
  KV_AddUpdateFunction(kWindow, 8483, [](int) { KV_BodyMassUpdGravCols(); });
}

}  // namespace

extern "C" {

int KV_BodyMassUpdElemCol() {
  DM_ID t = Obj("TF_BodyMassList");
  const long man = ActiveManikin();
  // Without a manikin the table shrinks to one cleared row and the totals are emptied, so no
  // values of an earlier manikin stay visible.
  if (!man) {
    if (t) {
      KV_DeleteAllTFRows(t);
      BdmSetInteger(t, DMA_rowcount, 0, 2);
      KV_ClearTFRow(t, 2);
    }
    for (const char* e : {"ET_TotalMass", "ET_CoordCOGX", "ET_CoordCOGY", "ET_CoordCOGZ"})
      SetText(e, "");
    return 1;
  }
  tNameList names{};
  if (KVS_GetElementNames(man, &names) != KVSERR_OK) {
    // The list is destroyed on failure too, as the kernel may have filled part of it.
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
    return Fail("KV_BodyMassUpdElemCol - KVS_GetElementNames", 1);
  }
  // Keeps the elements that have mass data. An element whose calculation fails is left out without
  // a message, so one bad element does not stop the list.
  std::vector<std::string> kept;
  for (int i = 0; i < names.count; ++i) {
    long found = 0;
    double mass = 0;
    if (names.names[i] &&
        KVS_CalcMassAndCOG(man, KVS_MASS_ONLY, names.names[i], &found, &mass, nullptr) ==
            KVSERR_OK &&
        found)
      kept.push_back(names.names[i]);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
  if (!t) return 0;
  KV_DeleteAllTFRows(t);
  // One more than the number of elements because row 1 holds none: five kept elements give 6 rows,
  // filled from row 2 to row 6.
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<int>(kept.size()) + 1);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int r = static_cast<int>(i) + 2;
    long id = -1;
    char* individual = nullptr;
    KV_SetStringIdxNoRule(t, DMA_content, r, 1, kept[i].c_str());
    // The individual name is reached by way of the id: element name to id, then id to
    // OF_INDIVIDUAL name. A failure in either step returns 23 and leaves the rows written so far
    // in the table.
    if (KVS_MapName2Id(man, MPM_ELEMENT, kept[i].c_str(), &id) != KVSERR_OK)
      return Fail("KV_BodyMassUpdElemCol - KVS_MapName2Id", 23);
    if (KVS_MapId2Name(man, MPM_ELEMENT, id, OF_INDIVIDUAL, &individual) != KVSERR_OK) {
      // Released even after a failed call, in case a string was handed over all the same.
      if (individual) StrFreeF2(&individual, __FILE__, __LINE__);
      return Fail("KV_BodyMassUpdElemCol - KVS_MapId2Name", 23);
    }
    KV_SetStringIdxNoRule(t, DMA_content, r, 2, individual ? individual : "");
    if (individual) StrFreeF2(&individual, __FILE__, __LINE__);
  }
  return 0;
}

int KV_BodyMassUpdMassCol() { return UpdateColumns(KVS_MASS_ONLY); }
int KV_BodyMassUpdGravCols() { return UpdateColumns(KVS_COG_ONLY); }

}  // extern "C"
