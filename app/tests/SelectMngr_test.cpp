// The selection manager: one wrapper per dialog object and kind, the
// models' results thrown as GuiKorvelError, unknown children as GuiError 1.
#include "app/toolkit/SelectMngr.h"

#include <cmath>
#include <string>

#include "app/tests/shell_fixture.h"
#include "app/toolkit/BaseGui.h"

namespace KORVEL_UNITY_ID {

// Drives the selection manager against real dialog objects. A window with one point entry and one
// direction entry is built for each test, texts are written into the entries' child fields, and
// the wrappers read them back. Failures arrive as exceptions, which a helper turns into a number
// and a class name that can be compared. The manager is a single shared instance, so wrapper
// addresses are compared only within one test.
class SelectMngrTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    window_ = T("W_Test");
    ASSERT_NE(window_, 0u);
    point_ = DM_CreateObject(Id("M_PointSelect"), window_, 0);
    direction_ = DM_CreateObject(Id("M_DirSelect"), window_, 0);
    ASSERT_NE(point_, 0u);
    ASSERT_NE(direction_, 0u);
  }
  // The names are paths below the entry, so nested fields such as GB_SepCoords.ET_u and direct
  // ones such as ET_x both work. Values go in as text, which lets a test enter something that is
  // no number.
  void Components(DM_ID entry, const char* a, const char* b, const char* c, const char* names[3]) {
    const char* values[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
      BdmSetString(DM_PathToID(entry, names[k]), DMA_content, 0, values[k]);
  }
  DM_ID window_ = 0, point_ = 0, direction_ = 0;
};

// Runs f and reports what it threw: the error's number with its class, or 0 with "none" if it
// returned normally. Only BaseError and types derived from it are caught; other exceptions pass
// through to the test framework.
template <class F>
long Thrown(F&& f, std::string* errorClass) {
  try {
    f();
  } catch (const BaseError& e) {
    *errorClass = e.getErrorClass();
    return e.getErrorNumber();
  }
  *errorClass = "none";
  return 0;
}

TEST_F(SelectMngrTest, OneWrapperPerObjectAndKind) {
  SelectMngr& m = SelectMngr::getInstance();
  EXPECT_EQ(&m, &SelectMngr::getInstance());
  PointSelect* p = m.getPointSelectById(point_);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(m.getPointSelectById(point_), p);
  EXPECT_EQ(p->getObjectId(), point_);
  // The same object in another map: another wrapper.
  DirSelect* d = m.getDirSelectById(point_);
  // The wrapper types differ, so the addresses are compared as void pointers.
  EXPECT_NE(static_cast<void*>(d), static_cast<void*>(p));
  EXPECT_EQ(d->getObjectId(), point_);
  GeometryNameSelect* g = m.getGeometryNameSelectById(point_);
  EXPECT_NE(static_cast<void*>(g), static_cast<void*>(p));
  EXPECT_NE(static_cast<void*>(g), static_cast<void*>(d));
  // By parent and child name.
  const std::string name = BdmGetStringEx(point_, DMA_label, 0, 0);
  EXPECT_EQ(m.getPointSelect(window_, name), p);
  std::string errorClass;
  EXPECT_EQ(Thrown([&] { m.getDirSelect(window_, "NoSuchChild"); }, &errorClass), 1);
  EXPECT_EQ(errorClass, "GuiError");
}

TEST_F(SelectMngrTest, ModelResultsAreThrownAndVectorsNormalised) {
  SelectMngr& m = SelectMngr::getInstance();
  const char* uvw[3] = {"GB_SepCoords.ET_u", "GB_SepCoords.ET_v", "GB_SepCoords.ET_w"};
  DirSelect* d = m.getDirSelectById(direction_);
  double v[3] = {9, 9, 9};
  Components(direction_, "3", "0", "4", uvw);
  // The call returns the caller's own array. Without normalising, the components arrive as typed.
  EXPECT_EQ(d->getVector(v, false), v);
  EXPECT_DOUBLE_EQ(v[0], 3);
  EXPECT_DOUBLE_EQ(v[2], 4);
  // The length of (3, 0, 4) is 5, which gives (0.6, 0, 0.8).
  d->getVector(v, true);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[1], 0);
  EXPECT_DOUBLE_EQ(v[2], 0.8);
  // A zero vector stays zero, no NaN.
  Components(direction_, "0", "0", "0", uvw);
  d->getVector(v, true);
  // A NaN would fail here too, since it compares unequal to 0.
  for (double c : v) EXPECT_EQ(c, 0.0);
  // Unreadable texts: the model's 1 as GuiKorvelError.
  std::string errorClass;
  Components(direction_, "x", "0", "0", uvw);
  EXPECT_EQ(Thrown([&] { d->getVector(v, true); }, &errorClass), 1);
  EXPECT_EQ(errorClass, "GuiKorvelError");
  const char* xyz[3] = {"ET_x", "ET_y", "ET_z"};
  Components(point_, "1", "two", "3", xyz);
  double p[3] = {};
  EXPECT_EQ(Thrown([&] { m.getPointSelectById(point_)->getPoint(p); }, &errorClass), 1);
  EXPECT_EQ(errorClass, "GuiKorvelError");
  // The same wrapper reads correctly once the text is valid, so an earlier failure does not stick.
  Components(point_, "1", "2", "3", xyz);
  m.getPointSelectById(point_)->getPoint(p);
  EXPECT_DOUBLE_EQ(p[1], 2);
  // The entry has no description: the unknown child.
  EXPECT_EQ(Thrown([&] { d->getDescription(); }, &errorClass), 1);
  EXPECT_EQ(errorClass, "GuiError");
}

// The topology wrapper: its own map, the entry's name through the model,
// a model failure thrown.
TEST_F(SelectMngrTest, TopologySelectWrapsTheTopologyEntry) {
  SelectMngr& m = SelectMngr::getInstance();
  const DM_ID box = DM_CreateObject(Id("M_TopologySelect"), window_, 0);
  ASSERT_NE(box, 0u);
  TopologySelect* t = m.getTopologySelectById(box);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(m.getTopologySelectById(box), t);
  EXPECT_NE(static_cast<void*>(m.getGeometryNameSelectById(box)), static_cast<void*>(t));
  std::string errorClass;
  EXPECT_EQ(Thrown([&] { t->clearName(); }, &errorClass), 1) << "no record yet";
  EXPECT_EQ(errorClass, "GuiKorvelError");
  // The name calls need the record that init creates; before it, clearName throws.
  t->init(3, nullptr, nullptr, nullptr);
  t->setName("LADDER_1");
  EXPECT_EQ(t->getName(), "LADDER_1");
  t->clearName();
  // A cleared name reads as an empty string and does not throw.
  EXPECT_EQ(t->getName(), "");
  t->cancel();
}

}  // namespace KORVEL_UNITY_ID
