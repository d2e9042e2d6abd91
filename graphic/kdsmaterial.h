/* Materials: a colour material of the base library turned into OpenGL
 * material state for front and back faces, with its texture loaded (once per
 * file name and class), scaled to a power-of-two size and bound.  GUI thread
 * only, with a context current. */
#ifndef KORVEL_GRAPHIC_KDSMATERIAL_H
#define KORVEL_GRAPHIC_KDSMATERIAL_H

#include <GL/gl.h>
#include <stdint.h>

#include "base/cm_interface.h"

#define KDS_MATERIAL_DEFAULT_SHININESS 26.153846f

#ifdef __cplusplus
extern "C" {
#endif

/* A picture of the material loader: width × height pixels of R, G, B bytes,
 * the bottom row first. */
typedef struct KDS_Picture {
  int32_t width;
  int32_t height;
  unsigned char* rgb;
} KDS_Picture;

int32_t KDS_IntUtil_Material_Init(void);
int32_t KDS_IntUtil_Material_End(void);

/* Sets shininess (default 26.153846 when null), ambient, diffuse, specular
 * and emission for front and back faces; when the material names a texture
 * and it can be made current (wrap: two modes s, t; null skips the texture)
 * binds it, sets *textured to 1 and enables 2D texturing when *enabled is 0
 * (setting it to 1); otherwise disables texturing when *enabled is 1
 * (setting it to 0).  textured and enabled are optional.  55 when the
 * material cannot be read (nothing set), else 0. */
int32_t KDS_IntUtil_Material_Define(int32_t textureClass, const ColorMaterial* material,
                                    const float* shininess, const int32_t* wrap, int32_t* textured,
                                    int32_t* enabled);
/* GL_REPEAT for 1, GL_CLAMP otherwise. */
GLfloat KDS_IntUtil_Material_TexParWrap(int32_t mode);
/* The target size of one picture dimension: 64 below 128, else the largest
 * power of two not above it. */
int32_t KDS_IntUtil_Material_TextureSize(int32_t size);
/* Reads a picture file through ImageMagick, or converts an already read
 * image (a Magick::Image*; the file name is then ignored).  Null on failure.
 * Free with KDS_IntUtil_Material_FreePicture. */
KDS_Picture* KDS_IntUtil_Material_ReadImageMagick(const char* filename, const void* image);
void KDS_IntUtil_Material_FreePicture(KDS_Picture** picture);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSMATERIAL_H */
