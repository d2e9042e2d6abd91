// The criteria of one motion selection for one task: every selection and
// similarity rule interpreted, with the database access, the objective, the
// results and the links, as plain records for the selection kernel.
#ifndef KORVEL_DBBMOTSIM_MOTIONSELECTIONEXTRACTION_H
#define KORVEL_DBBMOTSIM_MOTIONSELECTIONEXTRACTION_H

#include <array>
#include <list>
#include <string>
#include <vector>

#include "dbbmotsim/MotionDatabase.h"
#include "dbbmotsim/MotionSelection.h"

namespace NSAnimCore {

struct SelectionParameter {
  std::string table;
  std::string column;
  double tolerance = -1.0;  // negative: compare the text value
  double value = 0.0;
  std::string textValue;
  int selectionType = MotionSelection::UNKNOWN;
  bool ignoreNeutral = true;
};

struct SimilarityParameter {
  std::string table;
  std::string column;
  double sigma = 0.0;
  double weight = 0.0;
  double value = 0.0;
  bool ignoreNeutral = true;
};

struct DatabaseLinkParameter {
  std::string table, column, toTable, toColumn;
};

struct ResultParameter {
  std::string table, column;
  int type = MotionSelection::TRIAL;
};

struct DatabaseParameter {
  std::string path;
  std::string fileExtension;
  double frameDuration = 0.0;
  std::string mockupOrigin;
  std::array<double, 3> environmentToMockup{0.0, 0.0, 0.0};
  std::array<double, 3> motionToEnvironment{0.0, 0.0, 0.0};
};

struct MotionSelectionParameters {
  std::vector<SelectionParameter> selections;
  std::vector<SimilarityParameter> similarities;
  bool maximise = false;
  std::vector<DatabaseLinkParameter> links;
  std::string objectiveTable;
  std::string objectiveColumn;
  std::string neutralPrefix;
  std::vector<ResultParameter> results;
  DatabaseParameter database;
  std::string baseDirectory;
};

class MotionSelectionExtraction {
 public:
  // Interprets every rule against the task; a rule that fails throws its
  // BaseException out of the constructor.  The environmental definition is
  // not needed: the rules find their roles through the task.
  MotionSelectionExtraction(const MotionSimulationTask& task, const std::string& baseDirectory,
                            const std::vector<MotionModel::Geometry>& environment,
                            const MotionSelection::tDesignParameters& designParameters,
                            const MotionSelection& selection,
                            const MotionSelection::tRestrictions& restrictions);
  MotionSelectionExtraction(const MotionSelectionExtraction&) = delete;
  MotionSelectionExtraction& operator=(const MotionSelectionExtraction&) = delete;
  virtual ~MotionSelectionExtraction();

  // Null when the selection has no database access or no objective.
  const MotionSelectionParameters* getMotionSelectionParameters() const {
    return valid_ ? &parameters_ : nullptr;
  }

 private:
  void calculateMotionSelectionParameters(const MotionSimulationTask& task);

  MotionSelection::tRestrictions restrictions_;
  MotionSelection::tDesignParameters designParameters_;
  MotionSelection selection_;
  MotionSelectionParameters parameters_;
  bool valid_ = false;
};

}  // namespace NSAnimCore

// "TRIAL" ... "SUBJECT" for 0 to 4, else "[unknown result type]".
std::string AC_ResultTypeName(int type);
// "UNKNOWN" ... "SUBSTRATEGY" for 0 to 4, else "[unknown selection type]".
std::string AC_SelectionTypeName(int type);

#endif  // KORVEL_DBBMOTSIM_MOTIONSELECTIONEXTRACTION_H
