/*
 * Defines a chain of body points in the kernel and drags it by its first point. The single module
 * g holds the picked joint, the points, the targets and the state; most functions pass it to the
 * shared trackchain engine, which gets callbacks leading back here for the definition and the drag
 * step. Points are collected first, then KV_MultiTrackChainStopSelection defines the chain and
 * fixes the targets. Each drag step replaces target 0 and has the kernel compute the posture.
 */
#include "app/analysis/multitrackchain.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/analysis/trackchain_engine.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/macroplay.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_MultiTrackChain";

// Declared ahead because g below takes its address, while its body needs the functions that
// follow.
int MultiDefine(trackchain::Module& m);
int MultiStep(long manikin, double x, double y, double z) {
  return KV_MultiTrackChainToWorldCoords(manikin, x, y, z);
}
int MultiPick(KDS_InputList* selected) { return KV_MultiTrackChainPicked(selected); }
int MultiClose() { return KV_MultiTrackChainClose(); }
int MultiCancelPick(int) { return KV_MultiTrackChainClose(); }
void MultiUpdate(int) { KV_MultiTrackChainUpdate(); }

trackchain::Module g(true, kWindow, "MultiTrackChainChangeMaskState", "TX_KV_MultiTrackChain",
                     MultiDefine, MultiStep, MultiPick, MultiClose, MultiCancelPick, MultiUpdate);

// A box that cannot be found counts as not checked.
bool Checked(const char* box) {
  DM_ID o = KV_FindObject((std::string(kWindow) + "." + box).c_str());
  return o && BdmGetBoolean(o, DMA_active, 0);
}

// A tolerance field; the default when its text is no number.
double Tolerance(const char* field, double fallback, const char* what) {
  DM_ID o = KV_FindObject((std::string(kWindow) + "." + field).c_str());
  const char* text = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  double v = 0;
  // A missing field and a field without text give the default too, so the kernel gets a number in
  // each case.
  if (!text || StrToDouble(text, &v) != 0) {
    std::printf("*** error getting eps %s, using default value = %.2f\n", what, fallback);
    return fallback;
  }
  return v;
}

int MultiDefine(trackchain::Module& m) {
  return KV_MultiTrackChainDefineChain(m.manikin, m.joint, m.points.data(),
                                       static_cast<int>(m.points.size()));
}

}  // namespace

extern "C" {

int KV_MultiTrackChainInit() { return trackchain::Init(g); }
int KV_MultiTrackChainReInit() { return trackchain::ReInit(g); }
int KV_MultiTrackChainCancel() { return trackchain::Cancel(g); }
int KV_MultiTrackChainOk() { return trackchain::Ok(g); }
int KV_MultiTrackChainClose() { return trackchain::Close(g); }
int KV_MultiTrackChainUpdate() { return trackchain::Update(g); }
int KV_MultiTrackChainPicked(KDS_InputList* selected) { return trackchain::Pick(g, selected); }

// Does nothing unless points are being collected. The state moves on before the definition and
// returns to kCollect when that fails, so the collection stays open.
int KV_MultiTrackChainStopSelection() {
  if (g.state != trackchain::kCollect) return 0;
  g.state = trackchain::kDefined;
  if (KV_MultiTrackChainDefineChain(g.manikin, g.joint, g.points.data(),
                                    static_cast<int>(g.points.size())) != 0) {
    KV_MessageModule("W_KV_Main", "MP", KV_SEV_ERROR, KV_MB_OK, 69, nullptr, MSG_PAR_END);
    g.state = trackchain::kCollect;
    return 69;
  }
  // The targets: every point where it stands, with the fixed directions.
  g.targets.assign(g.points.size(), tDragLinkChainTarget{});
  for (std::size_t i = 0; i < g.points.size(); ++i) {
    KVS_GetBodyPointCoords(g.manikin, g.points[i], &g.targets[i].position);
    // The directions are unit vectors at right angles and form a right-handed set: (-1, 0, 0) x
    // (0, 0, 1) = (0, 1, 0). They are the same for all points, whatever the orientation of the
    // body there.
    g.targets[i].axis1 = t3DVector{-1, 0, 0};
    g.targets[i].axis2 = t3DVector{0, 0, 1};
    g.targets[i].axis3 = t3DVector{0, 1, 0};
  }
  trackchain::StartTracking(g);
  KV_StatuslineModule("MP", 7, MSG_PAR_END);
  return 0;
}

// The dragged point must come first in bodyPoints, and count includes it. Null points or a count
// below 1 give 23 before the kernel is called.
int KV_MultiTrackChainDefineChain(long manikin, long joint, const long* bodyPoints, int count) {
  if (!bodyPoints || count < 1) return 23;
  const double epsPos = Tolerance("ET_EpsPos", 1.0, "pos");
  const double epsOri = Tolerance("ET_EpsOri", 5.0, "ori");
  const long usePosition = Checked("CB_UsePosition") ? 1 : 0;
  std::vector<tDragLinkChainElement> elements(static_cast<std::size_t>(count));
  // The initialiser takes the orientation tolerance before the position one; both are doubles, so
  // swapping them would compile unnoticed.
  for (int i = 0; i < count; ++i)
    elements[static_cast<std::size_t>(i)] =
        tDragLinkChainElement{bodyPoints[i], usePosition, 0, 1, epsOri, epsPos};
  // Only the dragged point gets this orientation setting, while the position flag goes to all
  // points.
  if (Checked("CB_UseOrientation")) elements[0].orientationAxes = 1;
  // Joint 0 stands for no chain joint. lastChainJoint is set before the kernel answers, so it also
  // shows the joint of a refused definition.
  const long chainJoint = Checked("CB_FixGHZ") ? joint : 0;
  g.lastChainJoint = chainJoint;
  long rc = KVS_DragLinkChainInit(manikin, chainJoint, elements.data(), count,
                                  Checked("CB_OptimizePosture") ? 1 : 0,
                                  Checked("CB_UseSecondModel") ? 1 : 0);
  // The kernel still has a chain: it is ended and the definition tried once more with the same
  // elements. The second result counts.
  if (rc == KVSERR_CHAIN_ALREADY_INIT) {
    KVS_EndDragLinkChain(manikin, AS_END);
    rc = KVS_DragLinkChainInit(manikin, chainJoint, elements.data(), count,
                               Checked("CB_OptimizePosture") ? 1 : 0,
                               Checked("CB_UseSecondModel") ? 1 : 0);
  }
  if (rc != KVSERR_OK) {
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, 351, nullptr, MSG_PAR_END);
    return 23;
  }
  // Manikin and definition are recorded only after the kernel has accepted the chain.
  g.manikin = manikin;
  trackchain::RecordDefinition(manikin, chainJoint, bodyPoints[0]);
  return 0;
}

int KV_MultiTrackChainToWorldCoords(long manikin, double x, double y, double z) {
  // In macro replay the block is saved before the chain moves; when that fails, the step ends with
  // 8 and the posture is untouched.
  if (KV_MacroPlayMode() && trackchain::SaveBlock(g) != 0) return 8;
  if (g.targets.empty()) return 1;
  // The other targets keep the positions taken when the collection ended, which is what holds
  // those points in space.
  g.targets[0].position = t3DPoint{x, y, z};
  if (KVS_DragLinkChainCalc(manikin, g.targets.data(), static_cast<long>(g.targets.size())) !=
      KVSERR_OK)
    return 1;
  return trackchain::AfterDragStep(g, manikin, x, y, z);
}

int KV_MultiTrackChainState() { return g.state; }
int KV_MultiTrackChainPointCount() { return static_cast<int>(g.points.size()); }
long KV_MultiTrackChainLastChainJoint() { return g.lastChainJoint; }
void KV_MultiTrackChainReset() { trackchain::Reset(g); }

}  // extern "C"
