// Element access for the conversion: the elements of one kind one after the
// other in input order, each valid one followed by its transformed copies.
//
// A call yields, while the transformation cursor (`Matrizen`) is set, the
// next copy of the element returned last (its identifier the element's plus
// the number of copies so far, the copy flag set); otherwise the kind's next
// element, valid or not, with the cursor at the head of its transformation
// list (a valid one) or cleared.  The converter takes each copy's matrix
// with `nxtran`, which advances the cursor.  Positions start at the first
// element of each kind with VfsAccessReset.
#ifndef KORVEL_GEOM_VDA_VFS_ACCESS_H
#define KORVEL_GEOM_VDA_VFS_ACCESS_H

#include <cstdint>

#include "geom/vda/vfs_element.h"

struct VfsAccess {
  char name[9];       // 8 characters, blank-padded, and a NUL
  int32_t id;         // -1 for an invalid element
  int copy;           // 1 for a transformed copy
  int valid;          // 1 or 0
  int32_t counts[2];  // entries, segments, patches in u and v, lists, members
  int32_t refs[2];    // CONS: CURVE and SURF identifiers; FACE: SURF (-1 none)
  int used;           // CURVE: taken by a CONS
  double values[12];  // POINT: x, y, z; CIRCLE: its twelve values
  VfsElement* element;
};

void VfsAccessReset();

// Each: false when the kind has no further element.
bool nxpoin(VfsAccess* a);
bool nxpset(VfsAccess* a);
bool nxmdi(VfsAccess* a);
bool nxcurv(VfsAccess* a);
bool nxcirc(VfsAccess* a);
bool nxsurf(VfsAccess* a);
bool nxcons(VfsAccess* a);
bool nxface(VfsAccess* a);
bool nxgrou(VfsAccess* a);
// The next valid member of the group returned last: its identifier,
// negated (its group number) for a group.  False when there is none.
bool nxgmem(int32_t* member);
// The matrix t1..t12 of the node under the cursor and its numbers; advances
// the cursor.  False when the cursor is null.
bool nxtran(double t[12], int32_t* idOffset, int32_t* copyNumber);
// The identifier of the CONS of the name (9-byte field), -1 when none.
int32_t consid(const char* name);

#endif  // KORVEL_GEOM_VDA_VFS_ACCESS_H
