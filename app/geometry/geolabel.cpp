// The geometry label window.
#include "app/geometry/geolabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoundo.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsmath.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Result codes, most of them also message numbers. Message returns nothing in this file, so the
// code is returned separately after it.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kMissing = 3;
constexpr int kLookup = 23;
constexpr int kEmptyName = 38;
constexpr int kProtectedInfo = 41;
constexpr int kNotANumber = 43;
constexpr int kNoCoords = 44;
constexpr int kUnknown = 324;
constexpr int kPropertyLabel = 7;
// Equal to 0x3fff00, bits 8 to 21; kPointsOnly (256) is bit 8 alone.
constexpr int kAllEnvironmentKinds = 4194048;
constexpr int kPointsOnly = 256;
constexpr int kManikinPoints = 207;
constexpr int kObjectStatus = 9;
constexpr int kPointStatus = 3;
// Bits 4 and 21, 16 + 2097152. The groups window passes 16 when it reports a change of the
// geometry.
constexpr int kUpdateMask = 2097168;

const char* const kWindow = "W_KV_GeometryLabel";
const char* const kObject = "W_KV_GeometryLabel.GB_Geometry.ET_GeometryObject";
const char* const kType = "W_KV_GeometryLabel.GB_Geometry.ET_GeometryType";
const char* const kText = "W_KV_GeometryLabel.GB_Label.ET_LabelText";
const char* const kAxes[3] = {"W_KV_GeometryLabel.GB_Label.ET_X",
                              "W_KV_GeometryLabel.GB_Label.ET_Y",
                              "W_KV_GeometryLabel.GB_Label.ET_Z"};
const char* const kFontSize = "W_KV_GeometryLabel.GB_Label.MT_LabelTextSize";
const char* const kPointButton = "W_KV_GeometryLabel.GB_Label.PB_SelectPoint";

// The window's working copy of one label. Choosing an object fills it from the store, the field
// functions change it, and only KV_GeomLabelApply writes it back.
struct Record {
  // While this is 0 there is no object to apply to, and the id must not be relied on.
  int chosen = 0;
  std::string name;
  unsigned long id = 0;
  long type = GT_GROUP;
  std::string typeName;
  int fontSize = 12;
  std::string text;
  // Relative to the centre of the object's box when taken from a picked point, whereas picked
  // holds the point's own coordinates.
  double offset[3] = {0, 0, 0};
  double picked[3] = {0, 0, 0};
  int visibility = 1;
  // 0 means no display object, as for groups; box and redraw are then left out.
  int graph = 0;
};

// The pick flags and the registration stand outside the record, so that resetting the record does
// not lose a running pick or register the update function again.
struct State {
  Record r;
  bool objectPick = false;
  bool pointPick = false;
  int bypass = 0;
  bool registered = false;
} g;

void UpdateFunc(int) { KV_GeomLabelInit(); }

// Turns the toolkit's success value into 0 for success and 1 for failure. A rule that takes no
// parameter is called with a count of 0 and a null argument.
int CallRule(const char* rule, int value, bool withArgument = true) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = value ? DM_TRUE : DM_FALSE;
  return DM_CallRule(KV_GetDialogID(), rule, withArgument ? 1 : 0, withArgument ? &arg : nullptr,
                     nullptr)
             ? 0
             : 1;
}

void SetText(const char* path, const std::string& text) {
  if (DM_ID o = KV_FindObject(path)) KV_SetStringNoRule(o, DMA_content, 0, text.c_str());
}

std::string GetText(const char* path) {
  DM_ID o = KV_FindObject(path);
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}

std::string Fixed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// The record's parts in the window by mask.
void Show(int mask) {
  // Mask bits: 1 name, 2 type, 4 text, 8, 16 and 32 the three offsets, 64 font size, 128
  // visibility. So 255 shows everything, 254 all but the name, and 56 just the offsets.
  const Record& r = g.r;
  if (mask & 1) SetText(kObject, r.name);
  if (mask & 2) {
    SetText(kType, r.typeName);
    // The type number is kept beside the visible type name.
    if (DM_ID o = KV_FindObject(kType)) KV_SetIntegerNoRule(o, DMA_userdata, 0, r.type);
  }
  if (mask & 4) SetText(kText, r.text);
  for (int k = 0; k < 3; ++k)
    if (mask & (8 << k)) SetText(kAxes[k], Fixed(r.offset[k]));
  if (mask & 64)
    if (DM_ID o = KV_FindObject(kFontSize))
      KV_SetIntegerNoRule(o, DMA_activeitem, 0, KV_GeomLabelFontSizeOption(r.fontSize));
  if (mask & 128) CallRule("GeomLabelEnableVisibility", r.visibility);
}

// Replaces the label values in the record, including edits not yet applied. The text from GetLabel
// is copied and then freed here.
void ReadLabel() {
  tGeoLabel l = GetLabel(g.r.id);
  g.r.text = l.text ? l.text : "";
  StrFreeF2(&l.text, __FILE__, __LINE__);
  for (int k = 0; k < 3; ++k) g.r.offset[k] = l.position[k];
  g.r.visibility = l.visibility;
  g.r.fontSize = static_cast<int>(l.fontSize);
}

int FindDisplay() {
  int env = 0;
  if (const int rc = KV_GraphAdminGetEnvironmentGraphID(1, &env)) return rc;
  unsigned long local = 0;
  long type = 0;
  // The display object is found by type and local index, so the global id is translated first.
  KGS_GetLocalIndex(g.r.id, &type, &local);
  // Reset before the lookup, so that a failure does not leave the display object of the previous
  // choice.
  g.r.graph = 0;
  if (type == GT_GROUP) return kOk;  // groups have no display object of their own
  return KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local),
                                       &g.r.graph);
}

void Message(long number, const char* parameter = nullptr) {
  if (parameter)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter,
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// Chooses the object; the mask says what the window shows.
int Choose(const std::string& name, int mask, bool highlight) {
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &id, &notFound) != 0 || notFound) {
    Message(kUnknown, name.c_str());
    return kUnknown;
  }
  // Saved before the id is overwritten, as the old highlight can only be removed with the old id.
  const unsigned long previous = g.r.chosen ? g.r.id : 0;
  g.r.id = id;
  g.r.type = type;
  if (const int rc = FindDisplay()) return rc;
  char* typeName = nullptr;
  if (const int rc = KV_MapGeoTypeToName(static_cast<int>(type), &typeName)) {
    StrFreeF2(&typeName, __FILE__, __LINE__);
    Message(rc);
    return rc;
  }
  g.r.typeName = typeName ? typeName : "";
  StrFreeF2(&typeName, __FILE__, __LINE__);
  g.r.name = name;
  ReadLabel();
  Show(mask);
  // Picked objects are highlighted, typed ones are not. The previous highlight is left alone when
  // the same object is chosen again.
  if (highlight) {
    if (previous && previous != id) KV_SetHighlight_Element(previous, 1);
    KV_SetHighlight_Element(id, 0);
    UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  }
  // Set at the end, when name, type and label are complete; the rules then enable picking a point
  // and applying.
  g.r.chosen = 1;
  CallRule("GeomLabelEnableSelectPoint", 1);
  CallRule("GeomLabelEnableApplyButton", 1);
  return kOk;
}

// Receives the choice of object or parent. The full mask includes the name, since a picked name is
// not in the field yet.
int PickStep(const char* name) { return name ? Choose(name, 255, true) : kUnknown; }

int ObjectCancel(int) { return KV_GeomLabelSelectCancel(0); }
int PointCancel(int) { return KV_GeomLabelSelectCancel(1); }

bool WindowVisible() {
  DM_ID w = KV_FindObject(kWindow);
  return w && BdmGetBoolean(w, DMA_visible, 0);
}

}  // namespace

extern "C" {

// The list position of a size: 14, 16, 18 and 20 are options 2 to 5. Any other size, 12 included,
// is option 1.
int KV_GeomLabelFontSizeOption(int size) {
  switch (size) {
    case 14:
      return 2;
    case 16:
      return 3;
    case 18:
      return 4;
    case 20:
      return 5;
    default:
      return 1;
  }
}

// The inverse: option 4 gives 12 + 2 * 3 = 18. Options outside 2 to 5 give 12.
int KV_GeomLabelOptionFontSize(int option) {
  return option >= 2 && option <= 5 ? 12 + 2 * (option - 1) : 12;
}

// Also the update function of the window: it checks whether the chosen object still exists under
// the name in the field.
int KV_GeomLabelInit(void) {
  if (!g.registered) {
    KV_AddUpdateFunction(kWindow, kUpdateMask, UpdateFunc);
    g.registered = true;
  }
  if (!g.r.chosen) return kOk;
  std::string name = GetText(kObject);
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &id, &notFound) != 0 ||
      notFound) {
    // Reset before closing, because ending a pick with an object still chosen would touch the
    // highlight of an object that is gone and enable the buttons again.
    g.r = Record{};
    KV_GeomLabelClose();
    CallRule("GeomLabelClearMask", 0, false);
    return kOk;
  }
  // The name may now belong to another id, so id, type and display object are renewed. Text,
  // offsets and font size stay, which keeps edits not yet applied.
  g.r.id = id;
  g.r.type = type;
  FindDisplay();
  return kOk;
}

int KV_GeomLabelGeomObjectModified(const char* given) {
  // Dropped before any check, so that a rejected name leaves nothing that could be applied.
  g.r.chosen = 0;
  if (!WindowVisible()) return kEmptyName;
  std::string name = given ? given : "";
  if (!name.empty()) {
    StrTrim(&name[0], STR_TRIM_LEADING | STR_TRIM_TRAILING);
    // StrTrim shortens the text inside the buffer but cannot tell the string; without the new
    // length the old tail would remain part of the name.
    name.resize(std::char_traits<char>::length(name.c_str()));
  }
  if (name.empty()) {
    Message(kEmptyName);
    return kEmptyName;
  }
  StrUpper(&name[0]);
  SetText(kObject, name);
  // The name field has just been written, so the mask leaves out bit 1.
  return Choose(name, 254, false);
}

// Starts the object pick for 0 and the point pick for any other value. The matching flag is set
// only on success, so a pick that did not start has nothing to cancel.
int KV_GeomLabelSelectInit(int which) {
  if (which == 0) {
    const int rc = KV_InitSelection(2, 1, 0, kAllEnvironmentKinds, KV_GeomLabelObjectPicked,
                                    ObjectCancel, kObjectStatus);
    if (rc == kOk) g.objectPick = true;
    return rc;
  }
  long manikin = 0;
  // Body points are offered only while a manikin is active.
  const bool withManikin = KVS_GetActiveManikin(&manikin) == KVSERR_OK && manikin > 0;
  const int rc = KV_InitSelection(withManikin ? 4 : 2, 1, kManikinPoints, kPointsOnly,
                                  KV_GeomLabelPointPicked, PointCancel, kPointStatus);
  if (rc == kOk) g.pointPick = true;
  return rc;
}

int KV_GeomLabelObjectPicked(KDS_InputList* selected) {
  // The old highlight goes before the new choice is made.
  if (g.r.chosen) {
    KV_SetHighlight_Element(g.r.id, 1);
    UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  }
  if (!selected || !selected->first) return kOk;
  const KDS_InputElem* e = selected->first;
  if (e->kind != KDS_INPUT_ENVIRON) return kFailed;
  char* raw = nullptr;
  KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &raw);
  const std::string name = raw ? raw : "";
  StrFreeF2(&raw, __FILE__, __LINE__);
  const int rc = KV_SelectGeoParent(name.c_str(), PickStep);
  // After a failed choice the record may be partly overwritten, so it no longer counts as chosen.
  if (rc) g.r.chosen = 0;
  return rc;
}

// Takes the coordinates of an environment point or a manikin body point and turns them into the
// label's offset from the centre of the chosen object.
int KV_GeomLabelPointPicked(KDS_InputList* selected) {
  if (!selected || !selected->first) return kOk;
  const KDS_InputElem* e = selected->first;
  t3DPoint at{};
  if (e->kind == KDS_INPUT_ENVIRON) {
    ScopedGeoObject data;
    const long rc =
        KGS_GetData(GT_POINT, static_cast<unsigned long>(e->payload.environ.storeId), &data.r);
    if (rc != 0) {
      Message(kLookup, "KGS_GetData");
      return rc == 3012 ? kUnknown : kLookup;
    }
    at = data.r.data.point;
  } else if (e->kind == KDS_INPUT_MANIKIN) {
    const KDS_ManikinSelection& m = e->payload.manikin;
    char* element = nullptr;
    long kind = 0;
    const bool known = m.name && KVS_MapElement2Type(m.manId, m.name, &element, &kind) == KVSERR_OK;
    StrFreeF2(&element, __FILE__, __LINE__);
    // A name that is no known element of the manikin is passed over without a message, and picking
    // goes on.
    if (!known) return kOk;
    long point = -1;
    if (KVS_MapName2Id(m.manId, MPM_BODYPOINT, m.name, &point) != KVSERR_OK) return kLookup;
    if (KVS_GetBodyPointCoords(m.manId, point, &at) != KVSERR_OK) {
      Message(kNoCoords);
      return kNoCoords;
    }
  } else {
    return kFailed;
  }
  g.r.picked[0] = at.x;
  g.r.picked[1] = at.y;
  g.r.picked[2] = at.z;
  // The offset needs the box of a display object, so without an object, or for a group, only the
  // point is kept.
  if (!g.r.chosen || !g.r.graph) return kOk;
  KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(g.r.graph);
  KDS_MinMaxBox box{};
  KV_SetGUIWaitCursor(1);
  const int rc = object ? KDS_EnvironObj_GetMinMaxBox(object, &box) : kLookup;
  // Switched back before the result is tested, so the wait cursor does not stay on after a
  // failure.
  KV_SetGUIWaitCursor(0);
  if (rc) return kLookup;
  // A box from 10 to 30 in x has its centre at 20, so a point picked at x = 50 gives an offset of
  // 30.
  const double centre[3] = {box.xmin + (box.xmax - box.xmin) * 0.5,
                            box.ymin + (box.ymax - box.ymin) * 0.5,
                            box.zmin + (box.zmax - box.zmin) * 0.5};
  for (int k = 0; k < 3; ++k) g.r.offset[k] = g.r.picked[k] - centre[k];
  Show(56);
  return kOk;
}

// Ends one kind of pick. The flags make the call harmless when that pick is not running, which the
// close function relies on.
int KV_GeomLabelSelectCancel(int which) {
  if (which == 0 && g.objectPick) {
    CallRule("GeomLabelEnableSelect", 1);
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
    KV_Statusline(1, MSG_PAR_END);
    g.objectPick = false;
    if (g.r.chosen) {
      CallRule("GeomLabelEnableSelectPoint", 1);
      CallRule("GeomLabelEnableApplyButton", 1);
      // The object stays chosen and can still be applied; only its highlight ends with the pick.
      const int rc = KV_SetHighlight_Element(g.r.id, 1);
      UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
      return rc;
    }
  } else if (which == 1 && g.pointPick) {
    CallRule("GeomLabelEnableSelectPoint", 1);
    CallRule("GeomLabelEnableApplyButton", 1);
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
    // Takes back the enabling above: without a chosen object there is nothing to relate a point
    // to.
    if (!g.r.chosen)
      if (DM_ID b = KV_FindObject(kPointButton)) BdmSetBoolean(b, DMA_sensitive, 0, 0);
    KV_Statusline(1, MSG_PAR_END);
    g.pointPick = false;
  }
  return kOk;
}

// Accepts a number with blanks around it. An empty field or "12.5 mm" is refused, and the offset
// in the record keeps its last value.
int KV_GeomLabelLabelPosModified(int axis) {
  if (axis < 0 || axis > 2) return kMissing;
  const std::string text = GetText(kAxes[axis]);
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Only a finite number is an offset ("nan", "inf" and overflowing
  // numbers are refused as the other texts).
  if (end == s || (end && *end) || !std::isfinite(v)) {
    Message(kNotANumber);
    return kNotANumber;
  }
  g.r.offset[axis] = v;
  return kOk;
}

// An empty text is accepted, only null is refused. The text goes into the record and reaches the
// object when the label is applied.
int KV_GeomLabelLabelTextModified(const char* text) {
  if (!text) return kMissing;
  g.r.text = text;
  return kOk;
}

int KV_GeomLabelSetVisibility(int visible) {
  g.r.visibility = visible;
  return kOk;
}

int KV_GeomLabelSetFontSize(int size) {
  g.r.fontSize = size;
  return kOk;
}

// Writes the record to the chosen object as one undo step and then refreshes its display. A
// protected object gets a message instead, unless the bypass flag is 1.
int KV_GeomLabelApply(void) {
  bool blocked = false;
  if (g.r.chosen && g.bypass != 1) {
    int isSet = 0;
    if (PM_ManagerIsPropertySetByIndex(g.r.id, kPropertyLabel, &isSet) == 0 && isSet) {
      blocked = true;
      KV_MessageModule(kWindow, "GEO", KV_SEV_INFO, KV_MB_OK, kProtectedInfo, nullptr, MSG_PAR_END);
    }
  }
  int result = kOk;
  if (g.r.chosen && !blocked) {
    KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
    // Recorded before SetLabel, so that undo holds the old label.
    KV_GeoUndoAddObjectByGlobInd(g.r.id);
    // The label structure takes a writable pointer, so it gets a copy and the record's text stays
    // out of reach.
    std::string text = g.r.text;
    tGeoLabel label{&text[0],
                    {g.r.offset[0], g.r.offset[1], g.r.offset[2]},
                    g.r.visibility,
                    static_cast<unsigned>(g.r.fontSize)};
    if (SetLabel(g.r.id, label) != 0) {
      // Nothing was changed, so the open step is dropped instead of leaving an empty undo action.
      KV_GeoUndoCancelUndo();
      return kFailed;
    }
    KV_GeoUndoSetUndo("TX_KV_Label");
    if (g.r.graph) {
      KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(g.r.graph);
      // The label is already stored at this point; the code only says that its display could not
      // be refreshed.
      if (!object || KDS_EnvironObj_Update(object) != 0) result = kLookup;
    }
    UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  }
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  return result;
}

// Ends both picks but keeps the record, so the chosen object remains.
int KV_GeomLabelClose(void) {
  KV_GeomLabelSelectCancel(0);
  KV_GeomLabelSelectCancel(1);
  return kOk;
}

int KV_LabelSwitchBypassFlag(int flag) {
  g.bypass = flag;
  return kOk;
}

}  // extern "C"
