/* The texture registry: one OpenGL texture per picture file name, remembered
 * with the texture class that loaded it (1 manikin textures, 2 environment
 * textures).  Names compare exactly; entries are listed in file-name order.
 * GUI thread only. */
#ifndef KORVEL_GRAPHIC_KDSTEXTURE_H
#define KORVEL_GRAPHIC_KDSTEXTURE_H

#include <stdint.h>

#define KDS_TEXTURE_MANIKIN 1
#define KDS_TEXTURE_ENVIRON 2

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_TextureEntry KDS_TextureEntry;

/* 1 and the entry when the name is registered with this class; 0 when it is
 * absent, registered with another class, or null. */
int32_t KDS_Texture_Exist(int32_t textureClass, const char* filename, KDS_TextureEntry** entry);
/* Registers (or replaces) the name's entry; 44 when it cannot. */
int32_t KDS_Texture_Add(int32_t textureClass, const char* filename, uint32_t textureName);
/* The entry's texture name; 0 for null. */
uint32_t KDS_Texture_GetId(const KDS_TextureEntry* entry);
/* The file name of an entry; null for null. */
const char* KDS_Texture_GetFilename(const KDS_TextureEntry* entry);
/* First / next entry of the class in file-name order, or null (one cursor,
 * the registry's). */
KDS_TextureEntry* KDS_Texture_GetFirst(int32_t textureClass);
KDS_TextureEntry* KDS_Texture_GetNext(int32_t textureClass);
/* Forgets every entry of the class (the caller deletes the textures).  0. */
int32_t KDS_Texture_End(int32_t textureClass);
/* Forgets every entry (display end). */
void KDS_IntUtil_Texture_Clear(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSTEXTURE_H */
