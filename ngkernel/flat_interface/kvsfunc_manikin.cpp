// Opening and closing the kernel, and the life of manikins.
#include <cstdlib>
#include <memory>
#include <string>

#include "base/memory.h"
#include "base/stopwatch.h"
#include "base/str.h"
#include "ngkernel/common_code/condition/interpreter.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_perf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

// Each entry point below that needs the kernel reaches it through this one registry, which holds
// the init flag, the manikins by identifier and the active manikin. State set by one call is
// therefore seen by the next.
KvsInterf& registry() { return KvsInterf::getInstance(); }

// The timing objects of the drag-link chains, the collision test and the
// automatic grasping, present while their variable was set at KVS_Init.
std::unique_ptr<PerfMeasure> g_measures[3];
// The index ties a variable here to its object in g_measures, and kvsPerfMeasure uses the kind as
// that same index. The order must therefore match KvsPerfKind.
const char* const kMeasureVariables[3] = {"KORVEL_PERFORM_MEASURE_DLC",
                                          "KORVEL_PERFORM_MEASURE_COLLDETECT",
                                          "KORVEL_PERFORM_MEASURE_AUTOGRASP"};

// The nation and age group of a new manikin, checked to be constants of
// their families before they are taken as values of their C types.
tNation nationOf(const tManCreationParams& p) {
  if (!KvsEnum::getInstance().isConstantOf(p.nation, "NATION_")) RAISE(KA_INVALID_NATION);
  return static_cast<tNation>(p.nation);
}
tTypologyAgeGroup ageGroupOf(const tManCreationParams& p) {
  if (!KvsEnum::getInstance().isConstantOf(p.ageGroup, "AGE_")) RAISE(KA_INVALID_AGEGROUP);
  return static_cast<tTypologyAgeGroup>(p.ageGroup);
}

// The typology or child age of a new manikin.
void applyTypology(Manikin& manikin, long gender, const tManCreationParams& p) {
  // An adult is described by classes of height, corpulence and proportion, a child by its age
  // alone. Each branch checks its input before the setter at its end, so a refused parameter
  // leaves the manikin unchanged.
  if (gender == GENDER_MAN || gender == GENDER_WOMAN) {
    // Tested apart from ageGroupOf, which asks only whether the value belongs to the AGE_ family
    // and not whether it fits the gender.
    if (p.ageGroup == AGE_CHILD) RAISE(KA_INVALID_AGEGROUP);
    if (!kvs_check_acceleration_year(p.nation, static_cast<int>(p.accelerationYear))) {
      RAISE(INVALID_ACCELERATION_YEAR);
    }
    const KvsEnum& e = KvsEnum::getInstance();
    const Manikin::TypologyHeight h = e.mapTypologyHeight(p.height.typologyHeight);
    const Manikin::TypologyCorpulence c = e.mapTypologyCorpulence(p.typologyCorpulence);
    const Manikin::TypologyProportion t = e.mapTypologyProportion(p.typologyProportion);
    const tNation nation = nationOf(p);
    const std::string age_group =
        IfUtil::mapAgeGroup(ageGroupOf(p), nation, static_cast<tSex>(gender));
    Manikin::tLeadingMeasures classes{};
    // The position carries the meaning: 0 is height, 1 corpulence, 2 proportion. The loop copies
    // them by index into the measures.
    const int type_classes[3] = {h, c, t};
    for (int i = 0; i < 3; ++i) {
      classes.measures[i].mode = 0;
      classes.measures[i].typeClass = type_classes[i];
    }
    manikin.setTypology(classes, IfUtil::mapNation(nation), age_group,
                        static_cast<int>(p.accelerationYear), nullptr);
  } else if (gender == GENDER_CHILD) {
    if (p.ageGroup != AGE_CHILD) RAISE(KA_INVALID_AGEGROUP);
    const tNation nation = nationOf(p);
    const std::string age_group = IfUtil::mapAgeGroup(AGE_CHILD, nation, GENDER_CHILD);
    manikin.setChildAge(static_cast<int>(p.childAge), IfUtil::mapNation(nation), age_group,
                        static_cast<int>(p.accelerationYear));
  } else {
    RAISE(NOT_YET_IMPLEMENTED);
  }
}

}  // namespace

// The kind is used directly as an index, so it must be 0 to 2. The result is null when that
// measurement is off. g_measures keeps ownership, and KVS_Init and KVS_End destroy the object, so
// a pointer must not be held across either call.
PerfMeasure* kvsPerfMeasure(KvsPerfKind kind) { return g_measures[kind].get(); }

// Sets the flag that most other calls check through checkInitFlag(true), and reads the environment
// anew each time it runs.
extern "C" long KVS_Init(void) {
  return kvsFrame("KVS_Init", [] {
    if (const char* language = std::getenv("KMSLANG")) {
      const std::string value = language;
      // Only the spelling "englisch" is translated; another value is passed on as it stands.
      // Without the variable the language is not touched.
      Manikin::setLanguage(value == "englisch" ? "english" : value);
    }
    registry().setInitFlag(true);
    for (int i = 0; i < 3; ++i) {
      // The old object goes first, so a variable removed since the last KVS_Init switches its
      // measurement off. If the allocation fails, the pointer stays null and the kernel opens
      // without that measurement.
      g_measures[i].reset();
      if (std::getenv(kMeasureVariables[i])) g_measures[i].reset(new (std::nothrow) PerfMeasure(1));
    }
  });
}

// Manikins are deleted first, while the flag is still set; then come the cleanup hooks, the target
// objects, the flag and the timing objects. A computation in progress is refused before anything
// is torn down.
extern "C" long KVS_End(void) {
  return kvsFrame("KVS_End", [] {
    KvsInterf& r = registry();
    r.checkNotComputing();
    while (!r.noManikinsExist()) {
      const long first = r.getFirstManikinId();
      try {
        r.deleteManikin(first);
      } catch (const InterfaceException&) {
        // A failed deletion ends the loop only if the same manikin is still first, since trying it
        // again could go on forever. If identifier 3 fails but 4 is now first, the loop continues
        // with 4.
        if (r.noManikinsExist() || r.getFirstManikinId() == first) break;
      }
    }
    r.runCleanupHooks(0);
    KorvelFactory::getInstance()->removeAllTargetObjects();
    r.setInitFlag(false);
    for (auto& measure : g_measures) measure.reset();
  });
}

// Registers the manikin first and gives it a body afterwards, because the body data is applied
// through the new identifier. A failure in between deletes the record again, and *id stays -1
// until everything has succeeded.
extern "C" long KVS_CreateManikin(const char* name, const tManDefinition* definition,
                                  const tManCreationParams* params, long* id) {
  return kvsFrame("KVS_CreateManikin", [&]() -> long {
    kvsCheckPointers(name, definition, params, id);
    *id = -1;
    registry().checkInitFlag(true);
    if (definition->model != MODEL_M0597) RAISE(NOT_YET_IMPLEMENTED);
    const std::string gender = KvsEnum::mapGender(definition->gender);
    const long new_id = registry().createManikin(name, gender);
    long result = KVSERR_OK;
    try {
      Manikin manikin = registry().getKvsManikin(new_id).getManikin();
      // The mode decides which member of height is read: typologyHeight for MDT_TYPOLOGY,
      // bodyMeasFile for MDT_FILE.
      if (params->mode == MDT_TYPOLOGY) {
        applyTypology(manikin, definition->gender, *params);
      } else if (params->mode == MDT_FILE) {
        const char* file = params->height.bodyMeasFile;
        // Loading reports failure by its return code, which the catch block below cannot see; the
        // check after the block deals with it.
        result = file ? KVS_LoadDataSet(new_id, file, DST_BODYMEAS) : long{KVSERR_NULL_POINTER};
      } else {
        RAISE(INVALID_PARAMETER);
      }
    } catch (...) {
      registry().deleteManikin(new_id);
      throw;
    }
    // A manikin whose body measures could not be read is not kept.
    if (result != KVSERR_OK) {
      registry().deleteManikin(new_id);
      return result;
    }
    *id = new_id;
    return KVSERR_OK;
  });
}

extern "C" long KVS_DeleteManikin(long id) {
  return kvsFrame("KVS_DeleteManikin", [&] {
    registry().checkInitFlag(true);
    registry().deleteManikin(id);
  });
}

extern "C" long KVS_GetActiveManikin(long* id) {
  return kvsFrame("KVS_GetActiveManikin", [&] {
    kvsCheckPointers(id);
    registry().checkInitFlag(true);
    *id = registry().getActiveManikinId();
  });
}

extern "C" long KVS_SetActiveManikin(long id) {
  return kvsFrame("KVS_SetActiveManikin", [&] {
    registry().checkInitFlag(true);
    registry().setActiveManikinId(id);
  });
}

// The caller's list is emptied at once and replaced only when the new one is complete. A failure
// on the way leaves it empty, and so does a kernel without manikins.
extern "C" long KVS_GetAllManikins(tManikinList* list) {
  return kvsFrame("KVS_GetAllManikins", [&] {
    kvsCheckPointers(list);
    KvsList::allocManikinListContent(*list, 0);
    registry().checkInitFlag(true);
    const std::vector<long> ids = registry().getAllManikinIds();
    if (ids.empty()) return;
    tManikinList filled{};
    KvsList::allocManikinListContent(filled, static_cast<long>(ids.size()));
    try {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        filled.ids[i] = ids[i];
        filled.names[i] =
            StrNewF2(registry().getKvsManikin(ids[i]).getName().c_str(), __FILE__, __LINE__);
        if (!filled.names[i]) RAISE(OUT_OF_MEM);
      }
    } catch (...) {
      // The list object takes over the pointers of the half-filled list, so that the names copied
      // so far are released together with the arrays.
      tListObject object{};
      object.manikins = filled;
      DestroyListObjectCont(&object, LT_MANIKINS);
      throw;
    }
    *list = filled;
  });
}

// A skin point keeps its number when seen as a body point, so nothing is converted: *out receives
// objectId at the start and the rest only decides whether the mapping is allowed.
extern "C" long KVS_MapManId(long id, long fromMode, long objectId, long toMode, long* out) {
  return kvsFrame("KVS_MapManId", [&] {
    kvsCheckPointers(out);
    *out = objectId;
    registry().checkInitFlag(true);
    KvsMan& manikin = registry().getKvsManikin(id);
    // Equal modes succeed without a look at objectId or at the mode itself.
    if (fromMode == toMode) return;
    if (fromMode == MPM_SKINPOINT && toMode == MPM_BODYPOINT) {
      if (!KvsId::getSkinPoint(manikin, objectId).isValid()) RAISE(INVALID_SKINPOINT);
    } else if (fromMode == MPM_BODYPOINT && toMode == MPM_SKINPOINT) {
      // The test is the same as in the other direction, because only a body point that is also a
      // skin point can be mapped. Just the error code differs.
      if (!KvsId::getSkinPoint(manikin, objectId).isValid()) RAISE(INVALID_BODYPOINT);
    } else {
      RAISE(INVALID_MAP_MODE);
    }
  });
}

extern "C" long KVS_SetManikinName(long id, const char* name) {
  return kvsFrame("KVS_SetManikinName", [&] {
    kvsCheckPointers(name);
    registry().checkInitFlag(true);
    registry().getKvsManikin(id).getManikin().setName(name);
  });
}

// The name is looked up with "KVS-" in front, so "A" is read as "KVS-A". KVS_SetStringAttribute
// adds the same prefix, and the two must stay alike. The text is a new copy for the caller.
extern "C" long KVS_GetStringAttribute(long id, const char* name, char** value) {
  return kvsFrame("KVS_GetStringAttribute", [&] {
    kvsCheckPointers(name, value);
    *value = nullptr;
    registry().checkInitFlag(true);
    const std::string text =
        registry().getKvsManikin(id).getManikin().getStringAttribute(std::string("KVS-") + name);
    *value = StrNewF2(text.c_str(), __FILE__, __LINE__);
    if (!*value) RAISE(OUT_OF_MEM);
  });
}

extern "C" long KVS_SetStringAttribute(long id, const char* name, const char* value) {
  return kvsFrame("KVS_SetStringAttribute", [&] {
    kvsCheckPointers(name, value);
    registry().checkInitFlag(true);
    registry().getKvsManikin(id).getManikin().setStringAttribute(std::string("KVS-") + name, value);
  });
}

extern "C" long KVS_SetLogTarget(const char* fileName) {
  return kvsFrame("KVS_SetLogTarget", [&] {
    kvsCheckPointers(fileName);
    // The log may not end the process for a caller: without an
    // installation it is simply not there.
    NSModelFoundation::Log* log = NSModelFoundation::Log::tryInstance();
    if (!log) RAISE(ENVIRONMENT_NOT_FOUND);
    NSKorvel::NSInterface::guarded([&] { log->setTarget(fileName); });
  });
}

extern "C" long KVS_EnableLogLevel(const char* level, long enable) {
  return kvsFrame("KVS_EnableLogLevel", [&] {
    kvsCheckPointers(level);
    NSModelFoundation::Log* log = NSModelFoundation::Log::tryInstance();
    if (!log) RAISE(ENVIRONMENT_NOT_FOUND);
    // Each nonzero value enables the level, not only 1.
    NSKorvel::NSInterface::guarded([&] { log->enableLogLevel(level, enable != 0); });
  });
}

extern "C" long KVS_SetAnimateCheckAbortFunc(int (*abortFunction)(void)) {
  return kvsFrame("KVS_SetAnimateCheckAbortFunc", [&] {
    registry().checkInitFlag(true);
    registry().setAbortFunction(abortFunction);
  });
}

// The result pointer may be null, for a caller who only wants to know whether the condition can be
// evaluated. The error text is not passed on; a condition that cannot be parsed or evaluated gives
// KVSERR_INVALID_PARAMETER.
extern "C" long KVS_EvalConditionString(long id, const char* condition, long* result) {
  return kvsFrame("KVS_EvalConditionString", [&]() -> long {
    kvsCheckPointers(condition);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    std::string error;
    NSCommonCode::Interpreter* interpreter =
        IfUtil::createInterpreterForExpression(condition, error);
    if (!interpreter) return KVSERR_INVALID_PARAMETER;
    bool truth = false;
    bool ok = false;
    try {
      ok = IfUtil::evaluate(interpreter, manikin, truth, error);
    } catch (...) {
      // The interpreter is a plain pointer that this call must release, so it is deleted here as
      // well as on the normal path.
      IfUtil::deleteInterpreter(interpreter);
      throw;
    }
    IfUtil::deleteInterpreter(interpreter);
    if (result) *result = truth ? 1 : 0;
    return ok ? long{KVSERR_OK} : long{KVSERR_INVALID_PARAMETER};
  });
}
