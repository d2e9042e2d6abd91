// Test helper: writes the model-file element of a sliced skin ("SlicedSkin")
// over the fixture skeleton of the kernel tests (STE, BEC with the hips
// HipL/HipR and LWS, Trunk, LThigh/LShank with KneeL, RThigh/RShank with
// KneeR).  Header only and free of kernel types: the text is read by the
// kernel's tests, benchmarks and fuzz seeds.
//
// Slices: `stations` per body part along the part's long axis, each a ring
// of `points` points in the local y-z plane (an ellipse with a small wave in
// x, so that both x half-axes hold points).  Names: slice <Part>_<j>, points
// <Part>_<j>_<k> (k = 1..n, point 1 on the plane y = 0, the right side the
// mirror image of the left), centre <Part>_<j>_Centre; the six scale degrees
// of freedom <Base>_<j>-posX, -negX, -posY, -negY, -posZ, -negZ with <Base>
// the part's name with a side letter moved to the end (LThigh -> ThighL).
// One surface has the slices of the first part as rows.  Effect records:
// pelvis slices turn with both hip x angles; thigh slices
// turn with the hip's y and z angles, stretch with its y angle and blend
// with the knee; shank slices turn, stretch and blend with the knee.  The
// last thigh station and the first shank station hold blend points.
#ifndef KORVEL_TESTSUPPORT_FIXTURE_SKIN_H
#define KORVEL_TESTSUPPORT_FIXTURE_SKIN_H

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvel_test {

struct FixtureSkinOptions {
  std::string name = "Skin";
  std::vector<std::string> parts = {"BEC", "Trunk", "LThigh", "RThigh", "LShank", "RShank"};
  int stations = 3;
  int points = 8;
  bool effects = true;
  bool blend_points = true;
  bool skip_effects = false;
  // Triangles between the rings of a part, with texture coordinates.
  bool triangles = true;
  bool texture = true;
  bool slice_lines = true;
  bool explicit_lines = true;
  // Explicit symmetry pairs (each written once).
  std::vector<std::pair<std::string, std::string>> symmetry = {{"Trunk_1-posY", "Trunk_1-negY"},
                                                               {"Trunk_1_3", "Trunk_1_3"}};
  // Limits and value of the scale degrees of freedom; each slice's values
  // vary around `scale` by a few percent.
  double scale_lower = 0.05;
  double scale_upper = 20;
  double scale = 1;
  // One body-point based surface named <first part>Surface whose rows are
  // the first part's slices ("SlicedSkinSurfIsoLine", ascending from point
  // 1).
  bool iso_surface = true;
  // Further members written into "Surfaces" as they stand.
  std::string surfaces;
  // Stations along each part's local x axis (the axis of collision
  // approximations) at x = t·length, centres at (x, 0, 0.2), instead of
  // along z.
  bool along_x = false;
};

namespace fixture_skin_detail {

inline std::string num(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

inline bool isLeft(const std::string& part) { return part.size() > 1 && part[0] == 'L'; }
inline bool isRight(const std::string& part) { return part.size() > 1 && part[0] == 'R'; }
inline bool sided(const std::string& part) { return isLeft(part) || isRight(part); }
inline std::string side(const std::string& part) { return isLeft(part) ? "L" : "R"; }
inline bool isThigh(const std::string& part) { return part.find("Thigh") != std::string::npos; }
inline bool isShank(const std::string& part) { return part.find("Shank") != std::string::npos; }

// Long axis of a part: (axis sign along local z, length); radii of its rings.
inline double length(const std::string& part) {
  if (part == "Trunk") return 50;
  if (part == "BEC") return 10;
  return -40;
}
inline double radiusY(const std::string& part) {
  return part == "Trunk" ? 15 : part == "BEC" ? 16 : isThigh(part) ? 7 : 5;
}
inline double radiusZ(const std::string& part) {
  return part == "Trunk" ? 10 : part == "BEC" ? 11 : isThigh(part) ? 6 : 4.5;
}

inline std::string bodyObject(const std::string& name) {
  return "<BBodyObject Name=\"" + name + "\"><MAttrList/></BBodyObject>";
}

inline std::string bodyPoint(const std::string& name, const std::string& parent, double x, double y,
                             double z) {
  return "<BBodyPoint x=\"" + num(x) + "\" y=\"" + num(y) + "\" z=\"" + num(z) + "\" Parent=\"" +
         parent + "\">" + bodyObject(name) + "</BBodyPoint>";
}

inline std::string record(const std::string& type, const std::string& joint, const std::string& dof,
                          const std::string& weights) {
  return "<MDOF Type=\"" + type + "\" Joint=\"" + joint + "\" Name=\"" + dof + "\" " + weights +
         "/>";
}

}  // namespace fixture_skin_detail

// The "SlicedSkin" element (save type plain) of the fixture skin.
inline std::string FixtureSkinXml(const FixtureSkinOptions& o = {}) {
  using namespace fixture_skin_detail;
  const double kTwoPi = 6.283185307179586;
  std::ostringstream out;
  out << "<SlicedSkin><BSkin><BAttachedObject Name=\"" << o.name
      << "\"><MAttrList/></BAttachedObject></BSkin>";
  std::vector<std::string> triangles;
  std::vector<std::string> coords;
  int texture_index = 0;
  for (const std::string& part : o.parts) {
    const std::string base = sided(part) ? part.substr(1) + side(part) : part;  // LThigh -> ThighL
    const double mirror = isRight(part) ? -1 : 1;
    for (int j = 1; j <= o.stations; ++j) {
      const std::string slice = part + "_" + std::to_string(j);
      const std::string dof_base = base + "_" + std::to_string(j);
      out << "<MSkinSlice BodyPart=\"" << part << "\""
          << (o.skip_effects ? " SkipEffects=\"1\"" : "") << ">" << bodyObject(slice)
          << "<BModifiable>";
      static const char* const kAxes[6] = {"posX", "negX", "posY", "negY", "posZ", "negZ"};
      for (int i = 0; i < 6; ++i) {
        const double value = o.scale * (1 + 0.01 * ((i * 7 + j * 3) % 5));
        out << "<MDOF Name=\"" << dof_base << "-" << kAxes[i] << "\" Type=\"Anthro\" Lower=\""
            << num(o.scale_lower) << "\" Upper=\"" << num(o.scale_upper) << "\" Current=\""
            << num(value) << "\"/>";
      }
      out << "</BModifiable>";
      const double t = (j - 0.5) / o.stations;
      out << "<MSkinSliceCenter>"
          << (o.along_x ? bodyPoint(slice + "_Centre", part, t * length(part), 0, 0.2)
                        : bodyPoint(slice + "_Centre", part, 0.2, 0, t * length(part)))
          << "</MSkinSliceCenter>";

      out << "<MEffectingDOFs" << (part == "Trunk" ? " AutoScaleY=\"0\"" : "") << ">";
      if (o.effects) {
        if (part == "BEC") {
          out << record("X", "HipL", "HipL-x", "Weight=\"0.125\"")
              << record("X", "HipR", "HipR-x", "Weight=\"0.125\"");
        } else if (isThigh(part)) {
          const std::string hip = "Hip" + side(part);
          out << record("Y", hip, hip + "-y", "Weight=\"" + num(0.25 * j / o.stations) + "\"")
              << record("Z", hip, hip + "-z", "Weight=\"0.125\"")
              << record("PSZ", hip, hip + "-y",
                        "WeightMin=\"1\" WeightMax=\"1.25\" WeightMinAt=\"-45\" WeightMaxAt=\"45\"")
              << record(
                     "NSY", hip, hip + "-y",
                     "WeightMin=\"0.875\" WeightMax=\"1.125\" WeightMinAt=\"0\" WeightMaxAt=\"90\"")
              << record("NSY", hip, hip + "-x",
                        "WeightMin=\"1\" WeightMax=\"1.5\" "
                        "WeightMinAt=\"-22.5\" WeightMaxAt=\"22.5\"")
              << record("Blend", "Knee" + side(part), "Knee" + side(part) + "-y",
                        "WeightMin=\"0\" WeightMax=\"1\" WeightMinAt=\"0\" WeightMaxAt=\"90\"");
        } else if (isShank(part)) {
          const std::string knee = "Knee" + side(part);
          out << record("X", knee, knee + "-y", "Weight=\"0.25\"")
              << record("PSX", knee, knee + "-y",
                        "WeightMin=\"1\" WeightMax=\"1.125\" WeightMinAt=\"0\" WeightMaxAt=\"90\"")
              << record("Blend", knee, knee + "-y",
                        "WeightMin=\"0.25\" WeightMax=\"0.75\" WeightMinAt=\"-45\" "
                        "WeightMaxAt=\"45\"")
              << record("Blend", knee, knee + "-y", "Weight=\"0.5\"");
        }
      }
      out << "</MEffectingDOFs>";

      const bool blends = o.blend_points && o.effects &&
                          ((isThigh(part) && j == o.stations) || (isShank(part) && j == 1));
      for (int k = 1; k <= o.points; ++k) {
        const double theta = kTwoPi * (k - 1) / o.points;
        const double x = 0.3 * std::cos(2 * theta);
        const double y = mirror * radiusY(part) * std::sin(theta);
        const double z = radiusZ(part) * std::cos(theta);
        const std::string name = slice + "_" + std::to_string(k);
        const std::string point = "<BSkinSlicePoint><BSkinPoint>" + bodyPoint(name, part, x, y, z) +
                                  "</BSkinPoint></BSkinSlicePoint>";
        if (blends && k % 2 == 0) {
          out << "<MBlendSkinSlicePoint x1=\"" << num(x) << "\" y1=\"" << num(y) << "\" z1=\""
              << num(z) << "\" x2=\"" << num(x * 1.25) << "\" y2=\"" << num(y * 1.125) << "\" z2=\""
              << num(z * 0.875) << "\">" << point << "</MBlendSkinSlicePoint>";
        } else {
          out << "<MSimpleSkinSlicePoint>" << point << "</MSimpleSkinSlicePoint>";
        }
        if (o.texture) {
          coords.push_back("<MCoord X=\"" + num(double(k - 1) / o.points) + "\" Y=\"" + num(t) +
                           "\"/>");
        }
      }
      out << "</MSkinSlice>";
      if (o.triangles && j > 1) {
        const std::string prev = part + "_" + std::to_string(j - 1) + "_";
        const std::string next = slice + "_";
        for (int k = 1; k <= o.points; ++k) {
          const int k1 = k % o.points + 1;
          const int a = texture_index - o.points + k - 1, b = texture_index + k - 1;
          const int a1 = texture_index - o.points + k1 - 1, b1 = texture_index + k1 - 1;
          auto tri = [&](const std::string& v1, const std::string& v2, const std::string& v3,
                         int t1, int t2, int t3) {
            std::string s = "<MTriangle Vertex1=\"" + v1 + "\" Vertex2=\"" + v2 + "\" Vertex3=\"" +
                            v3 + "\" Parent=\"" + part + "\"";
            if (o.texture) {
              s += " TexIndex1=\"" + std::to_string(t1) + "\" TexIndex2=\"" + std::to_string(t2) +
                   "\" TexIndex3=\"" + std::to_string(t3) + "\"";
            }
            triangles.push_back(s + "/>");
          };
          tri(prev + std::to_string(k), next + std::to_string(k), next + std::to_string(k1), a, b,
              b1);
          tri(prev + std::to_string(k), next + std::to_string(k1), prev + std::to_string(k1), a, b1,
              a1);
        }
      }
      texture_index += o.points;
    }
  }
  if (o.slice_lines && !o.parts.empty()) {
    out << "<MSliceLines>";
    for (const std::string& part : o.parts) {
      out << "<MSliceLine Slice=\"" << part << "_1\"/>";
    }
    out << "<MSliceLine Slice=\"" << o.parts.front() << "_" << o.stations << "\" closed=\"0\"/>";
    out << "<MSliceLine Slice=\"NoSuchSlice\"/>";
    out << "</MSliceLines>";
  }
  out << "<MLines>";
  if (o.explicit_lines) {
    for (const std::string& part : o.parts) {
      if (isShank(part)) {
        out << "<MLine Vertex1=\"" << part << "_1_1\" Vertex2=\"Knee" << side(part)
            << "\" Parent=\"" << part << "\" MaterialIndex=\"2\"/>";
      }
    }
  }
  out << "</MLines><MTriangles>";
  for (const std::string& t : triangles) out << t;
  out << "</MTriangles>";
  if (o.texture && !coords.empty()) {
    out << "<MTextureCoords>";
    for (const std::string& c : coords) out << c;
    out << "</MTextureCoords>";
  }
  out << "<MExplicitSymmetry>";
  for (const auto& pair : o.symmetry) {
    out << "<MSymInfo Item1=\"" << pair.first << "\" Item2=\"" << pair.second << "\"/>";
  }
  out << "</MExplicitSymmetry><MSurfaces>";
  if (o.iso_surface && !o.parts.empty()) {
    out << "<MBPBasedSurfDescr Name=\"" << o.parts.front()
        << "Surface\" ClosedU=\"0\" ClosedV=\"0\">";
    for (int j = 1; j <= o.stations; ++j) {
      out << "<MSlicedSkinSurfIsoLine Name=\"" << o.parts.front() << "_" << j
          << "\" Ascending=\"1\"/>";
    }
    out << "</MBPBasedSurfDescr>";
  }
  out << o.surfaces << "</MSurfaces></SlicedSkin>";
  return out.str();
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_FIXTURE_SKIN_H
