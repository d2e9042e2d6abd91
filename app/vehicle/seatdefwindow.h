// The seat definition window: the mapping of the definition records to the
// window's objects and the callbacks the dialog binds by name.
//
// The window "W_KV_SeatDefinition" (main window: Tools): records to and from
// the window, the range rules, the point pick chain, loading (also the macro
// command `LoadSeatDefinition`, recorded while a macro is recorded) and
// saving, validation in the order of its messages, the mechanism and the
// travel field in the store (numbered copies one undo step), the cushion and
// back copies moved by the seat transform, the stiffness choice and the import
// of back and cushion point tables. Not built yet: picking cushion and back
// geometry (the geometry-name callbacks, the middle line from a plane section
// and its trimming), `KV_SeatDefGetDefinition` and the calibration position
// exchange, the colour buttons, free layers, the clear-all callback, the
// origin table import and the rest of the stiffness windows.
#ifndef KORVEL_APP_VEHICLE_SEATDEFWINDOW_H
#define KORVEL_APP_VEHICLE_SEATDEFWINDOW_H

#include "app/vehicle/seatdefinition.h"
#include "miscgeom/properties.h"
#include "platform/dialog/dm.h"

extern "C" {

int KV_SeatDefInit();
int KV_SeatDefApply(int interactive);
// A numbered copy of the travel field (counted per program run).
int KV_SeatDefCreateTravelField();
int KV_SeatDefOpen();
int KV_SeatDefSaveAs();
// Saves the window's definition and the seat geometry (when there is one)
// as an archive: 0, or the code of the error message shown (23 without a
// temporary file, 1031 when the geometry does not save, 24 when the archive
// cannot be written).
int KV_SeatDefSaveKSD(const char* path);
// Loads a definition (a plain text file) into the window: 0, 293 or 1032.
int KV_SeatDefLoadKSD(const char* path);
int KV_SeatDefDelete(int ask);
int KV_SeatDefAdjDefParaMod(int which, DM_ID group);
int KV_SeatDefHeightAdjChanged();
int KV_SeatDefLongAdjChanged();
int KV_SeatDefInitAdjPar();
int KV_SeatDefListToCurAdjPar(int row);
int KV_SeatDefDeleteSelectedEntries();
// The stiffness choice of the back (0) or the cushion (1) changed.
int KV_SeatStiffnessSelected(int cushion, int reset);
int KV_SeatStiffnessReset(int cushion);
// The import of a back (1) or cushion (2) point table: the file selection,
// and the table itself (0, 1040, 1041, 1042, 1045 or 1054; a refused table
// keeps the previous model).
int KV_SeatDefImportUSS(int kind);
int KV_SeatDefImportTable(int kind, const char* path);

// Picked cushion (1) or back (0) geometry: copied into the part's default
// group, its middle line built (a plane section when the geometry holds no
// curve) or its one curve's copy trimmed.  0, 23, 1037/1039 (more than one
// curve), 1046 (no middle line) or 1047 (kinematics incomplete).
int KV_SeatDefGeometryPicked(int which, const char* name);
// The name field of the part was emptied: its default group goes.
int KV_SeatDefGeometryCleared(int which);
// Deletes the six seat groups (query 263 when asked).
int KV_SeatDefDeleteGeo(int ask);
// The seat at its current adjustment: 0, 888 (does not validate),
// 1036/1037 (cushion middle line none / several), 1038/1039 (back).
int KV_SeatDefGetDefinition(SeatDefData* data);
// The longitudinal definition and current values for the calibration: the
// getter reads them (1033/1056 when the parameters do not read); the
// setter writes them without applying (the height limited to its range).
int KV_SeatDefGetPosForCalib(SeatDefCalibrationPosition* position);
int KV_SeatDefSetPosForCalib(const SeatDefCalibrationPosition* position);
// Four free layers from layer 0 for kinematics, back, cushion and travel
// field; 1 when the store has no such run.
int KV_SeatDefSetDefaultLayer();
// The colour dialog for one of the four preference colour buttons.
int KV_SeatDefCMCallback(DM_ID button);

// The stiffness windows.  Markers of a measurement (kind 0 the cushion
// origin window's three points, 1 back, 2 cushion: S1, W1 and the grid)
// created or, with remove, deleted; 903 for another kind.
int KV_SeatStiffnessCreateRefPoints(int kind, int remove);
// The seat frame: rows (x, o.x), (0, 1, 0, o.y), (z, o.z), (0, 0, 0, 1)
// with x = unit(p − q), z = x × (0, 1, 0); sixteen doubles row by row.
void KV_SeatFrameMatrix(t3DPoint o, t3DPoint p, t3DPoint q, double* m);
// The unload positions of the part's model (0 back, 1 cushion): the points
// of its geometry group nearest to the measured ones, in the seat frame of
// l, w1 and w2.  0 or the code of KV_SeatDefGetDefinition.
int KV_ProjectMeasurementToSeat(int part);
// The cushion origin table: read, shown, fitted (0, 1040, 1041, 1045; a
// refused table keeps the previous model).
int KV_SeatDefImportOriginTable(const char* path);

// The stiffness windows' seat (kind 0 the cushion origin window, 1 back,
// 2 cushion point model; 903 for another kind).  The distance texts of the
// window: the measured points to the seat ("---" when not computable).
int KV_SeatStiffnessUpdateDistances(int kind);
// The angle text changed: a number from −90 to 90 becomes the model's
// angle, anything else gives message 508 and shows the stored angle.  0.
int KV_SeatDefSeatAngleModified(int kind);
// The window's angle becomes the model's measuring angle (kind 0 also the
// pan angle of the current seat) and the model counts as calibrated; the
// point models' grids are projected onto the seat again.  0 or a code.
int KV_SeatDefSeatAngleAccept(int kind);
// The seat placed at the measurement's S1 and W1 (the previous position
// kept for KV_SeatDefRestoreSeat): 0, 23 for unreadable points, or the
// seat definition's code.
int KV_SeatDefPositionSeat(int kind, int update);
int KV_SeatDefRestoreSeat(int update);
// Calibrates the measuring angle by the typed angle or by a search that
// minimises the measured points' distance to the seat; the seat is put back
// afterwards in every case.  0 (also when a question was declined), 23,
// 118 (stopped) or a code of the seat definition.
int KV_SeatDefCalibrate(int kind);

// The longitudinal value, height and back angle of the current set.
int KV_SeatDefSetLongAdj(double x, int interactive);
int KV_SeatDefSetHeightAdj(double h, int interactive);
int KV_SeatDefSetBackAngle(double dx, int interactive);
}

// The protection property set of the seat groups (a new set, freed by the
// caller; null when memory runs out), registered on the named group by
// group index or by name: 0, 132 or the property manager's code.
PM_Property* KV_SeatDefProtectionSet();
int KV_SeatDefProtect(const char* name, bool byName);
// Deletes a seat group with its members, display objects and protection
// (nothing when the name is unknown).
int KV_SeatDefDeleteGroup(const char* name);
// Copies the source object or group as "SD_" + names into the new group
// `target` (an existing one deleted first) on the layer, in the colour
// (null: the sources' own), protected by name when asked.  0, 132 or 23.
int KV_SeatDefCopyGeometry(const char* source, const char* target, long layer,
                           const tFullMaterial* color, bool registerByName, long* group);
// Trims a B-spline middle line to its points of least and greatest x
// (cushion, which 1) or z (back): 0, or 1 for another kind or a failed trim.
int KV_SeatDefTrimMiddleLine(int which, unsigned long curve, int update);
// The middle line of picked geometry without a curve: the section with the
// mechanism plane, named as the part's default middle line, trimmed and put
// into its default group.  0, 1047, 1037/1039 (not one section curve), 23.
int KV_SeatDefMiddleLine(int which, const SeatDefKinematics& kinematics, const char* picked);
// The name selections, the clear-all callback (from KV_SeatDefInit).
int KV_SeatDefGeometryInit();
// The colour of a preference row (0 kinematics, 1 back, 2 cushion, 3 travel
// field).
tFullMaterial* KV_SeatDefColor(int row);

// A measurement shown in its window (kind as above; a library entry's
// identifier stays out of the seat definition's text); the distance texts
// emptied; a kind's markers deleted.
void KV_SeatStiffnessShowMeasurement(int kind, bool library);
void KV_SeatStiffnessEmptyDistances(int kind);
void KV_SeatStiffnessDeleteMarkers(int kind);

// Reads the window into records: 0 or 1030 (label in *label).
int KV_SeatDefReadWindow(SeatDefRecords* records, const char** label);
void KV_SeatDefWriteWindow(const SeatDefRecords& records);
// Keeps a range consistent after an edit of its initial (0), minimum (1) or
// maximum (2) value; `angleLimit` 0 for no limit, else the limit of the
// edited value's magnitude interval ([0, 180] for the height in degrees
// when `heightDegree`, [−180, 180] otherwise).  True when it changed.
bool KV_SeatDefLimitRange(SeatDefAdjustmentRange* range, int which, bool angle, bool heightDegree);

// Draws the mechanism into the group SEAT_KINEMATIC_PROTECTED (reused, its
// objects replaced by name): the six points, the two coupling segments and
// the height mechanism.  0 or the store's code.
int KV_SeatDefDrawMechanism(const SeatDefKinematics& kinematics, long layer, bool german);

// Copies the default cushion and back groups into SEAT_CUSHION_PROTECTED and
// SEAT_BACK_PROTECTED (their single curve renamed as the middle line) and
// moves and turns the copies by the transform.  0 or the store's code.
int KV_SeatDefPositionGeometry(const SeatDefRecords& records, const SeatDefTransform& transform);

// The seat geometry of the archive: the two default groups saved into one
// SAT file (1 when neither exists or the file cannot be written), and loaded
// in place of the six seat groups (1035 when the file does not load).
int KV_SeatDefSaveGeometry(const char* path);
int KV_SeatDefLoadGeometry(const char* path);

#endif  // KORVEL_APP_VEHICLE_SEATDEFWINDOW_H

// Builds the seat travel field of the design H-point in the geometry store:
// number 0 the group SEAT_TRAVEL_FIELD_PROTECTED (reused, objects replaced by
// name, with the current H_POINT), a number above 0 a new group
// "SEAT_TRAVEL_FIELD_%02d" recorded as one geometry undo step.  0 or the
// store's code.
int KV_SeatDefBuildTravelField(const SeatDefRecords& records, int number, long layer, bool german);
