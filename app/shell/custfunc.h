// Customer functions: functions without arguments from the user's own
// shared libraries, hung into W_KV_Main.ME_Toolkit.M_Programming.  The window
// W_KV_CustomerFunctions lists them (menu text, function name, library);
// sets of them are saved to and loaded from a small text file, and the
// user's default set "%USERPROFILE%/korvel_custfunc_nt" is loaded at
// start-up.  A library used by several rows is loaded once.  Messages are
// shown in W_KV_CustomerFunctions.  GUI thread only.
//
// Customer functions (main window: Tools, "Customer functions..."; their
// entries in Tools, "Programming"): the table, libraries loaded once per path,
// the function-set files and the default set at start-up.
#ifndef KORVEL_APP_SHELL_CUSTFUNC_H
#define KORVEL_APP_SHELL_CUSTFUNC_H

#include <string>
#include <vector>

#include "platform/dialog/dm.h"

extern "C" {

// Loads the default set when it is readable.  0.
int KV_CustFuncInit(void);
// Adds the function of the window's three edit texts: 0, 189 no menu text,
// 187 no function name, 188 no library, 185 the library does not load, 186
// no such function.
int KV_AddCustomerFunc(void);
// Removes the selected rows (their libraries unloaded when no row keeps
// them).  0.
int KV_RemoveCustomerFunc(void);
// The menu item's callback: calls its function.  1.
int KV_InvokeCustomerFunction(DM_ID item);
int KV_SelectDynamicLibrary(void);
int KV_CustFuncSaveFunctionSet(void);
int KV_CustFuncSaveDefaultFctSet(void);
int KV_CustFuncLoadFunctionSet(void);
// The same on paths chosen already.  Load: 0, or 1 after error 13.  Save:
// 0, or 24.
int KV_CustFuncLoadFile(const char* path);
int KV_CustFuncSaveFile(const char* path);

// The number of rows and of libraries loaded (tests).
int KV_CustFuncCount(void);
int KV_CustFuncLibraryCount(void);
// Removes every row (tests).
void KV_CustFuncReset(void);

}  // extern "C"

struct tCustFuncEntry {
  std::string menuText, function, library;
};
// Reads the text of a customer functions file: 0 with its complete entries,
// 61 for an empty text, 243 for another first line.
int KV_CustFuncParse(const std::string& text, std::vector<tCustFuncEntry>* entries);

#endif  // KORVEL_APP_SHELL_CUSTFUNC_H
