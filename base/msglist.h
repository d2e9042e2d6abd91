// Sorted name lists of the message lookup: plain names (StringList), names
// with a value compared without case (LangList), the message files of a
// facility (MsgFileList) and the facilities (FacilityList).  Items and names
// are tracked allocations.  AddItem inserts in ascending order (MSG_W_INLIST
// for a name already there, MSG_E_NOMEM without memory), DelItem removes by
// name (MSG_E_NOTINLIST when absent), GetItem finds by name (null when
// absent).
#ifndef KORVEL_BASE_MSGLIST_H
#define KORVEL_BASE_MSGLIST_H

struct StringList {
  char* name;
  StringList* next;
};

int StringListAddItem(StringList** list, const char* name);
int StringListDelItem(StringList** list, const char* name);
StringList* StringListGetItem(StringList* list, const char* name);
StringList* StringListGetNext(const StringList* item);
int StringListIsLast(const StringList* item);
int StringListIsEmpty(const StringList* list);
const char* StringListGetString(const StringList* item);
// Frees every item and nulls *list; 0.
int StringListFree(StringList** list);

struct LangList {
  char* name;
  long value;
  LangList* next;
};

int LangListAddItem(LangList** list, const char* name, long value);
int LangListDelItem(LangList** list, const char* name);
LangList* LangListGetItem(LangList* list, const char* name);
LangList* LangListGetNextItem(const LangList* item);
int LangListIsLast(const LangList* item);
int LangListFree(LangList** list);

struct AVL_Tree;

// One message file of a facility: the file name (in `name`, the sort key,
// and in `file`), a value, a language list (empty) and the position of the
// default language among the file's language definitions.
struct MsgFileList {
  char* name;
  char* file;
  long value;
  LangList* languages;
  unsigned language_index;
  MsgFileList* next;
};

int MsgFileListAddItem(MsgFileList** list, const char* name);
int MsgFileListDelItem(MsgFileList** list, const char* name);
MsgFileList* MsgFileListGetItem(MsgFileList* list, const char* name);
MsgFileList* MsgFileListGetNextItem(const MsgFileList* item);
int MsgFileListIsLast(const MsgFileList* item);
int MsgFileListFree(MsgFileList** list);

// A facility: name, number, description expression (null when none), its
// message files in file-name order, the index trees of its variables and
// messages, the tree of variables set at run time, and a use count (-1
// while the index trees are not loaded).  Index trees map a name to a
// MsgIndexEntry (base/msgtree.h); run-time variables map a name to a
// MsgRuntimeValue.
struct FacilityList {
  char* name;
  int number;
  char* description;
  MsgFileList* files;
  AVL_Tree* variables;
  AVL_Tree* messages;
  AVL_Tree* runtime;
  long use_count;
  FacilityList* next;
};

// Adds a facility with no files, no trees and a use count of -1.
int FacilityListAddItem(FacilityList** list, const char* name, int number, const char* description);
int FacilityListDelItem(FacilityList** list, const char* name);
// By name, or by number when name is null.
FacilityList* FacilityListGetItem(FacilityList* list, const char* name, int number);
FacilityList* FacilityListGetNextItem(const FacilityList* item);
int FacilityListIsLast(const FacilityList* item);
int FacilityListIsEmpty(const FacilityList* list);
// Frees every item with its files and trees and nulls *list; 0.
int FacilityListFree(FacilityList** list);

// Settings steps of the initialisation, from configuration 1: the default
// language into a 32-character buffer (MSG_E_NOLANG when none is set,
// MSG_E_NOCFG when the configuration cannot be read), and the existing
// message files named by keys "File<digits>" of section "Messages" added to
// a sorted list (MSG_E_NOCFG when there is none).
int MsgSetDefLanguage(char* language);
int MsgSetMsgFiles(StringList** files);
// Adds the facilities of a message file's directory to *list, each with
// this file among its files; *count receives the number of facilities in
// the list.  FILE_E_READ (or FILE_E_OPEN) when the directory cannot be read.
int MsgEnumFacNames(const char* file, FacilityList** list, int* count);
// Stores, for every file of every facility, the position of `language`
// among the file's language definitions (compared without case).  An empty
// language first becomes the first language found.  A file without the
// language gets position 0 and MSG_W_NODEFLANG (-1, the other files are
// still done); a file that cannot be read stops with its code.
int SetDefLangPos(FacilityList* list, char* language);

// The message file names the lookup uses (sorted), and the address of that
// list's head.
StringList* MsgGetMsgFileNameList();
StringList** MsgGetMsgFileNameListPtr();
// The facilities the lookup knows (sorted by name).
FacilityList* MsgGetMsgFacilityList();

#endif  // KORVEL_BASE_MSGLIST_H
