// AVL trees of opaque keys and data, ordered by a caller-supplied comparison.
// The functions set no result code; failures are reported on standard output
// as "***ERR: (function, line) text ***" or "---WARN: (function, line) text ---".
#ifndef KORVEL_BASE_AVL_TREE_H
#define KORVEL_BASE_AVL_TREE_H

extern "C" {

// Returns < 0 when key sorts before nodeKey, 0 when equal, > 0 when after.
typedef int (*AVL_CompareFunc)(const void* key, const void* nodeKey);
// Prints one node's key and data (AVL_Print_Tree adds indentation and a line feed).
typedef void (*AVL_PrintFunc)(const void* key, const void* data);
// Releases a key or a data item.
typedef void (*AVL_DestroyFunc)(void* item);
// Visitor of AVL_Scan_Tree; acc is the caller's accumulator.
typedef void (*AVL_ScanFunc)(void* key, void* data, int* acc);

struct AVL_Tree;

// Scan orders.
enum { AVL_INORDER = 0, AVL_PREORDER = 1, AVL_POSTORDER = 2 };

// New empty tree; null (with a report) when compare is null or without memory.
// Absent destroy functions do nothing.
AVL_Tree* AVL_Create_Tree(AVL_CompareFunc compare, AVL_PrintFunc print, AVL_DestroyFunc keyDestroy,
                          AVL_DestroyFunc dataDestroy);
// 0 when inserted; -1 when the key is present (tree unchanged, no report),
// tree or key null, or without memory.
int AVL_Insert_Element(AVL_Tree* tree, void* key, void* data);
// 1 and *data = the node's data, or 0 and *data = null.  data may be null.
int AVL_Contains_Element(AVL_Tree* tree, const void* key, void** data);
// 0 when deleted, -1 when absent or tree/key null.  *data (data may be null)
// receives the element's data when the tree has no data destroy function,
// else null; then the destroy functions are applied.
int AVL_Delete_Element(AVL_Tree* tree, const void* key, void** data);
// Number of elements (0 for a null tree).
int AVL_Tree_Size(const AVL_Tree* tree);
// 1 when the tree is null or empty, else 0.
int AVL_Tree_Is_Empty(const AVL_Tree* tree);
// Sets *acc to 0 and calls visit(key, data, acc) for every node in the given
// order (0 in order, 1 pre-order, 2 post-order; others visit nothing).
// The return value carries no meaning.
int AVL_Scan_Tree(AVL_Tree** tree, int order, AVL_ScanFunc visit, int* acc);
// Prints the tree in key order with depth and balance factor of each node.
void AVL_Print_Tree(const AVL_Tree* tree);
// Destroys every node (destroy functions applied); the tree stays, empty.
// Returns null.
AVL_Tree* AVL_Delete_Tree(AVL_Tree* tree);
// AVL_Delete_Tree, then frees the tree and nulls *tree; returns 0.
int AVL_Dispose_Tree(AVL_Tree** tree);

}  // extern "C"

#endif  // KORVEL_BASE_AVL_TREE_H
