// The display's lights, compiled into shared display lists.
#include "graphic/kdslight.h"

#include <GL/gl.h>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmemlist.h"

namespace {

constexpr int kLists = 11;
constexpr int kModelList = 2;
constexpr int kFirstDefinitionList = 3;

struct LightState {
  int32_t flag = 0;
  uint32_t definedMask = 0;
  uint32_t onMask = 0;
  int32_t frame[8] = {};
  uint32_t* lists = nullptr;  // from the pool
  KDS_LightDef definitions[8] = {};
  KDS_ShadowLight shadow[2] = {};
  int32_t shadowCounter[2] = {-1, -1};
};

LightState g_light;
KDS_MemList g_pool;

const KDS_ShadowLight kShadowDefault{{0, 0, 0}, {-1, 0, 0}, 1.0f, 2500.0f};

// The light number of a mask with exactly one of the eight bits, else -1.
int singleLight(uint32_t mask) {
  if (mask == 0 || (mask & ~0xFFu) != 0 || (mask & (mask - 1)) != 0) return -1;
  int i = 0;
  while (!(mask & (1u << i))) ++i;
  return i;
}

bool ready() { return KDS_IntUtil_PruefeInit(1, g_light.flag) == 0; }

void compileSwitchLists(uint32_t on) {
  for (int32_t frame = 0; frame < 2; ++frame) {
    glNewList(g_light.lists[frame], GL_COMPILE);
    glCallList(g_light.lists[kModelList]);
    for (int i = 0; i < 8; ++i) {
      if (g_light.frame[i] != frame) continue;
      if (on & (1u << i)) {
        glEnable(GL_LIGHT0 + i);
        glCallList(g_light.lists[kFirstDefinitionList + i]);
      } else {
        glDisable(GL_LIGHT0 + i);
      }
    }
    glEndList();
  }
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Light_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_pool, 2, 1, 4, 2) != 0) return KDS_ERR_MEMORY_ALLOC;
  g_light = LightState{};
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_pool, kLists, sizeof(uint32_t), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  g_light.lists = static_cast<uint32_t*>(block);
  for (int i = 0; i < kLists; ++i) {
    const int32_t r = KDS_IntUtil_Get_ObjectId(&g_light.lists[i]);
    if (r != KDS_OK) {
      KDS_IntUtil_MemList_Free(&g_pool, &block);
      g_light.lists = nullptr;
      return r;
    }
  }
  g_light.shadow[0] = g_light.shadow[1] = kShadowDefault;
  g_light.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Light_End(void) {
  if (g_light.lists != nullptr) {
    KDS_IntUtil_GetBack_ObjectIds(kLists, g_light.lists);
    void* block = g_light.lists;
    KDS_IntUtil_MemList_Free(&g_pool, &block);
    g_light.lists = nullptr;
  }
  KDS_IntUtil_MemList_End(&g_pool, 1, "KDS_LIGHT_ALLOC");
  g_light.flag = 0;
  return KDS_OK;
}

int32_t KDS_Light_Define(uint32_t mask, const KDS_LightDef* d) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  const int i = singleLight(mask);
  if (i < 0) return KDS_ERR_INVALID_LIGHT;
  if (d == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  g_light.definitions[i] = *d;
  const GLenum light = GL_LIGHT0 + i;
  glNewList(g_light.lists[kFirstDefinitionList + i], GL_COMPILE);
  glLightfv(light, GL_AMBIENT, d->ambient);
  glLightfv(light, GL_DIFFUSE, d->diffuse);
  glLightfv(light, GL_SPECULAR, d->specular);
  if (d->type >= KDS_LIGHT_DIRECTIONAL && d->type <= KDS_LIGHT_POSITIONAL) {
    const float w = d->type == KDS_LIGHT_DIRECTIONAL ? 0.0f : 1.0f;
    const float position[4] = {d->position[0], d->position[1], d->position[2], w};
    glLightfv(light, GL_POSITION, position);
    if (d->type == KDS_LIGHT_SPOT) {
      glLightfv(light, GL_SPOT_DIRECTION, d->spotDirection);
      glLightf(light, GL_SPOT_EXPONENT, d->spotExponent);
      glLightf(light, GL_SPOT_CUTOFF, d->spotCutoff);
    }
    if (d->type != KDS_LIGHT_DIRECTIONAL) {
      glLightf(light, GL_CONSTANT_ATTENUATION, d->constantAttenuation);
      glLightf(light, GL_LINEAR_ATTENUATION, d->linearAttenuation);
      glLightf(light, GL_QUADRATIC_ATTENUATION, d->quadraticAttenuation);
    }
    g_light.frame[i] = d->frame;
  }
  glEndList();
  g_light.definedMask |= mask;
  return KDS_OK;
}

int32_t KDS_Light_Get_Definition(uint32_t mask, KDS_LightDef* d) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  const int i = singleLight(mask);
  if (i < 0 || !(g_light.definedMask & mask)) return KDS_ERR_INVALID_LIGHT;
  if (d == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *d = g_light.definitions[i];
  return KDS_OK;
}

int32_t KDS_Light_DefineModel(const KDS_LightModel* m) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (m == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  glNewList(g_light.lists[kModelList], GL_COMPILE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m->ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, m->localViewer ? 1 : 0);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m->twoSided ? 1 : 0);
  glEndList();
  return KDS_OK;
}

int32_t KDS_Light_Set_OnOff(uint32_t mask, int32_t off) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  const uint32_t on = (off ? g_light.onMask & ~mask : g_light.onMask | mask) & 0xFFu;
  compileSwitchLists(on);
  g_light.onMask = on;
  return KDS_OK;
}

int32_t KDS_Light_Set_Shadow_Light(uint32_t index, const KDS_ShadowLight* light) {
  if (index > 1) return KDS_ERR_INVALID_ENUM;
  if (light == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  g_light.shadow[index] = *light;
  ++g_light.shadowCounter[index];
  return KDS_OK;
}

int32_t KDS_Light_Get_Shadow_Light(uint32_t index, KDS_ShadowLight* light) {
  if (light == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (index > 1) return KDS_ERR_INVALID_ENUM;
  *light = g_light.shadow[index];
  return KDS_OK;
}

int32_t KDS_Light_Get_Shadow_Upd_Counter(uint32_t index, int32_t* counter) {
  if (counter == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (index > 1) return KDS_ERR_INVALID_ENUM;
  *counter = g_light.shadowCounter[index];
  return KDS_OK;
}

int32_t KDS_IntUtil_Light_CallObject(int32_t index) {
  if (g_light.lists == nullptr || index < 0 || index >= kLists) return KDS_OK;
  if ((g_light.definedMask & g_light.onMask) == 0) return KDS_OK;
  if (glIsList(g_light.lists[index])) glCallList(g_light.lists[index]);
  return KDS_OK;
}

int32_t KDS_IntUtil_Light_AllLightsOff(void) {
  for (int i = 0; i < 8; ++i) {
    if ((g_light.onMask & (1u << i)) && glIsEnabled(GL_LIGHT0 + i)) glDisable(GL_LIGHT0 + i);
  }
  return KDS_OK;
}

uint32_t KDS_IntUtil_Light_GetDefMask(void) { return g_light.definedMask; }

}  // extern "C"
