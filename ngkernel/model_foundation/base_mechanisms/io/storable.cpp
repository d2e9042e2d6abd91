#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSModelFoundation {

Storable::Storable(const std::string& name, const std::string& prefix)
    : name_(prefix.empty() ? name : prefix + getNameSeparator() + name) {
  SaveRestoreRegistry::getInstance().registerStorable(this);
}

Storable::Storable(const Storable& other) : name_(other.name_) {
  SaveRestoreRegistry::getInstance().registerStorable(this);
}

Storable::~Storable() {
  try {
    SaveRestoreRegistry::getInstance().deregisterStorable(this);
  } catch (...) {
    // The exception has written its log line; a destructor must not throw.
  }
}

void Storable::setName(const std::string& name, const std::string& prefix) {
  const std::string before = name_;
  SaveRestoreRegistry::getInstance().renameStorable(this, name, prefix);
  if (name_ != before) ++rename_count_;
}

}  // namespace NSModelFoundation
