// The texture registry.
#include "graphic/kdstexture.h"

#include <map>
#include <new>
#include <string>

#include "graphic/kdserror.h"

struct KDS_TextureEntry {
  int32_t textureClass;
  uint32_t textureName;
  const std::string* filename;
};

namespace {

using Registry = std::map<std::string, KDS_TextureEntry>;

Registry*& registry() {
  static Registry* r = nullptr;
  return r;
}

Registry* ensure() {
  if (registry() == nullptr) registry() = new (std::nothrow) Registry;
  return registry();
}

Registry::iterator g_cursor;
bool g_cursorValid = false;

KDS_TextureEntry* nextOfClass(Registry* r, Registry::iterator it, int32_t textureClass) {
  for (; it != r->end(); ++it) {
    if (it->second.textureClass == textureClass) {
      g_cursor = it;
      g_cursorValid = true;
      return &it->second;
    }
  }
  g_cursorValid = false;
  return nullptr;
}

}  // namespace

extern "C" {

int32_t KDS_Texture_Exist(int32_t textureClass, const char* filename, KDS_TextureEntry** entry) {
  Registry* r = registry();
  if (filename == nullptr || r == nullptr) return 0;
  const auto it = r->find(filename);
  if (it == r->end() || it->second.textureClass != textureClass) return 0;
  if (entry != nullptr) *entry = &it->second;
  return 1;
}

int32_t KDS_Texture_Add(int32_t textureClass, const char* filename, uint32_t textureName) {
  Registry* r = ensure();
  if (r == nullptr || filename == nullptr) return KDS_ERR_INVALID_CASE;
  try {
    auto it = r->find(filename);
    if (it == r->end()) it = r->emplace(filename, KDS_TextureEntry{}).first;
    it->second = KDS_TextureEntry{textureClass, textureName, &it->first};
  } catch (...) {
    return KDS_ERR_INVALID_CASE;
  }
  return KDS_OK;
}

uint32_t KDS_Texture_GetId(const KDS_TextureEntry* entry) {
  return entry != nullptr ? entry->textureName : 0;
}

const char* KDS_Texture_GetFilename(const KDS_TextureEntry* entry) {
  return entry != nullptr ? entry->filename->c_str() : nullptr;
}

KDS_TextureEntry* KDS_Texture_GetFirst(int32_t textureClass) {
  Registry* r = registry();
  if (r == nullptr) return nullptr;
  return nextOfClass(r, r->begin(), textureClass);
}

KDS_TextureEntry* KDS_Texture_GetNext(int32_t textureClass) {
  Registry* r = registry();
  if (r == nullptr || !g_cursorValid) return nullptr;
  return nextOfClass(r, std::next(g_cursor), textureClass);
}

int32_t KDS_Texture_End(int32_t textureClass) {
  Registry* r = registry();
  if (r == nullptr) return KDS_OK;
  g_cursorValid = false;
  for (auto it = r->begin(); it != r->end();) {
    it = it->second.textureClass == textureClass ? r->erase(it) : std::next(it);
  }
  return KDS_OK;
}

void KDS_IntUtil_Texture_Clear(void) {
  delete registry();
  registry() = nullptr;
  g_cursorValid = false;
}

}  // extern "C"
