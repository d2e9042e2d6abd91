// Test helpers: a sliced skin of given rings, and the volume of the closed
// surface between two rings.
//
// RingSkinXml writes the "SlicedSkin" element of rings on named body parts:
// slices <Part>_<j>, points <Part>_<j>_<k>, centres <Part>_<j>_Centre
// (j, k from 1), every scale 1, effect records only where a ring brings
// them.  Without effects a slice point's world position is its part's
// rotation applied to the ring point, plus its centre's world position.
//
// RingMeshVolume: the volume of the closed surface between two rings of
// points with their centres, by the divergence theorem (the sum of
// p0 · (p1 × p2) / 6 over outward-oriented triangles).  The caps are fans
// about the centres; side quad k (between corners k−1 and k, indices modulo
// n, k = 1..n) is cut along A[k]–B[k−1] for odd k and A[k−1]–B[k] for even
// k, as the sliced-skin volumes cut it.  The rings run counter-clockwise
// about the axis from ring A to ring B; then the result is positive.
//
// ReadVolumeDefs: the rings of the volume segments of a mass definition
// file.  Header only, free of kernel types but Point3d.
#ifndef KORVEL_TESTSUPPORT_RING_MESH_VOLUME_H
#define KORVEL_TESTSUPPORT_RING_MESH_VOLUME_H

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/vector.h"
#include "testsupport/fixture_skin.h"

namespace korvel_test {

// One skin slice: its centre in the body part's frame, its ring points in
// slice coordinates (x along the slice axis, the ring about y-z) and the
// effect records ("MDOF" elements) of its "EffectingDOFs".
struct Ring {
  Point3d centre;
  std::vector<Point3d> points;
  std::string effects;
};

using RingParts = std::vector<std::pair<std::string, std::vector<Ring>>>;

inline std::string RingSkinXml(const RingParts& parts) {
  using namespace fixture_skin_detail;
  std::ostringstream out;
  out << "<SlicedSkin><BSkin><BAttachedObject Name=\"Skin\"><MAttrList/></BAttachedObject></BSkin>";
  for (const auto& part : parts) {
    for (std::size_t j = 0; j < part.second.size(); ++j) {
      const Ring& ring = part.second[j];
      const std::string slice = part.first + "_" + std::to_string(j + 1);
      out << "<MSkinSlice BodyPart=\"" << part.first << "\">" << bodyObject(slice)
          << "<BModifiable>";
      for (const char* axis : {"posX", "negX", "posY", "negY", "posZ", "negZ"}) {
        out << "<MDOF Name=\"" << slice << "-" << axis
            << "\" Type=\"Anthro\" Lower=\"0.5\" Upper=\"2\" Current=\"1\"/>";
      }
      out << "</BModifiable><MSkinSliceCenter>"
          << bodyPoint(slice + "_Centre", part.first, ring.centre.x(), ring.centre.y(),
                       ring.centre.z())
          << "</MSkinSliceCenter><MEffectingDOFs>" << ring.effects << "</MEffectingDOFs>";
      for (std::size_t k = 0; k < ring.points.size(); ++k) {
        const Point3d& p = ring.points[k];
        out << "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint>"
            << bodyPoint(slice + "_" + std::to_string(k + 1), part.first, p.x(), p.y(), p.z())
            << "</BSkinPoint></BSkinSlicePoint></MSimpleSkinSlicePoint>";
      }
      out << "</MSkinSlice>";
    }
  }
  out << "<MLines/><MTriangles/><MExplicitSymmetry/><MSurfaces/></SlicedSkin>";
  return out.str();
}

inline double RingMeshVolume(const std::vector<Point3d>& a, const Point3d& ca,
                             const std::vector<Point3d>& b, const Point3d& cb) {
  const std::size_t n = a.size();
  double six = 0;
  auto tri = [&six](const Point3d& p, const Point3d& q, const Point3d& r) {
    six += p.x() * (q.y() * r.z() - q.z() * r.y()) - p.y() * (q.x() * r.z() - q.z() * r.x()) +
           p.z() * (q.x() * r.y() - q.y() * r.x());
  };
  for (std::size_t k = 1; k <= n; ++k) {
    const Point3d &a0 = a[k - 1], &a1 = a[k % n], &b0 = b[k - 1], &b1 = b[k % n];
    tri(ca, a1, a0);
    tri(cb, b0, b1);
    if (k % 2 == 1) {
      tri(a0, a1, b0);
      tri(a1, b1, b0);
    } else {
      tri(a0, a1, b1);
      tri(a0, b1, b0);
    }
  }
  return six / 6;
}

// One ring of a volume segment of a mass definition file: a kept skin
// slice, or corners that are skin points or interpolated between two (the
// first corner the centre; each corner w·Vertex1 + (1 − w)·Vertex2).
struct RingDef {
  std::string slice;
  std::vector<std::tuple<std::string, std::string, double>> corners;
};
struct VolumeDef {
  std::string name;
  std::vector<std::pair<RingDef, RingDef>> segments;
};

// The sliced-skin volumes of a mass definition file as the body generator
// writes it (one element a line), read with patterns of their own.
inline std::vector<VolumeDef> ReadVolumeDefs(const std::string& path) {
  // The value of ` name="…"` on the line (a plain search: compiling a
  // pattern for every attribute took most of the tests' time).
  const auto attr = [](const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + key.size();
    const std::size_t to = line.find('"', from);
    return to == std::string::npos ? std::string() : line.substr(from, to - from);
  };
  std::vector<VolumeDef> volumes;
  std::ifstream in(path);
  std::string line;
  std::vector<RingDef> rings;
  while (std::getline(in, line)) {
    if (line.find("<BBodyPartVolume") != std::string::npos) {
      volumes.push_back({attr(line, "Name"), {}});
    } else if (line.find("<MVolumeSegment>") != std::string::npos) {
      rings.clear();
    } else if (line.find("<MSlice ") != std::string::npos) {
      rings.push_back({attr(line, "Name"), {}});
    } else if (line.find("<MSliceCenter") != std::string::npos ||
               line.find("<MSliceVertex") != std::string::npos) {
      if (attr(line, "Type") == "keep") {  // a skin point itself
        rings.back().corners.emplace_back(attr(line, "Vertex"), attr(line, "Vertex"), 1.0);
      } else {
        rings.back().corners.emplace_back(attr(line, "Vertex1"), attr(line, "Vertex2"),
                                          std::stod(attr(line, "Weight")));
      }
    } else if (line.find("</MVolumeSegment>") != std::string::npos) {
      volumes.back().segments.emplace_back(rings.at(0), rings.at(1));
    }
  }
  return volumes;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_RING_MESH_VOLUME_H
