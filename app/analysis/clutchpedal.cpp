/*
 * Takes the weights and key frames from the window, puts the active manikin into two postures in
 * turn and turns what it measures there into four ratings and one index, which go back into the
 * window. KV_CPDAStart drives everything: it checks all input before it touches the posture or the
 * cursor, and from then on every exit passes through its finish lambda. The measuring helpers read
 * the posture that the last KeyFrame call left, so each rating has to be taken before the next key
 * frame is set. The rating functions are plain arithmetic without state.
 */
#include "app/analysis/clutchpedal.h"

#include <cmath>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/manstate.h"
#include "app/toolkit/kvpointselect.h"
#include "base/matrix_NxM.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_ClutchPedalDiscomfort";
constexpr const char* kParameter = "W_KV_ClutchPedalDiscomfort.GB_Parameter.";

// Field("Heel", "ET_Value") looks up W_KV_ClutchPedalDiscomfort.GB_Parameter.GB_Heel.ET_Value.
DM_ID Field(const char* name, const char* child) {
  return KV_FindObject((std::string(kParameter) + "GB_" + name + "." + child).c_str());
}
// A missing field or null content becomes an empty string, so the caller's number parsing decides
// whether the input is refused.
std::string Input(const char* name) {
  const DM_ID o = Field(name, "ET_Value");
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}
void Output(const char* name, double value) {
  char t[40];
  StrFromDoubleDP(t, sizeof t, value, 2);
  if (const DM_ID o = Field(name, "ET_Index")) BdmSetString(o, DMA_content, 0, t);
}
std::string Label(const char* name) {
  const char* t = KV_GetStringFromISA((std::string("TX_KV_") + name).c_str());
  return t ? t : name;
}
int Refuse(long number, const char* name) {
  const std::string label = Label(name);
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, label.c_str(),
             MSG_PAR_END);
  return static_cast<int>(number);
}

// The key frame's posture; false when it cannot be computed.
bool KeyFrame(long man, int keyFrame) {
  // A key frame number that maps to frame 0 or below fails here, before any posture is computed.
  const long frame = TW_MapKeyFrameNumToFrameNum(man, keyFrame);
  return frame > 0 && TW_CalcPosture(man, frame) == 0;
}

// The third angle of the left ankle; the name of the failing call, or null.
const char* AnkleAngle(long man, double* z) {
  long id = 0;
  t3DAngle a{};
  if (KVS_MapName2Id(man, MPM_JOINT, "GSPL", &id) != KVSERR_OK) return "KVS_MapName2Id";
  if (KVS_GetJointAngles(man, id, &a) != KVSERR_OK) return "KVS_GetJointAngles";
  *z = a[2];
  return nullptr;
}

// The knee's load at the end key frame: the length of the weight moment of
// "GKNL" against the maximum moment about it, when the knee carries a
// dynamic load of the key frame; 0 otherwise and when the moments cannot
// be computed.
double KneeRating(long man, int keyFrame) {
  long knee = 0;
  if (KVS_MapName2Id(man, MPM_JOINT, "GKNL", &knee) != KVSERR_OK) return 0;
  tTWDynamicParameter dynamic{};
  TW_InitDynamicParameter(&dynamic);
  const long frame = TW_MapKeyFrameNumToFrameNum(man, keyFrame);
  bool loaded = false;
  if (TW_GetDynamicParameter(man, frame, &dynamic) == 0)
    for (long i = 0; i < dynamic.count; ++i) loaded = loaded || dynamic.jointIds[i] == knee;
  // Runs also when the parameters could not be read; loaded carries the answer past the release.
  TW_DeleteDynamicParameter(&dynamic);
  if (!loaded) return 0;
  tMatrixNxM* grid = MAT_AllocMatrixNxM(4, 4);
  if (!grid) return 0;
  t3DVector force{}, receding{};
  double maximum = 0, largest = 0;
  double rating = 0;
  // The test of maximum guards the division: a moment of (3, 0, 4) against a maximum of 50 gives 5
  // / 50 = 0.1.
  if (KVS_GetJointMoments(man, knee, &force, &receding, grid, &maximum, &largest) == KVSERR_OK &&
      maximum > 0)
    rating = std::sqrt(force.x * force.x + force.y * force.y + force.z * force.z) / maximum;
  MAT_FreeMatrixNxM(grid);
  return rating;
}

}  // namespace

// Linear between the four support points and 1 beyond both ends: 70 gives 1 - 10 / 20 = 0.5, 80 to
// 100 give 0, and 105 gives 0.5.
double KV_CPDAAnkleRating(double x) {
  static const double kX[4] = {60, 80, 100, 110}, kY[4] = {1.0, 0.0, 0.0, 1.0};
  if (!(x > kX[0])) return kY[0];  // also for a NaN
  // x is above kX[0] here, so the first k with x <= kX[k] names the piece that holds x.
  for (int k = 1; k < 4; ++k)
    if (x <= kX[k]) return kY[k - 1] + (x - kX[k - 1]) / (kX[k] - kX[k - 1]) * (kY[k] - kY[k - 1]);
  return kY[3];
}

// 0 when the foot point lies 87.5 below the seat point, 1 at equal height or 175 below. There is
// no upper limit: 87.5 above gives 2.
double KV_CPDAHeelRating(double py, double sy) { return std::fabs(-87.5 - (py - sy)) / 87.5; }

double KV_CPDAIndex(double startAnkle, double endAnkle, double knee, double heel, double ws,
                    double we, double wt, double wh, double scale) {
  const double weights = wh + wt + ws + we;
  // KV_CPDAStart refuses negative weights, so for its calls the sum is 0 only when all four
  // weights are. The scale is a factor and not part of the sum.
  if (weights == 0) return 0;
  return (ws * startAnkle + we * endAnkle + wt * knee + wh * heel) * scale / weights;
}

extern "C" {

int KV_CPDAInit() {
  if (const DM_ID group =
          KV_FindObject((std::string(kParameter) + "GB_SeatReferencePoint").c_str()))
    KV_PointSelectInit(group, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  return 0;
}

int KV_CPDAStart() {
  long man = 0;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK || man <= 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  double seat[3] = {0, 0, 0};
  const DM_ID group = KV_FindObject((std::string(kParameter) + "GB_SeatReferencePoint").c_str());
  // Only the y coordinate enters the heel rating, so only that one has to be finite.
  if (!group || KV_PointSelectGetPoint(group, seat) != 0 || !std::isfinite(seat[1])) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10140, nullptr, MSG_PAR_END);
    return 10140;
  }
  int frames[2] = {0, 0};
  const char* frameNames[2] = {"StartKeyFrameNumber", "EndKeyFrameNumber"};
  for (int k = 0; k < 2; ++k)
    if (StrToInt(Input(frameNames[k]).c_str(), &frames[k]) != 0)
      return Refuse(10142, frameNames[k]);
  // JointTorque, Heel, StartAnkle, EndAnkle, ScaleFactor
  const char* names[5] = {"JointTorque", "Heel", "StartAnkle", "EndAnkle", "ScaleFactor"};
  double w[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < 5; ++k)
    if (StrToDouble(Input(names[k]).c_str(), &w[k]) != 0 || !std::isfinite(w[k]))
      return Refuse(10142, names[k]);
  // Examined in the order of their names.
  for (int k : {3, 1, 0, 4, 2})
    if (w[k] < 0) return Refuse(10143, names[k]);

  KV_SetGUIWaitCursor(1);
  tKvManState saved{};
  KV_SaveManState(&saved, KV_MS_POSTURE);
  // The posture is restored before the saved state is freed. Every return below has to go through
  // here, or the manikin stays in a key frame's posture under a wait cursor.
  auto finish = [&](int result) {
    KV_RestoreManState(&saved, KV_MS_POSTURE);
    KV_FreeManState(&saved);
    KV_SetGUIWaitCursor(0);
    return result;
  };
  // Cleans up first, so the message appears with the old posture and the normal cursor; the same
  // holds for internal.
  auto failedFrame = [&](int keyFrame) {
    finish(0);
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10141, nullptr, MSG_PAR_INT, keyFrame, MSG_PAR_END);
    return 10141;
  };
  auto internal = [&](const char* call) {
    finish(0);
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, call, MSG_PAR_END);
    return 23;
  };
  if (!KeyFrame(man, frames[0])) return failedFrame(frames[0]);
  double z = 0;
  if (const char* call = AnkleAngle(man, &z)) return internal(call);
  // A third angle of 20 gives x = 70 and the rating 0.5; an angle of 0 gives x = 90 and the rating
  // 0.
  const double startAnkle = KV_CPDAAnkleRating(90 - z);
  // Replaces the start posture; the ankle, knee and foot values below all belong to the end key
  // frame.
  if (!KeyFrame(man, frames[1])) return failedFrame(frames[1]);
  if (const char* call = AnkleAngle(man, &z)) return internal(call);
  const double endAnkle = KV_CPDAAnkleRating(90 - z);
  const double knee = KneeRating(man, frames[1]);
  long foot = 0;
  t3DPoint p{};
  if (KVS_MapName2Id(man, MPM_BODYPOINT, "FUL_3_6", &foot) != KVSERR_OK)
    return internal("KVS_MapName2Id");
  if (KVS_GetBodyPointCoords(man, foot, &p) != KVSERR_OK) return internal("KVS_GetBodyPointCoords");
  const double heel = KV_CPDAHeelRating(p.y, seat[1]);
  // w follows the order of names, not that of the parameters: 2 and 3 are the ankles, 0 the knee,
  // 1 the heel, 4 the scale.
  const double index = KV_CPDAIndex(startAnkle, endAnkle, knee, heel, w[2], w[3], w[0], w[1], w[4]);
  Output("JointTorque", knee);
  Output("Heel", heel);
  Output("StartAnkle", startAnkle);
  Output("EndAnkle", endAnkle);
  // The index field of the scale factor's group shows the weighted total.
  Output("ScaleFactor", index);
  return finish(0);
}

}  // extern "C"
