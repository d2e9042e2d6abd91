// Property sets: the small integer keys that modules attach to a geometry
// object (a mirror's geometry, for example, carries the keys 1, 2, 3, 4, 8
// and 12).  A set is a plain record; its item array is a tracked allocation
// (base/memory.h) grown by five items whenever the count reaches a multiple
// of five.  A deleted item keeps its place as (0, PM_STATE_DELETED); adding
// the key again appends a new item.
//
// Results of every PM_ function: 0 success, 3 a required argument is missing
// (or a new set could not be allocated), 8 out of memory while adding, 23 a
// geometry store call failed, 99 the name is empty.
#ifndef KORVEL_MISCGEOM_PROPERTIES_H
#define KORVEL_MISCGEOM_PROPERTIES_H

enum {
  PM_OK = 0,
  PM_ERR_ARGUMENT = 3,
  PM_ERR_MEMORY = 8,
  PM_ERR_STORE = 23,
  PM_ERR_EMPTY_NAME = 99
};

enum { PM_STATE_SET = 1, PM_STATE_DELETED = 2 };

// Items are added in steps of this many.
constexpr int kPmPropertyChunk = 5;

typedef struct PM_PropertyItem {
  int key;
  int state;  // PM_STATE_SET or PM_STATE_DELETED
} PM_PropertyItem;

typedef struct PM_Property {
  int count;               // items in use (deleted ones included)
  PM_PropertyItem* items;  // tracked, capacity count rounded up to a multiple of 5
} PM_Property;

// Count 0 and no items; the record's previous items are not released.  3
// without a set.
int PM_PropertyInit(PM_Property* set);
// *set = a new empty set (tracked; release with PM_PropertyFree).  3 without
// the address or when memory runs out.
int PM_PropertyNew(PM_Property** set);
// Releases a set made by PM_PropertyNew or PM_PropertyCopyContent with its
// items and nulls *set; nothing for a null pointer.  0.
int PM_PropertyFree(PM_Property** set);
// *isSet = 1 when an item with the key is set, else 0.  3 without set or
// flag.
int PM_PropertyIsSet(const PM_Property* set, int key, int* isSet);
// Appends (key, set) unless the key is set already.  3 without set, 8 when
// the array cannot grow (the set is then unchanged).
int PM_PropertyAdd(PM_Property* set, int key);
// The first set item with the key becomes (0, deleted); nothing when none
// is.  3 without set.
int PM_PropertyDelete(PM_Property* set, int key);
// *copy = a new set with every set key of `source`, in order (deleted items
// are dropped).  The result of the last add; 3 without source or address or
// when the new set cannot be allocated (*copy is then left alone).
int PM_PropertyCopyContent(PM_Property** copy, const PM_Property* source);
// Prints nothing: 3 when the flag is 0, else 0.
int PM_PropertyShowAll(int flag);

#endif  // KORVEL_MISCGEOM_PROPERTIES_H
