// Initialising, copying and releasing the records of the OBJ functions.
#include "base/str.h"
#include "geomkvs/objfile.h"

namespace {

char* CopyString(const char* s) { return s ? StrNewF2(s, __FILE__, __LINE__) : nullptr; }

}  // namespace

extern "C" {

tObjMaterial* InitObjMaterial(tObjMaterial* material) {
  material->name = nullptr;
  material->shininess = 0.0;
  material->opacity = 1.0;
  for (int i = 0; i < 3; ++i) {
    material->ambient[i] = 0.0;
    material->diffuse[i] = 0.0;
    material->specular[i] = 0.0;
  }
  material->illum = 2;
  material->textureFile = nullptr;
  return material;
}

void DeleteObjMaterial(tObjMaterial* material) {
  if (material->name) StrFreeF2(&material->name, __FILE__, __LINE__);
  if (material->textureFile) StrFreeF2(&material->textureFile, __FILE__, __LINE__);
}

void CopyObjMaterial(const tObjMaterial* source, tObjMaterial* target) {
  *target = *source;
  target->name = CopyString(source->name);
  target->textureFile = CopyString(source->textureFile);
}

void DeInitObjObjects(tObjObjects* list) {
  if (list->objects) {
    for (int32_t i = 0; i < list->numObjects; ++i) DestroyGeoObjCont(&list->objects[i]);
    MemFreeF2(&list->objects, __FILE__, __LINE__);
  }
  if (list->materials) {
    for (int32_t i = 0; i < list->numObjects; ++i) DeleteObjMaterial(&list->materials[i]);
    MemFreeF2(&list->materials, __FILE__, __LINE__);
  }
  list->numObjects = 0;
}

}  // extern "C"
