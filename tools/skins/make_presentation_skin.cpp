// Maps a closed body mesh onto a standard manikin's sliced skin and saves it
// as an attached-object model file: the presentation skin of that gender.
//
//   make_presentation_skin GENDER OBJECT MESH ABDUCTION FLEXION LEGS UPPER FORE OUTPUT
//
// GENDER   a gender of the installation (its standard manikin is built)
// OBJECT   the name of the external object (for example "ManNiceSkin")
// MESH     a Wavefront OBJ text: "v" records in millimetres in the
//          manikin's axes, "f" records; one "usemtl" names the material
// ABDUCTION, FLEXION, LEGS
//          the mesh's shoulder abduction, elbow flexion and hip abduction
//          in degrees: the manikin's arms and legs are posed so (both sides
//          alike) before the mesh is mapped
// UPPER, FORE
//          the scales of the upper arm and forearm along their axes (the
//          anthropometric x scales, held within their limits) that give the
//          manikin the mesh's arm lengths while the mesh is mapped; worn by
//          the standard manikin, the skin then takes its arm lengths
// OUTPUT   the model file written (zlib-compressed form): a container
//          holding the one external object
//
// The manikin starts from the installation's standing measuring posture
// (the thumbs turned out of the palm).  Before the mesh is mapped, each of
// the manikin's hands is fitted to the mesh's (wrist and finger joint
// angles, hand and finger scales, see fitParts); the fit is written to
// standard output.
//
// The installation is the one the environment names (KORVEL_ROOT or
// KORVELNG_INI_FILE).  Every mesh vertex becomes a reference point of the
// skin, named "P_<k>" (k from 1, in vertex order) inside the object, and
// every face a triangle over its vertices in the mesh's own order.  Exit
// status 0 on success, 2 for wrong arguments, 1 for any other failure (the
// reason on standard error).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/distance.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/external_object/obj_reader.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable_container.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace {

using NSModelFoundation::DegreeOfFreedom;

// Both sides: shoulder abduction (the kernel's shoulder y runs from 90° at
// the hanging arm towards adduction), elbow flexion (the negative elbow y)
// and hip abduction (the hip y, abduction negative on the right).
void pose(NSKorvel::KorvelManikin& manikin, double abduction_deg, double flexion_deg,
          double legs_deg, double upper_scale, double fore_scale) {
  const double degree = M_PI / 180.0;
  for (const char* side : {"R", "L"}) {
    const std::string s(side);
    auto dof = [&](const std::string& name) -> const DegreeOfFreedom& {
      return manikin.findRef<DegreeOfFreedom>(name);
    };
    dof("GS" + s + "-y").setCurrentValue((90.0 - abduction_deg) * degree);
    dof("GEL" + s + "-y").setCurrentValue(-flexion_deg * degree);
    dof("GHU" + s + "-y").setCurrentValue((s == "R" ? -legs_deg : legs_deg) * degree);
    for (const auto& [part, scale] :
         {std::make_pair("OA" + s, upper_scale), std::make_pair("UA" + s, fore_scale)}) {
      const DegreeOfFreedom& x = dof(part + "-sx");
      double lower = 0, upper = 0;
      x.getLimits(lower, upper);
      x.setCurrentValue(std::min(upper, std::max(lower, scale)));
    }
  }
}

// ------------------------------------------------------------ the hand fit

t3DPoint At(const Point3d& p) { return {p.x(), p.y(), p.z()}; }

double Dist(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

double Coord(const t3DPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Triangles of the sliced skin, taken where they lie now, with the
// distance from a point to the nearest of them.  Each triangle has a
// bounding sphere; the spheres are kept sorted along one axis (the one in
// which the triangles spread furthest when the set is made), so a query
// walks outwards from the point's own coordinate and stops on each side
// where even the largest sphere cannot beat the best distance so far.
// `hint` (the nearest triangle of the last query for that point) starts
// the search.  The distance found is the least over all triangles, as a
// scan of every triangle would find it.
class SkinTriangles {
 public:
  explicit SkinTriangles(std::vector<const NSModelFoundation::BPBasedTriangleRenderId*> triangles)
      : triangles_(std::move(triangles)) {
    update();
    double widest = -1;
    for (int axis = 0; axis < 3; ++axis) {
      double low = 1e300, high = -1e300;
      for (const auto& sphere : spheres_) {
        low = std::min(low, Coord(sphere.first, axis));
        high = std::max(high, Coord(sphere.first, axis));
      }
      if (high - low > widest) {
        widest = high - low;
        axis_ = axis;
      }
    }
    sort();
  }
  void update() {
    corners_.clear();
    spheres_.clear();
    for (const auto* t : triangles_) {
      const std::array<t3DPoint, 3> c = {At(t->getBodyPoint1().getWorldCoordinates()),
                                         At(t->getBodyPoint2().getWorldCoordinates()),
                                         At(t->getBodyPoint3().getWorldCoordinates())};
      const t3DPoint m = {(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3,
                          (c[0].z + c[1].z + c[2].z) / 3};
      corners_.push_back(c);
      spheres_.push_back({m, std::max({Dist(m, c[0]), Dist(m, c[1]), Dist(m, c[2])})});
    }
    sort();
  }
  double distance(const t3DPoint& p, std::size_t& hint) const {
    auto to = [&](std::size_t i) {
      return distancePointTriangle(&p, &corners_[i][0], &corners_[i][1], &corners_[i][2], nullptr,
                                   nullptr, nullptr);
    };
    double best = to(hint);
    auto visit = [&](std::size_t i) {
      const t3DPoint& m = spheres_[i].first;
      const double reach = best + spheres_[i].second;
      if ((p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y) + (p.z - m.z) * (p.z - m.z) >=
          reach * reach) {
        return;
      }
      const double d = to(i);
      if (d < best) {
        best = d;
        hint = i;
      }
    };
    const double at = Coord(p, axis_);
    const std::size_t start = std::lower_bound(keys_.begin(), keys_.end(), at) - keys_.begin();
    for (std::size_t j = start; j < keys_.size() && keys_[j] - at - radius_ < best; ++j) {
      visit(order_[j]);
    }
    for (std::size_t j = start; j > 0 && at - keys_[j - 1] - radius_ < best; --j) {
      visit(order_[j - 1]);
    }
    return best;
  }
  const NSModelFoundation::BPBasedTriangleRenderId& triangle(std::size_t i) const {
    return *triangles_[i];
  }

 private:
  // Orders the spheres along the axis (ties by index, so the order is
  // fixed) and takes the largest radius.
  void sort() {
    order_.resize(spheres_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      const double ka = Coord(spheres_[a].first, axis_), kb = Coord(spheres_[b].first, axis_);
      return ka < kb || (ka == kb && a < b);
    });
    keys_.resize(order_.size());
    radius_ = 0;
    for (std::size_t j = 0; j < order_.size(); ++j) {
      keys_[j] = Coord(spheres_[order_[j]].first, axis_);
      radius_ = std::max(radius_, spheres_[order_[j]].second);
    }
  }

  std::vector<const NSModelFoundation::BPBasedTriangleRenderId*> triangles_;
  std::vector<std::array<t3DPoint, 3>> corners_;
  std::vector<std::pair<t3DPoint, double>> spheres_;
  int axis_ = 0;
  std::vector<std::size_t> order_;
  std::vector<double> keys_;
  double radius_ = 0;
};

// Whether the body part named so belongs to the hand on `side`: the hand
// itself and the three segments of each finger.
bool isHandPart(const std::string& name, char side) {
  return name == std::string("HA") + side ||
         (name.size() == 4 && std::string("DZMRK").find(name[0]) != std::string::npos &&
          name[1] == 'G' && name[2] >= '1' && name[2] <= '3' && name[3] == side);
}

// The degrees of freedom that shape the hand on `side`, in a fixed order:
// the wrist, the hand's scales, and each finger's joints and segment
// scales.
std::vector<std::string> handDofs(char side) {
  const std::string s(1, side);
  std::vector<std::string> names = {"GHA" + s + "-y", "GHA" + s + "-z", "HA" + s + "-sx",
                                    "HA" + s + "-sy", "HA" + s + "-sz"};
  for (const char finger : std::string("DZMRK")) {
    const std::string f(1, finger);
    for (const char* axis : {"-x", "-y", "-z"}) names.push_back("G" + f + "1" + s + axis);
    names.push_back("G" + f + "2" + s + "-y");
    names.push_back("G" + f + "3" + s + "-y");
    for (const char* k : {"1", "2", "3"}) {
      for (const char* axis : {"-sx", "-sy", "-sz"}) names.push_back(f + "G" + k + s + axis);
    }
  }
  return names;
}

// Fits body parts of the manikin to the mesh: the mesh vertices whose
// nearest skin triangle belongs to one of the parts (`belongs`) are taken
// as the mesh's counterpart, and the named degrees of freedom (names the
// skeleton lacks are left out) are moved, each within its limits, to the
// least sum of two mean squared distances: from these vertices to the
// parts' skin, and from the corners of the parts' skin triangles to the
// nearest mesh vertex within 50 mm of the counterpart's extent (so that
// no part of the manikin, a thumb say, stays where the mesh has none).
// Coordinate descent, steps halved six times from 0.1 rad for angles and
// 0.05 for scales.  Writes the label, the vertex count and the distances'
// root mean square before and after, and "<dof> <value>" for every degree
// of freedom that moved.
void fitParts(NSKorvel::KorvelManikin& manikin, const std::vector<Point3d>& vertices,
              const std::string& label, const std::function<bool(const std::string&)>& belongs,
              const std::vector<std::string>& names, std::ostream& report) {
  const NSCommonCode::NSSkin::SlicedSkin* skin = nullptr;
  for (const auto* object : manikin.getAttachedObjects()) {
    if (!skin) skin = dynamic_cast<const NSCommonCode::NSSkin::SlicedSkin*>(object);
  }
  if (!skin) throw std::runtime_error("the manikin has no sliced skin");
  std::vector<const NSModelFoundation::BPBasedTriangleRenderId*> all, own;
  std::vector<const NSModelFoundation::BodyPoint*> corners;
  for (const auto* t : skin->getTriangles()) {
    all.push_back(t);
    if (!belongs(t->getBodyPart().getName())) continue;
    own.push_back(t);
    for (const auto* corner : {&t->getBodyPoint1(), &t->getBodyPoint2(), &t->getBodyPoint3()}) {
      if (std::find(corners.begin(), corners.end(), corner) == corners.end()) {
        corners.push_back(corner);
      }
    }
  }
  const SkinTriangles whole(all);
  std::vector<t3DPoint> points;
  t3DPoint low = {1e300, 1e300, 1e300}, high = {-1e300, -1e300, -1e300};
  std::size_t nearest = 0;
  for (const Point3d& vertex : vertices) {
    const t3DPoint p = At(vertex);
    whole.distance(p, nearest);
    if (!belongs(whole.triangle(nearest).getBodyPart().getName())) continue;
    points.push_back(p);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  if (points.empty() || corners.empty()) throw std::runtime_error("no mesh vertices for " + label);
  std::vector<t3DPoint> near;
  for (const Point3d& vertex : vertices) {
    const t3DPoint p = At(vertex);
    if (p.x > low.x - 50 && p.y > low.y - 50 && p.z > low.z - 50 && p.x < high.x + 50 &&
        p.y < high.y + 50 && p.z < high.z + 50) {
      near.push_back(p);
    }
  }
  // Sorted by x, so the nearest vertex to a corner is searched outwards
  // from the corner's x and no further than the best distance so far.
  std::sort(near.begin(), near.end(), [](const t3DPoint& a, const t3DPoint& b) {
    return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
  });
  SkinTriangles target(own);
  std::vector<std::size_t> hints(points.size(), 0), back(corners.size(), 0);
  auto cost = [&] {
    target.update();
    double there = 0, back_sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double d = target.distance(points[i], hints[i]);
      there += d * d;
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const t3DPoint c = At(corners[i]->getWorldCoordinates());
      double best = Dist(c, near[back[i]]);
      auto visit = [&](std::size_t k) {
        const double e = Dist(c, near[k]);
        if (e < best) {
          best = e;
          back[i] = k;
        }
      };
      const std::size_t start =
          std::lower_bound(near.begin(), near.end(), c.x,
                           [](const t3DPoint& v, double x) { return v.x < x; }) -
          near.begin();
      for (std::size_t k = start; k < near.size() && near[k].x - c.x < best; ++k) visit(k);
      for (std::size_t k = start; k > 0 && c.x - near[k - 1].x < best; --k) visit(k - 1);
      back_sum += best * best;
    }
    return there / points.size() + back_sum / corners.size();
  };
  std::vector<const DegreeOfFreedom*> dofs;
  for (const std::string& name : names) {
    if (const auto* dof = manikin.find<DegreeOfFreedom>(name)) dofs.push_back(dof);
  }
  std::vector<double> start;
  for (const auto* dof : dofs) start.push_back(dof->getCurrentValue());
  double best = cost();
  report << label << ": " << points.size() << " vertices, rms " << std::sqrt(best);
  for (int level = 0; level < 6; ++level) {
    bool improved = true;
    for (int sweep = 0; improved && sweep < 12; ++sweep) {
      improved = false;
      for (const auto* dof : dofs) {
        const double base = dof->getType() == DegreeOfFreedom::kPosture ? 0.1 : 0.05;
        const double step = std::ldexp(base, -level);
        double lower = 0, upper = 0;
        dof->getLimits(lower, upper);
        const double now = dof->getCurrentValue();
        for (const double sign : {1.0, -1.0}) {
          const double next = std::min(upper, std::max(lower, now + sign * step));
          if (next == now) continue;
          dof->setCurrentValue(next);
          const double c = cost();
          if (c < best * (1 - 1e-9)) {
            best = c;
            improved = true;
            break;
          }
          dof->setCurrentValue(now);
        }
      }
    }
  }
  report << " -> " << std::sqrt(best) << "\n";
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    if (dofs[i]->getCurrentValue() != start[i]) {
      report << "  " << dofs[i]->getName() << " " << dofs[i]->getCurrentValue() << "\n";
    }
  }
}

// Fits both hands (wrist, finger joints, hand and finger scales) to the
// mesh.
void fitHands(NSKorvel::KorvelManikin& manikin, const std::vector<Point3d>& vertices,
              std::ostream& report) {
  for (const char side : {'R', 'L'}) {
    fitParts(
        manikin, vertices, std::string("hand ") + side,
        [side](const std::string& name) { return isHandPart(name, side); }, handDofs(side), report);
  }
}

bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

int run(const std::string& gender, const std::string& object_name, const std::string& mesh_file,
        const std::vector<double>& values, const std::string& output) {
  std::ifstream in(mesh_file, std::ios::binary);
  if (!in) {
    std::cerr << "make_presentation_skin: cannot read " << mesh_file << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const NSCommonCode::ObjData mesh = NSCommonCode::readObj(text.str(), {});
  if (mesh.triangles.size() != 1) {
    std::cerr << "make_presentation_skin: the mesh must have exactly one material\n";
    return 1;
  }
  // The reader turns each face into a fan of reversed triangles; turning
  // them back keeps the mesh's orientation.
  std::vector<std::vector<int>> faces;
  for (const auto& triangle : mesh.triangles.begin()->second) {
    faces.push_back({triangle.vertex[2], triangle.vertex[1], triangle.vertex[0]});
  }

  NSKorvel::KorvelManikin manikin("PresentationSkin", gender);
  // The hand fit starts from the thumbs' rest out of the palm: from their
  // zero, inside the palm against the index finger, the descent can settle
  // with the thumb turned the wrong way.
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("standing", manikin);
  pose(manikin, values[0], values[1], values[2], values[3], values[4]);
  fitHands(manikin, mesh.vertices, std::cout);
  auto object = std::make_unique<NSCommonCode::ExternalObject>(
      object_name, manikin, faces, mesh.vertices, std::vector<int>(faces.size(), 0),
      std::map<int, std::string>{{0, mesh.triangles.begin()->first}}, "P", "", nullptr, Matrix4d(),
      false);
  NSModelFoundation::StorableContainer container;
  container.addStorable(*object);
  NSModelFoundation::ModelFile(output).save(container, NSModelFoundation::ModelFile::Zipped);
  std::cout << object_name << ": " << object->getPoints().size() << " points, "
            << object->getTriangles().size() << " triangles\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> values(5);
  bool ok = argc == 10;
  for (int i = 0; ok && i < 5; ++i) ok = parseNumber(argv[4 + i], values[i]);
  if (!ok) {
    std::cerr
        << "usage: make_presentation_skin GENDER OBJECT MESH ABDUCTION FLEXION LEGS UPPER FORE "
           "OUTPUT\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2], argv[3], values, argv[9]);
  } catch (const NSModelFoundation::BaseException& e) {
    std::cerr << "make_presentation_skin: error " << e.getErrorNum() << ": " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_presentation_skin: " << e.what() << "\n";
  }
  return 1;
}
