// The seat geometry of the seat definition window: the protection of the
// seat groups, copies of picked geometry into the default groups, the
// middle lines of cushion and back (a plane section of the picked surface
// when it brings no curve, trimmed to its extreme points), the deletion of
// the seat groups, and the seat at its current adjustment for other modules.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/translategeo.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/vehicle/seatdefwindow.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/evalbyid.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "geom/offsets.h"
#include "graphic/bdm.h"
#include "miscgeom/proptools.h"

namespace {

const char* kWindow = "W_KV_SeatDefinition";
const char* kGeometry = "GB_Definition.GB_Geometry.";
// By part: 0 the back, 1 the cushion.
const char* kDefaultGroup[2] = {"SEAT_BACK_DEFAULT_PROTECTED", "SEAT_CUSHION_DEFAULT_PROTECTED"};
// Indexed by part like kDefaultGroup and kPartGroup; the three arrays must keep the same order,
// because one index addresses all of them.
const char* kMiddleLine[2] = {"SEAT_BACK_MIDDLELINE_DEFAULT_PROTECTED",
                              "SEAT_CUSHION_MIDDLELINE_DEFAULT_PROTECTED"};
const char* kPartGroup[2] = {"GB_BackGeometry", "GB_SeatCushionGeometry"};
// The groups KV_SeatDefDeleteGeo removes, in this order. A further seat group has to be entered
// here to be deleted with the seat.
const char* kSeatGroups[6] = {"SEAT_BACK_DEFAULT_PROTECTED", "SEAT_CUSHION_DEFAULT_PROTECTED",
                              "SEAT_KINEMATIC_PROTECTED",    "SEAT_TRAVEL_FIELD_PROTECTED",
                              "SEAT_BACK_PROTECTED",         "SEAT_CUSHION_PROTECTED"};
// The geometry a name selection accepts (polylines, polynomial curves and
// surfaces, B-spline curves and surfaces, curves on surfaces, faces, line
// segments), a pick choosing the picked object's group.
constexpr int kPickMask = 5217280;

DM_ID Obj(const std::string& path) {
  return DM_DialogPathToID(KV_GetDialogID(), 0, (std::string(kWindow) + "." + path).c_str());
}
DM_ID NameSelect(int which) {
  return Obj(std::string(kGeometry) + kPartGroup[which] + ".GB_GeometryNameSelect");
}

// Turns a name into the global id, with 0 standing for a null name, a failed lookup or an unknown
// object. Callers use it as the existence test too. The type is written only when the object is
// found.
unsigned long IdOf(const char* name, long* type = nullptr) {
  unsigned long local = 0, global = 0;
  long t = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &local, &t, &global, &notFound) != 0 || notFound)
    return 0;
  if (type) *type = t;
  return global;
}

// Each type takes the bit given by its distance from GT_POINT: a type 3 above it would set 1 << 3
// = 8.
long CurveMask() {
  return (1L << (GT_BSPLINE_CURVE - GT_POINT)) | (1L << (GT_POLYNOMIAL_CURVE - GT_POINT));
}

// The curves (B-spline or polynomial) the object stands for.
std::vector<unsigned long> Curves(unsigned long id) {
  // A failed query gives an empty list, which callers cannot tell from an object without curves.
  // The id list is freed in both cases, so only the copied ids leave the function.
  std::vector<unsigned long> out;
  tIDList list{0, nullptr};
  if (KGSU_GetObjectsOfGroup(id, CurveMask(), &list) == 0)
    for (long i = 0; i < list.count; ++i) out.push_back(static_cast<unsigned long>(list.ids[i]));
  MemFreeF2(&list.ids, __FILE__, __LINE__);
  return out;
}

void SetState(int which, bool specified) {
  const char* text =
      KV_GetStringFromISA(specified ? "TX_KV_ObjectSpecified" : "TX_KV_ObjectNotSpecified");
  // The plain English words stand in when the message file gives no text.
  if (DM_ID id = Obj(std::string(kGeometry) + kPartGroup[which] + ".ET_State"))
    BdmSetString(id, DMA_content, 0, text ? text : (specified ? "specified" : "not specified"));
}

// One existing default group is enough to enable deletion, so this is called after each step that
// creates or removes one.
void UpdateDeleteButton() {
  const bool any = IdOf(kDefaultGroup[0]) || IdOf(kDefaultGroup[1]);
  if (DM_ID id = Obj(std::string(kGeometry) + "PB_Delete"))
    BdmSetBoolean(id, DMA_sensitive, 0, any);
}

void Redraw() {
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
}

// The user pointer carries the part number itself, not an address; KV_SeatDefGeometryInit packs it
// the same way.
void GeometryNamed(const char* name, void* user) {
  KV_SeatDefGeometryPicked(static_cast<int>(reinterpret_cast<intptr_t>(user)), name);
}

// An emptied name field reaches the selection as "no such object".
void GeometryError(int, void* user) {
  const int which = static_cast<int>(reinterpret_cast<intptr_t>(user));
  const char* name = nullptr;
  // Only an empty field removes the part's geometry. An error with a name still in the field
  // leaves the existing copy alone.
  if (KV_GeometryNameSelectGetGeoName(NameSelect(which), &name) == 0 && (!name || !*name))
    KV_SeatDefGeometryCleared(which);
}

void ClearAll(void*) {
  for (const char* w :
       {"W_KV_SeatDefinition", "W_KV_SeatDefinitionPictogramm", "W_KV_DefSeatInteraction",
        "W_KV_SeatCushionStiffnessOrigin", "W_KV_SeatCushionStiffness", "W_KV_SeatBackStiffness"})
    if (DM_ID id = DM_DialogPathToID(KV_GetDialogID(), 0, w))
      BdmSetBoolean(id, DMA_visible, 0, false);
  KV_SeatDefDelete(0);
}

}  // namespace

// The caller owns the returned set and has to release it with PM_PropertyFree, as
// KV_SeatDefProtect does. Null means that no set could be created.
PM_Property* KV_SeatDefProtectionSet() {
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) != 0) return nullptr;
  for (int key : {1, 2, 3, 4, 12, 10, 11, 12}) PM_PropertyAdd(set, key);
  return set;
}

// Registers the protection either under the name or under the group's id. The object must already
// exist in both cases, otherwise 132 is returned.
int KV_SeatDefProtect(const char* name, bool byName) {
  const unsigned long id = IdOf(name);
  if (!id) return 132;
  PM_Property* set = KV_SeatDefProtectionSet();
  if (!set) return 8;
  const int rc = byName ? PM_ManagerRegisterPropByName(name, set)
                        : PM_ManagerRegisterPropByGroupIndex(id, set);
  PM_PropertyFree(&set);
  return rc;
}

// A group that does not exist counts as deleted and gives 0, so callers need not check first. Both
// kinds of registration are withdrawn because KV_SeatDefProtect may have used either, and this
// happens while the id still belongs to an existing object.
int KV_SeatDefDeleteGroup(const char* name) {
  const unsigned long id = IdOf(name);
  if (!id) return 0;
  PM_ManagerDeregisterPropByGroupIndex(id);
  PM_ManagerDeregisterPropByName(name);
  return KV_UtilDeleteGeoObject(name);
}

// Rebuilds the target group from copies of the source's members. Members without a name, and
// members whose copy fails, are left out without an error, so 0 does not promise a complete copy.
// An unknown source gives 132 and leaves the old target untouched.
int KV_SeatDefCopyGeometry(const char* source, const char* target, long layer,
                           const tFullMaterial* color, bool registerByName, long* group) {
  const unsigned long id = IdOf(source);
  if (!id) return 132;
  tIDList members{0, nullptr};
  if (KGSU_GetObjectsOfGroup(id, KGSU_MASK_ALL_TYPES, &members) != 0) return 23;
  // The names are collected before anything is deleted or created, because KV_CopyGeometry takes
  // names and the id list is released first.
  std::vector<std::string> names;
  for (long i = 0; i < members.count; ++i) {
    char* name = nullptr;
    KGS_GetName(static_cast<unsigned long>(members.ids[i]), &name);
    if (name && *name) names.push_back(name);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  MemFreeF2(&members.ids, __FILE__, __LINE__);
  KV_SeatDefDeleteGroup(target);
  long g = 0;
  if (KV_CreateGeoGroup(target, nullptr, &g) != 0) {
    // If the group cannot be created, an existing one of that name is used; only when there is
    // none does the copy fail.
    g = static_cast<long>(IdOf(target));
    if (!g) return 23;
  }
  // Without a color the pointer stays null, and both the copies and the group are handled without
  // a material.
  ColorMaterial* material = nullptr;
  ColorMaterial full = color ? ColorMaterial(*color, false) : ColorMaterial();
  if (color) material = &full;
  for (const std::string& name : names) {
    char* made = nullptr;
    long copy = 0;
    // The wanted name is the member's with "SD_" in front, as in "SD_PAD" for "PAD". The group
    // gets the name reported back in made, not the one asked for.
    if (KV_CopyGeometry(name.c_str(), ("SD_" + name).c_str(), layer, material, &made, &copy) == 0 &&
        made)
      KV_AddElementToGeoGroup(made, g);
    StrFreeF2(&made, __FILE__, __LINE__);
  }
  KV_SetColorLayer(g, layer, material);
  if (registerByName) KV_SeatDefProtect(target, true);
  if (group) *group = g;
  return 0;
}

// Shortens a B-spline curve to the stretch between its two extreme points, found by sampling.
// Returns 1 for other types, unreadable data or a failed trim; a nonzero update redraws
// afterwards.
int KV_SeatDefTrimMiddleLine(int which, unsigned long curve, int update) {
  long type = 0, layer = 0;
  if (KGS_GetTypeAndLayer(curve, &type, &layer) != 0 || type != GT_BSPLINE_CURVE) return 1;
  kvs_geometry_object r{};
  if (KGS_GetData(GT_BSPLINE_CURVE, curve, &r) != 0) return 1;
  // The parameter limits are copied out before the object's contents are destroyed.
  const double t0 = r.data.bsplineCurve.tmin, t1 = r.data.bsplineCurve.tmax;
  DestroyGeoObjCont(&r);
  // The cushion runs along x, the back along z: keep the points of least and
  // greatest coordinate (a strictly smaller or larger value replaces a kept
  // one, so the first point found wins ties).
  double lo = 0, hi = 0, tLo = t0, tHi = t0;
  bool first = true;
  for (int i = 0; i < 1000; ++i) {
    // The 1000 samples include both ends: i = 0 gives t0 and i = 999 gives t1. With a range of 0
    // to 2, i = 333 gives about 0.667. Rounding could carry the last value just past t1, hence the
    // min in the evaluation.
    const double t = t0 + (i / 999.0) * (t1 - t0);
    t3DPoint p{};
    // A point that cannot be evaluated is skipped. The flag first stays set until one succeeds, so
    // lo and hi never start from their placeholder zeros.
    if (EvalBSplineCurveById(curve, std::min(t, t1), &p) != 0) continue;
    const double v = which == 1 ? p.x : p.z;
    if (first || v < lo) lo = v, tLo = t;
    if (first || v > hi) hi = v, tHi = t;
    first = false;
  }
  if (first) return 1;
  // The curve may run against the axis, so the parameters are sorted. If x falls along a cushion
  // curve from 0 to 1, tLo is 1 and tHi is 0, and the trim still gets 0 and 1.
  if (TrimBSplineCurve(curve, std::min(tLo, tHi), std::min(t1, std::max(tLo, tHi))) != 0) return 1;
  if (update) Redraw();
  return 0;
}

// Makes the middle line of a part without curves: cut the picked object with the shifted mechanism
// plane, store the section, move it back, trim it and add it to the part's default group. That
// group should exist by then, as the curve otherwise stays outside it.
int KV_SeatDefMiddleLine(int which, const SeatDefKinematics& k, const char* picked) {
  if (KV_SeatDefFirstUndefinedPoint(&k)) return 1047;
  const unsigned long source = IdOf(picked);
  if (!source) return 23;
  // The mechanism plane, moved 0.1 along its normal so that it does not meet
  // the picked geometry in a kinematics curve lying in it.
  const t3DVector a{k.s2.x - k.s1.x, k.s2.y - k.s1.y, k.s2.z - k.s1.z};
  const t3DVector b{k.w1.x - k.s1.x, k.w1.y - k.s1.y, k.w1.z - k.s1.z};
  // Cross product of the two directions from s1. For s1 = (0,0,0), s2 = (300,0,0) and w1 =
  // (0,0,200) it is (0,-60000,0), normalized to (0,-1,0).
  t3DVector n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Three points on one line span no plane. Written this way, the test also turns away a length
  // that is not a number.
  if (!(len > 0)) return 23;
  n = {n.x / len, n.y / len, n.z / len};
  // The plane is n·x = d. In the example above d is 0.1, which puts the plane at y = -0.1.
  const double d = n.x * k.s1.x + n.y * k.s1.y + n.z * k.s1.z + 0.1;
  kvs_geometry_object form{};
  form.type = GT_PLANE;
  form.data.plane = CPlane{n.x, n.y, n.z, d};
  ScopedGeoObject plane;
  plane.r.type = GT_PLANE;
  if (rbrenaC(&form, &plane.r) != 0) return 23;
  long planeId = 0, planeLocal = 0;
  if (KV_UtilCreateGeoObjectOnAnyLayer(&plane.r, KV_LAYER_CONSTRUCTION, &planeId, &planeLocal) !=
          0 ||
      planeId <= 0)
    return 23;
  int count = 0;
  kvs_geometry_object* cut = nullptr;
  KGSU_IntersectObjects(static_cast<unsigned long>(planeId), source, &count, &cut);
  // The plane served the section only.
  char* planeName = nullptr;
  // Deletion goes by name, so the name is fetched first. No return lies between the section and
  // this deletion, so a failed section does not leave the plane behind.
  KGS_GetName(static_cast<unsigned long>(planeId), &planeName);
  if (planeName && *planeName) KV_UtilDeleteGeoObject(planeName);
  StrFreeF2(&planeName, __FILE__, __LINE__);
  const int tooMany = which == 1 ? 1037 : 1039;
  int rc = 0;
  // Exactly one B-spline curve is accepted. An empty section gets the same code as several curves;
  // KV_SeatDefGeometryPicked reports either as 1046.
  if (count != 1 || cut[0].type != GT_BSPLINE_CURVE) rc = tooMany;
  long global = 0, local = 0;
  if (rc == 0) {
    rc = KV_UtilCreateGeoObjectWithNameOnAnyLayer(&cut[0], KV_GetDefaultLayer(3), &global, &local,
                                                  kMiddleLine[which], 1);
    // A name already in use is not treated as a failure; the steps below go on with the id the
    // call delivered.
    if (rc == KV_GEO_NAME_TAKEN) rc = 0;
  }
  // The section's curves and their array are released before rc is looked at, so success and
  // failure free them alike.
  for (int i = 0; i < count; ++i) DestroyGeoObjCont(&cut[i]);
  if (cut) MemFreeF2(&cut, __FILE__, __LINE__);
  if (rc != 0) return rc;
  const unsigned long curve = static_cast<unsigned long>(global);
  // Undoes the shift of the plane, so the line lies in the mechanism plane itself: in the example
  // it moves by +0.1 in y, from -0.1 to 0.
  if (KV_TranslateObject(curve, -0.1 * n.x, -0.1 * n.y, -0.1 * n.z) != 0) return 23;
  KV_SeatDefTrimMiddleLine(which, curve, 0);
  char* name = nullptr;
  KGS_GetName(curve, &name);
  const long group = static_cast<long>(IdOf(kDefaultGroup[which]));
  if (group && name) KV_AddElementToGeoGroup(name, group);
  StrFreeF2(&name, __FILE__, __LINE__);
  return 0;
}

// Connects both name selections with their callbacks and shows the state of geometry that already
// exists, so default groups present beforehand appear as specified.
int KV_SeatDefGeometryInit() {
  for (int which = 0; which < 2; ++which) {
    KV_GeometryNameSelectInit(NameSelect(which), GeometryNamed, GeometryError,
                              reinterpret_cast<void*>(static_cast<intptr_t>(which)), kPickMask);
    SetState(which, IdOf(kDefaultGroup[which]) != 0);
  }
  UpdateDeleteButton();
  KV_RegisterClearAllCallback(ClearAll, nullptr);
  return 0;
}

extern "C" {

// Takes over a picked object for one part. The number of curves decides: several are refused, none
// leads to a plane section, and exactly one is used through its copy. Any part number other than 1
// means the back.
int KV_SeatDefGeometryPicked(int which, const char* name) {
  which = which == 1 ? 1 : 0;
  const unsigned long id = IdOf(name);
  if (!id) return 23;
  const size_t curves = Curves(id).size();
  // Checked before the copy is made, so a refused pick does not replace the part's default group.
  if (curves > 1) {
    const long code = which == 1 ? 1037 : 1039;
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, code, nullptr, MSG_PAR_END);
    SetState(which, false);
    KV_GeometryNameSelectClearGeoName(NameSelect(which));
    return static_cast<int>(code);
  }
  // Each return below has to switch the wait cursor off again.
  KV_SetGUIWaitCursor(1);
  long group = 0;
  if (const int rc = KV_SeatDefCopyGeometry(name, kDefaultGroup[which], KV_GetDefaultLayer(3),
                                            nullptr, true, &group)) {
    KV_SetGUIWaitCursor(0);
    return rc;
  }
  // The section needs the seat points, which are read from the window at this moment; missing ones
  // come back as 1047.
  if (curves == 0) {
    SeatDefRecords r;
    KV_SeatDefReadWindow(&r, nullptr);
    const int rc = KV_SeatDefMiddleLine(which, r.kinematics, name);
    if (rc != 0) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc == 1047 ? 1047 : 1046, nullptr, MSG_PAR_END);
      // Without a middle line the copy just made is of no use, so the group is removed and state,
      // name field and button follow.
      KV_SeatDefDeleteGroup(kDefaultGroup[which]);
      SetState(which, false);
      KV_GeometryNameSelectClearGeoName(NameSelect(which));
      UpdateDeleteButton();
      KV_SetGUIWaitCursor(0);
      return rc == 1047 ? 1047 : 1046;
    }
  } else {
    // The copy of the one curve is trimmed; the picked curve stays as it is.
    const std::vector<unsigned long> copies = Curves(static_cast<unsigned long>(group));
    if (copies.size() == 1) KV_SeatDefTrimMiddleLine(which, copies[0], 0);
  }
  SetState(which, true);
  // After the back, the selection moves straight on to the cushion, with its buttons made visible
  // first. After the cushion the selection ends.
  if (which == 0) {
    DM_ID next = NameSelect(1);
    for (const char* b : {"PB_Select", "PB_Stop"})
      if (DM_ID id2 = DM_PathToID(next, b)) BdmSetBoolean(id2, DMA_visible, 0, true);
    KV_GeometryNameSelectInitSel(next);
  } else {
    KV_GeometryNameSelectCancel();
  }
  UpdateDeleteButton();
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Counterpart of a pick: removes the part's default group and updates the display. It is harmless
// to call when no group exists.
int KV_SeatDefGeometryCleared(int which) {
  which = which == 1 ? 1 : 0;
  KV_SeatDefDeleteGroup(kDefaultGroup[which]);
  SetState(which, false);
  UpdateDeleteButton();
  return 0;
}

// With ask set, only an explicit No stops the deletion; with 0 there is no question. The views are
// redrawn once, after all groups are gone.
int KV_SeatDefDeleteGeo(int ask) {
  if (ask) {
    int answer = 0;
    KV_MessageModule(kWindow, "SD", KV_SEV_QUERY, KV_MB_YESNO, 263, &answer, MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  for (const char* g : kSeatGroups) KV_SeatDefDeleteGroup(g);
  for (int which = 0; which < 2; ++which) {
    SetState(which, false);
    KV_GeometryNameSelectClearGeoName(NameSelect(which));
  }
  UpdateDeleteButton();
  Redraw();
  return 0;
}

// Collects the seat at its current adjustment. The result is built in a local record and copied
// out at the very end, so on any error code the caller's structure stays unchanged.
int KV_SeatDefGetDefinition(SeatDefData* out) {
  if (!out) return 3;
  SeatDefRecords r;
  if (KV_SeatDefReadWindow(&r, nullptr) != 0) return 888;
  r.travelField.useDesignHPoint = 0;  // not checked here
  int projected = 0;
  const char* label = nullptr;
  // Works on the record in place, and everything below reads the record after this call.
  const int rc = KV_SeatDefValidateRecords(&r, &label, &projected);
  if (projected) KV_MessageModule(kWindow, "SD", KV_SEV_INFO, KV_MB_OK, 110, nullptr, MSG_PAR_END);
  if (rc == 1) KV_MessageModule(kWindow, "SD", KV_SEV_ERROR, KV_MB_OK, 111, nullptr, MSG_PAR_END);
  // Both default groups must exist as well; valid numbers without geometry still give 888.
  if (rc != 0 || !IdOf(kDefaultGroup[0]) || !IdOf(kDefaultGroup[1])) return 888;
  SeatDefData d{};
  const SeatDefKinematics& k = r.kinematics;
  const SeatDefAdjustmentParameters& a = r.parameters;
  if (a.longitudinalMode == 0) {
    d.trackFront = a.frontPoint;
    d.trackRear = a.backPoint;
  } else {
    // The track ends are measured from s1 along the line through s2. For s1 = (100,0,0), s2 =
    // (400,0,0), u is (-1,0,0); a front length of 50 gives x = 150 and a back length of 120 gives
    // x = -20. If s1 and s2 coincide, both ends fall on s1.
    t3DVector u{k.s1.x - k.s2.x, k.s1.y - k.s2.y, k.s1.z - k.s2.z};
    const double len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (len > 0) u = {u.x / len, u.y / len, u.z / len};
    const double f = a.frontTrackLength, b = a.backTrackLength;
    d.trackFront = {k.s1.x - f * u.x, k.s1.y - f * u.y, k.s1.z - f * u.z};
    d.trackRear = {k.s1.x + b * u.x, k.s1.y + b * u.y, k.s1.z + b * u.z};
  }
  // Starts as a copy of the defined points and is handed over to receive the adjusted ones; k
  // keeps the unadjusted positions.
  SeatDefKinematics adjusted = k;
  SeatDefTransform transform;
  KV_SeatDefComputeTransform(&k, &a, &r.current, &transform, &adjusted);
  // The positioned groups and their single middle lines.
  const char* groups[2] = {"SEAT_CUSHION_PROTECTED", "SEAT_BACK_PROTECTED"};
  const int none[2] = {1036, 1038}, many[2] = {1037, 1039};
  int lines[2] = {0, 0}, ids[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const unsigned long g = IdOf(groups[i]);
    const std::vector<unsigned long> c = g ? Curves(g) : std::vector<unsigned long>();
    // Each positioned group must hold exactly one curve, since a single id is passed on as its
    // middle line.
    if (c.empty()) return none[i];
    if (c.size() > 1) return many[i];
    ids[i] = static_cast<int>(g);
    lines[i] = static_cast<int>(c[0]);
  }
  d.cushionGroup = ids[0];
  d.backGroup = ids[1];
  d.cushionMiddleLine = lines[0];
  d.backMiddleLine = lines[1];
  // The order fixes the meaning of each index in d.points, so a change here shifts what readers of
  // the result get.
  const t3DPoint pts[6] = {adjusted.s1, adjusted.s2, adjusted.w1,
                           adjusted.w2, adjusted.k,  adjusted.l};
  for (int i = 0; i < 6; ++i) d.points[i] = pts[i];
  d.cushionAngle = r.current.cushionAngle;
  d.backAngle = r.current.backAngle;
  const t3DPoint& s1 = adjusted.s1;
  const t3DVector e{adjusted.s2.x - s1.x, adjusted.s2.y - s1.y, adjusted.s2.z - s1.z};
  const t3DVector f{adjusted.w1.x - s1.x, adjusted.w1.y - s1.y, adjusted.w1.z - s1.z};
  // The same cross product as for the middle line, but from the adjusted points and without the
  // 0.1 shift. The fourth plane value is n·s1, so points on the plane satisfy n·x = plane[3].
  t3DVector n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
  const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (nl > 0) n = {n.x / nl, n.y / nl, n.z / nl};
  d.plane[0] = n.x;
  d.plane[1] = n.y;
  d.plane[2] = n.z;
  d.plane[3] = n.x * s1.x + n.y * s1.y + n.z * s1.z;
  d.backAngleMin = a.backAngle.minimum;
  d.backAngleMax = a.backAngle.maximum;
  d.cushionAngleMin = a.cushionAngle.minimum;
  d.cushionAngleMax = a.cushionAngle.maximum;
  // In the track length mode the value is counted from the other end: a back length of 120 and a
  // current value of 30 give 90.
  d.longitudinal =
      a.longitudinalMode == 0 ? r.current.longitudinal : a.backTrackLength - r.current.longitudinal;
  const SeatDefAdjustmentRange& h = a.heightUnit == 0 ? a.heightMM : a.heightDegree;
  // A limit that is not set is passed on as 0, which the reader cannot tell from a limit set to 0.
  d.heightMin = h.minimumSet ? h.minimum : 0;
  d.heightMax = h.maximumSet ? h.maximum : 0;
  d.heightAdjustmentKind = k.heightAdjustmentKind;
  d.springModel = r.stiffness.springModel;
  *out = d;
  return 0;
}

}  // extern "C"
