/*
 * Ties geometry made by an analysis to its manikin, and wraps the dialog calls for objects, texts,
 * focus and rules. OwnGeometry files an object's name under its manikin in g_owned and registers
 * DropOrphans for manikin changes. DropOrphans later compares that map with the kernel's list of
 * manikins and deletes the objects whose owner is gone. The map is shared by both and has no lock.
 */
#include "app/analysis/anageo.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/geometry/kvgeoobj.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The names of the objects each manikin owns, by manikin identifier.
std::map<long, std::vector<std::string>> g_owned;

// After a change of the manikins: the objects of those that are gone are
// deleted (an object the user deleted already is passed over).
void DropOrphans(int) {
  tListObject all{};
  std::vector<long> alive;
  // A failed query leaves g_owned as it is. Going on with an empty list would delete the geometry
  // of every manikin.
  if (KVS_GetAllManikins(&all.manikins) != KVSERR_OK) return;
  for (int k = 0; k < all.manikins.count; ++k) alive.push_back(all.manikins.ids[k]);
  if (all.manikins.count > 0) DestroyListObjectCont(&all, LT_MANIKINS);
  bool deleted = false;
  for (auto it = g_owned.begin(); it != g_owned.end();) {
    if (std::find(alive.begin(), alive.end(), it->first) != alive.end()) {
      ++it;
      continue;
    }
    // The call stands left of || so that it runs for each name, even once deleted is true.
    for (const std::string& name : it->second)
      deleted = KV_UtilDeleteGeoObject(name.c_str()) == 0 || deleted;
    it = g_owned.erase(it);
  }
  if (deleted) UpdateExistingWorkspaces(442);
}

}  // namespace

namespace anageo {

// Keeps the name and not the global index, because DropOrphans deletes by name. When no name can
// be read, nothing is stored or registered.
void OwnGeometry(long manikin, unsigned long global) {
  char* name = nullptr;
  if (KGS_GetName(global, &name) != 0 || !name) return;
  g_owned[manikin].push_back(name);
  StrFreeF2(&name, __FILE__, __LINE__);
  // One registration, made again after the registry was cleared.
  KV_RemUpdateFunction("", KV_UPD_MANIKINS, DropOrphans);
  KV_AddUpdateFunction("", KV_UPD_MANIKINS, DropOrphans);
}

DM_ID Obj(const char* window, const char* sub) {
  std::string path = window;
  if (sub && *sub) path += std::string(".") + sub;
  return KV_FindObject(path.c_str());
}

std::string Text(DM_ID object) {
  if (!object) return "";
  const char* t = BdmGetString(object, DMA_content, 0);
  return t ? t : "";
}

void SetText(DM_ID object, const std::string& text) {
  if (object) BdmSetString(object, DMA_content, 0, text.c_str());
}

void Focus(DM_ID field, DM_ID other) {
  if (other) BdmSetBoolean(other, DMA_focus, 0, 0);
  if (field) BdmSetBoolean(field, DMA_focus, 0, 1);
}

bool HasFocus(DM_ID field) { return field && BdmGetBoolean(field, DMA_focus, 0); }

long ActiveManikin() {
  long id = 0;
  // An identifier of 0 or below counts as no manikin, even when the kernel reports success.
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

void CallRule(const char* rule, int argument) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = argument;
  DM_CallRule(KV_GetDialogID(), rule, 1, &arg, nullptr);
}

void CallRuleObject(const char* rule, DM_ID object) {
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = object;
  DM_CallRule(KV_GetDialogID(), rule, 1, &arg, nullptr);
}

std::string Num(double value, int decimals) {
  char t[40];
  StrFromDoubleDP(t, sizeof t, value, decimals);
  return t;
}

// StrTrim works in place on a character buffer, so the text is copied with its terminator first. A
// separator that survives the trimming may still be a tab or line break, which the loop turns into
// a blank.
std::string Reduced(const std::string& text) {
  std::vector<char> b(text.begin(), text.end());
  b.push_back('\0');
  StrTrim(b.data(), STR_TRIM_LEADING | STR_TRIM_TRAILING | STR_TRIM_INNER | STR_TRIM_KEEP_ONE);
  std::string out = b.data();
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace anageo
