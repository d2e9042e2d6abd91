// Eye lights and the chain highlight of a manikin.
#include "app/geometry/manlights.h"

#include <cmath>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "base/baseutils.h"
#include "graphic/kdserror.h"
#include "graphic/kdslight.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdsworkst.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Places lights at the active manikin's eyes and marks one link chain on a displayed manikin. The
// light half keeps no state: each update reads four body points, derives the line of vision and
// defines two eye lights and two shadow lights from it. The highlight half rests on g_chain, which
// remembers the marked joint, the graph and the element names, because the same names are needed
// later to take the mark off. Changes of the highlight end in a redraw of the workspaces.
constexpr long kLightRefused = 75;
constexpr long kNoManikin = 10;
constexpr long kMissingPoint = 1;
constexpr long kNoDirection = 23;
constexpr int kShadowRedraw = 442;
constexpr long kNoManikinForLights = 109;
constexpr long kLightsShowInShadows = 110;
constexpr long kLightsNotPlaced = 111;
constexpr float kShadowRange = 2500.0f;

// Ambient is black, so the light adds colour only through its diffuse and specular parts. Members
// not assigned here stay zero from the initialisation.
KDS_LightDef EyeLight(const float colour[4], const t3DPoint& at) {
  KDS_LightDef d{};
  const float black[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) {
    d.ambient[k] = black[k];
    d.diffuse[k] = colour[k];
    d.specular[k] = colour[k];
  }
  d.type = KDS_LIGHT_POSITIONAL;
  d.frame = 1;
  d.position[0] = static_cast<float>(at.x);
  d.position[1] = static_cast<float>(at.y);
  d.position[2] = static_cast<float>(at.z);
  d.spotCutoff = 180.0f;
  d.constantAttenuation = 1.0f;
  return d;
}

// The direction is expected at unit length, because the distance to the fixation point travels
// separately as the cone scale.
KDS_ShadowLight ShadowLight(const t3DPoint& at, const double direction[3], double distance) {
  KDS_ShadowLight s{};
  s.position[0] = static_cast<float>(at.x);
  s.position[1] = static_cast<float>(at.y);
  s.position[2] = static_cast<float>(at.z);
  for (int k = 0; k < 3; ++k) s.direction[k] = static_cast<float>(direction[k]);
  s.coneScale = static_cast<float>(distance);
  s.range = kShadowRange;
  return s;
}

// Two steps, name to id and id to coordinates; a failure of either gives false, so the caller
// reports both with the same code.
bool BodyPoint(long manikin, const char* name, t3DPoint* p) {
  long id = 0;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) == KVSERR_OK &&
         KVS_GetBodyPointCoords(manikin, id, p) == KVSERR_OK;
}

// Only workspaces with a shadow mode other than -1 are redrawn, as the shadow lights do not show
// in the others. A workspace whose mode cannot be read is skipped.
int RedrawShadowed(tWspContext* w, void*) {
  if (!w || !w->workstation) return 0;
  int32_t mode = -1;
  if (KDS_Workst_Get_Shadow_Mode(w->workstation, &mode) == KDS_OK && mode != -1)
    UpdateWorkspace(w, kShadowRedraw);
  return 0;
}

// The chain highlight.
struct Chain {
  // -1 means that no chain is marked. It is set to a joint only after the display has accepted the
  // highlight.
  long joint = -1;
  int graph = 0;
  tNameList names{};
  // True while names holds a list from the kernel that still has to be destroyed.
  bool listed = false;
};
Chain g_chain;

// Destroys the name list through a temporary list object, then clears the members so that a second
// call has nothing to destroy.
void ReleaseList() {
  if (g_chain.listed) {
    tListObject list{};
    list.names = g_chain.names;
    DestroyListObjectCont(&list, LT_NAMES);
  }
  g_chain.names = tNameList{};
  g_chain.listed = false;
}

// Takes the mark off the highlighted chain and forgets it (no redraw).
void Unmark() {
  if (g_chain.listed)
    if (KDS_Manikin record = KV_DisplayManikinRecord(g_chain.graph))
      KDS_Manikin_HighLightElements(record, &g_chain.names, 1);
  ReleaseList();
  g_chain.joint = -1;
}

}  // namespace

extern "C" {

long KV_UpdateManikinLights() {
  static const KDS_LightModel model = {{0, 0, 0, 1}, 0, 0};
  if (KDS_Light_DefineModel(&model) != KDS_OK) return kLightRefused;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return kNoManikin;
  // All four points and the direction are checked before the first light is defined, so a missing
  // point leaves the lights where they were.
  t3DPoint centre{}, fixation{}, left{}, right{};
  if (!BodyPoint(manikin, "GAUM", &centre) || !BodyPoint(manikin, "PFIX", &fixation) ||
      !BodyPoint(manikin, "GAUL", &left) || !BodyPoint(manikin, "GAUR", &right))
    return kMissingPoint;
  double view[3] = {fixation.x - centre.x, fixation.y - centre.y, fixation.z - centre.z};
  const double distance = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
  // Guards the division below. With the fixation point offset by (0, 300, 400) from the centre,
  // the distance is 500 and the view becomes (0, 0.6, 0.8).
  if (distance < 0.00001) return kNoDirection;
  for (double& v : view) v /= distance;
  static const float red[4] = {1.0f, 0.1f, 0.1f, 1.0f};
  static const float green[4] = {0.1f, 1.0f, 0.1f, 1.0f};
  const KDS_LightDef lights[2] = {EyeLight(red, left), EyeLight(green, right)};
  const uint32_t masks[2] = {KV_EYE_LIGHT_LEFT, KV_EYE_LIGHT_RIGHT};
  for (int k = 0; k < 2; ++k)
    if (KDS_Light_Define(masks[k], &lights[k]) != KDS_OK ||
        KDS_Light_Set_OnOff(masks[k], 0) != KDS_OK)
      return kLightRefused;
  // Both eyes get the direction taken from the eye centre, so the two shadow lights run parallel
  // and do not converge on the fixation point.
  const KDS_ShadowLight shadows[2] = {ShadowLight(left, view, distance),
                                      ShadowLight(right, view, distance)};
  // Shadow lights are addressed by index 0 and 1, unlike the eye lights above, which use their
  // mask bits 8 and 16.
  for (uint32_t k = 0; k < 2; ++k)
    if (KDS_Light_Set_Shadow_Light(k, &shadows[k]) != KDS_OK) return kLightRefused;
  KV_CallFuncForAllWorkspaces(RedrawShadowed, nullptr);
  return 0;
}

// The return codes are not the message numbers: code 10 leads to message 109, and any other
// failure to message 111 with the code as its parameter.
long KV_EyeLightsChosen() {
  const long rc = KV_UpdateManikinLights();
  if (rc == kNoManikin) {
    KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, kNoManikinForLights, nullptr, MSG_PAR_END);
  } else if (rc != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kLightsNotPlaced, nullptr, MSG_PAR_INT,
               static_cast<int>(rc), MSG_PAR_END);
  } else {
    int shadowed = 0;
    // The lambda captures nothing so that it can be passed as a plain callback; the counter
    // reaches it through the void pointer.
    KV_CallFuncForAllWorkspaces(
        [](tWspContext* w, void* count) {
          int32_t mode = -1;
          if (w && w->workstation &&
              KDS_Workst_Get_Shadow_Mode(w->workstation, &mode) == KDS_OK && mode != -1)
            ++*static_cast<int*>(count);
          return 0;
        },
        &shadowed);
    if (shadowed == 0)
      KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, kLightsShowInShadows, nullptr, MSG_PAR_END);
  }
  return rc;
}

void KV_UpdateManikinLightsFunc(int) { KV_UpdateManikinLights(); }

// Works in two phases: first the old mark is dealt with, then the new chain is computed and
// marked. With joint 5 marked, removing 7 or highlighting 5 returns at once; highlighting 7 takes
// the mark off 5 and goes on.
int KV_HighLightManikinChain(long manikin, long joint, int remove) {
  bool removed = false;
  if (g_chain.joint == -1) {
    if (remove) return 0;
  } else {
    if ((remove && joint != g_chain.joint) || (!remove && joint == g_chain.joint)) return 0;
    Unmark();
    removed = true;
    if (remove) {
      UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
      return 0;
    }
  }
  int graph = 0;
  char* generic = nullptr;
  char* element = nullptr;
  long kind = 0;
  // The first test rejects a manikin number that does not fit into int before it is narrowed. The
  // chain stops at the first failure, which is why both strings start as null.
  bool ok = manikin == static_cast<int>(manikin) &&
            KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0 &&
            KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_GENERIC, &generic) == KVSERR_OK &&
            KVS_MapElement2Type(manikin, generic, &element, &kind) == KVSERR_OK;
  tNameList names{};
  if (ok) {
    ok = KVS_CalcChainElements(manikin, ECT_LINKCHAIN, element, " ", &names) == KVSERR_OK;
    // Stored even when the computation failed, so that ReleaseList below destroys whatever the
    // list holds.
    g_chain.names = names;
    g_chain.listed = true;
  }
  kvsFreeString(&generic);
  kvsFreeString(&element);
  KDS_Manikin record = ok ? KV_DisplayManikinRecord(graph) : nullptr;
  if (ok && record && KDS_Manikin_HighLightElements(record, &g_chain.names, 0) == KDS_OK) {
    g_chain.joint = joint;
    g_chain.graph = graph;
    UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
    return 0;
  }
  // Names before an unknown one may have taken the mark: take it off again.
  if (record && g_chain.listed) KDS_Manikin_HighLightElements(record, &g_chain.names, 1);
  ReleaseList();
  // The old mark is already gone although the new one failed, so the display has to be refreshed
  // before the error is returned.
  if (removed) UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  return 1;
}

int KV_DeleteLastHighLightedManikinChain() {
  if (g_chain.joint == -1) return 0;
  Unmark();
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  return 0;
}

// Answers from the remembered chain without asking the kernel; the count is 0 when no list is
// held, and a null pointer skips it.
long KV_HighLightedManikinChainJoint(int* elements) {
  if (elements) *elements = g_chain.listed ? g_chain.names.count : 0;
  return g_chain.joint;
}

}  // extern "C"
