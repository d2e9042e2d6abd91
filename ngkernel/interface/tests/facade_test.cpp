// The facade frame: the copy, assignment and destruction rules of both
// variants over a counting kernel double, and the conversion of kernel
// exceptions into InterfaceException.
#include "ngkernel/interface/facade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/ergonomics/discomfort_exception.h"
#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_prediction/inverse_kinematics_exception.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/ref_point/ref_point_exception.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::FacadeRef;
using NSKorvel::NSInterface::guarded;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::OwningFacadeRef;

// Captured output is compared with this text as a whole, so it has no line end, and two warnings
// appear as the text twice in a row.
const char kDestroyWarning[] = "Trying to destroy an undestroyable object";

// Kernel doubles that count how many of them live and how often they were
// copied.  Copying one whose `fail_copy` is set throws a kernel exception.
struct Counted {
  static int live;
  static int copies;
  explicit Counted(int v) : value(v) { ++live; }
  Counted(const Counted& other) : value(other.value), fail_copy(other.fail_copy) {
    // Thrown before the counters go up. A constructor that throws is not followed by its
    // destructor, so `live` stays balanced.
    if (fail_copy) throw NSModelFoundation::ModelBaseException(__FILE__, __LINE__, 17, "copy");
    ++live;
    ++copies;
  }
  // Virtual, so that an object deleted through a Counted pointer is destroyed completely and
  // counted down once.
  virtual ~Counted() { --live; }
  int value;
  bool fail_copy = false;
};
int Counted::live = 0;
int Counted::copies = 0;

// A separate type for the derived level, so that the two levels of a facade hold pointers of
// different types to one object.
struct CountedPart : Counted {
  using Counted::Counted;
};

// A non-owning facade with two levels, as a derived facade keeps them.
class Base {
 public:
  Base(Counted* object, bool flag) : base_(object, flag) {}
  Base(const Base&) = default;
  // Left to the compiler, so the rules under test are those of FacadeRef and not of this class.
  Base& operator=(const Base&) = default;
  virtual ~Base() = default;
  Counted* base() const { return base_.get(); }
  bool baseFlag() const { return base_.undestroyable(); }

 private:
  FacadeRef<Counted> base_;
};

class Derived : public Base {
 public:
  // The base level is given false whatever the flag is. If both levels carried it, one facade
  // would warn twice when destroyed.
  Derived(CountedPart* object, bool flag) : Base(object, false), derived_(object, flag) {}
  Derived(const Derived&) = default;
  // The generated assignment handles the base level first and derived_ second. When derived_
  // refuses, the base already points to the source's object while derived_ keeps its own.
  Derived& operator=(const Derived&) = default;
  ~Derived() override = default;
  CountedPart* object() const { return derived_.get(); }
  bool flag() const { return derived_.undestroyable(); }

 private:
  FacadeRef<CountedPart> derived_;
};

// An owning facade.
class Owning {
 public:
  // There is one level here, and the flag means ownership: true hands the object over to be
  // deleted, false only refers to it.
  Owning(Counted* object, bool owns) : level_(object, owns) {}
  Owning(const Owning&) = default;
  Owning& operator=(const Owning&) = default;
  virtual ~Owning() = default;
  Counted* object() const { return level_.get(); }
  bool flag() const { return level_.owns(); }

 private:
  OwningFacadeRef<Counted> level_;
};

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are static and outlive each test, so they are cleared before each one.
    Counted::live = 0;
    Counted::copies = 0;
  }
  // Runs after the test's local variables are gone, so any object still counted was never deleted.
  void TearDown() override { EXPECT_EQ(Counted::live, 0) << "a kernel object leaked"; }

  // The message files of the kernel's exceptions.
  korvel_test::KernelInstallation installation_;
};

// What a copy or an assignment left behind.
struct Outcome {
  int error = 0;  // InterfaceException number, 0 for none
  std::string stderr_text;
  const Counted* object = nullptr;  // the most derived level's object
  bool flag = false;
  const Counted* base = nullptr;  // non-owning: the base level's object
};

enum class Op { kCopy, kAssign, kSelfAssign };

// Runs `op` (a copy of `source`, or an assignment to `target`) and reports
// what the new or assigned facade holds; `read` fills object, flag and base.
template <class F>
Outcome RunOp(Op op, F& source, F& target, const std::function<void(const F&, Outcome&)>& read) {
  Outcome out;
  // Capturing starts before the operation and ends after the try block, so a warning from
  // destroying `copy` would be recorded too.
  testing::internal::CaptureStderr();
  try {
    if (op == Op::kCopy) {
      // The copy lives only in this block and has to be read before it goes. For a copied owner
      // the object goes with it, so the pointer in the outcome serves for comparison alone.
      F copy(source);
      read(copy, out);
    } else if (op == Op::kAssign) {
      target = source;
      read(target, out);
    } else {
      F& self = target;
      target = self;
      read(target, out);
    }
  } catch (const InterfaceException& e) {
    out.error = e.getErrorcode();
    EXPECT_STREQ(e.what(), "Trying to create an uncreateable object");
    // After a failed copy there is no new facade to read. After a failed assignment the target
    // still exists, and what it holds is part of the rule being tested.
    if (op != Op::kCopy) read(target, out);
  }
  out.stderr_text = testing::internal::GetCapturedStderr();
  return out;
}

// Which object a level ends with.
enum class Holds { kSource, kTarget, kNewCopy, kNone };

// One row gives the starting flags, the operation and the expected end state. The flags mean
// undestroyable for a non-owning facade and ownership for an owning one.
struct FrameCase {
  const char* what;
  bool owning;  // variant B
  Op op;
  bool source_flag;
  bool target_flag;
  int error;
  Holds holds;
  bool flag;
  Holds base;  // non-owning only
  const char* stderr_text;
};

TEST_F(FacadeTest, CopyAndAssignmentFollowTheRulesOfBothVariants) {
  const char* warn = kDestroyWarning;
  // In "assign undestroyable over undestroyable" the base level takes the source's object, the
  // derived level warns and then refuses with 20003, and so the target keeps its own object and
  // its flag there.
  const FrameCase cases[] = {
      // Non-owning (two levels).
      {"copy", false, Op::kCopy, false, false, 0, Holds::kSource, false, Holds::kSource, ""},
      {"copy of undestroyable", false, Op::kCopy, true, false, 20003, Holds::kNone, false,
       Holds::kNone, ""},
      {"assign", false, Op::kAssign, false, false, 0, Holds::kSource, false, Holds::kSource, ""},
      {"assign from undestroyable", false, Op::kAssign, true, false, 20003, Holds::kTarget, false,
       Holds::kSource, ""},
      {"assign over undestroyable", false, Op::kAssign, false, true, 0, Holds::kSource, false,
       Holds::kSource, warn},
      {"assign undestroyable over undestroyable", false, Op::kAssign, true, true, 20003,
       Holds::kTarget, true, Holds::kSource, warn},
      {"self-assign", false, Op::kSelfAssign, false, false, 0, Holds::kTarget, false,
       Holds::kTarget, ""},
      {"self-assign undestroyable", false, Op::kSelfAssign, false, true, 0, Holds::kTarget, true,
       Holds::kTarget, ""},
      // Owning.
      {"copy of owner", true, Op::kCopy, true, false, 0, Holds::kNewCopy, true, Holds::kNone, ""},
      {"copy of view", true, Op::kCopy, false, false, 0, Holds::kSource, false, Holds::kNone, ""},
      {"assign owner over owner", true, Op::kAssign, true, true, 0, Holds::kNewCopy, true,
       Holds::kNone, ""},
      {"assign view over owner", true, Op::kAssign, false, true, 0, Holds::kSource, false,
       Holds::kNone, ""},
      {"assign owner over view", true, Op::kAssign, true, false, 0, Holds::kNewCopy, true,
       Holds::kNone, ""},
      {"self-assign owner", true, Op::kSelfAssign, false, true, 0, Holds::kTarget, true,
       Holds::kNone, ""},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Counted::copies = 0;
    Outcome out;
    // Declared outside the branches because the checks at the end use them. By then the objects
    // may be gone, so they serve only to tell identities apart.
    const Counted* source_object = nullptr;
    const Counted* target_object = nullptr;
    int live_before = 0;
    if (!c.owning) {
      // The kernel objects are on the stack, so they stay the test's own and a non-owning facade
      // must not delete them.
      CountedPart s(1), t(2);
      source_object = &s;
      target_object = &t;
      auto source = std::make_unique<Derived>(&s, c.source_flag);
      auto target = std::make_unique<Derived>(&t, c.target_flag);
      out = RunOp<Derived>(c.op, *source, *target, [](const Derived& f, Outcome& o) {
        o.object = f.object();
        o.flag = f.flag();
        o.base = f.base();
        EXPECT_FALSE(f.baseFlag()) << "only the most derived level carries the flag";
      });
      // Each undestroyable facade left warns once when it goes.
      std::string warnings;
      // The flags are read after the operation and before the reset. After "assign over
      // undestroyable" the target no longer has its flag, so nothing more is expected from it.
      if (source->flag()) warnings += kDestroyWarning;
      if (target->flag()) warnings += kDestroyWarning;
      testing::internal::CaptureStderr();
      source.reset();
      target.reset();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), warnings);
      // Non-owning facades pass pointers along and must not copy the kernel object in any of these
      // cases.
      EXPECT_EQ(Counted::copies, 0);
    } else {
      auto* s = new Counted(1);
      auto* t = new Counted(2);
      source_object = s;
      target_object = t;
      // A view's object belongs to someone else: keep it in a holder.
      std::unique_ptr<Counted> s_holder(c.source_flag ? nullptr : s);
      std::unique_ptr<Counted> t_holder(c.target_flag ? nullptr : t);
      // Two objects live here, whether a facade or a holder owns them.
      live_before = Counted::live;
      {
        Owning source(s, c.source_flag);
        Owning target(t, c.target_flag);
        out = RunOp<Owning>(c.op, source, target, [](const Owning& f, Outcome& o) {
          o.object = f.object();
          o.flag = f.flag();
        });
        // Assigning over an owner deleted its old object first.
        if (c.op == Op::kAssign && c.target_flag) {
          // Starting from 2, the target's old object goes and an owning source adds one copy:
          // owner over owner leaves 2, view over owner leaves 1.
          EXPECT_EQ(Counted::live, live_before - 1 + (c.source_flag ? 1 : 0));
        }
      }
      EXPECT_EQ(Counted::copies, c.holds == Holds::kNewCopy ? 1 : 0);
    }
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.stderr_text, c.stderr_text);
    // A failed copy leaves no facade, so there is nothing further to compare for it.
    if (c.error == 0 || c.op != Op::kCopy) {
      auto expected = [&](Holds h) -> const Counted* {
        return h == Holds::kSource ? source_object : h == Holds::kTarget ? target_object : nullptr;
      };
      // The new object's address is not known beforehand; it can only be required to exist and to
      // differ from the source's.
      if (c.holds == Holds::kNewCopy) {
        EXPECT_NE(out.object, source_object);
        EXPECT_NE(out.object, nullptr);
      } else {
        EXPECT_EQ(out.object, expected(c.holds));
      }
      EXPECT_EQ(out.flag, c.flag);
      if (!c.owning) {
        EXPECT_EQ(out.base, expected(c.base));
      }
    }
  }
}

TEST_F(FacadeTest, DestroyingAnUndestroyableFacadeWarnsOnceAndDeletesNothing) {
  CountedPart part(1);
  testing::internal::CaptureStderr();
  { Derived fixed(&part, true); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kDestroyWarning);
  // `part` is still counted, so the facade warned but did not delete it.
  EXPECT_EQ(Counted::live, 1);

  // Owning facades delete their object; views do not.
  auto* owned = new Counted(2);
  { Owning owner(owned, true); }
  // Of the two objects only `part` remains, so the owner deleted its own.
  EXPECT_EQ(Counted::live, 1);
  { Owning view(&part, false); }
  EXPECT_EQ(Counted::live, 1);
}

TEST_F(FacadeTest, AKernelFailureWhileCopyingAnOwnedObject) {
  auto* failing = new Counted(1);
  // Set after construction, so building the object succeeds and the first copy of it fails.
  failing->fail_copy = true;
  Owning owner(failing, true);
  // The copy constructor converts nothing.
  EXPECT_THROW(Owning copy(owner), NSModelFoundation::ModelBaseException);
  // The assignment converts, after the target's own object was deleted; the
  // target is left empty.
  Owning target(new Counted(2), true);
  try {
    target = owner;
    FAIL() << "no exception";
  } catch (const InterfaceException& e) {
    // The number is unchanged because ModelBaseException has a base of 0: 0 + 17.
    EXPECT_EQ(e.getErrorcode(), 17);
  }
  EXPECT_EQ(target.object(), nullptr);
  EXPECT_FALSE(target.flag());
  // Only the object of `owner` is left. The target's old one was deleted, and the failed copy was
  // never counted.
  EXPECT_EQ(Counted::live, 1);
}

// The text of `code` in a message file of the installation, read
// independently of the kernel's lookup: lines "<code>:  \"<text>\"", the
// text kept with its quotes.
std::string MessageText(const std::string& class_name, long code) {
  std::ifstream in(korvel_test::SourceDir() + "/runtime/msg/" + class_name + ".msg");
  std::string line;
  // The colon belongs to the prefix, so a search for code 1 does not stop at a line that starts
  // with "10:".
  const std::string prefix = std::to_string(code) + ":";
  while (std::getline(in, line)) {
    // rfind with position 0 can match only at the start of the line, so a number inside a text is
    // not taken for a code.
    if (line.rfind(prefix, 0) != 0) continue;
    // Cuts from the first quote to the last, both included, so quotes inside the text survive. The
    // line `4:  "abc"` gives the five characters `"abc"`.
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    return line.substr(first, last - first + 1);
  }
  // A missing code marks the test as failed and gives an empty string, so the caller still runs to
  // its end.
  ADD_FAILURE() << "no text " << code << " in " << class_name;
  return {};
}

template <class E>
std::function<void()> Raise(int line, int code) {
  // Nothing is thrown until the returned function is called, so the table can be built first. Line
  // and code are captured by value because the call comes after Raise has returned.
  return [line, code] { throw E("raising_file.cpp", line, code, "extra"); };
}

TEST_F(FacadeTest, EveryKernelExceptionArrivesAsInterfaceExceptionWithItsNumber) {
  using NSModelFoundation::InnerModelException;
  struct Row {
    const char* class_name;
    // Each exception class has its own number range: the interface number is this base plus the
    // class's code, so 110000 and 1 give 110001.
    long base;
    int code;
    std::function<void()> raise;
  };
  const std::vector<Row> rows = {
      {"ModelBaseException", 0, 2, Raise<NSModelFoundation::ModelBaseException>(11, 2)},
      {"InnerModelException", 10000, 4,
       [] {
         throw InnerModelException("raising_file.cpp", 12, InnerModelException::INVALID_OPERATION,
                                   "extra");
       }},
      {"BasicManikinException", 20000, 1, Raise<BasicManikinException>(13, 1)},
      {"CommonCodeException", 30000, 3, Raise<NSCommonCode::CommonCodeException>(14, 3)},
      {"PostureModelException", 40000, 3, Raise<NSCommonCode::PostureModelException>(15, 3)},
      {"PosturePredictionException", 50000, 1,
       Raise<NSCommonCode::NSPosturePrediction::PosturePredictionException>(16, 1)},
      {"SlicedSkinException", 60000, 2, Raise<NSCommonCode::NSSkin::SlicedSkinException>(17, 2)},
      {"RefPointException", 70000, 2, Raise<RefPointException>(18, 2)},
      {"KorvelException", 90000, 1, Raise<KorvelException>(19, 1)},
      {"BodyMeasureAdminException", 110000, 1, Raise<BodyMeasureAdminException>(20, 1)},
      {"KorvelAnthropometryException", 120000, 1, Raise<KorvelAnthropometryException>(21, 1)},
      {"InverseKinematicsException", 130000, 1,
       Raise<NSCommonCode::NSPosturePrediction::InverseKinematicsException>(22, 1)},
      {"MassCalculationException", 140000, 1, Raise<NSCommonCode::MassCalculationException>(23, 1)},
      {"DiscomfortException", 80000, 5, Raise<NSKorvel::DiscomfortException>(24, 5)},
  };
  // Follows the line numbers written into the rows, 11 for the first and 24 for the last. A new
  // row must continue the sequence at its place, or the expected text no longer fits.
  int line = 11;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.class_name);
    try {
      guarded([&] { row.raise(); });
      ADD_FAILURE() << "nothing thrown";
    } catch (const InterfaceException& e) {
      EXPECT_EQ(e.getErrorcode(), row.base + row.code);
      // The message text follows the line number directly, with its quotes and without a space
      // between them.
      const std::string text = "File: raising_file.cpp, Line: " + std::to_string(line) +
                               MessageText(row.class_name, row.code);
      EXPECT_EQ(e.getAdditionalInfo(), text);
      EXPECT_STREQ(e.what(), text.c_str());
      // The kernel exception's own text is kept beside it.
      EXPECT_EQ(e.getKernelInfo(), "extra");
      // A copy keeps number and text.
      const InterfaceException copy(e);
      EXPECT_EQ(copy.getErrorcode(), e.getErrorcode());
      EXPECT_EQ(copy.getAdditionalInfo(), text);
      EXPECT_EQ(copy.getKernelInfo(), "extra");
    }
    // Stands after the catch block, so it advances for each row whether or not an exception
    // arrived.
    ++line;
  }
}

TEST_F(FacadeTest, OtherExceptionsPassTheGuardUnchanged) {
  // An exception from outside the kernel's classes keeps its type and is not turned into an
  // InterfaceException.
  EXPECT_THROW(guarded([] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(guarded([] { throw InterfaceException(InterfaceException::INVALID_DOF, "x"); }),
               InterfaceException);
  // Results pass through, references as references.
  int value = 3;
  // The lambda states int& as its return type; without that it would return a copy, and the
  // address check below could not show that the reference passed through.
  int& same = guarded([&]() -> int& { return value; });
  EXPECT_EQ(&same, &value);
  EXPECT_EQ(guarded([] { return 7; }), 7);
}

TEST(InnerModelExceptionTest, ReportsCodePlusTenThousand) {
  // Must exist while the exception is used, because its text is compared with the message file of
  // the installation.
  korvel_test::KernelInstallation installation;
  const NSModelFoundation::InnerModelException e(
      "f.cpp", 1, NSModelFoundation::InnerModelException::INVALID_OPERATION, "info");
  // The class offers two numbers: getErrorNum() includes the base, 10000 + 4, while getErrorcode()
  // gives the plain 4 that also selects the text in the message file.
  EXPECT_EQ(e.getErrorNum(), 10004);
  EXPECT_EQ(e.getErrorcode(), 4);
  EXPECT_EQ(e.getAddInfo(), "info");
  // what() gives the message text alone; the extra "info" is reached through getAddInfo().
  EXPECT_EQ(std::string(e.what()), MessageText("InnerModelException", 4));
}

}  // namespace KORVEL_UNITY_ID
