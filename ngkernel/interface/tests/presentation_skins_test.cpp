// The catalogue of presentation skins on catalogues of the test's own, and
// the shipped skins of Man and Woman worn by their standard manikins.
#include "ngkernel/interface/presentation_skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#ifdef KORVEL_HAVE_ASSIMP
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

#include "base/distance.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::getPresentationSkin;
using NSKorvel::NSInterface::getSupportedPresentationSkins;
using NSKorvel::NSInterface::PresentationSkinInfo;
using NSModelFoundation::ModelBaseException;

using Names = std::vector<std::string>;

// The repository's installation with the catalogue directory moved into a
// temporary directory of the test's own.
class PresentationSkinCatalogue : public ::testing::Test {
 protected:
  PresentationSkinCatalogue() : installation_(IniFile()) {}

  std::string IniFile() {
    std::ifstream in(korvel_test::SourceDir() + "/runtime/korvelng.ini");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("PRESENTATION_SKINS_PATH", 0) == 0) {
        out << "PRESENTATION_SKINS_PATH \"" << skins_.path() << "\"\n";
      } else {
        out << line << "\n";
      }
    }
    return ini_.write("korvelng.ini", out.str());
  }

  // A catalogue with the top element `top` and these members.
  void Write(const std::string& members, const std::string& top = "PresentationSkins") {
    skins_.write("presentationSkins.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode><VersionInfoNode "
                 "VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n<B" +
                     top + ">\n" + members + "</B" + top + ">\n</KORVELModelNode>\n");
  }
  static std::string Entry(const std::string& name, const std::string& gender,
                           const std::string& object, const std::string& image) {
    return "<MPresentationSkin Name=\"" + name + "\" Gender=\"" + gender +
           "\" FilenameAttachedObject=\"" + object + "\" FilenamePreviewImage=\"" + image +
           "\"/>\n";
  }
  std::string Dir() const { return skins_.path() + "/"; }

  korvel_test::TempDir ini_;
  korvel_test::TempDir skins_;
  korvel_test::KernelInstallation installation_;
};

TEST_F(PresentationSkinCatalogue, EntriesByNameAndByGender) {
  Write(Entry("A", "Man", "$CUSTOMER/a.xml", "$CUSTOMER/a.png") +
        Entry("B", "Woman", "b.xml", "b_$CUSTOMER_$CUSTOMER.png") +
        Entry("A", "Woman", "second.xml", "second.png") + Entry("C", "Man", "c.xml", ""));
  {
    korvel_test::ScopedEnv customer("CUSTOMER", std::nullopt);
    const PresentationSkinInfo a = getPresentationSkin("A");
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.gender, "Man");
    EXPECT_EQ(a.attachedObjectFile, Dir() + "$CUSTOMER/a.xml");
    EXPECT_EQ(a.previewImageFile, Dir() + "$CUSTOMER/a.png");
    EXPECT_EQ(getPresentationSkin("C").previewImageFile, Dir());
  }
  {
    korvel_test::ScopedEnv customer("CUSTOMER", std::string("acme"));
    EXPECT_EQ(getPresentationSkin("A").attachedObjectFile, Dir() + "acme/a.xml");
    // Only the first occurrence is replaced.
    EXPECT_EQ(getPresentationSkin("B").previewImageFile, Dir() + "b_acme_$CUSTOMER.png");
  }
  // Names match exactly; an unknown one gives the empty entry.
  for (const char* unknown : {"a", "A ", ""}) {
    const PresentationSkinInfo none = getPresentationSkin(unknown);
    EXPECT_EQ(std::tie(none.name, none.gender, none.attachedObjectFile, none.previewImageFile),
              std::make_tuple("", "", "", ""))
        << unknown;
  }
  EXPECT_EQ(getSupportedPresentationSkins("Man"), (Names{"A", "C"}));
  EXPECT_EQ(getSupportedPresentationSkins("Woman"), (Names{"B", "A"}));
  EXPECT_EQ(getSupportedPresentationSkins("Child"), Names{});
  EXPECT_EQ(getSupportedPresentationSkins("man"), Names{});

  // The file is read on every call.
  Write(Entry("D", "Man", "d.xml", "d.png"));
  EXPECT_EQ(getPresentationSkin("A").name, "");
  EXPECT_EQ(getSupportedPresentationSkins("Man"), Names{"D"});
}

// The kernel's exceptions reach the caller as they are.
TEST_F(PresentationSkinCatalogue, KernelErrorsPassUnconverted) {
  auto error = [](const std::function<void()>& call) -> std::pair<long, std::string> {
    try {
      call();
    } catch (const ModelBaseException& e) {
      return {e.getErrorNum(), e.getAddInfo()};
    } catch (const NSKorvel::NSInterface::InterfaceException& e) {
      return {-e.getErrorcode(), "converted"};
    }
    return {0, "no error"};
  };
  auto by_name = [](const std::string& name) { return [name] { getPresentationSkin(name); }; };
  auto by_gender = [](const std::string& g) { return [g] { getSupportedPresentationSkins(g); }; };

  // No catalogue: the model-file reader's error.
  EXPECT_GT(error(by_name("A")).first, 0);
  EXPECT_GT(error(by_gender("Man")).first, 0);

  Write(Entry("A", "Man", "a.xml", "a.png"), "PresentationSkin");
  EXPECT_EQ(error(by_name("A")), std::make_pair(14L, std::string("PresentationSkins")));
  EXPECT_EQ(error(by_gender("Man")), std::make_pair(14L, std::string("PresentationSkins")));

  // An attribute is needed only where a step reads it.
  Write(Entry("A", "Man", "a.xml", "a.png") + "<MPresentationSkin Gender=\"Man\"/>\n" +
        "<MPresentationSkin Name=\"C\" Gender=\"Woman\" FilenameAttachedObject=\"c.xml\"/>\n" +
        "<MPresentationSkin Name=\"D\"/>\n");
  EXPECT_EQ(error(by_name("A")).first, 0);       // nothing after the match is read
  EXPECT_EQ(error(by_name("C")).first, 33);      // "Name" of the second entry
  EXPECT_EQ(error(by_gender("Man")).first, 33);  // "Gender" of the last entry
  Write(Entry("A", "Man", "a.xml", "a.png") +
        "<MPresentationSkin Name=\"C\" Gender=\"Woman\" FilenameAttachedObject=\"c.xml\"/>\n" +
        "<MPresentationSkin Gender=\"Child\"/>\n");
  EXPECT_EQ(error(by_name("C")).first, 33);  // the match lacks its preview image
  EXPECT_EQ(error(by_gender("Man")).first, 0);
  EXPECT_EQ(error(by_gender("Child")).first, 33);  // "Name" of a matching entry
}

// ------------------------------------------------- the shipped skins

// Distances from points to a triangle set: each triangle's bounding
// sphere rules it out where it cannot beat the best distance so far.
class TriangleSet {
 public:
  explicit TriangleSet(const std::vector<std::array<t3DPoint, 3>>& triangles)
      : triangles_(triangles) {
    for (const auto& t : triangles_) {
      const t3DPoint c = {(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3,
                          (t[0].z + t[1].z + t[2].z) / 3};
      double r = 0;
      for (const t3DPoint& v : t) r = std::max(r, Dist(c, v));
      spheres_.push_back({c, r});
    }
  }
  double distance(const t3DPoint& p) {
    double best = distancePointTriangle(&p, &triangles_[hint_][0], &triangles_[hint_][1],
                                        &triangles_[hint_][2], nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
      if (Dist(p, spheres_[i].first) - spheres_[i].second >= best) continue;
      const double d = distancePointTriangle(&p, &triangles_[i][0], &triangles_[i][1],
                                             &triangles_[i][2], nullptr, nullptr, nullptr);
      if (d < best) {
        best = d;
        hint_ = i;
      }
    }
    return best;
  }

 private:
  static double Dist(const t3DPoint& a, const t3DPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
  }
  std::vector<std::array<t3DPoint, 3>> triangles_;
  std::vector<std::pair<t3DPoint, double>> spheres_;
  std::size_t hint_ = 0;
};

t3DPoint At(const NSModelFoundation::BodyPoint& point) {
  const Point3d p = point.getWorldCoordinates();
  return {p.x(), p.y(), p.z()};
}

// The distance of every point of `object` to the manikin's sliced skin now.
std::vector<double> SkinDistances(const KorvelManikin& manikin,
                                  const NSCommonCode::ExternalObject& object) {
  const NSCommonCode::NSSkin::SlicedSkin* skin = nullptr;
  for (const auto* object : manikin.getAttachedObjects()) {
    if (!skin) skin = dynamic_cast<const NSCommonCode::NSSkin::SlicedSkin*>(object);
  }
  std::vector<std::array<t3DPoint, 3>> triangles;
  for (const auto* t : skin->getTriangles()) {
    triangles.push_back({At(t->getBodyPoint1()), At(t->getBodyPoint2()), At(t->getBodyPoint3())});
  }
  TriangleSet set(triangles);
  std::vector<double> result;
  for (const auto* point : object.getPoints()) result.push_back(set.distance(At(*point)));
  return result;
}

// The number of distinct vertex positions of the source mesh's body, where
// Debian's assimp and its test models are at hand; 0 otherwise.
std::size_t SourceVertexCount() {
#ifdef KORVEL_HAVE_ASSIMP
  const std::string file = "/usr/share/assimp/models/Collada/human.zae";
  if (!std::filesystem::exists(file)) return 0;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(file, 0);
  if (!scene) return 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    if (std::string(mesh.mName.C_Str()).rfind("human-base", 0) != 0) continue;
    std::set<std::tuple<float, float, float>> positions;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      positions.insert({mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z});
    }
    return positions.size();
  }
#endif
  return 0;
}

class ShippedPresentationSkins : public ::testing::TestWithParam<std::string> {
 protected:
  // The installation's own mass definitions: the skins are the shipped
  // bodies' as a whole.
  korvel_test::StandardBodyInstallation installation_{true};
};

// Each shipped skin is listed for its gender, loads onto that gender's
// standard manikin with one point per vertex of the source mesh, and
// follows the body: after the right elbow and hip are bent by 90° the
// points stay within their neutral distance to the sliced skin plus 10 mm
// (all but the few counted below).
TEST_P(ShippedPresentationSkins, WornByTheStandardManikinAndFollowIt) {
  const std::string gender = GetParam();
  const std::string name = gender + "NiceSkin";
  EXPECT_EQ(getSupportedPresentationSkins(gender), Names{name});
  const PresentationSkinInfo info = getPresentationSkin(name);
  EXPECT_EQ(info.gender, gender);
  EXPECT_EQ(info.previewImageFile,
            NSModelFoundation::PathMap::getFile("PRESENTATION_SKINS_PATH", ""));

  KorvelManikin manikin("M", gender);
  delete NSModelFoundation::ModelFile(info.attachedObjectFile).create(&manikin);
  auto* skin = dynamic_cast<NSCommonCode::ExternalObject*>(manikin.findAttachedObject(name));
  ASSERT_NE(skin, nullptr);
  const std::size_t vertices = SourceVertexCount();
  if (vertices) {
    EXPECT_EQ(skin->getPoints().size(), vertices);
  }
  EXPECT_GT(skin->getPoints().size(), 10000u);
  EXPECT_EQ(skin->getTriangles().size(), 2 * 13378u);  // the source's quadrilaterals, halved

  const std::vector<double> neutral = SkinDistances(manikin, *skin);
  const Point3d hand_before =
      manikin.findRef<NSModelFoundation::BodyPoint>("GHAR").getWorldCoordinates();
  manikin.findRef<NSModelFoundation::DegreeOfFreedom>("GELR-y").setCurrentValue(-M_PI / 2);
  manikin.findRef<NSModelFoundation::DegreeOfFreedom>("GHUR-z").setCurrentValue(M_PI / 2);
  ASSERT_GT(
      (manikin.findRef<NSModelFoundation::BodyPoint>("GHAR").getWorldCoordinates() - hand_before)
          .length(),
      100.0);
  const std::vector<double> bent = SkinDistances(manikin, *skin);
  std::size_t off = 0;
  double worst = 0;
  for (std::size_t i = 0; i < neutral.size(); ++i) {
    if (bent[i] > neutral[i] + 10.0) ++off;
    worst = std::max(worst, bent[i] - neutral[i]);
  }
  // The manikin's hands are fitted to the mesh's before it is mapped, so
  // the hands keep to the skin.  A few vertices lie more than 10 mm off
  // the manikin's skin where it is mapped and, with the limb hanging, next
  // to another part: the groin, the Woman's forearm and the ball of the
  // thumb.  The bound reached: at most 10 (Man) and 43 (Woman) vertices
  // beyond 10 mm, none beyond 30 mm.
  const std::size_t most = gender == "Man" ? 10 : 43;
  EXPECT_LE(off, most) << off << " points beyond 10 mm";
  EXPECT_LT(worst, 30.0);
}

INSTANTIATE_TEST_SUITE_P(Genders, ShippedPresentationSkins, ::testing::Values("Man", "Woman"));

}  // namespace KORVEL_UNITY_ID
