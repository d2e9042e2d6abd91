#include "geom/vda/vfs_element.h"

#include <unordered_set>
#include <vector>

namespace {

// The first element numbered `number`, each node before its left subtree
// and then its right one.
VfsElement* FindNumbered(VfsElement* root, int32_t number) {
  VfsElement* found = nullptr;
  std::vector<VfsElement*> todo;
  std::unordered_set<const VfsElement*> seen;
  if (root != nullptr) todo.push_back(root);
  while (!todo.empty()) {
    VfsElement* e = todo.back();
    todo.pop_back();
    if (!seen.insert(e).second) continue;
    if (found == nullptr && e->number == number) found = e;
    if (e->right != nullptr) todo.push_back(e->right);
    if (e->left != nullptr) todo.push_back(e->left);
  }
  return found;
}

}  // namespace

int32_t SetID(VfsElement* root, int32_t first, VfsExtraFunction extra) {
  VfsElement* e = FindNumbered(root, 0);
  int32_t valid = 0, d = 0, extras = 0;
  std::unordered_set<const VfsElement*> seen;
  for (; e != nullptr && seen.insert(e).second; e = e->next) {
    if (e->valid == 0) {
      --d;
      continue;
    }
    e->number += first + d;
    ++valid;
    const int32_t more = extra != nullptr ? extra(e) : 0;
    d += more;
    extras += more;
  }
  // The identifiers used: one per valid element and its copies.  (valid + d
  // would be short by the invalid elements, whose lowering of d only keeps
  // the numbers dense, and the next kind would reuse the last numbers.)
  return valid + extras;
}
