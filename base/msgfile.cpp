// Process-wide state of the message lookup and its accessors.
#include "base/msgfile.h"

#include "base/msglist.h"
#include "base/msgtree.h"

namespace {

struct State {
  int initialised = 0;
  char language[32] = "";
  StringList* file_names = nullptr;  // sorted, each name once
  FacilityList* facilities = nullptr;
  BsxResult saved = BSX_NORMAL;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void MsgSaveBSXresult() { S().saved = GetBSXresult(); }
void MsgRestoreBSXresult() { SetBSXresult(S().saved); }
int MsgGetMsgInitialised() { return S().initialised; }
void MsgSetMsgInitialised(int initialised) { S().initialised = initialised ? 1 : 0; }
char* MsgGetMsgDefaultLanguage() { return S().language; }
StringList* MsgGetMsgFileNameList() { return S().file_names; }
StringList** MsgGetMsgFileNameListPtr() { return &S().file_names; }
FacilityList* MsgGetMsgFacilityList() { return S().facilities; }
FacilityList** MsgGetMsgFacilityListPtr() { return &S().facilities; }
