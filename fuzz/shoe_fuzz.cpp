// Arbitrary bytes as one of the files a shoe is made from, on the fixture
// installation with a private SHOE_DEFINITION folder; the first byte picks
// the file, the rest is its content:
//   0  the gender's model list "FixtureShoeModels": the models are listed
//      and the left shoe of each of the first three is made
//   1  the left definition file of the listed model "Fuzz"
//   2  the geometry file a shoe library's model "Geo" names for its left
//      shoe (its definition file is a valid one)
// A shoe that was made is copied, saved, put on the manikin with its right
// partner and taken off again.  Only the kernel's exceptions may leave
// these calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/save_fuzz_support.h"
#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/anthropometry/shoe_library.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using NSKorvel::KorvelManikin;
using NSKorvel::Shoe;
using NSKorvel::ShoeLibrary;

std::string g_dir;
// Lives until the process ends and is never destroyed: the kernel's own
// process-wide tables may go before a global object would.
KorvelManikin* g_manikin = nullptr;

template <class F>
void Attempt(F&& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException&) {
  }
}

std::string Path(const std::string& name) { return g_dir + "/" + name; }

// A sole of two triangles named `object` on the manikin.
std::unique_ptr<NSCommonCode::ExternalObject> Sole(const std::string& object) {
  return std::make_unique<NSCommonCode::ExternalObject>(
      object, *g_manikin,
      std::vector<std::vector<Point3d>>{{{0, 0, -10}, {100, 0, -10}, {0, 40, -10}},
                                        {{100, 0, -10}, {100, 40, -10}, {0, 40, -10}}});
}

// The valid files every input starts from.
void WriteValidFiles() {
  fuzz_support::WriteFile(Path("FixtureShoeModels"), "Fuzz\n");
  for (const char* model : {"Fuzz", "Geo"}) {
    for (const char* side : {"Left", "Right"}) {
      const std::string name = std::string("Fixture") + model + side;
      Shoe::writeDefinitionFile(Path(name + ".def"), model, *Sole(name), {{"Translation-z", 12}});
    }
  }
  fuzz_support::WriteFile(Path("geo-left.xml"), "");
}

// The library of the model "Geo": its left shoe's object from geo-left.xml.
ShoeLibrary GeoLibrary() {
  ShoeLibrary::TShoeModel model;
  model.name = "Geo";
  model.genders = {"Fixture"};
  model.directory = g_dir;
  model.leftFileName = "FixtureGeoLeft.def";
  model.rightFileName = "FixtureGeoRight.def";
  model.leftGeomFileName = "geo-left.xml";
  ShoeLibrary library;
  library.setShoeModel(model);
  return library;
}

// Everything a shoe that was made is used for.
void UseShoe(const Shoe& shoe, const std::string& model, const ShoeLibrary* library) {
  fuzz_floor::Reached();
  const Shoe copy(shoe);
  shoe.getDOFAdjustments();
  Attempt([&] { fuzz_support::SaveToDocument(copy); });
  Attempt([&] {
    g_manikin->attachShoes(model, true, library);
    g_manikin->removeShoes(true);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir =
      fuzz_support::UseFixtureInstallation("shoe-fuzz", {"SHOE_DEFINITION"}) + "/SHOE_DEFINITION";
  g_manikin = new KorvelManikin("M", "Fixture");
  WriteValidFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int which = data[0] % 3;
  WriteValidFiles();
  Attempt([&] { Shoe::setShoeLibrary(""); });
  if (which == 0) {
    fuzz_support::WriteFile(Path("FixtureShoeModels"), text);
    Attempt([&] {
      Shoe::setShoeLibrary("");
      Shoe::getListOfShoeModels();
      const std::vector<std::string> models = Shoe::getListOfShoeModels("Fixture");
      fuzz_floor::Reached();
      for (std::size_t k = 0; k < models.size() && k < 3; ++k) {
        Attempt([&] {
          std::unique_ptr<Shoe> shoe(Shoe::createShoe(*g_manikin, Shoe::Left, models[k], nullptr));
          UseShoe(*shoe, models[k], nullptr);
        });
      }
    });
  } else if (which == 1) {
    fuzz_support::WriteFile(Path("FixtureFuzzLeft.def"), text);
    Attempt([&] {
      std::unique_ptr<Shoe> shoe(Shoe::createShoe(*g_manikin, Shoe::Left, "Fuzz", nullptr));
      UseShoe(*shoe, "Fuzz", nullptr);
    });
  } else {
    fuzz_support::WriteFile(Path("geo-left.xml"), text);
    const ShoeLibrary library = GeoLibrary();
    Attempt([&] {
      std::unique_ptr<Shoe> shoe(Shoe::createShoe(*g_manikin, Shoe::Left, "Geo", &library));
      UseShoe(*shoe, "Geo", &library);
    });
  }
  return 0;
}
