// The property manager: property sets for geometry objects named by their
// store name, their identifier or a group identifier.  Identifiers are
// turned into names through the geometry store (geom/kgs.h).  A curve on a
// surface and a face pass their properties on to the surface they lie on:
// registering or deregistering one of them does the same for that surface.
//
// Results as in miscgeom/properties.h.  The caller keeps the sets it passes;
// the container stores copies.  One thread.
#ifndef KORVEL_MISCGEOM_PROPTOOLS_H
#define KORVEL_MISCGEOM_PROPTOOLS_H

#include "miscgeom/properties.h"

// Nothing; 0.
int PM_ManagerInit();
int PM_ManagerFree();
int PM_ManagerShow();
// Removes every record; 0.
int PM_ManagerClear();

// The container alone, without the store.
// Stores the set for the name unless it has one (3 for a null name or set).
int PM_ManagerRegisterPropByName_internal(const char* name, const PM_Property* set);
// 3 without a name, 99 for an empty one, else 0.
int PM_ManagerDeregisterPropByName_internal(const char* name);
// *registered = 1 when the name has a set, else 0; 3 without the flag.
int PM_ManagerIsNameRegistered(const char* name, int* registered);
// *isSet = 0, or the key's state in the name's set; 3 without the flag.
int PM_ManagerIsPropertySetByName(const char* name, int key, int* isSet);

// By name: the underlying surface of a curve on surface or a face is
// registered first (its failure is returned, 23 when the surface cannot be
// found); a name the store does not know is registered as it stands.  3
// without a name or set, 99 for an empty name, 23 when the look-up fails.
int PM_ManagerRegisterPropByName(const char* name, const PM_Property* set);
// The underlying surface first, then the name's record.  3 without a name,
// 99 for an empty one, 23 when a store call fails.
int PM_ManagerDeregisterPropByName(const char* name);

// By identifier, through the object's store name.  An identifier that names
// no object has an empty name and gives 99 (nothing is registered or
// removed).  3 without set or flag, 23 when a store call fails.
int PM_ManagerRegisterPropByIndex(unsigned long id, const PM_Property* set);
int PM_ManagerDeregisterPropByIndex(unsigned long id);
int PM_ManagerIsIndexRegistered(unsigned long id, int* registered);
int PM_ManagerIsPropertySetByIndex(unsigned long id, int key, int* isSet);

// Groups: the group itself and its members at every level that lie on an
// ordinary layer (not -99, where the surfaces under faces live).
// The group, then each member; 23 when the members cannot be listed or a
// member fails, else the last member's result (the group's without members).
int PM_ManagerRegisterPropByGroupIndex(unsigned long group, const PM_Property* set);
// Each member, and the group first unless skipGroup is set; 23 when the
// members cannot be listed, else the result of the last registration.
int PM_ManagerRegisterPropByGroupIndexExtented(unsigned long group, const PM_Property* set,
                                               int skipGroup);
// The group, then each member; the first failure ends the call with its
// code (23 when the members cannot be listed).
int PM_ManagerDeregisterPropByGroupIndex(unsigned long group);

#endif  // KORVEL_MISCGEOM_PROPTOOLS_H
