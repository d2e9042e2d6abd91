/* Extended grips: a hand grasps an operating element (handle, switch,
 * steering wheel ...) the way that element is operated.  Each grip mode
 * (25001 ... 25022) has a fixed list of parameters: values, vectors or
 * target-object names.  Restriction identifiers follow kvs_func_restr.h. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_EXTGRIP_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_EXTGRIP_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The parameters of the grip mode, their values unset (not to be read).
 * Preset: condition null, mode the argument, count 0, no descriptions.  An
 * unknown mode gives KVSERR_UNSPECIFIED_ERROR.  Needs no manikin. */
long KVS_InquireExtGripInfo(long mode, tExtGripRestr* info);
/* An extended grip of the hand (HT_) in grip->mode.  Description i sets
 * parameter i when its type and text are those of parameter i; others are
 * ignored, so count 0 keeps the defaults.  A geometry name is read up to
 * its terminating zero or 256 characters.  A negative count gives
 * KVSERR_INVALID_PARAMETER, a positive one without descriptions
 * KVSERR_NULL_POINTER; nothing is made then.  *restrictionId preset -1. */
long KVS_DefineExtGripRestr(long manikinId, long handType, tExtGripRestr* grip,
                            long* restrictionId);
/* The grip's mode and parameters with their current values (names cut to
 * 256 characters) and its condition (null when empty); the descriptions
 * are the caller's (MemFreeF2).  KVSERR_INQUIRE_RESTRICTION for an
 * identifier that names no extended grip. */
long KVS_GetExtGripRestr(long manikinId, long restrictionId, tExtGripRestr* grip);
/* KVSERR_INQUIRE_RESTRICTION for an identifier that names no extended
 * grip. */
long KVS_DeleteExtGripRestr(long manikinId, long restrictionId);
/* The last extended grip of each hand in the task, -1 for none. */
long KVS_GetDefExtGripRestr(long manikinId, long* rightId, long* leftId);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_EXTGRIP_H */
