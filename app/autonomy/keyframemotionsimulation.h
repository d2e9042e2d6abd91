// The key-frame motion simulation: an ordered list of key postures of the
// active manikin ("W_KV_KeyFramMotionSim"), turned into one key-frame
// animation by the animation simulator segment by segment.  Between two key
// postures the end effectors of the parameter file (KFMSParameter.xml)
// follow generated trajectories: a foot over a via point above its path, a
// hand along a curve through a via point beside its path, with the hands'
// finger motion timed from the estimated motion times.
//
// The program has one KeyFrameMotionSimulation (KV_KFMSObject()).  The
// callbacks return 0 or the number of the message they showed (module
// "KFMS" of the dialog's texts), 23 without a message where stated.  GUI
// thread only.
//
// The coordinate window of the import, export and anthropometry user interface
// is not part of this system: its point selection (`KV_CpBodyPointsGetValues`)
// is built as the least it can be, three empty lists, so the batch and the
// print report every point; the joint selection likewise reports every joint.
// The key-frame motion simulation is not part of the program yet: "To the
// key-frame simulation" of the results stays insensitive and its callback
// gives message 23 with "KV_KFMSInit".  The movie checks before the first
// frame (file path, MPEG workspace size) are left to the movie generation.
//
// The key-frame motion simulation ("W_KV_KeyFramMotionSim", Autonomy menu):
// key postures of the active manikin, end-effector trajectories between them,
// and the motion through them computed segment by segment by the animation
// simulator; parameters in
// `runtime/keyframemotionsimulation/KFMSParameter.xml`.
#ifndef KORVEL_APP_AUTONOMY_KEYFRAMEMOTIONSIMULATION_H
#define KORVEL_APP_AUTONOMY_KEYFRAMEMOTIONSIMULATION_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/kfmsrecords.h"

struct tTrajectory;
struct tAnimHandTiming;
// Handed to the segment computation: the hands' plain flags and the times
// of their opening and closing (app/motion/animsim.h).
using KFMSHandTiming = tAnimHandTiming;

// A posture: "<generic joint>-x|y|z" angles, "LFIX" the line-of-vision
// length, "Translation-x|y|z" the body point "GHZ".
using KFMSPostureValues = std::map<std::string, double>;

struct KFMSPosture {
  std::string name;
  KFMSPostureValues values;
};

// A point of a generated trajectory while it is built.
struct KFMSTrajectoryPoint {
  KFMSBodyPointFrame frame;  // axes zero for via and rest points
  t3DVector tangent{0, 0, 0};
  bool tangentGiven = false;  // a zero given tangent: at rest there
  double time = 0;            // seconds from the segment's start
};

using KFMSFrameMap = std::map<KFMSEndEffector, KFMSBodyPointFrame>;
using KFMSPointLists = std::map<std::string, std::vector<KFMSTrajectoryPoint>>;
// (end-effector name, trajectory name)
using KFMSTrajectoryPairs = std::vector<std::pair<std::string, std::string>>;

// The scalar parameters, with the values in force until a file is read.
struct KFMSParameters {
  double startOpeningHandTimeOffset = 0;
  double openingHandDuration = 0.1482;
  double endClosingHandTimeOffset = 0;
  double closingHandDuration = 0.2;
  double my1 = 0.2;
  double my2 = 0.2;
  double minDistanceCriteria = 10;
  double securityDistanceFoot = 55;
  double handOffset = 42;
  double handAwayAngle = 46;
  double handApproxAngle = 61;
  double footQuickMotionTimeA = 0.0006;
  double footQuickMotionTimeB = 0.214;
  double footMotionSlowSlowdown = 1.5;
  double footMotionNormalSlowdown = 1.5;
  double handQuickMotionTimeA = 0.00068;
  double handQuickMotionTimeB = 0.289;
  double handMotionSlowSlowdown = 3.06;
  double handMotionNormalSlowdown = 1.7;
  bool deleteAnimSimRestrictions = true;
};

class KeyFrameMotionSimulation {
 public:
  KeyFrameMotionSimulation() = default;

  // ---- parameters
  // "%LOCAL_DIR%/<file>" when that file exists (with a note on standard
  // output), else "%KORVEL_RT%/<folder>/<file>"; each cut to 255 characters.
  static std::string findParameterFile(const std::string& file, const std::string& folder);
  // True when KFMSParameter.xml was read completely.  A file that cannot be
  // opened changes nothing; a later failure leaves what was read so far.
  bool readParameters();
  // The same on a given path (the fuzz target and the tests).
  bool readParametersFrom(const std::string& path);

  // ---- key postures
  // False (values untouched) when the joint angle list cannot be read.
  static bool captureManikinPosture(long manikin, KFMSPostureValues* values);
  static void applyPosture(long manikin, const KFMSPostureValues& values);
  std::string makeUniquePostureName();
  std::string postureName(int index) const;  // "[invalid]" outside the list
  bool postureExists(const std::string& name) const;
  bool appendPosture(long manikin);
  bool insertPosture(long manikin, int index);
  bool replacePosture(long manikin, int index);
  bool renamePosture(int index, const std::string& name);
  bool swapPostures(int a, int b);
  // The first posture after `index` named `name` exchanged with it.
  bool movePostureByName(int index, const std::string& name);
  bool showPosture(long manikin, int index);
  bool removePosture(int index);
  void removeAllPostures() { postures.clear(); }
  int postureCount() const { return static_cast<int>(postures.size()); }

  // ---- end-effector trajectories
  // One map per key posture (each posture applied to the manikin in turn).
  std::vector<KFMSFrameMap> computeEndEffectorFrames(long manikin);
  static bool getBodyPointFrame(long manikin, const std::string& name, KFMSBodyPointFrame* frame);
  // The point lists of segment k from the end-effector frames and the hand
  // timing (no trajectory made); *duration the segment's duration.
  KFMSPointLists buildSegmentPoints(int k, int velocity, KFMSHandTiming* timing,
                                    double* duration = nullptr) const;
  // The lists as drawn trajectories of the store: the pairs made.
  KFMSTrajectoryPairs computeSegmentTrajectories(long manikin, int k, int velocity,
                                                 KFMSHandTiming* timing);
  double estimateMotionTime(int kind, const t3DPoint& start, const t3DPoint& end,
                            int velocity) const;
  static t3DVector turnTowards(const t3DVector& a, const t3DVector& b, double degrees);
  // A new record (KV_TrajAdminFreeTrajectory), not yet in the store; null
  // when a point object cannot be made.
  static tTrajectory* createTrajectory(const std::string& endEffector,
                                       const std::vector<KFMSTrajectoryPoint>& points);
  static void insertTrajectoryRestrictions(long manikin, const KFMSTrajectoryPairs& pairs);

  // ---- the computation
  // velocity 0 slow, 1 normal, 2 quick.  False when it cannot run or fails;
  // then everything it changed is restored.  *aborted (may be null) tells
  // whether the user stopped it (a true result then).
  bool computeMotion(long manikin, int frames, int velocity, bool* aborted = nullptr);

  std::set<KFMSEndEffector> endEffectors;
  std::vector<KFMSFrameMap> endEffectorFrames;
  std::vector<KFMSPosture> postures;
  KFMSParameters parameters;

 private:
  int nameCounter_ = 1;
};

// The program's simulation; KV_KFMSResetModule makes it new (tests).
KeyFrameMotionSimulation& KV_KFMSObject();
void KV_KFMSResetModule();

extern "C" {
// The boundary-posture weights of the parameter file (read again; a failed
// read keeps the values in force).  0.
int KV_KFMSGetBoundaryPosturesMys(double* first, double* second);

int KV_KFMSInit(void);
int KV_KFMSAppendPosture(void);
int KV_KFMSInsertPosture(int index);
int KV_KFMSReplacePosture(int index);
int KV_KFMSRenamePosture(int index, const char* name);
int KV_KFMSPostureUp(int index);
int KV_KFMSPostureDown(int index);
int KV_KFMSSortPostures(void);
int KV_KFMSDeletePostures(void);
int KV_KFMSDeleteAllPostures(void);
int KV_KFMSShowPosture(int index);
// 0, 10, 1659, 1660 or 23.
int KV_KFMSCompute(void);
// The list index of the table's active row (-1 none), for the buttons.
int KV_KFMSActiveIndex(void);
}

#endif  // KORVEL_APP_AUTONOMY_KEYFRAMEMOTIONSIMULATION_H
