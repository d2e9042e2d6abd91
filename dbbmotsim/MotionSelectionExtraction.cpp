/*
 * Turns a motion selection and a task into plain records that the kernel can apply row by row. The
 * constructor does the work at once: it copies its inputs, interprets the rules and fills
 * parameters_, and valid_ decides whether these are handed out. Database access and objective are
 * checked first, so no rule is interpreted for a selection that lacks either. The two name
 * functions turn enum numbers into the keys that the kernel puts into its result map.
 */
#include "dbbmotsim/MotionSelectionExtraction.h"

#include <cstdio>
#include <memory>

// The names must stay in the order of the ResultType enum; the range test keeps another number
// from indexing outside the array.
std::string AC_ResultTypeName(int type) {
  static const char* const names[] = {"TRIAL", "PATH", "MOTION_FILE", "COMMAND_FILE", "SUBJECT"};
  return type >= 0 && type < 5 ? names[type] : "[unknown result type]";
}

std::string AC_SelectionTypeName(int type) {
  static const char* const names[] = {"UNKNOWN", "DESIGN", "MANIKIN", "STRATEGY", "SUBSTRATEGY"};
  return type >= 0 && type < 5 ? names[type] : "[unknown selection type]";
}

namespace NSAnimCore {

MotionSelectionExtraction::MotionSelectionExtraction(
    const MotionSimulationTask& task, const std::string& baseDirectory,
    const std::vector<MotionModel::Geometry>&,
    const MotionSelection::tDesignParameters& designParameters, const MotionSelection& selection,
    const MotionSelection::tRestrictions& restrictions)
    : restrictions_(restrictions), designParameters_(designParameters), selection_(selection) {
  parameters_.baseDirectory = baseDirectory;
  calculateMotionSelectionParameters(task);
}

MotionSelectionExtraction::~MotionSelectionExtraction() = default;

void MotionSelectionExtraction::calculateMotionSelectionParameters(
    const MotionSimulationTask& task) {
  valid_ = true;
  parameters_.selections.clear();
  parameters_.similarities.clear();
  parameters_.links.clear();
  parameters_.results.clear();

  const MotionSelection::DatabaseAccess* access = selection_.getDatabaseAccess();
  if (!access) {
    valid_ = false;
    return;
  }
  DatabaseParameter& db = parameters_.database;
  db.path = access->getPath();
  db.fileExtension = access->getFileExtension();
  db.frameDuration = access->getFrameDuration();
  db.mockupOrigin = access->getMockupOrigin();
  db.environmentToMockup = access->getEnvironmentToMockupRotation();
  db.motionToEnvironment = access->getMotionToEnvironmentRotation();

  const MotionSelection::Objective* objective = selection_.getObjective();
  if (!objective) {
    valid_ = false;
    return;
  }
  parameters_.objectiveTable = objective->getTable();
  parameters_.objectiveColumn = objective->getName();
  parameters_.maximise = objective->getOptimum() == MotionSelection::MAX;
  parameters_.neutralPrefix = selection_.getNeutralPrefix();

  for (const auto& result : selection_.getResults())
    parameters_.results.push_back({result.getTable(), result.getName(), result.getType()});
  for (const auto& link : selection_.getDatabaseLinks())
    parameters_.links.push_back(
        {link.getTable(), link.getName(), link.getToTable(), link.getToName()});

  // The interpreted criteria belong to the caller, so they go straight into unique_ptr: if a later
  // rule throws, the earlier criteria are still freed.
  std::vector<std::unique_ptr<MotionSelection::Selection>> selections;
  for (const auto* rule : selection_.getSelectionRules())
    selections.emplace_back(rule->interpretation(task, restrictions_, designParameters_, access));
  for (const auto& s : selections) {
    SelectionParameter p;
    p.table = s->getTable();
    p.column = s->getName();
    p.ignoreNeutral = s->getIgnoreNeutral();
    p.selectionType = s->getSelectionType();
    p.textValue = s->getValue();
    // The record has no text flag of its own and the kernel looks only at the sign of the
    // tolerance, so a text criterion gets -1 whatever its rule said.
    if (s->isTextValue() == 1) {
      p.tolerance = -1.0;
      p.value = 0.0;
    } else {
      p.tolerance = s->getTolerance();
      // sscanf reads a leading number: "12 cm" gives 12, and text without one gives 0. The text
      // stays in the record for criteria whose own tolerance is negative.
      if (std::sscanf(p.textValue.c_str(), "%lf", &p.value) != 1) p.value = 0.0;
    }
    parameters_.selections.push_back(p);
  }

  std::vector<std::unique_ptr<MotionSelection::Similarity>> similarities;
  for (const auto* rule : selection_.getSimilarityRules())
    similarities.emplace_back(rule->interpretation(task, restrictions_, designParameters_, access));
  // The record is filled by position, so the order here must follow the fields of
  // SimilarityParameter.
  for (const auto& s : similarities)
    parameters_.similarities.push_back({s->getTable(), s->getName(), s->getSigma(), s->getWeight(),
                                        s->getValue(), s->getIgnoreNeutral()});
}

}  // namespace NSAnimCore
