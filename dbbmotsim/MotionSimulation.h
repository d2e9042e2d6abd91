// One motion simulation run for a manikin of the kernel: the neutral motion,
// the regular motion, or both (stored for the assessment), each computed by
// the main process with the manikin's state protected around it, the
// result turned into an MS_Errorcode and the in-betweening's frames and
// times set up; and the general motion simulation report.
#ifndef KORVEL_DBBMOTSIM_MOTIONSIMULATION_H
#define KORVEL_DBBMOTSIM_MOTIONSIMULATION_H

#include <ctime>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "dbbmotsim/LoadKMRFile.h"
#include "dbbmotsim/MainProcess.h"

namespace NSAnimCore {

class MotionModel;
class MotionSimulationTask;

// 0 regular motion only, 1 the neutral motion only, 2 both for an
// assessment.
enum tMotionSimulationCalculationType {
  MS_NORMAL_CALCULATION = 0,
  MS_EXTRACT_NEUTRAL_MOTION = 1,
  MS_ASSESSMENT = 2
};

// The manikin's joint angles, line of sight and hip-centre position.
class ManikinState {
 public:
  explicit ManikinState(long manikin);
  virtual ~ManikinState();
  ManikinState(const ManikinState&) = delete;
  ManikinState& operator=(const ManikinState&) = delete;
  // Joint angles, then the line of sight, then the manikin moved so that
  // "GHZ" is where it was.
  void restore() const;

 private:
  long manikin_;
  tListObject joints_{};
  bool haveJoints_ = false;
  long eye_ = 0;
  t3DAngle sightAngles_{0, 0, 0};
  double sightLength_ = 0.0;
  bool haveSight_ = false;
  long ghz_ = -1;
  t3DPoint ghzPosition_{};
};

// Runs the calculation type's parts; report receives the whole report (also
// after a failure), information the result map of the last part run.
int MS_StartMotionSimulation(long manikin, const MotionSimulationTask& task,
                             const MotionModel& model, int calculationType, std::string& report,
                             tResultInformation& information, tACProgressCallback progress);

}  // namespace NSAnimCore

// One simulation part: MS_Errorcode (0 success).
int AC_RunMotionSimulationPart(std::string& reportText, std::ostream& report, long manikin,
                               const NSAnimCore::MotionSimulationTask& task,
                               const NSAnimCore::MotionModel& model, bool neutral,
                               NSAnimCore::tResultInformation& information,
                               tACProgressCallback progress);

// The MS_Errorcode of an engine error code (55 -> 5 ... 68 -> 19, others 8).
int AC_MapEngineErrorCode(int engineCode);

// The restriction list of a part: clones of the additional restrictions,
// then each rule's restriction for the task (fixations placed at their body
// point).  The caller owns the elements; BaseException 67 after all rules
// were tried when one yielded nothing.
std::vector<std::unique_ptr<NSAnimCore::Restriction>> AC_InterpretRestrictionRules(
    long manikin, const NSAnimCore::MotionSimulationTask& task,
    const NSAnimCore::MotionModel& model);

void AC_WriteReportGeneralSection(std::ostream& report,
                                  const NSAnimCore::MotionSimulationTask& task,
                                  int calculationType);
std::string AC_WriteReportHeader(const std::tm& start, const std::tm& end);
// Header, the stream's text, the failure line when failed, the footer.
std::string AC_ComposeSimulationReport(const std::ostringstream& report, const std::tm& start,
                                       bool failed);

#endif  // KORVEL_DBBMOTSIM_MOTIONSIMULATION_H
