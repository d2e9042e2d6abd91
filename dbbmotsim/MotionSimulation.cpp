/*
 * Runs a simulation in up to two parts and turns them into an error code, a result map and report
 * text. MS_StartMotionSimulation opens the report, calls AC_RunMotionSimulationPart for the
 * neutral motion, the regular motion or both, and composes the final text once the parts are over.
 * A part saves the manikin's state, builds restrictions from the model's rules, hands them with
 * the extraction and control points to AC_MainProcess, then sets frames, times and key frame names
 * in the in-betweening. Errors inside a part end as a number, and failures past the skin data step
 * also restore the manikin.
 */
#include "dbbmotsim/MotionSimulation.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/env.h"
#include "base/host.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlPoint.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/FixationRestriction.h"
#include "dbbmotsim/LimitRestriction.h"
#include "dbbmotsim/ManikinTaskBackup.h"
#include "dbbmotsim/MotionAssessment.h"
#include "dbbmotsim/MotionDatabase.h"
#include "dbbmotsim/MotionSelectionExtraction.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/RestrictionRule.h"
#include "dbbmotsim/TargetRestriction.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

using NSAnimCore::BaseException;
using NSAnimCore::MotionModel;
using NSAnimCore::MotionSimulationTask;
using NSAnimCore::Restriction;

namespace {

const char kSource[] = "MotionSimulation";

// localtime_r fills the caller's own struct, whereas localtime would return a buffer shared by the
// whole process.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm out{};
  localtime_r(&now, &out);
  return out;
}

// Pads minutes for the clock times: 7 gives "07", 12 stays "12".
std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The target object name of a target or limit restriction; empty for other
// kinds.
std::string TargetObjectName(const Restriction* r) {
  // A null r needs no check: dynamic_cast of a null pointer gives null, and the function falls
  // through to the empty text.
  if (auto* t = dynamic_cast<const NSAnimCore::TargetRestriction*>(r)) return t->getTargetName();
  if (auto* l = dynamic_cast<const NSAnimCore::LimitRestriction*>(r)) return l->getLimitName();
  return "";
}

}  // namespace

namespace NSAnimCore {

// Each group of values is read on its own and has its own flag, so a reading that fails is left
// out of restore() while the others still work. ghz_ doubles as the flag for the position: -1
// means that the point's id or its coordinates could not be read.
ManikinState::ManikinState(long manikin) : manikin_(manikin) {
  haveJoints_ = KVS_GetJointAngleList(manikin, &joints_.joints) == KVSERR_OK;
  haveSight_ = KVS_GetSightInfo(manikin, &eye_, &sightAngles_, &sightLength_) == KVSERR_OK;
  if (KVS_MapPointName2Id(manikin, "GHZ", &ghz_) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, ghz_, &ghzPosition_) != KVSERR_OK)
    ghz_ = -1;
}

// Frees the joint list only. Leaving scope puts nothing back, so a caller that wants the old
// posture has to call restore() before.
ManikinState::~ManikinState() { DestroyListObjectCont(&joints_, LT_JOINTS); }

void ManikinState::restore() const {
  if (haveJoints_) KVS_SetJointAngles(manikin_, &joints_.joints, 0, nullptr);
  if (haveSight_)
    KVS_MoveLineOfSight(manikin_, sightLength_, AM_ABSOLUTE, &sightAngles_, AM_ABSOLUTE);
  // Comes last because the position was measured at a body point, which the joint angles set above
  // may shift.
  if (ghz_ >= 0) KVS_TranslateManikin(manikin_, AM_ABSOLUTE, &ghzPosition_, ghz_);
}

// Returns 0, 2 for an unknown type or a neutral-only run without a neutral motion, or else the
// code of the last part run. In an assessment a failed neutral part ends the run, while a model
// without a neutral motion only adds a line to the report and goes on with the regular part.
int MS_StartMotionSimulation(long manikin, const MotionSimulationTask& task,
                             const MotionModel& model, int type, std::string& report,
                             tResultInformation& information, tACProgressCallback progress) {
  std::ostringstream stream;
  stream.flags(std::ios_base::fixed);
  AC_WriteReportGeneralSection(stream, task, type);
  const std::tm start = LocalNow();
  const bool neutralMissing = model.getMotionSelection().getNeutralPrefix().empty();
  int result = 0;
  bool failed = false;
  bool done = false;
  if (type == MS_EXTRACT_NEUTRAL_MOTION || type == MS_ASSESSMENT) {
    if (neutralMissing) {
      stream << "*** INTERNAL ERROR: Neutral Motion Node not found in Database!\n\n";
      if (type == MS_EXTRACT_NEUTRAL_MOTION) {
        result = 2;
        done = true;
      }
    } else {
      if (type == MS_ASSESSMENT)
        stream << "=====================================\n"
                  "= PART A: Extracting Neutral Motion =\n"
                  "=====================================\n\n\n\n";
      result = AC_RunMotionSimulationPart(report, stream, manikin, task, model, true, information,
                                          progress);
      if (result != 0) {
        failed = true;
        done = true;
      } else if (type == MS_EXTRACT_NEUTRAL_MOTION) {
        done = true;
      } else {
        // The neutral motion has to be stored before part B computes on the same manikin. The
        // second argument tells the two apart: 1 is the neutral motion, 0 the regular one below.
        AC_StoreMotionForAssessment(manikin, 1);
        stream << "======================================\n"
                  "= PART B: Calculating regular Motion =\n"
                  "======================================\n\n\n\n";
      }
    }
  }
  if (!done) {
    if (type == MS_NORMAL_CALCULATION || type == MS_ASSESSMENT) {
      result = AC_RunMotionSimulationPart(report, stream, manikin, task, model, false, information,
                                          progress);
      if (result != 0)
        failed = true;
      else if (type == MS_ASSESSMENT)
        AC_StoreMotionForAssessment(manikin, 0);
    } else {
      // Reached only by a type outside the three known ones, since each path of the neutral-only
      // type has set done.
      result = 2;
    }
  }
  report = AC_ComposeSimulationReport(stream, start, failed);
  return result;
}

}  // namespace NSAnimCore

// Codes not listed become 8, among them the 54 that AC_RunMotionSimulationPart throws itself. A
// rule without a restriction arrives as 67 and leaves as 18.
int AC_MapEngineErrorCode(int code) {
  switch (code) {
    case 55:
      return 5;
    case 56:
      return 6;
    case 49:
      return 7;
    case 63:
      return 9;
    case 64:
      return 10;
    case 59:
      return 11;
    case 61:
      return 12;
    case 62:
      return 13;
    case 60:
      return 14;
    case 35:
      return 15;
    case 65:
      return 16;
    case 66:
      return 17;
    case 67:
      return 18;
    case 68:
      return 19;
    default:
      return 8;
  }
}

std::vector<std::unique_ptr<Restriction>> AC_InterpretRestrictionRules(
    long manikin, const MotionSimulationTask& task, const MotionModel& model) {
  std::vector<std::unique_ptr<Restriction>> out;
  for (const Restriction* r : model.getAdditionalRestrictions()) out.emplace_back(r->clone());
  bool failed = false;
  for (const NSAnimCore::RestrictionRule* rule : model.getRestrictionRules()) {
    std::unique_ptr<Restriction> r(rule->interpretation(task));
    if (!r) {
      // The loop only notes the failure. When the throw after it leaves the function, the
      // unique_ptrs free what was already built.
      failed = true;
      continue;
    }
    // A fixation takes its place from where the body point is at this moment, so this has to run
    // before anything moves the manikin.
    if (auto* f = dynamic_cast<NSAnimCore::FixationRestriction*>(r.get())) {
      long id = 0;
      t3DPoint at{};
      if (KVS_MapPointName2Id(manikin, f->getBodyPointName().c_str(), &id) != KVSERR_OK ||
          KVS_GetBodyPointCoords(manikin, id, &at) != KVSERR_OK) {
        failed = true;
        continue;
      }
      f->setPosition({at.x, at.y, at.z});
    }
    out.push_back(std::move(r));
  }
  if (failed) throw BaseException(kSource, __LINE__, 67, "");
  return out;
}

int AC_RunMotionSimulationPart(std::string& /*reportText*/, std::ostream& report, long manikin,
                               const MotionSimulationTask& task, const MotionModel& model,
                               bool neutral, NSAnimCore::tResultInformation& information,
                               tACProgressCallback progress) {
  NSAnimCore::ManikinState state(manikin);
  auto backup = std::make_unique<NSAnimCore::ManikinTaskBackup>(static_cast<int>(manikin));
  // Written as "return fail(code)" so that no exit forgets the cleanup. The callback is cleared
  // here as well because an exception out of AC_MainProcess skips the clearing call that follows
  // it.
  auto fail = [&](int code) {
    AC_ClearProgressCallback();
    state.restore();
    backup.reset();
    return code;
  };
  try {
    const int skin = AC_LoadSkinPointDataSet(static_cast<int>(manikin));
    if (skin != 0) {
      // This code is returned as it comes, without passing through AC_MapEngineErrorCode.
      backup.reset();
      return skin;
    }
    // owned keeps the restrictions alive while the list below holds bare pointers to them, so it
    // has to outlive the extraction and the main process.
    const auto owned = AC_InterpretRestrictionRules(manikin, task, model);
    NSAnimCore::tRestrictionRefs restrictions;
    for (const auto& r : owned) restrictions.push_back(r.get());
    const NSAnimCore::MotionSelectionExtraction extraction(
        task, model.getBaseDirectory(), model.getEnvironmentalDefinition(),
        model.getDesignParameter(), model.getMotionSelection(), restrictions);

    NSAnimCore::tEnvironmentMap targets;
    // The rules are interpreted a second time to pair each rule's name with the object its
    // restriction refers to. The restriction made here is freed at the end of each turn.
    for (const NSAnimCore::RestrictionRule* rule : model.getRestrictionRules()) {
      std::unique_ptr<Restriction> r(rule->interpretation(task));
      if (dynamic_cast<const NSAnimCore::TargetRestriction*>(r.get()) ||
          dynamic_cast<const NSAnimCore::LimitRestriction*>(r.get()))
        targets.emplace(rule->getRestrictionName(), TargetObjectName(r.get()));
    }
    NSAnimCore::tDesignValues values;
    AC_CalculateDesignParameters(values, task.environment, task.restrictions,
                                 model.getDesignParameter());
    // Has to happen before AC_MainProcess, which receives the same control point pointers.
    for (NSAnimCore::ControlPoint* cp : model.getControlPointDefinition())
      cp->prepareEvaluation(task.environment, targets, values);

    const NSAnimCore::CalculationSettings& calc = model.getCalcSettings();
    AC_SetProgressCallback(progress);
    information = AC_MainProcess(manikin, model.getModelKernel(), restrictions, calc,
                                 model.getControlPointDefinition(), extraction, neutral, report);
    AC_ClearProgressCallback();

    auto user = information.find("USER CODE");
    if (user == information.end())
      throw BaseException(kSource, __LINE__, 54, "USER CODE is missing -> calculation error");
    const std::pair<const char*, int> codes[] = {{"unknown model kernel", 21},
                                                 {"no reference motion found", 22},
                                                 {"internal error", 23},
                                                 {"error adjusting movement", 24}};
    // Only these four texts count as errors; with another text the part goes on to read the
    // duration.
    for (const auto& [text, code] : codes)
      if (user->second == text) return fail(code);

    auto durationText = information.find("DURATION");
    if (durationText == information.end())
      throw BaseException(kSource, __LINE__, 54, "DURATION is missing -> calculation error");
    const char* text = durationText->second.c_str();
    char* end = nullptr;
    // end == text means that no number was found. Text after a number is accepted, so "2.5 s"
    // reads as 2.5.
    const double duration = std::strtod(text, &end);
    // A duration of 0 (or below, or not finite) would make the frame rate
    // (n - 1) / duration meaningless.
    if (end == text || !std::isfinite(duration) || duration <= 0.0)
      throw BaseException(kSource, __LINE__, 54, "duration = 0.0 -> calculation error");
    // The start time is optional: a missing, unreadable or non-finite value leaves 0, unlike the
    // duration, which is required.
    double startTime = 0.0;
    auto startText = information.find("START_TIME");
    if (startText != information.end()) {
      const char* s = startText->second.c_str();
      char* e = nullptr;
      const double v = std::strtod(s, &e);
      if (e != s && std::isfinite(v)) startTime = v;
    }

    if (TW_InBetweeningIsInitialized(manikin) == 1) {
      const long keyFrames = TW_GetNumOfKeyFrames(manikin);
      if (keyFrames < 1)
        throw BaseException(kSource, __LINE__, 54, "No frames -> calculation error");
      // Key frames are numbered from 1, so the last one is keyFrames itself.
      for (long k = 1; k <= keyFrames; ++k)
        if (TW_SetNumFramesForKeyFrame(manikin, k, calc.getNumberInterpolatedPostures()) != 0)
          return fail(2);
      // Read after the loop, once each key frame has its number of frames. n frames span n - 1
      // intervals: 101 frames over 4 seconds give 100 / 4 = 25 frames per second. A single frame
      // has no interval, so its time setting is skipped.
      const long n = TW_GetNumOfFrames(manikin);
      if (n > 1 && TW_SetTimeInformation(manikin, startTime, (n - 1) / duration, 1) != 0)
        return fail(2);
    }
    const int s = AC_GetKeyFrameNumber("START");
    for (const auto& entry : calc.getTrajectoryAdaption().getKeyPostures()) {
      // Counts positions from START, which gets 1; a posture numbered three after START gets 4.
      // Postures numbered before START come out at 0 or below and are not named.
      const int position = AC_GetKeyFrameNumber(entry.first) - s + 1;
      if (position > 0) TW_SetKeyFrameName(manikin, position, entry.first.c_str());
    }
    // Success does not call state.restore(), which would undo the posture the calculation ended
    // with.
    backup.reset();
    return 0;
  } catch (const BaseException& e) {
    return fail(AC_MapEngineErrorCode(e.getErrorCode()));
  } catch (...) {
    return fail(2);
  }
}

void AC_WriteReportGeneralSection(std::ostream& report, const MotionSimulationTask& task,
                                  int type) {
  report << "General\n========\n\n"
         << "\tAction: " << task.action << "\n"
         << "\tStrategy: " << task.strategy << "\n";
  for (const auto& [kind, name] : task.subStrategies)
    report << "\tSubstrategy: " << kind << " (" << name << ")\n";
  report << "\tCalculation Type: ";
  if (type == NSAnimCore::MS_NORMAL_CALCULATION) report << "Normal Calculation\n";
  if (type == NSAnimCore::MS_EXTRACT_NEUTRAL_MOTION) report << "Extract Neutral Motion\n";
  if (type == NSAnimCore::MS_ASSESSMENT) report << "Assessment\n";
  report << "\n\n";
}

std::string AC_WriteReportHeader(const std::tm& start, const std::tm& end) {
  char user[50] = "";
  char system[50] = "";
  const bool haveUser = BaseGetUserName(user, sizeof user) == 0 && user[0] != '\0';
  const bool haveSystem = EnvGet("SYSTEM", system, sizeof system) == 0;
  // tm_mon counts from 0 and tm_year from 1900, so tm_mon 2, tm_mday 5 and tm_year 125 print as
  // 3/5/2025. Hours are not padded, as in 9:05.
  std::ostringstream out;
  out << "====================================\n"
         "= GENERAL MOTION SIMULATION REPORT =\n"
         "====================================\n\n"
      << "Korvel V" << 3 << "." << 9 << "." << 17 << "\n"
      << "Date: " << start.tm_mon + 1 << "/" << start.tm_mday << "/" << start.tm_year + 1900 << "\n"
      << "Start Time: " << start.tm_hour << ":" << TwoDigits(start.tm_min) << "\n"
      << "End Time: " << end.tm_hour << ":" << TwoDigits(end.tm_min) << "\n"
      << "Author: " << (haveUser ? user : "[unknown]") << "\n"
      << "System: " << (haveSystem ? system : "[unknown]") << "\n\n\n";
  return out.str();
}

// The end time is taken inside this call, so it belongs after the last part has finished.
std::string AC_ComposeSimulationReport(const std::ostringstream& report, const std::tm& start,
                                       bool failed) {
  std::string out = AC_WriteReportHeader(start, LocalNow()) + report.str();
  if (failed) out += "*** ERROR: Last Simulation failed!\n";
  out += "\n\n--------------------  End of Report --------------------\n";
  return out;
}
