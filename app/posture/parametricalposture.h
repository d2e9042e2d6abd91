// Parametrical postures: a posture of the active manikin computed from a few
// numbers instead of a hand-built task.  Target coordinates of body points
// (relative to a reference origin), target directions of the three axes of
// body elements, the torso angle and a left/right symmetry switch become
// temporary restrictions; the automatic movement predicts the posture and
// the manikin gets its own task back unchanged.  The window
// "W_KV_ParametricalPosture" edits the parameters in two tables (points and
// elements), keeps them symmetric on request, colours every active cell by
// how well the manikin meets it (green within 0.1 and 0.1 degree, red
// beyond) and draws the parameters in the workspaces.
//
// Directions are shown as azimuth a and elevation e in degrees:
// (a, e) -> (cos e cos a, cos e sin a, sin e).
//
// Dialog callbacks return 0 or the number of the message shown.  GUI thread
// only.
//
// The parametrical posture "W_KV_ParametricalPosture" (main window: Posture):
// point coordinates relative to a reference origin, element axis directions as
// azimuth and elevation, torso angle and symmetry become temporary target
// planes and restrictions around one prediction, after which the manikin's
// task is given back (a task that cannot be kept ends the computation with 23
// before anything changes); the tables, their symmetry rules, the green/red
// comparison and the drawn reference planes, lines, vectors and torso arc.
//
// Calls upwards: `analysis/makesym` (a folder above) calls
// `KV_ParamPostureSetMakeSymmetrical` while the program loads.
#ifndef KORVEL_APP_POSTURE_PARAMETRICALPOSTURE_H
#define KORVEL_APP_POSTURE_PARAMETRICALPOSTURE_H

#include <map>
#include <set>
#include <string>

#include "base/geomtypes.h"
#include "platform/dialog/dm.h"

// The reference of every point coordinate: world = origin + x·xAxis +
// y·yAxis + z·zAxis.
struct PPReferenceFrame {
  t3DPoint origin{0, 0, 0};
  t3DVector xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
};

struct PPPointTarget {
  double x = 0, y = 0, z = 0;  // relative to the reference frame
  bool activeX = false, activeY = false, activeZ = false;
};

struct PPElementDirections {
  t3DVector tangent{1, 0, 0}, normal{0, 1, 0}, binormal{0, 0, 1};  // world, unit
  bool activeTangent = false, activeNormal = false, activeBinormal = false;
};

using PPPointTargetMap = std::map<std::string, PPPointTarget>;
using PPElementDirectionMap = std::map<std::string, PPElementDirections>;

struct PPTorsoAngle {
  bool active = false;
  double angle = 0.0;  // degrees
};

// ---- Computation --------------------------------------------------------
// 0 success, 1 refused by the pre-adjustment check (nothing changed), 23
// when the manikin's task cannot be kept (nothing changed), 118 aborted, or
// the prediction's failure number (the manikin back in its former state).
int KV_PPComputePosture(long manikin, const PPPointTargetMap& pointTargets,
                        const PPElementDirectionMap& elementDirections, bool symmetric,
                        const PPTorsoAngle& torsoAngle);
void KV_PPDefinePointTargets(long manikin, const PPPointTargetMap& pointTargets,
                             std::set<std::string>& planeNames);
void KV_PPDefineElementOrientations(long manikin, const PPElementDirectionMap& elementDirections);
void KV_PPFixHandChain(const char* handElement, long manikin);
bool KV_PPIsCentralPoint(const char* name, long manikin);

// The module's reference frame (read and set; tests and the window).
PPReferenceFrame& KV_PPReferenceFrame();
// World <-> reference frame.
t3DPoint KV_PPToWorld(const t3DPoint& local);
t3DPoint KV_PPToLocal(const t3DPoint& world);
// Direction convention.
t3DVector KV_PPAnglesToDirection(double azimuth, double elevation);
void KV_PPDirectionToAngles(const t3DVector& d, double* azimuth, double* elevation);

// ---- Tables ---------------------------------------------------------------
void KV_PPHeelPointNames(long manikin, std::string* right, std::string* left);
void KV_PPFillPointTable(long manikin, bool force, bool rebuild);
void KV_PPFillElementTable(long manikin, bool force, bool rebuild);
void KV_PPMarkPreadjustmentPoint(const std::string& name);
PPPointTargetMap KV_PPReadPointParameters();
PPElementDirectionMap KV_PPReadElementParameters();
void KV_PPRotateOtherAxes(DM_ID table, int row, int column, const t3DVector& oldDirection);
// The display text of a kernel name ("[unknown]" without entry).
std::string KV_PPDisplayName(const std::string& name);

// ---- Symmetry ---------------------------------------------------------------
bool KV_PPIsLeftName(const std::string& name);
bool KV_PPIsRightName(const std::string& name);
int KV_PPFindPartnerRow(const std::string& name, DM_ID table);
bool KV_PPPartnerCellDiffers(DM_ID table, int row, int partnerRow, int column);
bool KV_PPIsPointTableSymmetric();
bool KV_PPIsElementTableSymmetric();
void KV_PPCopyCellToPartner(int column, DM_ID table, int row, int partnerRow);
void KV_PPMirrorRow(DM_ID table, int row);
void KV_PPMirrorTable(DM_ID table, bool fromRight);

// ---- Comparison and display ---------------------------------------------------
bool KV_PPCompareTables(long manikin);
bool KV_PPCompareTorsoAngle(long manikin);
void KV_PPShowParameters(long manikin);
void KV_PPShowReferencePlanes(bool show);
void KV_PPShowPointTargets(long manikin, bool show);
void KV_PPShowElementDirections(long manikin, bool show);
void KV_PPDrawTorsoAngleArc(long manikin, bool show);
// How many display objects the module holds (tests).
struct PPDisplayCounts {
  int planes = 0, pointObjects = 0, vectors = 0, vectorLabels = 0, arcs = 0;
};
PPDisplayCounts KV_PPDisplayCounts();

// ---- Window -----------------------------------------------------------------
void KV_PPEnableWindow(bool disable);
void KV_PPShowPostureModel();
void KV_PPFillTorsoAngle(long manikin, bool force);
double KV_PPTorsoAngleValue();
// A torso angle text: a finite number within [-60, 60] degrees.
bool KV_PPReadTorsoAngle(const char* text, double* angle);
// Back to the state before the first opening (tests); removes the display.
void KV_PPResetState();

extern "C" {

int KV_PPStart();
int KV_PPStop();
int KV_PPInit();
int KV_PPUpdateParameter();
int KV_PPTorsoAngleModified(DM_ID field);
// After a cell edit: column 0 takes the table's active cell; the text
// before the edit comes from the table's save container, else `previous`.
// An edit of the activity column (5) runs KV_PPActivityChanged.
int KV_PPTableFieldModified(DM_ID table, int row, int column, const char* previous);
int KV_PPActivityChanged(DM_ID table, int row);
int KV_PPSymmetricalPosture();
int KV_PPUpdateComparison();
int KV_PPVisualizeParameter();
int KV_PPUpdateActivationButtons();
// The selection callbacks (1 when nothing was done).
int KV_PPCoordinatesSelected(const double* point);
int KV_PPDirectionSelected(const double* direction, const char* axisText);
int KV_PPReferenceSelected();
int KV_PPReferenceRejected();
// Update functions.
int KV_PPManikinChanged();
int KV_PPRebuild();
int KV_PPPostureModelChanged();
// The activate/deactivate buttons of the point (0) or element (1) table:
// every row's activity text becomes "xyz"/"TNB" (on) or "" (off), then
// KV_PPActivityChanged (table, 0).
int KV_PPActivateAll(int elements, int on);
// Resets the manikin to the neutral posture (button).
int KV_PPNeutralPosture();

// Calls upwards: the stop of a running posture computation that KV_PPStop asks for (the
// assembly installs it while the program loads); without it KV_PPStop gives 0.
void KV_ParamPostureSetStopAutoMove(int (*stopAutoMove)(void));

}  // extern "C"

// Who makes a symmetric parametrical posture symmetric (side 2: the left
// limbs take the right ones' angles); the symmetry window installs it while
// the program loads.
void KV_ParamPostureSetMakeSymmetrical(int (*makeSymmetrical)(int side));

#endif  // KORVEL_APP_POSTURE_PARAMETRICALPOSTURE_H
