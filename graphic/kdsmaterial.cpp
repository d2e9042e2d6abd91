// Materials and their textures.
#include "graphic/kdsmaterial.h"

#include <GL/glu.h>
#include <Magick++.h>

#include <cmath>
#include <cstring>

#include "graphic/kdserror.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstexture.h"

namespace {

KDS_MemList g_pool;

void* alloc(std::size_t bytes) {
  void* block = nullptr;
  if (bytes == 0 || bytes > 1000000000u) return nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_pool, 1, static_cast<int32_t>(bytes), &block) != 0) {
    return nullptr;
  }
  return block;
}

void release(void* block) { KDS_IntUtil_MemList_Free(&g_pool, &block); }

KDS_Picture* fromImage(const Magick::Image& source) {
  Magick::Image image(source);
  const std::size_t w = image.columns(), h = image.rows();
  if (w < 1 || h < 1 || w > 65535 || h > 65535) return nullptr;
  auto* picture = static_cast<KDS_Picture*>(alloc(sizeof(KDS_Picture)));
  if (picture == nullptr) return nullptr;
  picture->rgb = static_cast<unsigned char*>(alloc(w * h * 3));
  if (picture->rgb == nullptr) {
    release(picture);
    return nullptr;
  }
  picture->width = static_cast<int32_t>(w);
  picture->height = static_cast<int32_t>(h);
  // ImageMagick gives the top row first; the picture keeps the bottom row
  // first, as OpenGL reads it.
  const std::size_t row = w * 3;
  std::vector<unsigned char> top(row * h);
  image.write(0, 0, w, h, "RGB", Magick::CharPixel, top.data());
  for (std::size_t y = 0; y < h; ++y) {
    std::memcpy(picture->rgb + (h - 1 - y) * row, top.data() + y * row, row);
  }
  return picture;
}

// Binds the file's texture of this class, loading it when the registry does
// not know it.  0 when bound, 46 when the picture cannot be read (the
// registration stays), 1 when skipped.
int32_t makeTextureCurrent(int32_t textureClass, const char* filename, const int32_t* wrap) {
  if (filename == nullptr || wrap == nullptr) return 1;
  KDS_TextureEntry* entry = nullptr;
  if (KDS_Texture_Exist(textureClass, filename, &entry) == 1) {
    glBindTexture(GL_TEXTURE_2D, KDS_Texture_GetId(entry));
    return KDS_OK;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  KDS_Texture_Add(textureClass, filename, name);
  KDS_Picture* picture = KDS_IntUtil_Material_ReadImageMagick(filename, nullptr);
  if (picture == nullptr) return KDS_ERR_INVALID_DATA;
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int32_t tw = KDS_IntUtil_Material_TextureSize(picture->width);
  const int32_t th = KDS_IntUtil_Material_TextureSize(picture->height);
  unsigned char* pixels = picture->rgb;
  unsigned char* scaled = nullptr;
  if (tw != picture->width || th != picture->height) {
    scaled = static_cast<unsigned char*>(alloc(static_cast<std::size_t>(tw) * th * 3));
    if (scaled == nullptr) {
      KDS_IntUtil_Material_FreePicture(&picture);
      return 1;
    }
    gluScaleImage(GL_RGB, picture->width, picture->height, GL_UNSIGNED_BYTE, picture->rgb, tw, th,
                  GL_UNSIGNED_BYTE, scaled);
    pixels = scaled;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, KDS_IntUtil_Material_TexParWrap(wrap[0]));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, KDS_IntUtil_Material_TexParWrap(wrap[1]));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (scaled != nullptr) release(scaled);
  KDS_IntUtil_Material_FreePicture(&picture);
  return KDS_OK;
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Material_Init(void) {
  return KDS_IntUtil_MemList_Init(&g_pool, 2, 1, 0, 0) == 0 ? KDS_OK : KDS_ERR_MEMORY_ALLOC;
}

int32_t KDS_IntUtil_Material_End(void) {
  // The textures die with the contexts; the registry starts empty next time.
  KDS_IntUtil_Texture_Clear();
  KDS_IntUtil_MemList_End(&g_pool, 1, "KDS_MATERIAL_ALLOC");
  return KDS_OK;
}

GLfloat KDS_IntUtil_Material_TexParWrap(int32_t mode) {
  return static_cast<GLfloat>(mode == 1 ? GL_REPEAT : GL_CLAMP);
}

int32_t KDS_IntUtil_Material_TextureSize(int32_t size) {
  if (size < 128) return 64;
  int32_t p = 128;
  while (p <= size / 2) p *= 2;
  return p;
}

int32_t KDS_IntUtil_Material_Define(int32_t textureClass, const ColorMaterial* material,
                                    const float* shininess, const int32_t* wrap, int32_t* textured,
                                    int32_t* enabled) {
  tFullMaterial m{};
  if (CM_GetFullMaterial(material, &m) != 0) return KDS_ERR_COLORMATERIAL;
  const char* texture = CM_GetTextureFilename(material);
  if (textured != nullptr) *textured = 0;
  const GLfloat shine = shininess != nullptr ? *shininess : KDS_MATERIAL_DEFAULT_SHININESS;
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    glMaterialf(face, GL_SHININESS, shine);
    glMaterialfv(face, GL_AMBIENT, m.ambient);
    glMaterialfv(face, GL_DIFFUSE, m.diffuse);
    glMaterialfv(face, GL_SPECULAR, m.specular);
    glMaterialfv(face, GL_EMISSION, m.emission);
  }
  if (texture != nullptr && makeTextureCurrent(textureClass, texture, wrap) == KDS_OK) {
    if (textured != nullptr) *textured = 1;
    if (enabled != nullptr && *enabled == 0) {
      glEnable(GL_TEXTURE_2D);
      *enabled = 1;
    }
  } else if (enabled != nullptr && *enabled == 1) {
    glDisable(GL_TEXTURE_2D);
    *enabled = 0;
  }
  return KDS_OK;
}

KDS_Picture* KDS_IntUtil_Material_ReadImageMagick(const char* filename, const void* image) {
  try {
    if (image != nullptr) return fromImage(*static_cast<const Magick::Image*>(image));
    if (filename == nullptr) return nullptr;
    Magick::Image read;
    read.quiet(true);
    read.read(filename);
    return fromImage(read);
  } catch (...) {
    return nullptr;
  }
}

void KDS_IntUtil_Material_FreePicture(KDS_Picture** picture) {
  if (picture == nullptr || *picture == nullptr) return;
  release((*picture)->rgb);
  release(*picture);
  *picture = nullptr;
}

}  // extern "C"
