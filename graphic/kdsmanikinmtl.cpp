// Material files of the manikin's triangle lists: every file the kernel
// names for a list colours the material indices whose descriptions it
// names.
//
// The material-file reader belongs to the application library, which sits
// beside the display rather than below it.  The display refers to it weakly:
// in a program that loads that library (the GUI program) the files are
// read; in one that does not, there is no reader and the files are passed
// over like unreadable ones.
#include <GL/gl.h>

#include "graphic/kdserror.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmanikin_detail.h"
#include "misc/tools/material_io.h"

#pragma weak MIO_ReadPoserMaterials
#pragma weak MIO_FreePoserMaterials

namespace kds_manikin {

namespace {

// A colour material of the file's material, or null when it cannot be made.
ColorMaterial* colourOf(const tMaterial& m) {
  const tFullMaterial full{{static_cast<float>(m.ambient[0]), static_cast<float>(m.ambient[1]),
                            static_cast<float>(m.ambient[2]), 1},
                           {static_cast<float>(m.diffuse[0]), static_cast<float>(m.diffuse[1]),
                            static_cast<float>(m.diffuse[2]), 1},
                           {static_cast<float>(m.specular[0]), static_cast<float>(m.specular[1]),
                            static_cast<float>(m.specular[2]), 1},
                           {0, 0, 0, 1}};
  ColorMaterial* c = nullptr;
  if (CM_CreateFromFullMaterial(&full, &c) != 0 || c == nullptr) return nullptr;
  if ((m.texture != nullptr && CM_SetTextureFilename(c, m.texture) != 0) ||
      (m.opacity == 0.0 && CM_SetInvisibilityFlag(c, 1) != 0)) {
    CM_Destroy(&c);
    return nullptr;
  }
  return c;
}

}  // namespace

int32_t materialReaderPresent() {
  return &MIO_ReadPoserMaterials != nullptr && &MIO_FreePoserMaterials != nullptr ? 1 : 0;
}

int32_t loadMaterialFiles(long manikin, TriangleSet* set) {
  if (!materialReaderPresent() || set->triangles == nullptr) return KDS_OK;
  const tNameList& files = set->triangles->materialFiles;
  for (int f = 0; f < files.count; ++f) {
    if (files.names == nullptr || files.names[f] == nullptr || files.names[f][0] == '\0') continue;
    int count = 0;
    tMaterial** materials = nullptr;
    if (MIO_ReadPoserMaterials(files.names[f], &count, &materials) != 0) continue;
    KDS_ManMap_MatIndexMap* map = KDS_ManMap_MatIndexMap_Create(manikin, set->triangles);
    int32_t result = KDS_OK;
    for (int i = 0; i < count && map != nullptr && result == KDS_OK; ++i) {
      const tMaterial* m = materials[i];
      if (m == nullptr) continue;
      const int32_t index = KDS_ManMap_MatIndexMap_Find(map, m->name);
      if (index < 0 || index >= set->materialCount) continue;
      ColorMaterial* c = colourOf(*m);
      if (c == nullptr) continue;
      result = setMaterial(set, index, c);
      CM_Destroy(&c);
    }
    KDS_ManMap_MatIndexMap_Delete(&map);
    MIO_FreePoserMaterials(count, &materials);
    if (result != KDS_OK) return result;
  }
  return KDS_OK;
}

}  // namespace kds_manikin
