// Checks of a chosen file name before a dialog reads or writes the file or a
// data set: the user is told what is wrong over the dialog's window, and the
// caller only stops its action.
//
// Messages (numbered messages of app/core/kvmessage.h, shown on `window`):
//   14   the name is empty
//   704  a file to be read does not exist (221 for a data set), with the name
//   322  a file cannot be accessed as asked (359 with the name for a data set)
//   question 2 (Yes/No, with the name) before an existing file is
//        overwritten: Yes accepts, any other answer refuses
// A file to be written anew needs a writable directory to go into; a
// directory is never accepted as a file.  GUI thread only.
//
// The checks of a chosen file or data-set name before it is read or written
// (`BaseFile::checkFileName`, `KV_FileIsNotReadable` …): empty, missing,
// inaccessible names and folders are refused with their message, an existing
// file is overwritten only after the question; a new file needs a folder it
// can be made in.
#ifndef KORVEL_APP_TOOLKIT_BASEFILE_H
#define KORVEL_APP_TOOLKIT_BASEFILE_H

#include <string>

class BaseFile {
 public:
  BaseFile() = delete;

  // What is checked: it selects the message numbers only.
  enum FileMode { PlainFile = 0, DataSet = 1 };
  // The access asked of the file.
  enum FilePermission { ReadWrite = 0, Read = 1, New = 2 };

  // True when the name is refused (its message has then been shown).
  static bool checkFileName(const std::string& window, const std::string& name, bool write,
                            FileMode mode);
  // True when no file of that name exists (and none may be found there).
  static bool fileIsNew(const std::string& name);

 private:
  static bool fileExists(const std::string& name);
  // The access the permission asks; false for any other permission.
  static bool filePermissions(const std::string& name, FilePermission permission);
};

extern "C" {

// 1 when the name is refused for reading (a file, a data set) or writing,
// with its message shown on the window; else 0.  A null name is an empty one.
int KV_FileIsNotReadable(const char* window, const char* name);
int KV_FileIsNotWriteable(const char* window, const char* name);
int KV_DataSetIsNotReadable(const char* window, const char* name);
int KV_DataSetIsNotWriteable(const char* window, const char* name);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_BASEFILE_H
