// Index trees of the message lookup: the names of a facility's messages and
// variables, read from the index blocks of its message files, with the
// file and language table each name comes from; loading them on demand and
// releasing the least-recently-used facility's trees when memory runs out.
#ifndef KORVEL_BASE_MSGTREE_H
#define KORVEL_BASE_MSGTREE_H

#include <cstdint>
#include <cstdio>

#include "base/msglist.h"

// Data of an index tree entry (the key is the name, 32 significant
// characters, compared with case).
struct MsgIndexEntry {
  MsgFileList* file;    // the message file the name was read from
  std::uint32_t table;  // offset of its language table in that file
  std::uint32_t left;   // child offsets as stored in the file
  std::uint32_t right;
};

// Data of a run-time variable: the value and its length.
struct MsgRuntimeValue {
  int size;
  char* value;
};

// Empty trees with tracked keys and data; null without memory.
AVL_Tree* MsgCreateIndexTree();
AVL_Tree* MsgCreateRuntimeTree();

// Read the message (variable) index block at `offset` of an open message
// file into `tree`, each name with `file` and its language table.  A name
// already in the tree is taken over by this file (MSG_W_DUPMSG /
// MSG_W_DUPVAR, -1, the rest is still read).  MSG_E_NOMEM without memory,
// FILE_E_READ when the block is damaged.
int ReadMsgTree(std::FILE* file, std::uint32_t offset, MsgFileList* msg_file, AVL_Tree* tree);
int ReadVarTree(std::FILE* file, std::uint32_t offset, MsgFileList* msg_file, AVL_Tree* tree);

// Loads the index trees of a facility from all its files in order (the
// later file takes over a name) and sets its use count to 0.  Without
// memory both trees are emptied and the code is MSG_E_NOMEM; the use count
// then stays -1.
int ReadFacilityTrees(FacilityList* facility);

// Empties a tree (the tree itself stays); 0.
int FreeTree(AVL_Tree* tree);

// The facility with loaded index trees and the smallest use count (the
// first of equals); null when none is loaded.
FacilityList* FindLRUFacility(FacilityList* list);

// Loads a facility's index trees; when memory runs out, the trees of the
// least-recently-used loaded facility are released and loading is tried
// again.  MSG_E_NOMEM when nothing is left to release.
int MsgLoadFacility(FacilityList* list, FacilityList* facility);

// Initialises, finds facility `number` (MSG_E_NOFAC), counts the use and
// loads its index.  A facility whose index cannot be loaded for lack of
// memory is still returned, with a use count of -1: its names are then
// searched in the files directly.
int MsgFindFacility(int number, FacilityList** facility);

// Opens the file that holds the record of message (variable) `name` of a
// facility and positions at the record for the file's default language:
// through the index trees when loaded, else by searching the index blocks
// of the facility's files in order (the first file holding the name).
// MSG_E_NOMSG / MSG_E_NOLANGMSG (MSG_E_NOVAR for variables) when absent.
// The caller closes *file.
int MsgOpenRecord(FacilityList* facility, const char* name, int variable, std::FILE** file);

// Copies a result into the caller's buffer of capacity *size; *size
// receives its length.  MSG_W_TRUNCATED (-1) when cut to size - 1.
int MsgCopyResult(const char* value, char* buffer, int* size);

// Closes a message file and keeps the result code of the caller's failure.
void MsgCloseKeepingResult(std::FILE* file);

// Sets the initialised flag of the lookup (MsgInit and MsgEnd), and the
// address of the head of the facility list.
void MsgSetMsgInitialised(int initialised);
FacilityList** MsgGetMsgFacilityListPtr();

// For tests: at most `entries` index entries may be held at once (all
// facilities together); the allocation of one more fails as when memory
// runs out.  -1 (the start) for no limit.
void MsgSetIndexAllocLimit(long entries);

#endif  // KORVEL_BASE_MSGTREE_H
