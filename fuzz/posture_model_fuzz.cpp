// Arbitrary bytes as the file of a listed posture model, found through the
// posture-model registry (any registered class may come out).  A posture
// model that comes out is evaluated on the small manikin of the kernel's
// tests (objective, both gradients, probabilities, neutral postures; its
// skeleton points "Head", "LAnkle" and "RAnkle" for a line's lean).  Reading
// and evaluating must fail cleanly, never crash or loop; deleting the
// registry afterwards leaves no model behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::PostureModel;
using NSCommonCode::ProbabilityBasedPostureModel;

std::string g_dir;

void Exercise(PostureModel& model) {
  std::unique_ptr<BasicManikin> manikin = manikin_testing::MakeManikin();
  DOFSet dofs;
  for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it)
    dofs.insert(*it);
  auto attempt = [](auto&& f) {
    try {
      f();
    } catch (const BaseException&) {
    }
  };
  attempt([&] { model.evaluate(*manikin); });
  attempt([&] { model.evaluateGradient(*manikin, dofs); });
  attempt([&] { model.setNeutralPosture(*manikin, dofs); });
  attempt([&] { model.evaluate(*manikin); });
  attempt([&] { model.setNeutralPosture(*manikin); });
  attempt([&] { model.evaluateGradient(*manikin, dofs); });
  const std::vector<DegreeOfFreedom> list(dofs.begin(), dofs.end());
  std::vector<double> dense(list.size(), 0.0);
  attempt([&] { model.addDenseGradient(*manikin, list, dofs, dense.data()); });
  if (auto* probability = dynamic_cast<ProbabilityBasedPostureModel*>(&model)) {
    for (const auto& entry : probability->getEntries()) {
      attempt([&] { probability->evalProbabilityFunction(*manikin, entry.first); });
      attempt([&] { probability->getOptimalAngle(entry.first); });
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("posture-model-fuzz");
  g_dir = fuzz_support::UseQuietTempDir("posture-model-fuzz");
  fuzz_support::WriteConfiguration(g_dir,
                                   "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                   "POSTURE_MODELS \"" +
                                       g_dir + "\"\n");
  fuzz_support::WriteFile(g_dir + "/PostureModels", "m\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_dir + "/m.pm", std::string(reinterpret_cast<const char*>(data), size));
  try {
    if (PostureModel* model = PostureModel::find("m")) {
      fuzz_floor::Reached();
      Exercise(*model);
    }
  } catch (const BaseException&) {
  }
  PostureModel::resetRegistry();
  return 0;
}
