// Bytes as a motion database file: the load gives 0, 25, 26 or 27 and
// nothing else; a database read is walked through every getter of every
// model and cloned.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dbbmotsim/ControlPoint.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/MotionDatabase.h"
#include "dbbmotsim/Restriction.h"
#include "dbbmotsim/RestrictionRule.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace NSAnimCore;

// Adds up sizes only so that the getters' results are used; the total has no meaning beyond being
// zero or not. List elements other than the restriction rules are dereferenced without a null
// check, so a loaded model must not hold null there.
void Walk(const MotionModel& m) {
  std::size_t n = m.getDescription().size() + m.getStrategyRange().size() +
                  m.getSubStrategyRanges().size() + m.getEnvironmentalDefinition().size() +
                  m.getModelKernel().size() + m.getBaseDirectory().size();
  for (const auto* r : m.getRestrictionRules()) n += r != nullptr;
  for (const auto* r : m.getAdditionalRestrictions()) n += r->getKeyFrameName().size();
  for (const auto* d : m.getDesignParameter()) n += d->getFormula().size();
  for (const auto* c : m.getControlPointDefinition()) n += c->getBodyPointName().size();
  const MotionSelection& s = m.getMotionSelection();
  n += s.getResults().size() + s.getSelectionRules().size() + s.getSimilarityRules().size() +
       s.getDatabaseLinks().size() + s.getNeutralPrefix().size();
  // Database access and objective are optional in a selection, so each pointer is tested before
  // use.
  if (s.getDatabaseAccess()) n += s.getDatabaseAccess()->getPath().size();
  if (s.getObjective()) n += s.getObjective()->getTable().size();
  n += m.getCalcSettings().getJointList().size();
  m.hasStrategy("RIGHT_HAND");
  m.hasSubStrategyRange("SPEED");
  // The copy is destroyed on return while the original lives on, so a member both of them owned
  // would be freed twice once the database goes.
  std::unique_ptr<MotionModel> copy(m.clone());
  // A model whose texts and lists are all empty does not count as reached.
  if (n > 0) fuzz_floor::Reached();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::UseQuietTempDir("motion_database");
  const std::string file = dir + "/MotionDatabase.xml";
  fuzz_support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  MotionDatabase* database = nullptr;
  std::string error;
  const int result = LoadMotionDatabase(file, database, error);
  // Takes ownership before the checks, so each later path releases the database; a null pointer is
  // fine here.
  std::unique_ptr<MotionDatabase> owned(database);
  if (result != 0 && result != 25 && result != 26 && result != 27) std::abort();
  // Success and a database go together: 0 with a null pointer aborts, and so does 25 with a
  // database.
  if ((result == 0) != (database != nullptr)) std::abort();
  if (owned)
    for (const auto& action : owned->getActions())
      for (const MotionModel* model : action.second) Walk(*model);
  return 0;
}
