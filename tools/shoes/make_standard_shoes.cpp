// Writes the installation's "Standard" shoes for every gender of
// "Genders.def": the model list files <G>ShoeModels and the shoe definition
// files <G>StandardLeft.def and <G>StandardRight.def; for Man and Woman also
// <G>PelkoLeft.def and <G>PelkoRight.def, the motion simulation's reference
// shoe "Pelko" (the same sole).
//
// Each shoe raises the manikin by half the shoe allowance for standing
// heights (Pheasant and Haslegrave, Bodyspace, 3rd ed., 2006: 25 mm for
// men, 45 mm for women; see runtime/data/shoes/README.md for children), so
// that a pair raises it by the whole allowance.  Its geometry is a sole one
// allowance thick under the foot of the standard manikin: a box of the
// median foot length and breadth of the installation's source tables,
// running from the heel (Tamber point Pternion) towards the toe tip
// (Acropodion), its top on the sole of the foot.
//
// Usage: make_standard_shoes <repository> <output folder>
// The manikins are built from <repository>/runtime; the output is the same
// on every run.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/matrix.h"
#include "base/source_table.h"
#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace {

using NSKorvel::KorvelManikin;
using NSModelFoundation::BodyPoint;

// Shoe allowance for standing heights, mm (Pheasant and Haslegrave 2006).
// Children have no published allowance there; they take the men's, the
// allowance of a flat shoe.
double ShoeAllowance(const std::string& gender) { return gender == "Woman" ? 45.0 : 25.0; }

// The value of `column` for (gender, dimension) in a source table; NaN when
// absent.
double SourceValue(const std::string& file, const std::string& gender, const std::string& dimension,
                   const std::string& column) {
  const SourceTable table(file);
  for (int row = 0; row < table.rows(); ++row) {
    if (table.text(row, "gender") == gender && table.text(row, "dimension") == dimension) {
      return table.number(row, column);
    }
  }
  return NAN;
}

// Median foot length and breadth (mm): ANSUR II medians for adults, the
// scaled child values of the child table.
void FootSize(const std::string& sources, const std::string& gender, double& length,
              double& breadth) {
  const bool child = gender == "Child";
  const std::string file = sources + (child ? "/ansur2_child_body.csv" : "/ansur2_base_bodies.csv");
  const char* column = child ? "value_mm" : "p50_mm";
  length = SourceValue(file, gender, "footlength", column);
  breadth = SourceValue(file, gender, "footbreadthhorizontal", column);
}

Point3d At(KorvelManikin& manikin, const std::string& name) {
  return manikin.findRef<BodyPoint>(name).getWorldCoordinates();
}

// The sole of one foot as an indexed mesh of 8 corners and 12 triangles
// (outward normals).
std::unique_ptr<NSCommonCode::ExternalObject> MakeSole(KorvelManikin& manikin,
                                                       const std::string& name, char side,
                                                       double length, double breadth,
                                                       double thickness) {
  const std::string s(1, side);
  const Point3d heel = At(manikin, "Pternion" + s);
  const Point3d toe = At(manikin, "Acropodion" + s);
  // The sole of the foot: the lower of the skin's sole points at the heel
  // and at the ball.
  const double top =
      std::min(At(manikin, "FU" + s + "_3_6").z(), At(manikin, "FB" + s + "_0_5").z());
  Vector3d along(toe.x() - heel.x(), toe.y() - heel.y(), 0);
  along.normalize();
  const Vector3d across(-along.y(), along.x(), 0);
  std::vector<Point3d> corners;
  for (double z : {top - thickness, top}) {
    for (double a : {0.0, length}) {
      for (double b : {-0.5 * breadth, 0.5 * breadth}) {
        corners.push_back(Point3d(heel.x(), heel.y(), z) + a * along + b * across);
      }
    }
  }
  // Corner k: bit 2 top, bit 1 toe end, bit 0 the +across side.
  const std::vector<std::vector<int>> faces = {
      {0, 3, 2}, {0, 1, 3}, {4, 6, 7}, {4, 7, 5},  // bottom, top
      {0, 5, 1}, {0, 4, 5}, {2, 3, 7}, {2, 7, 6},  // heel, toe
      {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3},  // sides
  };
  return std::make_unique<NSCommonCode::ExternalObject>(
      name, manikin, faces, corners, std::vector<int>(faces.size(), 0),
      std::map<int, std::string>{{0, "Sole"}}, "Sole", "", nullptr, Matrix4d(), false);
}

int Run(const std::string& repository, const std::string& out) {
  EnvSet("KORVEL_ROOT", repository.c_str());
  EnvDelete("KORVELNG_INI_FILE");
  const std::string sources = repository + "/runtime/data/sources";
  for (const std::string& gender : KorvelManikin::getListOfGenders()) {
    double length = 0, breadth = 0;
    FootSize(sources, gender, length, breadth);
    if (!std::isfinite(length) || !std::isfinite(breadth)) {
      std::cerr << "make_standard_shoes: no foot length or breadth for " << gender << "\n";
      return 1;
    }
    const double allowance = ShoeAllowance(gender);
    KorvelManikin manikin("Standard", gender);
    // Men and women also get the reference shoe of the motion simulation,
    // "Pelko": the same sole under that name.
    std::vector<std::string> models = {"Standard"};
    if (gender == "Man" || gender == "Woman") models.push_back("Pelko");
    for (const std::string& model : models) {
      for (char side : {'L', 'R'}) {
        const bool left = side == 'L';
        const std::string name = model + (left ? "Left" : "Right") + "Shoe";
        auto sole = MakeSole(manikin, name, side, length, breadth, allowance);
        NSKorvel::Shoe::writeDefinitionFile(
            out + "/" + gender + model + (left ? "Left" : "Right") + ".def", model, *sole,
            {{"Translation-z", 0.5 * allowance}});
      }
    }
    std::ofstream list(out + "/" + gender + "ShoeModels");
    for (const std::string& model : models) list << model << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: make_standard_shoes <repository> <output folder>\n";
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "make_standard_shoes: " << e.what() << "\n";
  }
  return 1;
}
