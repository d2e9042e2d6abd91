/*
 * Keeps property sets in a multimap keyed by the name's hash, with a text comparison to tell apart
 * names whose hashes are equal. The free functions pass their work to one container behind
 * g_container, which PM_GlobalPropContainer makes when there is none. A record owns its name and
 * set through raw pointers, so an entry has to go through Release before the map drops it.
 */
#include "miscgeom/propcontainer.h"

#include <cstring>

#include "base/memory.h"

namespace {

const char* const kModule = "propcontainer.cpp";

PM_PropContainer* g_container = nullptr;

bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kPmNameLength) == 0; }

}  // namespace

// The product wraps modulo 2^32. An empty name gives the start value 2166136261, and "a" gives
// 0xE40C292C. The cast keeps characters above 127 from being sign-extended into the upper bits.
std::uint32_t PM_NameHash(const char* name) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < kPmNameLength && name[i] != '\0'; ++i) {
    hash ^= static_cast<unsigned char>(name[i]);
    hash *= 16777619u;
  }
  return hash;
}

PM_PropContainer::~PM_PropContainer() { Clear(); }

PM_PropContainer::Map::const_iterator PM_PropContainer::Lookup(const char* name) const {
  const auto range = records_.equal_range(PM_NameHash(name));
  for (auto it = range.first; it != range.second; ++it)
    if (SameName(it->second.name, name)) return it;
  return records_.end();
}

void PM_PropContainer::Release(Record& record) {
  MemFreeF2(&record.name, kModule, __LINE__);
  PM_PropertyFree(&record.set);
}

int PM_PropContainer::Insert(const char* name, const PM_Property* set) {
  if (name == nullptr || set == nullptr) return PM_ERR_ARGUMENT;
  if (Lookup(name) != records_.end()) return PM_OK;
  // A name of 130 characters is stored as its first 100 plus the terminator; its hash still fits,
  // because PM_NameHash stops there too.
  const std::size_t length = strnlen(name, kPmNameLength);
  Record record{PM_NameHash(name), nullptr, nullptr};
  record.name = static_cast<char*>(MemAllocF2(length + 1, kModule, __LINE__));
  if (record.name == nullptr) return PM_ERR_ARGUMENT;
  std::memcpy(record.name, name, length);
  record.name[length] = '\0';
  const int copied = PM_PropertyCopyContent(&record.set, set);
  if (record.set == nullptr) {
    Release(record);
    return copied;
  }
  // When emplace throws, the map has taken nothing, so both copies are released here. After
  // success the map's entry holds the pointers, and the local record, without a destructor, frees
  // nothing.
  try {
    records_.emplace(record.hash, record);
  } catch (...) {
    Release(record);
    return PM_ERR_MEMORY;
  }
  return copied;
}

int PM_PropContainer::Remove(const char* name) {
  if (name == nullptr) return PM_OK;
  const auto range = records_.equal_range(PM_NameHash(name));
  for (auto it = range.first; it != range.second;) {
    if (SameName(it->second.name, name)) {
      Release(it->second);
      // erase returns the next entry, and range.second stays valid because only the erased
      // position is invalidated.
      it = records_.erase(it);
    } else {
      ++it;
    }
  }
  return PM_OK;
}

PM_Property* PM_PropContainer::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto it = Lookup(name);
  return it == records_.end() ? nullptr : it->second.set;
}

void PM_PropContainer::Clear() {
  for (auto& entry : records_) Release(entry.second);
  records_.clear();
}

PM_PropContainer& PM_GlobalPropContainer() {
  if (g_container == nullptr) g_container = new PM_PropContainer;
  return *g_container;
}

int InsertPropertyRecord(const char* name, const PM_Property* set) {
  return PM_GlobalPropContainer().Insert(name, set);
}

int DeletePropertyRecord(const char* name) { return PM_GlobalPropContainer().Remove(name); }

int FindPropertyRecord(const char* name, PM_Property** set) {
  if (set == nullptr) return PM_ERR_ARGUMENT;
  if (PM_Property* found = PM_GlobalPropContainer().Find(name)) *set = found;
  return PM_OK;
}

int ClearPropertyContainer() {
  PM_GlobalPropContainer().Clear();
  return PM_OK;
}

int ConstructPropertyContainer() { return PM_OK; }

int DestructPropertyContainer() {
  delete g_container;
  // Without the null, the next PM_GlobalPropContainer would return the deleted object.
  g_container = nullptr;
  return PM_OK;
}
