// A name-mapping model file for a manikin, then name look-ups: the input is
// the file, a zero byte and blank-separated names to look up (the mapped
// names of the file are looked up too).  Every look-up answers or raises
// the manikin's name error; a name found by find resolves through
// mapNameToGenName to the same element.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_temp_dir.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using namespace NSModelFoundation;

const std::string& Dir() { return fuzz_support::TempDir("name-mapping-fuzz"); }

BasicManikin& Manikin() {
  static std::unique_ptr<BasicManikin> manikin = [] {
    std::unique_ptr<BasicManikin> m = manikin_testing::MakeManikin();
    m->setUserDefName("InnerModel.Head", "Crown");
    m->setUserDefName("LAnkle", "Foot");
    return m;
  }();
  return *manikin;
}

template <class F>
void NameError(F f) {
  try {
    f();
  } catch (const BasicManikinException& e) {
    if (e.getErrorNum() != 20001 && e.getErrorNum() != 20003) abort();
  }
}

void LookUp(BasicManikin& manikin, const std::string& name) {
  BodyPoint* point = nullptr;
  NameError([&] { point = manikin.find<BodyPoint>(name); });
  NameError([&] { manikin.find<SimpleBodyPart>(name); });
  NameError([&] { manikin.find<DegreeOfFreedom>(name); });
  NameError([&] {
    const std::string generic = manikin.mapNameToGenName(name);
    if (point && manikin.find<BodyPoint>(generic) != point) abort();
  });
  NameError([&] {
    std::string owner, local;
    manikin.splitQualifiedName(name, owner, local);
  });
  NameError([&] { manikin.getAllNames(name); });
  NameError([&] { manikin.findSymmetryInfo<BodyPoint>(name); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  unsetenv("KORVELNG_INI_FILE");
  fuzz_support::UseQuietTempDir("name-mapping-fuzz");
  Manikin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string file = Dir() + "/names.map";
  fuzz_support::WriteFile(file, in.substr(0, cut));
  BasicManikin& manikin = Manikin();
  try {
    manikin.loadNameMapping(file, true);
    fuzz_floor::Reached();
  } catch (const BaseException&) {
  }
  std::vector<std::string> names = {"", "Head", "Crown", "Foot", "InnerModel.KneeL", "x.y"};
  for (const auto& entry : manikin.getMappedNames()) {
    names.push_back(entry.first);
    names.push_back(entry.second);
  }
  if (cut != std::string::npos) {
    const std::string rest = in.substr(cut + 1);
    std::size_t pos = 0;
    while (names.size() < 100) {
      const std::size_t start = rest.find_first_not_of(' ', pos);
      if (start == std::string::npos) break;
      const std::size_t end = rest.find(' ', start);
      names.push_back(rest.substr(start, end - start));
      if (end == std::string::npos) break;
      pos = end;
    }
  }
  for (const std::string& name : names) LookUp(manikin, name);
  return 0;
}
