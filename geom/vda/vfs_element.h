// The element record of the VDA-FS import's element trees, and the
// numbering of one tree.
//
// Every element statement that names an element becomes one record: a node
// of the height-balanced tree of its kind (ordered by name) and a link of
// the chain of its kind in input order.  The record carries the element's
// number (its place in the chain, counted from 0, until the numbering pass
// turns it into the element's identifier), the group that lists it, its
// valid flag, the transformed copies made of it, and the data of its kind.
#ifndef KORVEL_GEOM_VDA_VFS_ELEMENT_H
#define KORVEL_GEOM_VDA_VFS_ELEMENT_H

#include <cstdint>

// The kinds and their numbers (10 does not exist).
enum VfsKind : int32_t {
  VFS_POINT = 0,
  VFS_CONS = 1,
  VFS_PSET = 2,
  VFS_MDI = 3,
  VFS_CIRCLE = 4,
  VFS_CURVE = 5,
  VFS_SURF = 6,
  VFS_FACE = 7,
  VFS_GROUP = 8,
  VFS_TMAT = 9,
  VFS_TLIST = 11
};

struct VfsElement;

// One transformed copy of an element (or of the element it is part of):
// the copy is placed with the matrix element `tmat`.
struct TransformRef {
  TransformRef* next;  // null for the last
  int32_t copyNumber;
  int32_t idOffset;
  VfsElement* tmat;
};

// The data of each kind.
struct VfsPointData {
  double x, y, z;
};
struct VfsConsData {
  VfsElement* surf;   // null when not found
  VfsElement* curve;  // null when not found
};
struct VfsCountData {  // PSET, MDI: the number of entries
  int32_t count;
};
struct VfsCurveData {
  int32_t segments;
  int32_t used;  // 1 once a CONS takes the curve
};
struct VfsSurfData {
  int32_t counts[2];
};
struct VfsDoublesData {  // CIRCLE, TMAT: twelve values in statement order
  double values[12];
};
struct VfsFaceData {
  VfsElement* surf;
  int32_t lists;         // the number of boundary lists m
  int32_t* lengths;      // m list lengths
  VfsElement*** bounds;  // m lists of CONS elements
};
struct VfsGroupData {    // GROUP, and the member part of TLIST
  int32_t memberCount;   // declared, then the number of members accepted
  int32_t membersAdded;  // entries placed in `members`
  VfsElement** members;  // room for the declared count
  VfsElement* tmat;      // TLIST only: its matrix element
};

struct VfsElement {
  VfsElement* left;    // smaller names
  VfsElement* right;   // greater or equal names
  VfsElement* next;    // the next element of the kind in input order
  int16_t balance;     // -1, 0 or +1: right height minus left height
  VfsElement* owner;   // the element that uses this one
  char name[12];       // NUL-terminated (VDA-FS names have at most 8)
  int32_t number;      // place in input order from 0; then the identifier
  int32_t groupId;     // the group that lists the element (0 before)
  int32_t valid;       // 0: wrong, neither numbered nor converted
  TransformRef* refs;  // the transformed copies, null when none
  union {
    VfsPointData point;
    VfsConsData cons;
    VfsCountData count;
    VfsCurveData curve;
    VfsSurfData surf;
    VfsDoublesData doubles;
    VfsFaceData face;
    VfsGroupData group;
  } data;
};

// How many identifiers an element needs after its own.
typedef int32_t (*VfsExtraFunction)(VfsElement* element);

// Numbers one tree: from the element numbered 0 along the input-order
// chain, a valid element's number becomes number + first + d, where d
// starts at 0 and grows by `extra(element)` after each valid element (null:
// 0); an invalid element lowers d by 1 and is not passed to `extra`.  The
// result is the number of identifiers used: the valid elements plus all
// their extras, so the next series can start right after.  A tree without an element numbered 0
// numbers nothing.  The walk visits each element at most once, also along a chain that loops.
int32_t SetID(VfsElement* root, int32_t first, VfsExtraFunction extra);

#endif  // KORVEL_GEOM_VDA_VFS_ELEMENT_H
