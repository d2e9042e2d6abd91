// The catalogue of one kind of kernel definition (measuring postures,
// posture limits, pre-adjustment postures, posture models, external
// objects, seat definitions) that the installation keeps as one model file
// per definition in one directory.
//
// The names come from a list file in the directory (words separated by
// white space; a repeated word gives one entry).  A definition is read from
// its file (name + suffix in the same directory, or the file given with
// addDefinition) when it is first asked for; afterwards the list keeps it and
// hands out the same object.  Definitions can also be added at run time.
// The list owns its objects and deletes them when it goes.
//
// For definition classes that are change senders, the list listens for
// their destruction: a definition deleted by someone else is forgotten and
// read again on the next get.
//
// A definition whose reading asks the list for itself again (directly or
// through a cycle of definitions) gets null from that inner get instead of
// reading its file once more, which would never end.
//
// Errors are ModelBaseException (source "MasterList"): 54 the list file
// cannot be found or opened (the path as information), 55 a definition file
// holds an object of another class (the name), 60 a name already holds
// another object.  Errors of the model file pass unchanged and leave the
// entry unloaded.  Log lines go to "FileAccess" and "FailedFileAccess".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MASTER_LIST_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MASTER_LIST_H

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

namespace NSModelFoundation {

template <class T>
class MasterList : public ChangeListener {
  using Object = std::remove_const_t<T>;

 public:
  // Selects the registration variant: definitions that are change senders
  // (true) are listened to for their destruction.
  template <bool B>
  struct IsChangeSender {};
  static constexpr bool kIsChangeSender = std::is_base_of_v<ChangeSender, Object>;

  struct ObjStruct {
    T* object = nullptr;                   // null while not read
    const ChangeSender* sender = nullptr;  // set for registered change senders
    std::string fileName;                  // empty: the default file
    bool loading = false;                  // its file is being read now
  };

  // Reads the list file `list_file` in the directory of `path_key`.
  MasterList(const std::string& path_key, const std::string& list_file, const std::string& suffix)
      : path_key_(path_key), suffix_(suffix) {
    readListFile(list_file);
  }
  MasterList(const MasterList&) = delete;
  MasterList& operator=(const MasterList&) = delete;
  // Deletes every loaded definition, in name order.
  ~MasterList() override {
    while (!entries_.empty()) {
      auto first = entries_.begin();
      ObjStruct entry = first->second;
      entries_.erase(first);
      if (entry.sender) unlisten(entry.sender);
      delete entry.object;
    }
  }

  // The definition of that name, read on first use; null for a name that is
  // not in the list (no file is touched then).
  T* get(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    if (it->second.object) return it->second.object;
    if (it->second.loading) return nullptr;
    const std::string file =
        it->second.fileName.empty() ? definitionFile(name) : it->second.fileName;
    std::unique_ptr<Storable> read;
    {
      LoadingMark mark(*this, name);
      ModelFile model(file);
      read.reset(model.create(nullptr));
    }
    T* object = dynamic_cast<T*>(read.get());
    if (!object) throw ModelBaseException("MasterList", __LINE__, 55, name);
    // Reading may have changed the list: a definition registered under the
    // same name meanwhile keeps its place.
    auto now = entries_.find(name);
    if (now != entries_.end() && now->second.object) return now->second.object;
    read.release();
    doRegister(name, object, IsChangeSender<kIsChangeSender>());
    return object;
  }

  // Puts `object` into the list under `name`; the list takes it over.  The
  // same object again changes nothing; another object under a name that
  // holds one is refused (error 60; the caller keeps it).
  void add(const std::string& name, T* object) {
    auto it = entries_.find(name);
    if (it != entries_.end() && it->second.object) {
      if (it->second.object == object) return;
      throw ModelBaseException("MasterList", __LINE__, 60, "");
    }
    doRegister(name, object, IsChangeSender<kIsChangeSender>());
  }
  void registerObject(const std::string& name, T* object) { add(name, object); }

  // A new entry read from `file_name` on first use; a known name stays as
  // it is.
  void addDefinition(const std::string& name, const std::string& file_name) {
    if (entries_.count(name)) return;
    entries_[name].fileName = file_name;
  }

  // Takes the entry out of the list and stops listening to its object;
  // returns the object (null when it was not loaded or the name is
  // unknown), which the caller owns from now on.
  T* remove(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    ObjStruct entry = it->second;
    entries_.erase(it);
    if (entry.sender) unlisten(entry.sender);
    return entry.object;
  }

  // When the entry of the name holds `object`, it forgets it (the name
  // stays and is read again on the next get) and stops listening to it;
  // an entry holding another object is left alone.  For objects that are
  // being destroyed.
  void forget(const std::string& name, const T* object) {
    auto it = entries_.find(name);
    if (it == entries_.end() || !object || it->second.object != object) return;
    if (it->second.sender) unlisten(it->second.sender);
    it->second.object = nullptr;
    it->second.sender = nullptr;
  }

  bool contains(const std::string& name) const { return entries_.count(name) != 0; }
  // The known names in ascending byte order.
  std::vector<std::string> getNames() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
  }
  const std::map<std::string, ObjStruct>& getEntries() const { return entries_; }

  // A definition destroyed elsewhere: its entry stays, unloaded.
  void receiveMsg(const ChangeSender& sender, const Change&) override {
    for (auto& entry : entries_) {
      if (entry.second.sender == &sender) {
        entry.second.object = nullptr;
        entry.second.sender = nullptr;
        return;
      }
    }
  }

  void doRegister(const std::string& name, T* object, IsChangeSender<false>) {
    ObjStruct& entry = entries_[name];
    entry.object = object;
    entry.sender = nullptr;
    entry.fileName.clear();
  }
  void doRegister(const std::string& name, T* object, IsChangeSender<true>) {
    ObjStruct& entry = entries_[name];
    entry.object = object;
    entry.fileName.clear();
    auto* sender = static_cast<ChangeSender*>(const_cast<Object*>(object));
    entry.sender = sender;
    if (sender) sender->addListener(this, ChangeSender::kObjectDestroyed);
  }
  void doUnregister(T*, IsChangeSender<false>) {}
  void doUnregister(T* object, IsChangeSender<true>) {
    if (object) static_cast<ChangeSender*>(const_cast<Object*>(object))->removeListener(this);
  }

 private:
  // Marks an entry as being read for the lifetime of the mark; the entry is
  // looked up again at the end, as reading may add or remove entries.
  class LoadingMark {
   public:
    LoadingMark(MasterList& list, const std::string& name) : list_(list), name_(name) {
      list_.entries_[name_].loading = true;
    }
    ~LoadingMark() {
      auto it = list_.entries_.find(name_);
      if (it != list_.entries_.end()) it->second.loading = false;
    }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

   private:
    MasterList& list_;
    const std::string& name_;
  };

  // A log line that never ends the process, also without an installation
  // (the list may be built before one is set up).
  static void logSafely(const std::string& level, const std::string& text) {
    if (Log* log = Log::tryInstance()) {
      if (log->isEnabled(log->getLogLevelId(level))) log->getStream() << text << std::endl;
    }
  }

  void unlisten(const ChangeSender* sender) {
    const_cast<ChangeSender*>(sender)->removeListener(this);
  }

  std::string definitionFile(const std::string& name) const {
    std::string path;
    if (!PathMap::findFile(path_key_, name + suffix_, &path)) {
      throw ModelBaseException("MasterList", __LINE__, 54, path_key_ + "/" + name + suffix_);
    }
    return path;
  }

  void readListFile(const std::string& list_file) {
    std::string path;
    const bool known = PathMap::findFile(path_key_, list_file, &path);
    logSafely("FileAccess", "Opening file " + list_file + " for reading");
    std::ifstream in;
    if (known) in.open(path);
    if (!known || !in) {
      logSafely("FileAccess", "File " + list_file + " not found");
      logSafely("FailedFileAccess", "File " + list_file + " not found");
      throw ModelBaseException("MasterList", __LINE__, 54,
                               known ? path : path_key_ + "/" + list_file);
    }
    std::string word;
    while (in >> word) entries_.emplace(word, ObjStruct());
  }

  std::map<std::string, ObjStruct> entries_;
  std::string path_key_;
  std::string suffix_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MASTER_LIST_H
