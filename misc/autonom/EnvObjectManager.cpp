#include "misc/autonom/EnvObjectManager.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char* const kKindNames[] = {"unknown", "floor", "ladder", "seat", "stairs", "step", "button"};
const char* const kHeader = "TopoEntries Version 1 Revision 0";

// The object's lines as its save writes them, when they load back: the
// kind's class reads them and writes them again alike.  False for a save
// that fails, a kind without a class, or an object whose lines its kind
// does not read (a plain object of a seat kind writes no seat lines).
bool LinesThatReadBack(const CEnvObject& object, std::string* lines) {
  std::ostringstream out;
  if (!object.save(out)) return false;
  const std::unique_ptr<CEnvObject> probe(CreateEnvObject(object.getName(), object.getType()));
  if (!probe) return false;
  std::istringstream in(out.str());
  std::ostringstream again;
  if (!probe->load(in) || !(in >> std::ws).eof() || !probe->save(again)) return false;
  if (again.str() != out.str()) return false;
  *lines = out.str();
  return true;
}

}  // namespace

CEnvObjectManager* CEnvObjectManager::getInstance() {
  static CEnvObjectManager instance;
  return &instance;
}

CEnvObject* CEnvObjectManager::createEnvObject(const std::string& name, int type) const {
  return CreateEnvObject(name, type);
}

EnvObjMgrError CEnvObjectManager::registerEnvObject(CEnvObject* object) {
  if (object == nullptr) return EOM_NULL_OBJECT;
  if (object->getName().empty()) return EOM_EMPTY_NAME;
  if (map_.count(object->getName()) != 0) return EOM_NAME_EXISTS;
  // An object registered before (and removed since) is owned already.
  if (object->registeredWith() != this) {
    owned_.emplace_back(object);
    object->setManager(this);
  }
  map_.emplace(object->getName(), object);
  return EOM_OK;
}

void CEnvObjectManager::deregisterEnvObject(const std::string& name) {
  if (!name.empty()) map_.erase(name);
}

void CEnvObjectManager::deregisterEnvObject(const char* name) {
  if (name != nullptr) deregisterEnvObject(std::string(name));
}

CEnvObject* CEnvObjectManager::getEnvObject(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto it = map_.find(name);
  return it != map_.end() ? it->second : nullptr;
}

CEnvObject* CEnvObjectManager::getEnvObject(const char* name) const {
  return name != nullptr ? getEnvObject(std::string(name)) : nullptr;
}

bool CEnvObjectManager::envObjectExists(const std::string& name) const {
  return getEnvObject(name) != nullptr;
}

void CEnvObjectManager::getEnvObjectVec(std::vector<CEnvObject*>* objects) const {
  if (objects == nullptr) return;
  for (const auto& entry : map_) objects->push_back(entry.second);
}

std::string CEnvObjectManager::mapType(int type) {
  return type >= 0 && type <= EOT_BUTTON ? kKindNames[type] : kKindNames[0];
}

EEnvObjectType CEnvObjectManager::mapType(const std::string& name) {
  for (int i = 0; i <= EOT_BUTTON; ++i)
    if (name == kKindNames[i]) return static_cast<EEnvObjectType>(i);
  return EOT_UNKNOWN;
}

EnvObjMgrError CEnvObjectManager::save(const std::string& path) const {
  const std::string part = path + ".part";
  EnvObjMgrError result = EOM_OK;
  {
    std::ofstream out(part, std::ios::out | std::ios::trunc);
    if (!out) return EOM_FILE_NOT_OPENED;
    out << kHeader << '\n' << "NumberOfEntries " << map_.size() << '\n';
    for (const auto& entry : map_) {
      const CEnvObject* o = entry.second;
      std::string lines;
      if (!CEnvObject::isWritableName(o->getName()) || !LinesThatReadBack(*o, &lines)) {
        result = EOM_OBJECT_NOT_SAVED;
        break;
      }
      out << "Entry " << o->getName() << ' ' << mapType(o->getType()) << '\n' << lines;
    }
    out.close();
    if (result == EOM_OK && !out) result = EOM_FILE_NOT_OPENED;
  }
  if (result == EOM_OK && std::rename(part.c_str(), path.c_str()) != 0)
    result = EOM_FILE_NOT_OPENED;
  if (result != EOM_OK) std::remove(part.c_str());
  return result;
}

EnvObjMgrError CEnvObjectManager::load(const std::string& path) {
  // The file is read whole into objects of its own first: a file that
  // cannot be opened or read leaves the registry as it was.
  std::ifstream in(path);
  if (!in) return EOM_FILE_NOT_OPENED;
  const char* const expected[] = {"TopoEntries", "Version", "1", "Revision", "0"};
  for (const char* word : expected) {
    std::string read;
    if (!(in >> read) || read != word) return EOM_BAD_HEADER;
  }
  std::string keyword;
  unsigned long long count = 0;
  if (!(in >> keyword >> count)) return EOM_OBJECT_NOT_LOADED;
  std::vector<std::unique_ptr<CEnvObject>> read;
  Map names;
  for (unsigned long long n = 0; n < count; ++n) {
    std::string entry, name, kind;
    if (!(in >> entry)) break;  // the end of the file
    if (!(in >> name >> kind)) return EOM_OBJECT_NOT_LOADED;
    std::unique_ptr<CEnvObject> object(createEnvObject(name, mapType(kind)));
    if (!object) return EOM_UNKNOWN_KIND;
    if (!object->load(in)) return EOM_OBJECT_NOT_LOADED;
    // A repeated name is dropped, as registering it would.
    if (names.emplace(name, object.get()).second) read.push_back(std::move(object));
  }
  clear();
  for (std::unique_ptr<CEnvObject>& object : read)
    if (registerEnvObject(object.get()) == EOM_OK) object.release();
  return EOM_OK;
}
