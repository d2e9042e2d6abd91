// Doubly linked list of pointer-sized elements with a cursor.
//
// The cursor position is 1-based: 0 is before the first element, count + 1
// behind the last.  Every function sets the BSX result code.  Elements belong
// to the caller unless the list was given a delete function.
#ifndef KORVEL_BASE_ADTLIST_H
#define KORVEL_BASE_ADTLIST_H

#include <cstdint>

#include "base/bsxresult.h"

constexpr BsxResult ADT_I_END = 0x0801000B;        // cursor moved behind the last element
constexpr BsxResult ADT_E_NOTFOUND = 0x0801001A;   // nothing to delete / search found nothing
constexpr BsxResult ADT_E_BADHANDLE = 0x08010022;  // null list handle
constexpr BsxResult ADT_E_DELETE = 0x0801002A;     // the delete function reported failure
constexpr BsxResult ADT_E_NOMEM = 0x08010032;      // no memory
constexpr BsxResult ADT_E_POSITION = 0x0801003A;   // no element at the cursor position
constexpr BsxResult ADT_E_BADPOS = 0x08010042;     // negative position

extern "C" {

typedef std::intptr_t AdtElement;
// Called with an element deleted from the list; non-zero reports failure.
typedef int (*AdtDeleteFunc)(AdtElement element);
// Called with (list element, new element); < 0, 0 or > 0.
typedef int (*AdtOrderFunc)(AdtElement listElement, AdtElement newElement);
// AdtListSearch predicate: exactly 1 means found.
typedef int (*AdtSearchFunc)(AdtElement element, AdtElement user);

struct AdtList;

// New empty list (cursor 0); with an order function it stays sorted.
AdtList* AdtListCreate(AdtDeleteFunc deleteFunc, AdtOrderFunc orderFunc);
// Deletes every element from the first on, frees the list and nulls *list.
// Stops with -1 at the first failing delete (that element is out of the list,
// the list and the rest stay).
int AdtListDestroy(AdtList** list);
// Count or cursor position; -1 with ADT_E_BADHANDLE for a null list.
int AdtListGetCount(const AdtList* list);
int AdtListGetPos(const AdtList* list);
// Moves the cursor: beyond count puts it behind the last (ADT_I_END), 0 before
// the first (ADT_E_POSITION); both return 0.  -1 for null list or negative p.
int AdtListSetPos(AdtList* list, int position);
// Element at the cursor, or 0 with ADT_E_POSITION.
AdtElement AdtListRead(AdtList* list);
AdtElement AdtListReadPos(AdtList* list, int position);
// One step on: from the last element behind it (ADT_I_END, 0); from behind
// the last it stays (ADT_E_POSITION, -1).
int AdtListNext(AdtList* list);
// One step back: at position 1 it stays (ADT_E_POSITION), at 0 ADT_E_BADPOS;
// both -1.  From behind the last to the last element.
int AdtListPrevious(AdtList* list);
AdtElement AdtListReadNext(AdtList* list);
AdtElement AdtListReadPrevious(AdtList* list);
// Inserts before the cursor element (appends behind the last, first at 0),
// or in order; the new element becomes the current one.
int AdtListInsert(AdtList* list, AdtElement element);
// Deletes the current element; the cursor keeps its number and so moves to
// the following element.
int AdtListDelete(AdtList* list);
// First element with match(element, user) == 1, cursor on it; else 0 with
// ADT_E_NOTFOUND and the cursor on the last element.
AdtElement AdtListSearch(AdtList* list, AdtSearchFunc match, AdtElement user);

}  // extern "C"

#endif  // KORVEL_BASE_ADTLIST_H
