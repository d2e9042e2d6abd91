/*
 * Guards actions on the active manikin, reports unsaved data, refills two nation-dependent lists
 * and turns picked manikin parts into selection data. The unsaved check has two stages: one
 * function collects the unsaved kinds from the kernel, the environment status and two installed
 * queries, and a second one builds a message box from them and maps the pressed button to an
 * answer. List items carry a number in their user data beside the shown text, so a choice can be
 * read back without parsing that text. State kept between calls is limited to the two query
 * pointers and one static name buffer.
 */
#include "app/toolkit/kvmancheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/toolkit/geostat.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/anthro/adf_file.h"
#include "misc/anthro/natinfo.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kMain = "W_KV_Main";
constexpr std::size_t kMaxText = 999;
constexpr long kExtObjects = 20011, kNotNeeded = 20463;
int (*g_trajectoriesUnsaved)(void) = nullptr;
int (*g_keyFramesUnsaved)(void) = nullptr;

// Folds a kernel failure and an id of 0 or less into -1, so callers need just one test for a
// positive id.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : -1;
}

// Returns a copy because the lookup's buffer is reused, which lets several texts be joined in one
// expression. A missing text becomes an empty string.
std::string Txt(const char* name) {
  const char* t = KV_GetStringFromISA(name);
  return t ? t : "";
}

// The null result doubles as a filter: KV_ListUnsavedDatasets skips kinds without a text, so the
// kinds it reports can be passed on to Txt, which needs a non-null name.
const char* KindText(long kind) {
  switch (kind) {
    case DST_BODYMEAS:
      return "TX_KV_BodyDimensions";
    case DST_POSTURE:
      return "TX_KV_Posture";
    case DST_TASK:
      return "TX_KV_Tasks";
    case DST_SKINPOINTS:
      return "TX_KV_SkinPoints";
    case DST_GEOMETRY:
      return "TX_KV_Environment";
    case DST_REFPOINTS:
      return "TX_KV_RefPoints";
    case kExtObjects:
      return "TX_KV_ExtObjects";
    case KV_DS_TRAJECTORIES:
      return "TX_KV_Trajectories";
    case KV_DS_KEYFRAMES:
      return "TX_KV_InBetweenKeyFrames";
    default:
      return nullptr;  // 20006, 20008, 20009 and unknown kinds
  }
}

// Stores the number that ItemNumber reads back. Items count from 1.
void SetItemNumber(DM_ID list, int item, long number) {
  DM_Value v{};
  v.type = DT_integer;
  v.value.integer = static_cast<DM_Int>(number);
  DM_SetValue(list, DMA_userdata, static_cast<DM_UInt>(item), &v, 0);
}
// Accepts the user data as an integer or as a string that converts completely enough for StrToLong
// to return 0. A null list, an item below 1 or other data gives -1, which callers pass on as "no
// number".
long ItemNumber(DM_ID list, int item) {
  DM_Value v{};
  if (!list || item < 1 || !DM_GetValue(list, DMA_userdata, static_cast<DM_UInt>(item), &v, 0))
    return -1;
  if (v.type == DT_integer) return static_cast<long>(v.value.integer);
  std::int32_t n = -1;
  if (v.type == DT_string && v.value.string && StrToLong(v.value.string, &n) == 0) return n;
  return -1;
}

// Copies a kernel string and frees it; null gives an empty string. The pointer is taken by value,
// so the caller's own variable is not reset and must not be used afterwards. Many callers use it
// just to free.
std::string TakeKernelText(char* text) {
  std::string out = text ? text : "";
  if (text) kvsFreeString(&text);
  return out;
}

}  // namespace

extern "C" {

int KV_CheckActiveManikin() {
  if (ActiveManikin() > 0) return 0;
  KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
  return 10;
}

int KV_CheckAdultActiveManikin(const char* functionTextName) {
  const long m = ActiveManikin();
  if (m <= 0) {
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  // When the state cannot be read, control falls through to message 908, so an unknown gender is
  // treated like a non-adult one.
  tManState state{};
  if (KVS_GetManState(m, &state) == KVSERR_OK) {
    // The state brings along a string the caller has to free, even though just the gender is
    // needed here.
    TakeKernelText(state.shoeModel);
    if (state.gender == GENDER_MAN || state.gender == GENDER_WOMAN) return 0;
  }
  // A copy: the lookup's buffer is reused by the message's own.
  std::string text = functionTextName ? Txt(functionTextName) : "";
  if (text.empty()) text = Txt("TX_KV_ThisFunction");
  KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, 908, nullptr, MSG_PAR_STRING, text.c_str(),
             MSG_PAR_END);
  return 908;
}

// Walks the kinds in the caller's order without removing duplicates, so a kind given twice is
// reported twice. A null list or a count of 0 or less gives zero unsaved kinds. On an early error
// return the count holds what was found so far.
int KV_ListUnsavedDatasets(int count, const long* kinds, long* unsaved, int* unsavedCount) {
  if (!unsavedCount) return 3;
  *unsavedCount = 0;
  const long m = ActiveManikin();
  for (int i = 0; kinds && i < count; ++i) {
    if (!KindText(kinds[i])) continue;
    long state = DSS_SAVED;
    if (kinds[i] == KV_DS_TRAJECTORIES) {
      // The trajectories belong to the study, manikin or none.
      state = g_trajectoriesUnsaved && g_trajectoriesUnsaved() ? DSS_UNSAVED : DSS_SAVED;
    } else if (kinds[i] == KV_DS_KEYFRAMES) {
      state = g_keyFramesUnsaved && g_keyFramesUnsaved() ? DSS_UNSAVED : DSS_SAVED;
    } else if (kinds[i] == DST_GEOMETRY) {
      // The environment belongs to the study, manikin or none.
      int status = 0;
      if (int rc = KV_GetGeoStat(&status)) return rc;
      state = status;
    } else if (m <= 0) {
      // The remaining kinds belong to a manikin; without an active one they are skipped rather
      // than reported as an error.
      continue;
    } else {
      int context = 0;
      // For body dimensions a file context of 2 already means unsaved, and the kernel is not
      // asked. With another context the kernel's save state decides, as for the other manikin
      // data.
      if (kinds[i] == DST_BODYMEAS) KV_AnthroFileContext(1, &context);
      if (kinds[i] == DST_BODYMEAS && context == 2) {
        state = DSS_UNSAVED;
      } else {
        char* file = nullptr;
        if (KVS_GetDataSetSaveState(m, kinds[i], &state, &file) != KVSERR_OK) {
          // The file name is freed on the failure path too, as the kernel may have set it before
          // failing.
          TakeKernelText(file);
          return 1;
        }
        TakeKernelText(file);
      }
    }
    // Data that need no saving are treated like saved data; every other state counts as unsaved.
    if (state == DSS_SAVED || state == kNotNeeded) continue;
    if (unsaved) unsaved[*unsavedCount] = kinds[i];
    ++*unsavedCount;
  }
  return 0;
}

void KV_ManCheckSetTrajectoriesUnsaved(int (*unsaved)(void)) { g_trajectoriesUnsaved = unsaved; }

void KV_ManCheckSetKeyFramesUnsaved(int (*unsaved)(void)) { g_keyFramesUnsaved = unsaved; }

int KV_CheckForUnsavedDatasets(int situation, int count, const long* kinds, int* answer) {
  if (answer) *answer = 0;
  std::string text = Txt("TX_KV_UnsavedDataExists1") + "\n";
  // One slot for each requested kind is enough, because the listing writes at most one entry per
  // input kind. A negative count becomes 0 to keep the size conversion from producing a huge
  // number.
  std::vector<long> unsavedKinds(static_cast<std::size_t>(count > 0 ? count : 0));
  int unsavedCount = 0;
  if (int rc = KV_ListUnsavedDatasets(count, kinds, unsavedKinds.data(), &unsavedCount)) return rc;
  const bool unsaved = unsavedCount > 0;
  for (int i = 0; i < unsavedCount; ++i) text += "   " + Txt(KindText(unsavedKinds[i])) + "\n";
  if (!unsaved) return 0;
  const char* title = "TX_KV_InfoMessage";
  const char* closing = "TX_KV_SaveItFirst";
  int icon = 15, kind = KV_MB_YESNO;
  // The defaults above serve every other situation: information title and a Yes/No box. Situations
  // 2 and 4 share title and icon and differ in the added Cancel button.
  switch (situation) {
    case 1:
      title = "TX_KV_ErrorMessage";
      icon = 18;
      kind = KV_MB_OK;
      closing = "TX_KV_ForceSaveItFirst";
      break;
    case 2:
    case 4:
      title = "TX_KV_QueryMessage";
      icon = 16;
      if (situation == 4) kind = KV_MB_YESNOCANCEL;
      break;
    case 3:
      title = "TX_KV_WarnMessage";
      icon = 17;
      break;
    default:
      break;
  }
  text += Txt(closing);
  // The cut is made at the end, so with a very long list the closing sentence is lost first.
  if (text.size() > kMaxText) text.resize(kMaxText);
  const std::string shownTitle = Txt(title);
  int pressed = 0;
  KV_MessageBox(kMain, shownTitle.c_str(), icon, kind, &pressed, text.c_str());
  if (answer)
    *answer = pressed == KV_ANS_YES || pressed == KV_ANS_OK ? 1 : pressed == KV_ANS_CANCEL ? -1 : 0;
  return 0;
}

// Refills the year list with the nation's years and keeps the former choice where the new range
// contains it.
int KV_UpdateAccelerationRange(DM_ID nationList, DM_ID yearList) {
  if (!nationList || !yearList) return 3;
  const long nation = ItemNumber(nationList, BdmGetInteger(nationList, DMA_activeitem, 0));
  // The chosen year must be read before the items are cleared below, since it lives in the user
  // data of the active item.
  const long chosen = ItemNumber(yearList, BdmGetInteger(yearList, DMA_activeitem, 0));
  long first = 0, last = 0, reference = 0;
  // Rejects reversed ranges and limits the list to 1001 years. The old list is still intact at
  // this point, so a failure leaves it as it was.
  if (KVS_GetAccelerationRangeForNation(nation, &first, &last, &reference) != KVSERR_OK ||
      last < first || last - first > 1000)
    return 1;
  BdmSetInteger(yearList, DMA_itemcount, 0, 0);
  for (long y = first; y <= last; ++y) {
    const int item = static_cast<int>(y - first + 1);
    char text[16];
    std::snprintf(text, sizeof text, "%4ld", y);
    BdmSetString(yearList, DMA_content, static_cast<DM_UInt>(item), text);
    SetItemNumber(yearList, item, y);
  }
  // Items count from 1: with a range of 1990 to 2000, a former choice of 1995 becomes item 6,
  // while 1980 lies outside and falls back to item 1.
  const int active = chosen >= first && chosen <= last ? static_cast<int>(chosen - first + 1) : 1;
  BdmSetInteger(yearList, DMA_activeitem, 0, active);
  return 0;
}

int KV_UpdateAgeGroups(int nation, int selector, DM_ID list) {
  if (!list) return 1;
  int count = 0;
  const tNatInfoAgeGroup* groups = nullptr;
  if (NATINFO_GetAgeGroups(nation, selector, &count, &groups) != 0 || count < 0) return 1;
  BdmSetInteger(list, DMA_itemcount, 0, 0);
  for (int i = 0; i < count; ++i) {
    const char* t = groups[i].textKey ? KV_GetStringFromISA(groups[i].textKey) : nullptr;
    BdmSetString(list, DMA_content, static_cast<DM_UInt>(i + 1), t ? t : "");
    SetItemNumber(list, i + 1, groups[i].ageKey);
  }
  // With fewer than two groups there is nothing to choose, so the list is made insensitive and a
  // single group is preselected. With two or more, no active item is set here.
  if (count < 2) {
    if (count == 1) BdmSetInteger(list, DMA_activeitem, 0, 1);
    BdmSetBoolean(list, DMA_sensitive, 0, 0);
  } else {
    BdmSetBoolean(list, DMA_sensitive, 0, 1);
  }
  return 0;
}

int KV_BodyPointIsReferencePoint(long manikin, const char* name, int* flag) {
  if (manikin <= 0) return 10;
  if (!name || !flag) return 3;
  if (!*name) return 2;
  *flag = 0;
  char* element = nullptr;
  long kind = 0;
  const long rc = KVS_MapElement2Type(manikin, name, &element, &kind);
  TakeKernelText(element);
  // A name that is unknown or no skin point is a valid "no": the result is 0 and the flag stays 0.
  // Failures after this point return 23.
  if (rc != KVSERR_OK || kind != MPM_SKINPOINT) return 0;
  long id = 0;
  if (KVS_MapName2Id(manikin, MPM_SKINPOINT, name, &id) != KVSERR_OK) return 23;
  tListObject list{};
  if (KVS_GetRefPoints(manikin, &list.ids) != KVSERR_OK) return 23;
  for (int i = 0; i < list.ids.count; ++i)
    if (list.ids.ids[i] == id) *flag = 1;
  if (list.ids.count > 0) DestroyListObjectCont(&list, LT_IDS);
  return 0;
}

// Unlisted parts map to 15 and still return 0, so the result code does not tell whether a part was
// recognised.
int KV_MapManPartToSelectionType(long part, int* type) {
  if (!type) return 3;
  switch (part) {
    case MPM_ACTIVE_SKINPOINT:
      *type = 1;
      break;
    case MPM_JOINT:
      *type = 2;
      break;
    case MPM_BODYPOINT:
      *type = 3;
      break;
    case MPM_SKINPOINT:
      *type = 4;
      break;
    case MPM_SKELETON:
      *type = 5;
      break;
    case MPM_ELEMENT_NORMAL:
      *type = 6;
      break;
    case MPM_SURFACE:
      *type = 7;
      break;
    case MPM_SKIN_SURFACE:
      *type = 11;
      break;
    case MPM_ELEMENT:
      *type = 12;
      break;
    default:
      *type = 15;
  }
  return 0;
}

const char* KV_MapSelectionType2Name(int type) {
  // Static so that the returned pointer outlives the call; each call overwrites the text of the
  // one before.
  static std::string name;
  name.clear();
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = type;
  DM_Value result{};
  result.type = DT_string;
  if (DM_CallRule(KV_GetDialogID(), "SelectionManikinName", 1, &arg, &result) &&
      result.type == DT_string && result.value.string)
    name = result.value.string;
  return name.c_str();
}

int KV_MapManikinPartToSelectData(long manikin, const char* name, KDS_ManikinSelection* data) {
  if (manikin <= 0) return 10;
  if (!name || !data) return 3;
  if (!*name) return 2;
  data->manId = static_cast<int32_t>(manikin);
  char* element = nullptr;
  long kind = 0;
  // A name that is no manikin part gets a second chance as an element name before 38 is returned.
  if (KVS_MapElement2Type(manikin, name, &element, &kind) != KVSERR_OK) {
    TakeKernelText(element);
    long id = 0;
    if (KVS_MapName2Id(manikin, MPM_ELEMENT, name, &id) != KVSERR_OK) return 38;
    kind = MPM_ELEMENT;
  } else {
    TakeKernelText(element);
  }
  int type = 15;
  KV_MapManPartToSelectionType(kind, &type);
  // Skin points are refined further: a reference point becomes 0, otherwise an active one becomes
  // 1, and the rest stay 4. The reference test comes first, so a point that is both gives 0.
  if (type == 4) {
    int reference = 0;
    if (KV_BodyPointIsReferencePoint(manikin, name, &reference) == 0 && reference) {
      type = 0;
    } else {
      long state = 0, nameState = 0;
      char* individual = nullptr;
      if (KVS_GetSkinPointState(manikin, name, &state, &nameState, &individual) == KVSERR_OK &&
          state == SPS_ACTIVE)
        type = 1;
      TakeKernelText(individual);
    }
  }
  data->selType = type;
  long nameKind = 0;
  char* other = nullptr;
  // Results 0 and 1 are both usable. The given name is shown for result 1 or a generic name;
  // otherwise the counterpart returned in `other` is shown.
  const int rc = GenOrIndName(manikin, name, kind, &nameKind, &other);
  std::string shown;
  if (rc == 1 || (rc == 0 && nameKind == OF_GENERIC))
    shown = name;
  else if (rc == 0 && other)
    shown = other;
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  if (rc != 0 && rc != 1) return 1;
  // The old name is released only after the lookups succeeded, so earlier errors leave it in
  // place, though manId and possibly selType have changed by then. On entry the field must be null
  // or a tracked string.
  if (data->name) StrFreeF2(&data->name, __FILE__, __LINE__);
  data->name = StrNewF2(shown.c_str(), __FILE__, __LINE__);
  return data->name ? 0 : 8;
}

int KV_MotionLibGetBodyPointCoords(const char* name, long manikin, double* position) {
  if (!name || !position) return 23;
  long id = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) != KVSERR_OK) return 23;
  t3DPoint at{0, 0, 0};
  if (KVS_GetBodyPointCoords(manikin, id, &at) != KVSERR_OK) return 23;
  // Written only after both kernel calls succeeded, which keeps the caller's array unchanged on
  // failure.
  position[0] = at.x;
  position[1] = at.y;
  position[2] = at.z;
  return 0;
}

}  // extern "C"
