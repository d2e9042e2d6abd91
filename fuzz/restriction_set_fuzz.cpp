// Arbitrary bytes as a model file holding a restriction set: the file is
// read in the automatic form, a set is restored from its top element and
// bound to the test skeleton, and every restored restriction is asked for
// its status and, when it takes part in a computation, its values,
// derivatives and fulfilment.  Only the kernel's exceptions may come out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::NSPosturePrediction::Restriction;
using NSCommonCode::NSPosturePrediction::RestrSet;

BasicManikin* g_manikin = nullptr;
DOFSet* g_dofs = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The repository's installation tree, a private temporary directory for
  // the log (errors not logged), and a cipher key of the fuzzer's own.
  fuzz_support::UseRepositoryInstallation("restriction-set-fuzz");
  // The fixture's named parts live in a scope of their own, out of reach of
  // the lookups the inputs make.
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  registry.startCreation(nullptr, false);
  g_manikin = manikin_testing::MakeManikin().release();
  registry.endCreation();
  g_dofs = new DOFSet;
  for (auto it = g_manikin->begin<DegreeOfFreedom>(); it != g_manikin->end<DegreeOfFreedom>();
       ++it) {
    g_dofs->insert(*it);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  registry.startCreation(nullptr, false);
  try {
    ModelFile file(content, ModelFile::StringIO);
    RestrSet set(file.getTopNode(), "");
    fuzz_floor::Reached();
    try {
      set.setManikin(g_manikin);
    } catch (const BaseException&) {
    }
    for (const Restriction& r : set) {
      if (r.getStatus(g_manikin) != 0) continue;
      try {
        r.getValues();
        DOFSet dofs = *g_dofs;
        for (const DegreeOfFreedom& dof : r.getInfluencingDOFs()) dofs.insert(dof);
        r.getDerivatives(dofs);
        r.getBounds();
        r.isFulfilled();
        r.getSqrErrorDer(dofs);
      } catch (const BaseException&) {
      }
    }
    set.detachManikin(g_manikin);
  } catch (const BaseException&) {
  }
  registry.endCreation();
  return 0;
}
