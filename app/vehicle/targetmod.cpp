/*
 * Moves an existing reference point of the active manikin by typed coordinates, axis offsets with
 * sliders, a geometric point or a screen pick. UseReferencePoint loads the point and remembers it
 * twice: g.start for the reset and g.base as the zero of the offsets. Each input writes the
 * coordinate fields, and the pending position is shown by a temporary point or by the highlighted
 * geometric point. The kernel's point stays where it is until KV_TargetModApply reads the fields
 * back. Whenever g.base moves, the sliders have to return to 0, otherwise the same offset would
 * count twice.
 */
#include "app/vehicle/targetmod.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "app/vehicle/targetdef.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_TargetMod";
constexpr const char* kModule = "TGM";
constexpr int kUpdateKinds = 0x10020;
const char* const kBoxes[3] = {"GB_Modify.X_Box", "GB_Modify.Y_Box", "GB_Modify.Z_Box"};

struct State {
  long manikin = 0;
  // Written in UseReferencePoint alone; KV_TargetModApply leaves it as it is, so a reset goes back
  // past several applied moves.
  double start[3] = {0, 0, 0};  // the chosen point as it was (reset)
  // Follows the accepted position: typed coordinates, a geometric point, a screen pick and an
  // apply move it, a slider or offset does not.
  double base[3] = {0, 0, 0};   // the offsets count from here
  // Offsets in millimetres, used when the window's limit texts cannot be read as numbers.
  double min[3] = {-100, -100, -100}, max[3] = {100, 100, 100};
  double scale[3] = {10, 10, 10};  // scroll-bar units per millimetre
  // The limits are read from the window once and kept for later openings.
  bool limitsRead = false;
  // Holds the kernel's generic name, not the individual one shown in the field, because the
  // display is searched by it.
  std::string highlightedRef;  // the reference point highlighted on the manikin
  long highlightedGeo = -1;
  int mode = -1;  // 0 reference point, 1 geometric point, 2 screen position
  // Set while KV_TargetModApply sends its update, so that KV_TargetModInit returns at once when it
  // is called from there.
  bool busy = false;
  bool registered = false;
  tTargetTmpPoint tmp{0, 0, 0};
};
State g;

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}

std::string Text(DM_ID field, DM_Attribute attr = DMA_content) {
  const char* t = field ? BdmGetStringEx(field, attr, 0, 0) : nullptr;
  return t ? t : "";
}
void SetText(DM_ID field, const std::string& text) {
  if (field) BdmSetString(field, DMA_content, 0, text.c_str());
}
std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

int Show(long number) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}
// Used where the message belongs over the main window. Number 10 is taken from the common
// messages, the others from this window's module.
int ShowMain(long number) {
  if (number == 10)
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  else
    KV_MessageModule("W_KV_Main", kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

KDS_Manikin ManikinDisplay() {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(g.manikin), &graph) != 0) return nullptr;
  return KV_DisplayManikinRecord(graph);
}

DM_ID Slider(int axis) { return Obj(std::string(kBoxes[axis]) + ".SB_InputValue"); }
DM_ID Offset(int axis) { return Obj(std::string(kBoxes[axis]) + ".ET_InputValue"); }
DM_ID Coords() { return Obj("GB_Position.GB_Coord"); }

// The slider's values are user attributes found by name. A missing attribute or slider reads as 0,
// which is the middle position without offset.
long SliderValue(int axis, const char* attr) {
  const DM_Attribute a = KV_GetUserAttribute(attr);
  DM_ID s = Slider(axis);
  return a && s ? static_cast<long>(BdmGetInteger(s, a, 0)) : 0;
}
void SetSlider(int axis, const char* attr, long value) {
  const DM_Attribute a = KV_GetUserAttribute(attr);
  if (DM_ID s = Slider(axis); a && s) BdmSetInteger(s, a, 0, static_cast<DM_Int>(value));
}

// Brings the limit texts and the slider range to the same scale: -100 and 100 millimetres at 10
// units each become -1000 and 1000.
void ReadLimits() {
  if (g.limitsRead) return;
  for (int k = 0; k < 3; ++k) {
    double v = 0;
    if (StrToDouble(Text(Obj(std::string(kBoxes[k]) + ".ST_Min"), DMA_text).c_str(), &v) == 0)
      g.min[k] = v;
    if (StrToDouble(Text(Obj(std::string(kBoxes[k]) + ".ST_Max"), DMA_text).c_str(), &v) == 0)
      g.max[k] = v;
    if (DM_ID s = Slider(k)) {
      // The slider's user data may set its own number of units per millimetre; zero or a negative
      // value counts as not set.
      const double f = static_cast<double>(BdmGetInteger(s, DMA_userdata, 0));
      // Without user data ten units a millimetre (one decimal).
      g.scale[k] = f > 0 ? f : 10;
    }
    SetSlider(k, ".minvalue", static_cast<long>(g.min[k] * g.scale[k]));
    SetSlider(k, ".maxvalue", static_cast<long>(g.max[k] * g.scale[k]));
  }
  g.limitsRead = true;
}

// Shows offset 0 without touching the coordinate fields. The caller must see to it that g.base and
// those fields agree.
void ResetSliders() {
  for (int k = 0; k < 3; ++k) {
    SetSlider(k, ".curvalue", 0);
    SetText(Offset(k), "0.0");
  }
}

void Sensitive(bool on) {
  for (const char* group : {"GB_Position", "GB_Modify"})
    if (DM_ID gb = Obj(group)) BdmSetBoolean(gb, DMA_sensitive, 0, on ? 1 : 0);
}

// Removes both highlights and forgets them, but leaves the redraw of the workspaces to the caller.
void Unhighlight() {
  if (!g.highlightedRef.empty()) {
    if (KDS_Manikin display = ManikinDisplay()) {
      std::int32_t pick = -1;
      // The display identifier is looked up again from the name, and a point that has gone from
      // the display in the meantime is simply skipped.
      if (KDS_Manikin_GetDarstId(display, KDS_MANIKIN_REF_POINTS, g.highlightedRef.c_str(),
                                 &pick) == 0 &&
          pick >= 0)
        KDS_Manikin_HighLight(display, KDS_MANIKIN_REF_POINTS, pick, 1);
      KDS_Manikin_Update(display);
    }
    g.highlightedRef.clear();
  }
  if (g.highlightedGeo >= 0)
    KV_SetHighlight_Element(static_cast<unsigned long>(g.highlightedGeo), 1);
  g.highlightedGeo = -1;
}

void ClearAll() {
  KV_TargetDelTmpGeoEle(&g.tmp);
  Unhighlight();
  ResetSliders();
  KV_ClearPointETs(Coords());
  SetText(Obj("GB_Position.ET_PointName"), "");
  SetText(Obj("GB_ReferencePoint.ET_IndName"), "");
}

void WriteCoords(const double* p) {
  const t3DPoint q{p[0], p[1], p[2]};
  KV_InsertPointIntoETsP(Coords(), &q, 2);
}

// The coordinate fields as the temporary point; invalid fields give 43 and
// the base point back.
int ShowTmp() {
  // The position shown so far is dropped first, whether it was a temporary point or a highlighted
  // geometric one, so that two pending positions are not visible together.
  KV_TargetDelTmpGeoEle(&g.tmp);
  if (g.highlightedGeo >= 0)
    KV_SetHighlight_Element(static_cast<unsigned long>(g.highlightedGeo), 1);
  g.highlightedGeo = -1;
  kvs_geometry_object record{};
  if (KV_TargetCompGeoEle(Coords(), &record) != 0) {
    // g.base is what invalid input falls back to, so a caller decides by the moment it changes
    // g.base which point comes back.
    WriteCoords(g.base);
    return Show(43);
  }
  const int rc = KV_TargetCreateGeoEle(&record, 0, &g.tmp);
  DestroyGeoObjCont(&record);
  return rc ? Show(rc) : 0;
}

// The reference point of the name becomes the one being moved.
int UseReferencePoint(const std::string& name) {
  char* element = nullptr;
  long type = 0;
  const long mapped = KVS_MapElement2Type(g.manikin, name.c_str(), &element, &type);
  kvsFreeString(&element);
  // Other parts of the manikin have names too; just those of type MPM_SKINPOINT can be moved here.
  if (mapped != KVSERR_OK || type != MPM_SKINPOINT) return Show(251);
  long id = 0;
  if (KVS_MapName2Id(g.manikin, MPM_SKINPOINT, name.c_str(), &id) != KVSERR_OK) return Show(1);
  long point = 0;
  t3DPoint at{};
  if (KVS_MapName2Id(g.manikin, MPM_BODYPOINT, name.c_str(), &point) != KVSERR_OK ||
      KVS_GetBodyPointCoords(g.manikin, point, &at) != KVSERR_OK) {
    Show(1);
    return 44;
  }
  char* shown = nullptr;
  std::string field = name;
  if (KVS_MapId2Name(g.manikin, MPM_SKINPOINT, id, OF_INDIVIDUAL_PREFERED, &shown) == KVSERR_OK &&
      shown && *shown)
    field = shown;
  kvsFreeString(&shown);
  SetText(Obj("GB_ReferencePoint.ET_IndName"), field);
  Unhighlight();
  if (KDS_Manikin display = ManikinDisplay()) {
    std::int32_t pick = -1;
    if (KDS_Manikin_GetDarstId(display, KDS_MANIKIN_REF_POINTS, name.c_str(), &pick) == 0 &&
        pick >= 0) {
      KDS_Manikin_HighLight(display, KDS_MANIKIN_REF_POINTS, pick, 0);
      // Remembered only when the display has really highlighted it, so Unhighlight has a matching
      // entry to take back.
      g.highlightedRef = name;
    }
    KDS_Manikin_Update(display);
  }
  // Start and base begin equal, which is why the sliders are set to 0 further down.
  g.start[0] = g.base[0] = at.x;
  g.start[1] = g.base[1] = at.y;
  g.start[2] = g.base[2] = at.z;
  KV_TargetDelTmpGeoEle(&g.tmp);
  WriteCoords(g.start);
  SetText(Obj("GB_Position.ET_PointName"), "");
  ResetSliders();
  Sensitive(true);
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 1);
  UpdateExistingWorkspaces(12);
  return 0;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The reference point of the name field (the kernel name behind it).
std::string FieldPointName() {
  const std::string typed = Upper(Text(Obj("GB_ReferencePoint.ET_IndName")));
  long id = 0;
  char* generic = nullptr;
  std::string name;
  if (KVS_MapName2Id(g.manikin, MPM_SKINPOINT, typed.c_str(), &id) == KVSERR_OK &&
      KVS_MapId2Name(g.manikin, MPM_SKINPOINT, id, OF_GENERIC, &generic) == KVSERR_OK && generic)
    name = generic;
  kvsFreeString(&generic);
  return name;
}

// Sets the axis's offset (clamped), the slider and the coordinate.
void ApplyOffset(int axis, double value) {
  SetText(Offset(axis), OneDecimal(value));
  SetSlider(axis, ".curvalue", static_cast<long>(value * g.scale[axis]));
  double p[3] = {g.base[0], g.base[1], g.base[2]};
  t3DPoint typed{};
  // The other two axes keep what the fields show, including offsets already set on them; the base
  // is used when the fields are not valid.
  if (KV_GetPointFromETs(Coords(), &typed) == 0) {
    p[0] = typed.x;
    p[1] = typed.y;
    p[2] = typed.z;
  }
  // Counted from the base and not from the current field: moving from 2.5 to 4 gives 124 for a
  // base of 120, not 126.5.
  p[axis] = g.base[axis] + value;
  WriteCoords(p);
  SetText(Obj("GB_Position.ET_PointName"), "");
  ShowTmp();
}

// The window follows the manikin: with none left (deleted, or a new
// session) it closes quietly and takes its highlights along.
void UpdateFn(int) {
  if (!ActiveManikin()) {
    KV_TargetModCancel();
    return;
  }
  KV_TargetModInit();
}

int CancelFn(int) {
  g.mode = -1;
  return 0;
}

// Ends a picking without touching the pending point.
void EndPicking() {
  if (g.mode < 0) return;
  g.mode = -1;
  const char* caption = KV_GetStringFromISA("TX_KV_Select");
  for (const char* b : {"GB_ReferencePoint.PB_Select", "GB_Position.PB_Select"})
    if (DM_ID button = Obj(b)) BdmSetString(button, DMA_text, 0, caption ? caption : "");
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
}

}  // namespace

extern "C" {

int KV_TargetModInit(void) {
  if (g.busy) return 0;
  if (!g.registered) {
    KV_AddUpdateFunction(kWindow, kUpdateKinds, UpdateFn);
    g.registered = true;
  }
  ReadLimits();
  g.manikin = ActiveManikin();
  if (!g.manikin) return ShowMain(10);
  DM_ID window = KV_FindObject(kWindow);
  if (window && BdmGetBoolean(window, DMA_visible, 0)) {
    // A visible window is left alone while its name field is empty or still names a point of the
    // active manikin. Otherwise the point belonged to something that is gone, and the window is
    // cleared and locked.
    if (Text(Obj("GB_ReferencePoint.ET_IndName")).empty() || !FieldPointName().empty()) return 0;
    ClearAll();
    Sensitive(false);
    return 31;
  }
  ClearAll();
  // Position and offsets stay locked until UseReferencePoint has loaded a point, because there is
  // no base to count from before that.
  Sensitive(false);
  if (window) BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

int KV_TargetModInitSelect(int mode) {
  EndPicking();
  const int rc = mode == 0 ? KV_InitSelection(0, 0, KDS_MANSEL_MASK_REF_POINTS, 0,
                                              KV_TargetModPicked, CancelFn, 1)
                           : KV_InitSelection(7, 1, 0, 256, KV_TargetModPicked, CancelFn, 1);
  if (rc) return Show(rc);
  // Set after the selection has started, so a failed start leaves no mode behind. Every value
  // other than 0 means the geometric point.
  g.mode = mode == 0 ? 0 : 1;
  KV_StatuslineModule(kModule, mode == 0 ? 37 : 53, MSG_PAR_END);
  const char* stop = KV_GetStringFromISA("TX_KV_Stop");
  if (DM_ID b = Obj(mode == 0 ? "GB_ReferencePoint.PB_Select" : "GB_Position.PB_Select"))
    BdmSetString(b, DMA_text, 0, stop ? stop : "Stop");
  return 0;
}

int KV_TargetModModify(void) {
  EndPicking();
  const int rc = KV_InitSelection(7, 1, 0, 256, KV_TargetModPicked, CancelFn, 1);
  if (rc) return Show(rc);
  // The selection is the same as for a geometric point; this mode makes KV_TargetModPicked use the
  // world position instead of the picked object.
  g.mode = 2;
  KV_StatuslineModule(kModule, 55, MSG_PAR_END);
  return 0;
}

int KV_TargetModPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  const KDS_InputElem* first = selected->count > 0 ? selected->first : nullptr;
  switch (g.mode) {
    case 0: {
      if (!first || first->kind != KDS_INPUT_MANIKIN || !first->payload.manikin.name) return 0;
      const std::string name = first->payload.manikin.name;
      long id = 0;
      // A part that is no reference point is ignored and the picking goes on.
      if (KVS_MapName2Id(g.manikin, MPM_SKINPOINT, name.c_str(), &id) != KVSERR_OK) return 0;
      EndPicking();
      return UseReferencePoint(name);
    }
    case 1: {
      if (!first || first->kind != KDS_INPUT_ENVIRON || first->payload.environ.payloadKind != 0)
        return 0;
      char* name = nullptr;
      KGS_GetName(static_cast<unsigned long>(first->payload.environ.storeId), &name);
      SetText(Obj("GB_Position.ET_PointName"), name ? name : "");
      if (name) StrFreeF2(&name, __FILE__, __LINE__);
      // The picking ends before the name is checked; after a name that is no point the user has to
      // start it again.
      EndPicking();
      return KV_TargetModETChanged(4);
    }
    case 2: {
      tAppCntxt* c = nullptr;
      double w[3];
      if (KV_AppCntxtGet(&c) != 0 || KV_GetWorldCoordinates(c, &w[0], &w[1], &w[2]) != 0)
        return Show(55);
      const int rc = KV_TargetModScreenPosition(w);
      EndPicking();
      return rc;
    }
    default:
      return 0;
  }
}

// Moves the point across the screen and keeps its depth: the new position lies on the line of
// sight through the pick, in the plane through the present position perpendicular to the view
// direction.
int KV_TargetModScreenPosition(const double* w) {
  if (!w) return 3;
  // The depth comes from the position shown in the fields, or from the base when they cannot be
  // read.
  double r[3] = {g.base[0], g.base[1], g.base[2]};
  t3DPoint typed{};
  if (KV_GetPointFromETs(Coords(), &typed) == 0) {
    r[0] = typed.x;
    r[1] = typed.y;
    r[2] = typed.z;
  }
  double n[3], prp[3];
  if (KV_TargetGetNormalAndPRP(w, n, prp) != 0) return Show(55);
  tAppCntxt* c = nullptr;
  tWspContext* ws = KV_AppCntxtGet(&c) == 0 && c && c->workspace ? KV_WspOfInput(c->workspace)
                                                                 : KV_GetAllExistingWspCntxts();
  float dir[6];
  if (!ws || KDS_View_InqDirection(ws->view, dir) != 0) return Show(55);
  double dn = 0, dw = 0;
  for (int k = 0; k < 3; ++k) {
    dn += dir[k] * n[k];
    dw += dir[k] * (w[k] - r[k]);
  }
  // A line of sight parallel to the view plane meets no depth: nothing moves.
  if (dn == 0 || !std::isfinite(dw / dn)) return Show(55);
  // With n and dir both (0, 0, 1), the present position (10, 20, 50) and a pick at (40, 60, 0), dw
  // is -50 and dn 1, so t is 50 and the result (40, 60, 50). The length of dir cancels out.
  const double t = -dw / dn;
  const double p[3] = {w[0] + t * n[0], w[1] + t * n[1], w[2] + t * n[2]};
  WriteCoords(p);
  SetText(Obj("GB_Position.ET_PointName"), "");
  ResetSliders();
  // Set before ShowTmp, so that its fallback already means the new position.
  for (int k = 0; k < 3; ++k) g.base[k] = p[k];
  return ShowTmp();
}

int KV_TargetModETChanged(int code) {
  if (code >= 1 && code <= 3) {
    ResetSliders();
    SetText(Obj("GB_Position.ET_PointName"), "");
    // Runs before the base is changed: a coordinate that is no number brings back the old base,
    // and g.base takes the new position after the check has passed.
    const int rc = ShowTmp();
    t3DPoint p{};
    if (rc == 0 && KV_GetPointFromETs(Coords(), &p) == 0) {
      g.base[0] = p.x;
      g.base[1] = p.y;
      g.base[2] = p.z;
    }
    return rc;
  }
  if (code == 4) {
    DM_ID nameField = Obj("GB_Position.ET_PointName");
    const std::string typed = Text(nameField);
    if (typed.find_first_not_of(" \t") == std::string::npos) return 0;
    long id = -1;
    // Comes before the pending point is removed, so an unknown name leaves the position shown so
    // far as it was.
    if (int rc = KV_TargetTakeGeomPoint(typed.c_str(), nameField, Coords(), &id)) return rc;
    KV_TargetDelTmpGeoEle(&g.tmp);
    if (g.highlightedGeo >= 0)
      KV_SetHighlight_Element(static_cast<unsigned long>(g.highlightedGeo), 1);
    g.highlightedGeo = id;
    KV_SetHighlight_Element(static_cast<unsigned long>(id), 0);
    t3DPoint p{};
    if (KV_GetPointFromETs(Coords(), &p) == 0) {
      // The geometric point becomes the new zero of the offsets, which allows it to be taken first
      // and then shifted by the sliders.
      g.base[0] = p.x;
      g.base[1] = p.y;
      g.base[2] = p.z;
    }
    ResetSliders();
    UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
    return 0;
  }
  if (code == 5) {
    const std::string typed = Upper(Text(Obj("GB_ReferencePoint.ET_IndName")));
    const std::string name = FieldPointName();
    if (typed.empty() || name.empty()) return ShowMain(31);
    return UseReferencePoint(name);
  }
  return 0;
}

int KV_TargetModValueChanged(int axis) {
  if (axis < 1 || axis > 3) return 0;
  const int k = axis - 1;
  double v = 0;
  if (StrToDouble(Text(Offset(k)).c_str(), &v) != 0) {
    // The slider still holds the last accepted offset, so the field is restored from it: 25 units
    // at scale 10 read "2.5".
    SetText(Offset(k), OneDecimal(SliderValue(k, ".curvalue") / g.scale[k]));
    return Show(904);
  }
  int rc = 0;
  if (v < g.min[k] || v > g.max[k]) {
    // An offset beyond the range is set to the nearer limit and still applied: 130 with a limit of
    // 100 moves the point by 100, and the call returns 367.
    v = v < g.min[k] ? g.min[k] : g.max[k];
    rc = Show(367);
  }
  ApplyOffset(k, v);
  return rc;
}

// Takes the slider's units back to millimetres and clamps without a message, as dragging needs no
// explanation to the user.
int KV_TargetModScroll(int axis) {
  if (axis < 1 || axis > 3) return 0;
  const int k = axis - 1;
  double v = SliderValue(k, ".curvalue") / g.scale[k];
  if (v < g.min[k]) v = g.min[k];
  if (v > g.max[k]) v = g.max[k];
  ApplyOffset(k, v);
  return 0;
}

// The position is taken from the coordinate fields, so it makes no difference which input produced
// it.
int KV_TargetModApply(void) {
  if (Text(Obj("GB_ReferencePoint.ET_IndName")).empty()) return Show(250);
  t3DPoint p{};
  if (int rc = KV_GetPointFromETs(Coords(), &p)) return Show(rc);
  const std::string name = FieldPointName();
  long id = 0;
  if (name.empty() || KVS_MapName2Id(g.manikin, MPM_SKINPOINT, name.c_str(), &id) != KVSERR_OK) {
    Show(249);
    return 1;
  }
  long state = 0;
  if (KVS_SetRefPointCoords(g.manikin, FM_NO_FORCE, MPM_ELEMENT, id, &p, &state) != KVSERR_OK) {
    Show(249);
    return 0;
  }
  KV_TargetDelTmpGeoEle(&g.tmp);
  if (KDS_Manikin display = ManikinDisplay()) KDS_Manikin_Update(display);
  UpdateExistingWorkspaces(12);
  // The bit sent here is also in kUpdateKinds, so this window's own UpdateFn may be reached; the
  // flag keeps KV_TargetModInit from running in the middle of the apply.
  g.busy = true;
  KV_UpdateAnalysis(0x10000);
  g.busy = false;
  // The applied position is the new zero: base 100 with offset 5 gives 105, after which the base
  // is 105 and the offset 0.0.
  g.base[0] = p.x;
  g.base[1] = p.y;
  g.base[2] = p.z;
  ResetSliders();
  return 0;
}

// Applies at once instead of just filling the fields. A point chosen at 100 and applied at 110 and
// then at 125 goes back to 100.
int KV_TargetModReset(void) {
  if (Text(Obj("GB_ReferencePoint.ET_IndName")).empty()) {
    Show(250);
    return 1;
  }
  WriteCoords(g.start);
  ShowTmp();
  return KV_TargetModApply();
}

// Drops the pending position along with the picking; the fields and the chosen name stay. The
// redraw follows the removals so that it shows the result.
int KV_TargetModCancelSelect(void) {
  EndPicking();
  KV_TargetDelTmpGeoEle(&g.tmp);
  Unhighlight();
  UpdateExistingWorkspaces(12);
  return 0;
}

int KV_TargetModCancel(void) {
  KV_TargetModCancelSelect();
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 0);
  return 0;
}

// Loads the point of the name field again, which discards a pending position and makes the
// kernel's present coordinates the new start for a reset.
int KV_TargetModUpdPoint(void) {
  const std::string name = FieldPointName();
  return name.empty() ? 0 : UseReferencePoint(name);
}

}  // extern "C"
