// Bytes as an element of a motion model: the first byte selects the reader
// (design parameter, the restriction elements, rule extraction, the four
// restriction rules, control point, calculation settings) and the
// rest is the element's XML text, written into the target's private
// directory and read through the model-file layer.  What is read is printed
// and (rules, control points) interpreted against a fixed task; only the
// motion simulation's and the XML layer's exceptions may leave.  The last
// selector writes the rest as the joint group file of a private runtime
// directory and expands names through it: a set, never an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/CalculationSettings.h"
#include "dbbmotsim/ControlPoint.h"
#include "dbbmotsim/ControlRestrictionRule.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/FixationRestrictionRule.h"
#include "dbbmotsim/HandRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/JointGroupHandler.h"
#include "dbbmotsim/LimitRestriction.h"
#include "dbbmotsim/LimitRestrictionRule.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/PostureRestriction.h"
#include "dbbmotsim/RuleExtraction.h"
#include "dbbmotsim/TargetRestriction.h"
#include "dbbmotsim/TargetRestrictionRule.h"
#include "dbbmotsim/TrajectorySample.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "misc/i_model_node.h"
#include "misc/model_file.h"
#include "misc/xml_input_output_exception.h"

namespace {

using namespace NSAnimCore;

const MotionSimulationTask& Task() {
  static const MotionSimulationTask task = [] {
    MotionSimulationTask t;
    t.strategy = "ONE_HAND";
    t.subStrategies = {{"HAND", "RIGHT"}};
    t.environment = {{"target", "P"}};
    t.restrictions = {{"reach", {"P", true}}, {"B-K", {"E", false}}};
    return t;
  }();
  return task;
}

void Print(const Restriction& r) {
  std::ostringstream out;
  r.print(out);
}

void Interpret(const RestrictionRule& rule) {
  std::ostringstream out;
  out << rule;
  std::unique_ptr<Restriction> r(rule.interpretation(Task()));
  if (r) Print(*r);
  std::unique_ptr<RestrictionRule> copy(rule.clone());
}

void Read(int selector, const NS_XMLInputOutput::IModelNode& node) {
  switch (selector) {
    case 0: {
      const DesignParameter p(node);
      tDesignValues values;
      AC_CalculateDesignParameters(values, Task().environment, Task().restrictions, {&p});
      break;
    }
    case 1:
      Print(HandRestriction(node));
      break;
    case 2:
      Print(JointAngleRestriction(node));
      break;
    case 3:
      Print(LimitRestriction(node));
      break;
    case 4:
      Print(TargetRestriction(node));
      break;
    case 5:
      for (const auto& r : PostureRestriction(node).expand()) Print(*r);
      break;
    case 6: {
      const RuleExtraction e(node);
      RuleExtraction::tTexts t;
      RuleExtraction::tValues v;
      RuleExtraction::tPoints p;
      e.interpretation(Task(), {}, t, v, p);
      break;
    }
    case 7:
      Interpret(TargetRestrictionRule(node));
      break;
    case 8:
      Interpret(LimitRestrictionRule(node));
      break;
    case 9:
      Interpret(FixationRestrictionRule(node));
      break;
    case 10:
      Interpret(ControlRestrictionRule(node));
      break;
    case 11: {
      ControlPoint point(node);
      point.prepareEvaluation(Task().environment, {}, {{"D", 1.5}});
      for (int c : point.getCoordinates())
        for (const std::string& k : point.getKeyFrameNames(c)) point.eval(0, c, k);
      break;
    }
    default: {
      const CalculationSettings settings(node);
      std::unique_ptr<CalculationSettings> copy(settings.clone());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool ready = [] {
    KGS_Init();
    return true;
  }();
  (void)ready;
  const std::string& dir = fuzz_support::UseQuietTempDir("motion_model");
  const int selector = data[0] % 14;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (selector == 13) {
    const std::string runtime = dir + "/runtime";
    std::filesystem::create_directories(runtime + "/dbbmotsim/misc");
    setenv("KORVEL_RT", runtime.c_str(), 1);
    fuzz_support::WriteFile(runtime + "/dbbmotsim/misc/JointGroups.xml", text);
    JointGroupHandler::resetInstanceForTesting();
    AC_ExpandJointGroups(1, {"NECK", "GELR"});
    if (!AC_GetJointsOfGroup("NECK").empty()) fuzz_floor::Reached();
    JointGroupHandler::resetInstanceForTesting();
    return 0;
  }
  const std::string file = dir + "/element.xml";
  fuzz_support::WriteFile(file, text);
  try {
    NS_XMLInputOutput::ModelFile model(file);
    const NS_XMLInputOutput::IModelNode node = model.getTopNode(false);
    Read(selector, node);
    fuzz_floor::Reached();
  } catch (const BaseException&) {
  } catch (const NS_XMLInputOutput::XMLInputOutputException&) {
  }
  return 0;
}
