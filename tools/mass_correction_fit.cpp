// Fits the mass correction of the installation's standard bodies.
//
// For Man and Woman it builds the body through the kernel, adjusts it to
// every row of the typology table USA 18-70, measures the mass of the skin's
// volumes at correction factor 1 and the body measures the correction reads
// (KPH, TU, STL), and fits the four coefficients by least squares (in kg)
// so that the corrected mass follows the ANSUR II regression of body weight
// on TU, KPH and STL/KPH (data/sources/ansur2_weight_regression.csv).  For
// the Child, whose typology rows scale every measure with the stature (TU
// and STL/KPH follow KPH, so their coefficients cannot be told apart from
// the others), it fits the height and constant coefficients to the CDC 2000
// median weights for age (data/sources/cdc2000_child_weights.csv) so that
// the largest relative deviation is smallest: the adult shape scaled to a
// toddler's stature is lighter than a toddler, and a least-squares fit
// leaves the youngest rows far off while the others lie close.
//
// Usage: korvel_mass_fit --runtime DIR
// DIR is an installation folder holding korvelng.ini.  The program writes
//   DIR/data/mass/{G}MassDefinition.def  the "MassCorrection" element
//   DIR/data/sources/mass_correction.csv the coefficients and residuals
//   DIR/data/sources/mass_correction_rows.csv  every row's figures
// Exit 0 on success, 2 on a usage error, 1 on any other failure (the reason
// on standard error).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/source_table.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/common_code/mass/mass_correction.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "tools/installation.h"
#include "tools/mass_fit.h"

namespace {

namespace fs = std::filesystem;
using korvel_tools::ReadText;
using korvel_tools::WriteText;
using NSKorvel::KorvelManikin;
using NSKorvel::MeasureMap;

// A number with a fixed number of decimals; never a negative zero.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s(text);
  if (s[0] == '-' && std::stod(s) == 0.0) s.erase(0, 1);
  return s;
}

// One typology row of a body: its measures, the wanted weight, and what the
// kernel measured on the adjusted body.
struct Row {
  std::string code;
  MeasureMap measures;
  double target_kg = 0;
  double kph = 0, tu = 0, stl = 0;
  double skin_mass_kg = 0;
};

struct Fit {
  std::string gender;
  // BodyHeightCoeff, WaistCircumferenceCoeff, SH2BHRatioCoeff, ConstantCoeff
  // as the mass definition file holds them (length coefficients per 1000 mm).
  std::string coefficients[4];
  std::vector<Row> rows;
};

// The mass correction factor of a row from the written (rounded)
// coefficients, as the kernel evaluates it.
double Factor(const Fit& fit, const Row& row) {
  const double height = std::stod(fit.coefficients[0]) / 1000.0;
  const double waist = std::stod(fit.coefficients[1]) / 1000.0;
  return waist * row.tu + height * row.kph + std::stod(fit.coefficients[2]) * (row.stl / row.kph) +
         std::stod(fit.coefficients[3]);
}

// Replaces the manikin's mass correction by one of factor 1.
void UseUnitCorrection(KorvelManikin& manikin) {
  std::string text =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BMassCorrection BodyHeightCoeff=\"0\" WaistCircumferenceCoeff=\"0\" "
      "SH2BHRatioCoeff=\"0\" ConstantCoeff=\"1\"/></KORVELModelNode>";
  NSModelFoundation::ModelFile file(text, NSModelFoundation::ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> made(file.create(nullptr));
  auto* correction = dynamic_cast<NSCommonCode::MassCorrection*>(made.get());
  if (!correction) throw std::runtime_error("no mass correction made");
  made.release();
  correction->setManikin(manikin);
  manikin.getAttrList().addAttribute(new NSCommonCode::MassCorrectionAttr(
                                         NSModelFoundation::kAttrMassCorrection, correction, false),
                                     true);
}

const NSCommonCode::CenterOfGravity& WholeBodyCentre(const KorvelManikin& manikin) {
  for (auto* object : manikin.getAttachedObjects()) {
    if (auto* container = dynamic_cast<NSCommonCode::COGContainer*>(object)) {
      for (const auto* centre : container->getCenters()) {
        if (centre->getName() == "STE-COG") return *centre;
      }
    }
  }
  throw std::runtime_error("no centre of gravity STE-COG");
}

// Adjusts a body of `gender` to every row and measures it.
void Measure(const std::string& gender, std::vector<Row>& rows) {
  KorvelManikin manikin("MassFit", gender);
  UseUnitCorrection(manikin);
  const auto& centre = WholeBodyCentre(manikin);
  auto& admin = manikin.getBMAdmin();
  for (Row& row : rows) {
    admin.adjustManikin(row.measures);
    row.kph = admin.getBodyMeasureValue("KPH", true);
    row.tu = admin.getBodyMeasureValue("TU", true);
    row.stl = admin.getBodyMeasureValue("STL", true);
    row.skin_mass_kg = centre.getMass();
  }
}

// The rows of a gender's typology table (nation USA), in the table's
// order, with their measures at the nation's reference year.
std::vector<Row> TypologyRows(const std::string& gender, const std::vector<std::string>& codes) {
  NSKorvel::Typology typology(gender);
  typology.setNationAndAgeGroup("USA", gender == "Child" ? "0-12" : "18-70", 0);
  int start = 0, end = 0, reference = 0;
  typology.getAccelerationRange("USA", start, end, reference);
  std::vector<Row> rows;
  for (const std::string& code : codes) {
    Row row;
    row.code = code;
    try {
      row.measures = typology.getMeasuresOfType(code, reference);
    } catch (const std::exception& e) {
      throw std::runtime_error(gender + " row " + code + ": " + e.what());
    }
    rows.push_back(row);
  }
  return rows;
}

Fit FitAdult(const fs::path& runtime, const std::string& gender) {
  const SourceTable regression((runtime / "data/sources/ansur2_weight_regression.csv").string());
  int r = 0;
  while (r < regression.rows() && regression.text(r, "gender") != gender) ++r;
  if (r == regression.rows()) throw std::runtime_error("no weight regression of " + gender);
  std::vector<std::string> codes;
  for (int kph = 1; kph <= 5; ++kph) {
    for (int tu = 1; tu <= 3; ++tu) {
      for (int stl = 1; stl <= 3; ++stl) {
        codes.push_back(NSKorvel::Typology::makeClassKey(kph, tu, stl));
      }
    }
  }
  Fit fit{gender, {}, TypologyRows(gender, codes)};
  for (Row& row : fit.rows) {
    const double kph = row.measures.at("KPH"), tu = row.measures.at("TU");
    const double stl = row.measures.at("STL");
    row.target_kg = regression.number(r, "constant_kg") +
                    regression.number(r, "kph_kg_per_1000mm") * kph / 1000 +
                    regression.number(r, "tu_kg_per_1000mm") * tu / 1000 +
                    regression.number(r, "stl_over_kph_kg") * stl / kph;
  }
  Measure(gender, fit.rows);
  // mass = skin mass × (h·KPH/1000 + w·TU/1000 + s·STL/KPH + c)
  korvel_tools::Rows a;
  std::vector<double> b;
  for (const Row& row : fit.rows) {
    const double m = row.skin_mass_kg;
    a.push_back({m * row.kph / 1000, m * row.tu / 1000, m * row.stl / row.kph, m});
    b.push_back(row.target_kg);
  }
  const std::vector<double> c = korvel_tools::LeastSquares(a, b);
  for (int k = 0; k < 4; ++k) fit.coefficients[k] = Fixed(c[k], 6);
  return fit;
}

Fit FitChild(const fs::path& runtime) {
  const SourceTable weights((runtime / "data/sources/cdc2000_child_weights.csv").string());
  std::vector<std::string> codes;
  for (int r = 0; r < weights.rows(); ++r) codes.push_back(weights.text(r, "age_months"));
  Fit fit{"Child", {}, TypologyRows("Child", codes)};
  for (int r = 0; r < weights.rows(); ++r) fit.rows[r].target_kg = weights.number(r, "weight_kg");
  Measure("Child", fit.rows);
  // Relative deviation: (skin mass × (h·KPH/1000 + c)) / weight − 1.
  korvel_tools::Rows a;
  std::vector<double> b;
  for (const Row& row : fit.rows) {
    const double m = row.skin_mass_kg / row.target_kg;
    a.push_back({m * row.kph / 1000, m});
    b.push_back(1.0);
  }
  const std::vector<double> c = korvel_tools::Minimax(a, b);
  fit.coefficients[0] = Fixed(c[0], 6);
  fit.coefficients[1] = Fixed(0, 6);
  fit.coefficients[2] = Fixed(0, 6);
  fit.coefficients[3] = Fixed(c[1], 6);
  return fit;
}

// Replaces the "MassCorrection" element of a mass definition file (the
// generator writes it on one line) by one with the fitted coefficients.
void WriteCoefficients(const fs::path& runtime, const Fit& fit) {
  const fs::path path = runtime / "data/mass" / (fit.gender + "MassDefinition.def");
  std::string text = ReadText(path);
  const std::string open = "<MMassCorrection ";
  const auto begin = text.find(open);
  const auto end = begin == std::string::npos ? begin : text.find("/>", begin);
  if (end == std::string::npos || text.find(open, begin + 1) != std::string::npos)
    throw std::runtime_error(path.string() + ": not one MassCorrection element");
  const std::string element = open + "BodyHeightCoeff=\"" + fit.coefficients[0] +
                              "\" WaistCircumferenceCoeff=\"" + fit.coefficients[1] +
                              "\" SH2BHRatioCoeff=\"" + fit.coefficients[2] +
                              "\" ConstantCoeff=\"" + fit.coefficients[3] + "\"";
  text.replace(begin, end - begin, element);
  WriteText(path, text);
}

// The two source tables of the fit.
void WriteTables(const fs::path& runtime, const std::vector<Fit>& fits) {
  std::ostringstream summary, rows;
  summary << "gender,rows,kph_per_1000mm,tu_per_1000mm,stl_over_kph,constant,"
             "factor_min,factor_max,rms_residual_kg,max_residual_pct,target,fit\n";
  rows << "gender,row,kph_mm,tu_mm,stl_mm,skin_mass_kg,factor,mass_kg,target_kg,residual_kg,"
          "residual_pct\n";
  for (const Fit& fit : fits) {
    double squares = 0, worst = 0, low = 1e300, high = -1e300;
    for (const Row& row : fit.rows) {
      const double factor = Factor(fit, row);
      const double mass = factor * row.skin_mass_kg;
      const double residual = mass - row.target_kg;
      const double percent = 100 * residual / row.target_kg;
      squares += residual * residual;
      worst = std::max(worst, std::abs(percent));
      low = std::min(low, factor);
      high = std::max(high, factor);
      rows << fit.gender << "," << row.code << "," << Fixed(row.kph, 1) << "," << Fixed(row.tu, 1)
           << "," << Fixed(row.stl, 1) << "," << Fixed(row.skin_mass_kg, 3) << ","
           << Fixed(factor, 4) << "," << Fixed(mass, 3) << "," << Fixed(row.target_kg, 3) << ","
           << Fixed(residual, 3) << "," << Fixed(percent, 2) << "\n";
    }
    const bool child = fit.gender == "Child";
    summary << fit.gender << "," << fit.rows.size() << "," << fit.coefficients[0] << ","
            << fit.coefficients[1] << "," << fit.coefficients[2] << "," << fit.coefficients[3]
            << "," << Fixed(low, 4) << "," << Fixed(high, 4) << ","
            << Fixed(std::sqrt(squares / fit.rows.size()), 3) << "," << Fixed(worst, 2) << ","
            << (child ? "cdc2000_child_weights.csv:weight_kg"
                      : "ansur2_weight_regression.csv at the typology row")
            << "," << (child ? "minimax relative deviation (KPH and constant)" : "least squares kg")
            << "\n";
  }
  WriteText(runtime / "data/sources/mass_correction.csv", summary.str());
  WriteText(runtime / "data/sources/mass_correction_rows.csv", rows.str());
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(
      argc, argv, "korvel_mass_fit", [](const fs::path& runtime) {
        std::vector<Fit> fits = {FitAdult(runtime, "Man"), FitAdult(runtime, "Woman"),
                                 FitChild(runtime)};
        for (const Fit& fit : fits) WriteCoefficients(runtime, fit);
        WriteTables(runtime, fits);
      });
}
