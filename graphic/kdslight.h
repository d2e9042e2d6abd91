/* Lights: the eight OpenGL lights of the display, shared by every
 * workstation, kept in display lists.
 *
 * Light i (0..7) is the mask bit 1 << i and GL_LIGHT0 + i.  List 0 and list 1
 * switch the lights of frame 0 (set before the view transformation: they move
 * with the viewer) and of frame 1 (after it: fixed in the scene); list 2
 * holds the light model; lists 3 to 10 the definitions of lights 0 to 7.
 * Everything compiles into the current OpenGL context, whose lists every
 * workstation shares.  Results are KDS_ codes. */
#ifndef KORVEL_GRAPHIC_KDSLIGHT_H
#define KORVEL_GRAPHIC_KDSLIGHT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KDS_LIGHT_DIRECTIONAL 0
#define KDS_LIGHT_SPOT 1
#define KDS_LIGHT_POSITIONAL 2

typedef struct KDS_LightDef {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  int32_t type;  /* 0 directional, 1 spot, 2 positional, other: colours only */
  int32_t frame; /* 0 before the view transformation, 1 after, other: never switched */
  float position[3];
  float spotDirection[3];
  float spotExponent;
  float spotCutoff;
  float constantAttenuation;
  float linearAttenuation;
  float quadraticAttenuation;
} KDS_LightDef;

typedef struct KDS_LightModel {
  float ambient[4];
  int32_t localViewer;
  int32_t twoSided;
} KDS_LightModel;

/* Position, direction, cone scale, range. */
typedef struct KDS_ShadowLight {
  float position[3];
  float direction[3];
  float coneScale;
  float range;
} KDS_ShadowLight;

/* Stores the definition of one light (41 unless the mask has exactly one of
 * the eight bits) and compiles its list. */
int32_t KDS_Light_Define(uint32_t mask, const KDS_LightDef* definition);
/* 41 for a mask of 0, of several lights or of a light not defined; 1 for a
 * null output. */
int32_t KDS_Light_Get_Definition(uint32_t mask, KDS_LightDef* definition);
int32_t KDS_Light_DefineModel(const KDS_LightModel* model);
/* off 0 switches the lights of the mask on, any other value off; rebuilds
 * both switch lists. */
int32_t KDS_Light_Set_OnOff(uint32_t mask, int32_t off);
/* Shadow lights 0 and 1: 39 for another index, 1 for a null record.  Every
 * set raises the light's update counter. */
int32_t KDS_Light_Set_Shadow_Light(uint32_t index, const KDS_ShadowLight* light);
int32_t KDS_Light_Get_Shadow_Light(uint32_t index, KDS_ShadowLight* light);
int32_t KDS_Light_Get_Shadow_Upd_Counter(uint32_t index, int32_t* counter);
/* Calls list 0..10 when a defined light is switched on and the list exists. */
int32_t KDS_IntUtil_Light_CallObject(int32_t index);
/* Disables in the current context every switched-on light enabled there. */
int32_t KDS_IntUtil_Light_AllLightsOff(void);
uint32_t KDS_IntUtil_Light_GetDefMask(void);
int32_t KDS_IntUtil_Light_Init(void);
int32_t KDS_IntUtil_Light_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSLIGHT_H */
