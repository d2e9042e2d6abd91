// Sorted name lists of the message lookup: plain names (StringList) and
// names with a value compared without case (LangList).  Items and names are
// tracked allocations.  AddItem inserts in ascending order (MSG_W_INLIST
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

// Settings steps of the initialisation, from configuration 1: the default
// language into a 32-character buffer (MSG_E_NOLANG when none is set,
// MSG_E_NOCFG when the configuration cannot be read), and the existing
// message files named by keys "File<digits>" of section "Messages" added to
// a sorted list (MSG_E_NOCFG when there is none).
int MsgSetDefLanguage(char* language);
int MsgSetMsgFiles(StringList** files);

// The message file names the lookup uses (sorted), and the address of that
// list's head.
StringList* MsgGetMsgFileNameList();
StringList** MsgGetMsgFileNameListPtr();

#endif  // KORVEL_BASE_MSGLIST_H
