#include "geom/vda/vfs_store.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/c4tran.h"
#include "base/memory.h"
#include "geom/kgsutilfunc.h"
#include "geom/vda/vft.h"

VfsElement* PTree = nullptr;
VfsElement* ConsTree = nullptr;
VfsElement* PSTree = nullptr;
VfsElement* MDITree = nullptr;
VfsElement* CircleTree = nullptr;
VfsElement* CurveTree = nullptr;
VfsElement* SurfTree = nullptr;
VfsElement* FaceTree = nullptr;
VfsElement* GroupTree = nullptr;
VfsElement* TmatTree = nullptr;
VfsElement* TTree = nullptr;
TransformRef* Matrizen = nullptr;

namespace {

constexpr const char* kModule = "vfs_store.cpp";
constexpr int kKinds = 12;

int32_t g_running[kKinds] = {};
int32_t g_total = 1;
bool g_linear = false;
bool g_broken = false;
// Every element of a kind in input order, by number (for the quick chain
// search), and every block the store owns (freed by the reset).
std::vector<VfsElement*> g_byNumber[kKinds];
std::vector<void*> g_blocks;

bool KnownKind(int kind) { return kind >= 0 && kind <= 11 && kind != 10; }

void* Alloc(std::size_t size, int line) {
  void* p = MemAlloc0F2(size, kModule, line);
  if (p != nullptr) g_blocks.push_back(p);
  return p;
}

// The name as the store keeps it: at most 11 characters, padded to 8.
void StoreName(const char* name, char out[12]) {
  std::memset(out, 0, 12);
  std::size_t n = 0;
  if (name != nullptr)
    while (n < 11 && name[n] != '\0') {
      out[n] = name[n];
      ++n;
    }
  for (; n < 8; ++n) out[n] = ' ';
}

// The kind words of the consistency report.
const char* KindWord(int kind) {
  switch (kind) {
    case VFS_POINT:
      return "PUNKT";
    case VFS_CONS:
      return "CONS";
    case VFS_PSET:
      return "PSET";
    case VFS_MDI:
      return "MDI";
    case VFS_CIRCLE:
      return "CIRCLE";
    case VFS_CURVE:
      return "CURVE";
    case VFS_SURF:
      return "SURF";
    case VFS_FACE:
      return "FACE";
    case VFS_GROUP:
      return "SPAGROUP";
    case VFS_TMAT:
      return "TMAT";
    default:
      return "TLIST";
  }
}

void StoreMessage(const char* name1, const char* name2, int number) {
  char a[12], b[12];
  StoreName(name1, a);
  StoreName(name2, b);
  a[8] = b[8] = '\0';
  CallFortran(reinterpret_cast<void*>(&vftcmsg), CTOF_STRING_IN, a, 9, CTOF_STRING_IN, b, 9,
              CTOF_INT, &number, CTOF_END);
}

VfsElement* RotateLeft(VfsElement* a) {
  VfsElement* b = a->right;
  a->right = b->left;
  b->left = a;
  return b;
}
VfsElement* RotateRight(VfsElement* a) {
  VfsElement* b = a->left;
  a->left = b->right;
  b->right = a;
  return b;
}

// Rebalances a node whose right subtree is two higher than its left.
VfsElement* FixRight(VfsElement* a) {
  VfsElement* b = a->right;
  if (b->balance == 1) {
    a->balance = b->balance = 0;
    return RotateLeft(a);
  }
  VfsElement* c = b->left;
  a->balance = c->balance == 1 ? -1 : 0;
  b->balance = c->balance == -1 ? 1 : 0;
  c->balance = 0;
  a->right = RotateRight(b);
  return RotateLeft(a);
}
VfsElement* FixLeft(VfsElement* a) {
  VfsElement* b = a->left;
  if (b->balance == -1) {
    a->balance = b->balance = 0;
    return RotateRight(a);
  }
  VfsElement* c = b->right;
  a->balance = c->balance == -1 ? 1 : 0;
  b->balance = c->balance == 1 ? -1 : 0;
  c->balance = 0;
  a->left = RotateLeft(b);
  return RotateRight(a);
}

// A new element of the kind: number, record, chain link and tree.  Null and
// status 1 when memory is short or the chain is broken.
VfsElement* NewElement(int kind, const char* name, int* status) {
  *status = 1;
  const int32_t number = g_running[kind]++;
  VfsElement* e = CreateNode(kind, number, name);
  if (e == nullptr) {
    --g_running[kind];
    return nullptr;
  }
  VfsElement** root = VfsRoot(kind);
  if (*root != nullptr) {
    VfsElement* prev = nullptr;
    std::vector<VfsElement*>& order = g_byNumber[kind];
    if (!g_linear && number >= 1 && static_cast<std::size_t>(number) <= order.size() &&
        order[static_cast<std::size_t>(number) - 1] != nullptr &&
        order[static_cast<std::size_t>(number) - 1]->number == number - 1)
      prev = order[static_cast<std::size_t>(number) - 1];
    else
      prev = Get_Elemid(number - 1, *root);
    if (prev == nullptr) {
      // The store is inconsistent: say so and refuse the element; the
      // phase ends with a failure.
      std::fprintf(stderr, "ergebe mich! (%s)\n", KindWord(kind));
      g_broken = true;
      --g_running[kind];
      return nullptr;
    }
    prev->next = e;
  }
  std::vector<VfsElement*>& order = g_byNumber[kind];
  if (static_cast<std::size_t>(number) < order.size())
    order.resize(static_cast<std::size_t>(number));
  order.push_back(e);
  int changed = 0;
  *root = EinfAVL(*root, e, &changed);
  *status = 0;
  return e;
}

VfsElement* Find(int kind, const char* name) {
  char key[12];
  StoreName(name, key);
  return Get_Elem(*VfsRoot(kind), key);
}

// The group or list being read under the name: the last one made, when it
// has the name, else the one the tree finds.
VfsElement* Current(int kind, const char* name) {
  char key[12];
  StoreName(name, key);
  const std::vector<VfsElement*>& order = g_byNumber[kind];
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (*it != nullptr) {
      if (std::strcmp((*it)->name, key) == 0) return *it;
      break;
    }
  return Get_Elem(*VfsRoot(kind), key);
}

// Appends a reference with the matrix at the tail of the element's list.
// The first node gets (firstCopy, firstOffset); later ones the previous
// node's values, each raised by one where asked.
bool AppendRef(VfsElement* e, VfsElement* tmat, int32_t firstCopy, bool stepCopy,
               int32_t firstOffset, bool stepOffset) {
  if (e == nullptr) return true;
  TransformRef* r = static_cast<TransformRef*>(Alloc(sizeof(TransformRef), __LINE__));
  if (r == nullptr) return false;
  r->tmat = tmat;
  TransformRef** tail = &e->refs;
  TransformRef* last = nullptr;
  while (*tail != nullptr) {
    last = *tail;
    tail = &(*tail)->next;
  }
  if (last == nullptr) {
    r->copyNumber = firstCopy;
    r->idOffset = firstOffset;
  } else {
    r->copyNumber = last->copyNumber + (stepCopy ? 1 : 0);
    r->idOffset = last->idOffset + (stepOffset ? 1 : 0);
  }
  *tail = r;
  return true;
}

// A part (SURF or CURVE) of a transformed element.
void AppendPart(VfsElement* e, VfsElement* tmat) { AppendRef(e, tmat, 0, false, 0, false); }

// `done`: the elements this transformation has reached, so that a member
// that several nested groups share is copied once (and the work stays
// linear in the members however the groups share them).
void GrpSlnLevel(VfsElement* group, VfsElement* tmat, std::unordered_set<const VfsElement*>& done) {
  if (group == nullptr || !done.insert(group).second) return;
  const VfsGroupData& g = group->data.group;
  for (int32_t i = 0; i < g.membersAdded && g.members != nullptr; ++i) {
    VfsElement* m = g.members[i];
    if (m == nullptr || done.count(m) != 0) continue;
    if (Find(VFS_GROUP, m->name) == nullptr) done.insert(m);
    AppendRef(m, tmat, 1, true, 1, true);
    if (VfsElement* cons = Find(VFS_CONS, m->name)) {
      AppendPart(cons->data.cons.surf, tmat);
      AppendPart(cons->data.cons.curve, tmat);
    } else if (VfsElement* face = Find(VFS_FACE, m->name)) {
      const VfsFaceData& f = face->data.face;
      AppendPart(f.surf, tmat);
      for (int32_t l = 0; l < f.lists && f.lengths != nullptr && f.bounds != nullptr; ++l)
        for (int32_t j = 0; j < f.lengths[l] && f.bounds[l] != nullptr; ++j) {
          VfsElement* c = f.bounds[l][j];
          if (c == nullptr) continue;
          AppendRef(c, tmat, 1, true, 0, false);
          AppendPart(c->data.cons.curve, tmat);
        }
    } else if (VfsElement* inner = Find(VFS_GROUP, m->name)) {
      GrpSlnLevel(inner, tmat, done);
    }
  }
}

}  // namespace

VfsElement* VfsFirstElement(int kind) {
  if (!KnownKind(kind) || g_byNumber[kind].empty()) return nullptr;
  return g_byNumber[kind][0];
}

int32_t VfsRunningNumber(int kind) { return KnownKind(kind) ? g_running[kind] : 0; }
int32_t VfsIdTotal() { return g_total; }
void VfsSetLinearChainSearch(bool linear) { g_linear = linear; }
bool VfsStoreBroken() { return g_broken; }

VfsElement** VfsRoot(int kind) {
  static VfsElement* none = nullptr;
  switch (kind) {
    case VFS_POINT:
      return &PTree;
    case VFS_CONS:
      return &ConsTree;
    case VFS_PSET:
      return &PSTree;
    case VFS_MDI:
      return &MDITree;
    case VFS_CIRCLE:
      return &CircleTree;
    case VFS_CURVE:
      return &CurveTree;
    case VFS_SURF:
      return &SurfTree;
    case VFS_FACE:
      return &FaceTree;
    case VFS_GROUP:
      return &GroupTree;
    case VFS_TMAT:
      return &TmatTree;
    case VFS_TLIST:
      return &TTree;
    default:
      none = nullptr;
      return &none;
  }
}

int VfsKindCode(int kind) {
  switch (kind) {
    case VFS_POINT:
      return 1;
    case VFS_CONS:
      return 18;
    case VFS_PSET:
      return 2;
    case VFS_MDI:
      return 3;
    case VFS_CIRCLE:
      return 7;
    case VFS_CURVE:
      return 6;
    case VFS_SURF:
      return 13;
    case VFS_FACE:
      return 19;
    case VFS_GROUP:
      return 100;
    case VFS_TMAT:
      return 101;
    case VFS_TLIST:
      return 102;
    default:
      return -1;
  }
}

VfsElement* CreateNode(int kind, int32_t number, const char* name) {
  if (!KnownKind(kind)) return nullptr;
  VfsElement* e = static_cast<VfsElement*>(Alloc(sizeof(VfsElement), __LINE__));
  if (e == nullptr) return nullptr;
  e->number = number;
  StoreName(name, e->name);
  return e;
}

VfsElement* EinfAVL(VfsElement* root, VfsElement* element, int* heightChanged) {
  if (root == nullptr) {
    element->left = element->right = nullptr;
    element->balance = 0;
    *heightChanged = 1;
    return element;
  }
  if (std::strcmp(element->name, root->name) >= 0) {
    root->right = EinfAVL(root->right, element, heightChanged);
    if (*heightChanged) {
      if (root->balance == -1) {
        root->balance = 0;
        *heightChanged = 0;
      } else if (root->balance == 0) {
        root->balance = 1;
      } else {
        root = FixRight(root);
        *heightChanged = 0;
      }
    }
  } else {
    root->left = EinfAVL(root->left, element, heightChanged);
    if (*heightChanged) {
      if (root->balance == 1) {
        root->balance = 0;
        *heightChanged = 0;
      } else if (root->balance == 0) {
        root->balance = -1;
      } else {
        root = FixLeft(root);
        *heightChanged = 0;
      }
    }
  }
  return root;
}

VfsElement* Get_Elem(VfsElement* root, const char* name) {
  if (name == nullptr) return nullptr;
  for (VfsElement* e = root; e != nullptr;) {
    const int c = std::strcmp(e->name, name);
    if (c == 0) return e;
    e = c < 0 ? e->right : e->left;
  }
  return nullptr;
}

VfsElement* Get_Elemid(int32_t number, VfsElement* root) {
  std::vector<VfsElement*> todo;
  if (root != nullptr) todo.push_back(root);
  while (!todo.empty()) {
    VfsElement* e = todo.back();
    todo.pop_back();
    if (e->number == number) return e;
    if (e->right != nullptr) todo.push_back(e->right);
    if (e->left != nullptr) todo.push_back(e->left);
  }
  return nullptr;
}

VfsElement* Get_VfsElem(const char* name, int* kind, int* code) {
  static const int kOrder[] = {VFS_POINT, VFS_PSET, VFS_MDI,   VFS_CURVE, VFS_CIRCLE, VFS_SURF,
                               VFS_CONS,  VFS_FACE, VFS_GROUP, VFS_TMAT,  VFS_TLIST};
  for (int k : kOrder) {
    if (VfsElement* e = Find(k, name)) {
      if (kind != nullptr) *kind = k;
      if (code != nullptr) *code = VfsKindCode(k);
      return e;
    }
  }
  if (kind != nullptr) *kind = -1;
  if (code != nullptr) *code = -1;
  return nullptr;
}

void GrpSln(VfsElement* group, VfsElement* tmat) {
  std::unordered_set<const VfsElement*> done;
  GrpSlnLevel(group, tmat, done);
}

void SetAllIDs() {
  Matrizen = nullptr;
  g_total = 1;
  auto number = [](int kind, VfsExtraFunction extra) {
    g_running[kind] = g_total;
    g_total += SetID(*VfsRoot(kind), g_total, extra);
  };
  for (int kind :
       {VFS_POINT, VFS_PSET, VFS_MDI, VFS_CURVE, VFS_CIRCLE, VFS_SURF, VFS_CONS, VFS_FACE})
    number(kind, &CountCopies);
  // Groups are numbered on their own, from 1.
  g_running[VFS_GROUP] = 1;
  g_total += SetID(GroupTree, 1, &GrpMarkMembers);
  number(VFS_TMAT, &CountCopies);
  number(VFS_TLIST, &CountCopies);
}

void ResetVfsStore() {
  for (int k = 0; k < kKinds; ++k) {
    *VfsRoot(k) = nullptr;
    g_running[k] = 0;
    g_byNumber[k].clear();
  }
  Matrizen = nullptr;
  g_total = 1;
  g_broken = false;
  for (void*& p : g_blocks) MemFreeF2(&p, kModule, __LINE__);
  g_blocks.clear();
}

int einpun(double x, double y, double z, const char* name, int valid) {
  int status = 1;
  VfsElement* e = NewElement(VFS_POINT, name, &status);
  if (e == nullptr) return status;
  e->data.point = VfsPointData{x, y, z};
  e->valid = valid ? 1 : 0;
  return 0;
}

namespace {
int CountElement(int kind, int32_t count, const char* name, int valid) {
  int status = 1;
  VfsElement* e = NewElement(kind, name, &status);
  if (e == nullptr) return status;
  e->data.count.count = count;
  e->valid = valid ? 1 : 0;
  return 0;
}
int DoublesElement(int kind, const double values[12], const char* name, int valid) {
  int status = 1;
  VfsElement* e = NewElement(kind, name, &status);
  if (e == nullptr) return status;
  std::memcpy(e->data.doubles.values, values, sizeof(double) * 12);
  e->valid = valid ? 1 : 0;
  return 0;
}
// A member array of n entries; null for n below 1 or no memory.
VfsElement** Members(int32_t n) {
  if (n < 1) return nullptr;
  return static_cast<VfsElement**>(
      Alloc(sizeof(VfsElement*) * static_cast<std::size_t>(n), __LINE__));
}
}  // namespace

int einpse(int32_t count, const char* name, int valid) {
  return CountElement(VFS_PSET, count, name, valid);
}
int einmdi(int32_t count, const char* name, int valid) {
  return CountElement(VFS_MDI, count, name, valid);
}

int eincur(int32_t segments, const char* name, int valid) {
  int status = 1;
  VfsElement* e = NewElement(VFS_CURVE, name, &status);
  if (e == nullptr) return status;
  e->data.curve.segments = segments;
  e->data.curve.used = 0;
  e->valid = valid ? 1 : 0;
  return 0;
}

int eincir(const double values[12], const char* name, int valid) {
  return DoublesElement(VFS_CIRCLE, values, name, valid);
}

int einsur(const char* name, int32_t countU, int32_t countV, int valid) {
  int status = 1;
  VfsElement* e = NewElement(VFS_SURF, name, &status);
  if (e == nullptr) return status;
  e->data.surf.counts[0] = countU;
  e->data.surf.counts[1] = countV;
  e->valid = valid ? 1 : 0;
  return 0;
}

int eincon(const char* name, const char* surfName, const char* curveName, int valid) {
  int status = 1;
  VfsElement* e = NewElement(VFS_CONS, name, &status);
  if (e == nullptr) return status;
  e->valid = valid ? 1 : 0;
  if (VfsElement* s = Find(VFS_SURF, surfName)) {
    e->data.cons.surf = s;
    s->owner = e;
  } else {
    StoreMessage(surfName, name, 75);
    e->valid = 0;
  }
  if (VfsElement* c = Find(VFS_CURVE, curveName)) {
    e->data.cons.curve = c;
    c->owner = e;
    c->data.curve.used = 1;
  } else {
    StoreMessage(curveName, name, 76);
    e->valid = 0;
  }
  return 0;
}

int einfac(const char* name, const char* surfName, int32_t lists, int valid) {
  int status = 1;
  VfsElement* e = NewElement(VFS_FACE, name, &status);
  if (e == nullptr) return status;
  e->valid = valid ? 1 : 0;
  if (VfsElement* s = Find(VFS_SURF, surfName)) {
    e->data.face.surf = s;
    s->owner = e;
  } else {
    StoreMessage(surfName, name, 78);
    e->valid = 0;
  }
  if (lists < 1) return 1;  // no arrays of length 0
  e->data.face.lengths =
      static_cast<int32_t*>(Alloc(sizeof(int32_t) * static_cast<std::size_t>(lists), __LINE__));
  e->data.face.bounds = static_cast<VfsElement***>(
      Alloc(sizeof(VfsElement**) * static_cast<std::size_t>(lists), __LINE__));
  if (e->data.face.lengths == nullptr || e->data.face.bounds == nullptr) {
    e->data.face.lengths = nullptr;
    e->data.face.bounds = nullptr;
    return 1;
  }
  e->data.face.lists = lists;
  return 0;
}

int einfa1(const char* name, int32_t list, int32_t entries) {
  VfsElement* e = Find(VFS_FACE, name);
  if (e == nullptr) return 1;
  VfsFaceData& f = e->data.face;
  if (list < 1 || list > f.lists || f.bounds == nullptr) return 1;
  VfsElement** b = Members(entries);
  if (b == nullptr) return 1;
  f.bounds[list - 1] = b;
  f.lengths[list - 1] = entries;
  return 0;
}

int facelk(const char* face, const char* cons, int32_t list, int32_t entry) {
  VfsElement* f = Find(VFS_FACE, face);
  if (f == nullptr) return 1;
  VfsElement* c = Find(VFS_CONS, cons);
  if (c == nullptr) {
    StoreMessage(face, cons, 81);
    return 2;
  }
  VfsFaceData& d = f->data.face;
  if (list < 1 || list > d.lists || d.bounds == nullptr || d.bounds[list - 1] == nullptr ||
      entry < 1 || entry > d.lengths[list - 1])
    return 1;
  d.bounds[list - 1][entry - 1] = c;
  c->owner = f;
  return 0;
}

int eingro(const char* name, int32_t capacity) {
  int status = 1;
  VfsElement* e = NewElement(VFS_GROUP, name, &status);
  if (e == nullptr) return status;
  e->data.group.memberCount = capacity;
  e->data.group.members = Members(capacity);
  e->valid = 0;
  return capacity >= 1 && e->data.group.members == nullptr ? 1 : 0;
}

int eingrf(const char* name, int32_t count, int valid) {
  VfsElement* e = Current(VFS_GROUP, name);
  if (e == nullptr) return 1;
  e->valid = valid ? 1 : 0;
  e->data.group.memberCount = count;
  if (count < 1) {
    // An empty group is dropped: no number, and the next group takes its.
    if (e->number >= 0) {
      std::vector<VfsElement*>& order = g_byNumber[VFS_GROUP];
      const std::size_t n = static_cast<std::size_t>(e->number);
      if (n < order.size()) order[n] = nullptr;
      // Out of the chain too, so that no later pass meets it after the
      // group before it.
      if (n >= 1) {
        VfsElement* prev =
            n - 1 < order.size() && order[n - 1] != nullptr && order[n - 1]->number == e->number - 1
                ? order[n - 1]
                : Get_Elemid(e->number - 1, *VfsRoot(VFS_GROUP));
        if (prev != nullptr && prev->next == e) prev->next = e->next;
      }
      e->number = -1;
      --g_running[VFS_GROUP];
    }
    StoreMessage(" ", name, 92);
  }
  return 0;
}

int eintma(const double values[12], const char* name, int valid) {
  return DoublesElement(VFS_TMAT, values, name, valid);
}

int eintli(const char* name, const char* tmatName, int32_t capacity) {
  int status = 1;
  VfsElement* e = NewElement(VFS_TLIST, name, &status);
  if (e == nullptr) return status;
  e->data.group.memberCount = capacity;
  e->data.group.tmat = Find(VFS_TMAT, tmatName);
  e->valid = 0;
  if (e->data.group.tmat == nullptr) StoreMessage(name, tmatName, 88);
  e->data.group.members = Members(capacity);
  return e->data.group.members == nullptr ? 1 : 0;
}

int eintlf(const char* name, int32_t count, int valid) {
  VfsElement* e = Current(VFS_TLIST, name);
  if (e == nullptr) return 1;
  e->valid = valid ? 1 : 0;
  e->data.group.memberCount = count;
  return 0;
}

int grpadd(const char* group, const char* member) {
  VfsElement* g = Current(VFS_GROUP, group);
  if (g == nullptr) return -2;
  int kind = -1, code = -1;
  VfsElement* m = Get_VfsElem(member, &kind, &code);
  if (m == nullptr) {
    StoreMessage(group, member, 83);
    return -1;
  }
  if (kind == VFS_TMAT || kind == VFS_TLIST) {
    StoreMessage(group, member, 84);
    return -4;
  }
  VfsGroupData& d = g->data.group;
  if (d.members == nullptr || d.membersAdded >= d.memberCount) return code;
  d.members[d.membersAdded++] = m;
  int result = code;
  if (m->owner != nullptr && m->owner != g) {
    StoreMessage(member, group, 85);
    result = -3;
  }
  m->owner = g;
  if (m->valid == 0) result = -5;
  return result;
}

int tlsadd(const char* list, const char* member) {
  VfsElement* t = Current(VFS_TLIST, list);
  if (t == nullptr) return -2;
  int kind = -1, code = -1;
  VfsElement* m = Get_VfsElem(member, &kind, &code);
  if (m == nullptr) {
    StoreMessage(list, member, 89);
    return -1;
  }
  if (m->owner != nullptr) {
    StoreMessage(member, list, 87);
    return -3;
  }
  if (kind == VFS_TMAT || kind == VFS_TLIST) {
    StoreMessage(member, list, 88);
    return -4;
  }
  VfsGroupData& d = t->data.group;
  if (d.members == nullptr) return -6;  // no room was had for the members
  if (d.membersAdded >= d.memberCount) return code;
  VfsElement* tmat = d.tmat;
  // Without a matrix there is nothing to copy: the member is listed only.
  if (tmat != nullptr) {
    if (kind == VFS_CONS) {
      AppendPart(m->data.cons.surf, tmat);
      AppendPart(m->data.cons.curve, tmat);
    } else if (kind == VFS_FACE) {
      const VfsFaceData& f = m->data.face;
      AppendPart(f.surf, tmat);
      for (int32_t l = 0; l < f.lists && f.lengths != nullptr && f.bounds != nullptr; ++l)
        for (int32_t j = 0; j < f.lengths[l] && f.bounds[l] != nullptr; ++j) {
          VfsElement* c = f.bounds[l][j];
          if (c == nullptr) continue;
          AppendRef(c, tmat, 1, true, 0, false);
          AppendPart(c->data.cons.curve, tmat);
        }
    } else if (kind == VFS_GROUP) {
      GrpSln(m, tmat);
    }
  }
  d.members[d.membersAdded++] = m;
  if (tmat != nullptr) {
    const bool counted = kind == VFS_CONS || kind == VFS_FACE || kind == VFS_GROUP;
    AppendRef(m, tmat, counted ? 1 : 0, counted, 0, false);
  }
  return code;
}
