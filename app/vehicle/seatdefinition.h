// Seat definition: an adjustable vehicle seat as a planar mechanism (six
// points of track, pan and joints, the back coupling, the height mechanism),
// its adjustment ranges, picked geometry names, travel field, preferences,
// stiffness choice and stored adjustments; the text file that stores them;
// and the kinematics that position the seat.  Lengths in millimetres, angles
// in degrees; the mechanism lies in a plane parallel to x-z.
//
// The seat definition records (mechanism, adjustment ranges, geometry names,
// travel field, preferences, stiffness choice, current and stored
// adjustments), the keyed-line reader and the remembered directory, the
// kinematics (longitudinal displacement, the four-joint, cushion-lift and
// shock-cushioning height mechanisms, the current height, the seat transform
// and the point transform, the travel field points), the text file "Korvel
// V3.9.17 Seat Definition V1.2" (versions 1.0 to 1.2, CRLF; read whole into
// records, the caller's records change only on success) and the `.ksd` archive
// (a private `mkdtemp` directory, the definition text and the SAT geometry as
// members; a plain text file under that name reads as text).
#ifndef KORVEL_APP_VEHICLE_SEATDEFINITION_H
#define KORVEL_APP_VEHICLE_SEATDEFINITION_H

#include <cstdio>
#include <string>
#include <vector>

#include "app/vehicle/seatstiffness.h"
#include "base/ColorMaterial.h"
#include "base/geomtypes.h"

struct SeatDefKinematics {
  t3DPoint s1, s2, w1, w2, k, l;
  int s1Defined, s2Defined, w1Defined, w2Defined, kDefined, lDefined;
  int backCoupling;          // 0 track, 1 pan
  int heightAdjustmentKind;  // 0 none, 1 four joint, 2 cushion lift, 3 shock cushioning seat
};

struct SeatDefAdjustmentRange {
  double initial, minimum, maximum;
  int allValid, initialSet, minimumSet, maximumSet;
};

struct SeatDefAdjustmentParameters {
  int longitudinalMode;  // 0 absolute, 1 relative
  t3DPoint frontPoint, backPoint;
  int frontPointDefined, backPointDefined;
  double frontTrackLength, backTrackLength;
  int frontTrackLengthValid, backTrackLengthValid;
  SeatDefAdjustmentRange heightMM, heightDegree, backAngle, cushionAngle;
  int heightUnit;  // 0 mm, 1 degree
};

struct SeatDefAdjustmentSet {
  double longitudinal, height, backAngle, cushionAngle;
  int longitudinalDefined, heightDefined, backAngleDefined, cushionAngleDefined;
  char identifier[51];
};

struct SeatDefTravelField {
  int useDesignHPoint;
  t3DPoint designHPoint;
  int designHPointDefined;
};

// Order: kinematics, back, cushion, travel field.
struct SeatDefPreferences {
  tFullMaterial color[4];
  long layer[4];
};

struct SeatDefGeometryNames {
  char cushionName[257];
  char backName[257];
};

struct SeatDefStiffnessChoice {
  int springModel;
  int cushionKeyKind;
  char cushionKey[51];
  char cushionIdentifier[257];
  int backKeyKind;
  char backKey[51];
  char backIdentifier[257];
};

struct SeatDefTransform {
  int backCoupling;
  t3DVector backShift, cushionShift;
  t3DPoint panPivot;
  double panAngle;
  t3DPoint cushionJoint, backJoint;
  double backAngleDelta, cushionAngleDelta;
};

// The seat at its current adjustment as other modules see it
// (KV_SeatDefGetDefinition).
struct SeatDefData {
  int backMiddleLine, cushionMiddleLine;  // store identifiers in the positioned groups
  int backGroup, cushionGroup;            // SEAT_BACK_PROTECTED, SEAT_CUSHION_PROTECTED
  t3DPoint points[6];                     // s1, s2, w1, w2, k, l adjusted
  t3DPoint trackFront, trackRear;         // the frontmost and rearmost s1
  double cushionAngle, backAngle;
  double plane[4];  // nx, ny, nz, d of the adjusted mechanism plane
  double backAngleMin, backAngleMax, cushionAngleMin, cushionAngleMax;
  double longitudinal;  // forwards from the rearmost position
  double heightMin, heightMax;
  int heightAdjustmentKind;
  int springModel;
};

// What the stiffness calibration reads and writes of the definition: the
// longitudinal part of the adjustment parameters and the current values.
struct SeatDefCalibrationPosition {
  int longitudinalMode;
  t3DPoint frontPoint, backPoint;
  int frontPointDefined, backPointDefined;
  double frontTrackLength, backTrackLength;
  int frontTrackLengthValid, backTrackLengthValid;
  double longitudinal, height, backAngle, cushionAngle;
  int longitudinalDefined, heightDefined, backAngleDefined, cushionAngleDefined;
};

// A whole definition as the file holds it.  The stiffness models travel
// along so that a file that fails to read leaves the running models alone.
struct SeatDefRecords {
  SeatDefKinematics kinematics{};
  SeatDefAdjustmentParameters parameters{};
  SeatDefGeometryNames names{};
  SeatDefTravelField travelField{};
  SeatDefPreferences preferences{};
  SeatDefStiffnessChoice stiffness{};
  SeatDefAdjustmentSet current{};
  std::vector<SeatDefAdjustmentSet> list;
  // Read from (and written out of) the stiffness blocks.
  SeatPartStiffness backModel;
  SeatPartStiffness cushionModel;
  SeatCushionOriginStiffness cushionOriginModel;
};

extern "C" {

// The module's remembered directory of file selections (256 characters).
char* KV_SeatDefGetGlobalPath();
// Reads one keyed text line: 1 when the line carried the key (value in
// `out`, at most 254 characters; empty for " = []"), else 0 with `out`
// empty.  The line is consumed.
int KV_SeatDefReadString(std::FILE* file, const char* key, char* out);

// The label ("S1" … "L") of the first undefined point, or null.
const char* KV_SeatDefFirstUndefinedPoint(const SeatDefKinematics* kinematics);
// 111 when neighbouring points of s1, s2, w2, w1 coincide; else 0, with w2,
// k and l projected onto the mechanism plane when one lay more than 3 off
// it (*projected = 1; message 110).
int KV_SeatDefCheckKinematics(SeatDefKinematics* kinematics, int* projected);
// Moves the six points by the longitudinal value v.
void KV_SeatDefLongitudinalDisplace(SeatDefKinematics* kinematics,
                                    const SeatDefAdjustmentParameters* parameters, double v);
// Moves the points by the height mechanism from h0 to h.
void KV_SeatDefHeightMechanism(SeatDefKinematics* kinematics, double h, double h0);
// The current geometric height (degrees, or mm for the shock cushioning seat).
double KV_SeatDefCurrentHeight(const SeatDefKinematics* kinematics);
// The transform from the defined to the adjusted seat for the set.
void KV_SeatDefComputeTransform(const SeatDefKinematics* kinematics,
                                const SeatDefAdjustmentParameters* parameters,
                                const SeatDefAdjustmentSet* set, SeatDefTransform* transform,
                                SeatDefKinematics* adjusted);
t3DPoint KV_SeatDefTransformPoint(const SeatDefTransform* transform, t3DPoint p);
// The travel field of the design H-point: arrays of eleven points (heights
// h0 … h9 of the range, then its initial value) at the front, neutral and
// rear track positions.
void KV_SeatDefTravelFieldPoints(t3DPoint h, const SeatDefAdjustmentSet* current,
                                 const SeatDefKinematics* kinematics,
                                 const SeatDefAdjustmentParameters* parameters, t3DPoint* front,
                                 t3DPoint* neutral, t3DPoint* rear);
// The longitudinal value for the forward travel x from the rearmost position;
// *limited = 1 when it was limited (message 112).
double KV_SeatDefLongAdjValue(const SeatDefAdjustmentParameters* parameters, double x,
                              int* limited);

// Writes the definition text file (beside, then renamed): 0 or 24.
int KV_SeatDefWriteFile(const char* path, const SeatDefRecords* records);
// Reads a definition text file into records: 0, 293 (not opened) or 1032.
// On failure `records` is unchanged.
int KV_SeatDefReadFile(const char* path, SeatDefRecords* records);
}

// Writes the text to an open file (stiffness blocks from the records).
int KV_SeatDefWriteText(std::FILE* file, const SeatDefRecords& records);
// Rotation of p about the axis n (unit) through c by θ degrees.
t3DPoint KV_SeatDefRotate(t3DPoint p, t3DPoint c, t3DVector n, double degrees);
// Validation of the records in the order of the messages (1030, 111, 1055,
// 1056, 1033); `label` receives the point label of 1030.
int KV_SeatDefValidateRecords(SeatDefRecords* records, const char** label, int* projected);

#endif  // KORVEL_APP_VEHICLE_SEATDEFINITION_H

// The archive (".ksd"): the definition text and, when given, a SAT file of
// the seat geometry, packed with the type "Korvel Seat Definition Archive
// V1.0".  ".ksd" is appended unless the name ends with it.  0, 23 (no
// temporary directory or file) or 24 (not written).
int KV_SeatDefWriteArchive(const char* path, const SeatDefRecords& records, const char* satFile,
                           std::string* written);
// Reads an archive, or a plain definition text file when the path does not
// unpack as an archive: 0, 23, 293 or 1032 (also for an archive of another
// type).  `members` receives the number of archive members (0 for a plain
// file); `satCopy`, when given and the archive holds geometry, receives a copy
// of the SAT member at that path.  `records` change only on success.
int KV_SeatDefReadArchive(const char* path, SeatDefRecords* records, int* members,
                          const char* satCopy);
