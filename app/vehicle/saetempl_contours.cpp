// The J941 eye ellipses (three sections per eye, centre, mid-eye, pivot and
// eye points) and the J1052 headroom contours as named geometry objects in
// contour families, and the J941/J1052 window's fields.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvpointselect.h"
#include "app/vehicle/saetempl_internal.h"
#include "base/cm_interface.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "misc/tools/sae_tools.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"

namespace sae {

namespace {

// Colour() hands out rows 1 to 13 only and returns null for row 0. The drawing code refers to rows
// by number, so inserting or reordering rows recolours existing contours.
const float kRgb[14][3] = {{0, 0, 0},
                           {0.6f, 0.6f, 0.6f},
                           {0.5f, 0.5f, 1},
                           {0.59f, 0.77f, 0.21f},
                           {0.21f, 0.77f, 0.77f},
                           {0.77f, 0.21f, 0.77f},
                           {1, 1, 0.5f},
                           {0, 0.9f, 0},
                           {0.204f, 0.427f, 0.678f},
                           {0.8f, 0.86f, 0.12f},
                           {0.81f, 0.86f, 0.12f},
                           {0.27f, 0.66f, 0.03f},
                           {0.1f, 0.54f, 0.58f},
                           {0.01f, 0.99f, 0.01f}};

// Colours of the table, and the constant colours 0 and 3 as -1 and -4.
constexpr int kSection = 8, kAxis1 = 9, kAxis2 = 10, kHead = 11, kPivot = 6, kEyePoint = 2,
              kCentre = -1;

// Builds a new property set on each call. CreateContourObject registers it for one object and then
// frees it. A null result leaves the object drawn but unprotected.
PM_Property* ContourProtection() {
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) != 0) return nullptr;
  for (int key : {1, 2, 12, 4, 3, 5, 8}) PM_PropertyAdd(set, key);
  return set;
}

// Snapshot of the window's choices, taken once per drawing so that all objects of that drawing use
// the same class, ratio and side.
struct Options {
  int eyeOption, headOption, travel, ratio, side, transmission, cls;
};

Options ReadOptions(double h30) {
  Options o{};
  o.cls = VehicleClass(h30);
  o.eyeOption = ItemValue(Obj(kJ941Win, "GB_SAEDetailsEye.MT_EyePercentil"), G().sw.eyeItem);
  o.headOption =
      ItemValue(Obj(kJ941Win, "GB_SAEDetailsHeadroom.MT_HeadroomPercentil"), G().sw.headroomItem);
  o.travel = ItemValue(Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel"), G().sw.travelItem);
  o.ratio = ItemValue(Obj(kJ941Win, "GB_Misc.MT_MaleFemaleRatio"), 1);
  // Classes 0 and 1 do not use the male:female ratio. The zero also steers later steps:
  // Reference() leaves the SgRP uncorrected for these classes, and the object names gain a
  // transmission digit.
  if (o.cls == 0 || o.cls == 1) o.ratio = 0;
  const int sideItem = ActiveItem(Obj(kJ941Win, "GB_Misc.MT_LeftRightDrive"));
  // With no active item (0) the side stored in the switches is used. Otherwise item 2 gives -1 and
  // any other item 1, so the side can serve directly as a sign in HeadroomSet.
  o.side = sideItem == 0 ? G().sw.side : (sideItem == 2 ? -1 : 1);
  o.transmission = ItemValue(Obj(kJ941Win, "GB_Misc.MT_TransmissionType"), 1);
  return o;
}

// v := point − origin turned about x, y, z (degrees), translated, + origin.
t3DPoint Transform(const t3DPoint& point, const double* angles, const t3DPoint& translation) {
  // The three turns are applied one after the other to the same vector, so their order matters: x,
  // then y, then z. The translation comes last, which keeps the turns about the local origin and
  // puts that origin at the given centre.
  double m[16];
  double v[3] = {point.x, point.y, point.z};
  MAT_MakeRotx(m, Rad(angles[0]));
  MAT_MulMV(v, m, v);
  MAT_MakeRoty(m, Rad(angles[1]));
  MAT_MulMV(v, m, v);
  MAT_MakeRotz(m, Rad(angles[2]));
  MAT_MulMV(v, m, v);
  return {v[0] + translation.x, v[1] + translation.y, v[2] + translation.z};
}

// The record only borrows the vector's storage. Its pointer and count are therefore cleared before
// DestroyGeoObjCont, which must not release memory that the vector owns.
void Polyline(std::vector<t3DPoint>& points, int family, const std::string& name, int colour) {
  kvs_geometry_object r{};
  r.type = GT_POLYLINE;
  r.data.polyline.numOfPoints = static_cast<int>(points.size());
  r.data.polyline.points = points.data();
  CreateContourObject(&r, family, name, colour);
  r.data.polyline.numOfPoints = 0;
  r.data.polyline.points = nullptr;
  DestroyGeoObjCont(&r);
}

void PointObject(const t3DPoint& p, int family, const std::string& name, int colour) {
  kvs_geometry_object r{};
  r.type = GT_POINT;
  r.data.point = p;
  CreateContourObject(&r, family, name, colour);
  DestroyGeoObjCont(&r);
}

// Draws q quarters of an ellipse in its local xy plane, plus its two axes, as three polylines with
// the name endings E, A and B. The lengths are full axis lengths and are halved here.
void EllipseSection(double length1, double length2, int q, const double* angles,
                    const t3DPoint& centre, int colour, int family, const std::string& base) {
  const double s1 = length1 / 2, s2 = length2 / 2;
  std::vector<t3DPoint> points;
  // Each quarter takes 15 steps of 6 degrees. With q = 4 the loop gives 61 points from 0 to 360
  // degrees, the last closing the ellipse; q = 2 gives 31 points up to 180, and q = 1 gives 16 up
  // to 90.
  for (int k = 0; k <= 15 * q; ++k) {
    const double a = Rad(6.0 * k);
    points.push_back(Transform({std::cos(a) * s1, std::sin(a) * s2, 0}, angles, centre));
  }
  Polyline(points, family, base + "E", colour);
  // The axes reach only as far as the arc needs. A quarter draws both from the centre, a half
  // draws the first axis in full and the second from the centre, and a full ellipse draws both in
  // full.
  std::vector<t3DPoint> first = {Transform({std::fabs(s1), 0, 0}, angles, centre),
                                 Transform({q == 1 ? 0.0 : -std::fabs(s1), 0, 0}, angles, centre)};
  Polyline(first, family, base + "A", kAxis1);
  std::vector<t3DPoint> second = {Transform({0, std::fabs(s2), 0}, angles, centre),
                                  Transform({0, q <= 2 ? 0.0 : -std::fabs(s2), 0}, angles, centre)};
  Polyline(second, family, base + "B", kAxis2);
}

// Packs the parameters into single digits, with offsets that keep the negative values printable.
// For p = 95, r = 0, t = -1, s = 1 and m = 1 the digits are 5, 0, 1, 2 and 1, so the name is
// "SAE_Eye50121". The sign of t thus keeps the names of the two eyes apart.
std::string EyeBase(int p, int r, int t, int s, int m) {
  std::string name = "SAE_Eye" + Digit(p - 90) + Digit(r) + Digit(t + 2) + Digit(s + 1);
  if (r == 0) name += Digit(m);
  return name;
}

// Classes 2 and 3 use an SgRP corrected by H30, L40 and the ratio; the other classes take the
// entered SgRP. Eye and headroom contours both start from this point, so they stay consistent with
// each other.
t3DPoint Reference(const SAEJ941Data& d, int cls, int ratio) {
  if (cls == 2 || cls == 3) {
    t3DPoint ref{};
    SAE_GetCorrectedRefPointForEllipsoides(d.sgrp.x, d.sgrp.y, d.sgrp.z, d.h30, d.l40, ratio, &ref);
    return ref;
  }
  return d.sgrp;
}

// The sign of t selects the eye, and t = 0 gives the mid-eye point. The distance from steering
// wheel to BoFRP enters as an absolute value, so it does not matter which of the two has the
// larger x.
t3DPoint EyeCentre(const SAEJ941Data& d, const Options& o, int t) {
  const t3DPoint ref = Reference(d, o.cls, o.ratio);
  t3DPoint c{};
  SAE_GetEyeEllipseCenterPoint(d.h30, d.l40, d.ahp.z, d.bofrp.x, ref.y,
                               std::fabs(d.swc.x - d.bofrp.x), ref.x, ref.z, t, o.transmission,
                               o.ratio, &c);
  return c;
}

// Creates ten objects for one eye: the centre point and three full sections of three polylines
// each. The axis lengths depend on the size of t only, so both eyes get equal ellipsoids and
// differ in their centres.
void EyeEllipsoid(int p, int t, const Options& o) {
  const SAEJ941Data& d = G().j941;
  const std::string base = EyeBase(p, o.ratio, t, o.side, o.transmission);
  const t3DPoint c = EyeCentre(d, o, t);
  double X = 0, Y = 0, Z = 0;
  SAE_GetEyeEllipseAxisLength(o.cls, std::abs(t), p, &X, &Y, &Z);
  double a[3] = {0, 0, 0};
  SAE_GetEyeEllipseOrientAxis(o.ratio, o.side, &a[0], &a[1], &a[2]);
  PointObject(c, kFamilyEye, base + "CP", kCentre);
  EllipseSection(X, Y, 4, a, c, kSection, kFamilyEye, base + "1");
  // The additional 90 degrees about y turn the local x axis into the vertical direction, which is
  // why Z is passed as the first length here.
  const double a2[3] = {a[0], a[1] + 90, a[2]};
  EllipseSection(Z, Y, 4, a2, c, kSection, kFamilyEye, base + "2");
  // Turning by 90 degrees about x and then about y brings local x to the vertical and local y to
  // the length direction. The lengths must therefore be passed as Z, X; swapping them would
  // distort the section.
  const double a3[3] = {a[0] + 90, a[1] + 90, a[2]};
  EllipseSection(Z, X, 4, a3, c, kSection, kFamilyEye, base + "3");
}

// The percentile goes into the name but not into the centre, so the mid-eye points of the 95 and
// 99 percentiles coincide under two names.
void MidEye(int p, int t, const Options& o) {
  const std::string name = EyeBase(p, o.ratio, t, o.side, o.transmission) + "MidEye";
  PointObject(EyeCentre(G().j941, o, 0), kFamilyEye, name, kCentre);
}

// The four pivots are derived from the mid-eye centre, not from the ellipse of one eye; the sign
// of t distinguishes the two calls that DrawEyeContours makes.
void PivotAndEyePoints(int p, int t, const Options& o) {
  const t3DPoint c = EyeCentre(G().j941, o, 0);
  t3DPoint pivot[4];
  SAE_GetPivotPoints(c.x, c.y, c.z, t, o.side, &pivot[0], &pivot[1], &pivot[2], &pivot[3]);
  const std::string base = EyeBase(p, o.ratio, t, o.side, o.transmission);
  const bool showPivot = Checked(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowPivotPoints")),
             showEye = Checked(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowEyePoints"));
  for (int i = 0; i < 4; ++i) {
    if (showPivot) PointObject(pivot[i], kFamilyEye, base + "Pivot" + Digit(i + 1), kPivot);
    t3DPoint eye{};
    // Each eye point is computed from its pivot even when the pivots are not displayed, so the two
    // check boxes work independently.
    SAE_GetEyePoint(pivot[i].x, pivot[i].y, pivot[i].z, t, &eye);
    if (showEye) PointObject(eye, kFamilyEye, base + "Eye" + Digit(i + 1), kEyePoint);
  }
}

// Draws the headroom contour as two halves, a and b, whose centres lie W apart in y. Six sections
// of three polylines each make 18 objects per percentile.
void HeadroomSet(int p, const Options& o) {
  const SAEJ941Data& d = G().j941;
  std::string base = "SAE_Head" + Digit(p - 90) + Digit(o.ratio);
  if (o.ratio == 0) base += Digit(o.transmission);
  const t3DPoint ref = Reference(d, o.cls, o.ratio);
  t3DPoint c{};
  SAE_GetHeadroomCenterPoint(d.h30, d.l40, d.ahp.z, d.bofrp.x, std::fabs(d.swc.x - d.bofrp.x),
                             ref.x, ref.y, ref.z, o.travel, o.transmission, o.ratio, &c);
  double W = 0, X = 0, Y = 0, Z = 0;
  SAE_GetHeadroomAxisLength(o.travel, p, &W, &X, &Y, &Z);
  double a[3] = {0, 0, 0};
  SAE_GetHeadroomOrientAxis(o.travel, o.cls, &a[0], &a[1], &a[2]);
  // The side decides which half keeps the computed centre. With c.y = 0 and W = 20, side 1 gives
  // y0 = -10, so ca lies at 0 and cb at -20; side -1 gives y0 = 10, so ca lies at 20 and cb at 0.
  const double y0 = c.y - W * o.side / 2;
  const t3DPoint ca{c.x, y0 + W / 2, c.z}, cb{c.x, y0 - W / 2, c.z};
  EllipseSection(X, Y, 2, a, ca, kHead, kFamilyHead, base + "Xa");
  // The negative Y length mirrors the half arc, so this half bulges away from the one drawn around
  // ca.
  EllipseSection(X, -Y, 2, a, cb, kHead, kFamilyHead, base + "Xb");
  const double ya[3] = {a[0], a[1] - 90, a[2]};
  const double yb[3] = {a[0], 270 - a[1], a[2] + 180};
  EllipseSection(Z, Y, 1, ya, ca, kHead, kFamilyHead, base + "Ya");
  EllipseSection(Z, Y, 1, yb, cb, kHead, kFamilyHead, base + "Yb");
  const double za[3] = {a[0] + 90, a[1], a[2]};
  EllipseSection(X, Z, 2, za, ca, kHead, kFamilyHead, base + "Za");
  EllipseSection(X, Z, 2, za, cb, kHead, kFamilyHead, base + "Zb");
}

void SetPointGroups() {
  const SAEJ941Data& d = G().j941;
  ShowPoint(Obj(kJ941Win, "GB_DesignParameters.GB_SgRP"), d.sgrp);
  ShowPoint(Obj(kJ941Win, "GB_DesignParameters.GB_AHP"), d.ahp);
  ShowPoint(Obj(kJ941Win, "GB_DesignParameters.GB_BoFRP"), d.bofrp);
  ShowPoint(Obj(kJ941Win, "GB_DesignParameters.GB_SWC"), d.swc);
}

// Finds the stored point by comparing the group with the window's four point groups. The result
// points into the module state, so writing through it changes the parameters at once. A group
// outside the four gives null, which the callers skip.
t3DPoint* PointOf(DM_ID group) {
  SAEJ941Data& d = G().j941;
  if (group == Obj(kJ941Win, "GB_DesignParameters.GB_SgRP")) return &d.sgrp;
  if (group == Obj(kJ941Win, "GB_DesignParameters.GB_AHP")) return &d.ahp;
  if (group == Obj(kJ941Win, "GB_DesignParameters.GB_BoFRP")) return &d.bofrp;
  if (group == Obj(kJ941Win, "GB_DesignParameters.GB_SWC")) return &d.swc;
  return nullptr;
}

// The user value carries the id of the point group, as StartJ941 registered it. The point must be
// stored before the two updates, because they read it back from the state.
void PointPicked(const double* point, void* user) {
  if (t3DPoint* p = PointOf(static_cast<DM_ID>(reinterpret_cast<std::uintptr_t>(user)))) {
    *p = {point[0], point[1], point[2]};
    KV_SAETemplUpdateParts(3000);
    KV_SAETemplUpdateParts(4000);
  }
}

// The stored point has not been changed at this stage, so showing it again replaces the refused
// entry in the fields.
void PointRefused(int, void* user) {
  const DM_ID group = static_cast<DM_ID>(reinterpret_cast<std::uintptr_t>(user));
  Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 43);
  if (const t3DPoint* p = PointOf(group)) ShowPoint(group, *p);
}

void Redraw() {
  KV_SAETemplUpdateParts(3000);
  KV_SAETemplUpdateParts(4000);
  KV_SAETemplWorkspaceUpdate();
}

}  // namespace

// Creates a material on its first request and keeps it in the module state, so callers share it
// and must not free it. Indices outside 1 to 13 give null, and CreateContourObject then leaves the
// object's colour alone.
ColorMaterial* Colour(int index) {
  State& g = G();
  if (index < 1 || index > 13) return nullptr;
  if (!g.colours[index])
    CM_CreateFromRGB(kRgb[index][0], kRgb[index][1], kRgb[index][2], &g.colours[index]);
  return g.colours[index];
}

// The buffer holds one character and the terminator. A failed conversion gives "*", so two values
// that both fail would lead to the same object name.
std::string Digit(long value) {
  char text[2];
  if (StrFromInt(text, 2, value) != 0) return "*";
  return text;
}

// The result is used as an index into text tables of four entries, in the order no class A, class
// A, class B, no class B. It must therefore stay within 0 to 3.
int VehicleClass(double h30) {
  int cls = 0;
  SAE_GetVehicleClass(h30, &cls);
  return cls;
}

// Removes the objects listed for a family and empties the list, including entries whose object no
// longer exists.
void DeleteFamily(int family) {
  for (unsigned long id : G().families[family]) {
    char* name = nullptr;
    if (KGS_GetName(id, &name) == 0 && name) {
      unsigned long local = 0, global = 0;
      long type = 0, notFound = 1;
      // The stored id counts only if its name still leads back to the same global id. This
      // prevents deleting a different object that has meanwhile taken the name.
      if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) == 0 && !notFound &&
          global == id) {
        // The protection registered by CreateContourObject is lifted first, so that it cannot
        // stand in the way of the deletion.
        PM_ManagerDeregisterPropByIndex(id);
        KV_UtilDeleteGeoObject(name);
      }
    }
    StrFreeF2(&name, nullptr, 0);
  }
  G().families[family].clear();
}

// Creates, colours, lists and protects one object. A name already taken is accepted as long as a
// global id comes back; success without an id is reported as 54. Colouring is optional: if a
// display lookup fails, the object stays and the result is still 0.
int CreateContourObject(kvs_geometry_object* record, int family, const std::string& name,
                        int colour) {
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObjectWithName(record, KV_LAYER_KIND_ENVIRONMENT, &global, &local,
                                                name.c_str(), 0);
  if ((rc != 0 && rc != KV_GEO_NAME_TAKEN) || global <= 0) return rc ? rc : 54;
  // Positive numbers are rows of the colour table. Negative ones map to the constant colours by
  // -colour - 1, so -1 gives 0 and -4 gives 3.
  const ColorMaterial* material =
      colour > 0 ? Colour(colour) : CM_GetConstColor(static_cast<tColorEnum>(-colour - 1));
  int env = 0, graph = 0;
  if (material && KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 &&
      KV_GraphAdminGetEnvObjGraphID(env, record->type, static_cast<int>(local), &graph) == 0)
    if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph))
      KDS_EnvironObj_SetColorMaterial(o, material);
  // Family 0 means neither listed nor protected. The design points use it and are deleted by name
  // instead.
  if (family != 0) {
    std::vector<unsigned long>& list = G().families[family];
    // Only listed objects can be found by DeleteFamily, so the capacity has to cover the largest
    // drawing. For the eyes that is 58 objects: 21 for each of two percentiles, plus 16 pivot and
    // eye points.
    if (list.size() < static_cast<std::size_t>(kFamilyCapacity)) {
      list.push_back(static_cast<unsigned long>(global));
      if (PM_Property* set = ContourProtection()) {
        PM_ManagerRegisterPropByIndex(static_cast<unsigned long>(global), set);
        PM_PropertyFree(&set);
      }
    }
  }
  return 0;
}

int DrawEyeContours(int which) {
  if (which < 0) {
    DeleteFamily(kFamilyEye);
    return 0;
  }
  const Options o = ReadOptions(G().j941.h30);
  DM_ID details = Obj(kJ941Win, "GB_SAEDetailsEye");
  // Nothing is drawn for these choices, and the old contours are not deleted on this path.
  // KV_SAETemplUpdateParts(4000) has already deleted them before it calls here.
  if (o.travel == 3 || o.cls == 0 || o.cls == 3) {
    Sensitive(details, false);
    return 0;
  }
  DeleteFamily(kFamilyEye);
  int last = 95;
  auto both = [&](int p) {
    EyeEllipsoid(p, o.travel, o);
    MidEye(p, o.travel, o);
    EyeEllipsoid(p, -o.travel, o);
    last = p;
  };
  // The option works like two bits: 1 draws the 95 percentile, 2 the 99 percentile and 3 both. The
  // variable last keeps the percentile drawn last, so with option 3 the pivot and eye points are
  // named after 99.
  if (o.eyeOption == 1 || o.eyeOption == 3) both(95);
  if (o.eyeOption == 2 || o.eyeOption == 3) both(99);
  if (o.cls == 1) {
    PivotAndEyePoints(last, o.travel, o);
    PivotAndEyePoints(last, -o.travel, o);
  }
  Sensitive(details, true);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  return 0;
}

// Deletes first, so a negative argument or a class without headroom contours leaves none behind.
int DrawHeadroomContours(int which) {
  DeleteFamily(kFamilyHead);
  if (which < 0) return 0;
  const Options o = ReadOptions(G().j941.h30);
  if (o.cls == 1 || o.cls == 2) {
    HeadroomSet(o.headOption == 2 ? 99 : 95, o);
    if (o.headOption == 3) HeadroomSet(99, o);
  }
  // Hands the ratio to the display window's list. If that changes the list, RatioListCheck redraws
  // and comes back through this function; its busy flag ends the recursion there.
  RatioListCheck(1, o.ratio);
  return 0;
}

// Adapts the J941/J1052 window to the class of the given H30. Class A takes BoFRP and steering
// wheel centre as input and locks L40; the other classes do the reverse.
void ConfigureForClass(double h30) {
  const int cls = VehicleClass(h30);
  static const char* const kTexts[4] = {"TX_KV_SAEVehicleNoClassA", "TX_KV_SAEVehicleClassA",
                                        "TX_KV_SAEVehicleClassB", "TX_KV_SAEVehicleNoClassB"};
  if (DM_ID field = Obj(kJ941Win, "GB_DesignParameters.ET_SeatHeightVehicleType")) {
    const char* text = KV_GetStringFromISA(kTexts[cls]);
    SetText(field, text ? text : "");
    BdmSetInteger(field, DMA_userdata, 0, cls);
  }
  const bool a = cls == 1;
  Sensitive(Obj(kJ941Win, "GB_DesignParameters.ET_L40"), !a);
  Sensitive(Obj(kJ941Win, "GB_DesignParameters.GB_BoFRP"), a);
  Sensitive(Obj(kJ941Win, "GB_DesignParameters.GB_SWC"), a);
  const bool shown =
      Checked(Obj(kJ941Win, "CB_ShowEyeEllipse")) || Checked(Obj(kJ941Win, "CB_ShowHeadroom"));
  Sensitive(Obj(kJ941Win, "GB_Misc.MT_TransmissionType"), a && shown);
  if (DM_ID travel = Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel")) {
    const char* text = KV_GetStringFromISA(a ? "TX_KV_SAE_STT_LOE_133" : "TX_KV_SAE_STT_100_133");
    BdmSetStringIdx(travel, DMA_content, 1, 0, text ? text : "");
  }
  if (DM_ID ratio = Obj(kJ941Win, "GB_Misc.MT_MaleFemaleRatio")) {
    // Class A shrinks the ratio list to one item. The other classes restore items 2 to 4 and keep
    // the selection, unless no item was active. The user data of each restored item equals its
    // position, so "75:25" carries 2.
    if (a) {
      BdmSetInteger(ratio, DMA_itemcount, 0, 1);
      BdmSetInteger(ratio, DMA_activeitem, 0, 1);
    } else {
      const int item = ActiveItem(ratio);
      BdmSetInteger(ratio, DMA_itemcount, 0, 4);
      static const char* const kRatios[3] = {"75:25", "90:10", "95: 5"};
      for (int i = 0; i < 3; ++i) {
        BdmSetStringIdx(ratio, DMA_content, static_cast<DM_UInt>(i + 2), 0, kRatios[i]);
        BdmSetInteger(ratio, DMA_userdata, static_cast<DM_UInt>(i + 2), i + 2);
      }
      if (item <= 0) BdmSetInteger(ratio, DMA_activeitem, 0, 1);
    }
  }
  const bool eye = Checked(Obj(kJ941Win, "CB_ShowEyeEllipse"));
  Sensitive(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowPivotPoints"), a && eye);
  Sensitive(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowEyePoints"), a && eye);
}

// Runs once per start and is called from the first KV_SAETemplDesignModified(0). The group id
// passed as user data is what PointPicked and PointRefused need to find their point.
void StartJ941() {
  State& g = G();
  if (g.j941Started) return;
  g.j941Started = true;
  for (const char* path : {"GB_DesignParameters.GB_SgRP", "GB_DesignParameters.GB_AHP",
                           "GB_DesignParameters.GB_BoFRP", "GB_DesignParameters.GB_SWC"})
    if (DM_ID group = Obj(kJ941Win, path))
      KV_PointSelectInit(group, PointPicked, nullptr, PointRefused, nullptr,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(group)), 0);
  SetText(Obj(kJ941Win, "GB_DesignParameters.ET_H30"), Fixed(g.j941.h30, 1));
  SetText(Obj(kJ941Win, "GB_DesignParameters.ET_L40"), Fixed(g.j941.l40, 1));
  ConfigureForClass(g.j941.h30);
  SetPointGroups();
}

}  // namespace sae

using namespace sae;

extern "C" {

// Central redraw entry. Codes 1000, 2000, 3000 and 4000 first delete their family, so a part that
// is switched off simply disappears. A check box or the stored switch is enough to draw parts 2000
// to 4000, while 1000 draws all seven curves without asking. Codes between 1001 and 1999 draw a
// single curve and delete nothing.
int KV_SAETemplUpdateParts(int which) {
  State& g = G();
  if (which == 3000) {
    DeleteFamily(kFamilyHead);
    if (Checked(Obj(kJ941Win, "CB_ShowHeadroom")) || g.sw.headroom) DrawHeadroomContours(0);
  } else if (which == 4000) {
    DeleteFamily(kFamilyEye);
    if (Checked(Obj(kJ941Win, "CB_ShowEyeEllipse")) || g.sw.eye) DrawEyeContours(0);
  } else if (which == 1000) {
    DeleteFamily(kFamilyCurves);
    for (int code : {1025, 1050, 1100, 1500, 1900, 1950, 1975}) DrawHPointCurve(code);
  } else if (which > 1000 && which < 2000) {
    DrawHPointCurve(which);
  } else if (which == 2000) {
    DeleteFamily(kFamilyTool);
    if (Checked(Obj(kDisplayWin, "GB_SAE_ATRCurves.CB_ATR")) || g.sw.atr) DrawToolCurve();
  }
  return 0;
}

// Code 2 takes over H30 and code 5 L40; any other code just redraws. An unreadable number keeps
// the stored value, which is then written back into the field.
int KV_SAEJ941J1052Modified(int what) {
  State& g = G();
  KV_SetGUIWaitCursor(1);
  if (what == 2) {
    DM_ID field = Obj(kJ941Win, "GB_DesignParameters.ET_H30");
    double v = 0;
    if (!ParseNumber(GetText(field), &v)) {
      Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 43);
    } else {
      // Rounding comes before the limit check: 126.96 becomes 127.0 and passes, while 126.94
      // becomes 126.9, shows message 367 and is set to 127. The limits lie 0.001 outside the range
      // so that floating-point error cannot reject 127 or 530 themselves.
      v = std::round(v * 10) / 10;
      if (v < 126.999 || v > 530.001) {
        Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 367);
        v = v < 126.999 ? 127 : 530;
      }
      g.j941.h30 = v;
      ConfigureForClass(v);
    }
    SetText(field, Fixed(g.j941.h30, 1));
  } else if (what == 5) {
    DM_ID field = Obj(kJ941Win, "GB_DesignParameters.ET_L40");
    double v = 0;
    if (!ParseNumber(GetText(field), &v)) {
      Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 43);
    } else {
      if (v < 5 || v > 40) {
        Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 367);
        v = v < 5 ? 5 : 40;
      }
      g.j941.l40 = v;
    }
    SetText(field, Fixed(g.j941.l40, 1));
  }
  Redraw();
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Computes knee, ankle, heel and ball from the template's angles and its placed H-point, then uses
// H-point, heel and ball as SgRP, AHP and BoFRP. The steering wheel centre is left as it was.
int KV_SAEJ941H1052GetFromTemplate(void) {
  State& g = G();
  KV_SetGUIWaitCursor(1);
  const SAETemplData& t = g.templ;
  t3DPoint knee{}, ankle{}, heel{}, ball{};
  SAE_CalcLocationsFromAngles(Rad(t.torso), Rad(t.hip), Rad(t.knee), Rad(t.foot), 0,
                              g.placed.hpoint.x, g.placed.hpoint.y, g.placed.hpoint.z, kThigh,
                              kLowerLeg, &knee, &ankle, &heel, &ball);
  SetText(Obj(kJ941Win, "GB_DesignParameters.ET_H30"), Fixed(g.placed.hpoint.z - heel.z, 1));
  SetText(Obj(kJ941Win, "GB_DesignParameters.ET_L40"), Fixed(t.torso, 1));
  g.j941.h30 = g.placed.hpoint.z - heel.z;
  g.j941.l40 = t.torso;
  KV_SetGUIWaitCursor(0);
  // H30 as a field entry: rounded and limited.
  {
    // Only H30 is rounded and limited; the points keep their exact positions. A height of 279.97
    // is stored as 280.0, so H30 can differ slightly from the z distance between SgRP and AHP.
    double v = std::round(g.j941.h30 * 10) / 10;
    if (v < 126.999 || v > 530.001) {
      Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 367);
      v = v < 126.999 ? 127 : 530;
    }
    g.j941.h30 = v;
    SetText(Obj(kJ941Win, "GB_DesignParameters.ET_H30"), Fixed(v, 1));
  }
  g.j941.sgrp = g.placed.hpoint;
  g.j941.ahp = heel;
  g.j941.bofrp = ball;
  SetPointGroups();
  ConfigureForClass(g.j941.h30);
  // Ends picks still pending for the three points that have just been replaced.
  for (const char* path : {"GB_DesignParameters.GB_SgRP", "GB_DesignParameters.GB_AHP",
                           "GB_DesignParameters.GB_BoFRP"})
    KV_PointSelectCancel(Obj(kJ941Win, path));
  Redraw();
  return 0;
}

}  // extern "C"
