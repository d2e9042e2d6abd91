// The motion solver interface window "W_KV_ESPDMotionSimulation": the
// environment's files and points, the simulation's input and output, its
// two modes (PAM: every value from the window; Korvel: the reference motion
// from the database-based motion simulation and the foot, pedal and grasp
// points from the active manikin), and the solver input written from a
// template of bracketed placeholders.
//
// Callbacks of the dialog; GUI thread only.
//
// The motion solver interface window and the solver input written from the
// templates of `runtime/seatpedalexport/`.
#ifndef KORVEL_APP_AUTONOMY_MOTSIMINTERFACE_H
#define KORVEL_APP_AUTONOMY_MOTSIMINTERFACE_H

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog/dm.h"

// A point or vector read from the window (or computed), with its flag.
struct MotSimPoint {
  double x = 0, y = 0, z = 0;
  bool valid = false;
};
struct MotSimNumber {
  double value = 0;
  bool valid = false;
};

// What the window holds; fields not read in the current mode stay empty and
// not valid.
struct MotSimInterfaceData {
  int mode = 1;  // 1 PAM, 0 Korvel
  std::string environmentName, graphicsFilePath, vehicleFloorFile;
  MotSimPoint startLeftHeelPoint, rightHeelPoint, startLeftContactPoint;
  std::string seatCushionFile, seatBackFile, seatHeadFile;
  MotSimPoint seatHPoint;
  MotSimNumber pedalTravelLength, pedalTravelAngle, pedalLeverArm;
  std::string initialClutchPedalFile, endClutchPedalFile;
  MotSimPoint midPointUndepClutchPedal;
  std::string undepClutchPedalSurface;
  MotSimPoint undepClutchPedalNormal;
  MotSimPoint leftVertexPedalRotAxis, rightVertexPedalRotAxis;
  std::string stiffnessFilePath, stiffnessFile, roadFile, initBrakePedalFile, initHandBrakeFile,
      steeringWheelFile;
  MotSimPoint leftGraspingPoint, rightGraspingPoint;
  std::string refSimSubjectFilePath, refSimSubjectFile, referenceMotionLabel,
      refMotKeyFrameFilePath, keyFrameRefFile, referenceEnvName;
  std::string temporaryFolder, motionFilePath, motionFile, motionLabel;
};

// Placeholder keys and their values; a key without a value stays in the
// written text as it stands.  Maps ordered by key (byte order).
class MotSimTemplate {
 public:
  using Triple = std::array<double, 3>;
  std::string& text(const std::string& key) { return texts_[key]; }
  double& number(const std::string& key) { return numbers_[key]; }
  Triple& point(const std::string& key) { return points_[key]; }
  Triple& vector(const std::string& key) { return vectors_[key]; }

  // One line with every occurrence of every key replaced (texts, numbers,
  // points, vectors, each in key order; the search goes on behind an
  // inserted value, so a value holding its own key is not replaced again).
  std::string fillLine(std::string line) const;
  // Every line of the template filled and ended with a line feed ("\r"
  // before a line feed is dropped).
  std::string fillText(const std::string& templateText) const;
  // Reads the template and writes the filled text to `output` (beside it,
  // then renamed into place); false when the template cannot be read or
  // the output cannot be written (an earlier output stays as it was).
  bool fill(const std::string& templatePath, const std::string& output) const;

 private:
  std::map<std::string, std::string> texts_;
  std::map<std::string, double> numbers_;
  std::map<std::string, Triple> points_;
  std::map<std::string, Triple> vectors_;
};

// A number as the solver input writes it ("%g") and a point ("[x; y; z]").
std::string MotSimFormatNumber(double value);
std::string MotSimFormatPoint(const MotSimTemplate::Triple& p);

// Points a surface normal to the positive side of its x component, or of
// its z component when |x| is below 0.00001.
void MotSimOrientNormal(double* normal);

// Reads the window into `data`; the text objects of what is missing, in the
// order of the record's fields.
std::vector<std::string> MotSimGather(MotSimInterfaceData* data);

// Enters the values of a PAM-mode record (mode 1) into the template's maps.
void MotSimEnterPAMValues(const MotSimInterfaceData& data, const std::string& modelPath,
                          MotSimTemplate* t);

// What the database-based motion simulation's run names (empty where it
// names nothing).
struct MotSimRunResult {
  std::string path, motionFile, commandFile;
};

// The greatest of the reference environment codes "REF1" to "REF6" that
// occurs in the motion file's name, or "" for none.
std::string MotSimReferenceEnvironment(const std::string& motionFile);

// The world coordinates of a named body point of the manikin, and those of
// the point in an element's frame; not valid when a name is unknown.
MotSimPoint MotSimBodyPoint(long manikin, const char* name);
MotSimPoint MotSimBodyPointIn(long manikin, const char* name, const char* element);

// Enters the values of a Korvel-mode record (mode 0), with the manikin's
// body points and the simulation's run, into the template's maps.
void MotSimEnterKorvelValues(const MotSimInterfaceData& data, long manikin,
                             const MotSimRunResult& run, const std::string& modelPath,
                             MotSimTemplate* t);

// Korvel mode's preparation on the manikin: its key frames
// ("KinematicMotion.kfr") and parameters ("SimulatedManikin.exp") into the
// temporary folder (an error message on the window when one fails, 10146
// when the folder is no path; the preparation goes on), the Pelko reference
// skin points loaded (skipped silently when they do not fit the manikin),
// and the key-frame posture at time 1.
void MotSimPrepareKorvelManikin(const MotSimInterfaceData& data, long manikin);

extern "C" {

// Sets the window up on its first call of the run; later calls do nothing.
// 0.
int KV_ESPDMotSimInit();
// Gathers the window, asks about missing items (query 346, Cancel gives
// 118), refuses Korvel mode without a temporary folder (10145) and opens
// the file selection for the solver input; the selection's result.
int KV_ESPDMotSimExport();
// Information 1 ("Import"); 1.
int KV_ESPDMotSimImport();
// The file-name callback of the five linked path entries: the dependent
// entries' selections start in the chosen path's folder.  0.
int KV_ESPDMotSimPathChanged(DM_ID entry, const char* path);
// Writes the solver input to the chosen name (".xml" appended unless its
// extension is ".xml" in any case).  0 written or declined; 24 when the
// template cannot be read or the input cannot be written (error 24 with the
// path shown); in Korvel mode 10 without an active manikin or the
// simulation's result.
int KV_ESPDMotSimExportStep(const char* path);
// Forgets the set-up (tests).
void KV_ESPDMotSimReset();

// Calls upwards: the export of the active manikin's parameter file that the solver's input
// asks for (the assembly installs it while the program loads); without it
// the export gives 0 and writes nothing.
void KV_MotSimSetManikinParameterExport(int (*exportActiveManikinParameter)(const char* name));

}  // extern "C"

#endif  // KORVEL_APP_AUTONOMY_MOTSIMINTERFACE_H
