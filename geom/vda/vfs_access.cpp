/*
 * Hands out the stored elements kind by kind, one per call, each followed by its transformed
 * copies. Step keeps a position for every kind, but the pending transforms sit in Matrizen, which
 * all kinds share, so one element's copies must be finished before another kind is asked. While
 * Matrizen is set, a further call yields a copy, and nxtran must then be called to move to the
 * next transform; without it the same copy comes again under a new id. VfsAccessReset starts all
 * walks afresh.
 */
#include "geom/vda/vfs_access.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "geom/vda/vfs_store.h"

namespace {

// Once a walk has ended, current is null and started stays true, so later calls keep returning
// false until the reset.
struct Position {
  bool started = false;
  VfsElement* current = nullptr;
  int32_t copies = 0;
  std::unordered_set<const VfsElement*> seen;  // a chain that loops ends
};
Position g_pos[12];

// The group whose members nxgmem yields, and the next member's index.
VfsElement* g_group = nullptr;
int32_t g_member = 0;

// A missing or invalid element is given as -1, so a reference to it can be told from a real
// number.
int32_t Id(const VfsElement* e) { return e != nullptr && e->valid != 0 ? e->number : -1; }

// The common step: a copy of the current element, or the next element.
bool Step(int kind, VfsAccess* a) {
  // For a copy only the flag and the id change: copy 2 of element 40 gets id 42. The caller must
  // therefore pass the same record again, as its name, counts and references are left from the
  // call for the element itself.
  Position& p = g_pos[kind];
  if (Matrizen != nullptr && p.current != nullptr) {
    ++p.copies;
    a->copy = 1;
    a->id = p.current->number + p.copies;
    return true;
  }
  VfsElement* e =
      p.started ? (p.current != nullptr ? p.current->next : nullptr) : VfsFirstElement(kind);
  p.started = true;
  if (e != nullptr && !p.seen.insert(e).second) e = nullptr;
  p.current = e;
  p.copies = 0;
  if (e == nullptr) {
    Matrizen = nullptr;
    return false;
  }
  std::memset(a, 0, sizeof *a);
  std::memcpy(a->name, e->name, 8);
  a->name[8] = '\0';
  a->element = e;
  a->valid = e->valid != 0 ? 1 : 0;
  a->id = a->valid ? e->number : -1;
  a->copy = 0;
  a->refs[0] = a->refs[1] = -1;
  // Set for valid elements only, so an invalid one is returned once, without copies.
  Matrizen = a->valid ? e->refs : nullptr;
  return true;
}

// The matrix is stored by rows in entries 0 to 8, with the translation in 9 to 11. Directions are
// passed with translate false. The input and output must be different arrays, since out is written
// while in is still needed.
void Transform(const double t[12], const double in[3], double out[3], bool translate) {
  for (int r = 0; r < 3; ++r)
    out[r] = t[3 * r] * in[0] + t[3 * r + 1] * in[1] + t[3 * r + 2] * in[2] +
             (translate ? t[9 + r] : 0.0);
}

}  // namespace

void VfsAccessReset() {
  for (Position& p : g_pos) p = Position();
  g_group = nullptr;
  g_member = 0;
  Matrizen = nullptr;
}

bool nxpoin(VfsAccess* a) {
  // Both must be taken before Step, which replaces Matrizen when it moves to the next element.
  const bool copy = Matrizen != nullptr && g_pos[VFS_POINT].current != nullptr;
  const TransformRef* node = Matrizen;
  if (!Step(VFS_POINT, a)) return false;
  const VfsElement* e = g_pos[VFS_POINT].current;
  const double p[3] = {e->data.point.x, e->data.point.y, e->data.point.z};
  // A reference without a matrix gives an unchanged copy.
  if (copy && node->tmat != nullptr)
    Transform(node->tmat->data.doubles.values, p, a->values, true);
  else
    std::memcpy(a->values, p, sizeof p);
  return true;
}

bool nxcirc(VfsAccess* a) {
  const bool copy = Matrizen != nullptr && g_pos[VFS_CIRCLE].current != nullptr;
  const TransformRef* node = Matrizen;
  if (!Step(VFS_CIRCLE, a)) return false;
  const double* v = g_pos[VFS_CIRCLE].current->data.doubles.values;
  // All 12 values are copied first; a transform then replaces the point in 0 to 2 and the
  // directions in 4 to 6 and 7 to 9. Values 3, 10 and 11 stay as stored.
  std::memcpy(a->values, v, sizeof(double) * 12);
  if (copy && node->tmat != nullptr) {
    const double* t = node->tmat->data.doubles.values;
    Transform(t, v, a->values, true);
    for (int axis = 0; axis < 2; ++axis) {
      double* out = a->values + 4 + 3 * axis;
      Transform(t, v + 4 + 3 * axis, out, false);
      // A matrix that scales would change the length of the directions: (1, 0, 0) doubled is (2,
      // 0, 0) and is brought back to (1, 0, 0). A zero vector is left alone to avoid a division by
      // zero.
      const double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
      if (len > 0.0)
        for (int c = 0; c < 3; ++c) out[c] /= len;
    }
  }
  return true;
}

bool nxpset(VfsAccess* a) {
  if (!Step(VFS_PSET, a)) return false;
  if (!a->copy) a->counts[0] = g_pos[VFS_PSET].current->data.count.count;
  return true;
}

bool nxmdi(VfsAccess* a) {
  if (!Step(VFS_MDI, a)) return false;
  if (!a->copy) a->counts[0] = g_pos[VFS_MDI].current->data.count.count;
  return true;
}

bool nxcurv(VfsAccess* a) {
  if (!Step(VFS_CURVE, a)) return false;
  if (!a->copy) {
    a->counts[0] = g_pos[VFS_CURVE].current->data.curve.segments;
    a->used = g_pos[VFS_CURVE].current->data.curve.used;
  }
  return true;
}

bool nxsurf(VfsAccess* a) {
  if (!Step(VFS_SURF, a)) return false;
  if (!a->copy) {
    a->counts[0] = g_pos[VFS_SURF].current->data.surf.counts[0];
    a->counts[1] = g_pos[VFS_SURF].current->data.surf.counts[1];
  }
  return true;
}

bool nxcons(VfsAccess* a) {
  if (!Step(VFS_CONS, a)) return false;
  if (!a->copy) {
    const VfsConsData& c = g_pos[VFS_CONS].current->data.cons;
    a->refs[0] = Id(c.curve);
    a->refs[1] = Id(c.surf);
  }
  return true;
}

bool nxface(VfsAccess* a) {
  if (!Step(VFS_FACE, a)) return false;
  if (!a->copy) {
    const VfsFaceData& f = g_pos[VFS_FACE].current->data.face;
    a->refs[1] = Id(f.surf);
    a->counts[0] = f.lists;
  }
  return true;
}

bool nxgrou(VfsAccess* a) {
  if (!Step(VFS_GROUP, a)) return false;
  if (!a->copy) {
    // Selects the group for nxgmem and restarts its member walk; a copy leaves that walk where it
    // was.
    g_group = g_pos[VFS_GROUP].current;
    g_member = 0;
    a->counts[0] = g_group->data.group.membersAdded;
  }
  return true;
}

bool nxgmem(int32_t* member) {
  *member = 0;
  if (g_group == nullptr) return false;
  const VfsGroupData& g = g_group->data.group;
  while (g.members != nullptr && g_member < g.membersAdded) {
    const VfsElement* m = g.members[g_member++];
    // Null and invalid members are passed over, so fewer members may come than the count nxgrou
    // gave.
    if (m == nullptr || m->valid == 0) continue;
    // A member is a group if the group tree holds this very element under its name. It is returned
    // negated, so group 17 gives -17.
    const bool group = Get_Elem(GroupTree, m->name) == m;
    *member = group ? -m->number : m->number;
    return true;
  }
  return false;
}

// Returns the pending transform and moves Matrizen to the next, so call it after the copy that
// uses it. A reference without a matrix gives the identity with no translation.
bool nxtran(double t[12], int32_t* idOffset, int32_t* copyNumber) {
  if (Matrizen == nullptr) return false;
  const TransformRef* node = Matrizen;
  if (node->tmat != nullptr)
    std::memcpy(t, node->tmat->data.doubles.values, sizeof(double) * 12);
  else
    for (int i = 0; i < 12; ++i) t[i] = i == 0 || i == 4 || i == 8 ? 1.0 : 0.0;
  *idOffset = node->idOffset;
  *copyNumber = node->copyNumber;
  Matrizen = node->next;
  return true;
}

int32_t consid(const char* name) {
  char key[12] = {};
  std::memcpy(key, name, 8);
  // Turns trailing NULs into blanks to match the padded names in the store. The caller's name must
  // have 8 readable bytes.
  for (int i = 7; i >= 0 && key[i] == '\0'; --i) key[i] = ' ';
  const VfsElement* e = Get_Elem(ConsTree, key);
  return Id(e);
}
