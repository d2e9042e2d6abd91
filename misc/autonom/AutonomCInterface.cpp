// The system and behaviour functions of the autonomous manikin's function
// interface.  One object manager for the process, on the GUI program's
// thread.
#include "misc/autonom/AutonomCInterface.h"

#include <new>

#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/Action.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

CAutonomObjectManager* g_manager = nullptr;
// Set once g_manager->initManikin has succeeded and cleared by KVAutonomDeInit. The flag is needed
// beside g_last_manikin because -1 there is only a start value: without the flag, a first call
// with manikin -1 would return ED_OK without binding.
bool g_bound = false;
long g_last_manikin = -1;

// Yields null when there is no object manager, and the behaviour functions below turn that into
// ED_NOT_INITIALISED before they look at their arguments.
CObjectBehaviourManager* Behaviours() {
  return g_manager != nullptr ? g_manager->getObjBehManager() : nullptr;
}

template <typename T>
void FreeText(T** text) {
  // StrFreeF2 takes the address of the pointer and sets it to null, so freeing the same record
  // again finds nothing to release.
  if (*text != nullptr) StrFreeF2(text, __FILE__, __LINE__);
}

template <typename T>
void FreeArray(T** array) {
  if (*array != nullptr) MemFreeF2(array, __FILE__, __LINE__);
}

}  // namespace

extern "C" {

int KVAutonomInit(tAutonomCallback callback) {
  // A repeated call keeps the running manager and ignores the new callback. To change the
  // callback, call KVAutonomDeInit first.
  if (g_manager != nullptr) return ED_OK;
  CAutonomObjectManager* manager = new (std::nothrow) CAutonomObjectManager;
  if (manager == nullptr) return ED_MANAGER_NOT_CREATED;
  // The environment must be in place before init, because init hands it on to the sensor manager.
  manager->setEnvObjectManager(CEnvObjectManager::getInstance());
  ErrorData result;
  try {
    result = manager->init(callback);
  } catch (...) {
    // The run-time file lookup can throw out of init. The half-built manager is deleted before the
    // exception goes on, and g_manager is still null, so a later call starts afresh.
    delete manager;
    throw;
  }
  if (result != ED_OK) {
    delete manager;
    return result;
  }
  // Published only after init has succeeded, so a non-null g_manager means an initialised one.
  g_manager = manager;
  return ED_OK;
}

int KVAutonomInitManikin(long manikin) {
  long active = 0;
  // The kernel is asked first, so ED_NO_ACTIVE_MANIKIN wins over ED_NOT_INITIALISED when both
  // apply. The value in active is not used: the manikin bound is the one in the argument.
  if (KVS_GetActiveManikin(&active) != KVSERR_OK) return ED_NO_ACTIVE_MANIKIN;
  if (g_manager == nullptr) return ED_NOT_INITIALISED;
  if (g_bound && manikin == g_last_manikin) return ED_OK;
  const ErrorData result = g_manager->initManikin(manikin);
  if (result == ED_OK) {
    g_last_manikin = manikin;
    g_bound = true;
  }
  return result;
}

int KVAutonomDeInit(void) {
  if (g_manager != nullptr) {
    // The reset needs the behaviour manager, which goes away with g_manager, so it has to come
    // before the delete.
    if (CObjectBehaviourManager* b = Behaviours()) b->resetAutonomicSystem();
    delete g_manager;
    g_manager = nullptr;
  }
  // Forgetting the binding makes the next KVAutonomInitManikin do its full work on the new
  // manager, even for the same manikin number.
  g_bound = false;
  g_last_manikin = -1;
  return ED_OK;
}

int KVAutonomUpdate(tAutonomTime now) {
  if (g_manager == nullptr) return ED_NOT_INITIALISED;
  if (!g_bound) return ED_MANIKIN_NOT_INITIALISED;
  return g_manager->update(CVHTime(now)) != ED_FALSE ? ED_OK : ED_FAILED;
}

int KVAutonomGetBehaviours(tAutonomBehaviourList* list) {
  CObjectBehaviourManager* b = Behaviours();
  return b != nullptr ? b->getBehaviours(list) : ED_NOT_INITIALISED;
}

int KVAutonomGetBehaviour(void* handle, tAutonomBehaviour* record) {
  CObjectBehaviourManager* b = Behaviours();
  return b != nullptr ? b->getBehaviour(handle, record) : ED_NOT_INITIALISED;
}

int KVAutonomAddBehaviour(tAutonomBehaviour* record) {
  CObjectBehaviourManager* b = Behaviours();
  return b != nullptr ? b->addBehaviour(record) : ED_NOT_INITIALISED;
}

int KVAutonomReplaceBehaviour(void* handle, tAutonomBehaviour* record) {
  CObjectBehaviourManager* b = Behaviours();
  return b != nullptr ? b->replaceBehaviour(handle, record) : ED_NOT_INITIALISED;
}

int KVAutonomLoadBehaviours(const char* file_name, tAutonomLoadMode mode) {
  CObjectBehaviourManager* b = Behaviours();
  if (b == nullptr) return ED_NOT_INITIALISED;
  if (file_name == nullptr) return ED_NULL_ARGUMENT;
  return b->loadBehaviourFile(file_name, mode);
}

int KVAutonomSaveBehaviours(const char* file_name) {
  CObjectBehaviourManager* b = Behaviours();
  if (b == nullptr) return ED_NOT_INITIALISED;
  if (file_name == nullptr) return ED_NULL_ARGUMENT;
  return b->saveBehaviourFile(file_name);
}

int KVAutonomDeleteBehaviour(void* handle) {
  CObjectBehaviourManager* b = Behaviours();
  return b != nullptr ? b->deleteBehaviour(handle) : ED_NOT_INITIALISED;
}

int KVAutonomDeleteBehaviours(void) {
  CObjectBehaviourManager* b = Behaviours();
  if (b == nullptr) return ED_NOT_INITIALISED;
  // These resets report ED_TRUE, not ED_OK. The chain stops at the first failure: if resetActions
  // fails, the behaviours are already gone and the triggers are not touched.
  if (b->resetBehaviours() != ED_TRUE || b->resetActions() != ED_TRUE ||
      b->resetTriggers() != ED_TRUE)
    return ED_FAILED;
  return ED_OK;
}

int KVAutonomGetNumOfBehaviours(int* count) {
  CObjectBehaviourManager* b = Behaviours();
  return b != nullptr ? b->getBehaviourCount(count) : ED_NOT_INITIALISED;
}

int KVAutonomFreeBehaviour(tAutonomBehaviour* record) {
  if (record == nullptr) return ED_OK;
  record->handle = nullptr;
  // action_type tells which union member holds the pointers, so it must still be the value the
  // record was filled with. Changing it first would make the code free another member's bytes as a
  // pointer.
  switch (record->action_type) {
    case ACTION_BEAM:
    case ACTION_TRANSLATE:
      FreeText(&record->data.beam.target_name);
      break;
    case ACTION_TURN:
      FreeText(&record->data.turn.target_name);
      break;
    case ACTION_MOVE_INTO_POSTURE:
      FreeText(&record->data.move_into_posture.text);
      break;
    case ACTION_SIT_ON:
      FreeText(&record->data.sit_on.seat_name);
      break;
    case ACTION_LADDER_CLIMB_UP:
    case ACTION_LADDER_CLIMB_DOWN:
    case ACTION_STAIR_CASE_UP:
    case ACTION_STAIR_CASE_DOWN:
      FreeText(&record->data.climb.name);
      break;
    case ACTION_PUSH_BUTTON:
      FreeText(&record->data.push_button.button_name);
      break;
    case ACTION_MOVE_TO_POSITION:
      FreeArray(&record->data.move_to_position.way_points);
      break;
    case ACTION_WALK:
      FreeText(&record->data.walk.target_name);
      FreeArray(&record->data.walk.way_points);
      break;
    case ACTION_RE_INIT_POSTURE:
      FreeText(&record->data.re_init_posture.anchor_name);
      break;
    default:
      break;
  }
  return ED_OK;
}

int KVAutonomFreeBehaviourList(tAutonomBehaviourList* list) {
  if (list == nullptr) return ED_NULL_ARGUMENT;
  // The texts inside the records go first, since the records live in the array released below.
  if (list->behaviours != nullptr)
    for (int32_t i = 0; i < list->count; ++i) KVAutonomFreeBehaviour(&list->behaviours[i]);
  list->count = 0;
  FreeArray(&list->behaviours);
  return ED_OK;
}

}  // extern "C"
