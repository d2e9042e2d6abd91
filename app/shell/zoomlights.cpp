// The default lights and the start scene of the workspaces, and the rubber
// band.
#include "app/shell/zoomlights.h"

#include <climits>

#include "app/shell/kvgraphadmin.h"
#include "app/shell/kvmessage.h"
#include "app/shell/kvworkspace.h"
#include "base/msgfile.h"
#include "graphic/kdserror.h"
#include "graphic/kdslight.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/kgl.h"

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

// The window of a workspace whose picture is complete in the front buffer,
// or null when the band cannot be drawn.
KglWindow* BandWindow(tWspContext* workspace) {
  if (!workspace || !workspace->nativeWindow) return nullptr;
  if (workspace->workstation && KDS_SyncDoubleBuffer(workspace->workstation) != KDS_OK)
    return nullptr;
  return static_cast<KglWindow*>(workspace->nativeWindow);
}

// x + d as the window layer takes it (an int; a sum beyond the range of an
// int lies outside every window either way).
int Offset(int x, int d) {
  const long long sum = static_cast<long long>(x) + d;
  return static_cast<int>(sum < INT_MIN ? INT_MIN : sum > INT_MAX ? INT_MAX : sum);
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

int KV_DrawFrame(tWspContext* workspace, int x, int y, int width, int height) {
  KglWindow* window = BandWindow(workspace);
  if (!window) return 1;
  const int left = width < 0 ? Offset(x, width) : x;
  const int top = height < 0 ? Offset(y, height) : y;
  const int right = width < 0 ? x : Offset(x, width);
  const int bottom = height < 0 ? y : Offset(y, height);
  return kglInvertFrontFrame(window, left, top, right, bottom) == KGL_OK ? 0 : 1;
}

int KV_DrawLine(tWspContext* workspace, int x1, int y1, int x2, int y2) {
  KglWindow* window = BandWindow(workspace);
  if (!window) return 1;
  return kglInvertFrontLine(window, x1, y1, x2, y2) == KGL_OK ? 0 : 1;
}

int KV_FrameCreateXorGraphicContext(tWspContext* workspace) {
  if (!workspace) return 3;
  workspace->xorContext = nullptr;
  return 0;
}

int KV_EndStartScene() {
  if (g_scene.administered) KV_GraphAdminDeleteCoorSys(KV_WORLD_COORSYS_GRAPHID);
  if (KDS_KorSys_Exist(g_scene.world)) KDS_KorSys_Delete(&g_scene.world);
  g_scene = StartScene{};
  return 0;
}

}  // extern "C"
