// The joint capacity assessment window.
#include "app/autonomy/jointcapacityassessment.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "misc/process/NasaDisComfCalc.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Turns the ticked body regions into a calculation for the active manikin and writes one coloured
// table row per analysed joint. KV_JointCapacityAssessment does the whole pass and keeps nothing
// between calls, so each run reads the boxes and the manikin afresh. It is run directly by
// KV_UpdateJointCapacityAssessm and, once that has registered Update, by the analysis updates too.
const char* const kWindow = "W_KV_JointCapacityAssessment";

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

// A box that cannot be found counts as not ticked.
bool Ticked(const char* box) {
  const DM_ID o = Obj(box);
  return o && BdmGetBoolean(o, DMA_active, 0);
}

void Update(int) { KV_JointCapacityAssessment(); }

// The joint's name in the form; empty when the kernel has none.
std::string Name(long manikin, long joint, long form) {
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, joint, form, &name) != KVSERR_OK || !name) return {};
  // Copied before the kernel's string is released; the pointer must not be used after that.
  std::string s = name;
  kvsFreeString(&name);
  return s;
}

void Fill(DM_ID table, long manikin, const NasaDisComfResult* result) {
  if (!table) return;
  const std::size_t n = result ? result->getAnalysisValues().size() : 0;
  // Row 1 is the title row, so n results need n + 1 rows. A null result leaves the title alone,
  // which is how the table is emptied.
  BdmSetInteger(table, DMA_rowcount, 0, static_cast<DM_Int>(n + 1));
  for (std::size_t k = 0; k < n; ++k) {
    const NasaDisComfResultValue& v = result->getAnalysisValues()[k];
    const std::string generic = Name(manikin, v.getJoint(), OF_GENERIC);
    if (generic.empty()) continue;
    const std::string individual = Name(manikin, v.getJoint(), OF_INDIVIDUAL);
    // Table rows count from 1 and the first holds the titles: result 0 goes to row 2.
    const DM_UInt row = static_cast<DM_UInt>(k + 2);
    char share[32];
    // The text is rounded to whole percent while the colour uses the exact share: 0.904 reads "90"
    // but is already red.
    std::snprintf(share, sizeof share, "%.0f", v.getValue() * 100);
    BdmSetStringIdx(table, DMA_content, row, 1, generic.c_str());
    BdmSetStringIdx(table, DMA_content, row, 2, individual.c_str());
    BdmSetStringIdx(table, DMA_content, row, 3, share);
    if (const DM_ID colour = KV_FindObject(KV_JointCapacityColour(v.getValue())))
      for (DM_UInt c = 1; c <= 3; ++c) BdmSetColorIdx(table, DMA_bgc, row, c, colour);
  }
}

}  // namespace

const char* KV_JointCapacityColour(double value) {
  // Both limits belong to the lower colour: exactly 0.75 is green, exactly 0.9 yellow. A NaN fails
  // both comparisons and ends up red.
  if (value <= 0.75) return "BaseGui_Color_Green";
  if (value <= 0.9) return "BaseGui_Color_Yellow";
  return "BaseGui_Color_Red";
}

int KV_JointCapacityAssessment() {
  const DM_ID table = Obj("GB_Result.TF_Result");
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    if (table) BdmSetInteger(table, DMA_rowcount, 0, 1);
    return 10;
  }
  NasaDisComfParam param;
  // The whole body takes precedence: when it is ticked, the boxes of the single regions are not
  // read.
  if (Ticked("GB_BodyRegion.CB_WholeBody")) {
    param.addBodyRegion(NDB_WHOLE_BODY);
  } else {
    const struct {
      const char* box;
      tNasaDiscomfBodyRegion region;
    } regions[] = {{"GB_BodyRegion.CB_Spine", NDB_SPINE},
                   {"GB_BodyRegion.CB_Arms", NDB_ARMS},
                   {"GB_BodyRegion.CB_Legs", NDB_LEGS},
                   {"GB_BodyRegion.CB_LeftHand", NDB_LEFT_HAND},
                   {"GB_BodyRegion.CB_RightHand", NDB_RIGHT_HAND}};
    for (const auto& r : regions)
      if (Ticked(r.box)) param.addBodyRegion(r.region);
  }
  // Either kind of error ends in the same message and an emptied table, so no shares of an earlier
  // posture stay visible. The function still returns 0.
  try {
    const NasaDisComfCalc calc(manikin, param);
    const NasaDisComfResult result = calc.calcResult();
    Fill(table, manikin, &result);
  } catch (const NasaError&) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "the joint capacity calculation", MSG_PAR_END);
    Fill(table, manikin, nullptr);
  } catch (const BaseError&) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "the joint capacity calculation", MSG_PAR_END);
    Fill(table, manikin, nullptr);
  }
  return 0;
}

extern "C" {

int KV_UpdateJointCapacityAssessm() {
  // Kept for the whole run of the program, so opening the window again does not register the
  // update a second time.
  static bool registered = false;
  if (!registered) {
    KV_AddUpdateFunction(kWindow, 289, Update);
    registered = true;
  }
  KV_JointCapacityAssessment();
  return 0;
}

}  // extern "C"
