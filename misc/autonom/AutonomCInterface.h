/*
 * The autonomous manikin's function interface: the only way the GUI program
 * drives the autonomous manikin.  Plain records and plain functions with C
 * linkage; no class crosses it.
 *
 * Results: every function returns an ErrorData number (misc/autonom/
 * ErrorData.h) as an int unless said otherwise; ED_OK (3) is success.
 *
 * Memory: texts and arrays in records that these functions hand out are
 * allocated with the base library's tracked allocators (StrNewF2,
 * MemAllocF2).  The caller gives every such record back through the
 * matching free function (KVAutonomFreeBehaviour, KVAutonomFreeBehaviourList,
 * KVAutonomFreeTopoObject, KVAutonomFreeTopoObjList), which releases them
 * with StrFreeF2 and MemFreeF2 and sets the pointers to null; the records
 * themselves belong to the caller.  A get that fails part-way leaves what it
 * copied already: free the record in every case.
 *
 * Threads: one.  Every function is called on the GUI program's thread; the
 * callback given to KVAutonomInit comes back synchronously on that thread
 * from inside KVAutonomUpdate, KVAutonomInitManikin and KVAutonomDeInit.
 *
 * Exceptions: when the run-time directory (KORVEL_RT) is not set, the
 * run-time file lookup throws ProcessError 4 out of KVAutonomInit and
 * KVAutonomInitManikin; no other function throws.
 */
#ifndef KORVEL_MISC_AUTONOM_AUTONOMCINTERFACE_H
#define KORVEL_MISC_AUTONOM_AUTONOMCINTERFACE_H

#include <stdint.h>

#include "misc/autonom/AutonomObjectManager.h" /* tAutonomCallbackMode, tAutonomCallback */
#include "misc/autonom/VHTime.h"               /* tAutonomTime */

extern "C" {

typedef double tAutonomPosition[3];

/* BEAM (1), TRANSLATE (5): the position is used when there is no name. */
typedef struct {
  double target_position[3];
  char* target_name;
} tAutonomBeamData;

typedef struct {
  double target_position[3];
  char* target_name;
  int32_t option;
} tAutonomTurnData;

typedef struct {
  char* text; /* null when empty */
  int32_t posture_type;
  int32_t target_posture; /* a state graph vertex type */
} tAutonomMoveIntoPostureData;

typedef struct {
  int32_t count;
  tAutonomPosition* way_points;
} tAutonomMoveToPositionData;

typedef struct {
  char* seat_name;
  int32_t use_h_point; /* 1 or 0 */
} tAutonomSitOnData;

typedef struct {
  char* target_name;
  int32_t count;
  tAutonomPosition* way_points;
  int32_t option;
} tAutonomWalkData;

/* LADDER_CLIMB_UP (10), LADDER_CLIMB_DOWN (11), STAIR_CASE_UP (12),
 * STAIR_CASE_DOWN (13). */
typedef struct {
  char* name;
  int32_t step_count;
  int32_t value; /* handed back unchanged */
} tAutonomClimbData;

typedef struct {
  char* button_name;
  double offset;
  int32_t hand;
} tAutonomPushButtonData;

typedef struct {
  int32_t target_posture;
  char* anchor_name;
  int32_t start_frame;
  int32_t animation_flag;
} tAutonomReInitPostureData;

typedef struct tAutonomBehaviour {
  int32_t trigger_criterion;
  tAutonomTime start_time;
  int32_t action_type;
  tAutonomTime delay;
  double speed_factor;
  void* handle;   /* the behaviour's identity; filled by add, replace and get */
  int32_t append; /* 1: after the last behaviour; 0 in records handed out */
  union {
    tAutonomBeamData beam;
    tAutonomTurnData turn;
    tAutonomMoveIntoPostureData move_into_posture;
    tAutonomMoveToPositionData move_to_position;
    tAutonomSitOnData sit_on;
    tAutonomWalkData walk;
    tAutonomClimbData climb;
    tAutonomPushButtonData push_button;
    tAutonomReInitPostureData re_init_posture;
  } data;
} tAutonomBehaviour;

typedef struct tAutonomBehaviourList {
  int32_t count;
  tAutonomBehaviour* behaviours;
} tAutonomBehaviourList;

typedef enum { LOAD_REPLACE = 0, LOAD_APPEND = 1, LOAD_REPLACE_ALL = 2 } tAutonomLoadMode;

/* Ladder (2) and stairs (4): the lowest step (kind 5) names the rank
 * point of rank 1 (on a ladder the centre of its lowest rung, where the
 * balls of the feet stand; on stairs the centre of the lowest tread); rank
 * k lies step_distance * (k - 1) along the course from it. */
typedef struct {
  char* lowest_step;
  double course[3];
  int32_t step_count;
  double step_distance;
  char* upper_floor;
  char* lower_floor;
} tAutonomTopoLadderData;

typedef struct {
  double seat_area[3];
  double sit_on_orientation[3];
  double sit_on_offset[3];
  char* base_floor;
} tAutonomTopoSeatData;

/* A step: width is a ladder's rung length or a step's width, depth a
 * tread's depth; down_course the climber's facing. */
typedef struct {
  double step_area[3];
  double down_course[3];
  double width;
  double depth;
} tAutonomTopoStepData;

typedef struct {
  double direction[3];
} tAutonomTopoButtonData;

typedef struct {
  char* name;
  char* reference_name; /* null or empty: none */
  int32_t kind;         /* 1 floor, 2 ladder, 3 seat, 4 stairs, 5 step, 6 button */
  union {
    tAutonomTopoLadderData ladder;
    tAutonomTopoSeatData seat;
    tAutonomTopoStepData step;
    tAutonomTopoButtonData button;
  } data;
} tAutonomTopoObject;

typedef struct {
  int32_t count;
  tAutonomTopoObject* objects;
} tAutonomTopoObjectList;

/* ---- system */

/* Creates the one object manager and reads the configuration of the
 * autonomous system.  ED_OK also when it exists already (the new callback is
 * then not taken); ED_MANAGER_NOT_CREATED; the configuration's codes 16 to 24
 * (the system then stays uninitialised and a later call tries again). */
int KVAutonomInit(tAutonomCallback callback);
/* Binds the manikin.  ED_NO_ACTIVE_MANIKIN when the kernel has no active
 * manikin; ED_NOT_INITIALISED; ED_OK at once for the manikin bound last;
 * otherwise ED_OK, ED_FAILED, ED_REFPOINTS_NOT_LOADED or
 * ED_POSTURE_NOT_LOADED. */
int KVAutonomInitManikin(long manikin);
/* Resets the behaviours and actions and destroys the object manager.  ED_OK
 * in every state. */
int KVAutonomDeInit(void);
/* One simulation step at the given time.  ED_NOT_INITIALISED,
 * ED_MANIKIN_NOT_INITIALISED, else ED_OK. */
int KVAutonomUpdate(tAutonomTime now);

/* ---- behaviours: ED_NOT_INITIALISED without an object manager */

/* Fills the list with a new array (free it with KVAutonomFreeBehaviourList).
 * ED_NULL_ARGUMENT, ED_OUT_OF_MEMORY, ED_OK (count 0 and no array when there
 * are no behaviours). */
int KVAutonomGetBehaviours(tAutonomBehaviourList* list);
/* ED_NO_BEHAVIOURS, ED_NULL_ARGUMENT, ED_BEHAVIOUR_NOT_FOUND, ED_OK. */
int KVAutonomGetBehaviour(void* handle, tAutonomBehaviour* record);
/* The new behaviour's handle goes into the record.  ED_NULL_ARGUMENT,
 * ED_FAILED (append after a behaviour without start time),
 * ED_BEHAVIOUR_INVALID, ED_START_TIME_USED, ED_OK. */
int KVAutonomAddBehaviour(tAutonomBehaviour* record);
/* ED_NULL_ARGUMENT, ED_NO_BEHAVIOURS, ED_BEHAVIOUR_NOT_FOUND,
 * ED_START_TIME_USED, ED_BEHAVIOUR_INVALID, ED_OK. */
int KVAutonomReplaceBehaviour(void* handle, tAutonomBehaviour* record);
/* ED_NULL_ARGUMENT, ED_FILE_NOT_OPENED, ED_FAILED, ED_BEHAVIOUR_FILE_SYNTAX,
 * ED_BEHAVIOUR_INVALID, ED_START_TIME_USED, ED_OK. */
int KVAutonomLoadBehaviours(const char* file_name, tAutonomLoadMode mode);
/* ED_NULL_ARGUMENT, ED_FILE_NOT_OPENED, ED_OK. */
int KVAutonomSaveBehaviours(const char* file_name);
/* ED_NO_BEHAVIOURS, ED_BEHAVIOUR_NOT_FOUND, ED_OK. */
int KVAutonomDeleteBehaviour(void* handle);
/* Removes every behaviour, action and trigger.  ED_OK or ED_FAILED. */
int KVAutonomDeleteBehaviours(void);
/* ED_NULL_ARGUMENT or ED_OK. */
int KVAutonomGetNumOfBehaviours(int* count);
/* Release what the record's action data hold; ED_OK (the list form gives
 * ED_NULL_ARGUMENT for a null list). */
int KVAutonomFreeBehaviour(tAutonomBehaviour* record);
int KVAutonomFreeBehaviourList(tAutonomBehaviourList* list);

/* ---- topology objects: the environment objects as flat records */

/* 1 when an object of that name is registered, else 0. */
int KVAutonomTopoObjectExists(const char* name);
/* ED_NULL_ARGUMENT, ED_TOPO_NOT_FOUND, ED_TOPO_DATA_INVALID, ED_OK. */
int KVAutonomGetTopoObject(const char* name, tAutonomTopoObject* record);
/* Every object in name order.  ED_NULL_ARGUMENT, ED_OUT_OF_MEMORY, ED_OK. */
int KVAutonomGetTopoObjects(tAutonomTopoObjectList* list);
/* ED_NULL_ARGUMENT, ED_TOPO_EXISTS, ED_TOPO_NOT_CREATED, ED_TOPO_DATA_INVALID,
 * ED_TOPO_NOT_REGISTERED, ED_OK. */
int KVAutonomAddTopoObject(const tAutonomTopoObject* record);
/* The kind must match the object's; nothing changes otherwise.
 * ED_NULL_ARGUMENT, ED_TOPO_NOT_FOUND, ED_TOPO_DATA_INVALID, ED_OK. */
int KVAutonomUpdateTopoObject(const tAutonomTopoObject* record);
/* ED_NULL_ARGUMENT or ED_OK (also for an unknown name). */
int KVAutonomRemoveTopoObject(const char* name);
int KVAutonomRemoveAllTopoObjects(void);
/* ED_NULL_ARGUMENT, ED_TOPO_LOAD_FAILED / ED_TOPO_SAVE_FAILED, ED_OK. */
int KVAutonomLoadTopoObjects(const char* file_name);
int KVAutonomSaveTopoObjects(const char* file_name);
/* The number of registered objects (a count). */
int KVAutonomGetNumTopoObjects(void);
void KVAutonomFreeTopoObject(tAutonomTopoObject* record);
void KVAutonomFreeTopoObjList(tAutonomTopoObjectList* list);
/* The number of rungs or steps of the named ladder or stairs; 0 for any
 * other kind and for a null, empty or unknown name. */
int KV_AutonomGetTopologyRanksCount(const char* name);

}  // extern "C"

class CEnvObject;
// A new environment object of the kind, not registered (the caller owns
// it); null for an unknown kind.
extern "C" CEnvObject* CreateEnvObject(const char* name, int kind);

extern "C" {}  // extern "C"

#endif /* KORVEL_MISC_AUTONOM_AUTONOMCINTERFACE_H */
