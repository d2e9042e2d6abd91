// The environment objects of the process by their unique names, and the
// environment file that holds all of them.
//
// The manager owns every object registered with it until the process ends:
// removing, clearing and reloading drop registry entries, not objects, so
// that a pointer obtained earlier stays valid.
#ifndef KORVEL_MISC_AUTONOM_ENVOBJECTMANAGER_H
#define KORVEL_MISC_AUTONOM_ENVOBJECTMANAGER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/EnvObject.h"

enum EnvObjMgrError {
  EOM_OK = 0,
  EOM_NULL_OBJECT = 1,
  EOM_EMPTY_NAME = 2,
  EOM_NAME_EXISTS = 3,
  EOM_FILE_NOT_OPENED = 4,
  EOM_BAD_HEADER = 5,
  EOM_OBJECT_NOT_SAVED = 7,
  EOM_OBJECT_NOT_LOADED = 8,
  EOM_UNKNOWN_KIND = 9
};

class CEnvObjectManager {
 public:
  using Map = std::map<std::string, CEnvObject*>;

  // The process's manager, made on the first call.
  static CEnvObjectManager* getInstance();

  // A manager of its own (the process uses getInstance; tests and tools may
  // keep one apart).
  CEnvObjectManager() = default;
  CEnvObjectManager(const CEnvObjectManager&) = delete;
  CEnvObjectManager& operator=(const CEnvObjectManager&) = delete;

  // As CreateEnvObject.
  CEnvObject* createEnvObject(const std::string& name, int type) const;
  // 1 for null, 2 for an empty name, 3 for a name taken (the caller keeps
  // the object), else entered under its name and taken over: 0.
  EnvObjMgrError registerEnvObject(CEnvObject* object);
  // Removes the entry (the object stays alive); a null or empty name does
  // nothing.
  void deregisterEnvObject(const std::string& name);
  void deregisterEnvObject(const char* name);
  CEnvObject* getEnvObject(const std::string& name) const;
  CEnvObject* getEnvObject(const char* name) const;
  CEnvObject* getEnvObject(int) const { return nullptr; }
  bool envObjectExists(const std::string& name) const;
  size_t getNumEnvObjects() const { return map_.size(); }
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }
  // Appends every object in name order; nothing for a null vector.
  void getEnvObjectVec(std::vector<CEnvObject*>* objects) const;
  void clear() { map_.clear(); }

  // The kind-name table: "unknown" for a kind outside it; 0 for a name not
  // in it (case-sensitive).
  static std::string mapType(int type);
  static EEnvObjectType mapType(const std::string& name);

  // Writes the environment file beside the path and renames it into place,
  // so that a failed save leaves the previous file: 4 when it cannot be
  // written, 7 when an object cannot be saved (a name that would not read
  // back, a kind without a class, or an object whose lines its kind does
  // not read back), else 0.
  EnvObjMgrError save(const std::string& path) const;
  // Replaces the registry's entries by the file's objects once the whole
  // file has read: 4 when the file cannot be opened, 5 for an empty file or
  // another header, 9 at an entry of a kind that makes no object, 8 at the
  // first value that does not parse; on any failure the registry keeps what
  // it held.  A second entry of a name is dropped.  The file's count bounds
  // the entries read; an end of file before it is no error.
  EnvObjMgrError load(const std::string& path);

 private:
  Map map_;
  // Every object ever registered, in registration order.
  std::vector<std::unique_ptr<CEnvObject>> owned_;
};

#endif  // KORVEL_MISC_AUTONOM_ENVOBJECTMANAGER_H
