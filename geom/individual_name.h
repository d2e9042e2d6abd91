// Individual names of store objects as plain functions: a second,
// user-chosen name, unique among individual names, under which an object is
// also found.
#ifndef KORVEL_GEOM_INDIVIDUAL_NAME_H
#define KORVEL_GEOM_INDIVIDUAL_NAME_H

// 0 when set (an empty name removes it), 1 when refused (the name is in use,
// the object is unknown or cannot carry a name).
extern "C" long KGS_SetIndividualName(unsigned long identifier, const char* name);
// Sets *name to null, then to a new copy of the object's individual name
// (the caller frees it with StrFreeF2): 0 when there is one, 1 otherwise.
extern "C" long KGS_GetIndividualName(unsigned long identifier, char** name);
// 0 when a name was removed, 1 otherwise.
extern "C" long KGS_RemoveIndividualName(unsigned long identifier);

#endif  // KORVEL_GEOM_INDIVIDUAL_NAME_H
