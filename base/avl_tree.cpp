/*
 * Maps keys to data in a height-balanced binary tree ordered by the caller's compare function.
 * Insertion and removal descend recursively with a reference to the parent's link, so a rotation
 * can put a new subtree root in place directly. On the way back up a flag tells each level whether
 * the subtree below changed its height, and rebalancing ends once it did not. Removal hands the
 * unlinked node back to the public function, which destroys its data and key and frees it. Lookup
 * is a plain loop, while scanning, printing and destroying recurse over all nodes.
 */
#include "base/avl_tree.h"

#include <cstdio>
#include <cstdlib>

#include "base/memory.h"

// Nodes and handles are tracked allocations (base/memory.h).
struct AVL_Node {
  void* data;
  void* key;
  int balance;  // -1 left subtree one higher, 0 equal, +1 right subtree one higher
  AVL_Node* left;
  AVL_Node* right;
};

// Both destroy pointers are non-null once the tree is created, so they are called without a test;
// print may be null and is checked before printing.
struct AVL_Tree {
  AVL_Node* root;
  int count;
  AVL_CompareFunc compare;
  AVL_PrintFunc print;
  AVL_DestroyFunc keyDestroy;
  AVL_DestroyFunc dataDestroy;
};

namespace {

// Replaces a missing destroy function. Its address also serves as the mark by which
// AVL_Delete_Element sees that the tree does not destroy data.
void NoDestroy(void*) {}

void ReportError(const char* func, int line, const char* text) {
  std::printf("***ERR: (%s, %d) %s ***\n", func, line, text);
}

void ReportWarning(const char* func, int line, const char* text) {
  std::printf("---WARN: (%s, %d) %s ---\n", func, line, text);
}

// German for "this branch must not be passed through"; printed when a balance value promises a
// child that is not there.
const char kMissingBranch[] = "Dieser Zweig darf nicht durchlaufen werden";

// Rebalances p after its left subtree grew by one (p was left-heavy already).
void RotateAfterLeftGrowth(AVL_Node*& p) {
  // The new node is in the outer or the inner part of l. Outer, as after inserting 3, 2, 1: one
  // rotation makes 2 the root. Inner, as after 3, 1, 2: the grandchild 2 has to rise two levels.
  AVL_Node* l = p->left;
  if (l->balance == -1) {
    p->left = l->right;
    l->right = p;
    p->balance = 0;
    l->balance = 0;
    p = l;
  } else {
    AVL_Node* lr = l->right;
    l->right = lr->left;
    lr->left = l;
    p->left = lr->right;
    lr->right = p;
    // The grandchild's subtrees are split between l and p, and whichever receives the shorter one
    // leans the other way. If lr was left-heavy, p gets the short right part and becomes +1, while
    // l is even.
    p->balance = lr->balance == -1 ? 1 : 0;
    l->balance = lr->balance == 1 ? -1 : 0;
    lr->balance = 0;
    p = lr;
  }
}

// Mirror image for a p that was right-heavy already. The subtree returns to its height before the
// insertion, which is why the caller clears grew.
void RotateAfterRightGrowth(AVL_Node*& p) {
  AVL_Node* r = p->right;
  if (r->balance == 1) {
    p->right = r->left;
    r->left = p;
    p->balance = 0;
    r->balance = 0;
    p = r;
  } else {
    AVL_Node* rl = r->left;
    r->left = rl->right;
    rl->right = r;
    p->right = rl->left;
    rl->left = p;
    p->balance = rl->balance == 1 ? -1 : 0;
    r->balance = rl->balance == -1 ? 1 : 0;
    rl->balance = 0;
    p = rl;
  }
}

// 0 inserted, 1 duplicate, -1 no memory.
int Insert(AVL_Tree* t, AVL_Node*& p, void* key, void* data, bool& grew) {
  // p is the parent's own link, so the allocation hangs the node into the tree at once; on failure
  // the link stays null and the tree is unchanged.
  if (!p) {
    p = static_cast<AVL_Node*>(MemAlloc0F2(sizeof(AVL_Node), __FILE__, __LINE__));
    if (!p) return -1;
    // Children and balance are not set here; the node relies on zeroed memory for them.
    p->key = key;
    p->data = data;
    grew = true;
    return 0;
  }
  const int c = t->compare(key, p->key);
  if (c == 0) return 1;
  if (c < 0) {
    const int r = Insert(t, p->left, key, data, grew);
    // A duplicate, an error or an unchanged height below needs no work at this level.
    if (r != 0 || !grew) return r;
    // The new node filled up the shorter side, so the height is unchanged and the levels above are
    // left alone.
    if (p->balance == 1) {
      p->balance = 0;
      grew = false;
    } else if (p->balance == 0) {
      // The subtree is now one level higher, so grew stays true for the parent.
      p->balance = -1;
    } else {
      RotateAfterLeftGrowth(p);
      grew = false;
    }
  } else {
    const int r = Insert(t, p->right, key, data, grew);
    if (r != 0 || !grew) return r;
    if (p->balance == -1) {
      p->balance = 0;
      grew = false;
    } else if (p->balance == 0) {
      p->balance = 1;
    } else {
      RotateAfterRightGrowth(p);
      grew = false;
    }
  }
  return 0;
}

// Rebalancing after the left subtree of p lost one level.
void BalanceLeftShrunk(AVL_Node*& p, bool& shrunk) {
  // The higher side lost a level, so p as a whole is lower too and shrunk stays true for the
  // parent.
  if (p->balance == -1) {
    p->balance = 0;
  } else if (p->balance == 0) {
    p->balance = 1;
    // The right side still carries the full height, so the levels above need no change.
    shrunk = false;
  } else {
    AVL_Node* r = p->right;
    if (!r) {
      ReportWarning("balance_left", __LINE__, kMissingBranch);
      return;
    }
    const int b1 = r->balance;
    if (b1 >= 0) {
      p->right = r->left;
      r->left = p;
      // An even sibling occurs on removal but not on insertion. Example: 1 is removed from root 2
      // with right child 4 over 3 and 5. Node 4 becomes the root, 2 keeps 3 as its right child,
      // and the height is still 3, so the rebalancing ends.
      if (b1 == 0) {
        p->balance = 1;
        r->balance = -1;
        shrunk = false;
      } else {
        p->balance = 0;
        r->balance = 0;
      }
      p = r;
    } else {
      // The sibling leans inwards, so a single rotation would merely move the imbalance to the
      // other side. Its left child becomes the root; the height falls by one and shrunk stays
      // true.
      AVL_Node* rl = r->left;
      if (!rl) {
        ReportWarning("balance_left", __LINE__, kMissingBranch);
        return;
      }
      const int b2 = rl->balance;
      r->left = rl->right;
      rl->right = r;
      p->right = rl->left;
      rl->left = p;
      p->balance = b2 == 1 ? -1 : 0;
      r->balance = b2 == -1 ? 1 : 0;
      rl->balance = 0;
      p = rl;
    }
  }
}

// Rebalancing after the right subtree of p lost one level.
void BalanceRightShrunk(AVL_Node*& p, bool& shrunk) {
  // Mirror image of BalanceLeftShrunk with left and right and the signs exchanged.
  if (p->balance == 1) {
    p->balance = 0;
  } else if (p->balance == 0) {
    p->balance = -1;
    shrunk = false;
  } else {
    AVL_Node* l = p->left;
    if (!l) {
      ReportWarning("balance_right", __LINE__, kMissingBranch);
      return;
    }
    const int b1 = l->balance;
    if (b1 <= 0) {
      p->left = l->right;
      l->right = p;
      if (b1 == 0) {
        p->balance = -1;
        l->balance = 1;
        shrunk = false;
      } else {
        p->balance = 0;
        l->balance = 0;
      }
      p = l;
    } else {
      AVL_Node* lr = l->right;
      if (!lr) {
        ReportWarning("balance_right", __LINE__, kMissingBranch);
        return;
      }
      const int b2 = lr->balance;
      l->right = lr->left;
      lr->left = l;
      p->left = lr->right;
      lr->right = p;
      p->balance = b2 == -1 ? 1 : 0;
      l->balance = b2 == 1 ? -1 : 0;
      lr->balance = 0;
      p = lr;
    }
  }
}

// Unlinks the rightmost node of r after exchanging its key and data with q's.
void RemovePredecessor(AVL_Node*& r, AVL_Node* q, bool& shrunk, AVL_Node*& removed) {
  if (r->right) {
    RemovePredecessor(r->right, q, shrunk, removed);
    if (shrunk) BalanceRightShrunk(r, shrunk);
    return;
  }
  // The exchange keeps q in its place with its links and balance, while the node that leaves
  // carries the pair to be destroyed.
  void* k = q->key;
  void* d = q->data;
  q->key = r->key;
  q->data = r->data;
  r->key = k;
  r->data = d;
  removed = r;
  // Overwrites the parent's link, so the node has to be saved in removed first. It has no right
  // child, so its left subtree can take its place.
  r = r->left;
  shrunk = true;
}

// Expects shrunk false and removed null on entry. A key that is not found leaves removed null,
// which is how the caller notices.
void Remove(AVL_Tree* t, AVL_Node*& p, const void* key, bool& shrunk, AVL_Node*& removed) {
  if (!p) return;
  const int c = t->compare(key, p->key);
  if (c < 0) {
    Remove(t, p->left, key, shrunk, removed);
    if (shrunk) BalanceLeftShrunk(p, shrunk);
  } else if (c > 0) {
    Remove(t, p->right, key, shrunk, removed);
    if (shrunk) BalanceRightShrunk(p, shrunk);
  } else {
    // p is a reference to the link that is overwritten next, so the node itself is kept in q.
    AVL_Node* q = p;
    if (!q->right) {
      p = q->left;
      shrunk = true;
      removed = q;
    } else if (!q->left) {
      p = q->right;
      shrunk = true;
      removed = q;
    } else {
      // With two children the largest smaller key takes over: removing 5 from 5 over 3 and 8, with
      // 4 to the right of 3, moves 4 into the root node and unlinks the node that held it. The
      // left side lost the node, hence the left rebalancing.
      RemovePredecessor(q->left, q, shrunk, removed);
      if (shrunk) BalanceLeftShrunk(p, shrunk);
    }
  }
}

// The three tests exclude each other, so a node is visited once, before, between or after its
// subtrees. The visitor must not insert or delete, because the recursion still holds node
// pointers.
void Scan(AVL_Node* p, int order, AVL_ScanFunc visit, int* acc) {
  if (!p) return;
  if (order == AVL_PREORDER) visit(p->key, p->data, acc);
  Scan(p->left, order, visit, acc);
  if (order == AVL_INORDER) visit(p->key, p->data, acc);
  Scan(p->right, order, visit, acc);
  if (order == AVL_POSTORDER) visit(p->key, p->data, acc);
}

void PrintNodes(const AVL_Tree* t, const AVL_Node* p, int depth) {
  if (!p) return;
  PrintNodes(t, p->left, depth + 1);
  // Prints in key order, indented by depth: depth 2 gives 5 blanks.
  std::printf("%*s(l:%d,b:%d) ", 2 * depth + 1, "", depth, p->balance);
  t->print(p->key, p->data);
  std::printf("\n");
  PrintNodes(t, p->right, depth + 1);
}

void DestroyNodes(AVL_Tree* t, AVL_Node* p) {
  if (!p) return;
  // Both subtrees go first, since their links are lost once the node is freed.
  DestroyNodes(t, p->left);
  DestroyNodes(t, p->right);
  t->keyDestroy(p->key);
  t->dataDestroy(p->data);
  MemFreeF2(&p, __FILE__, __LINE__);
}

}  // namespace

extern "C" {

AVL_Tree* AVL_Create_Tree(AVL_CompareFunc compare, AVL_PrintFunc print, AVL_DestroyFunc keyDestroy,
                          AVL_DestroyFunc dataDestroy) {
  if (!compare) {
    ReportError("AVL_Tree_Create", __LINE__, "invalid parameter value");
    return nullptr;
  }
  auto* t = static_cast<AVL_Tree*>(MemAlloc0F2(sizeof(AVL_Tree), __FILE__, __LINE__));
  if (!t) {
    ReportError("AVL_Tree_Create", __LINE__, "no more memory available");
    return nullptr;
  }
  t->compare = compare;
  t->print = print;
  t->keyDestroy = keyDestroy ? keyDestroy : NoDestroy;
  t->dataDestroy = dataDestroy ? dataDestroy : NoDestroy;
  return t;
}

int AVL_Insert_Element(AVL_Tree* tree, void* key, void* data) {
  if (!tree || !key) {
    ReportError("insert_element", __LINE__, "invalid parameter value");
    return -1;
  }
  bool grew = false;
  const int r = Insert(tree, tree->root, key, data, grew);
  if (r < 0) ReportError("insert_element", __LINE__, "no more memory available");
  // A duplicate returns -1 without a message. On any -1 the tree has not stored key or data, so
  // they remain the caller's.
  if (r != 0) return -1;
  ++tree->count;
  return 0;
}

int AVL_Contains_Element(AVL_Tree* tree, const void* key, void** data) {
  // Cleared first, so a miss never leaves an old pointer behind. Stored data may be null as well;
  // the return value tells the two apart.
  if (data) *data = nullptr;
  if (!tree || !key) return 0;
  for (AVL_Node* p = tree->root; p;) {
    const int c = tree->compare(key, p->key);
    if (c == 0) {
      if (data) *data = p->data;
      return 1;
    }
    p = c < 0 ? p->left : p->right;
  }
  return 0;
}

int AVL_Delete_Element(AVL_Tree* tree, const void* key, void** data) {
  if (data) *data = nullptr;
  if (!tree || !key) {
    ReportError("delete_element", __LINE__, "invalid parameter value");
    return -1;
  }
  bool shrunk = false;
  AVL_Node* removed = nullptr;
  Remove(tree, tree->root, key, shrunk, removed);
  if (!removed) {
    ReportError("delete_element", __LINE__, "attempt to delete nonexisting element");
    return -1;
  }
  --tree->count;
  // Data is handed out just when the tree does not destroy it; otherwise the pointer would be dead
  // after the next statement, and *data stays null.
  if (data && tree->dataDestroy == NoDestroy) *data = removed->data;
  tree->dataDestroy(removed->data);
  // The key is destroyed after the search has finished, so the caller may pass the stored key
  // pointer itself; it must not be used afterwards.
  tree->keyDestroy(removed->key);
  MemFreeF2(&removed, __FILE__, __LINE__);
  return 0;
}

int AVL_Tree_Size(const AVL_Tree* tree) { return tree ? tree->count : 0; }

int AVL_Tree_Is_Empty(const AVL_Tree* tree) { return (!tree || tree->count == 0) ? 1 : 0; }

int AVL_Scan_Tree(AVL_Tree** tree, int order, AVL_ScanFunc visit, int* acc) {
  int dummy = 0;
  // A visitor can write through acc even if the caller passed null. The value is zeroed before the
  // checks, so a failed scan leaves 0.
  if (!acc) acc = &dummy;
  *acc = 0;
  if (!tree || !*tree) {
    ReportWarning("scan_tree", __LINE__, "*** attempt to scan a NULL tree");
    return -1;
  }
  if (!visit) {
    ReportError("scan_tree", __LINE__, "*** attempt to scan a tree with a NULL scan-function");
    return -1;
  }
  // An unknown order visits nothing and still returns 0.
  if (order == AVL_INORDER || order == AVL_PREORDER || order == AVL_POSTORDER)
    Scan((*tree)->root, order, visit, acc);
  return 0;
}

void AVL_Print_Tree(const AVL_Tree* tree) {
  if (!tree) {
    ReportWarning("print_tree", __LINE__, "*** attempt to print a NULL tree");
    return;
  }
  if (!tree->print) {
    ReportError("print_tree", __LINE__, "*** attempt to print a tree with a NULL print-function");
    return;
  }
  if (!tree->root) {
    std::printf("*** tree is empty ***\n");
    return;
  }
  std::printf("\n--Begin Tree------------\n");
  PrintNodes(tree, tree->root, 0);
  std::printf("--End Tree------------\n");
}

// Destroys the contents but keeps the handle, which stays usable as an empty tree with its
// callbacks. The result is null in every case and so is no status; AVL_Dispose_Tree frees the
// handle too.
AVL_Tree* AVL_Delete_Tree(AVL_Tree* tree) {
  if (!tree) {
    ReportError("delete_tree", __LINE__, "invalid parameter value");
    return nullptr;
  }
  DestroyNodes(tree, tree->root);
  tree->root = nullptr;
  tree->count = 0;
  return nullptr;
}

int AVL_Dispose_Tree(AVL_Tree** tree) {
  // A missing tree counts as already disposed of and is no error.
  if (!tree || !*tree) return 0;
  AVL_Delete_Tree(*tree);
  MemFreeF2(tree, __FILE__, __LINE__);
  return 0;
}

}  // extern "C"
