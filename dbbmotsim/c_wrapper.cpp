/*
 * Exposes the C++ motion engine as plain C functions: handles are cast back to engine objects,
 * flat records are converted to tasks, and engine results are copied into newly allocated arrays.
 * Opaque handles are addresses of live engine objects, so model handles depend on their database.
 * Records own their strings and arrays, and the free functions rely on the counts still being
 * those of the allocation. Loading, saving, running and assessing catch exceptions and answer with
 * an error result instead.
 */
#include "dbbmotsim/c_wrapper.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlRestrictionRule.h"
#include "dbbmotsim/FixationRestrictionRule.h"
#include "dbbmotsim/LimitRestrictionRule.h"
#include "dbbmotsim/MotionAssessment.h"
#include "dbbmotsim/MotionDatabase.h"
#include "dbbmotsim/MotionSimulation.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/TargetRestrictionRule.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "misc/tools/write_beside.h"

using NSAnimCore::MotionDatabase;
using NSAnimCore::MotionModel;
using NSAnimCore::MotionSimulationTask;

namespace {

// Copies through c_str(), so the text ends at the first NUL character. The copy is released with
// StrFreeF2.
char* Dup(const std::string& s) { return StrNewF2(s.c_str(), __FILE__, __LINE__); }

// The memory is zero-filled, so entries not yet written read as null or 0. An empty group becomes
// a null array with count 0, the form StringsPresent accepts.
template <typename T>
T* Array(std::size_t n) {
  if (n == 0) return nullptr;
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * n, __FILE__, __LINE__));
}

// The array is taken by reference so that the caller's own pointer is handed to the free. The
// count must still be the allocated one, so callers reset it only afterwards.
void FreeStrings(char**& array, int count) {
  if (array)
    for (int i = 0; i < count; ++i) StrFreeF2(&array[i], __FILE__, __LINE__);
  MemFreeF2(&array, __FILE__, __LINE__);
}

// Reverses the cast made in MSC_GetActions. Nothing verifies the handle, so it must come from
// there and its database must still exist.
const MotionModel* Model(const MSC_MotionModel* handle) {
  return reinterpret_cast<const MotionModel*>(handle);
}

// Whether every entry the counts promise is there.
bool StringsPresent(char* const* array, int count) {
  if (count == 0) return true;
  if (!array) return false;
  for (int i = 0; i < count; ++i)
    if (!array[i]) return false;
  return true;
}

bool WellFormed(const tMSC_Task* r) {
  if (!r) return false;
  // Negative counts are refused first: with a non-null array and a count of -1 the loop in
  // StringsPresent would not run and the array would pass as complete.
  if (r->numSubStrategies < 0 || r->numEnvironment < 0 || r->numRestrictions < 0) return false;
  return StringsPresent(r->subStrategyTypes, r->numSubStrategies) &&
         StringsPresent(r->subStrategyNames, r->numSubStrategies) &&
         StringsPresent(r->environmentObjects, r->numEnvironment) &&
         StringsPresent(r->environmentGeometry, r->numEnvironment) &&
         StringsPresent(r->restrictionNames, r->numRestrictions) &&
         StringsPresent(r->restrictionObjects, r->numRestrictions) &&
         (r->numRestrictions == 0 || r->restrictionActive);
}

// Record to task; false for a malformed record (the rule type array is
// not read).
bool RecordToTask(const tMSC_Task* r, MotionSimulationTask& task) {
  // This check lets the loops below index the arrays without tests of their own. On failure the
  // task has not been touched.
  if (!WellFormed(r)) return false;
  task.action = r->action ? r->action : "";
  task.strategy = r->strategy ? r->strategy : "";
  // Sub-strategies and environment are multimaps, so repeated keys are kept: types "a", "a" with
  // names "p", "q" give two entries.
  for (int i = 0; i < r->numSubStrategies; ++i)
    task.subStrategies.emplace(r->subStrategyTypes[i], r->subStrategyNames[i]);
  for (int i = 0; i < r->numEnvironment; ++i)
    task.environment.emplace(r->environmentObjects[i], r->environmentGeometry[i]);
  // Any non-zero active value counts as true, so a 5 in the record comes back as 1 after a round
  // trip through TaskToRecord.
  for (int i = 0; i < r->numRestrictions; ++i)
    task.restrictions.emplace(
        r->restrictionNames[i],
        std::make_pair(std::string(r->restrictionObjects[i]), r->restrictionActive[i] != 0));
  return true;
}

// Pointers already in the record are overwritten and not freed, so it should come in empty.
void TaskToRecord(const MotionSimulationTask& task, tMSC_Task* r) {
  r->action = Dup(task.action);
  r->strategy = Dup(task.strategy);
  // One index fills both arrays, which keeps each pair at the same position: entries a=1, a=2, b=3
  // give count 3, keys a, a, b and values 1, 2, 3.
  auto pairs = [](const std::multimap<std::string, std::string>& map, int& count, char**& keys,
                  char**& values) {
    count = static_cast<int>(map.size());
    keys = Array<char*>(map.size());
    values = Array<char*>(map.size());
    int i = 0;
    for (const auto& [key, value] : map) {
      keys[i] = Dup(key);
      values[i++] = Dup(value);
    }
  };
  pairs(task.subStrategies, r->numSubStrategies, r->subStrategyTypes, r->subStrategyNames);
  pairs(task.environment, r->numEnvironment, r->environmentObjects, r->environmentGeometry);
  const std::size_t n = task.restrictions.size();
  r->numRestrictions = static_cast<int>(n);
  r->restrictionNames = Array<char*>(n);
  r->restrictionObjects = Array<char*>(n);
  r->restrictionActive = Array<int>(n);
  int i = 0;
  for (const auto& [name, entry] : task.restrictions) {
    r->restrictionNames[i] = Dup(name);
    r->restrictionObjects[i] = Dup(entry.first);
    r->restrictionActive[i++] = entry.second ? 1 : 0;
  }
}

std::string Number(double v) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << v;
  return out.str();
}

}  // namespace

extern "C" {

int MSC_LoadMotionDatabase(const char* fileName, MSC_MotionDatabase** database, char** protocol) {
  // Cleared before anything can fail, so the caller never sees a stale handle next to an error
  // code.
  if (database) *database = nullptr;
  std::string text;
  int result = 27;
  try {
    MotionDatabase* loaded = nullptr;
    result = NSAnimCore::LoadMotionDatabase(fileName ? fileName : "", loaded, text);
    // Ownership passes to the caller only on success with an out pointer. Otherwise the database
    // is deleted here, so a call with a null database pointer merely tests whether the file loads;
    // deleting null has no effect.
    if (result == 0 && database)
      *database = reinterpret_cast<MSC_MotionDatabase*>(loaded);
    else
      delete loaded;
  } catch (...) {
    result = 27;
  }
  if (protocol) *protocol = Dup(text);
  return result;
}

int MSC_NeutralMotionExists(const MSC_MotionModel* model) {
  // A model has a neutral motion exactly when its neutral prefix is not empty.
  return model && !Model(model)->getMotionSelection().getNeutralPrefix().empty() ? 1 : 0;
}

void MSC_DeleteMotionDatabase(MSC_MotionDatabase** database) {
  if (!database || !*database) return;
  // The cast back to the real class is essential: the handle type is incomplete, and deleting
  // through it would not run the destructor.
  delete reinterpret_cast<MotionDatabase*>(*database);
  *database = nullptr;
}

tMSC_Actions MSC_GetActions(const MSC_MotionDatabase* handle) {
  // Value initialisation gives zero counts and null arrays, which is what a null handle returns
  // and what MSC_FreeActions accepts.
  tMSC_Actions out{};
  if (!handle) return out;
  const auto& actions = reinterpret_cast<const MotionDatabase*>(handle)->getActions();
  out.numActions = static_cast<int>(actions.size());
  out.names = Array<char*>(actions.size());
  out.entries = Array<tMSC_ActionEntry>(actions.size());
  int i = 0;
  for (const auto& [name, models] : actions) {
    out.names[i] = Dup(name);
    // The index advances here, so the name above has to be stored first to share its position with
    // this entry.
    tMSC_ActionEntry& entry = out.entries[i++];
    entry.numModels = static_cast<int>(models.size());
    entry.models = Array<const MSC_MotionModel*>(models.size());
    // The stored handles are the addresses of the database's own models, not copies.
    for (std::size_t k = 0; k < models.size(); ++k)
      entry.models[k] = reinterpret_cast<const MSC_MotionModel*>(models[k]);
  }
  return out;
}

tMSC_StrategyRange MSC_GetStrategyRange(const MSC_MotionModel* model) {
  tMSC_StrategyRange out{};
  if (!model) return out;
  const auto& range = Model(model)->getStrategyRange();
  out.numStrategies = static_cast<int>(range.size());
  out.names = Array<char*>(range.size());
  int i = 0;
  for (const std::string& s : range) out.names[i++] = Dup(s);
  return out;
}

tMSC_SubStrategies MSC_GetSubStrategyRanges(const MSC_MotionModel* model) {
  tMSC_SubStrategies out{};
  if (!model) return out;
  const auto& ranges = Model(model)->getSubStrategyRanges();
  out.numEntries = static_cast<int>(ranges.size());
  out.types = Array<char*>(ranges.size());
  out.names = Array<char*>(ranges.size());
  int i = 0;
  // A type allowed with several names appears once per name, so types and names always have equal
  // length.
  for (const auto& [type, name] : ranges) {
    out.types[i] = Dup(type);
    out.names[i++] = Dup(name);
  }
  return out;
}

tMSC_EnvironmentDefinition MSC_GetEnvironmentalDefinition(const MSC_MotionModel* model) {
  tMSC_EnvironmentDefinition out{};
  if (!model) return out;
  const auto geometry = Model(model)->getEnvironmentalDefinition();
  out.numEntries = static_cast<int>(geometry.size());
  out.descriptions = Array<char*>(geometry.size());
  out.names = Array<char*>(geometry.size());
  for (std::size_t i = 0; i < geometry.size(); ++i) {
    out.descriptions[i] = Dup(geometry[i].objectDescription);
    out.names[i] = Dup(geometry[i].objectName);
  }
  return out;
}

tMSC_RestrictionRules MSC_GetRestrictionRules(const MSC_MotionModel* model) {
  tMSC_RestrictionRules out{};
  if (!model) return out;
  const auto& rules = Model(model)->getRestrictionRules();
  const std::size_t n = rules.size();
  out.numRules = static_cast<int>(n);
  out.objectDescriptions = Array<char*>(n);
  out.taskDescriptions = Array<char*>(n);
  out.restrictionNames = Array<char*>(n);
  out.bodyPointNames = Array<char*>(n);
  out.ruleTypes = Array<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const NSAnimCore::RestrictionRule* rule = rules[i];
    // Null for a rule not derived from ObjectRestrictionRule; the three texts that only such rules
    // have are then exported as empty strings.
    auto* object = dynamic_cast<const NSAnimCore::ObjectRestrictionRule*>(rule);
    // Stays 3 unless one of the tests below matches. A newly added rule class would also be
    // reported as 3 until it gets a test here and a number in the header.
    int type = 3;
    if (dynamic_cast<const NSAnimCore::TargetRestrictionRule*>(rule)) type = 0;
    if (dynamic_cast<const NSAnimCore::LimitRestrictionRule*>(rule)) type = 1;
    if (dynamic_cast<const NSAnimCore::FixationRestrictionRule*>(rule)) type = 2;
    out.ruleTypes[i] = type;
    out.objectDescriptions[i] = Dup(object ? object->getObjectDescription() : "");
    out.taskDescriptions[i] = Dup(object ? object->getTaskDescription() : "");
    out.restrictionNames[i] = Dup(rule->getRestrictionName());
    out.bodyPointNames[i] = Dup(object ? object->getBodyPointName() : "");
  }
  return out;
}

void MSC_FreeActions(tMSC_Actions* actions) {
  if (!actions) return;
  // Each entry's model array is freed before the entries block that holds its pointer. The models
  // themselves are left alone, as the database owns them.
  if (actions->entries)
    for (int i = 0; i < actions->numActions; ++i) {
      MemFreeF2(&actions->entries[i].models, __FILE__, __LINE__);
      actions->entries[i].numModels = 0;
    }
  FreeStrings(actions->names, actions->numActions);
  MemFreeF2(&actions->entries, __FILE__, __LINE__);
  // Reset last, since the loop and FreeStrings above both need the count.
  actions->numActions = 0;
}

void MSC_FreeStrategyRange(tMSC_StrategyRange* range) {
  if (!range) return;
  FreeStrings(range->names, range->numStrategies);
  range->numStrategies = 0;
}

void MSC_FreeSubStrategies(tMSC_SubStrategies* entries) {
  if (!entries) return;
  FreeStrings(entries->types, entries->numEntries);
  FreeStrings(entries->names, entries->numEntries);
  entries->numEntries = 0;
}

void MSC_FreeEnvironmentDefinition(tMSC_EnvironmentDefinition* environment) {
  if (!environment) return;
  FreeStrings(environment->descriptions, environment->numEntries);
  FreeStrings(environment->names, environment->numEntries);
  environment->numEntries = 0;
}

void MSC_FreeRestrictionRules(tMSC_RestrictionRules* rules) {
  if (!rules) return;
  FreeStrings(rules->objectDescriptions, rules->numRules);
  FreeStrings(rules->taskDescriptions, rules->numRules);
  FreeStrings(rules->restrictionNames, rules->numRules);
  FreeStrings(rules->bodyPointNames, rules->numRules);
  // Plain integers, so a single free of the block is enough.
  MemFreeF2(&rules->ruleTypes, __FILE__, __LINE__);
  rules->numRules = 0;
}

tMSC_Task* MSC_InitTask(tMSC_Task* task) {
  // Overwrites without freeing. A record that still holds strings goes through MSC_FreeTask, which
  // ends with this call.
  if (task) *task = tMSC_Task{};
  return task;
}

int MSC_FreeTask(tMSC_Task* task) {
  if (!task) return 0;
  StrFreeF2(&task->action, __FILE__, __LINE__);
  StrFreeF2(&task->strategy, __FILE__, __LINE__);
  // A negative count frees the arrays only.
  auto count = [](int n) { return n < 0 ? 0 : n; };
  // Clamping matters for records WellFormed would reject: they can still be released, with -2
  // treated as 0.
  FreeStrings(task->subStrategyTypes, count(task->numSubStrategies));
  FreeStrings(task->subStrategyNames, count(task->numSubStrategies));
  FreeStrings(task->environmentObjects, count(task->numEnvironment));
  FreeStrings(task->environmentGeometry, count(task->numEnvironment));
  FreeStrings(task->restrictionNames, count(task->numRestrictions));
  FreeStrings(task->restrictionObjects, count(task->numRestrictions));
  MemFreeF2(&task->restrictionTypes, __FILE__, __LINE__);
  MemFreeF2(&task->restrictionActive, __FILE__, __LINE__);
  // The frees above leave the counts as they were; this resets them, so the record can be filled
  // again or freed twice.
  MSC_InitTask(task);
  return 0;
}

int MSC_LoadMotionSimulationTask(const char* fileName, tMSC_Task* record) {
  if (!fileName || !record) return 1;
  try {
    // Loading goes into a local task, and the record is written only after the load reports OK.
    MotionSimulationTask task;
    if (task.load(fileName) != MotionSimulationTask::OK) return 1;
    TaskToRecord(task, record);
    return 0;
  } catch (...) {
    return 1;
  }
}

int MSC_SaveMotionSimulationTask(const char* fileName, const tMSC_Task* record) {
  if (!fileName) return 1;
  try {
    MotionSimulationTask task;
    // A null record is caught here too, because WellFormed tests for it.
    if (!RecordToTask(record, task)) return 1;
    return task.save(fileName) == MotionSimulationTask::OK ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

int MSC_PrintMotionSimulationTask(const tMSC_Task* record) {
  try {
    MotionSimulationTask task;
    if (!RecordToTask(record, task)) return 1;
    std::cout << task << std::endl;
    return 0;
  } catch (...) {
    return 1;
  }
}

int MSC_StartMotionSimulation(long manikin, const tMSC_Task* record, const MSC_MotionModel* model,
                              int calculationType, char** report,
                              tMSC_MotionSimulationResult* result, tMSC_ProgressCallback progress) {
  // The reset happens before the run, so the strings are null on every failure path. Strings from
  // an earlier run are not freed by it.
  if (result) *result = tMSC_MotionSimulationResult{};
  std::string text;
  NSAnimCore::tResultInformation information;
  // Also the answer when the condition below fails: a null model or a malformed record skips the
  // run and leaves the code at 2.
  int code = 2;
  try {
    MotionSimulationTask task;
    if (model && RecordToTask(record, task))
      code = NSAnimCore::MS_StartMotionSimulation(manikin, task, *Model(model), calculationType,
                                                  text, information, progress);
  } catch (...) {
    code = 2;
  }
  // Reached after failures as well, so whatever text the run had written before stopping is handed
  // out.
  if (report) *report = Dup(text);
  if (result) {
    // A key the run did not set leaves its field null from the reset above: with only "PATH"
    // present, motionFile and commandFile stay null.
    auto copy = [&](const char* key, char*& out) {
      auto it = information.find(key);
      if (it != information.end()) out = Dup(it->second);
    };
    copy("PATH", result->path);
    copy("MOTION_FILE", result->motionFile);
    copy("COMMAND_FILE", result->commandFile);
  }
  return code;
}

void MSC_FreeMotionSimulationResult(tMSC_MotionSimulationResult* result) {
  if (!result) return;
  StrFreeF2(&result->path, __FILE__, __LINE__);
  StrFreeF2(&result->motionFile, __FILE__, __LINE__);
  StrFreeF2(&result->commandFile, __FILE__, __LINE__);
}

int MSC_StoreMotionForAssessement(long manikin, int slot) {
  try {
    // An exception gives 0, the same answer as a slot left without a usable motion.
    return AC_StoreMotionForAssessment(manikin, slot) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

tMSC_AssessmentResult MSC_GetAssessmentResult(const tMSC_NameList* dofs) {
  tMSC_AssessmentResult out{};
  // Holds until the data has been copied. If the assessment throws, the caller gets an empty
  // record with status 1.
  out.status = 1;
  std::set<std::string> names;
  // Null names are skipped, and a null list leaves the set empty.
  if (dofs && dofs->names)
    for (int i = 0; i < dofs->numNames; ++i)
      if (dofs->names[i]) names.insert(dofs->names[i]);
  tAssessmentData data;
  try {
    data = AC_GetAssessmentResult(names);
  } catch (...) {
    return out;
  }
  // The name lists alone decide the dimensions. The other tables may be shorter and are padded:
  // with two joint names but one row of ratings, the second joint gets 0.0 in all four columns.
  const std::size_t n = data.jointNames.size();
  const std::size_t k = data.keyFrameNames.size();
  out.numJoints = static_cast<int>(n);
  out.jointNames = Array<char*>(n);
  // One block of n rows with four values each, so a single free releases the whole table.
  out.jointFlags =
      static_cast<int(*)[4]>(n ? MemAlloc0F2(sizeof(int[4]) * n, __FILE__, __LINE__) : nullptr);
  out.jointRatings = static_cast<double(*)[4]>(
      n ? MemAlloc0F2(sizeof(double[4]) * n, __FILE__, __LINE__) : nullptr);
  // Unlike the two tables above, this is an array of n pointers, each to its own block of k rows.
  // Two joints and three key frames give two blocks of 12 doubles; without key frames the pointers
  // stay null.
  out.keyFrameRatings = static_cast<double(**)[4]>(
      n ? MemAlloc0F2(sizeof(double(*)[4]) * n, __FILE__, __LINE__) : nullptr);
  for (std::size_t j = 0; j < n; ++j) {
    out.jointNames[j] = Dup(data.jointNames[j]);
    for (int c = 0; c < 4; ++c) {
      out.jointFlags[j][c] = j < data.jointFlags.size() && data.jointFlags[j][c] ? 1 : 0;
      out.jointRatings[j][c] = j < data.jointRatings.size() ? data.jointRatings[j][c] : 0.0;
    }
    out.keyFrameRatings[j] = static_cast<double(*)[4]>(
        k ? MemAlloc0F2(sizeof(double[4]) * k, __FILE__, __LINE__) : nullptr);
    for (std::size_t f = 0; f < k; ++f)
      for (int c = 0; c < 4; ++c)
        out.keyFrameRatings[j][f][c] =
            j < data.keyFrameRatings.size() && f < data.keyFrameRatings[j].size()
                ? data.keyFrameRatings[j][f][c]
                : 0.0;
  }
  out.numKeyFrames = static_cast<int>(k);
  out.keyFrameNames = Array<char*>(k);
  out.keyFrameNumbers = Array<int>(k);
  for (std::size_t f = 0; f < k; ++f) {
    out.keyFrameNames[f] = Dup(data.keyFrameNames[f]);
    out.keyFrameNumbers[f] = f < data.keyFrameNumbers.size() ? data.keyFrameNumbers[f] : 0;
  }
  out.totalRating = data.totalRating;
  out.status = data.status;
  return out;
}

void MSC_FreeAssessmentResult(tMSC_AssessmentResult* result) {
  if (!result) return;
  // The blocks per joint go first, while the pointer array and numJoints are still valid.
  if (result->keyFrameRatings)
    for (int j = 0; j < result->numJoints; ++j)
      MemFreeF2(&result->keyFrameRatings[j], __FILE__, __LINE__);
  MemFreeF2(&result->keyFrameRatings, __FILE__, __LINE__);
  FreeStrings(result->jointNames, result->numJoints);
  MemFreeF2(&result->jointFlags, __FILE__, __LINE__);
  MemFreeF2(&result->jointRatings, __FILE__, __LINE__);
  FreeStrings(result->keyFrameNames, result->numKeyFrames);
  MemFreeF2(&result->keyFrameNumbers, __FILE__, __LINE__);
  result->numJoints = 0;
  result->numKeyFrames = 0;
}

int MSC_ExportAssessment(const char* fileName, const tMSC_AssessmentResult* result) {
  if (!fileName || !*fileName) return 1;
  try {
    std::string out = "KORVEL Motion Assessment\n\n";
    // A null result is not an error of the call: a file with this message is written, and the
    // function returns 0 if that succeeds.
    if (!result) {
      out += "*** Error: no assessment result!\n\n";
    } else {
      out += "Parameter,";
      // Each name carries its own comma, so key frames Start and End give
      // "Parameter,Start,End,Preference rating".
      for (int f = 0; f < result->numKeyFrames; ++f)
        out +=
            std::string(result->keyFrameNames && result->keyFrameNames[f] ? result->keyFrameNames[f]
                                                                          : "") +
            ",";
      out += "Preference rating\n";
      // The order matches the column index c of the flag and rating tables.
      const char* labels[4] = {"x", "y", "z", "min"};
      for (int j = 0; j < result->numJoints; ++j) {
        const char* generic =
            result->jointNames && result->jointNames[j] ? result->jointNames[j] : "";
        const char* individual = GetIndividualJointName(generic);
        // Joints without an individual name keep their generic one.
        const std::string name = individual ? individual : generic;
        for (int c = 0; c < 4; ++c) {
          // Only flagged columns get a row: flags 1, 0, 0, 1 write the x and min rows. Without a
          // flag table no joint rows appear, but the total still does.
          if (!result->jointFlags || !result->jointFlags[j][c]) continue;
          out += name + "-" + labels[c] + ",";
          // A missing table is written as "0" so that the row keeps as many cells as the heading
          // line, four with two key frames.
          for (int f = 0; f < result->numKeyFrames; ++f)
            out += (result->keyFrameRatings && result->keyFrameRatings[j]
                        ? Number(result->keyFrameRatings[j][f][c])
                        : std::string("0")) +
                   ",";
          // The rating over the whole motion closes the row, under the last heading.
          out +=
              (result->jointRatings ? Number(result->jointRatings[j][c]) : std::string("0")) + "\n";
        }
      }
      out += "Total preference Rating," + Number(result->totalRating) + "\n";
    }
    // The text is complete in memory before the file is touched, so an exception while building it
    // leaves an existing file as it was.
    return NSKorvelMisc::WriteFileBeside(fileName, out) ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

}  // extern "C"
