// Measures of a typology type: secular acceleration (generic growth of the
// scalable measures, or an individual polynomial transition from a start
// table to an end table), the blend of two measure maps, the adult measures
// of a type code and the child measures of an age.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"

namespace NSKorvel {

namespace {

// Passed as the source of each exception thrown through Fail.
const char* const kSource = "Typology";

// The caller passes its own __LINE__, so the exception names the place of the failed check and not
// this helper. Because the function never returns, code after a failed check can rely on the
// condition.
[[noreturn]] void Fail(int line, int error, const std::string& info = "") {
  throw KorvelAnthropometryException(kSource, line, error, info);
}

// A type code read as a decimal integer, as far as it is one (0 when it
// does not start with a number; clamped to the range of int).
int CodeAsInteger(const std::string& code) {
  errno = 0;
  // strtol stops at the first character that is no digit, so "12a" gives 12 and "abc" gives 0. The
  // clamp is needed where long is wider than int, since the cast alone would not keep a large
  // value in range.
  long value = std::strtol(code.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

// Looks the code up in the start table and, if it is filled, in the end table, caps the year, and
// then lets the acceleration type of the selected age group decide how the start row becomes the
// row of that year.
MeasureMap Typology::getMeasuresOfType(const std::string& code, int year) const {
  if (nation_.empty()) Fail(__LINE__, 9);
  if (ageGroup_.empty()) Fail(__LINE__, 11);
  auto start = startTable_.find(code);
  if (start == startTable_.end()) Fail(__LINE__, 13, code);
  // Counted as soon as the start row is found, so a code missing from the end table still counts.
  ++rowsRead_;
  auto end = endTable_.find(code);
  // An empty end table is accepted here because generic growth works without one; the individual
  // case rejects it itself.
  if (!endTable_.empty() && end == endTable_.end()) Fail(__LINE__, 13, code);

  const Nation& nation = findNation(nation_);
  const AgeGroup& group = findSelectedAgeGroup();
  const Acceleration& acceleration = group.acceleration;

  // The year is cut back only if the group's last year lies strictly between the nation's
  // reference and end years. With 2000, 2010 and 2030, a request for 2020 is answered for 2010.
  if (nation.refYear < group.accelEnd && group.accelEnd < nation.endYear && group.accelEnd < year)
    year = group.accelEnd;

  switch (acceleration.type) {
    case Acceleration::Generic: {
      auto reference = start->second.find(acceleration.measure);
      if (reference == start->second.end()) Fail(__LINE__, 3, acceleration.measure);
      // Returned before the zero check below, so a reference measure of 0 is an error only in
      // other years.
      if (year == nation.refYear) return start->second;
      const double m = reference->second;
      if (m == 0.0) Fail(__LINE__, 14, "BodyHeight is NULL");
      // Growth is linear in the reference measure and turned into one factor for the row: 1800
      // growing by 1 a year gives 1810 / 1800, about 1.0056, after ten years. Years past endYear
      // count as endYear, while years before refYear give a negative span.
      const double factor =
          (m + acceleration.value * (std::min(year, nation.endYear) - nation.refYear)) / m;
      return scaleMeasuresIfAllowed(start->second, factor, true);
    }
    case Acceleration::Individual: {
      if (end == endTable_.end()) Fail(__LINE__, 13, code);
      // The two end years return their table rows whole, without evaluating the polynomial; in the
      // end year the measures that are not scalable therefore also come from the end table.
      if (year == acceleration.yearStartTypology) return start->second;
      if (year == acceleration.yearEndTypology) return end->second;
      // The polynomial variable is counted from refYear and not from yearStartTypology, so the
      // coefficients must be given on that scale.
      const double x = static_cast<double>(year) - nation.refYear;
      return calcMeasuresIfAllowed(start->second, end->second, acceleration.getCoefficients(), x,
                                   true);
    }
    default:
      return start->second;
  }
}

MeasureMap Typology::scaleMeasuresIfAllowed(const MeasureMap& measures, double factor,
                                            bool only_scalable) const {
  MeasureMap result;
  for (const auto& [name, value] : measures)
    result[name] = !only_scalable || isMeasureScalable(name) ? factor * value : value;
  return result;
}

MeasureMap Typology::calcMeasuresIfAllowed(const MeasureMap& start, const MeasureMap& end,
                                           const CoefficientMap& coefficients, double x,
                                           bool only_scalable) const {
  // The three maps are walked in step, which works only if each name of the start map has its
  // partner at the same position in both others; the first mismatch throws.
  MeasureMap result;
  auto e = end.begin();
  auto c = coefficients.begin();
  for (const auto& [name, s] : start) {
    if (e == end.end() || c == coefficients.end() || e->first != name || c->first != name)
      Fail(__LINE__, 14, "Start-, end- and coeff-iterator differ");
    if (!only_scalable || isMeasureScalable(name)) {
      const std::vector<double>& a = c->second;
      if (a.empty()) Fail(__LINE__, 14, "wrong number of coefficients");
      double p = a.back();
      // Horner's scheme, from the highest power down: coefficients {1, 2, 3} at x = 2 give 3, then
      // 3·2+2 = 8, then 8·2+1 = 17. With a single coefficient the loop does not run and p is that
      // constant.
      for (std::size_t k = a.size() - 1; k-- > 0;) p = p * x + a[k];
      // p is the share of the way from start to end: 0 gives the start value, 1 the end value.
      result[name] = s + p * (e->second - s);
    } else {
      result[name] = s;
    }
    ++e;
    ++c;
  }
  return result;
}

MeasureMap Typology::blendMeasures(const MeasureMap& a, const MeasureMap& b, double t) const {
  // At exactly 0 or 1 one map is returned as it is, with its own set of names; in between the
  // result has the names of A, and B must hold all of them.
  if (t == 1.0) return b;
  if (t == 0.0) return a;
  MeasureMap result;
  for (const auto& [name, value] : a) {
    // Looked up by name: B may hold other names than A.
    auto other = b.find(name);
    if (other == b.end()) Fail(__LINE__, 14, name);
    result[name] = value * (1.0 - t) + t * other->second;
  }
  return result;
}

MeasureMap Typology::getBodyMeasures(const std::string& code, int year, TypologyInfo& info) const {
  if (loadMode_ != 0) Fail(__LINE__, 33);
  MeasureMap result = getMeasuresOfType(code, year);
  // Checked before operator[] is used below, which would otherwise add a missing measure with the
  // value 0 to the result.
  for (const char* name : {"KPH", "STL", "TU"})
    if (result.count(name) == 0) Fail(__LINE__, 3);
  buildAdultInfo(code, result["KPH"], result["TU"], result["STL"], year, info);
  return result;
}

MeasureMap Typology::getBodyMeasures(int age, int year, TypologyInfo& info) const {
  if (gender_ != "Child") Fail(__LINE__, 28);
  if (loadMode_ != 0) Fail(__LINE__, 33);
  std::map<int, std::string> ages;  // the first code of each age
  // emplace keeps the entry that is already there, so of several codes with the same number the
  // first in table order stands for that age. Codes that do not start with a number count as age
  // 0.
  for (const auto& entry : startTable_) ages.emplace(CodeAsInteger(entry.first), entry.first);
  // This range check is what makes the later steps valid: lower_bound finds an entry, and if that
  // entry is not the age itself, there is one before it.
  if (ages.empty() || age < ages.begin()->first || age > ages.rbegin()->first) Fail(__LINE__, 29);

  // The info is filled before the measures are fetched, so it has already changed if fetching them
  // throws.
  buildChildInfo(age, year, info);
  auto hi = ages.lower_bound(age);
  if (hi->first == age) return getMeasuresOfType(hi->second, year);
  auto lo = std::prev(hi);
  // With ages 24 and 36 in the table, age 27 gives t = 3 / 12 = 0.25, so the result is three
  // quarters of the lower row and one quarter of the upper. Both rows are first brought to the
  // requested year.
  const double t =
      (static_cast<double>(age) - lo->first) / (static_cast<double>(hi->first) - lo->first);
  return blendMeasures(getMeasuresOfType(lo->second, year), getMeasuresOfType(hi->second, year), t);
}

void Typology::buildAdultInfo(const std::string& code, double body_height,
                              double waist_circumference, double sitting_height, int year,
                              TypologyInfo& info) const {
  buildCommonInfo(year, info);
  info.setType(code, body_height, waist_circumference, sitting_height);
}

void Typology::buildChildInfo(int age, int year, TypologyInfo& info) const {
  buildCommonInfo(year, info);
  // No body height, waist or sitting height is looked up for a child, so -1.0 is passed for all
  // three.
  info.setType(std::to_string(age) + " m", -1.0, -1.0, -1.0);
}

void Typology::buildCommonInfo(int year, TypologyInfo& info) const {
  info.setGender(gender_);
  info.setNation(nation_);
  info.setAgeGroup(ageGroup_);
  info.setAccelerationYear(year);
}

}  // namespace NSKorvel
