// The posture calculation with the seat: the sequence that places the seat's
// adjustments, finds the start posture from the contact contour's measures
// and runs the stages, with its progress, cancel, cleanup and undo step.
#include "app/vehicle/autmov_seatinteraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/translategeo.h"
#include "app/toolkit/kvmancheck.h"
#include "app/toolkit/kvprogress.h"
#include "app/toolkit/selectjoints.h"
#include "app/vehicle/autmov_seatstages.h"
#include "app/vehicle/korvel_sitzt.h"
#include "app/vehicle/seatdefwindow.h"
#include "app/vehicle/seatstiffness.h"
#include "base/baseutils.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "misc/report/report_text.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_SeatInteractionSetAutoMoveHooks (the header says by whom).
int (*g_setAutoMoveState)(int state) = nullptr;
int (*g_updateRestrictionStates)(void) = nullptr;
}  // namespace

extern "C" void KV_SeatInteractionSetAutoMoveHooks(int (*setAutoMoveState)(int state),
                                                   int (*updateRestrictionStates)(void)) {
  g_setAutoMoveState = setAutoMoveState;
  g_updateRestrictionStates = updateRestrictionStates;
}

namespace {

const char* kWindow = "W_KV_AutomaticMovement";

// A missing object counts as not checked, so a run without the window takes the unchecked branch.
bool Checked(const char* path) {
  DM_ID id = KV_FindObject(path);
  return id && BdmGetBoolean(id, DMA_active, 0);
}

bool Ask(long number) {
  int answer = 0;
  KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_END);
  return answer == KV_ANS_YES;
}

// Takes over the list's entries. The descriptor is copied into a list object for the library's
// destructor and then zeroed, so the caller's copy no longer points at released entries.
void FreeList(tRestrictionList* list) {
  tListObject object{};
  object.restrictions = *list;
  DestroyListObjectCont(&object, LT_RESTRICTIONS);
  *list = tRestrictionList{};
}

// The questions before the run: false when one was not answered with Yes.
bool PreCheck(long manikin, bool favourBack) {
  // KVS_GetRestrictions fills these and the function owns the contents. They are evaluated into
  // flags and released before the first question, so the returns further down have nothing to
  // free.
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList joints{}, fixes{}, targets{}, limits{};
  if (KVS_GetRestrictions(manikin, &pelvis, &joints, &grips, &fixes, &targets, &limits) !=
      KVSERR_OK)
    return true;  // no questions without the task
  // The run holds the manikin by its own fixation of "GHZ", which an active fixation or target of
  // the task on these points would compete with.
  auto hip = [](const char* name) {
    return name && (std::strcmp(name, "GHZ") == 0 || std::strcmp(name, "PHPT") == 0);
  };
  bool conflict = false;
  const tFixRestri* f = static_cast<const tFixRestri*>(fixes.entries);
  for (int i = 0; i < fixes.count && f; ++i)
    conflict |= f[i].state == RESTR_ACTIVE && hip(f[i].bodyPointName);
  if (targets.type == RT_TARGET_POINT) {
    const tTargetRestri* t = static_cast<const tTargetRestri*>(targets.entries);
    for (int i = 0; i < targets.count && t; ++i)
      conflict |= t[i].state == RESTR_ACTIVE && hip(t[i].bodyObjectName);
  }
  bool lumbarFixed = false;
  const tJointFixRestri* j = static_cast<const tJointFixRestri*>(joints.entries);
  for (int i = 0; i < joints.count && j; ++i)
    if (j[i].state == RESTR_ACTIVE && j[i].jointName)
      for (const char* n : {"GLK", "GLL", "GBL", "GBB"})
        lumbarFixed |= std::strcmp(j[i].jointName, n) == 0;
  // The condition texts are separate strings that FreeList does not reach.
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
  for (tRestrictionList* list : {&joints, &fixes, &targets, &limits}) FreeList(list);
  if (conflict && !Ask(200)) return false;
  bool asked201 = false;
  DM_ID torso = KV_FindObject("W_KV_Restriction.GB_TorsoPosture.GB_TorsoAngle.MT_TorsoAngleState");
  if (torso && BdmGetInteger(torso, DMA_activeitem, 0) == 1 && favourBack) {
    asked201 = true;
    if (!Ask(201)) return false;
  }
  (void)asked201;  // 202 follows a 201 answered with Yes as well
  // Ask stands last in the condition, so question 202 appears when the curvature is switched on,
  // has a fixed value and one of the four lumbar joints is fixed as well.
  const char* lc = "W_KV_Restriction.GB_TorsoPosture.GB_LumbarCurvature.";
  if (Checked((std::string(lc) + "GB_TLCOnOff.RB_On").c_str()) &&
      Checked((std::string(lc) + "GB_TLCType.RB_FixedValue").c_str()) && lumbarFixed && !Ask(202))
    return false;
  return true;
}

// One run's state, for the stages and the cleanup.
struct Run {
  long manikin = 0;
  // The caller's object, borrowed for the run like diag; the stages change its prepositionMode in
  // place or work on a copy.
  tAnimParam* options = nullptr;
  long* diag = nullptr;
  KinematicSimulationParameter p;
  // A copy of the seat definition. It has to be read again after each KV_SeatDefSet call, or the
  // later stages work with the old seat.
  SeatDefData seat{};
  // Owned state from before the run: Cleanup restores or just frees it, and a successful run hands
  // it to the undo step instead.
  tKvManState* saved = nullptr;
  // Owned name of the former pre-adjustment point. While it is set, the run has "GHZ" in its place
  // and the name has to be put back.
  char* preAdjustment = nullptr;
  bool contourWasActive = false;
  SeatTriangles back, cushion;
  // In the order Measures writes them; used later are [2], the hip height, [5], the pelvis depth,
  // and the whole array for the cushion's sinking.
  double measures[6] = {0, 0, 0, 0, 0, 0};
  t3DPoint start{0, 0, 0};
};

// Progress to `percent`; true when the user cancelled.
bool Advance(int percent) {
  int aborted = 0;
  KV_UpdateProgress(percent, &aborted);
  return aborted != 0;
}

void Redraw(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(5);
}

// Ends a run that did not finish. It also fits a run that stopped before Sequence, because the
// fresh Run has no name, triangles or active contour to put back. A successful run does its own
// tidying, since its saved state goes to the undo step. With restore false the posture reached so
// far stays.
void Cleanup(Run* r, bool restore) {
  if (r->saved) {
    if (restore) KV_RestoreManState(r->saved, r->saved->flags);
    KV_FreeManState(r->saved);
    MemFreeF2(reinterpret_cast<void**>(&r->saved), __FILE__, __LINE__);
  }
  r->back.clear();
  r->cushion.clear();
  if (r->preAdjustment) {
    KVS_SetPreAdjustmentPoint(r->manikin, r->preAdjustment);
    StrFreeF2(&r->preAdjustment, __FILE__, __LINE__);
  }
  KV_KTC_DeleteRefPoints();
  if (DM_ID cancel = KV_FindObject("W_KV_AutomaticMovement.PB_Cancel"))
    BdmSetBoolean(cancel, DMA_sensitive, 0, false);
  KV_CallHook(g_setAutoMoveState, 0);
  KV_UpdateProgressHide();
  if (r->contourWasActive) KV_KTC_TamberContourActivate(0);
  Redraw(r->manikin);
  KV_Statusline(1, MSG_PAR_END);
}

// ok is cleared on failure and not set on success, so one flag can collect the outcome of several
// calls. A point returned with the flag cleared must not be used.
t3DPoint BodyPoint(long manikin, const char* name, bool* ok) {
  long id = 0;
  t3DPoint p{0, 0, 0};
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, id, &p) != KVSERR_OK)
    *ok = false;
  return p;
}
t3DPoint GeometryPoint(const char* name, bool* ok) {
  t3DPoint p{0, 0, 0};
  // The number after the prefix selects the contour point: "KT_CONT_POINT191" gives 191. Names
  // without the prefix clear ok.
  const char* prefix = "KT_CONT_POINT";
  if (std::strncmp(name, prefix, std::strlen(prefix)) == 0 &&
      KV_SeatContourPoint(std::atoi(name + std::strlen(prefix)), &p, nullptr))
    return p;
  *ok = false;
  return p;
}
double Distance(t3DPoint a, t3DPoint b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// The contour measures: hip width, thigh width, hip height, thigh height,
// thigh length, pelvis depth.
int Measures(Run* r) {
  // The simulation parameters name the points. Body points come from the manikin, the others from
  // the contour, whose reference points must have been created for the same posture.
  const auto& m = r->p.contourMeasurePoints;
  bool ok = true;
  r->measures[0] = Distance(GeometryPoint(m[0], &ok), GeometryPoint(m[1], &ok));
  r->measures[1] = Distance(GeometryPoint(m[2], &ok), GeometryPoint(m[3], &ok));
  r->measures[2] = std::fabs(BodyPoint(r->manikin, m[4], &ok).z - GeometryPoint(m[5], &ok).z);
  const t3DPoint A = BodyPoint(r->manikin, m[6], &ok), B = BodyPoint(r->manikin, m[7], &ok);
  const t3DPoint C = GeometryPoint(m[8], &ok);
  // Without an extent in x the line from A to B has no single point at C's x, and the division
  // below would fail.
  if (std::fabs(B.x - A.x) < 1e-9) ok = false;
  // D is the point of the line A to B at C's x. With A = (0, 0, 0), B = (400, 0, 40) and C = (300,
  // 0, -50), s = 0.75 and D = (300, 0, 30): thigh height 80, thigh length about 301.5.
  const double s = ok ? (C.x - A.x) / (B.x - A.x) : 0;
  const t3DPoint D{A.x + s * (B.x - A.x), A.y + s * (B.y - A.y), A.z + s * (B.z - A.z)};
  r->measures[3] = Distance(D, C);
  r->measures[4] = Distance(A, D);
  r->measures[5] = std::fabs(GeometryPoint(m[9], &ok).x - BodyPoint(r->manikin, m[10], &ok).x);
  return ok ? 0 : 23;
}

// Moves a protected middle line of the seat.
int Shift(int curve, double dx, double dy, double dz) {
  // The bypass is on for this one translation and is switched off whatever its result, so a
  // failure does not leave the lines unprotected.
  KV_TranslateSwitchBypassFlag(1);
  const int rc = KV_TranslateObject(static_cast<unsigned long>(curve), dx, dy, dz);
  KV_TranslateSwitchBypassFlag(0);
  return rc;
}

// The closest points of the two middle lines with the back shifted by
// −backDx and the cushion raised by cushionDz; the cushion's point.
int StartPoint(Run* r, double backDx, double cushionDz, t3DPoint* start) {
  const SeatDefData& s = r->seat;
  if (Shift(s.backMiddleLine, -backDx, 0, 0) || Shift(s.cushionMiddleLine, 0, 0, cushionDz))
    return 23;
  t3DPoint onBack{}, onCushion{};
  double d = 0;
  int rc =
      KV_CalcDistance(static_cast<unsigned long>(s.backMiddleLine),
                      static_cast<unsigned long>(s.cushionMiddleLine), &onBack, &onCushion, &d);
  // If the points found lie more than 0.1 apart, the distance is computed again with the curves
  // swapped. The output arguments are swapped too, so onCushion stays the cushion's point.
  if (rc == 0 && d > 0.1)
    rc = KV_CalcDistance(static_cast<unsigned long>(s.cushionMiddleLine),
                         static_cast<unsigned long>(s.backMiddleLine), &onCushion, &onBack, &d);
  // The lines go back before rc is tested; otherwise a failed distance would leave the seat's
  // geometry displaced.
  Shift(s.backMiddleLine, backDx, 0, 0);
  Shift(s.cushionMiddleLine, 0, 0, -cushionDz);
  if (rc != 0) return 23;
  *start = onCushion;
  return 0;
}

int StartPosture(Run* r) {
  // The hip point is tied to r->start by a temporary fixation with pre-positioning on. Afterwards
  // the mode is OFF, whatever it was before, and the fixation is removed even when the calculation
  // failed.
  long id = 0;
  if (KVS_DefineFixRestri(r->manikin, "GHZ", r->start.x, r->start.y, r->start.z, 0, "", 0, &id) !=
      KVSERR_OK)
    return 23;
  r->options->prepositionMode = PS_PREPOSITION_ON;
  const int rc =
      KV_CallHook(KV_GetPostureComputation()->autoMove, r->manikin, r->options, r->diag, 0, 0, 0);
  r->options->prepositionMode = PS_PREPOSITION_OFF;
  tIDList ids{1, &id};
  KVS_DelFixRestr(r->manikin, FEM_DEL_SPECIFIED, &ids);
  return rc;
}

// The seat height by the window's choice.
void HeightAdjustment(Run* r) {
  DM_ID choice = KV_FindObject("W_KV_DefSeatInteraction.MT_HeightAdjustement");
  // Item 1, or a window that is missing, leaves percent at -1 and the seat height unchanged.
  const long item = choice ? static_cast<long>(BdmGetInteger(choice, DMA_activeitem, 0)) : 1;
  double percent = -1;
  if (item == 2) percent = 100;
  if (item == 3) percent = 50;
  if (item == 4) percent = 0;
  if (item >= 5) {
    DM_ID field = KV_FindObject("W_KV_DefSeatInteraction.ET_FreeHAPercent");
    const char* t = field ? BdmGetString(field, DMA_content, 0) : nullptr;
    char* end = nullptr;
    const double v = t ? std::strtod(t, &end) : -1;
    // The whole text must be a number: "40" gives 40, while "40 %" stops at the blank and leaves
    // the height as it is.
    if (t && end != t && *end == '\0') percent = v;
  }
  if (percent < 0) return;
  KV_Statusline(171, MSG_PAR_END);
  const SeatDefData& s = r->seat;
  double value = 0;
  switch (s.heightAdjustmentKind) {
    case 3:
      // Linear between the limits: 200 to 260 at 50 percent gives 230.
      value = s.heightMin + (s.heightMax - s.heightMin) * percent / 100;
      break;
    case 1:
      value = KV_SeatMechanismHeight(s.points[0], s.points[1], s.points[2], s.heightMin,
                                     s.heightMax, percent, false);
      break;
    case 2:
      value = KV_SeatMechanismHeight(s.points[3], s.points[1], s.points[2], s.heightMin,
                                     s.heightMax, percent, true);
      break;
    default:
      return;
  }
  KV_SeatDefSetHeightAdj(value, 0);
  KV_SeatDefGetDefinition(&r->seat);
  if (r->p.showIntermediateSeatDefinitions) UpdateExistingWorkspaces(8);
}

// The pelvis depth search against the back: for a candidate depth x "GHZ"
// is fixed at the closest points of the raised cushion line and the back
// line moved forward by x, and the pelvis is judged on the back.
struct OriginRun {
  Run* r;
  double raise;
  int candidates;
};

int PlaceHip(Run* r, double depth, double raise) {
  if (StartPoint(r, depth, raise, &r->start)) return 23;
  return StartPosture(r);
}

int OriginCandidate(double x, void* user, double* result) {
  OriginRun& o = *static_cast<OriginRun*>(user);
  Run* r = o.r;
  if (PlaceHip(r, x, o.raise) != 0) return 23;  // ends the search early
  if (r->p.showIntermediatePostures) Redraw(r->manikin);
  // The order matters: the contour points belong to the posture just calculated, and the mesh
  // below is built from them through KV_SeatContourPoint.
  if (KV_KTC_CreateRefPoints(0, 0) != 0) return 23;
  SeatPartMesh pelvis;
  KV_SeatPartMeshBuild(r->p.nets[2], KV_SeatContourPoint, nullptr, &pelvis);
  double L[6] = {0, 0, 0, 0, 0, 0};
  if (KV_LoadDistributionCalculate(r->manikin, L) != 0) return 23;
  SeatPressureOptions opt;
  opt.element = 0;
  opt.method = r->p.originLoadMethod;
  opt.aboveBelow = true;
  opt.useMax = r->p.useMaxDistanceToSeat != 0;
  opt.write = r->p.writePressureDistribution != 0;
  opt.name = "Pelvis";
  *result = KV_SeatPressureDistribution(pelvis, r->back, L[2], opt);
  ++o.candidates;
  int aborted = 0;
  // Progress runs from 12 to at most 32, where the thigh stage takes over: with 10 iterations the
  // fifth candidate shows 22.
  KV_UpdateProgress(12 + std::min(20, o.candidates * 20 / std::max(1, r->p.originMaxIterations)),
                    &aborted);
  return aborted ? 118 : 0;
}

// "GHZ" on the cushion line raised by `raise`: at the pelvis depth of the
// contour, or (move buttock to back) at the depth the search finds.
int ButtockToBack(Run* r, double raise) {
  if (!Checked("W_KV_DefSeatInteraction.CB_MoveButtockToBack"))
    return PlaceHip(r, r->measures[5], raise);
  const KinematicSimulationParameter& p = r->p;
  SeatOriginSearch search;
  // The offsets open a range about the measured depth: 110 with offsets -20 and 30 is searched
  // from 90 to 140.
  search.lower = r->measures[5] + p.deltaDx[0];
  search.upper = r->measures[5] + p.deltaDx[1];
  search.nesting = p.useIntervalNesting != 0;
  search.maxIterations = p.originMaxIterations;
  search.stopEps = p.stopEpsDx;
  search.increment = p.increment;
  OriginRun o{r, raise, 0};
  double best = r->measures[5];
  if (const int rc = KV_SeatOriginSearch(search, OriginCandidate, &o, &best)) return rc;
  // Without nesting the best depth is placed once more, because the candidate tried last need not
  // be the best one. With nesting no further posture is calculated here.
  return search.nesting ? 0 : PlaceHip(r, best, raise);
}

// Appends the seat's kinematic points to the file the environment names.
void WriteKinematicPoints() {
  std::string name = KV_KSEnvSwitch("KORVEL_SITZT_PRINT_KINEMATIC_POINTS");
  if (name.empty()) return;
  char path[512];
  std::snprintf(path, sizeof path, "%s", name.c_str());
  if (FlnEvaluatePath(path, sizeof path) != 0) return;
  const bool german = KV_IsLanguageGerman() != 0;
  const char* points[4] = {german ? "SITZSCHIENE_HINTEN" : "SEATTRACK_REAR",
                           german ? "SITZWANNE_HINTEN" : "SEATCUSHION_REAR",
                           german ? "SITZSCHIENE_VORNE" : "SEATTRACK_FRONT",
                           german ? "SITZWANNE_VORNE" : "SEATCUSHION_FRONT"};
  // Must be asked before fopen, which creates the file in mode "a+". A new file gets the heading
  // line, an existing one just another row.
  const bool existed = FileExists(path) == 1;
  std::FILE* f = std::fopen(path, "a+");
  if (!f) {
    std::printf("*** error creating/opening file '%s'\n    for output kinematic points\n", path);
    return;
  }
  std::printf("writing kinematic points to file '%s'\n  writing coordinates of ", path);
  if (!existed) {
    for (const char* n : points) std::fprintf(f, "%s;;;", n);
    std::fprintf(f, "\n");
  }
  for (int i = 0; i < 4; ++i) {
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(points[i], &local, &type, &id, &notFound);
    ScopedGeoObject o;
    const bool known = !notFound && type == GT_POINT && KGS_GetData(GT_POINT, id, &o.r) == 0;
    if (i) std::fprintf(f, "; ");
    if (known)
      std::fprintf(f, "%.1f; %.1f; %.1f", o.r.data.point.x, o.r.data.point.y, o.r.data.point.z);
    else
      std::fprintf(f, "[unknown]; [unknown]; [unknown]");
    std::printf("%s'%s'%s", i ? " " : "", points[i], known ? "" : "[unknown geometry point]");
  }
  std::fprintf(f, "\n");
  std::fclose(f);
  std::printf("\nfile successfully written\n");
}

// The torso objective for a torso angle and a lumbar curvature.
struct TorsoSearch {
  Run* r;
  double torsoAngle;
  // Counts over all torso angles of the stage, so the progress does not start again with each
  // angle.
  int evaluations;
};

int TorsoObjective(double curvature, void* user, double* value) {
  TorsoSearch& t = *static_cast<TorsoSearch*>(user);
  Run* r = t.r;
  ++t.evaluations;
  *value = 0;
  if (KV_LumbarCurvatureSet(r->manikin, curvature, t.torsoAngle) != 0) return 0;
  if (r->p.showIntermediatePostures) Redraw(r->manikin);
  double L[6] = {0, 0, 0, 0, 0, 0};
  if (KV_LoadDistributionCalculate(r->manikin, L) != 0) return 0;
  if (KV_KTC_CreateRefPoints(0, 0) != 0) return 0;
  SeatPartMesh pelvis, lordosis, whole;
  KV_SeatPartMeshBuild(r->p.nets[2], KV_SeatContourPoint, nullptr, &pelvis);
  KV_SeatPartMeshBuild(r->p.nets[1], KV_SeatContourPoint, nullptr, &lordosis);
  KV_SeatPartMeshBuild(r->p.nets[0], KV_SeatContourPoint, nullptr, &whole);
  bool ok = true;
  const t3DPoint gll = BodyPoint(r->manikin, "GLL", &ok), glk = BodyPoint(r->manikin, "GLK", &ok),
                 gbb = BodyPoint(r->manikin, "GBB", &ok);
  const t3DPoint a{glk.x - gll.x, glk.y - gll.y, glk.z - gll.z},
      b{glk.x - gbb.x, glk.y - gbb.y, glk.z - gbb.z};
  const double bb = b.x * b.x + b.y * b.y + b.z * b.z;
  // c is how far "GLL" lies along the way from "GLK" to "GBB", as a fraction. With heights 300,
  // 250 and 100 for GLK, GLL and GBB on one vertical, c = 50 * 200 / 40000 = 0.25, and the
  // lordosis gets 0.75 of L[2] plus 0.25 of L[3]. Missing points or coinciding ends give 0, which
  // means L[2] alone.
  const double c = ok && bb > 0 ? (a.x * b.x + a.y * b.y + a.z * b.z) / bb : 0;
  SeatPressureOptions o;
  o.element = 0;
  o.useMax = r->p.useMaxDistanceToSeat != 0;
  o.write = r->p.writePressureDistribution != 0;
  o.xDirection = r->p.useDistanceInXDirectionForPelvisBack != 0;
  o.method = r->p.torsoLoadMethods[0];
  o.name = "TotalPelvis";
  const double v0 = KV_SeatPressureDistribution(pelvis, r->back, L[2], o);
  o.xDirection = false;
  o.method = r->p.torsoLoadMethods[1];
  o.name = "TotalLordosis";
  const double v1 = KV_SeatPressureDistribution(lordosis, r->back, (1 - c) * L[2] + c * L[3], o);
  o.method = r->p.torsoLoadMethods[2];
  o.name = "TotalBack";
  const double v2 = KV_SeatPressureDistribution(whole, r->back, L[3], o);
  *value = std::fabs(v0) + std::fabs(v1) + std::fabs(v2);
  int aborted = 0;
  // From 55 up to 95: the 30th evaluation shows 75, and from the 60th on the value stays.
  KV_UpdateProgress(55 + std::min(40, t.evaluations * 40 / 60), &aborted);
  return aborted ? 118 : 0;
}

// Torso angle and lumbar curvature against the back: 0, 1053, 23 or 118.
int TorsoPosture(Run* r, bool determineBackAngle) {
  const KinematicSimulationParameter& p = r->p;
  bool ok = true;
  const t3DPoint skin = BodyPoint(r->manikin, p.torsoSkinPoint, &ok);
  const t3DPoint hip = BodyPoint(r->manikin, "GHZ", &ok);
  if (!ok) return 23;
  double alpha = 0;
  int rc = KV_SeatContactAngle(skin, hip, r->seat.points[3].y,
                               static_cast<unsigned long>(r->seat.backMiddleLine), &alpha);
  if (rc == 1) return 1053;
  if (rc) return 23;
  double tmin = 0, tmax = 0, T = 0;
  long state = 0;
  if (KVS_GetTorsoAngleData(r->manikin, &tmin, &tmax, &T, &state) != KVSERR_OK) return 23;
  // The range is centred on T - alpha. Without variation lower and upper are equal and the loop
  // below runs once, so just the curvature is searched.
  double lower = T - alpha, upper = T - alpha;
  if (p.torsoAngleVariationForSeatbackAdjustment || !determineBackAngle) {
    lower += p.deltaTorsoAngle[0];
    upper += p.deltaTorsoAngle[1];
  }
  TorsoSearch search{r, lower, 0};
  double bestAngle = lower, bestCurvature = p.lumbarCurvature[0], bestValue = HUGE_VAL;
  bool first = true;
  // For each angle the curvature is searched on its own. T = 25 and alpha = 5 with deltas -4 and 4
  // and step 2 try 16, 18, 20, 22 and 24. The small tolerance keeps the upper end in spite of
  // rounding; the step has to be above 0 for the loop to end.
  for (double tau = lower; tau <= upper + 1e-9; tau += p.deltaTorsoAngle[2]) {
    search.torsoAngle = tau;
    double curvature = 0, value = 0;
    rc = KV_SeatGoldenSection(p.lumbarCurvature[0], p.lumbarCurvature[1], p.lumbarCurvature[2],
                              TorsoObjective, &search, &curvature, &value);
    if (rc) return rc;
    // The first result is taken whatever its value; later ones must be strictly smaller, so the
    // lower angle wins a tie.
    if (first || value < bestValue) {
      bestAngle = tau;
      bestCurvature = curvature;
      bestValue = value;
      first = false;
    }
  }
  // The last evaluation need not have been the best one, so the best pair is set once more.
  return KV_LumbarCurvatureSet(r->manikin, bestCurvature, bestAngle) == 0 ? 0 : 23;
}

// The joint fixations of a stage: each joint is fixed at its current
// angles; a fixation the task had before keeps its identifier and gets its
// state back, the others are deleted again.
struct StageFixations {
  // Scope object: the constructor notes the fixations the task already has, Fix adds more, and the
  // destructor undoes it. Keep it as a local and do not copy it, since a copy would run the
  // cleanup a second time.
  long manikin = 0;
  std::vector<long> added;
  std::vector<std::pair<long, long>> kept;  // identifier, state
  explicit StageFixations(long m) : manikin(m) {
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tRestrictionList joints{}, fixes{}, targets{}, limits{};
    if (KVS_GetRestrictions(m, &pelvis, &joints, &grips, &fixes, &targets, &limits) != KVSERR_OK)
      return;
    const tJointFixRestri* j = static_cast<const tJointFixRestri*>(joints.entries);
    // States are noted with the identifiers because Fix defines a joint's fixation as active even
    // where the task had it switched off.
    for (int i = 0; i < joints.count && j; ++i) kept.push_back({j[i].id, j[i].state});
    for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                        &grips.right.condition, &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    for (tRestrictionList* list : {&joints, &fixes, &targets, &limits}) FreeList(list);
  }
  void Fix(long joint) {
    long id = -1;
    if (KVS_DefineJointFixRestri(manikin, joint, RESTR_ACTIVE, "", &id) != KVSERR_OK) return;
    // An identifier known from before belongs to the task and must survive the destructor's
    // deletion; a joint fixed twice is entered once.
    for (const auto& k : kept)
      if (k.first == id) return;
    if (std::find(added.begin(), added.end(), id) == added.end()) added.push_back(id);
  }
  // The joints at which the elements of the chain below `first` start.
  void FixChain(const char* first) {
    tListObject list{};
    if (KVS_CalcChainElements(manikin, ECT_LINKCHAIN, first, nullptr, &list.names) != KVSERR_OK)
      return;
    for (int i = 0; i < list.names.count; ++i) {
      long joint = 0;
      if (KVS_GetStartJoint(manikin, list.names.names[i], &joint) == KVSERR_OK) Fix(joint);
    }
    if (list.names.count > 0) DestroyListObjectCont(&list, LT_NAMES);
  }
  ~StageFixations() {
    tIDList ids{};
    ids.count = static_cast<int>(added.size());
    ids.ids = added.data();
    // The added fixations are deleted first; then the task's own ones get back the states they had
    // at construction.
    if (!added.empty()) KVS_DelJointFixRestri(manikin, 20524, &ids);
    for (const auto& k : kept) KVS_SetRestriState(manikin, RT_JOINT_FIXATION, k.first, k.second);
  }
};

const char* const kLumbarJoints[] = {"GLK", "GLL", "GBL", "GBB"};

// One variant of the whole posture from the current one: pelvis held, the
// leg chains fixed, the lumbar joints fixed (variant 1) or their current
// angles about z made the optimal ones (variant 0, the posture model kept).
int TotalPostureVariant(Run* r, int variant) {
  // The pelvis's rotation held by its restriction, its position by a
  // fixation of "GHZ".
  KV_SeatPelvisHold(r->manikin);
  bool ok = true;
  const t3DPoint h = BodyPoint(r->manikin, "GHZ", &ok);
  long point = -1;
  if (!ok || KVS_DefineFixRestri(r->manikin, "GHZ", h.x, h.y, h.z, 0, "", 0, &point) != KVSERR_OK) {
    KV_SeatPelvisPop(r->manikin);
    return 23;
  }
  int rc = 0;
  {
    // The inner block makes fix release its joints before the hip fixation and the pelvis hold are
    // taken back.
    StageFixations fix(r->manikin);
    fix.FixChain("OSL");
    fix.FixChain("OSR");
    long model = 0;
    const bool haveModel = KVS_GetPostureModel(r->manikin, &model) == KVSERR_OK;
    // A user-defined model keeps its own optimal angles: they are put back
    // rather than reset.
    std::vector<std::pair<long, double>> optimal;
    for (const char* name : kLumbarJoints) {
      long joint = 0;
      if (KVS_MapName2Id(r->manikin, MPM_JOINT, name, &joint) != KVSERR_OK) continue;
      t3DAngle a{}, o{}, base{};
      if (variant == 1) {
        fix.Fix(joint);
      } else if (KVS_GetJointAngles(r->manikin, joint, &a) == KVSERR_OK) {
        // Read before the new value is set; without it a user-defined model could not be given its
        // angles back.
        if (KVS_GetOptimalAngles(r->manikin, joint, &o, &base) == KVSERR_OK)
          optimal.push_back({joint, o[2]});
        // The lumbar joint stays free and is merely drawn to its present angle, which is the
        // difference to variant 1.
        KVS_SetOptimalAngle(r->manikin, joint, DOF_Z, a[2]);
      }
    }
    // The pelvis is held: no pre-positioning.
    tAnimParam options = *r->options;
    options.prepositionMode = PS_PREPOSITION_OFF;
    rc = KV_CallHook(KV_GetPostureComputation()->autoMove, r->manikin, &options, r->diag, 0, 0, 0);
    if (variant == 0 && haveModel && model == PM_USERDEF) {
      for (const auto& o : optimal) KVS_SetOptimalAngle(r->manikin, o.first, DOF_Z, o.second);
    } else if (variant == 0) {
      KVS_ResetOptimalAngles(r->manikin);
      if (haveModel) KVS_SetPostureModel(r->manikin, model);
    }
  }
  tIDList ids{1, &point};
  KVS_DelFixRestr(r->manikin, FEM_DEL_SPECIFIED, &ids);
  KV_SeatPelvisPop(r->manikin);
  if (r->p.showIntermediatePostures) Redraw(r->manikin);
  return rc;
}

// The whole posture: variant 1 alone with favour seat back, else both from
// the same start, keeping the one with the smaller torso angle (variant 0
// when equal).  0, 23 (no torso angle) or the posture calculation's code.
int TotalPosture(Run* r, bool favourBack) {
  double tmin = 0, tmax = 0, t0 = 0, t1 = 0;
  long state = 0;
  if (favourBack) {
    const int rc = TotalPostureVariant(r, 1);
    if (rc) return rc;
    return KVS_GetTorsoAngleData(r->manikin, &tmin, &tmax, &t1, &state) == KVSERR_OK ? 0 : 23;
  }
  tKvManState start{}, first{};
  KV_SaveManState(&start, KV_MS_ALL);
  int rc = TotalPostureVariant(r, 0);
  if (rc == 0 && KVS_GetTorsoAngleData(r->manikin, &tmin, &tmax, &t0, &state) != KVSERR_OK) rc = 23;
  if (rc == 0) {
    KV_SaveManState(&first, KV_MS_ALL);
    // Variant 1 starts from the same posture as variant 0, otherwise the torso angles could not be
    // compared.
    KV_RestoreManState(&start, start.flags);
    rc = TotalPostureVariant(r, 1);
    if (rc == 0 && KVS_GetTorsoAngleData(r->manikin, &tmin, &tmax, &t1, &state) != KVSERR_OK)
      rc = 23;
    // At this point the manikin stands in variant 1. Angles of 24 and 26 bring variant 0 back; 27
    // and 26 leave variant 1 in place.
    if (rc == 0 && t0 <= t1) KV_RestoreManState(&first, first.flags);
    KV_FreeManState(&first);
  }
  KV_FreeManState(&start);
  return rc;
}

// The angle (degrees) of the line from "GHZ" to the knee point: acos of
// the negated x of its unit vector, negative when it points down.
double ThighAngle(long manikin, const char* knee, bool* ok) {
  const t3DPoint h = BodyPoint(manikin, "GHZ", ok), k = BodyPoint(manikin, knee, ok);
  const double len = Distance(h, k);
  // Written as a negation so that a length that is not a number is refused too.
  if (!(len > 0)) {
    *ok = false;
    return 0;
  }
  // The angle is 0 for a thigh along negative x. A knee at 400 in that direction and 300 above the
  // hip gives acos(400 / 500), about 36.9 degrees, and 300 below it -36.9. The limits keep
  // rounding from pushing the argument outside acos's range.
  const double a =
      std::acos(std::max(-1.0, std::min(1.0, -(k.x - h.x) / len))) * 180 / 3.14159265358979323846;
  return k.z - h.z < 0 ? -a : a;
}

// The active, fulfilled restrictions on a leg: fixations of its joints and
// fixed points, targets and limit surfaces of body points that the hip
// joint moves.
int LegRestrictions(long manikin, long hip, const std::vector<long>& legJoints) {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList joints{}, fixes{}, targets{}, limits{};
  if (KVS_GetRestrictions(manikin, &pelvis, &joints, &grips, &fixes, &targets, &limits) !=
      KVSERR_OK)
    return 0;
  int count = 0;
  // A restriction counts when it is active and the kernel says it is fulfilled; a failed query
  // counts as not fulfilled.
  auto holds = [&](long id, long state) {
    long fulfilled = 0;
    return state == RESTR_ACTIVE && KVS_IsFulfilled(manikin, id, &fulfilled) == KVSERR_OK &&
           fulfilled == 1;
  };
  // The point must lie on the chain moved by the hip joint; a null name or an unknown point does
  // not count.
  auto onLeg = [&](const char* name) {
    long point = 0, flag = 0;
    return name && KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &point) == KVSERR_OK &&
           KVS_IsPointPartOfChain(manikin, hip, point, &flag) == KVSERR_OK && flag == 1;
  };
  const tJointFixRestri* j = static_cast<const tJointFixRestri*>(joints.entries);
  for (int i = 0; i < joints.count && j; ++i) {
    long joint = 0;
    if (j[i].jointName && KVS_MapName2Id(manikin, MPM_JOINT, j[i].jointName, &joint) == KVSERR_OK &&
        std::find(legJoints.begin(), legJoints.end(), joint) != legJoints.end() &&
        holds(j[i].id, j[i].state))
      ++count;
  }
  const tFixRestri* f = static_cast<const tFixRestri*>(fixes.entries);
  for (int i = 0; i < fixes.count && f; ++i)
    if (onLeg(f[i].bodyPointName) && holds(f[i].id, f[i].state)) ++count;
  if (targets.type == RT_TARGET_POINT) {
    const tTargetRestri* t = static_cast<const tTargetRestri*>(targets.entries);
    for (int i = 0; i < targets.count && t; ++i)
      if (onLeg(t[i].bodyObjectName) && holds(t[i].id, t[i].state)) ++count;
  }
  if (limits.type == RT_LIMIT_SURF_POINT) {
    const tOrDistRestri* l = static_cast<const tOrDistRestri*>(limits.entries);
    for (int i = 0; i < limits.count && l; ++i)
      if (onLeg(l[i].bodyObjectName) && holds(l[i].id, l[i].state)) ++count;
  }
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
  for (tRestrictionList* list : {&joints, &fixes, &targets, &limits}) FreeList(list);
  return count;
}

// The hip joint turned to `angle` about z (clamped to its limits) and fixed.
void FixHip(long manikin, long hip, double angle, StageFixations* fix) {
  t3DDof dof{};
  t3DAngle a{};
  // Without the present angles nothing is turned or fixed, because the x and y parts have to be
  // kept.
  if (KVS_GetJointAngles(manikin, hip, &a) != KVSERR_OK) return;
  if (KVS_GetJointAngleLimits(manikin, hip, &dof) == KVSERR_OK && dof.dofExists[2])
    angle = std::max(dof.dofLimits[2][0], std::min(dof.dofLimits[2][1], angle));
  a[2] = angle;
  KVS_MoveJoint(manikin, hip, &a, AM_ABSOLUTE);
  fix->Fix(hip);
}

// The knee point kept on the side of the plane through "GHZ" with the
// normal (sin θ, 0, cos θ): the plane's name, or "" when it cannot be made.
std::string ThighPlane(long manikin, const char* name, double theta, const char* knee, long* id) {
  bool ok = true;
  const t3DPoint h = BodyPoint(manikin, "GHZ", &ok);
  const double t = theta * 3.14159265358979323846 / 180;
  const double n[3] = {std::sin(t), 0, std::cos(t)};
  kvs_geometry_object form{};
  form.type = GT_PLANE;
  // The last value is the normal times h, so the plane passes through the hip. For 10 degrees the
  // normal is about (0.174, 0, 0.985): a knee 400 towards negative x lies on the plane when it is
  // 70.5 above the hip, which is the angle ThighAngle would give.
  form.data.plane = CPlane{n[0], n[1], n[2], n[0] * h.x + n[1] * h.y + n[2] * h.z};
  ScopedGeoObject plane;
  plane.r.type = GT_PLANE;
  long global = 0, local = 0;
  if (!ok || rbrenaC(&form, &plane.r) != 0 ||
      KV_UtilCreateGeoObjectWithNameOnAnyLayer(&plane.r, KV_LAYER_CONSTRUCTION, &global, &local,
                                               name, 1) != 0)
    return "";
  tOrDistRestri r{};
  r.bodyObjectName = const_cast<char*>(knee);
  r.geomObjName = const_cast<char*>(name);
  r.orientationType = 1;
  r.minDist = 0;
  // On failure the plane goes away again and the empty name tells the caller there is nothing to
  // remove. On success the caller deletes the restriction first and then the plane it refers to.
  if (KVS_DefineOrDistRestri(manikin, &r) != KVSERR_OK) {
    KV_UtilDeleteGeoObject(name);
    return "";
  }
  *id = r.id;
  return name;
}

// The thigh inclination of each leg towards the target angles θ1 (buttock
// load with the thigh load) and θ3 (three times the thigh load), the pelvis
// and every joint off the leg held: 0, 23, 118 or the posture's code.
double g_thighTargets[2] = {0, 0};

int ThighInclination(Run* r, double theta1, double theta3) {
  const long m = r->manikin;
  // Kept in file-level variables for KV_SeatThighTargets and set before the first failure can
  // occur, so they are there after a failed stage as well.
  g_thighTargets[0] = theta1;
  g_thighTargets[1] = theta3;
  KV_SeatPelvisHold(m);
  bool ok = true;
  const t3DPoint h = BodyPoint(m, "GHZ", &ok);
  long point = -1;
  if (!ok || KVS_DefineFixRestri(m, "GHZ", h.x, h.y, h.z, 0, "", 0, &point) != KVSERR_OK) {
    KV_SeatPelvisPop(m);
    return 23;
  }
  tAnimParam options = *r->options;
  options.prepositionMode = PS_PREPOSITION_OFF;
  struct Leg {
    const char *parts[4], *hip, *knee, *plane;
  };
  const Leg legs[2] = {
      {{"OSL", "USL", "FUL", "FBL"}, "GHUL", "GKNL", "PLANE_FOR_LEFT_THIGH_ANGLE"},
      {{"OSR", "USR", "FUR", "FBR"}, "GHUR", "GKNR", "PLANE_FOR_RIGHT_THIGH_ANGLE"}};
  long pelvisJoint = 0, hip = 0;
  KVS_MapName2Id(m, MPM_JOINT, "GHZ", &pelvisJoint);
  int rc = 0, steps = 0;
  // The legs go one after the other: others is renewed for each, so the second leg is worked on
  // with the first one fixed in its new posture.
  for (const Leg& leg : legs) {
    if (rc) break;
    std::vector<long> legJoints;
    for (const char* part : leg.parts) {
      long joint = 0;
      if (KVS_GetStartJoint(m, part, &joint) == KVSERR_OK) legJoints.push_back(joint);
    }
    if (KVS_MapName2Id(m, MPM_JOINT, leg.hip, &hip) != KVSERR_OK) {
      rc = 23;
      break;
    }
    StageFixations others(m);
    tListObject list{};
    if (KVS_GetJointAngleList(m, &list.joints) == KVSERR_OK) {
      for (int i = 0; i < list.joints.count; ++i) {
        const long joint = list.joints.ids[i];
        if (joint != pelvisJoint &&
            std::find(legJoints.begin(), legJoints.end(), joint) == legJoints.end())
          others.Fix(joint);
      }
      DestroyListObjectCont(&list, LT_JOINTS);
    }
    // The baseline for the steps: with n0 = 2, a step that ends with 3 fulfilled restrictions has
    // gained one over the start, and the leg is done; with 2 the next step is tried.
    const int n0 = LegRestrictions(m, hip, legJoints);
    std::vector<std::array<double, 3>> saved;
    for (long joint : legJoints) {
      t3DAngle a{};
      KVS_GetJointAngles(m, joint, &a);
      saved.push_back({a[0], a[1], a[2]});
    }
    // Step 1 fixes the hip at theta1, step 2 just compares, step 3 limits the knee by a plane at
    // theta3, step 4 fixes the hip at theta3. The loop leaves at the first step that meets the
    // count.
    for (int step = 1; step <= 4 && rc == 0; ++step) {
      // Each step begins with the leg's angles from before the stage, so a failed attempt does not
      // carry over.
      for (size_t i = 0; i < legJoints.size(); ++i) {
        t3DAngle a = {saved[i][0], saved[i][1], saved[i][2]};
        KVS_MoveJoint(m, legJoints[i], &a, AM_ABSOLUTE);
      }
      int count = -1;
      if (step == 2) {
        bool known = true;
        const double now = ThighAngle(m, leg.knee, &known);
        // A thigh that already stands at theta3 or above needs no further step. The angle measured
        // is the starting one, as the joints were just reset; if it is unknown, the steps go on.
        if (known && !(theta3 > now)) count = n0 + 1;  // ends the leg
      } else {
        StageFixations fix(m);
        long limit = -1;
        std::string plane;
        // The hip joint's angle is the thigh angle plus 90: theta1 = 10 asks for 100, which FixHip
        // limits to the joint's range.
        if (step == 3)
          plane = ThighPlane(m, leg.plane, theta3, leg.knee, &limit);
        else
          FixHip(m, hip, (step == 1 ? theta1 : theta3) + 90, &fix);
        rc = KV_CallHook(KV_GetPostureComputation()->autoMove, m, &options, r->diag, 0, 0, 0);
        // Counted while the step's fixation or plane is still in force; both are gone before the
        // next step.
        count = LegRestrictions(m, hip, legJoints);
        if (!plane.empty()) {
          tIDList ids{1, &limit};
          KVS_DelOrDistRestri(m, REM_DEL_SPECIFIED, &ids);
          KV_UtilDeleteGeoObject(plane.c_str());
        }
      }
      ++steps;
      // Eight steps, two legs with four each, share the range from 32 to 52; the fourth step shows
      // 42.
      if (rc == 0 && Advance(32 + steps * 20 / 8)) rc = 118;
      if (count == n0 + 1) break;
    }
  }
  tIDList ids{1, &point};
  KVS_DelFixRestr(m, FEM_DEL_SPECIFIED, &ids);
  KV_SeatPelvisPop(m);
  if (r->p.showIntermediatePostures) Redraw(m);
  return rc;
}

// The run after its checks: 0 or a code; *restore says whether a failure
// puts the saved state back.
int Sequence(Run* r, bool* restore) {
  *restore = true;
  const KinematicSimulationParameter& p = r->p;
  HeightAdjustment(r);
  if (Advance(2)) return 118;
  // Contour measures with the contour manikin in its default state.
  KV_Statusline(172, MSG_PAR_END);
  r->contourWasActive = KV_KTC_TamberContourIsActivated() != 0;
  KV_KTC_TamberContourNewWithoutClosingWindow();
  // The default posture serves the measuring alone. The manikin's own state is put back before rc
  // is tested, so a failed measurement does not leave it there.
  tKvManState contour{};
  KV_SaveManState(&contour, KV_MS_ALL);
  int rc = KV_KTC_ManikinToDefaultState(1);
  if (rc == 0) rc = KV_KTC_CreateRefPoints(0, 0);
  if (rc == 0) rc = Measures(r);
  KV_RestoreManState(&contour, contour.flags);
  KV_FreeManState(&contour);
  if (rc != 0) return 23;
  if (StartPoint(r, r->measures[5], r->measures[2], &r->start)) return 23;
  if (Checked("W_KV_DefSeatInteraction.CB_DetSeatLongAdj")) {
    KV_Statusline(173, MSG_PAR_END);
    const t3DPoint R = r->seat.trackRear, F = r->seat.trackFront;
    const double len = Distance(F, R);
    // The track needs an extent in x, as the adjustment below divides by F.x - R.x.
    if (std::fabs(F.x - R.x) >= 0.01) {
      const double d = r->seat.longitudinal;
      // The hip is put where it would be with the seat at the middle of its track. With the track
      // 200 long towards negative x and an adjustment of 60, the hip moves by -100 + 60 = -40 in
      // x.
      t3DPoint to{r->start.x + (F.x - R.x) / 2 - d * (F.x - R.x) / len,
                  r->start.y + (F.y - R.y) / 2 - d * (F.y - R.y) / len,
                  r->start.z + (F.z - R.z) / 2 - d * (F.z - R.z) / len};
      to = {std::round(to.x), std::round(to.y), std::round(to.z)};
      long ghz = 0;
      KVS_MapName2Id(r->manikin, MPM_BODYPOINT, "GHZ", &ghz);
      KVS_TranslateManikin(r->manikin, AM_ABSOLUTE, &to, ghz);
      KV_CallHook(KV_GetPostureComputation()->setNeutralPosture, r->manikin);
      if (p.showIntermediatePostures) Redraw(r->manikin);
      // The pelvis free fore and aft for this call, so that the posture can
      // settle along the track; the task's pelvis restriction comes back.
      const bool pushed = KV_SeatPelvisFreeX(r->manikin);
      const long mode = r->options->prepositionMode;
      r->options->prepositionMode = PS_PREPOSITION_OFF;
      KV_CallHook(KV_GetPostureComputation()->autoMove, r->manikin, r->options, r->diag, 0, 0, 0);
      r->options->prepositionMode = mode;
      if (pushed) KV_SeatPelvisPop(r->manikin);
      if (p.showIntermediatePostures) Redraw(r->manikin);
      bool ok = true;
      double X = BodyPoint(r->manikin, "GHZ", &ok).x;
      if (p.useSeatHorizontalAdjustmentRegression && KV_SeatRegressionTarget(r->manikin, &X))
        X = 0;  // no target
      if (ok && X != 0) {
        // The hip's way in x is turned into a way along the track and added to the old adjustment.
        // In the example above a hip 20 further towards negative x than the start point gives -20
        // * 200 / -200 + 60 = 80, rounded to tenths.
        const double adj = std::round(((X - r->start.x) * len / (F.x - R.x) + d) * 10) / 10;
        KV_SeatDefSetLongAdj(adj, 0);
        KV_SeatDefGetDefinition(&r->seat);
        if (p.showIntermediateSeatDefinitions) UpdateExistingWorkspaces(8);
        if (StartPoint(r, r->measures[5], r->measures[2], &r->start)) return 23;
      }
    }
  }
  if (Advance(4)) return 118;
  // A reference, so s shows the new seat after r->seat is read again further down.
  const SeatDefData& s = r->seat;
  KV_SetSeatBackCoordSys(s.points[2], s.points[3], s.points[5], s.backAngle);
  KV_SetSeatCushionCoordSys(s.points[2], s.points[3], s.points[4], s.cushionAngle);
  if (Advance(5)) return 118;
  // Start posture with "GHZ" as the pre-adjustment point.
  KV_Statusline(174, MSG_PAR_END);
  KVS_GetPreAdjustmentPoint(r->manikin, &r->preAdjustment);
  KVS_SetPreAdjustmentPoint(r->manikin, "GHZ");
  if ((rc = StartPosture(r)) != 0) return rc;
  // The call succeeded but its diagnosis is not MD_OK. The warning is given here and the posture
  // is left as it came out; the caller returns 895 without a second message.
  if (*r->diag != MD_OK) {
    *restore = false;
    KV_Message(kWindow, KV_SEV_WARNING, KV_MB_OK, 895, nullptr, MSG_PAR_END);
    return 895;
  }
  if (p.showIntermediatePostures) Redraw(r->manikin);
  if (Advance(9)) return 118;
  // Taken after the seat's height and longitudinal adjustment, because the triangles have to
  // describe where the seat parts stand now.
  if (KV_SeatTrianglesOf(static_cast<unsigned long>(s.backGroup), &r->back)) return 23;
  if (s.springModel && KV_SeatTrianglesOf(static_cast<unsigned long>(s.cushionGroup), &r->cushion))
    return 23;
  if (Advance(12)) return 118;
  if (s.springModel) {
    if (p.calculateButtockPosture) {
      KV_Statusline(175, MSG_PAR_END);
      SeatSearchContext c;
      c.manikin = r->manikin;
      c.p = &r->p;
      c.back = &r->back;
      c.cushion = &r->cushion;
      c.options = r->options;
      c.diag = r->diag;
      c.start = r->start;
      c.progress = 12;
      KV_SeatSearchUseKernel(&c);
      t3DPoint best{};
      rc = p.downhillSimplex ? KV_SeatButtockSimplex(&c, &best) : KV_SeatButtockGrid(&c, &best);
      if (rc) return rc;
    }
  } else if (p.calculateButtockPosture || p.calculateThighInclination) {
    // The cushion's sinking under the body's loads; the buttocks follow the
    // sunk cushion towards the back.
    const t3DPoint w1 = s.points[2], w2 = s.points[3];
    const double len = Distance(w1, w2);
    // The same angle as in ThighAngle, for the line between the two seat points: from (0, 0, 0) to
    // (-300, 0, 40) it is about 7.6 degrees. A second point that is not more than 0.9 higher makes
    // it negative.
    double pan = len > 0 ? std::acos(std::max(-1.0, std::min(1.0, -(w2.x - w1.x) / len))) * 180 /
                               3.14159265358979323846
                         : 0;
    if (w2.z - w1.z <= 0.9) pan = -pan;
    double L[6] = {0, 0, 0, 0, 0, 0};
    if (KV_LoadDistributionCalculate(r->manikin, L) != 0) return 23;
    // The heights c and d are 0: the sinking is then the height of "GHZ"
    // over the undeformed cushion line (the hip height less the cushion's
    // compression), the angle the thigh's.
    double sinking = 0, angle = 0;
    int clamped = 0;
    const double c = 0, d = 0;
    // The call with three times the thigh load comes first and gives theta3. The second writes
    // sinking and angle anew, so both belong to the single load from then on; swapping the calls
    // would swap them.
    if ((rc = KV_CalcSeatCushionSinking(L[1], 3 * L[0], r->measures, c, d, s.cushionAngle, pan,
                                        &sinking, &angle, &clamped)))
      return rc;
    const double theta3 = angle;
    if ((rc = KV_CalcSeatCushionSinking(L[1], L[0], r->measures, c, d, s.cushionAngle, pan,
                                        &sinking, &angle, &clamped)))
      return rc;
    if (p.calculateButtockPosture) {
      KV_Statusline(175, MSG_PAR_END);
      // The cushion middle line raised by the sinking, the back line moved
      // forward by the pelvis depth: "GHZ" at their closest points.
      if ((rc = ButtockToBack(r, sinking)) != 0) return rc;
    }
    if (p.calculateThighInclination) {
      KV_Statusline(176, MSG_PAR_END);
      if ((rc = ThighInclination(r, angle, theta3)) != 0) return rc;
    }
  }
  if (Advance(52)) return 118;
  // Back contact and the seat back angle.
  bool contact = Checked("W_KV_DefSeatInteraction.CB_FavorSeatBack");
  // Contact is assumed and withdrawn just when a gap was measured. With a limit of 10, a back at x
  // 520 and a skin point at 505 are 15 apart: no contact. If a point or the distance cannot be
  // had, contact stands.
  if (!contact) {
    contact = true;
    t3DPoint point{};
    if (KV_KTC_CreateRefPoints(0, 0) == 0 && KV_SeatContourPoint(191, &point, nullptr)) {
      unsigned long local = 0, id = 0;
      long type = 0, notFound = 1;
      KGS_GetTypeAndIdsByName("KT_CONT_POINT191", &local, &type, &id, &notFound);
      t3DPoint onPoint{}, onBack{};
      double dist = 0;
      if (!notFound && KV_CalcDistance(id, static_cast<unsigned long>(s.backMiddleLine), &onPoint,
                                       &onBack, &dist) == 0)
        contact = !(onBack.x - point.x > p.epsDistanceToBack);
    }
    KV_KTC_DeleteRefPoints();
  }
  if (contact && Checked("W_KV_DefSeatInteraction.CB_DetSeatBackAngle")) {
    KV_Statusline(177, MSG_PAR_END);
    bool ok = true;
    const t3DPoint skin = BodyPoint(r->manikin, p.backAngleSkinPoint, &ok);
    if (!ok) return 23;
    double angle = 0;
    rc = KV_SeatContactAngle(skin, s.points[5], s.points[3].y,
                             static_cast<unsigned long>(s.backMiddleLine), &angle);
    if (rc == 1) return 1052;
    if (rc) return 23;
    KV_SeatDefSetBackAngle(angle, 0);
    KV_SeatDefGetDefinition(&r->seat);
    // The back has turned, so the triangles for the torso stage are read again.
    if (KV_SeatTrianglesOf(static_cast<unsigned long>(r->seat.backGroup), &r->back)) return 23;
  }
  if (Advance(55)) return 118;
  // The torso is fitted when the back angle was not to be determined, or when the parameters ask
  // for it in addition.
  if (contact && p.calculateTorsoPosture &&
      (p.torsoAdjustmentForSeatbackAdjustment ||
       !Checked("W_KV_DefSeatInteraction.CB_DetSeatBackAngle"))) {
    KV_Statusline(178, MSG_PAR_END);
    if ((rc = TorsoPosture(r, Checked("W_KV_DefSeatInteraction.CB_DetSeatBackAngle"))) != 0)
      return rc;
  }
  if (p.calculateTotalPosture) {
    KV_Statusline(179, MSG_PAR_END);
    if ((rc = TotalPosture(r, Checked("W_KV_DefSeatInteraction.CB_FavorSeatBack"))) != 0) return rc;
  }
  if (Advance(99)) return 118;
  return 0;
}

}  // namespace

namespace {
// What is needed to set the pelvis restrictions again: the degrees of freedom and, in states,
// those of rotation [0] and translation [1].
struct PelvisBackup {
  tPelvisDOFs dofs;
  long ids[2];
  long states[2];
};
std::vector<PelvisBackup> g_pelvisStack;
}  // namespace

// Holds at most three backups and leaves the stack as it is when full or when the restrictions
// cannot be read; KV_SeatPelvisFreeX sees this by the depth.
void KV_SeatPelvisPush(long manikin) {
  if (g_pelvisStack.size() >= 3) return;
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList joints{}, fixes{}, targets{}, limits{};
  if (KVS_GetRestrictions(manikin, &pelvis, &joints, &grips, &fixes, &targets, &limits) !=
      KVSERR_OK)
    return;
  PelvisBackup b{};
  for (int k = 0; k < 3; ++k) {
    b.dofs.rotation[k] = pelvis.rotation.fixed[k] ? JF_FIXED : JF_FREE;
    b.dofs.translation[k] = pelvis.translation.fixed[k] ? JF_FIXED : JF_FREE;
  }
  b.ids[0] = pelvis.rotation.id;
  b.ids[1] = pelvis.translation.id;
  b.states[0] = pelvis.rotation.state;
  b.states[1] = pelvis.translation.state;
  g_pelvisStack.push_back(b);
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
  for (tRestrictionList* list : {&joints, &fixes, &targets, &limits}) FreeList(list);
}

void KV_SeatPelvisPop(long manikin) {
  if (g_pelvisStack.empty()) return;
  PelvisBackup b = g_pelvisStack.back();
  // Removed before the kernel is asked, so a refusal does not leave the entry for the next pop.
  g_pelvisStack.pop_back();
  long ids[2] = {-1, -1};
  if (KVS_SetPelvisDOFs(manikin, &b.dofs, "", ids) != KVSERR_OK) return;
  // Setting the degrees of freedom hands out identifiers; the saved states go to these, and -1
  // stands for no restriction.
  for (int k = 0; k < 2; ++k)
    if (ids[k] != -1) KVS_SetRestriState(manikin, RT_PELVIS, ids[k], b.states[k]);
}

int KV_SeatPelvisDepth() { return static_cast<int>(g_pelvisStack.size()); }

void KV_SeatThighTargets(double* theta1, double* theta3) {
  *theta1 = g_thighTargets[0];
  *theta3 = g_thighTargets[1];
}

// True obliges the caller to pop. The pushed entry supplies the present degrees of freedom, of
// which the x translation is freed.
bool KV_SeatPelvisFreeX(long manikin) {
  const size_t depth = g_pelvisStack.size();
  KV_SeatPelvisPush(manikin);
  if (g_pelvisStack.size() == depth) return false;
  tPelvisDOFs dofs = g_pelvisStack.back().dofs;
  dofs.translation[0] = JF_FREE;
  long ids[2] = {-1, -1};
  KVS_SetPelvisDOFs(manikin, &dofs, "", ids);
  return true;
}

// Fixes the rotation and frees the translation; the place is held by the "GHZ" fixation that the
// callers define next. To be followed by KV_SeatPelvisPop.
void KV_SeatPelvisHold(long manikin) {
  KV_SeatPelvisPush(manikin);
  tPelvisDOFs held{};
  for (int k = 0; k < 3; ++k) {
    held.rotation[k] = JF_FIXED;
    held.translation[k] = JF_FREE;
  }
  long ids[2] = {-1, -1};
  KVS_SetPelvisDOFs(manikin, &held, "", ids);
}

int KV_SeatRegressionTarget(long manikin, double* x) {
  *x = 0;
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return 1;
  const bool man = state.gender == GENDER_MAN, woman = state.gender == GENDER_WOMAN;
  const std::string shoes = state.shoeModel ? state.shoeModel : "";
  kvsFreeString(&state.shoeModel);
  const char* foot = nullptr;
  // The foot point depends on the shoe: one point without a shoe, one per gender for the known
  // model; another model leaves foot null and the function answers 1.
  if (shoes.empty())
    foot = "FBR_0_5";
  else if (shoes == "Pelko")
    foot = man ? "ManRightShoePelko.SHOE_066" : "WomanRightShoePelko.SHOE_056";
  // The target is linear in this measure plus the foot point's x. For a man with M = 1750 it is
  // 0.35170051 * 1750 + 241.57, about 857.05, plus at[0].
  const double M = state.leadMeasures[0];
  double at[3] = {0, 0, 0};
  if (!(man || woman) || !foot || M < 0 || KV_MotionLibGetBodyPointCoords(foot, manikin, at) != 0)
    return 1;
  *x = man ? 0.35170051 * M + 241.5718678 + at[0] : 0.733820659 * M - 385.0329657 + at[0];
  return 0;
}

extern "C" int KV_DoAutoMoveWithSeatInteraction(long manikin, tAnimParam* options, long* diag,
                                                int refreshAtEnd) {
  if (!options || !diag) return 23;
  // A refused question is no error: 0 comes back and diag keeps its value.
  if (!PreCheck(manikin, Checked("W_KV_DefSeatInteraction.CB_FavorSeatBack"))) {
    KV_CallHook(g_setAutoMoveState, 0);
    return 0;
  }
  Run r;
  r.manikin = manikin;
  r.options = options;
  r.diag = diag;
  if (const int rc = KV_ReadKinematicSimulationParameter(&r.p)) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "readKinematicSimulationParameter", MSG_PAR_END);
    KV_CallHook(g_setAutoMoveState, 0);
    (void)rc;
    return 23;
  }
  int rc = KV_SeatDefGetDefinition(&r.seat);
  // rc doubles as the message number, and the first check that fails decides it. The manikin and
  // the seat have not been changed yet, so no cleanup is needed.
  if (rc == 0) rc = KV_SeatStiffnessStatus(r.seat.springModel ? 2 : 0);
  if (rc == 0) rc = KV_SeatStiffnessStatus(1);
  if (rc != 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    KV_CallHook(g_setAutoMoveState, 0);
    return rc;
  }
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_SimulationSeatInteraction");
  if (DM_ID cancel = KV_FindObject("W_KV_AutomaticMovement.PB_Cancel"))
    BdmSetBoolean(cancel, DMA_sensitive, 0, true);
  KV_UpdateProgressShow();
  r.saved = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  // Without a complete saved state there is nothing to go back to, so Cleanup frees without
  // restoring.
  if (!r.saved || KV_SaveManState(r.saved, KV_MS_ALL) != 0) {
    Cleanup(&r, false);
    return 23;
  }
  bool restore = true;
  rc = Sequence(&r, &restore);
  if (rc == 895) {
    Cleanup(&r, false);
    return 895;
  }
  if (rc != 0) {
    // The state is restored before the message opens, so the user reads it with the old posture in
    // place.
    Cleanup(&r, restore);
    if (rc == 23)
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
                 "KV_DoAutoMoveWithSeatInteraction", MSG_PAR_END);
    else
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // Done: one undo step back to the posture before the run.
  r.back.clear();
  r.cushion.clear();
  if (r.preAdjustment) {
    KVS_SetPreAdjustmentPoint(manikin, r.preAdjustment);
    StrFreeF2(&r.preAdjustment, __FILE__, __LINE__);
  }
  KV_KTC_DeleteRefPoints();
  tKvManState* saved = r.saved;
  // The run gives the state up here: it goes to the undo step, whose result becomes the
  // function's.
  r.saved = nullptr;
  rc = KV_UseManStateForUndo(saved, "TX_KV_AutoMove");
  if (refreshAtEnd) Redraw(manikin);
  KV_CallHook(KV_GetPostureComputation()->evaluateDiagFlag, *diag);
  if (!r.p.showIntermediateSeatDefinitions) UpdateExistingWorkspaces(8);
  if (r.contourWasActive) KV_KTC_TamberContourActivate(0);
  KV_CallHook(g_updateRestrictionStates);
  WriteKinematicPoints();
  KV_UpdateProgressHide();
  KV_Statusline(1, MSG_PAR_END);
  if (DM_ID cancel = KV_FindObject("W_KV_AutomaticMovement.PB_Cancel"))
    BdmSetBoolean(cancel, DMA_sensitive, 0, false);
  return rc;
}
