// The alert map: one process-wide map from integer keys to integer values
// with a flat interface, exported with the program.  The trajectory import
// numbers the marker identifiers of a file header with it (identifier ->
// running index) and looks them up again while it reads the records.
//
// Results: 0 success; FindAMCRecord 2 for an absent key; InsertAMCRecord 3
// when no record could be made.  GUI thread only.
#ifndef KORVEL_APP_TOOLKIT_ALERTMAP_H
#define KORVEL_APP_TOOLKIT_ALERTMAP_H

#include <map>

// The container behind the flat functions: one static instance, made before
// the program's main function and emptied at exit.
class AMC_Container {
 public:
  AMC_Container() = default;
  virtual ~AMC_Container();

  // False when the record could not be made; an existing key keeps its value.
  bool insert(int key, int value);
  // True when present; the value goes through `value` when that is not null.
  bool find(int key, int* value) const;
  void erase(int key);
  void clear();

 private:
  std::map<int, int> records_;
};

extern "C" {

// Does nothing: the container exists for the whole run.  0.
int ConstructAlertMapContainer();
// Inserts (key, value) unless the key is present, whose value then stays.
// 0, or 3 when the insertion made no record.
int InsertAMCRecord(int key, int value);
// 2 for an absent key; else 0, the value stored through `value` unless null.
int FindAMCRecord(int key, int* value);
// Removes the key's record when present.  Always 0.
int DeleteAMCRecord(int key);
// Remove every record (one operation under two names); the container stays
// usable.  0.
int ClearAlertMapContainer();
int DestructAlertMapContainer();

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_ALERTMAP_H
