// Body measures from three leading measures.  A leading measure given by
// class picks a row dimension of the measure tables; one given by value is
// bracketed by two classes and interpolated.  One free measure is a walk
// along its classes; "TU" and "STL" free together are placed in the plane
// of the nine rows around the middle row by their direction from it; with
// "KPH" free as well, each plane row is first interpolated along "KPH".
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"

namespace NSKorvel {

namespace {

const char* const kSource = "Typology";
const char* const kNames[3] = {"KPH", "TU", "STL"};
const int kMiddleClass[3] = {3, 2, 2};
const int kHighestClass[3] = {5, 3, 3};
// The virtual body-height classes lie this far (in the unit of the tables)
// below the first and above the fifth class.
const double kVirtualClassStep = 110.0;
// Two values closer than this count as equal.
const double kHit = 0.01;

[[noreturn]] void Fail(int line, int error, const std::string& info = "") {
  throw KorvelAnthropometryException(kSource, line, error, info);
}

double ValueOf(const MeasureMap& measures, const std::string& name) {
  auto it = measures.find(name);
  if (it == measures.end()) Fail(__LINE__, 3, name);
  return it->second;
}

enum SectorStatus { kPlaced = 0, kParallel = 1, kEdgePointAtCentre = 2 };

// Where the line from the centre along d meets the edge from f to k: sr[0]
// the position s on the edge (0 at f, 1 at k), sr[1] the distance r along
// the line in units of that edge point, negative when the point lies
// behind the centre.  Targets within 0.5 of the centre give (0.5, 0).
SectorStatus SectorWeights(const double* f, const double* k, const double* d, double* sr) {
  if (std::fabs(d[0]) < 0.5 && std::fabs(d[1]) < 0.5) {
    sr[0] = 0.5;
    sr[1] = 0.0;
    return kPlaced;
  }
  const double e = d[0] * (k[1] - f[1]) - d[1] * (k[0] - f[0]);
  if (std::fabs(e) < 1e-7) return kParallel;
  const double s = -(d[0] * f[1] - d[1] * f[0]) / e;
  const double p[2] = {(1.0 - s) * f[0] + s * k[0], (1.0 - s) * f[1] + s * k[1]};
  const double p_norm = std::hypot(p[0], p[1]);
  if (p_norm < 1e-7) return kEdgePointAtCentre;
  double r = std::hypot(d[0], d[1]) / p_norm;
  auto near = [](double u, double v) { return std::fabs(u - v) < 1e-7; };
  const bool along = near(r * p[0], d[0]) && near(r * p[1], d[1]);
  const bool against = near(r * p[0], -d[0]) && near(r * p[1], -d[1]);
  if (!along && against) r = -r;
  sr[0] = s;
  sr[1] = r;
  return kPlaced;
}

// Classes of a value-given measure are not used; a class-given one needs
// one of its classes.
bool IsClassKind(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

// ------------------------------------------------------ leading measures

Typology::LeadingMeasure::LeadingMeasure(int measure, int type_class, double value)
    : typeClass_(type_class), value_(value) {
  if (measure < 0 || measure > 2) Fail(__LINE__, 15);
  kind_ = type_class >= 1 && type_class <= kHighestClass[measure] ? measure + 1 : None;
}

Typology::LeadingMeasure::LeadingMeasure(int measure, double value) : value_(value) {
  if (measure < 0 || measure > 2) Fail(__LINE__, 15);
  kind_ = measure + 4;
}

int Typology::LeadingMeasure::getTypeClass() const {
  if (!IsClassKind(kind_)) Fail(__LINE__, 15);
  return typeClass_;
}

std::string Typology::makeClassKey(int body_height, int waist, int sitting_height) {
  // One character per class: the digit for 0 to 9; the low eight bits of
  // the number plus 48 otherwise, and nothing where that gives code 0.
  std::string key;
  for (int number : {body_height, waist, sitting_height}) {
    const char c = static_cast<char>(static_cast<unsigned>(number + 48) & 0xFFu);
    if (c != '\0') key += c;
  }
  return key;
}

// ------------------------------------------------------ public entry

MeasureMap Typology::getBodyMeasures(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                     const LeadingMeasure& stl, int year, TypologyInfo& info,
                                     std::string* type) const {
  if (gender_ == "Child") Fail(__LINE__, 27);
  if (loadMode_ != 0) Fail(__LINE__, 33);
  const LeadingMeasure* measures[3] = {&kph, &tu, &stl};
  for (int i = 0; i < 3; ++i) {
    const LeadingMeasure& m = *measures[i];
    if (m.getKind() == i + 4) {
      // Not finite counts as not a valid size: it would make every weight NaN.
      if (!(m.getValue() > 0.0) || !std::isfinite(m.getValue())) Fail(__LINE__, 17);
    } else if (m.getKind() != i + 1) {
      Fail(__LINE__, 15);
    }
  }
  buildAdultInfo(kph, tu, stl, year, info);
  return interpolateMeasures(kph, tu, stl, year, type);
}

void Typology::buildAdultInfo(const LeadingMeasure& kph, const LeadingMeasure& tu,
                              const LeadingMeasure& stl, int year, TypologyInfo& info) const {
  buildCommonInfo(year, info);
  std::string type = "---";
  const LeadingMeasure* measures[3] = {&kph, &tu, &stl};
  for (int i = 0; i < 3; ++i)
    if (IsClassKind(measures[i]->getKind()))
      type[i] = static_cast<char>('0' + measures[i]->getTypeClass());
  info.setType(type, kph.getValue(), tu.getValue(), stl.getValue());
}

MeasureMap Typology::interpolateMeasures(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                         const LeadingMeasure& stl, int year,
                                         std::string* type) const {
  const int free_count = kph.isGivenByValue() + tu.isGivenByValue() + stl.isGivenByValue();
  switch (free_count) {
    case 0: {
      const std::string key =
          makeClassKey(kph.getTypeClass(), tu.getTypeClass(), stl.getTypeClass());
      if (type) *type = key;
      return getMeasuresOfType(key, year);
    }
    case 1:
      return interpolateInOneDimension(kph, tu, stl, year, type);
    case 2:
      return interpolateWithTwoFreeLeadingMeasures(kph, tu, stl, year, type);
    default:
      return interpolateWithThreeFreeLeadingMeasures(kph, tu, stl, year, type);
  }
}

// ------------------------------------------------------ one dimension

MeasureMap Typology::interpolateInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                               const LeadingMeasure& stl, int year, bool& exact,
                                               bool& in_range, std::string* type) const {
  if (type) type->clear();
  MeasureMap lower;
  MeasureMap upper;
  double weight = 0.0;
  interpolateMeasuresInOneDimension(kph, tu, stl, year, lower, upper, weight, type);
  exact = weight == 1.0;
  in_range = 0.0 <= weight && weight <= 1.0;
  return blendMeasures(lower, upper, weight);
}

MeasureMap Typology::interpolateInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                               const LeadingMeasure& stl, int year,
                                               bool& exact) const {
  bool in_range = false;
  return interpolateInOneDimension(kph, tu, stl, year, exact, in_range, nullptr);
}

MeasureMap Typology::interpolateInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                               const LeadingMeasure& stl, int year,
                                               std::string* type) const {
  bool exact = false;
  bool in_range = false;
  return interpolateInOneDimension(kph, tu, stl, year, exact, in_range, type);
}

void Typology::interpolateMeasuresInOneDimension(const LeadingMeasure& kph,
                                                 const LeadingMeasure& tu,
                                                 const LeadingMeasure& stl, int year,
                                                 MeasureMap& lower, MeasureMap& upper,
                                                 double& weight, std::string* type) const {
  const LeadingMeasure* measures[3] = {&kph, &tu, &stl};
  int free_count = 0;
  int d = 0;
  for (int i = 0; i < 3; ++i)
    if (measures[i]->isGivenByValue()) {
      ++free_count;
      d = i;
    }
  if (free_count != 1) Fail(__LINE__, 21, "interpolateMeasuresInOneDimension");
  int classes[3];
  for (int i = 0; i < 3; ++i) classes[i] = i == d ? kMiddleClass[i] : measures[i]->getTypeClass();
  const std::string name = kNames[d];
  const double target = measures[d]->getValue();
  lower.clear();
  upper.clear();
  weight = 0.0;
  auto key = [&](int c) {
    int k[3] = {classes[0], classes[1], classes[2]};
    k[d] = c;
    return makeClassKey(k[0], k[1], k[2]);
  };

  // Walk from the middle class towards the target until two classes
  // bracket it, one hits it, or the outermost class is passed.
  int cur = kMiddleClass[d];
  int lo = cur;
  int hi = cur;
  bool down = false;
  bool up = false;
  bool stop = false;
  while (!stop) {
    const double v = ValueOf(getMeasuresOfType(key(cur), year), name);
    if (std::fabs(v - target) < kHit) {
      lo = hi = cur;
      down = up = stop = true;
    } else if (v > target) {
      hi = cur;
      down = true;
      if (cur == 1) stop = true;
      --cur;
      if (up) stop = true;
    } else if (v < target) {
      lo = cur;
      up = true;
      if (cur == kHighestClass[d]) stop = true;
      ++cur;
      if (down) stop = true;
    } else {
      Fail(__LINE__, 14, name);  // not a number: no direction to walk
    }
  }

  if (d == 0) {
    if (!up) lo = 0;
    if (!down) hi = 6;
  } else {
    if (!up) {
      lo = hi;
      hi = hi + 1;
    }
    if (!down) {
      hi = lo;
      lo = lo - 1;
    }
    if (hi > kHighestClass[d] || lo < 1) Fail(__LINE__, 20, "SH/WC");
  }

  std::string candidate;
  if (d == 0 && (cur == 0 || cur == 6)) {
    // A virtual class: the outer row with every scalable measure scaled so
    // that its unaccelerated body height moves by one class step.
    const int outer = cur == 0 ? 1 : 5;
    const MeasureMap row = getMeasuresOfType(key(outer), year);
    const double h = getBodyHeightOfType(key(outer));
    if (h == 0.0) Fail(__LINE__, 14, "BodyHeight is NULL");
    const double step = cur == 0 ? -kVirtualClassStep : kVirtualClassStep;
    MeasureMap virtual_row = scaleMeasuresIfAllowed(row, (h + step) / h, true);
    if (cur == 0) {
      upper = row;
      lower = std::move(virtual_row);
    } else {
      lower = row;
      upper = std::move(virtual_row);
    }
    candidate = key(outer);
  } else {
    upper = getMeasuresOfType(key(hi), year);
    if (lo != hi) {
      lower = getMeasuresOfType(key(lo), year);
      candidate = key(lo);
    } else {
      lower = upper;
      candidate = key(hi);
    }
  }

  if (lo == hi) {
    weight = 1.0;
    if (type) *type = candidate;
    return;
  }
  const double a = ValueOf(lower, name);
  const double b = ValueOf(upper, name);
  // Equal rows give no direction: the weight would be inf or NaN.
  if (b == a) Fail(__LINE__, 14, name);
  weight = (target - a) / (b - a);
}

double Typology::getBodyHeightOfType(const std::string& code) const {
  if (nation_.empty()) Fail(__LINE__, 9);
  if (ageGroup_.empty()) Fail(__LINE__, 11);
  auto row = startTable_.find(code);
  if (row == startTable_.end()) Fail(__LINE__, 13, code);
  auto kph = row->second.find("KPH");
  if (kph == row->second.end()) Fail(__LINE__, 3, "KPH");
  return kph->second;
}

// ------------------------------------------------------ the TU/STL plane

double Typology::calcPolarAngleInDegrees(double x, double y) {
  // The centre itself has no direction; 0 keeps the angle list sortable,
  // and the sector rule gives the centre row for a target there.
  if (x == 0.0 && y == 0.0) return 0.0;
  int q = 4;
  double a = 0.0;
  if (x > 0.0 && y >= 0.0) {
    q = 1;
    a = std::atan(y / x);
  } else if (x <= 0.0 && y > 0.0) {
    q = 2;
    a = std::atan(-x / y);
  } else if (x < 0.0 && y <= 0.0) {
    q = 3;
    a = std::atan(y / x);
  } else {
    a = std::atan(x / (-y));
  }
  return (a + (q - 1) * M_PI / 2.0) * 180.0 / M_PI;
}

void Typology::calcSectorWeights(const std::vector<double>& edge_start,
                                 const std::vector<double>& corner,
                                 const std::vector<double>& target,
                                 std::vector<double>& weights) const {
  if (edge_start.size() != 2 || corner.size() != 2 || target.size() != 2 || weights.size() != 2)
    Fail(__LINE__, 22);
  switch (SectorWeights(edge_start.data(), corner.data(), target.data(), weights.data())) {
    case kParallel:
      Fail(__LINE__, 23, "first");
    case kEdgePointAtCentre:
      Fail(__LINE__, 23, "second");
    default:
      break;
  }
}

MeasureMap Typology::interpolateInPlane(const PlaneRowSource& rows, char kph_digit,
                                        double target_tu, double target_stl,
                                        std::string* type) const {
  struct Row {
    MeasureMap measures;
    bool exact = false;
    double tu = 0.0;
    double stl = 0.0;
  };
  // Rows of this request by key; references stay valid as the map grows.
  std::map<std::string, Row> cache;
  auto row = [&](const std::string& key) -> const Row& {
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Row r;
    r.measures = rows(key[1] - '0', key[2] - '0', r.exact);
    r.tu = ValueOf(r.measures, "TU");
    r.stl = ValueOf(r.measures, "STL");
    if (!std::isfinite(r.tu)) Fail(__LINE__, 14, "TU");
    if (!std::isfinite(r.stl)) Fail(__LINE__, 14, "STL");
    return cache.emplace(key, std::move(r)).first->second;
  };
  auto key_of = [&](int tu, int stl) {
    return std::string{kph_digit, static_cast<char>('0' + tu), static_cast<char>('0' + stl)};
  };
  auto hit = [](const std::vector<double>& d, const std::vector<double>& n) {
    return std::fabs(d[0] - n[0]) < kHit && std::fabs(d[1] - n[1]) < kHit;
  };

  const std::string centre_key = key_of(2, 2);
  const Row& centre = row(centre_key);
  auto direction = [&](const Row& r) {
    return std::vector<double>{r.tu - centre.tu, r.stl - centre.stl};
  };
  const std::vector<double> d{target_tu - centre.tu, target_stl - centre.stl};
  if (!std::isfinite(d[0])) Fail(__LINE__, 14, "TU");
  if (!std::isfinite(d[1])) Fail(__LINE__, 14, "STL");
  if (centre.exact && hit(d, {0.0, 0.0})) {
    if (type) *type = centre_key;
    return centre.measures;
  }

  std::vector<double> angles;
  std::map<double, std::string> keys_by_angle;
  const double target_angle = calcPolarAngleInDegrees(d[0], d[1]);
  angles.push_back(target_angle);
  keys_by_angle[target_angle] = centre_key;
  const int neighbours[4][2] = {{2, 3}, {3, 2}, {2, 1}, {1, 2}};
  for (const auto& n : neighbours) {
    const std::string key = key_of(n[0], n[1]);
    const Row& r = row(key);
    const std::vector<double> dir = direction(r);
    if (r.exact && hit(d, dir)) {
      if (type) *type = key;
      return r.measures;
    }
    const double angle = calcPolarAngleInDegrees(dir[0], dir[1]);
    angles.push_back(angle);
    keys_by_angle[angle] = key;
  }

  // Equal angles keep their insertion order: the target stands before a
  // neighbour in its exact direction.
  std::stable_sort(angles.begin(), angles.end());
  auto pos = std::find(angles.begin(), angles.end(), target_angle);
  if (pos == angles.end()) Fail(__LINE__, 24);
  const std::size_t n = angles.size();
  const std::size_t i = static_cast<std::size_t>(pos - angles.begin());
  const std::string pred_key = keys_by_angle[angles[(i + n - 1) % n]];
  const std::string succ_key = keys_by_angle[angles[(i + 1) % n]];

  const std::string pair[2] = {pred_key.substr(1), succ_key.substr(1)};
  std::string corner_digits;
  if (pair[0] == "32" && pair[1] == "23")
    corner_digits = "33";
  else if (pair[0] == "23" && pair[1] == "12")
    corner_digits = "13";
  else if (pair[0] == "12" && pair[1] == "21")
    corner_digits = "11";
  else if (pair[0] == "21" && pair[1] == "32")
    corner_digits = "31";
  else
    Fail(__LINE__, 35);
  const std::string corner_key = pred_key.substr(0, 1) + corner_digits;

  const Row& corner = row(corner_key);
  const std::vector<double> k = direction(corner);
  if (corner.exact && hit(d, k)) {
    if (type) *type = corner_key;
    return corner.measures;
  }
  const Row& pred = row(pred_key);
  const Row& succ = row(succ_key);
  // A target exactly along one of the two edges (on an axis of a table
  // whose neighbour rows lie on the axes) is parallel to that edge: the
  // other edge then places it alone.  Only both failing is an error.
  double a[2] = {0.0, 0.0};
  double b[2] = {0.0, 0.0};
  const SectorStatus a_status = SectorWeights(direction(pred).data(), k.data(), d.data(), a);
  const SectorStatus b_status = SectorWeights(direction(succ).data(), k.data(), d.data(), b);
  if (a_status == kEdgePointAtCentre || b_status == kEdgePointAtCentre)
    Fail(__LINE__, 23, "second");
  const bool a_ok = a_status == kPlaced;
  const bool b_ok = b_status == kPlaced;
  if (!a_ok && !b_ok) Fail(__LINE__, 23, "first");
  const bool use_pred = a_ok && (!b_ok || b[0] * b[0] + b[1] * b[1] >= a[0] * a[0] + a[1] * a[1]);
  const double* sr = use_pred ? a : b;
  const Row& edge = use_pred ? pred : succ;
  return blendMeasures(centre.measures, blendMeasures(edge.measures, corner.measures, sr[0]),
                       sr[1]);
}

MeasureMap Typology::interpolateTUAndSTL(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                         const LeadingMeasure& stl, int year,
                                         std::string* type) const {
  const int kph_class = kph.getTypeClass();
  auto rows = [&](int tu_class, int stl_class, bool& exact) {
    exact = true;
    return getMeasuresOfType(makeClassKey(kph_class, tu_class, stl_class), year);
  };
  return interpolateInPlane(rows, static_cast<char>('0' + kph_class), tu.getValue(), stl.getValue(),
                            type);
}

MeasureMap Typology::interpolateWithThreeFreeLeadingMeasures(const LeadingMeasure& kph,
                                                             const LeadingMeasure& tu,
                                                             const LeadingMeasure& stl, int year,
                                                             std::string* type) const {
  if (type) type->clear();
  auto rows = [&](int tu_class, int stl_class, bool& exact) {
    return interpolateInOneDimension(kph, LeadingMeasure(1, tu_class, -1.0),
                                     LeadingMeasure(2, stl_class, -1.0), year, exact);
  };
  return interpolateInPlane(rows, '0', tu.getValue(), stl.getValue(), type);
}

MeasureMap Typology::interpolateWithTwoFreeLeadingMeasures(const LeadingMeasure& kph,
                                                           const LeadingMeasure& tu,
                                                           const LeadingMeasure& stl, int year,
                                                           std::string* type) const {
  if (type) type->clear();
  const LeadingMeasure* measures[3] = {&kph, &tu, &stl};
  std::vector<int> free;
  for (int i = 0; i < 3; ++i)
    if (measures[i]->isGivenByValue()) free.push_back(i);
  if (free.size() != 2) Fail(__LINE__, 21, "interpolateWithTwoFreeLeadingMeasures");
  if (!kph.isGivenByValue()) return interpolateTUAndSTL(kph, tu, stl, year, type);

  const int m = free[1];
  if (m != 1 && m != 2) Fail(__LINE__, 20);
  const std::string name = kNames[m];
  const double target = measures[m]->getValue();
  const double height = kph.getValue();

  // First order: along "KPH" for each class of m, then along m.
  MeasureMap row1[4];
  std::string type1[4];
  for (int j = 1; j <= 3; ++j) {
    const LeadingMeasure by_class(m, j, -1.0);
    row1[j] = interpolateInOneDimension(kph, m == 1 ? by_class : tu, m == 2 ? by_class : stl, year,
                                        &type1[j]);
  }
  int cur = 2;
  int lo = 0;
  int hi = 0;
  bool stop = false;
  do {
    const double v = ValueOf(row1[cur], name);
    if (std::fabs(v - target) < kHit) {
      lo = hi = cur;
    } else if (v > target) {
      hi = cur;
      if (cur == 1) stop = true;
      --cur;
    } else if (v < target) {
      lo = cur;
      if (cur == 3) stop = true;
      ++cur;
    } else {
      Fail(__LINE__, 14, name);
    }
  } while (!(lo >= 1 && hi >= 1) && !stop);
  if (lo == 0) {
    lo = hi;
    hi = hi + 1;
  } else if (hi == 0) {
    hi = lo;
    lo = lo - 1;
  }
  if (lo == hi) {
    if (type) *type = type1[lo];
    return row1[lo];
  }
  const double a1 = ValueOf(row1[lo], name);
  const double b1 = ValueOf(row1[hi], name);
  if (a1 == b1) Fail(__LINE__, 14, name);
  const double w1 = (target - a1) / (b1 - a1);
  MeasureMap first = blendMeasures(row1[lo], row1[hi], w1);

  // Second order: along m for each class of "KPH", then along "KPH".
  MeasureMap row2[6];
  bool in_range[7] = {};
  for (int j = 1; j <= 5; ++j) {
    bool exact = false;
    row2[j] =
        interpolateInOneDimension(LeadingMeasure(0, j, -1.0), tu, stl, year, exact, in_range[j]);
  }
  int p = 0;
  int q = 0;
  for (int j = 1; j <= 5 && !(p && q); ++j) {
    const double u = ValueOf(row2[j], "KPH");
    if (u > height && in_range[j] && q == 0) q = j;
    if (u < height && in_range[j]) p = j;
  }
  if (p == 0) {
    if (q == 0 || q == 5 || !in_range[q + 1]) return first;
    p = q + 1;
  } else if (q == 0) {
    if (p == 1 || !in_range[p - 1]) return first;
    q = p - 1;
  }
  const double a2 = ValueOf(row2[p], "KPH");
  const double b2 = ValueOf(row2[q], "KPH");
  if (a2 == b2) Fail(__LINE__, 14, "KPH");
  const double w2 = (height - a2) / (b2 - a2);
  if (w2 * w2 + (1.0 - w2) * (1.0 - w2) < w1 * w1 + (1.0 - w1) * (1.0 - w1))
    return blendMeasures(row2[p], row2[q], w2);
  return first;
}

}  // namespace NSKorvel
