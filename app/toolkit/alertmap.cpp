#include "app/toolkit/alertmap.h"

#include <new>

AMC_Container::~AMC_Container() { records_.clear(); }

bool AMC_Container::insert(int key, int value) {
  try {
    records_.emplace(key, value);  // an existing key keeps its value
  } catch (const std::bad_alloc&) {
    return false;
  }
  return records_.count(key) == 1;
}

bool AMC_Container::find(int key, int* value) const {
  const auto it = records_.find(key);
  if (it == records_.end()) return false;
  if (value) *value = it->second;
  return true;
}

void AMC_Container::erase(int key) { records_.erase(key); }

void AMC_Container::clear() { records_.clear(); }

namespace {

AMC_Container g_alertMap;

}  // namespace

extern "C" {

int ConstructAlertMapContainer() { return 0; }

int InsertAMCRecord(int key, int value) { return g_alertMap.insert(key, value) ? 0 : 3; }

int FindAMCRecord(int key, int* value) { return g_alertMap.find(key, value) ? 0 : 2; }

int DeleteAMCRecord(int key) {
  g_alertMap.erase(key);
  return 0;
}

int ClearAlertMapContainer() {
  g_alertMap.clear();
  return 0;
}

int DestructAlertMapContainer() { return ClearAlertMapContainer(); }

}  // extern "C"
