/*
 * Reads, sets and deletes environment variables, keeping a record of each string handed to putenv
 * so that its memory can be freed later. Reads go through Get, which checks the arguments, looks
 * the value up and copies it out. Setting and deleting follow one order: the environment is
 * changed first and the string it used before is freed afterwards, since environ would otherwise
 * point to freed memory.
 */
#include "base/env.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"

namespace {

// A NAME=value string handed to putenv, which keeps the pointer.
struct Record {
  char* text;
  std::size_t name_length;
};
std::vector<Record>* g_records =
    new std::vector<Record>;  // never destroyed: environ points into it

bool ValidName(const char* name) { return name && *name && !std::strchr(name, '='); }

// The stored length is compared first, so PATH does not match a record holding PATHEXT=x, whose
// name_length is 7.
std::vector<Record>::iterator FindRecord(const char* name) {
  const std::size_t n = std::strlen(name);
  for (auto it = g_records->begin(); it != g_records->end(); ++it) {
    if (it->name_length == n && std::strncmp(it->text, name, n) == 0) return it;
  }
  return g_records->end();
}

// The value of name, with the fallbacks for variables this platform lacks.
const char* Lookup(const char* name, bool fallbacks) {
  const char* v = std::getenv(name);
  // A variable set to an empty value is returned as it is; the fallbacks apply only to unset
  // names.
  if (v || !fallbacks) return v;
  if (std::strcmp(name, "TEMP") == 0) {
    const char* tmpdir = std::getenv("TMPDIR");
    return (tmpdir && *tmpdir) ? tmpdir : "/tmp";
  }
  if (std::strcmp(name, "USERPROFILE") == 0 || std::strcmp(name, "HOMEPATH") == 0) {
    return std::getenv("HOME");
  }
  if (std::strcmp(name, "HOMEDRIVE") == 0) return std::getenv("HOME") ? "" : nullptr;
  return nullptr;
}

int Get(const char* name, char* buffer, std::size_t size, bool empty_first, bool fallbacks) {
  if (!ValidName(name) || !buffer || size == 0 || size > kStrMaxSize) {
    return BsxReturn(ENV_E_PARAM);
  }
  if (empty_first) buffer[0] = '\0';
  const char* value = Lookup(name, fallbacks);
  if (!value) return BsxReturn(ENV_E_NOTFOUND);
  if (StrCopy(buffer, size, value) != 0) return BsxReturn(ENV_W_TRUNCATED);
  return BsxReturn(BSX_NORMAL);
}

}  // namespace

int EnvGet(const char* name, char* buffer, std::size_t size) {
  return Get(name, buffer, size, true, true);
}

int EnvSet(const char* name, const char* value) {
  if (!ValidName(name)) return BsxReturn(ENV_E_PARAM);
  if (!value) value = "";
  const std::size_t n = std::strlen(name);
  // The 2 covers "=" and the terminator: name A with value xy takes 1 + 2 + 2 = 5 bytes.
  const std::size_t length = n + std::strlen(value) + 2;
  auto* text = static_cast<char*>(MemAllocF2(length, __FILE__, __LINE__));
  if (!text) return BsxReturn(ENV_E_NOMEM);
  std::memcpy(text, name, n);
  text[n] = '=';
  std::strcpy(text + n + 1, value);
  try {
    // Making room before putenv means the push_back at the end cannot fail once the environment
    // holds the string. It must also precede FindRecord, because a reallocation would invalidate
    // the iterator.
    g_records->reserve(g_records->size() + 1);
  } catch (...) {
    MemFreeF2(&text, __FILE__, __LINE__);
    return BsxReturn(ENV_E_NOMEM);
  }
  auto old = FindRecord(name);
  if (putenv(text) != 0) {
    MemFreeF2(&text, __FILE__, __LINE__);
    return BsxReturn(ENV_E_NOMEM);
  }
  // The environment no longer refers to the older string of this name.
  if (old != g_records->end()) {
    char* previous = old->text;
    g_records->erase(old);
    MemFreeF2(&previous, __FILE__, __LINE__);
  }
  g_records->push_back(Record{text, n});
  return BsxReturn(BSX_NORMAL);
}

int EnvSetExt(const char* name, const char* value) { return EnvSet(name, value); }

int EnvDelete(const char* name) {
  if (!ValidName(name)) return BsxReturn(ENV_E_PARAM);
  auto record = FindRecord(name);
  // A record whose variable was removed by other means still passes, so its string is freed below.
  if (record == g_records->end() && !std::getenv(name)) return BsxReturn(ENV_E_NOTFOUND);
  if (unsetenv(name) != 0) return BsxReturn(ENV_E_NOMEM);
  if (record != g_records->end()) {
    char* text = record->text;
    g_records->erase(record);
    MemFreeF2(&text, __FILE__, __LINE__);
  }
  return BsxReturn(BSX_NORMAL);
}

int BsxUtil_EnvIsSet(const char* name) {
  char buffer[41];
  // The lookup includes the fallbacks, so TEMP counts as set even when neither it nor TMPDIR
  // exists.
  int rc = EnvGet(name, buffer, sizeof buffer);
  return (rc == 0 || GetBSXresult() == ENV_W_TRUNCATED) ? 1 : 0;
}

int Env_UNIXSet(const char* name, const char* value) { return EnvSet(name, value); }

int Env_UNIXGet(const char* name, char* buffer, std::size_t size) {
  return Get(name, buffer, size, false, false);
}

int Env_UNIXDelete(const char* name) { return EnvDelete(name); }
