// The topology functions of the autonomous manikin's function interface:
// the environment objects as flat records.
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/EnvObjectManager.h"

namespace {

// Fetched anew on each call and independent of KVAutonomInit: the topology functions do not ask
// for the autonomous system's object manager.
CEnvObjectManager* Environment() { return CEnvObjectManager::getInstance(); }

// Copies with the tracked allocator, so that FreeText can release the text with StrFreeF2. The
// copy belongs to the record that receives it.
char* NewText(const std::string& text) { return StrNewF2(text.c_str(), __FILE__, __LINE__); }

template <typename T>
void FreeText(T** text) {
  if (*text != nullptr) StrFreeF2(text, __FILE__, __LINE__);
}

void Put(const CBase3D& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

CBase3D Take(const double in[3]) { return CBase3D(in[0], in[1], in[2]); }

// Translates "none" from the flat records to the environment: both null and "" become kEnvNoName.
// It is the counterpart of Fill, which writes null for a missing step or floor.
std::string NameOf(const char* text) {
  return text == nullptr || *text == '\0' ? std::string(kEnvNoName) : std::string(text);
}

// The object as the class its kind names, or null.
template <typename T>
T* As(CEnvObject* object) {
  // The cast looks at the object's real class and gives null on a mismatch, where a static cast
  // would give a wrong pointer.
  return dynamic_cast<T*>(object);
}

// Compares a kind number with the object's real class. Fill and Apply use their casts without a
// null test and rely on this check having passed. For example, a seat record against a ladder
// object gives ED_TOPO_KIND_MISMATCH, and kind 9 gives ED_TOPO_UNKNOWN_KIND.
ErrorData KindCheck(CEnvObject* object, int kind) {
  switch (kind) {
    case EOT_FLOOR:
      return As<CBaseFloor>(object) != nullptr ? ED_OK : ED_TOPO_KIND_MISMATCH;
    case EOT_LADDER:
      return As<CBaseLadder>(object) != nullptr ? ED_OK : ED_TOPO_KIND_MISMATCH;
    case EOT_STAIRS:
      return As<CBaseStairs>(object) != nullptr ? ED_OK : ED_TOPO_KIND_MISMATCH;
    case EOT_SEAT:
      return As<CBaseSeat>(object) != nullptr ? ED_OK : ED_TOPO_KIND_MISMATCH;
    case EOT_STEP:
      return As<CBaseRanks>(object) != nullptr ? ED_OK : ED_TOPO_KIND_MISMATCH;
    case EOT_BUTTON:
      return As<CBaseButton>(object) != nullptr ? ED_OK : ED_TOPO_KIND_MISMATCH;
    default:
      return ED_TOPO_UNKNOWN_KIND;
  }
}

// Copies an object into a flat record. Pointers already in the record are overwritten, not freed,
// so a reused record has to be freed beforehand. The name and reference name are copied before the
// kind check, so even a failed call leaves texts to release.
ErrorData Fill(CEnvObject* object, tAutonomTopoObject* record) {
  record->name = NewText(object->getName());
  record->reference_name = NewText(object->getReferenceName());
  // The kind is stored before the check because KVAutonomFreeTopoObject later chooses the union
  // member by it.
  record->kind = object->getType();
  const ErrorData check = KindCheck(object, record->kind);
  if (check != ED_OK) return check;
  switch (record->kind) {
    case EOT_LADDER:
    case EOT_STAIRS: {
      auto* o = As<CBaseStepBasedObj>(object);
      tAutonomTopoLadderData& d = record->data.ladder;
      CBaseRanks* lowest = o->getLowestRank();
      // The start of the course is the upper floor and its end the lower one. Apply uses the same
      // pairing, so a record that is read and written back keeps its floors in place.
      CBaseFloor* upper = o->getStartBaseFloor();
      CBaseFloor* lower = o->getEndBaseFloor();
      d.lowest_step = lowest != nullptr ? NewText(lowest->getName()) : nullptr;
      d.upper_floor = upper != nullptr ? NewText(upper->getName()) : nullptr;
      d.lower_floor = lower != nullptr ? NewText(lower->getName()) : nullptr;
      d.step_count = o->getRanksCountNumber();
      d.step_distance = o->getRanksTranslationFactor();
      Put(o->getNormalizedCourseVector(), d.course);
      break;
    }
    case EOT_SEAT: {
      auto* o = As<CBaseSeat>(object);
      tAutonomTopoSeatData& d = record->data.seat;
      CBaseFloor* floor = o->getBaseFloor();
      d.base_floor = floor != nullptr ? NewText(floor->getName()) : nullptr;
      Put(o->getNormalizedSeatArea(), d.seat_area);
      Put(o->getNormalizedSitOnOrientation(), d.sit_on_orientation);
      Put(o->getSitOnOffset(), d.sit_on_offset);
      break;
    }
    case EOT_STEP: {
      auto* o = As<CBaseRanks>(object);
      tAutonomTopoStepData& d = record->data.step;
      Put(o->getNormalizedStepArea(), d.step_area);
      Put(o->getDownCourse(), d.down_course);
      d.width = o->getWideOfStepArea();
      d.depth = o->getDepthOfStepArea();
      break;
    }
    case EOT_BUTTON:
      Put(As<CBaseButton>(object)->getDirOfOp(), record->data.button.direction);
      break;
    // A floor has no data of its own beyond the two names, so it ends here. Unknown kinds have
    // already been turned away by KindCheck.
    default:
      break;
  }
  return ED_OK;
}

// The class is checked before anything changes, so that a refused record
// leaves the object as it was.
ErrorData Apply(const tAutonomTopoObject* record, CEnvObject* object) {
  const ErrorData check = KindCheck(object, record->kind);
  if (check != ED_OK) return check;
  // A null or empty reference name clears the reference instead of keeping the old one. The record
  // is applied as a whole, so a caller changing one value should start from a record filled by
  // KVAutonomGetTopoObject.
  object->setReferenceName(record->reference_name == nullptr || *record->reference_name == '\0'
                               ? std::string(kEnvNoName)
                               : std::string(record->reference_name));
  switch (record->kind) {
    case EOT_LADDER:
    case EOT_STAIRS: {
      auto* o = As<CBaseStepBasedObj>(object);
      const tAutonomTopoLadderData& d = record->data.ladder;
      // The step and the floors are handed over by name, not as objects; null or empty names
      // become kEnvNoName.
      o->setRank(NameOf(d.lowest_step));
      o->setStartBaseFloor(NameOf(d.upper_floor));
      o->setEndBaseFloor(NameOf(d.lower_floor));
      o->setRanksCountNumber(d.step_count);
      o->setRanksTranslationFactor(d.step_distance);
      o->setNormalizedCourseVector(Take(d.course));
      break;
    }
    case EOT_SEAT: {
      auto* o = As<CBaseSeat>(object);
      const tAutonomTopoSeatData& d = record->data.seat;
      o->setBaseFloor(NameOf(d.base_floor));
      o->setNormalizedSeatArea(Take(d.seat_area));
      o->setNormalizedSitOnOrientation(Take(d.sit_on_orientation));
      o->setSitOnOffset(Take(d.sit_on_offset));
      break;
    }
    case EOT_STEP: {
      auto* o = As<CBaseRanks>(object);
      const tAutonomTopoStepData& d = record->data.step;
      o->setNormalizedStepArea(Take(d.step_area));
      o->setDownCourse(Take(d.down_course));
      o->setWideOfStepArea(d.width);
      o->setDepthOfStepArea(d.depth);
      break;
    }
    case EOT_BUTTON:
      As<CBaseButton>(object)->setDirOfOp(Take(record->data.button.direction));
      break;
    default:
      break;
  }
  return ED_OK;
}

}  // namespace

extern "C" {

// A null name or a missing environment counts as "not there", because the result is a plain 1 or 0
// with no room for an error code.
int KVAutonomTopoObjectExists(const char* name) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr || name == nullptr) return 0;
  return env->getEnvObject(name) != nullptr ? 1 : 0;
}

int KVAutonomGetTopoObject(const char* name, tAutonomTopoObject* record) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (name == nullptr || record == nullptr) return ED_NULL_ARGUMENT;
  CEnvObject* object = env->getEnvObject(name);
  if (object == nullptr) return ED_TOPO_NOT_FOUND;
  // Both failures of the kind check are reported as ED_TOPO_DATA_INVALID. The record then already
  // holds the copied names, so the caller frees it in this case too.
  return Fill(object, record) == ED_OK ? ED_OK : ED_TOPO_DATA_INVALID;
}

int KVAutonomGetTopoObjects(tAutonomTopoObjectList* list) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (list == nullptr) return ED_NULL_ARGUMENT;
  // Cleared before the first step that can fail, so that after ED_OUT_OF_MEMORY or with no objects
  // the caller holds an empty list, not old pointers.
  list->count = 0;
  list->objects = nullptr;
  std::vector<CEnvObject*> objects;
  env->getEnvObjectVec(&objects);
  if (objects.empty()) return ED_OK;
  // Sized for the case that each object can be filled, and zeroed, so a slot's pointers start as
  // null.
  auto* records = static_cast<tAutonomTopoObject*>(
      MemAlloc0F2(objects.size() * sizeof(tAutonomTopoObject), __FILE__, __LINE__));
  if (records == nullptr) return ED_OUT_OF_MEMORY;
  int32_t filled = 0;
  // Objects that cannot be filled are left out and the rest move up without gaps. With three
  // objects of which the second fails, the third lands in slot 1 and count becomes 2, while the
  // array keeps room for three.
  for (CEnvObject* object : objects) {
    tAutonomTopoObject& slot = records[filled];
    if (Fill(object, &slot) == ED_OK) {
      ++filled;
    } else {
      // The slot goes to the next object: free what the failed filling
      // copied into it first.
      KVAutonomFreeTopoObject(&slot);
      // Wipes the kind and the other values too, so nothing from the refused object shows through
      // in the next one.
      slot = tAutonomTopoObject{};
    }
  }
  list->count = filled;
  list->objects = records;
  return ED_OK;
}

int KVAutonomAddTopoObject(const tAutonomTopoObject* record) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (record == nullptr) return ED_NULL_ARGUMENT;
  // The duplicate test comes before anything is created. A null name skips it and is passed on as
  // "".
  if (record->name != nullptr && env->getEnvObject(record->name) != nullptr) return ED_TOPO_EXISTS;
  CEnvObject* object =
      env->createEnvObject(record->name != nullptr ? record->name : "", record->kind);
  if (object == nullptr) return ED_TOPO_NOT_CREATED;
  // Applied before registering, so a refused record never shows up in the environment. Until
  // registration succeeds the object belongs to this function, hence the delete on both failure
  // paths.
  if (Apply(record, object) != ED_OK) {
    delete object;
    return ED_TOPO_DATA_INVALID;
  }
  if (env->registerEnvObject(object) != EOM_OK) {
    delete object;
    return ED_TOPO_NOT_REGISTERED;
  }
  return ED_OK;
}

// The record's name only finds the object; Apply does not write it, so an object cannot be renamed
// this way. The kind cannot be changed either, because it has to match the object's class.
int KVAutonomUpdateTopoObject(const tAutonomTopoObject* record) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (record == nullptr) return ED_NULL_ARGUMENT;
  CEnvObject* object = record->name != nullptr ? env->getEnvObject(record->name) : nullptr;
  if (object == nullptr) return ED_TOPO_NOT_FOUND;
  return Apply(record, object) == ED_OK ? ED_OK : ED_TOPO_DATA_INVALID;
}

int KVAutonomRemoveTopoObject(const char* name) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (name == nullptr) return ED_NULL_ARGUMENT;
  // The result is not looked at, which is why an unknown name also gives ED_OK.
  env->deregisterEnvObject(name);
  return ED_OK;
}

int KVAutonomRemoveAllTopoObjects(void) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  env->clear();
  return ED_OK;
}

int KVAutonomLoadTopoObjects(const char* file_name) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (file_name == nullptr) return ED_NULL_ARGUMENT;
  return env->load(file_name) == EOM_OK ? ED_OK : ED_TOPO_LOAD_FAILED;
}

int KVAutonomSaveTopoObjects(const char* file_name) {
  CEnvObjectManager* env = Environment();
  if (env == nullptr) return ED_NO_ENV_MANAGER;
  if (file_name == nullptr) return ED_NULL_ARGUMENT;
  return env->save(file_name) == EOM_OK ? ED_OK : ED_TOPO_SAVE_FAILED;
}

int KVAutonomGetNumTopoObjects(void) {
  CEnvObjectManager* env = Environment();
  // Without an environment the answer is 0 and not an error code: codes are small numbers too
  // (ED_OK is 3) and would be read as a count.
  return env != nullptr ? static_cast<int>(env->getNumEnvObjects()) : 0;
}

// Releases the texts in a record but not the record itself. The kind must be the one the record
// was filled with, since it decides which union member holds pointers. Floor, step and button
// records have just the two names.
void KVAutonomFreeTopoObject(tAutonomTopoObject* record) {
  if (record == nullptr) return;
  FreeText(&record->name);
  FreeText(&record->reference_name);
  if (record->kind == EOT_LADDER || record->kind == EOT_STAIRS) {
    FreeText(&record->data.ladder.lowest_step);
    FreeText(&record->data.ladder.upper_floor);
    FreeText(&record->data.ladder.lower_floor);
  } else if (record->kind == EOT_SEAT) {
    FreeText(&record->data.seat.base_floor);
  }
}

void KVAutonomFreeTopoObjList(tAutonomTopoObjectList* list) {
  if (list == nullptr || list->count == 0) return;
  if (list->objects != nullptr) {
    // Each record's texts are released while the array that holds the pointers still exists.
    for (int32_t i = 0; i < list->count; ++i) KVAutonomFreeTopoObject(&list->objects[i]);
    MemFreeF2(&list->objects, __FILE__, __LINE__);
  }
  list->count = 0;
}

// The object is only created, not registered, so KVAutonomGetTopoObject does not find it until the
// caller registers it.
CEnvObject* CreateEnvObject(const char* name, int kind) {
  CEnvObjectManager* env = Environment();
  return env != nullptr ? env->createEnvObject(name != nullptr ? name : "", kind) : nullptr;
}

int KV_AutonomGetTopologyRanksCount(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  // Starts zeroed because the free call below runs in every case: when the name is unknown, the
  // lookup returns without touching the record, and its pointers must then be null.
  tAutonomTopoObject record{};
  int count = 0;
  if (KVAutonomGetTopoObject(name, &record) == ED_OK &&
      (record.kind == EOT_LADDER || record.kind == EOT_STAIRS))
    count = record.data.ladder.step_count;
  // The lookup copies names along with the count, so they are released here whatever the kind. A
  // ladder with 12 rungs gives 12; a seat gives 0 but still had texts to free.
  KVAutonomFreeTopoObject(&record);
  return count;
}

}  // extern "C"
