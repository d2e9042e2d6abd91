// The H-point template: its geometry in the store (loaded from the
// installation's template file, checked by name), the heel from the angles
// and the angles from the heel, placing it by translating the whole
// template and turning its groups about the H-point, the knee and the
// ankle, showing and hiding its parts, creating and deleting it and the
// copies between template and design.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/geonames.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/translategeo.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/kvpointselect.h"
#include "app/vehicle/saetempl_internal.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/manipGOData.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsinput.h"
#include "misc/tools/sae_tools.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"

namespace sae {
namespace {

TemplObject* Row(const char* name) {
  for (TemplObject& o : G().objects)
    if (std::strcmp(o.name, name) == 0) return &o;
  return nullptr;
}

// Returns the global identifier, or 0 when the name is absent or the query fails. The optional
// outputs are written only on success, so callers set them to 0 first.
unsigned long LookUp(const char* name, long* type = nullptr, unsigned long* local = nullptr) {
  unsigned long l = 0, global = 0;
  long t = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &l, &t, &global, &notFound) != 0 || notFound) return 0;
  if (type) *type = t;
  if (local) *local = l;
  return global;
}

// The caller owns the returned set and must free it with PM_PropertyFree. Null means it could not
// be created.
PM_Property* TemplateProtection() {
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) != 0) return nullptr;
  for (int key : {1, 2, 12, 4, 3, 5, 8}) PM_PropertyAdd(set, key);
  return set;
}

void ProtectTemplate() {
  // Protection is attached to the root group by the id in the table, so EnsureLoaded calls this
  // only after it has refilled the rows.
  const TemplObject* root = Row("SAETEMPL");
  if (!root || !root->id) return;
  if (PM_Property* set = TemplateProtection()) {
    PM_ManagerRegisterPropByGroupIndex(root->id, set);
    PM_PropertyFree(&set);
  }
}

// Resets the counts along with the arrays, so a freed list reads as empty. The groups argument may
// be null.
void FreeLists(tGeoIDList* objects, tIDList* groups) {
  MemFreeF2(&objects->types, nullptr, 0);
  MemFreeF2(&objects->localIDs, nullptr, 0);
  MemFreeF2(&objects->globalIDs, nullptr, 0);
  objects->count = 0;
  if (groups) {
    MemFreeF2(&groups->ids, nullptr, 0);
    groups->count = 0;
  }
}

// T(centre) · Ry(angle) · T(−centre) on every non-group member of the group.
int RotateGroup(const t3DPoint& centre, const char* group, double angle) {
  // The product applied to a point first moves the centre to the origin, then turns about the y
  // axis, then moves back, so the centre keeps its place. Swapping the two translations would turn
  // the group about a different point.
  double m[16], r[16], back[16];
  const double c[3] = {centre.x, centre.y, centre.z};
  const double minus[3] = {-centre.x, -centre.y, -centre.z};
  MAT_MakeTranslation(m, c);
  MAT_MakeRoty(r, Rad(angle));
  MAT_MulMat(m, r);
  MAT_MakeTranslation(back, minus);
  MAT_MulMat(m, back);
  const TemplObject* row = Row(group);
  if (!row || !row->id) return 1;
  tGeoIDList objects{};
  tIDList fathers{}, layers{};
  // Members of all levels are asked for, so turning LEG also carries the lower leg and the foot
  // nested inside it. The joints further down therefore move before their own rotation is applied.
  if (KGS_InquireGeomObjects(row->id, KGS_SELECT_ALL, KGS_MATCH_EQUAL, 0, KGS_MATCH_EQUAL, 0,
                             KGS_MEMBERS_ALL_LEVELS, &objects, &fathers, &layers) != 0) {
    FreeLists(&objects, &fathers);
    MemFreeF2(&layers.ids, nullptr, 0);
    return 1;
  }
  int env = 0, rc = 0;
  // A missing environment sets rc, which skips the loop but still reaches the clean-up of the
  // lists below.
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) rc = 23;
  for (long i = 0; rc == 0 && i < objects.count; ++i) {
    // Groups are passed over because their members are already in the list as objects of their
    // own.
    if (objects.types[i] == GT_GROUP) continue;
    ScopedGeoObject record;
    const unsigned long id = static_cast<unsigned long>(objects.globalIDs[i]);
    // The object is fetched, transformed and written back to the store. The first failing step
    // ends the loop with 56.
    if (KGS_GetData(objects.types[i], id, &record.r) != 0 ||
        manipulateGeoObjData(&record.r, m) != 0 || KGS_SetData(id, &record.r) != 0) {
      rc = 56;
      break;
    }
    int graph = 0;
    // The picture is refreshed only for an object that has a display record. One without a record
    // is still turned in the store and is not an error.
    if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(objects.types[i]),
                                      static_cast<int>(objects.localIDs[i]), &graph) == 0)
      if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_Update(o);
  }
  FreeLists(&objects, &fathers);
  MemFreeF2(&layers.ids, nullptr, 0);
  return rc;
}

// Changes only what is displayed; the objects stay in the store. An unknown group name or a
// missing environment leaves everything as it is.
void ShowPart(const char* group, bool on) {
  const unsigned long id = LookUp(group);
  if (!id) return;
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return;
  KDS_EnvironRec* environment = KV_DisplayEnvironmentRecord(env);
  KDS_InputList list{};
  KV_GetDirectChildrenOfGroup(static_cast<long>(id), &list, 0);
  auto apply = [&](long type, long local) {
    int graph = 0;
    if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local),
                                      &graph) != 0)
      return;
    if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) {
      if (on)
        KDS_EnvironObj_Display(o, environment);
      else
        KDS_EnvironObj_UnDisplay(o, environment);
    }
  };
  // When the list has no children, the object of that name is itself shown or hidden through its
  // type and local identifier.
  if (list.count == 0) {
    long type = 0;
    unsigned long local = 0;
    LookUp(group, &type, &local);
    apply(type, static_cast<long>(local));
  }
  for (KDS_InputElem* e = list.first; e; e = e->next) {
    if (auto* o = static_cast<KDS_EnvironObjRec*>(e->payload.environ.object)) {
      if (on)
        KDS_EnvironObj_Display(o, environment);
      else
        KDS_EnvironObj_UnDisplay(o, environment);
    }
  }
  KDS_Input_DeleteList(&list);
}

// The name conflicts of a new template: true when the creation goes on.
bool ResolveConflicts() {
  // Once the user ticks the toggle, first keeps the chosen button and later conflicts reuse it
  // without asking. Rename with the toggle set on the first conflict thus renames all the
  // following ones.
  int all = 0;
  unsigned first = 0;
  for (const TemplObject& o : G().objects) {
    const unsigned long id = LookUp(o.name);
    if (!id) continue;
    KV_SetHighlight_Element(id, 0);
    // The new name is the old one with a prefix, so KNEE becomes XXXKNEE. Names are held to 30
    // characters; the longest in the table gives 13.
    std::string proposed = std::string("XXX") + o.name;
    if (proposed.size() > 30) proposed.resize(30);
    unsigned pressed = first;
    if (!all || !first) {
      int toggle = 0;
      KV_ExtMessageModule(kTemplWin, kModule, KV_SEV_QUERY, "TX_Delete", "TX_Rename", "TX_Cancel",
                          nullptr, nullptr, "TX_KV_OvertakeForAll", 61, 3, &pressed, &toggle,
                          MSG_PAR_STRING, o.name, MSG_PAR_STRING, proposed.c_str(), MSG_PAR_END);
      if (toggle) {
        all = 1;
        first = pressed;
      }
    }
    KV_SetHighlight_Element(id, 1);
    UpdateExistingWorkspaces(8);
    if (pressed == 1) continue;  // delete: the object joins the template
    if (pressed == 2) {
      // The rename call takes writable character pointers, while the table names are string
      // literals, so a copy is passed. A failed rename falls through to the return below and stops
      // the creation just as Cancel does.
      std::string from = o.name;
      if (KV_RenameGeoObject(&from[0], &proposed[0]) == 0) {
        KV_SetHighlight_Element(LookUp(proposed.c_str()), 0);
        continue;
      }
    }
    return false;
  }
  return true;
}

}  // namespace

// Checks only the name of the root group. EnsureLoaded is the one that checks all ten objects and
// their types.
bool TemplateExists() { return LookUp("SAETEMPL") != 0; }

// The position is read from the store on each call, so it includes the rotations already made. An
// unknown name, a missing object or one that is not a point gives 55 and leaves *p alone.
int GetTemplPoint(const char* name, t3DPoint* p) {
  TemplObject* row = Row(name);
  if (!row) return 55;
  unsigned long local = 0;
  long type = 0;
  const unsigned long id = LookUp(name, &type, &local);
  if (!id || type != GT_POINT) return 55;
  ScopedGeoObject record;
  if (KGS_GetData(GT_POINT, id, &record.r) != 0) return 55;
  *p = record.r.data.point;
  return 0;
}

void DeleteTemplate() {
  if (const unsigned long id = LookUp("SAETEMPL")) {
    // The protection is registered under the group's id, so it is taken off while the group still
    // exists, and only then is the group deleted.
    PM_ManagerDeregisterPropByGroupIndex(id);
    KV_UtilDeleteGeoObject("SAETEMPL");
  }
  // The ids must not outlive the objects, because RotateGroup and MoveGeometry address the
  // geometry through them. This part also runs when no template was found.
  for (TemplObject& o : G().objects) o.id = o.second = 0, o.found = 0;
  G().placed.loaded = 0;
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
}

// Leaves a complete template alone and otherwise replaces it as a whole. It returns 0 when the
// template is usable and 80 when the file cannot be located or loaded; by then the incomplete one
// has been deleted.
int EnsureLoaded() {
  State& g = G();
  bool complete = true;
  for (TemplObject& o : g.objects) {
    long type = 0;
    unsigned long local = 0;
    const unsigned long id = LookUp(o.name, &type, &local);
    o.found = type;
    // Name and type must both match. A group called KNEE counts as missing, since that row expects
    // a point, and one such row is enough to reload everything.
    if (id && type == o.kind) {
      o.id = id;
      o.second = local;
    } else {
      o.id = o.second = 0;
      complete = false;
    }
  }
  if (complete) return 0;
  DeleteTemplate();
  char path[256] = "%KORVEL_RT%/packages/SAETEMPL.SAT";
  if (FlnEvaluatePath(path, sizeof path) != 0) return 80;
  tGeoIDList objects{};
  tIDList groups{};
  if (KGS_LoadFromFile(path, &objects, &groups, nullptr) != 0) {
    FreeLists(&objects, &groups);
    return 80;
  }
  g.placed.loaded = 1;
  // The environment needs the lists of loaded objects, so they are freed only after this call.
  KV_AddObjectsToEnvironment(&objects, &groups);
  FreeLists(&objects, &groups);
  // Loading creates new objects with new identifiers, so the rows are looked up again by name.
  for (TemplObject& o : g.objects) {
    long type = 0;
    unsigned long local = 0;
    o.id = LookUp(o.name, &type, &local);
    o.found = type;
    o.second = local;
  }
  // Freshly loaded geometry is taken to stand at the origin in the default angles, the pose
  // KV_SAETemplWriteGeometry saves. The wanted angles in templ are kept, so the next MoveGeometry
  // turns the new parts to them.
  g.placed.torso = kDefaultAngles[0];
  g.placed.hip = kDefaultAngles[1];
  g.placed.knee = kDefaultAngles[2];
  g.placed.foot = kDefaultAngles[3];
  g.placed.hpoint = {0, 0, 0};
  ShowPoint(Obj(kTemplWin, "GB_Always.GB_HPoint"), g.placed.hpoint);
  g.templ.hpoint = {0, 0, 0};
  ShowAngleGroup("GB_Always.GB_TorsoAngle", g.placed.torso, false);
  ShowAngleGroup("GB_Always.GB_FootAngle", g.placed.foot, false);
  ShowAngleGroup("GB_Direct.GB_KneeAngle", g.placed.knee, false);
  ShowAngleGroup("GB_Direct.GB_HipAngle", g.placed.hip, false);
  ProtectTemplate();
  return 0;
}

// Here limited selects the decimals: 119.4 is written as 119.40 when it is true and as 119.4 when
// it is false.
void ShowAngleGroup(const char* group, double value, bool limited) {
  DM_ID box = Obj(kTemplWin, group);
  if (!box) return;
  SetText(DM_PathToID(box, "ET_InputValue"), Fixed(value, limited ? 2 : 1));
}

void ShowAngles(bool limited) {
  const SAETemplData& t = G().templ;
  ShowAngleGroup("GB_Always.GB_TorsoAngle", t.torso, limited);
  ShowAngleGroup("GB_Always.GB_FootAngle", t.foot, limited);
  ShowAngleGroup("GB_Direct.GB_KneeAngle", t.knee, limited);
  ShowAngleGroup("GB_Direct.GB_HipAngle", t.hip, limited);
}

void ShowHeel() {
  const SAETemplData& t = G().templ;
  ShowPoint(Obj(kTemplWin, "GB_Indirect.GB_HeelPoint"), t.heel);
  // The distance is measured along x and is positive when the heel has the smaller x. Case 6 of
  // KV_SAETemplModified applies the reverse formula, so the sign must agree in both.
  SetText(Obj(kTemplWin, "GB_Indirect.ET_DistSgRP_Heel"), Fixed(t.hpoint.x - t.heel.x, 2));
}

// Goes from the angles and the H-point to the heel and is the counterpart of AnglesFromHeel. The
// knee, ankle and ball it obtains on the way are dropped.
int ComputeHeel() {
  SAETemplData& t = G().templ;
  t3DPoint knee{}, ankle{}, heel{}, ball{};
  SAE_CalcLocationsFromAngles(Rad(t.torso), Rad(t.hip), Rad(t.knee), Rad(t.foot), 0, t.hpoint.x,
                              t.hpoint.y, t.hpoint.z, kThigh, kLowerLeg, &knee, &ankle, &heel,
                              &ball);
  t.heel = heel;
  // The heel takes the y of the H-point, which keeps the template in one plane.
  t.heel.y = t.hpoint.y;
  ShowHeel();
  return 0;
}

// Solves hip and knee from the H-point, the heel and the given torso and foot angles. The outputs,
// in degrees, are written only when the solver returns 0, so callers can keep their stored angles
// on failure.
int AnglesFromHeel(double* hip, double* knee) {
  const SAETemplData& t = G().templ;
  double h = 0, k = 0;
  const int rc = SAE_CalcAnglesFromLocations(t.hpoint.x, t.hpoint.y, t.hpoint.z, t.heel.x, t.heel.y,
                                             t.heel.z, Rad(t.torso), Rad(t.foot), kThigh, kLowerLeg,
                                             kHeelDistance, kFootOffset, &h, &k);
  if (rc != 0) return rc;
  *hip = Deg(h);
  *knee = Deg(k);
  return 0;
}

// Brings the geometry from the pose in placed to the one in templ, working outwards from the
// H-point to the foot. Each step updates placed only after it succeeded, so after an error placed
// still describes the steps that were completed.
int MoveGeometry() {
  State& g = G();
  SAETemplData& t = g.templ;
  SAETemplPlacement& p = g.placed;
  if (t.hpoint.x != p.hpoint.x || t.hpoint.y != p.hpoint.y || t.hpoint.z != p.hpoint.z) {
    const TemplObject* root = Row("SAETEMPL");
    KV_TranslateSwitchBypassFlag(1);
    const int rc = KV_TranslateObject(root ? root->id : 0, t.hpoint.x - p.hpoint.x,
                                      t.hpoint.y - p.hpoint.y, t.hpoint.z - p.hpoint.z);
    // The flag is switched off before the result is tested, so a failed translation does not leave
    // it on.
    KV_TranslateSwitchBypassFlag(0);
    if (rc != 0) return 1;
    p.hpoint = t.hpoint;
  }
  if (std::fabs(t.torso - p.torso) > 0.05) {
    // The translation above has already brought the geometry to t.hpoint, so that is the correct
    // centre for torso and leg.
    if (int rc = RotateGroup(t.hpoint, "TORSO", t.torso - p.torso)) return rc;
    // The hip angle lies between torso and leg, so turning the torso alone changes it. Torso 25 to
    // 30 lifts placed.hip from 96.8 to 101.8. If 101.8 is wanted, the leg stays put; if 96.8 is
    // still wanted, the next step turns the leg by 5 degrees after the torso.
    p.hip += t.torso - p.torso;
    p.torso = t.torso;
  }
  if (std::fabs(t.hip - p.hip) > 0.05) {
    // A growing hip angle turns the leg in the opposite sense to a growing torso angle, hence the
    // minus sign. The foot below has one too.
    if (int rc = RotateGroup(t.hpoint, "LEG", -(t.hip - p.hip))) return rc;
    p.hip = t.hip;
  }
  // A smaller difference is left unturned and placed.knee keeps its value, so small changes add
  // up. From 119.4, a wanted 119.43 does nothing, but a later 119.46 turns the lower leg by 0.06.
  if (std::fabs(t.knee - p.knee) > 0.05) {
    t3DPoint knee{};
    // The knee must be read after the leg was turned, because the point moves with LEG. The ankle
    // is read after the lower leg for the same reason.
    if (int rc = GetTemplPoint("KNEE", &knee)) return rc;
    if (int rc = RotateGroup(knee, "LOWERLEG", t.knee - p.knee)) return rc;
    p.knee = t.knee;
  }
  if (std::fabs(t.foot - p.foot) > 0.05) {
    t3DPoint ankle{};
    if (int rc = GetTemplPoint("ANKLE", &ankle)) return rc;
    if (int rc = RotateGroup(ankle, "FOOT", -(t.foot - p.foot))) return rc;
    p.foot = t.foot;
  }
  return 0;
}

void MenuState(bool on) {
  Sensitive(Obj("W_KV_Main", "ME_SAETemplate.MI_SAEMoveTemplate"), on);
  Sensitive(Obj("W_KV_Main", "ME_SAETemplate.MI_SAEDeleteTemplate"), on);
  Sensitive(Obj("W_KV_Main", "ME_SAETemplate.MI_SAEDisplay"), on);
  // Creating is offered exactly when moving, deleting and display are not, so the menu never
  // offers both.
  Sensitive(Obj("W_KV_Main", "ME_SAETemplate.MI_SAECreateTemplate"), !on);
}

void EnableControls(bool on) {
  const bool direct = !IndirectMode();
  for (const char* path : {"GB_Always", "RB_Direct", "RB_Indirect", "PB_Save", "PB_Open"})
    Sensitive(Obj(kTemplWin, path), on);
  Sensitive(Obj(kTemplWin, "GB_Direct"), on && direct);
  Sensitive(Obj(kTemplWin, "GB_Indirect"), on && !direct);
  Sensitive(Obj(kDisplayWin, "GB_SAEDetailsDefaults"), on);
  // The empty path yields the design window itself. The two curve boxes depend on that window
  // being visible and not on the argument.
  DM_ID design = Obj(kDesignWin, "");
  const bool designShown = design && BdmGetBoolean(design, DMA_visible, 0);
  Sensitive(Obj(kDisplayWin, "GB_SAE_HCurves"), designShown);
  Sensitive(Obj(kDisplayWin, "GB_SAE_ATRCurves"), designShown);
  // These menus are touched only while one of the two contour boxes is ticked; otherwise they keep
  // their present state.
  if (Checked(Obj(kJ941Win, "CB_ShowEyeEllipse")) || Checked(Obj(kJ941Win, "CB_ShowHeadroom"))) {
    Sensitive(Obj(kJ941Win, "GB_Misc.MT_LeftRightDrive"), on);
    Sensitive(Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel"), on);
    Sensitive(Obj(kDisplayWin, "MT_MaleFemaleRatio"), on);
  }
}

void RefreshTitles() {
  std::string title = KV_GetStringFromISA("TX_KV_KorvelSAETemplate")
                          ? KV_GetStringFromISA("TX_KV_KorvelSAETemplate")
                          : "";
  bool any = false;
  for (const char* box : {"CB_ShowTorso", "CB_ShowLeg", "CB_ShowLowerLeg", "CB_ShowFoot"})
    any = any || Checked(Obj(kDisplayWin, (std::string("GB_SAEDetailsDefaults.") + box).c_str()));
  // The note that the template is hidden is added only when all four part boxes are off. One
  // visible part is enough to keep the plain title.
  if (!any) {
    const char* hidden = KV_GetStringFromISA("TX_KV_SAEIsHidden");
    title += "  ";
    title += hidden ? hidden : "";
  }
  if (title.size() > 256) title.resize(256);
  if (DM_ID w = Obj(kTemplWin, "")) BdmSetString(w, DMA_title, 0, title.c_str());
  const char* design = KV_GetStringFromISA("TX_KV_SAEDesignParameter");
  if (DM_ID w = Obj(kDesignWin, "")) BdmSetString(w, DMA_title, 0, design ? design : "");
}

}  // namespace sae

using namespace sae;

namespace {

// A missing box and an unreadable number both give false, and *value is then unchanged.
bool ReadAngle(const char* group, double* value) {
  DM_ID box = Obj(kTemplWin, group);
  double v = 0;
  if (!box || !ParseNumber(GetText(DM_PathToID(box, "ET_InputValue")), &v)) return false;
  *value = v;
  return true;
}

void SaveButton(bool on) { Sensitive(Obj(kTemplWin, "PB_Save"), on); }

void UpdateDerived() {
  State& g = G();
  RatioListCheck(0, 0);
  // The existing curves are deleted before part 1000 is updated. The switch and the check box are
  // both consulted, and either one is enough.
  if (g.sw.allCurves || Checked(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All"))) {
    DeleteFamily(kFamilyCurves);
    KV_SAETemplUpdateParts(1000);
  }
  KV_SAETemplUpdateParts(2000);
  KV_SAETemplUpdateParts(4000);
  KV_SAETemplUpdateParts(3000);
  KV_SAETemplWorkspaceUpdate();
}

// Create, steps 2 to 7.
int CreateSteps(bool fromDesign) {
  // Returns 1 when the user cancels at a name conflict, the error number when loading fails, and
  // otherwise 0.
  State& g = G();
  RegisterClearAll();
  // Conflicts are asked about only while no template is marked as loaded; after that the ten names
  // belong to the template itself.
  if (!g.placed.loaded) {
    if (!ResolveConflicts()) {
      MenuState(false);
      return 1;
    }
  }
  MenuState(true);
  if (int rc = EnsureLoaded()) return Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, rc);
  // Type 0 reads no input field. It moves the geometry, which may have just been loaded in the
  // default pose, to the values held in templ.
  KV_SAETemplModified(0);
  ComputeHeel();
  EnableControls(true);
  Sensitive(Obj(kDesignWin, "PB_CopyTemplate"), true);
  int rc = 0;
  if (fromDesign) KV_SAETemplCopy(2);
  for (int part = 1; part <= 4; ++part) KV_SAETemplDisplayParts(part);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  return rc;
}

// Set while KV_SAETemplCopy(2) runs CreateSteps, which itself calls KV_SAETemplCopy(2). The inner
// call then skips the question and goes straight to copying, so the two functions do not keep
// calling each other.
bool g_copyCreating = false;

}  // namespace

extern "C" {

int KV_SAETemplSetHPoint(const double* point) {
  if (!point) return 3;
  G().templ.hpoint = {point[0], point[1], point[2]};
  return KV_SAETemplModified(9);
}

int KV_SAETemplSetHeelPoint(const double* point) {
  if (!point) return 3;
  SAETemplData& t = G().templ;
  // The y of the given point is ignored in favour of the H-point's, and type 5 then derives hip
  // and knee from the new heel.
  t.heel = {point[0], t.hpoint.y, point[2]};
  ShowHeel();
  return KV_SAETemplModified(5);
}

// Every edit of the template passes through here. The type tells what changed: 1 to 4 an angle
// field, 5 the heel, 6 the heel distance, 7 and 8 the input mode, 9 the H-point. Other types, such
// as 0, just apply templ. The order is fixed: load, update templ, move the geometry, then refresh
// the derived curves.
int KV_SAETemplModified(int type) {
  State& g = G();
  SAETemplData& t = g.templ;
  if (int rc = EnsureLoaded()) return Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, rc);
  t3DPoint h{};
  if (GetTemplPoint("HPOINT", &h) != 0) {
    MessageText(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 23, "GetPointLocation");
    return 55;
  }
  // The H-point is taken from the store, so the translation in MoveGeometry starts from where the
  // geometry really stands.
  g.placed.hpoint = h;
  int result = 0;
  switch (type) {
    case 1: {
      double v = 0;
      if (!ReadAngle("GB_Always.GB_TorsoAngle", &v)) {
        SaveButton(false);
        return 1;
      }
      // The hip angle changes by as much as the torso so that the leg stays where it is. Torso 25
      // to 30 takes the hip from 96.8 to 101.8; MoveGeometry corrects placed.hip by the same 5
      // degrees and finds no leg rotation to make.
      t.hip = v + t.hip - g.placed.torso;
      t.torso = v;
      ShowAngleGroup("GB_Direct.GB_HipAngle", t.hip, true);
      break;
    }
    case 2: {
      double v = 0;
      if (!ReadAngle("GB_Always.GB_FootAngle", &v)) {
        SaveButton(false);
        return 1;
      }
      t.foot = v;
      if (t.indirect) {
        t3DPoint heel{};
        result = GetTemplPoint("HEEL", &heel);
        if (result == 0) t.heel = heel;
        ShowHeel();
      }
      ComputeHeel();
      break;
    }
    case 3:
    case 4: {
      double v = 0;
      if (!ReadAngle(type == 3 ? "GB_Direct.GB_KneeAngle" : "GB_Direct.GB_HipAngle", &v)) {
        SaveButton(false);
        return 1;
      }
      (type == 3 ? t.knee : t.hip) = v;
      ComputeHeel();
      break;
    }
    case 6: {
      double d = 0;
      if (!ParseNumber(GetText(Obj(kTemplWin, "GB_Indirect.ET_DistSgRP_Heel")), &d)) {
        Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 43);
        break;
      }
      // Reverse of the formula in ShowHeel: with the H-point at x 500 and a distance of 300, the
      // heel goes to 200. Case 5 then finds the angles for it.
      t.heel.x = t.hpoint.x - d;
      ShowHeel();
    }
      // fall through
    case 5: {
      double hip = 0, knee = 0;
      if (AnglesFromHeel(&hip, &knee) == 0) {
        t.hip = hip;
        t.knee = knee;
      } else {
        SaveButton(false);
        Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 365);
        // When no angles fit the heel, it is put back to the position that the stored angles give,
        // so the heel fields match the template again.
        ComputeHeel();
      }
      break;
    }
    case 7:
      t.indirect = 0;
      KV_PointSelectCancel(Obj(kTemplWin, "GB_Indirect.GB_HeelPoint"));
      Sensitive(Obj(kTemplWin, "GB_Always.GB_HPoint"), true);
      Sensitive(Obj(kTemplWin, "GB_Always.GB_FootAngle"), true);
      break;
    case 8:
      t.indirect = 1;
      Sensitive(Obj(kTemplWin, "GB_Always.GB_FootAngle"), false);
      KV_PointSelectCancel(Obj(kTemplWin, "GB_Always.GB_HPoint"));
      Sensitive(Obj(kTemplWin, "GB_Always.GB_HPoint"), false);
      // Indirect input starts from the heel that the present angles produce, so switching the mode
      // does not by itself ask for a different pose.
      ComputeHeel();
      break;
    case 9:
      ComputeHeel();
      break;
    default:
      break;
  }
  if (result == 0) {
    SaveButton(true);
  } else {
    SaveButton(false);
    if (result != 1) {
      MessageText(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 23, "GetAngles");
      return result;
    }
  }
  if (t.indirect) {
    // The recomputed hip and knee replace the stored ones where they differ
    // by more than 0.05 degrees; a failure keeps the stored angles.
    double hip = 0, knee = 0;
    if (AnglesFromHeel(&hip, &knee) == 0) {
      if (std::fabs(t.hip - hip) > 0.05) t.hip = hip;
      if (std::fabs(t.knee - knee) > 0.05) t.knee = knee;
    }
  }
  ShowAngleGroup("GB_Direct.GB_KneeAngle", t.knee, true);
  ShowAngleGroup("GB_Direct.GB_HipAngle", t.hip, true);
  if (int rc = MoveGeometry()) return rc;
  // Case 1 measures the torso change from placed.torso, so it must hold the angle last accepted
  // even when the difference was too small for a rotation.
  g.placed.torso = t.torso;
  g.placed.hpoint = t.hpoint;
  // h30 is the height of the H-point above the heel: z 300 and 34 give 266. It is kept when the
  // two points coincide in x and z.
  if (t.heel.x != t.hpoint.x || t.heel.z != t.hpoint.z) t.h30 = t.hpoint.z - t.heel.z;
  UpdateDerived();
  return result;
}

int KV_SAETemplCreate(void) {
  State& g = G();
  bool fromDesign = false;
  DM_ID design = Obj(kDesignWin, "");
  // The question whether to start from the design is asked only when its window is visible and its
  // data are marked valid. Otherwise the template is created from the values in templ.
  if (design && BdmGetBoolean(design, DMA_visible, 0) && g.design.valid) {
    unsigned pressed = 0;
    KV_ExtMessageModule(kTemplWin, kModule, KV_SEV_QUERY, "TX_Yes", "TX_No", nullptr, nullptr,
                        nullptr, nullptr, 64, 1, &pressed, nullptr, MSG_PAR_END);
    fromDesign = pressed == 1;
  }
  return CreateSteps(fromDesign);
}

// Case 1 copies template to design, case 2 design to template, case 3 resets and deletes the
// template, and case 4 loads it afresh. An unknown value returns without updating the workspaces.
void KV_SAETemplCopy(int what) {
  State& g = G();
  SAETemplData& t = g.templ;
  SAEDesignData& d = g.design;
  switch (what) {
    case 1: {
      t3DPoint knee{}, ankle{}, heel{}, ball{};
      // Starts from placed.hpoint, the position of the geometry itself, and combines it with the
      // angles in templ.
      SAE_CalcLocationsFromAngles(Rad(t.torso), Rad(t.hip), Rad(t.knee), Rad(t.foot), 0,
                                  g.placed.hpoint.x, g.placed.hpoint.y, g.placed.hpoint.z, kThigh,
                                  kLowerLeg, &knee, &ankle, &heel, &ball);
      d.sgrp = g.placed.hpoint;
      d.ahp = heel;
      d.bof = ball;
      d.h30 = d.sgrp.z - d.ahp.z;
      d.l40 = t.torso;
      SetText(Obj(kDesignWin, "GB_SAEExtent.ET_H30"), Fixed(d.h30, 1));
      SetText(Obj(kDesignWin, "GB_SAEExtent.ET_L40"), Fixed(d.l40, 1));
      ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_SGRP"), d.sgrp);
      ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_AHP"), d.ahp);
      ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_BOF"), d.bof);
      KV_SAETemplDesignModified(99);
      RatioListCheck(0, 0);
      for (const char* box : {"GB_SAEExtent.GB_SGRP", "GB_SAEExtent.GB_AHP", "GB_SAEExtent.GB_BOF"})
        KV_PointSelectCancel(Obj(kDesignWin, box));
      break;
    }
    case 2: {
      if (!g.placed.loaded && !g_copyCreating) {
        int answer = 0;
        Message(kTemplWin, KV_SEV_QUERY, KV_MB_YESNO, 63, &answer);
        if (answer != 36) return;
        g_copyCreating = true;
        // CreateSteps performs the copy itself, so there is nothing left to do here after it.
        CreateSteps(true);
        g_copyCreating = false;
        return;
      }
      double hip = 0, knee = 0;
      // Only the heel's offset from the SgRP matters, so the H-point is passed as the origin. The
      // constant is 87 degrees in radians and must agree with the t.foot set below. templ is
      // written only after the solver succeeded, so a failure leaves the template as it was.
      if (SAE_CalcAnglesFromLocations(0, 0, 0, d.ahp.x - d.sgrp.x, d.ahp.y - d.sgrp.y,
                                      d.ahp.z - d.sgrp.z, Rad(d.l40), 1.5184364492350666, kThigh,
                                      kLowerLeg, kHeelDistance, kFootOffset, &hip, &knee) != 0)
        return;
      t.hpoint = d.sgrp;
      t.heel = d.ahp;
      t.heel.y = t.hpoint.y;
      t.torso = d.l40;
      t.foot = 87;
      t.hip = Deg(hip);
      t.knee = Deg(knee);
      ShowPoint(Obj(kTemplWin, "GB_Always.GB_HPoint"), t.hpoint);
      ShowHeel();
      ShowAngles(true);
      KV_SAETemplModified(0);
      // KV_SAETemplModified has just derived h30 from the points; the design's own value replaces
      // it here, so this line must come after that call.
      t.h30 = d.h30;
      g.placed.torso = d.l40;
      g.placed.hpoint = d.sgrp;
      for (int part : {1000, 2000, 3000, 4000}) KV_SAETemplDisplayParts(part);
      RatioListCheck(1, 0);
      break;
    }
    case 3: {
      SetInputMode(true);
      t.indirect = 0;
      t.torso = kDefaultAngles[0];
      t.hip = kDefaultAngles[1];
      t.knee = kDefaultAngles[2];
      t.foot = kDefaultAngles[3];
      t.hpoint = {0, 0, 0};
      if (TemplateExists()) {
        bool complete = true;
        // MoveGeometry works through the ids in the table, so it is called only when each name
        // still belongs to the object recorded for it.
        for (const TemplObject& o : g.objects) complete = complete && LookUp(o.name) == o.id;
        if (complete) MoveGeometry();
      }
      g.placed.torso = t.torso;
      g.placed.hip = t.hip;
      g.placed.knee = t.knee;
      g.placed.foot = t.foot;
      g.placed.hpoint = {0, 0, 0};
      KV_SAETemplDisplayParts(-1000);
      KV_SAETemplDisplayParts(-2000);
      DeleteTemplate();
      EnableControls(false);
      Sensitive(Obj(kDisplayWin, "GB_SAEDetailsDefaults"), false);
      MenuState(false);
      RefreshTitles();
      Sensitive(Obj(kDesignWin, "PB_CopyTemplate"), false);
      break;
    }
    case 4:
      for (int part : {-1000, -2000, -3000, -4000}) KV_SAETemplDisplayParts(part);
      DeleteTemplate();
      // The deleted template is loaded again in its default pose at the origin, and the call after
      // it turns the parts to the angles still held in templ.
      EnsureLoaded();
      KV_SAETemplModified(0);
      EnableControls(true);
      RatioListCheck(0, 0);
      Sensitive(Obj(kDesignWin, "PB_CopyTemplate"), true);
      MenuState(true);
      break;
    default:
      return;
  }
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
}

// Codes 1 to 4 show or hide a body part according to its check box, and -1 to -4 hide it
// regardless. The positive thousands draw a contour family if it is switched on, and the negative
// ones delete it. Whatever the code, the titles are refreshed, since their text depends on the
// boxes.
int KV_SAETemplDisplayParts(int which) {
  static const char* const kGroups[4] = {"TORSO", "LEG", "LOWERLEG", "FOOT"};
  static const char* const kBoxes[4] = {"CB_ShowTorso", "CB_ShowLeg", "CB_ShowLowerLeg",
                                        "CB_ShowFoot"};
  State& g = G();
  int rc = 0;
  if (which == 0) {
    Colour(1);
    ResetSwitches();
  } else if (which >= 1 && which <= 4) {
    ShowPart(kGroups[which - 1],
             Checked(Obj(kDisplayWin,
                         (std::string("GB_SAEDetailsDefaults.") + kBoxes[which - 1]).c_str())));
  } else if (which <= -1 && which >= -4) {
    ShowPart(kGroups[-which - 1], false);
  } else if (which == 1000) {
    if (g.sw.allCurves || Checked(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All")))
      rc = KV_SAETemplUpdateParts(1000);
  } else if (which == 2000) {
    if (g.sw.atr || Checked(Obj(kDisplayWin, "GB_SAE_ATRCurves.CB_ATR"))) rc = DrawToolCurve();
  } else if (which == 3000) {
    if (Checked(Obj(kJ941Win, "CB_ShowHeadroom"))) rc = DrawHeadroomContours(0);
  } else if (which == 4000) {
    if (Checked(Obj(kJ941Win, "CB_ShowEyeEllipse"))) rc = DrawEyeContours(0);
  } else if (which == -1000 || which == -2000 || which == -3000 || which == -4000) {
    DeleteFamily(which == -1000   ? kFamilyCurves
                 : which == -2000 ? kFamilyTool
                 : which == -3000 ? kFamilyHead
                                  : kFamilyEye);
    RatioListCheck(0, 0);
  } else if (which == 9999) {
    RefreshTitles();
    ShowPart("TORSO", false);
  }
  RefreshTitles();
  return rc;
}

int KV_SAETemplWorkspaceUpdate(void) {
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  return 0;
}

}  // extern "C"

namespace {

// One object of the template geometry in the store (no display object).
unsigned long MakeObject(long type, const char* name, unsigned long group) {
  // Returns 0 on failure. SetPoint and SetLine treat an id of 0 as an error, so the calls can be
  // nested without a check in between.
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  const long rc =
      KGS_CreateGeoObjectEntry(type, name, 0, group, 0, &changed, &local, &global, &unique);
  StrFreeF2(&unique, nullptr, 0);
  return rc == 0 ? global : 0;
}

bool SetPoint(unsigned long id, const t3DPoint& p) {
  kvs_geometry_object r{};
  r.type = GT_POINT;
  r.data.point = p;
  return id && KGS_SetData(id, &r) == 0;
}

bool SetLine(unsigned long id, std::vector<t3DPoint> points) {
  kvs_geometry_object r{};
  r.type = GT_POLYLINE;
  r.data.polyline.numOfPoints = static_cast<int>(points.size());
  // The record only borrows the vector's storage, which ends with this function.
  r.data.polyline.points = points.data();
  return id && KGS_SetData(id, &r) == 0;
}

}  // namespace

extern "C" {

// Builds the template in the store, in the default angles with the H-point at the origin, saves it
// to the path and removes it again. Returns 3 for a null path, 1 for a taken name or a failed
// step, and 0 on success.
int KV_SAETemplWriteGeometry(const char* path, double torsoLength) {
  if (!path) return 3;
  const double* a = kDefaultAngles;
  const t3DPoint h{0, 0, 0};
  t3DPoint knee{}, ankle{}, heel{}, ball{};
  SAE_CalcLocationsFromAngles(Rad(a[0]), Rad(a[1]), Rad(a[2]), Rad(a[3]), 0, 0, 0, 0, kThigh,
                              kLowerLeg, &knee, &ankle, &heel, &ball);
  // The torso leans from the vertical by its angle. At 25 degrees a length of 100 puts the
  // shoulder at about x 42.3 and z 90.6.
  const t3DPoint shoulder{torsoLength * std::sin(Rad(a[0])), 0, torsoLength * std::cos(Rad(a[0]))};
  // Members come before the group that holds them, so the deletion at the end works from the
  // inside out. An object added to the geometry must be listed here too, or it stays in the store.
  static const char* const kMade[] = {"SAETEMPL_FOOTLINE",
                                      "HEEL",
                                      "BALLOFFOOT",
                                      "FOOT",
                                      "SAETEMPL_LOWERLEGLINE",
                                      "ANKLE",
                                      "LOWERLEG",
                                      "SAETEMPL_THIGHLINE",
                                      "KNEE",
                                      "LEG",
                                      "SAETEMPL_TORSOLINE",
                                      "TORSO",
                                      "HPOINT",
                                      "SAETEMPL"};
  // Checked before anything is created, because the deletion at the end goes by name and would
  // otherwise take the user's own objects.
  for (const char* name : kMade)
    if (LookUp(name)) return 1;  // the names are taken
  // The nesting is what makes the rotations work: FOOT lies in LOWERLEG and LOWERLEG in LEG, so
  // each turn carries the parts below it. HPOINT hangs directly under the root, so turning a group
  // does not move it.
  const unsigned long root = MakeObject(GT_GROUP, "SAETEMPL", 0);
  const unsigned long torso = MakeObject(GT_GROUP, "TORSO", root);
  const unsigned long leg = MakeObject(GT_GROUP, "LEG", root);
  const unsigned long lower = MakeObject(GT_GROUP, "LOWERLEG", leg);
  const unsigned long foot = MakeObject(GT_GROUP, "FOOT", lower);
  bool ok = root && torso && leg && lower && foot;
  // Each step runs only if the earlier ones succeeded, so after a failure no further objects are
  // created.
  ok = ok && SetPoint(MakeObject(GT_POINT, "HPOINT", root), h);
  ok = ok && SetLine(MakeObject(GT_POLYLINE, "SAETEMPL_TORSOLINE", torso), {h, shoulder});
  ok = ok && SetLine(MakeObject(GT_POLYLINE, "SAETEMPL_THIGHLINE", leg), {h, knee});
  ok = ok && SetPoint(MakeObject(GT_POINT, "KNEE", leg), knee);
  ok = ok && SetLine(MakeObject(GT_POLYLINE, "SAETEMPL_LOWERLEGLINE", lower), {knee, ankle});
  ok = ok && SetPoint(MakeObject(GT_POINT, "ANKLE", lower), ankle);
  ok =
      ok && SetLine(MakeObject(GT_POLYLINE, "SAETEMPL_FOOTLINE", foot), {ankle, heel, ball, ankle});
  ok = ok && SetPoint(MakeObject(GT_POINT, "HEEL", foot), heel);
  ok = ok && SetPoint(MakeObject(GT_POINT, "BALLOFFOOT", foot), ball);
  if (ok) {
    long ids[1] = {static_cast<long>(root)};
    tIDList list{1, ids};
    ok = KGS_SaveObjectsToFile(path, &list, -1, -1) == 0;
  }
  // Runs after success and failure alike, so the working objects do not remain in the store.
  for (const char* name : kMade) KGS_DeleteByName(name);
  return ok ? 0 : 1;
}

}  // extern "C"

namespace {
// Clearing the environment takes the SAE template first, while its objects
// are still there.
void CopyBeforeClear() { KV_SAETemplCopy(3); }
struct InstallDeleteGeoHook {
  // The constructor of the global object below registers the hook during static initialisation.
  // The other hooks in the structure stay zero.
  InstallDeleteGeoHook() {
    KV_DeleteGeoHooks hooks{};
    hooks.beforeClearEnvironment = CopyBeforeClear;
    KV_DeleteGeoSetHooks(&hooks);
  }
} g_installDeleteGeoHook;
}  // namespace
