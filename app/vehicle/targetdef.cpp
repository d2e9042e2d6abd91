/*
 * Turns a picked, typed or borrowed position into a new reference point on one body segment of the
 * active manikin. KV_TargetDefInit fills the segment list, and KV_TargetDefInitSelect starts a
 * picking whose result KV_TargetDefPicked hands on according to g.mode. The coordinate fields are
 * the meeting point: a free pick, a geometric point and typing all end there, and
 * KV_TargetDefCreate reads them back for the kernel. A segment has to be chosen before a free pick
 * or a creation, otherwise both answer 248. The KV_Target... functions at the start of the extern
 * part keep no window state and also serve targetmod.cpp.
 */
#include "app/vehicle/targetdef.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/vishaut.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geom/measure.h"
#include "graphic/bdm.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_TargetDef";
constexpr const char* kModule = "TGD";
constexpr int kUpdateKinds = 0x10020;

struct State {
  // 0 while no manikin is active. KV_TargetDefInit sets it afresh, and the kernel calls below use
  // this copy rather than asking again.
  long manikin = 0;
  int mode = -1;             // the running picking, -1 none
  std::string radiusKept;    // the field while the radius box is off
  // Stays within 0 to 100, because KV_TargetDefRadiusChanged stores a value after its range check;
  // a rejected entry is replaced by this one.
  double lastRadius = 0;     // the last valid radius
  long highlightedGeo = -1;  // a highlighted geometric point
  std::string element;       // the chosen body segment (element name)
  std::string highlightedElement;
  // Runs in step with the list box: the entry at position k, counted from 1, belongs to elements[k
  // - 1]. The box shows individual names, so its text cannot stand in for the element name.
  std::vector<std::string> elements;  // the list's entries, element names
  // Set while KV_TargetDefCreate sends out its own update; KV_TargetDefInit returns at once as
  // long as it holds.
  bool busy = false;
  bool registered = false;
  tTargetTmpPoint tmp{0, 0, 0};
};
State g;

// Paths are given relative to the window: "GB_Position.ET_PointName" is looked up as
// "W_KV_TargetDef.GB_Position.ET_PointName".
DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

// A missing field and a null content both read as an empty string, so callers need no check of
// their own. The text is copied before the next dialog call.
std::string Text(DM_ID field) {
  const char* t = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return t ? t : "";
}
void SetText(DM_ID field, const std::string& text) {
  if (field) BdmSetString(field, DMA_content, 0, text.c_str());
}

// Hands the number back so that a caller can show a message and leave with its code in one
// statement.
int Show(long number) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The window's own status texts (53, 54, 55), else the common ones.
void Status(long number) {
  if (number == 53 || number == 54 || number == 55)
    KV_StatuslineModule(kModule, number, MSG_PAR_END);
  else
    KV_Statusline(number, MSG_PAR_END);
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Null when the manikin has no graph entry; callers treat that as nothing to draw or highlight.
KDS_Manikin ManikinDisplay(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return nullptr;
  return KV_DisplayManikinRecord(graph);
}

// The workspace of the last input, else the first one.
tWspContext* CurrentWorkspace() {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) == 0 && c && c->workspace) return KV_WspOfInput(c->workspace);
  return KV_GetAllExistingWspCntxts();
}

// Goes from the name to the identifier and back to the preferred individual name. If either step
// fails or gives an empty text, the name passed in is returned, so the user still sees something
// usable.
std::string IndividualName(long manikin, long type, const std::string& name) {
  long id = 0;
  char* shown = nullptr;
  std::string out = name;
  if (KVS_MapName2Id(manikin, type, name.c_str(), &id) == KVSERR_OK &&
      KVS_MapId2Name(manikin, type, id, OF_INDIVIDUAL_PREFERED, &shown) == KVSERR_OK && shown &&
      *shown)
    out = shown;
  // Reached on success and on failure alike; the text was copied into out before this release.
  kvsFreeString(&shown);
  return out;
}

// Does nothing without a display or with an empty name. Workspaces are not redrawn here, which
// lets a caller change several highlights and redraw once.
void HighlightElement(const std::string& element, bool on) {
  KDS_Manikin display = ManikinDisplay(g.manikin);
  if (!display || element.empty()) return;
  // The name list wants writable character pointers, so it gets a local copy instead of the
  // constant string.
  std::string copy = element;
  char* names[1] = {&copy[0]};
  const tNameList list{1, names};
  // The last argument counts the other way round from `on`: 0 switches the highlight on and 1
  // switches it off. KV_SetHighlight_Element is used with the same convention.
  KDS_Manikin_HighLightElements(display, &list, on ? 0 : 1);
  KDS_Manikin_Update(display);
}

// Takes back the segment highlight and the geometric point highlight and resets both markers, so a
// second call has nothing left to switch off. The redraw comes last to show both changes together.
void ClearHighlights() {
  if (!g.highlightedElement.empty()) HighlightElement(g.highlightedElement, false);
  g.highlightedElement.clear();
  if (g.highlightedGeo >= 0)
    KV_SetHighlight_Element(static_cast<unsigned long>(g.highlightedGeo), 1);
  g.highlightedGeo = -1;
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
}

// The radius field's value: 0 while the box is off; false when it is no
// number.
bool Radius(double* r) {
  *r = 0;
  DM_ID box = Obj("GB_TargetSize.CB_Radius");
  if (box && !BdmGetBoolean(box, DMA_active, 0)) return true;
  const std::string text = Text(Obj("GB_TargetSize.ET_Radius"));
  // A blank field counts as radius 0 and not as an error, just like a box that is switched off.
  if (text.find_first_not_of(" \t") == std::string::npos) return true;
  return StrToDouble(text.c_str(), r) == 0;
}

std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Rebuilds g.elements and the list box together. Both are emptied before the kernel is asked, so a
// failed query leaves an empty list rather than the segments of an earlier manikin.
void FillList() {
  DM_ID list = Obj("GB_BodySegment.LB_BodySegment");
  g.elements.clear();
  if (list) BdmSetInteger(list, DMA_itemcount, 0, 0);
  tNameList names{};
  if (KVS_GetElementNames(g.manikin, &names) != KVSERR_OK) return;
  for (int k = 0; k < names.count; ++k) {
    const std::string name = names.names[k] ? names.names[k] : "";
    const std::string head = name.substr(0, 3);
    // Elements with these three name prefixes are not offered. They are skipped before either
    // container grows, which keeps the positions of the two in step.
    if (name.empty() || head == "SEH" || head == "STE" || head == "BRK") continue;
    g.elements.push_back(name);
    if (list) BdmAppLBEntry(list, IndividualName(g.manikin, MPM_ELEMENT, name).c_str());
  }
  // Frees the strings the kernel put into the list; the list structure itself is a local variable.
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
}

// The window follows the manikin: with none left (deleted, or a new
// session) it closes quietly and takes its highlights along.
void UpdateFn(int) {
  if (!ActiveManikin()) {
    KV_TargetDefCancel();
    return;
  }
  KV_TargetDefInit();
}

const char* CaptionOf(int mode) {
  return mode == 0 ? "TX_KV_FreeInWorkspace" : mode == 1 ? "TX_KV_ViaGeomPoint" : "TX_KV_Select";
}
// Has to match CaptionOf mode by mode: KV_TargetDefInitSelect writes the stop text on this button
// and KV_TargetDefSelectCancel puts the caption back. Any mode other than 0 and 1 means the
// segment button.
DM_ID ButtonOf(int mode) {
  return mode == 0   ? Obj("GB_Position.PB_FreeInWorkspace")
         : mode == 1 ? Obj("GB_Position.PB_ViaGeomPoint")
                     : Obj("GB_BodySegment.PB_Select");
}

int CancelFn(int) { return KV_TargetDefSelectCancel(); }

// The segment picked on the manikin.
int SegmentPicked(const KDS_InputElem* e) {
  // Anything that is not a named part of a manikin is ignored with 0, and the picking goes on.
  if (!e || e->kind != KDS_INPUT_MANIKIN || !e->payload.manikin.name) return 0;
  char* element = nullptr;
  long type = 0;
  std::string name;
  // The picked part may be something other than a body element, so it is first mapped to the
  // element the kernel gives for it.
  if (KVS_MapElement2Type(g.manikin, e->payload.manikin.name, &element, &type) == KVSERR_OK &&
      element)
    name = element;
  kvsFreeString(&element);
  long id = 0;
  // When the mapping gives nothing, or a name the kernel does not know as an element, the picked
  // name itself is tried. If that is no element either, the line after this fallback leaves
  // without changing the chosen segment.
  if (name.empty() || KVS_MapName2Id(g.manikin, MPM_ELEMENT, name.c_str(), &id) != KVSERR_OK)
    name = e->payload.manikin.name;
  if (KVS_MapName2Id(g.manikin, MPM_ELEMENT, name.c_str(), &id) != KVSERR_OK) return 0;
  g.element = name;
  SetText(Obj("GB_BodySegment.ET_BodySegment"), IndividualName(g.manikin, MPM_ELEMENT, name));
  DM_CallRule(KV_GetDialogID(), "TargetDefBodyElementSelected", 0, nullptr, nullptr);
  // Ends the picking after the segment has been taken over; a pick that was ignored above does not
  // get this far.
  KV_TargetDefSelectCancel();
  return 0;
}

}  // namespace

extern "C" {

// ------------------------------------------------------------ shared parts

int KV_TargetCompGeoEle(DM_ID coordGroup, kvs_geometry_object* record) {
  // The record is written after all checks have passed, so on an error it keeps what the caller
  // had in it.
  if (!coordGroup || !record) return 3;
  t3DPoint p{};
  if (int rc = KV_GetPointFromETs(coordGroup, &p)) return rc;
  record->type = GT_POINT;
  record->data.point = p;
  return 0;
}

// The previous point is removed before the new one is created, so a window shows at most one
// pending position. If creation then fails, `exists` is already 0 and the old point is gone as
// well.
int KV_TargetCreateGeoEle(kvs_geometry_object* record, int highlight, tTargetTmpPoint* point) {
  if (!record || !point) return 3;
  KV_TargetDelTmpGeoEle(point);
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObject(record, 1, &global, &local);
  // KV_GEO_NAME_TAKEN is accepted like 0; every other code is reported as 54.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return 54;
  point->globalIndex = global;
  point->localIndex = local;
  point->exists = 1;
  if (highlight) KV_SetHighlight_Element(static_cast<unsigned long>(global), 0);
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// The store deletes by name, so the name is first looked up from the global index. Clearing
// `exists` makes a repeated call return 0 at once, which lets the windows call this freely while
// clearing up.
int KV_TargetDelTmpGeoEle(tTargetTmpPoint* point) {
  if (!point) return 3;
  if (!point->exists) return 0;
  char* name = nullptr;
  KGS_GetName(static_cast<unsigned long>(point->globalIndex), &name);
  if (name && *name) KV_UtilDeleteGeoObject(name);
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  point->exists = 0;
  point->globalIndex = point->localIndex = 0;
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// The outputs count only when 0 is returned. In a parallel view `point` is not used and may be
// null; a perspective view needs it, because there the direction differs from point to point.
int KV_TargetGetNormalAndPRP(const double* point, double* n, double* prp) {
  if (!n || !prp) return 3;
  tWspContext* w = CurrentWorkspace();
  if (!w || !w->view) return 1;
  std::int32_t type = -1;
  float centre[3] = {0, 0, 0}, direction[6] = {0, 0, 0, 0, 0, 0};
  if (KDS_View_InqProjCenter(w->view, &type, centre) != 0) return 1;
  if (type == KDS_PROJ_PARALLEL) {
    if (KDS_View_InqDirection(w->view, direction) != 0) return 1;
    double len = 0;
    for (int k = 0; k < 3; ++k) len += double(direction[k]) * direction[k];
    len = std::sqrt(len);
    // Written as a negated comparison so that a length that is not a number is refused along with
    // zero.
    if (!(len > 0)) return 1;
    // With direction (0, 0, 2) and a third centre coordinate of 500 the length is 2, n becomes (0,
    // 0, 1) and prp (0, 0, 500).
    for (int k = 0; k < 3; ++k) {
      n[k] = direction[k] / len;
      prp[k] = centre[2] * n[k];
    }
    return 0;
  }
  if (type != KDS_PROJ_PERSPECTIVE || !point) return 1;
  float world[3];
  if (KDS_Workst_Map_View_to_World(w->workstation, centre[0], centre[1], centre[2], world) != 0)
    return 1;
  double len = 0;
  // With the centre at (0, 0, 1000) in the world and the point at (0, 300, 600) the difference is
  // (0, -300, 400), its length 500 and n (0, -0.6, 0.8).
  for (int k = 0; k < 3; ++k) {
    prp[k] = world[k];
    n[k] = prp[k] - point[k];
    len += n[k] * n[k];
  }
  len = std::sqrt(len);
  if (!(len > 0)) return 1;
  for (int k = 0; k < 3; ++k) n[k] /= len;
  return 0;
}

// On failure the coordinate fields keep their values, the name field is emptied and *globalIndex
// is -1. On success the field shows the spelling under which the store found the point.
int KV_TargetTakeGeomPoint(const char* typed, DM_ID nameField, DM_ID coords, long* globalIndex) {
  if (!typed || !globalIndex) return 3;
  *globalIndex = -1;
  // Upper-cased first; the store keeps names as they were given.
  std::string name = Upper(typed);
  // notFound starts at 1, so a lookup that leaves it untouched counts as a miss.
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
  if (notFound) {
    name = typed;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
  }
  kvs_geometry_object record{};
  if (notFound || type != GT_POINT || KGS_GetData(GT_POINT, global, &record) != 0) {
    DestroyGeoObjCont(&record);
    KV_MessageModule("W_KV_Main", kModule, KV_SEV_ERROR, KV_MB_OK, 546, nullptr, MSG_PAR_STRING,
                     name.c_str(), MSG_PAR_END);
    SetText(nameField, "");
    return 546;
  }
  // The point is copied out before the record's contents are destroyed.
  const t3DPoint p = record.data.point;
  DestroyGeoObjCont(&record);
  KV_InsertPointIntoETs(coords, &p);
  SetText(nameField, name);
  *globalIndex = static_cast<long>(global);
  return 0;
}

// ------------------------------------------------------------ the window

int KV_TargetDefInitDialoIDs(void) { return KV_FindObject(kWindow) ? 0 : 1; }

// A hidden window is opened from scratch: fields, temporary point, highlights and chosen segment
// are cleared. On a visible window the manikin and the segment list are refreshed and the user's
// entries stay.
int KV_TargetDefInit(void) {
  if (g.busy) return 0;
  // The update function is registered once, however often the window is opened.
  if (!g.registered) {
    KV_AddUpdateFunction(kWindow, kUpdateKinds, UpdateFn);
    g.registered = true;
  }
  DM_ID window = KV_FindObject(kWindow);
  const bool visible = window && BdmGetBoolean(window, DMA_visible, 0);
  if (!visible) {
    DM_CallRule(KV_GetDialogID(), "TargetDefClearAllETs", 0, nullptr, nullptr);
    KV_TargetDelTmpGeoEle(&g.tmp);
    ClearHighlights();
    g.element.clear();
  }
  // Read after the clearing above, since ClearHighlights still needs the manikin whose segment was
  // highlighted.
  g.manikin = ActiveManikin();
  if (!g.manikin) {
    if (DM_ID list = Obj("GB_BodySegment.LB_BodySegment")) BdmSetInteger(list, DMA_itemcount, 0, 0);
    g.elements.clear();
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    KV_Statusline(1, MSG_PAR_END);
    if (window) BdmSetBoolean(window, DMA_visible, 0, 0);
    return 10;
  }
  FillList();
  if (visible) return 0;
  if (window) BdmSetBoolean(window, DMA_visible, 0, 1);
  if (!VisHaut_IsInit(VISHAUT_CLIENT_TARGETS)) VisHaut_Init(VISHAUT_CLIENT_TARGETS);
  Status(25);
  return 0;
}

// An item outside the list, such as 0 for no selection, leaves the chosen segment as it is; the
// call then merely renews or removes that segment's highlight.
int KV_TargetDefBodySegment(DM_ID list, int highlight) {
  if (!list) list = Obj("GB_BodySegment.LB_BodySegment");
  Status(55);
  if (!ManikinDisplay(g.manikin)) return Show(169);
  const DM_Int item = list ? BdmGetInteger(list, DMA_activeitem, 0) : 0;
  if (item >= 1 && item <= static_cast<DM_Int>(g.elements.size())) {
    g.element = g.elements[static_cast<std::size_t>(item - 1)];
    SetText(Obj("GB_BodySegment.ET_BodySegment"),
            IndividualName(g.manikin, MPM_ELEMENT, g.element));
  }
  // The old highlight goes first, so that two segments are not lit after a change of selection.
  if (!g.highlightedElement.empty()) HighlightElement(g.highlightedElement, false);
  g.highlightedElement.clear();
  if (highlight == 1 && !g.element.empty()) {
    HighlightElement(g.element, true);
    g.highlightedElement = g.element;
  }
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  return 0;
}

int KV_TargetDefSetSelectionMode(int mode) {
  g.mode = mode;
  Status(mode == 0 ? 54 : mode == 1 ? 53 : mode == 2 ? 25 : 1);
  return 0;
}

int KV_TargetDefInitSelect(int mode) {
  // A running picking is ended first, which also gives its button the normal caption back before
  // another button takes the stop text.
  if (g.mode >= 0) KV_TargetDefSelectCancel();
  int rc = 0;
  if (mode == 2)
    rc = KV_InitSelection(0, 0, 4096, 0, KV_TargetDefPicked, CancelFn, 25);
  else
    rc = KV_InitSelection(7, 1, 0, 256, KV_TargetDefPicked, CancelFn, 1);
  if (rc) return Show(rc);
  // Set after the selection has started: if that fails, g.mode stays -1 and no button changes.
  // Modes 0 and 1 start the same selection, so g.mode is what tells them apart in
  // KV_TargetDefPicked.
  KV_TargetDefSetSelectionMode(mode);
  if (DM_ID b = ButtonOf(mode)) {
    const char* stop = KV_GetStringFromISA("TX_KV_Stop");
    BdmSetString(b, DMA_text, 0, stop ? stop : "Stop");
  }
  return 0;
}

int KV_TargetDefPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  const KDS_InputElem* first = selected->count > 0 ? selected->first : nullptr;
  switch (g.mode) {
    // The picked element does not matter here, just the world position of the input. The picking
    // is not ended, and a further pick replaces the temporary point.
    case 0: {
      tAppCntxt* c = nullptr;
      double w[3];
      if (KV_AppCntxtGet(&c) != 0 || KV_GetWorldCoordinates(c, &w[0], &w[1], &w[2]) != 0)
        return Show(55);
      return KV_TargetDefFreePosition(w);
    }
    case 1: {
      if (!first || first->kind != KDS_INPUT_ENVIRON || first->payload.environ.payloadKind != 0)
        return 0;
      char* name = nullptr;
      KGS_GetName(static_cast<unsigned long>(first->payload.environ.storeId), &name);
      SetText(Obj("GB_Position.ET_PointName"), name ? name : "");
      if (name) StrFreeF2(&name, __FILE__, __LINE__);
      // The picked name goes through the field and is handled like a typed one. The picking ends
      // on success; after a name that is no point the user can pick again.
      const int rc = KV_TargetDefGeomPointSpecified();
      if (rc == 0) KV_TargetDefSelectCancel();
      return rc;
    }
    case 2:
      return SegmentPicked(first);
    default:
      return 0;
  }
}

// Looks from the pick along the line of sight onto the segment's skin, steps the radius back
// towards the viewer and puts the position on the pick line at that depth. The result goes to the
// coordinate fields and becomes the temporary point.
int KV_TargetDefFreePosition(const double* w) {
  if (!w) return 3;
  if (g.element.empty()) return Show(248);
  long elementId = 0;
  if (KVS_MapName2Id(g.manikin, MPM_ELEMENT, g.element.c_str(), &elementId) != KVSERR_OK)
    return Show(248);
  double n[3], prp[3];
  if (KV_TargetGetNormalAndPRP(w, n, prp) != 0) return Show(248);
  std::int32_t projection = 0;
  float centre[3];
  tWspContext* ws = CurrentWorkspace();
  if (!ws || KDS_View_InqProjCenter(ws->view, &projection, centre) != 0) return Show(248);
  tNameList surfaces{};
  if (KVS_GetSkinSurfaces(g.manikin, g.element.c_str(), &surfaces) != KVSERR_OK ||
      surfaces.count < 1) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&surfaces), LT_NAMES);
    return Show(248);
  }
  // Every surface is tested from the same start far in front of the pick;
  // the hit nearest to the viewer is kept.
  const double start[3] = {w[0] + 10000 * n[0], w[1] + 10000 * n[1], w[2] + 10000 * n[2]};
  const double back[3] = {-n[0], -n[1], -n[2]};
  double best = 1e100, hit[3] = {0, 0, 0};
  bool found = false, failed = false;
  for (int k = 0; k < surfaces.count && !failed; ++k) {
    const char* surface = surfaces.names[k];
    if (!surface) continue;
    // Surfaces the client already holds are updated and left in place; the others are created for
    // this test and deleted at the end of the pass.
    const bool shown = VisHaut_Exist(VISHAUT_CLIENT_TARGETS, surface) != 0;
    if ((shown ? VisHaut_Update(VISHAUT_CLIENT_TARGETS, surface)
               : VisHaut_Create(VISHAUT_CLIENT_TARGETS, surface)) != 0) {
      failed = true;
      break;
    }
    unsigned long id = 0;
    double p[3];
    if (VisHaut_GetGeoId(VISHAUT_CLIENT_TARGETS, surface, &id) != 0 ||
        KGSU_CalcClosestPointInDirection(start, back, id, p) != 0) {
      // No break here, so a surface created for this pass is still deleted below before the loop
      // condition stops the search. One failing surface makes the whole pick fail.
      failed = true;
    } else {
      // Parallel views: the nearest to the viewer is the one furthest along
      // n (the projection reference point c·n stands for a point at
      // infinity only when the view looks at the origin).
      double d = 0;
      if (projection == KDS_PROJ_PARALLEL) {
        // The sign makes the smaller value the nearer one: hits at 30 and 12 along n give -30 and
        // -12, and the hit at 30 is kept.
        d = -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]);
      } else {
        for (int i = 0; i < 3; ++i) d += (p[i] - prp[i]) * (p[i] - prp[i]);
      }
      if (!found || d < best) {
        best = d;
        for (int i = 0; i < 3; ++i) hit[i] = p[i];
        found = true;
      }
    }
    if (!shown) VisHaut_Delete(VISHAUT_CLIENT_TARGETS, surface);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&surfaces), LT_NAMES);
  if (failed || !found) return Show(248);
  double r = 0;
  // A radius that is no number is reported, but the position is still computed with radius 0.
  if (!Radius(&r)) {
    Show(248);
    r = 0;
  }
  // Q in front of the skin; the position is the point of the pick line at
  // Q's depth along the view direction.
  float dir[6];
  double d[3] = {n[0], n[1], n[2]};
  if (KDS_View_InqDirection(ws->view, dir) == 0) {
    // Normalising is not needed for the result, as the length of d cancels in dq / dn. If the
    // direction cannot be read, n stands in for it.
    const double len =
        std::sqrt(double(dir[0]) * dir[0] + double(dir[1]) * dir[1] + double(dir[2]) * dir[2]);
    if (len > 0)
      for (int i = 0; i < 3; ++i) d[i] = dir[i] / len;
  }
  double q[3], dq = 0, dn = 0;
  for (int i = 0; i < 3; ++i) {
    // With n and d both (0, 0, 1), a pick at (5, 7, 0), a hit at (5, 7, 30) and radius 2, q is (5,
    // 7, 32), dq 32 and dn 1, so t is 32 and the position (5, 7, 32).
    q[i] = hit[i] + r * n[i];
    dq += d[i] * (q[i] - w[i]);
    dn += d[i] * n[i];
  }
  // The pick line then runs within one depth plane and cannot reach the depth of q; this also
  // keeps the division below from a zero divisor.
  if (dn == 0) return Show(55);
  const double t = dq / dn;
  const t3DPoint position{w[0] + t * n[0], w[1] + t * n[1], w[2] + t * n[2]};
  DM_ID coords = Obj("GB_Position.GB_Coord");
  KV_InsertPointIntoETsP(coords, &position, 2);
  // The position no longer comes from a named point, so the name must not stay beside the new
  // coordinates.
  SetText(Obj("GB_Position.ET_PointName"), "");
  kvs_geometry_object record{};
  record.type = GT_POINT;
  record.data.point = position;
  const int rc = KV_TargetCreateGeoEle(&record, 0, &g.tmp);
  DestroyGeoObjCont(&record);
  return rc ? Show(rc) : 0;
}

int KV_TargetDefGeomPointSpecified(void) {
  DM_ID nameField = Obj("GB_Position.ET_PointName");
  const std::string typed = Text(nameField);
  if (typed.find_first_not_of(" \t") == std::string::npos) return 0;
  // The old highlight is removed before the lookup, so a name that is not found leaves no point
  // highlighted.
  if (g.highlightedGeo >= 0)
    KV_SetHighlight_Element(static_cast<unsigned long>(g.highlightedGeo), 1);
  g.highlightedGeo = -1;
  long id = -1;
  if (int rc = KV_TargetTakeGeomPoint(typed.c_str(), nameField, Obj("GB_Position.GB_Coord"), &id))
    return rc;
  // The named point itself marks the position now, so the temporary one is not needed. It goes
  // only after the lookup has succeeded.
  KV_TargetDelTmpGeoEle(&g.tmp);
  g.highlightedGeo = id;
  KV_SetHighlight_Element(static_cast<unsigned long>(g.highlightedGeo), 0);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  return 0;
}

int KV_TargetDefETChanged(void) {
  kvs_geometry_object record{};
  if (int rc = KV_TargetCompGeoEle(Obj("GB_Position.GB_Coord"), &record)) return Show(rc);
  SetText(Obj("GB_Position.ET_PointName"), "");
  const int rc = KV_TargetCreateGeoEle(&record, 0, &g.tmp);
  DestroyGeoObjCont(&record);
  return rc ? Show(rc) : 0;
}

// Switching off stores the text and shows "0"; switching on brings the text back. A field holding
// "2.5" reads "0" while the box is off and "2.5" again afterwards. With nothing stored the last
// valid radius is shown.
int KV_TargetDefRadiusActivate(void) {
  DM_ID box = Obj("GB_TargetSize.CB_Radius");
  DM_ID field = Obj("GB_TargetSize.ET_Radius");
  const bool on = box && BdmGetBoolean(box, DMA_active, 0);
  if (on) {
    SetText(field, g.radiusKept.empty() ? OneDecimal(g.lastRadius) : g.radiusKept);
  } else {
    g.radiusKept = Text(field);
    SetText(field, "0");
  }
  if (field) BdmSetBoolean(field, DMA_sensitive, 0, on ? 1 : 0);
  return 0;
}

int KV_TargetDefRadiusChanged(void) {
  DM_ID field = Obj("GB_TargetSize.ET_Radius");
  const std::string text = Text(field);
  double r = 0;
  if (StrToDouble(text.c_str(), &r) != 0) {
    SetText(field, OneDecimal(g.lastRadius));
    return Show(43);
  }
  // Both ends are allowed: 0 and 100 pass, while 120 gives 41 and the last valid radius returns to
  // the field.
  if (r < 0 || r > 100) {
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, 41, nullptr, MSG_PAR_STRING,
                     OneDecimal(r).c_str(), MSG_PAR_END);
    SetText(field, OneDecimal(g.lastRadius));
    return 41;
  }
  g.lastRadius = r;
  return 0;
}

// Name, position and segment are checked before the kernel is called, so a refused input changes
// nothing in the manikin. The kernel's own refusals are translated into this window's message
// numbers.
int KV_TargetDefCreate(void) {
  DM_ID nameField = Obj("GB_ReferencePoint.ET_IndName");
  std::string name = Upper(Text(nameField));
  const std::size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
  // Outer blanks and tabs go, inner ones stay: " hip 1 " becomes "HIP 1". A blank field becomes
  // empty and is refused with 271.
  name = a == std::string::npos ? "" : name.substr(a, b - a + 1);
  SetText(nameField, name);
  if (name.empty()) return Show(271);
  long taken = 0;
  if (KVS_MapName2Id(g.manikin, MPM_BODYPOINT, name.c_str(), &taken) == KVSERR_OK) return Show(39);
  t3DPoint p{};
  if (KV_GetPointFromETs(Obj("GB_Position.GB_Coord"), &p) != 0) return Show(700);
  long element = 0;
  if (g.element.empty() ||
      KVS_MapName2Id(g.manikin, MPM_ELEMENT, g.element.c_str(), &element) != KVSERR_OK)
    return Show(248);
  DM_ID rigidBox = Obj("GB_Position.CB_Rigid");
  const long rigid = rigidBox && BdmGetBoolean(rigidBox, DMA_active, 0) ? 1 : 0;
  long id = 0, state = 0;
  const long rc = KVS_CreateRefPoint(g.manikin, FM_NO_FORCE, MPM_ELEMENT, element, &p, &name[0],
                                     rigid, &id, &state);
  switch (rc) {
    case KVSERR_OK:
      break;
    case KVSERR_INVALID_SKINPOINT_NAME:
      Show(38);
      return 265;
    case KVSERR_SKINPOINT_NAME_ALREADY_USED:
      return Show(39);
    case KVSERR_NO_MORE_REFPOINTS_FOR_MODEL:
      return Show(246);
    case KVSERR_NO_MORE_REFPOINTS_FOR_ELEMENT:
      return Show(247);
    default:
      return Show(248);
  }
  // The new reference point replaces the temporary one, so the pending display is cleared before
  // the manikin is redrawn. The window stays open for the next point.
  KV_TargetDelTmpGeoEle(&g.tmp);
  ClearHighlights();
  if (KDS_Manikin display = ManikinDisplay(g.manikin)) KDS_Manikin_Update(display);
  KV_TargetDefSelectCancel();
  UpdateExistingWorkspaces(12);
  // The update bit sent here is also part of kUpdateKinds, so UpdateFn may be called from within;
  // the flag keeps that call from running KV_TargetDefInit again.
  g.busy = true;
  KV_UpdateAnalysis(0x10000);
  g.busy = false;
  return 0;
}

// May be called without a running picking; then the selection is left alone and just the status
// line and display are refreshed.
int KV_TargetDefSelectCancel(void) {
  KV_Statusline(1, MSG_PAR_END);
  if (g.mode >= 0) {
    // The mode is kept locally because g.mode is reset first, while the caption and button still
    // have to be found by it.
    const int mode = g.mode;
    g.mode = -1;
    Status(55);
    if (DM_ID b = ButtonOf(mode)) {
      const char* caption = KV_GetStringFromISA(CaptionOf(mode));
      BdmSetString(b, DMA_text, 0, caption ? caption : "");
    }
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// Ends the picking before the helper surfaces and the temporary point are removed, so no pick can
// arrive in a half-cleared window. Hiding the window comes last.
int KV_TargetDefCancel(void) {
  KV_TargetDefSelectCancel();
  if (VisHaut_IsInit(VISHAUT_CLIENT_TARGETS)) VisHaut_End(VISHAUT_CLIENT_TARGETS);
  KV_TargetDelTmpGeoEle(&g.tmp);
  ClearHighlights();
  KV_Statusline(1, MSG_PAR_END);
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 0);
  return 0;
}

long KV_TargetDefTmpPoint(void) { return g.tmp.exists ? g.tmp.globalIndex : 0; }

}  // extern "C"
