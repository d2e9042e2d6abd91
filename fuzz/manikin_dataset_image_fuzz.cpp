// Arbitrary bytes as a memory image of a manikin data set, loaded into the
// standard Man through the manikin facade: the first byte chooses the load
// (modulo 6: posture, body measures, posture limits, names and activity,
// the task, the reference points), the rest is the image.  Each input is
// taken or refused with an InterfaceException; any other exception, a crash
// or a leak is a finding, and so is, after the load:
//   - a creation scope left open (the registry holds another number of
//     scopes than before the load; for reference points, which are kept in
//     a scope of their own, a creation still open),
//   - a manikin the load changed (the record of his complete state,
//     model_record.h, is no longer the start's) that can no longer be saved
//     completely; one recorded as at the start saves as the start did,
//   - a refused image that changed the posture,
//   - a refused task image that changed the task,
//   - a reference-point image refused as not being one that changed the
//     reference points, or taken points that cannot be saved again.
// A changed Man is put back before the next input (the start's image of
// the kind loaded again) and made anew when his record is still not the
// start's (names and activity merge; a refused image may have changed him),
// so every input meets the same manikin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

enum Kind {
  kPosture = 0,
  kBodyMeasure = 1,
  kPostureLimits = 2,
  kNamesAndActivity = 3,
  kTask = 4,
  kRefPoints = 5
};

struct Subject {
  std::unique_ptr<KorvelManikin> man;
  // The start state's images and the record of its complete state.
  std::string posture, body_measure, limits, ref_points, task, record;
};
Subject g_subject;

Manikin Facade() { return Manikin(g_subject.man.get(), false); }

using TaskAttr = NSModelFoundation::Attribute<NSCommonCode::NSPosturePrediction::RestrSet*>;

// A new standard Man with typology information (so that a body-measure
// image of a man applies) and an empty task with one restriction, and its
// start images.
void NewMan() {
  g_subject.man = std::make_unique<KorvelManikin>("Fuzz", "Man");
  auto set = std::make_unique<NSCommonCode::NSPosturePrediction::RestrSet>();
  NSCommonCode::NSPosturePrediction::RestrSet& task = *set;
  auto attribute = std::make_unique<TaskAttr>(NSModelFoundation::kAttrTask, set.release(), true);
  g_subject.man->getAttrList().addAttribute(attribute.get(), true);
  attribute.release();
  task.setManikin(g_subject.man.get());
  Manikin facade = Facade();
  facade.createTorsoAngleRestriction(0.1, "");
  Manikin::tLeadingMeasures middle{};
  for (int i = 0; i < 3; ++i) {
    middle.measures[i].mode = 0;
    middle.measures[i].typeClass = i == 0 ? 2 : 1;
  }
  facade.setTypology(middle, "USA", "18-70", 2012, nullptr);
  facade.saveMemoryPosture(g_subject.posture);
  facade.saveMemoryBodyMeasure(g_subject.body_measure);
  facade.saveMemoryPostureLimits(g_subject.limits);
  // Two reference points: a rigid one and one on a body point.
  NSKorvel::NSInterface::BodyPart part = facade.findBodyPart("BEC");
  NSKorvel::NSInterface::IBodyPoint h_point = facade.findBodyPoint("PHPT");
  facade.createRefPoint(part, h_point.getWorldCoordinates(), "FuzzRigid", true);
  facade.createRefPoint(h_point, "FuzzOnH");
  facade.saveMemoryRefPoint(g_subject.ref_points);
  facade.saveMemoryTask(g_subject.task);
  const std::string record = NSModelFoundation::ModelRecord::of(*g_subject.man);
  // A Man made anew is the first one's like.
  if (!g_subject.record.empty() && record != g_subject.record) std::abort();
  g_subject.record = record;
}

// Whether the Man's complete state is no longer the start's.
bool Changed() { return NSModelFoundation::ModelRecord::of(*g_subject.man) != g_subject.record; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("manikin_dataset_image_fuzz");
  NewMan();
  // The start state saves completely (every state recorded like it does).
  std::string complete;
  Facade().saveMemoryComplete(complete);
  // The Man goes before the kernel's own tables do at exit.
  std::atexit([] { g_subject.man.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 6;
  const std::string image(reinterpret_cast<const char*>(data) + 1, size - 1);
  Manikin facade = Facade();
  const auto& registry = NSModelFoundation::SaveRestoreRegistry::getInstance();
  const std::size_t scopes = registry.scopeCount();
  bool taken = true;
  int refusal = 0;
  try {
    switch (kind) {
      case kPosture:
        facade.loadMemoryPosture(image);
        break;
      case kBodyMeasure:
        facade.loadMemoryBodyMeasure(image);
        break;
      case kPostureLimits:
        facade.loadMemoryPostureLimits(image);
        break;
      case kNamesAndActivity:
        facade.loadMemoryNamesAndBPActivity(image);
        break;
      case kTask:
        facade.loadMemoryTask(image);
        break;
      default:
        facade.loadMemoryRefPoint(image);
        break;
    }
    fuzz_floor::Reached();
  } catch (const InterfaceException& e) {
    taken = false;
    refusal = e.getErrorcode();
  }
  if (kind == kRefPoints) {
    // Taken reference points live in a scope of their own: here no
    // creation may be left open (closing one more must fail).
    bool open = true;
    try {
      NSModelFoundation::SaveRestoreRegistry::getInstance().endCreation();
    } catch (const NSModelFoundation::BaseException&) {
      open = false;
    }
    if (open) std::abort();
  } else if (registry.scopeCount() != scopes) {
    std::abort();
  }
  // A changed Man still saves completely; one recorded as at the start
  // saves as the start did.
  const bool changed = Changed();
  std::string saved;
  try {
    if (changed) facade.saveMemoryComplete(saved);
    facade.saveMemoryPosture(saved);
  } catch (const InterfaceException&) {
    std::abort();
  }
  const long restrictions = facade.getTask().getNumOfRestrictions();
  if (kind == kRefPoints) {
    std::string points;
    try {
      facade.saveMemoryRefPoint(points);
    } catch (const InterfaceException&) {
      std::abort();
    }
    // An image that holds no reference points leaves them alone; one whose
    // points could not all be made leaves none or those it made.
    if (refusal == InterfaceException::INVALID_REFPOINT_FILE && points != g_subject.ref_points) {
      std::abort();
    }
    if (saved != g_subject.posture || restrictions != 1) std::abort();
    if (changed) facade.loadMemoryRefPoint(g_subject.ref_points);
  } else if (!taken) {
    // A refused image leaves the posture and the task as they were.
    if (saved != g_subject.posture || restrictions != 1) std::abort();
  } else if (changed) {
    if (kind == kTask) {
      // What was restored saves again.
      try {
        facade.saveMemoryTask(saved);
      } catch (const InterfaceException&) {
        std::abort();
      }
    }
    switch (kind) {
      case kPosture:
        facade.loadMemoryPosture(g_subject.posture);
        break;
      case kBodyMeasure:
        facade.loadMemoryBodyMeasure(g_subject.body_measure);
        break;
      case kPostureLimits:
        facade.loadMemoryPostureLimits(g_subject.limits);
        break;
      case kTask:
        facade.loadMemoryTask(g_subject.task);
        break;
      default:
        // Names and activities taken do not go by loading the start's again.
        break;
    }
  }
  if (changed && Changed()) NewMan();
  return 0;
}
