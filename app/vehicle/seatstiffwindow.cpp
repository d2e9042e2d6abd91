// The seat stiffness windows' share of the seat definition: showing a
// measurement, its marker objects in the workspaces, the seat frame and the
// projection of a measured grid onto the seat's geometry, the import of the
// cushion origin table, and the reset of the windows with the models.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvprogress.h"
#include "app/vehicle/korvel_sitzt_param.h"
#include "app/vehicle/seatdefwindow.h"
#include "base/CSVFileReader.h"
#include "base/DownhillSimplexMethod.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/env.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "miscgeom/proptools.h"

namespace {

// By kind: 0 the cushion origin window, 1 the back, 2 the cushion point model.
const char* kWindows[3] = {"W_KV_SeatCushionStiffnessOrigin", "W_KV_SeatBackStiffness",
                           "W_KV_SeatCushionStiffness"};
// Added to a marker's name just before creation, so a label reads S1_SB_MEASURED while the store
// object is called S1_SB_MEASURED_PROTECTED.
const char* kSuffix = "_PROTECTED";
// The markers each kind made (names with the suffix), so that they go again
// whatever the measurement holds by then.
std::vector<std::string> g_markers[3];

// The kind indexes kWindows without a check, so callers must have bounded it to 0..2. The callers
// treat a result of 0 as an absent object.
DM_ID Obj(int kind, const std::string& path) {
  return DM_DialogPathToID(KV_GetDialogID(), 0, (std::string(kWindows[kind]) + "." + path).c_str());
}
DM_ID SeatObj(const std::string& path) {
  return DM_DialogPathToID(KV_GetDialogID(), 0,
                           ("W_KV_SeatDefinition.GB_Definition.GB_SeatStiffness." + path).c_str());
}
// An id of 0 is skipped, so the result of a path lookup can be passed straight in.
void SetText(DM_ID id, const std::string& text) {
  if (id) BdmSetString(id, DMA_content, 0, text.c_str());
}
// An absent object and a null content both read as the empty string, which Number and GetPoint
// reject as not being a number.
std::string Text(DM_ID id) {
  const char* t = id ? BdmGetString(id, DMA_content, 0) : nullptr;
  return t ? t : "";
}
// One decimal is also the precision that survives the edit fields: SetPoint writes 12.34 as 12.3,
// and a later GetPoint reads 12.3 back.
std::string One(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}
std::string Triple(t3DPoint p) {
  char b[128];
  std::snprintf(b, sizeof b, "(%.1lf, %.1lf, %.1lf)", p.x, p.y, p.z);
  return b;
}
const char* Isa(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t ? t : fallback;
}

// A point group's edit texts ET_x, ET_y, ET_z.
void SetPoint(DM_ID group, t3DPoint p, bool defined) {
  const double v[3] = {p.x, p.y, p.z};
  const char* fields[3] = {"ET_x", "ET_y", "ET_z"};
  for (int i = 0; i < 3; ++i)
    if (DM_ID id = group ? DM_PathToID(group, fields[i]) : 0) SetText(id, defined ? One(v[i]) : "");
}
// Succeeds only when each of the three fields holds a number and nothing after it; an empty field
// or "12.5 mm" fails. On failure *p keeps what it had, because it is assigned after the loop.
bool GetPoint(DM_ID group, t3DPoint* p) {
  double v[3];
  const char* fields[3] = {"ET_x", "ET_y", "ET_z"};
  for (int i = 0; i < 3; ++i) {
    const std::string t = Text(group ? DM_PathToID(group, fields[i]) : 0);
    char* end = nullptr;
    v[i] = std::strtod(t.c_str(), &end);
    if (t.empty() || !end || *end) return false;
  }
  *p = {v[0], v[1], v[2]};
  return true;
}

// Gives 0 for a name the store does not find; DeleteMarkers relies on that to pass over markers
// that have gone in the meantime.
unsigned long IdOf(const std::string& name) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
  return notFound ? 0 : global;
}

// A marker: a point in the constant colour 2, labelled with its name unless
// it is a grid point, protected against moving, deleting and renaming.
void CreateMarker(int kind, t3DPoint p, const std::string& name, bool label) {
  ScopedGeoObject o;
  o.r.type = GT_POINT;
  o.r.data.point = p;
  long global = 0, local = 0;
  const std::string full = name + kSuffix;
  // A name that is already taken does not stop the marker as long as a global id came back. The
  // object may then carry another name than the one asked for, which is why the name is read back
  // from the record at the end.
  const int rc = KV_UtilCreateGeoObjectWithName(&o.r, KV_LAYER_KIND_ENVIRONMENT, &global, &local,
                                                full.c_str(), 1);
  if ((rc != 0 && rc != KV_GEO_NAME_TAKEN) || global <= 0) return;
  const unsigned long id = static_cast<unsigned long>(global);
  KV_SetColorLayer(global, -1, CM_GetConstColor(CE_RED));
  if (label) {
    // The label shows the plain name, without the suffix that the object itself carries.
    std::string text = name;
    SetLabel(id, tGeoLabel{&text[0], {5, 5, 5}, 1, 12});
  }
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) == 0) {
    for (int key : {1, 2, 3, 4}) PM_PropertyAdd(set, key);
    PM_ManagerRegisterPropByIndex(id, set);
    PM_PropertyFree(&set);
  }
  // DeleteMarkers finds the object again by this name alone, so the record's own name goes first
  // and the requested one is only the fallback.
  g_markers[kind].push_back(o.r.name ? o.r.name : full);
}

// Works from the remembered names and looks each id up afresh. The label and the property
// registration are taken off by id before the object itself is deleted by name. Clearing the list
// at the end makes a second call do nothing.
void DeleteMarkers(int kind) {
  for (const std::string& name : g_markers[kind]) {
    if (const unsigned long id = IdOf(name)) {
      RemoveLabel(id);
      PM_ManagerDeregisterPropByIndex(id);
      KV_UtilDeleteGeoObject(name.c_str());
    }
  }
  g_markers[kind].clear();
}

// Deletes the kind's old markers first, so repeated calls replace them instead of piling up. Kind
// 0 takes its points from the window's edit fields, so what the user typed counts and a point that
// does not parse gets no marker; kinds 1 and 2 take theirs from the stored measurement.
void CreateMarkers(int kind) {
  DeleteMarkers(kind);
  if (kind == 0) {
    const char* groups[3] = {"GB_ReferencePosition.GB_Position", "GB_TrackBackS1.GB_Position",
                             "GB_PanBackW1.GB_Position"};
    const char* names[3] = {"REFERENCE_SP_MEASURED", "S1_SP_MEASURED", "W1_SP_MEASURED"};
    for (int i = 0; i < 3; ++i) {
      t3DPoint p{};
      if (GetPoint(Obj(0, groups[i]), &p)) CreateMarker(0, p, names[i], true);
    }
    return;
  }
  const SeatStiffnessState& s = KV_SeatStiffnessState();
  const SeatStiffnessMeasurement& m = kind == 1 ? s.backMeasurement : s.cushionMeasurement;
  // The old markers are gone by now, so an undefined measurement ends with none.
  if (!m.defined) return;
  if (m.referencePointsDefined) {
    CreateMarker(kind, m.pointS1, "S1_SB_MEASURED", true);
    CreateMarker(kind, m.pointW1, "W1_SB_MEASURED", true);
  }
  char name[64];
  // Both the stated counts and the real vector sizes limit the loops, so a grid shorter than rows
  // and cols claim is not read past its end.
  for (int i = 0; i < m.rows && i < static_cast<int>(m.points.size()); ++i)
    for (int j = 0; j < m.cols && j < static_cast<int>(m.points[i].size()); ++j) {
      // Names count from 1: i = 0 and j = 4 give MEASUREMENT_01_05.
      std::snprintf(name, sizeof name, "MEASUREMENT_%02d_%02d", i + 1, j + 1);
      CreateMarker(kind, m.points[i][j].unloaded, name, false);
    }
}

void ResetWindows() {
  // Only while the seat windows exist (the models are also freed without them).
  if (!KV_GetDialogID() || !DM_DialogPathToID(KV_GetDialogID(), 0, kWindows[1])) {
    // Only the remembered names are dropped here; no store object is touched.
    for (auto& m : g_markers) m.clear();
    return;
  }
  DM_CallRule(KV_GetDialogID(), "SeatStiffnessDeleteMask", 0, nullptr, nullptr);
  DM_CallRule(KV_GetDialogID(), "SeatCushionStiffOrigDeleteMask", 0, nullptr, nullptr);
  for (int kind = 0; kind < 3; ++kind) DeleteMarkers(kind);
  UpdateExistingWorkspaces(8);
}

// The constructor of the global object registers ResetWindows during static initialisation, so no
// start-up code has to call it. KV_SeatStiffnessSetNewHook therefore cannot count on globals of
// other source files being constructed yet.
struct InstallReset {
  InstallReset() { KV_SeatStiffnessSetNewHook(ResetWindows); }
} g_installReset;

}  // namespace

// Checks the range for DeleteMarkers, which indexes g_markers directly; another kind is ignored
// silently.
void KV_SeatStiffnessDeleteMarkers(int kind) {
  if (kind >= 0 && kind < 3) DeleteMarkers(kind);
}

// Copies the stored measurement into the window's fields and table. The kind must be 0..2, since
// it selects the window without a check. With library set, a back or cushion measurement leaves
// the identifier in the seat definition window alone; kind 0 does not look at the flag.
void KV_SeatStiffnessShowMeasurement(int kind, bool library) {
  const SeatStiffnessState& s = KV_SeatStiffnessState();
  if (kind == 0) {
    const SeatCushionOriginMeasurement& m = s.originMeasurement;
    SetText(Obj(0, "ET_SeatIdentifier"), m.identifier);
    SetText(SeatObj("ET_SeatCushionIdentifier"), m.identifier);
    SetText(Obj(0, "ET_SeatCushionAngle"), m.angleDefined ? One(m.angle) : "");
    SetPoint(Obj(0, "GB_ReferencePosition.GB_Position"), m.referencePosition, true);
    SetPoint(Obj(0, "GB_TrackBackS1.GB_Position"), m.pointS1, true);
    SetPoint(Obj(0, "GB_PanBackW1.GB_Position"), m.pointW1, true);
    DM_ID t = Obj(0, "TF_MeasurementsSerie");
    if (!t) return;
    // Two rows stand above the data: five cases give a row count of 7, with the first case in row
    // 3.
    BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(m.caseCount + 2));
    for (int i = 0; i < m.caseCount && i < static_cast<int>(m.cases.size()); ++i) {
      const SeatCushionOriginCase& c = m.cases[i];
      const DM_UInt row = static_cast<DM_UInt>(i + 3);
      BdmSetStringIdx(t, DMA_content, row, 1, c.name.c_str());
      const t3DPoint pts[4] = {c.p1, c.p2, c.p3, c.p4};
      // The points fill columns 2 to 5, between the case name in column 1 and the two loads in
      // columns 6 and 7.
      for (int k = 0; k < 4; ++k)
        BdmSetStringIdx(t, DMA_content, row, static_cast<DM_UInt>(k + 2), Triple(pts[k]).c_str());
      BdmSetStringIdx(t, DMA_content, row, 6, One(c.load1).c_str());
      BdmSetStringIdx(t, DMA_content, row, 7, One(c.load2).c_str());
    }
    return;
  }
  const SeatStiffnessMeasurement& m = kind == 1 ? s.backMeasurement : s.cushionMeasurement;
  // An undefined measurement leaves the window's contents as they are.
  if (!m.defined) return;
  SetText(Obj(kind, "ET_SeatIdentifier"), m.identifier);
  if (!library)
    SetText(SeatObj(kind == 1 ? "ET_SeatBackIdentifier" : "ET_SeatCushionIdentifier"),
            m.identifier);
  SetText(Obj(kind, "ET_SeatAngle"), m.angleDefined ? One(m.angle) : "");
  // Undefined reference points empty the fields rather than showing zeros. GetPoint then fails on
  // them, so no distance is computed from them and KV_SeatDefPositionSeat stops with 23.
  SetPoint(Obj(kind, "GB_TrackBackS1.GB_Position"), m.pointS1, m.referencePointsDefined);
  SetPoint(Obj(kind, "GB_PanBackW1.GB_Position"), m.pointW1, m.referencePointsDefined);
  SetText(Obj(kind, "ET_ReferencePressureArea"),
          m.referencePressureArea > 0 ? One(m.referencePressureArea) : "");
  DM_ID t = Obj(kind, "TF_Measurement");
  if (!t) return;
  // Column 1 holds the point's name and column 2 its unloaded position, so load k belongs in
  // column k + 3 and two columns are added to the load count.
  BdmSetInteger(t, DMA_colcount, 0, static_cast<DM_Int>(m.loadCount + 2));
  const char* head = Isa("TX_KV_PositionWithLoad", "Position under load");
  const char* equal = Isa("TX_KV_FEqualTo", "F = %1%");
  for (int k = 0; k < m.loadCount && k < static_cast<int>(m.loads.size()); ++k) {
    const DM_UInt col = static_cast<DM_UInt>(k + 3);
    BdmSetStringIdx(t, DMA_content, 1, col, head);
    // The load fills the text's parameter.
    char text[256];
    // MsgReplaceParameter writes the load into the text in place, so it works on a local copy. A
    // load of 50 turns the fallback text into "F = 50.0".
    std::snprintf(text, sizeof text, "%s", equal);
    int size = static_cast<int>(sizeof text);
    const std::string load = One(m.loads[k]);
    MsgReplaceParameter(text, &size, MSG_PAR_STRING, load.c_str(), MSG_PAR_END);
    BdmSetStringIdx(t, DMA_content, 2, col, text);
  }
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(m.rows * m.cols + 2));
  char name[32];
  for (int i = 0; i < m.rows && i < static_cast<int>(m.points.size()); ++i)
    for (int j = 0; j < m.cols && j < static_cast<int>(m.points[i].size()); ++j) {
      // The grid is laid out row after row below two heading rows. With 4 columns, i = 1 and j = 2
      // land in table row 1 * 4 + 2 + 3 = 9 under the name 02_03.
      const DM_UInt row = static_cast<DM_UInt>(i * m.cols + j + 3);
      std::snprintf(name, sizeof name, "%02d_%02d", i + 1, j + 1);
      BdmSetStringIdx(t, DMA_content, row, 1, name);
      const SeatStiffnessMeasuredPoint& p = m.points[i][j];
      BdmSetStringIdx(t, DMA_content, row, 2, Triple(p.unloaded).c_str());
      for (size_t k = 0; k < p.loaded.size(); ++k)
        BdmSetStringIdx(t, DMA_content, row, static_cast<DM_UInt>(k + 3),
                        Triple(p.loaded[k]).c_str());
    }
}

// The list covers the fields of all three windows together; where a window lacks one, the id of 0
// makes SetText skip it.
void KV_SeatStiffnessEmptyDistances(int kind) {
  if (kind < 0 || kind > 2) return;
  for (const char* f : {"GB_ReferencePosition.ET_Distance", "GB_TrackBackS1.ET_Distance",
                        "GB_PanBackW1.ET_Distance", "ET_DistanceToSeat"})
    SetText(Obj(kind, f), "");
}

extern "C" {

// Fills m row by row with the origin o in the fourth column. The x axis is the unit direction from
// q to p, y is fixed at (0, 1, 0) and z is x cross y: p - q = (2, 0, 0) gives x = (1, 0, 0) and z
// = (0, 0, 1). The axes are perpendicular and of unit length only when p and q differ and share
// the same y. For equal p and q, x and z stay zero.
void KV_SeatFrameMatrix(t3DPoint o, t3DPoint p, t3DPoint q, double* m) {
  double x[3] = {p.x - q.x, p.y - q.y, p.z - q.z};
  const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (len > 0)
    for (double& v : x) v /= len;
  const double y[3] = {0, 1, 0};
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  const double rows[16] = {x[0], x[1], x[2], o.x, 0, 1, 0, o.y, z[0], z[1], z[2], o.z, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) m[i] = rows[i];
}

// Takes each measured unloaded point to its closest point on the part's geometry group and stores
// that, multiplied by the inverse seat frame matrix, as the model's unloaded position. The part is
// 0 for the back and otherwise the cushion, which is not the numbering of the window kinds, where
// 1 is the back and 2 the cushion.
int KV_ProjectMeasurementToSeat(int part) {
  SeatDefData d{};
  if (const int rc = KV_SeatDefGetDefinition(&d)) return rc;
  double f[16], inverse[16];
  KV_SeatFrameMatrix(d.points[5], d.points[2], d.points[3], f);
  if (!MAT_InvertTransRotMatrix(inverse, f)) return 23;
  SeatStiffnessState& s = KV_SeatStiffnessState();
  const SeatStiffnessMeasurement& m = part == 0 ? s.backMeasurement : s.cushionMeasurement;
  SeatPartStiffness& model = part == 0 ? s.back : s.cushion;
  const unsigned long group = static_cast<unsigned long>(part == 0 ? d.backGroup : d.cushionGroup);
  // The model's grid sets the range. A model point with no counterpart in the measurement is
  // passed over and keeps its position.
  for (int i = 0; i < model.rows && i < static_cast<int>(model.points.size()); ++i)
    for (int j = 0; j < model.cols && j < static_cast<int>(model.points[i].size()); ++j) {
      if (i >= static_cast<int>(m.points.size()) || j >= static_cast<int>(m.points[i].size()))
        continue;
      ScopedGeoObject o;
      o.r.type = GT_POINT;
      o.r.data.point = m.points[i][j].unloaded;
      unsigned long local = 0, id = 0;
      long changed = 0;
      char* unique = nullptr;
      if (KGS_Create(GT_POINT, KV_LAYER_CONSTRUCTION, "", &changed, &local, &id, &unique) != 0) {
        StrFreeF2(&unique, __FILE__, __LINE__);
        continue;
      }
      t3DPoint c{};
      double distance = 0;
      const bool ok =
          KGS_SetData(id, &o.r) == 0 && KV_CalcDistance(id, group, nullptr, &c, &distance) == 0;
      // The temporary point is deleted before the result is looked at, so a failed distance does
      // not leave it behind in the store.
      if (unique) KGS_DeleteByName(unique);
      StrFreeF2(&unique, __FILE__, __LINE__);
      if (!ok) continue;  // the point keeps its value
      const double in[3] = {c.x, c.y, c.z};
      double out[3];
      MAT_MulMV(out, inverse, in);
      model.points[i][j].unloadPosition = {out[0], out[1], out[2]};
    }
  return 0;
}

// A nonzero remove only takes the kind's markers away; zero builds them anew from the window or
// the stored measurement. A kind outside 0..2 returns 903 before the wait cursor is set.
int KV_SeatStiffnessCreateRefPoints(int kind, int remove) {
  if (kind < 0 || kind > 2) return 903;
  KV_SetGUIWaitCursor(1);
  if (remove)
    DeleteMarkers(kind);
  else
    CreateMarkers(kind);
  UpdateExistingWorkspaces(8);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_SeatDefImportOriginTable(const char* path) {
  if (!path || !CSVFileReader_load(path)) {
    KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, 1040, nullptr, MSG_PAR_STRING, path ? path : "",
               MSG_PAR_END);
    return 1040;
  }
  DeleteMarkers(0);
  SeatCushionOriginMeasurement m;
  const int rc = KV_ReadCushionOriginMeasurement(&m);
  // The table is read into a local measurement, so a failed read leaves the stored one as it was
  // as well. The markers have already been deleted by then.
  if (rc != 0) {
    CSVFileReader_unload();
    // 1045 is handled apart because its message takes parameters: the number of cases in the
    // measurement and the text 7.
    if (rc == 1045)
      KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_INT, m.caseCount,
                 MSG_PAR_STRING, "7", MSG_PAR_END);
    else
      KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;  // the previous model stays
  }
  SeatStiffnessState& s = KV_SeatStiffnessState();
  s.originMeasurement = m;
  // Must come before CreateMarkers(0), which reads the points from the edit fields filled here and
  // not from the stored measurement.
  KV_SeatStiffnessShowMeasurement(0, false);
  DM_ID window = DM_DialogPathToID(KV_GetDialogID(), 0, kWindows[0]);
  if (window && BdmGetBoolean(window, DMA_visible, 0)) CreateMarkers(0);
  CSVFileReader_unload();
  // The loads per hip and thigh width of the seat interaction's body.
  double vpm[6] = {0, 0, 0, 0, 0, 0};
  // The measurement stays in the shared state only for display and fitting; it is freed on this
  // exit as well as after the fit.
  if (const int vrc = KV_GetVPMDimensions(vpm)) {
    KV_FreeCushionOriginMeasurement(&s.originMeasurement);
    return vrc;  // the previous model stays
  }
  // The fit works on a copy of the present model, so whatever it does not set carries over, and
  // the shared model changes in a single assignment.
  SeatCushionOriginStiffness model = s.cushionOrigin;
  KV_FitCushionOriginStiffness(&s.originMeasurement, &model, vpm[0], vpm[1], 0.1);
  // A newly fitted model counts as not calibrated until an angle is accepted. KV_SeatDefCalibrate
  // therefore does not ask question 267 for it.
  model.calibrated = 0;
  s.cushionOrigin = model;
  KV_FreeCushionOriginMeasurement(&s.originMeasurement);
  SetText(SeatObj("ET_SeatCushionCalibrated"), Isa("TX_KV_no", "no"));
  for (const char* b : {"PB_Accept", "PB_PositionSeat", "PB_RestoreSeat", "PB_Calibrate"})
    if (DM_ID id = Obj(0, b)) BdmSetBoolean(id, DMA_sensitive, 0, true);
  return 0;
}

}  // extern "C"

// ---- Distances, positioning and calibration of the seat ----

namespace {

const char* AngleField(int kind) { return kind == 0 ? "ET_SeatCushionAngle" : "ET_SeatAngle"; }
// Kinds 0 and 2 share the cushion's field; only the back has its own.
const char* CalibratedField(int kind) {
  return kind == 1 ? "ET_SeatBackCalibrated" : "ET_SeatCushionCalibrated";
}

// Stricter than strtod alone: the whole text must be a number, so "12x" and the empty text fail,
// and so do infinities and NaN. *v is written only on success.
bool Number(const std::string& t, double* v) {
  char* end = nullptr;
  const double x = std::strtod(t.c_str(), &end);
  if (t.empty() || !end || *end || !std::isfinite(x)) return false;
  *v = x;
  return true;
}

// The stored angle of a kind's model.
double* StoredAngle(int kind) {
  SeatStiffnessState& s = KV_SeatStiffnessState();
  return kind == 0   ? &s.cushionOrigin.seatCushionAngle
         : kind == 1 ? &s.back.angle
                     : &s.cushion.angle;
}
// Points into the shared state, so writing through it changes the model itself.
// KV_SeatDefSeatAngleAccept sets the flag, and KV_SeatDefCalibrate reads it to decide whether to
// ask before calibrating again.
int* Calibrated(int kind) {
  SeatStiffnessState& s = KV_SeatStiffnessState();
  return kind == 0   ? &s.cushionOrigin.calibrated
         : kind == 1 ? &s.back.calibrated
                     : &s.cushion.calibrated;
}

// The distance of a point to a store object, through a temporary point
// object; false when it cannot be computed.
bool PointDistance(t3DPoint p, unsigned long target, double* distance) {
  // A part without geometry has id 0 and is refused before a temporary point is created.
  if (!target) return false;
  ScopedGeoObject o;
  o.r.type = GT_POINT;
  o.r.data.point = p;
  unsigned long local = 0, id = 0;
  long changed = 0;
  char* unique = nullptr;
  if (KGS_Create(GT_POINT, KV_LAYER_CONSTRUCTION, "", &changed, &local, &id, &unique) != 0) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return false;
  }
  const bool ok =
      KGS_SetData(id, &o.r) == 0 && KV_CalcDistance(id, target, nullptr, nullptr, distance) == 0;
  if (unique) KGS_DeleteByName(unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  return ok;
}

// The mean distance of a back (1) or cushion (2) measurement's unloaded
// grid points to the part's geometry group.
bool MeanGridDistance(int kind, const SeatDefData& d, double* mean) {
  const SeatStiffnessState& s = KV_SeatStiffnessState();
  const SeatStiffnessMeasurement& m = kind == 1 ? s.backMeasurement : s.cushionMeasurement;
  const unsigned long group = static_cast<unsigned long>(kind == 1 ? d.backGroup : d.cushionGroup);
  double sum = 0;
  int n = 0;
  for (const auto& row : m.points)
    for (const SeatStiffnessMeasuredPoint& p : row) {
      double dist = 0;
      // One point that cannot be measured fails the whole mean. The search therefore never
      // compares a mean over the full grid with one over fewer points.
      if (!PointDistance(p.unloaded, group, &dist)) return false;
      sum += dist;
      ++n;
    }
  // An empty grid has no mean; returning here also avoids dividing by zero.
  if (n == 0) return false;
  *mean = sum / n;
  return true;
}

// |p projected onto the seat's plane − q|.
double PlaneDistance(t3DPoint p, const SeatDefData& d, t3DPoint q) {
  // The plane is a normal in n[0..2] and an offset in n[3], and the projection holds only for a
  // normal of unit length. Example: the plane (0, 1, 0, 10) and p = (3, 14, 0) give off = 4 and
  // the foot (3, 10, 0); its distance to q = (0, 10, 4) is 5.
  const double* n = d.plane;
  const double off = n[0] * p.x + n[1] * p.y + n[2] * p.z - n[3];
  const t3DPoint f{p.x - off * n[0], p.y - off * n[1], p.z - off * n[2]};
  return std::sqrt((f.x - q.x) * (f.x - q.x) + (f.y - q.y) * (f.y - q.y) +
                   (f.z - q.z) * (f.z - q.z));
}

// Three dashes mark a distance that could not be computed, as distinct from the empty field left
// by KV_SeatStiffnessEmptyDistances.
void ShowDistance(DM_ID id, bool ok, double v) { SetText(id, ok ? One(v) : "---"); }

// The objective of a kind: the reference point to the cushion middle line
// (0) or the grid to the part (1, 2).
bool KindDistance(int kind, const SeatDefData& d, double* v) {
  if (kind == 0) {
    t3DPoint ref{};
    return GetPoint(Obj(0, "GB_ReferencePosition.GB_Position"), &ref) &&
           PointDistance(ref, static_cast<unsigned long>(d.cushionMiddleLine), v);
  }
  return MeanGridDistance(kind, d, v);
}

void UpdateDistances(int kind) {
  SeatDefData d{};
  if (KV_SeatDefGetDefinition(&d) != 0) {
    KV_SeatStiffnessEmptyDistances(kind);
    return;
  }
  double v = 0;
  if (kind == 0)
    ShowDistance(Obj(0, "GB_ReferencePosition.ET_Distance"), KindDistance(0, d, &v), v);
  t3DPoint p{};
  // The typed points S1 and W1 are compared with the definition's points 0 and 2 after projection
  // onto the seat's plane, so an offset across that plane does not count.
  bool ok = GetPoint(Obj(kind, "GB_TrackBackS1.GB_Position"), &p);
  ShowDistance(Obj(kind, "GB_TrackBackS1.ET_Distance"), ok,
               ok ? PlaneDistance(p, d, d.points[0]) : 0);
  ok = GetPoint(Obj(kind, "GB_PanBackW1.GB_Position"), &p);
  ShowDistance(Obj(kind, "GB_PanBackW1.ET_Distance"), ok,
               ok ? PlaneDistance(p, d, d.points[2]) : 0);
  if (kind != 0) ShowDistance(Obj(kind, "ET_DistanceToSeat"), KindDistance(kind, d, &v), v);
}

// The angle at `at` between at → a and at → b in the x-z plane, degrees.
double AngleAt(t3DPoint at, t3DPoint a, t3DPoint b) {
  // Only x and z enter, and the result is unsigned, from 0 to 180: directions (1, 0) and (0, 1)
  // give 90. If a or b coincides with the vertex in that plane, the angle is taken as 0.
  const double ux = a.x - at.x, uz = a.z - at.z, vx = b.x - at.x, vz = b.z - at.z;
  const double lu = std::hypot(ux, uz), lv = std::hypot(vx, vz);
  if (lu == 0 || lv == 0) return 0;
  // Rounding can push the quotient just past 1 or -1, where acos would return NaN; the clamp
  // prevents that.
  const double c = std::max(-1.0, std::min(1.0, (ux * vx + uz * vz) / (lu * lv)));
  return std::acos(c) * 180.0 / 3.14159265358979323846;
}

// The position before the seat was placed at the measurement.
SeatDefCalibrationPosition g_kept{};
// Tells whether g_kept holds a position to go back to. KV_SeatDefPositionSeat sets it,
// KV_SeatDefCalibrate clears it at its start, and KV_SeatDefRestoreSeat does nothing without it.
bool g_haveKept = false;

// The running calibration's search.
struct Calibration {
  int kind = 0;
  int update = 0;
  int evaluations = 0;
  int maxIterations = 1;
  bool aborted = false;
} g_calibration;

// Reads the current calibration position, replaces one angle and writes it back, so the placement
// made by KV_SeatDefPositionSeat is kept. Kinds 0 and 2 both turn the cushion. With update set,
// the field shows one decimal while the seat gets the unrounded angle.
int SetAngle(int kind, double angle, int update) {
  SeatDefCalibrationPosition p{};
  if (const int rc = KV_SeatDefGetPosForCalib(&p)) return rc;
  if (kind == 1) {
    p.backAngle = angle;
    p.backAngleDefined = 1;
  } else {
    p.cushionAngle = angle;
    p.cushionAngleDefined = 1;
  }
  if (const int rc = KV_SeatDefSetPosForCalib(&p)) return rc;
  if (update) SetText(Obj(kind, AngleField(kind)), One(angle));
  return KV_SeatDefApply(update);
}

double AngleObjective(double* x, int* stop) {
  // The optimizer's callback receives only x and the stop flag, so kind, update mode and counters
  // reach it through this global. That allows one calibration at a time.
  Calibration& c = g_calibration;
  *stop = 0;
  // The starting value is huge so that an angle that cannot be applied looks very poor to the
  // minimising search.
  double v = 1e10;
  SeatDefData d{};
  if (SetAngle(c.kind, x[0], c.update) == 0 && KV_SeatDefGetDefinition(&d) == 0)
    KindDistance(c.kind, d, &v);
  if (c.update) UpdateDistances(c.kind);
  ++c.evaluations;
  int aborted = 0;
  // Maps the evaluations onto 5 to 90 percent: 10 of 50 give 5 + 85 * 10 / 50 = 22. The minimum
  // keeps the bar at 90 when there are more evaluations than the iteration limit.
  KV_UpdateProgress(5 + (90 - 5) * std::min(c.evaluations, c.maxIterations) / c.maxIterations,
                    &aborted);
  if (aborted) {
    // Remembered besides the stop flag, because SearchAngle checks it after the optimizer has
    // returned, whatever code that gives.
    c.aborted = true;
    *stop = 1;
  }
  return v;
}

// The one-dimensional search for the angle; 0, 118 or 23.
int SearchAngle(int kind, const SeatDefData& d, const SeatCalibrationParameters& cp) {
  // The seat's own angle limits bound the search, and their middle is the start: -10 and 30 begin
  // at 10.
  const double lo = kind == 1 ? d.backAngleMin : d.cushionAngleMin;
  const double hi = kind == 1 ? d.backAngleMax : d.cushionAngleMax;
  // The limit is raised to at least 1 here because AngleObjective divides by it; the optimizer
  // still gets the configured value.
  g_calibration = Calibration{kind, cp.withUpdate, 0, std::max(1, cp.maxIteration), false};
  DSM_deinit();
  if (DSM_init() != 0) return 23;
  DSM_setDimension(1);
  DSM_setMaxIterations(cp.maxIteration);
  const double epsX = cp.stopEpsAngle;
  DSM_setEpsilonX(&epsX);
  DSM_setEpsilonY(cp.stopEpsDistance);
  DSM_setLimits(&lo, &hi);
  char level[16];
  if (EnvGet("KORVEL_SITZT_DSM_DEBUG_LEVEL", level, sizeof level) == 0) {
    // The level is used only when the whole text is a number: "3" is taken, "3a" and an empty
    // value are ignored.
    char* end = nullptr;
    const long n = std::strtol(level, &end, 10);
    if (end != level && *end == '\0') DSM_setDebugLevel(static_cast<int>(n));
  }
  char csv[256];
  if (EnvGet("KORVEL_SITZT_PRINT_SEAT_ANGLE_DS", csv, sizeof csv) == 0) DSM_setCSVFilename(csv);
  double x = (lo + hi) / 2, y = 0;
  const double step = cp.offset;
  const int rc = DSM_startOptimization(&x, &y, AngleObjective, &step);
  DSM_deinit();
  // 118 stands for an abort by the user, which KV_SeatDefCalibrate reports without a message box.
  // Codes 0, 3, 4 and 5 go on with the angle found; other codes become 23.
  if (rc == 6 || g_calibration.aborted) return 118;
  if (rc != 0 && rc != 3 && rc != 4 && rc != 5) return 23;
  // Rounded to the precision of the field, so the angle tried last, the one shown and the one
  // KV_SeatDefSeatAngleAccept reads back agree: 17.26 becomes 17.3.
  x = std::round(x * 10) / 10;
  SetText(Obj(kind, AngleField(kind)), One(x));
  int stop = 0;
  // The optimizer's last trial need not be its result, so one more evaluation puts the seat at the
  // rounded angle. The user can still abort during it.
  AngleObjective(&x, &stop);
  return stop ? 118 : 0;
}

}  // namespace

extern "C" {

int KV_SeatStiffnessUpdateDistances(int kind) {
  if (kind < 0 || kind > 2) return 903;
  UpdateDistances(kind);
  return 0;
}

int KV_SeatDefSeatAngleModified(int kind) {
  if (kind < 0 || kind > 2) return 903;
  double v = 0;
  // Only a number from -90 to 90 reaches the model. Other input brings message 508, and the field
  // goes back to the stored angle; the return value is 0 in both cases.
  if (Number(Text(Obj(kind, AngleField(kind))), &v) && v >= -90 && v <= 90) {
    *StoredAngle(kind) = v;
    return 0;
  }
  KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, 508, nullptr, MSG_PAR_END);
  SetText(Obj(kind, AngleField(kind)), One(*StoredAngle(kind)));
  return 0;
}

// Takes the angle from the edit field, not from the search, marks the model as calibrated and
// derives what depends on the seat's present position. It therefore has to run while the seat
// stands where it was calibrated.
int KV_SeatDefSeatAngleAccept(int kind) {
  if (kind < 0 || kind > 2) return 903;
  SeatDefData d{};
  if (const int rc = KV_SeatDefGetDefinition(&d)) {
    KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  double angle = 0;
  if (!Number(Text(Obj(kind, AngleField(kind))), &angle)) {
    KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, 508, nullptr, MSG_PAR_END);
    return 508;
  }
  KV_SetGUIWaitCursor(1);
  SeatStiffnessState& s = KV_SeatStiffnessState();
  *StoredAngle(kind) = angle;
  *Calibrated(kind) = 1;
  if (kind == 0) {
    const t3DPoint w1 = d.points[2], w2 = d.points[3];
    const double len = std::sqrt((w2.x - w1.x) * (w2.x - w1.x) + (w2.y - w1.y) * (w2.y - w1.y) +
                                 (w2.z - w1.z) * (w2.z - w1.z));
    // The angle between the direction from w1 to w2 and the negative x axis, with its sign taken
    // from the z difference. From (0, 0, 0) to (-100, 0, 100) it is 45, and to (-100, 0, -100) it
    // is -45.
    double pan = len > 0 ? std::acos(std::max(-1.0, std::min(1.0, -(w2.x - w1.x) / len))) * 180.0 /
                               3.14159265358979323846
                         : 0.0;
    if (w2.z - w1.z <= 0) pan = -pan;
    s.cushionOrigin.panAngle = pan;
  }
  SetText(SeatObj(CalibratedField(kind)), Isa("TX_KV_yes", "yes"));
  int rc = 0;
  // Translates the kind into the part number of the projection: 1 becomes 0 for the back, 2
  // becomes 1 for the cushion. Kind 0 has no grid to project.
  if (kind != 0 && (rc = KV_ProjectMeasurementToSeat(kind == 1 ? 0 : 1)) != 0)
    KV_Message(kWindows[1], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  UpdateDistances(kind);
  KV_SetGUIWaitCursor(0);
  return rc;
}

int KV_SeatDefPositionSeat(int kind, int update) {
  if (kind < 0 || kind > 2) return 903;
  SeatDefData d{};
  SeatDefCalibrationPosition p{};
  int rc = KV_SeatDefGetDefinition(&d);
  if (rc == 0) rc = KV_SeatDefGetPosForCalib(&p);
  if (rc != 0) {
    KV_Message(kWindows[0], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // Kept before the first return with 23 below, so a restore after such a failure finds the
  // position belonging to this call.
  g_kept = p;
  g_haveKept = true;
  // The reference height: the window's reference point, or the mean y of
  // the first point of every grid row.
  double y = 0;
  if (kind == 0) {
    t3DPoint ref{};
    if (!GetPoint(Obj(0, "GB_ReferencePosition.GB_Position"), &ref)) return 23;
    y = ref.y;
  } else {
    const SeatStiffnessState& s = KV_SeatStiffnessState();
    const SeatStiffnessMeasurement& m = kind == 1 ? s.backMeasurement : s.cushionMeasurement;
    int n = 0;
    for (const auto& row : m.points)
      if (!row.empty()) {
        y += row[0].unloaded.y;
        ++n;
      }
    if (n == 0) return 23;
    y /= n;
  }
  t3DPoint S1{}, W1{};
  if (!GetPoint(Obj(kind, "GB_TrackBackS1.GB_Position"), &S1) ||
      !GetPoint(Obj(kind, "GB_PanBackW1.GB_Position"), &W1))
    return 23;
  // The height typed for S1 gives way to the reference height; x and z stay as measured.
  S1.y = y;
  p.longitudinalMode = 0;
  p.frontPoint = p.backPoint = S1;
  p.frontPointDefined = p.backPointDefined = 1;
  const t3DPoint s1 = d.points[0];
  // Moves a point of the definition by the offset that brings its s1 onto the measured S1, and
  // drops y since the heights below are worked out in the x-z plane. With s1.x = 100 and S1.x =
  // 130, a q.x of 50 becomes 80.
  auto shifted = [&](t3DPoint q) { return t3DPoint{q.x - (s1.x - S1.x), 0, q.z - (s1.z - S1.z)}; };
  const t3DPoint s2 = shifted(d.points[1]), w1 = shifted(d.points[2]), w2 = shifted(d.points[3]);
  const t3DPoint S{S1.x, 0, S1.z}, W{W1.x, 0, W1.z};
  // The height setting that fits the measured W depends on the adjustment kind: an angle at S for
  // 1, an angle at w2 for 2, a length for 3. Other kinds leave the height as it was read.
  switch (d.heightAdjustmentKind) {
    case 1:
      p.height = AngleAt(S, s2, W);
      p.heightDefined = 1;
      break;
    case 2:
      p.height = AngleAt(w2, s2, W);
      p.heightDefined = 1;
      break;
    case 3: {
      const double dx = w1.x - S.x, dz = w1.z - S.z, len = std::hypot(dx, dz);
      // The length of S to W along the direction from S to w1. With S at (0, 0), w1 at (10, 0) and
      // W at (30, 40) it is 300 / 10 = 30; it is negative when W lies on the other side of S.
      p.height = len > 0 ? ((W.x - S.x) * dx + (W.z - S.z) * dz) / len : 0;
      p.heightDefined = 1;
      break;
    }
    default:
      break;
  }
  rc = KV_SeatDefSetPosForCalib(&p);
  KV_SeatDefApply(update);
  if (update) UpdateDistances(kind);
  return rc;
}

int KV_SeatDefRestoreSeat(int update) {
  // Without a kept position this is a successful no-op, so the failure paths of
  // KV_SeatDefCalibrate can call it at any point.
  if (!g_haveKept) return 0;
  const int rc = KV_SeatDefSetPosForCalib(&g_kept);
  KV_SeatDefApply(update);
  return rc;
}

int KV_SeatDefCalibrate(int kind) {
  if (kind < 0 || kind > 2) return 903;
  double typed = 0;
  // The typed angle is read up front because the search overwrites the same field.
  const bool readable = Number(Text(Obj(kind, AngleField(kind))), &typed);
  SeatDefData d{};
  if (const int rc = KV_SeatDefGetDefinition(&d)) {
    KV_Message(kWindows[kind], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  int answer = 0;
  if (*Calibrated(kind)) {
    KV_Message(kWindows[kind], KV_SEV_QUERY, KV_MB_YESNO, 267, &answer, MSG_PAR_END);
    if (answer != KV_ANS_YES) return 0;
  }
  bool useTyped = false;
  if (readable) {
    // Yes takes the typed angle and skips the search, no searches for the angle, and any other
    // answer leaves everything unchanged.
    KV_Message(kWindows[kind], KV_SEV_QUERY, KV_MB_YESNOCANCEL, 268, &answer, MSG_PAR_END);
    if (answer != KV_ANS_YES && answer != KV_ANS_NO) return 0;
    useTyped = answer == KV_ANS_YES;
  }
  KV_SetGUIWaitCursor(1);
  KV_Statusline(180, MSG_PAR_END);
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_CalibrateSeat");
  KV_UpdateProgressShow();
  // Forgets a position kept by an earlier call, so a failure before the seat is placed does not
  // move it back to that one.
  g_haveKept = false;
  auto fail = [&](int rc) {
    KV_SeatDefRestoreSeat(1);
    KV_UpdateProgressHide();
    KV_Statusline(1, MSG_PAR_END);
    KV_SetGUIWaitCursor(0);
    if (rc == 23)
      KV_Message(kWindows[1], KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
                 "KV_SeatDefCalibrate", MSG_PAR_END);
    else if (rc != 118)
      KV_Message(kWindows[1], KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  };
  SeatCalibrationParameters cp;
  // Leaves on its own path instead of through fail, because the message names the parameter
  // reading and not the calibration.
  if (KV_ReadCalibrationParameters(&cp) != 0) {
    KV_SeatDefRestoreSeat(1);
    KV_UpdateProgressHide();
    KV_Statusline(1, MSG_PAR_END);
    KV_SetGUIWaitCursor(0);
    KV_Message(kWindows[1], KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "readCalibrationParameter", MSG_PAR_END);
    return 23;
  }
  // The seat must stand at the measured points before an angle is tried, since the search rates
  // angles by the distance between measurement and seat. The definition read earlier serves
  // SearchAngle only for its angle limits.
  if (const int rc = KV_SeatDefPositionSeat(kind, cp.withUpdate)) return fail(rc);
  int aborted = 0;
  KV_UpdateProgress(useTyped ? 45 : 5, &aborted);
  if (aborted) return fail(118);
  if (useTyped) {
    if (const int rc = SetAngle(kind, typed, cp.withUpdate)) return fail(rc);
  } else if (const int rc = SearchAngle(kind, d, cp)) {
    return fail(rc);
  }
  // Has to come before the restore, because the projection and the pan angle use the seat as it
  // stands now. The accepted angle outlives the restore, as it is stored in the stiffness model
  // and not in the seat's position.
  if (const int rc = KV_SeatDefSeatAngleAccept(kind)) return fail(rc);
  KV_UpdateProgress(useTyped ? 55 : 95, &aborted);
  KV_SeatDefRestoreSeat(cp.withUpdate);
  KV_UpdateProgressHide();
  KV_Statusline(1, MSG_PAR_END);
  KV_SetGUIWaitCursor(0);
  return 0;
}

}  // extern "C"
