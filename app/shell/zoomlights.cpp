// The default lights and the start scene of the workspaces.
#include "app/shell/zoomlights.h"

#include "app/shell/kvgraphadmin.h"
#include "app/shell/kvmessage.h"
#include "base/msgfile.h"
#include "graphic/kdserror.h"
#include "graphic/kdslight.h"

namespace {

constexpr int kNoWorldCoorSys = 28;
constexpr int kNotAdministered = 29;
constexpr int kLightRefused = 75;
// The owner key under which the world coordinate system is administered.
constexpr int kWorldOwner = 1;

struct Rgba {
  float r, g, b, a;
};
struct Xyz {
  float x, y, z;
};

KDS_LightDef Light(int32_t type, int32_t frame, Rgba ambient, Rgba diffuse, Rgba specular,
                   Xyz position) {
  KDS_LightDef d{};
  const Rgba* colours[3] = {&ambient, &diffuse, &specular};
  float* fields[3] = {d.ambient, d.diffuse, d.specular};
  for (int k = 0; k < 3; ++k) {
    fields[k][0] = colours[k]->r;
    fields[k][1] = colours[k]->g;
    fields[k][2] = colours[k]->b;
    fields[k][3] = colours[k]->a;
  }
  d.type = type;
  d.frame = frame;
  d.position[0] = position.x;
  d.position[1] = position.y;
  d.position[2] = position.z;
  if (type == KDS_LIGHT_POSITIONAL) {
    // No cone and no attenuation.
    d.spotCutoff = 180;
    d.constantAttenuation = 1;
  }
  return d;
}

// Directional lights move with the viewer (frame 0); the positional ones are
// fixed in the scene (frame 1).
KDS_LightDef Directional(Rgba ambient, Rgba diffuse, Rgba specular, Xyz direction) {
  return Light(KDS_LIGHT_DIRECTIONAL, 0, ambient, diffuse, specular, direction);
}
KDS_LightDef Positional(Rgba colour, Xyz position) {
  return Light(KDS_LIGHT_POSITIONAL, 1, {0, 0, 0, 1}, colour, colour, position);
}

struct DefaultLight {
  uint32_t mask;
  KDS_LightDef definition;
  bool on;
};

constexpr Rgba kDim{0.003125f, 0.003125f, 0.003125f, 1};
constexpr Xyz kLeft{-500, 1000, 1000}, kRight{1500, 2500, 300}, kFront{0, 50, 500};

const DefaultLight kDefaultLights[] = {
    {1,
     Directional({0.15f, 0.15f, 0.15f, 0.15f}, {0.75f, 0.75f, 0.75f, 0.75f},
                 {0.8f, 0.8f, 0.8f, 0.8f}, kLeft),
     false},
    {2, Directional({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.6f, 0.6f, 0.6f, 1}, kRight),
     false},
    {4, Directional({0.4f, 0.4f, 0.4f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.9f, 0.9f, 0.9f, 0.9f}, kFront),
     false},
    {8, Positional({1, 0.1f, 0.1f, 1}, {0, -50, 0}), true},
    {16, Positional({0.1f, 1, 0.1f, 1}, {0, 50, 0}), true},
    {32, Directional(kDim, kDim, kDim, kLeft), true},
    {64, Directional(kDim, kDim, kDim, kRight), true},
    {128, Directional(kDim, kDim, kDim, kFront), true},
};

const KDS_LightModel kLightModel{{0, 0, 0, 1}, 0, 0};

// The start scene: what is set up so far.
struct StartScene {
  KDS_KorSys world = nullptr;
  bool administered = false;
  bool done = false;
};
StartScene g_scene;

int Fail(int number, long code) {
  KV_Message(nullptr, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_LONG, code, MSG_PAR_END);
  return number;
}

}  // namespace

extern "C" {

int KV_SetDefaultLights() {
  if (KDS_Light_DefineModel(&kLightModel) != KDS_OK) return kLightRefused;
  for (const DefaultLight& light : kDefaultLights) {
    if (KDS_Light_Define(light.mask, &light.definition) != KDS_OK ||
        KDS_Light_Set_OnOff(light.mask, light.on ? 0 : 1) != KDS_OK)
      return kLightRefused;
  }
  return 0;
}

int KV_InitStartSceneOnce() {
  if (g_scene.done) return 0;
  if (!g_scene.world) {
    KDS_KorSys world = nullptr;
    if (const int32_t rc = KDS_KorSys_Create_WorldKS(&world)) return Fail(kNoWorldCoorSys, rc);
    g_scene.world = world;
  }
  if (!g_scene.administered) {
    const tGACoorSys record{kWorldOwner, KV_WORLD_COORSYS_GRAPHID};
    if (const int rc = KV_GraphAdminInsertCoorSys(&record)) return Fail(kNotAdministered, rc);
    g_scene.administered = true;
  }
  if (KV_SetDefaultLights() != 0) return Fail(kLightRefused, 0);
  g_scene.done = true;
  return 0;
}

KDS_KorSys KV_GetWorldCoorSys() { return g_scene.world; }

int KV_EndStartScene() {
  if (g_scene.administered) KV_GraphAdminDeleteCoorSys(KV_WORLD_COORSYS_GRAPHID);
  if (KDS_KorSys_Exist(g_scene.world)) KDS_KorSys_Delete(&g_scene.world);
  g_scene = StartScene{};
  return 0;
}

}  // extern "C"
