#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using NSModelFoundation::Change;
using NSModelFoundation::ChangeId;
using NSModelFoundation::ChangeListener;
using NSModelFoundation::ChangeSender;

namespace KORVEL_UNITY_ID {

const ChangeId kMoved("The object has moved");
const ChangeId kMovedToo("The object has moved");
const ChangeId kRenamed("A name has changed");

// Names of the living senders, so that listeners can name a sender without
// touching it (it may be gone already).
std::map<const ChangeSender*, std::string>& Names() {
  static std::map<const ChangeSender*, std::string> names;
  return names;
}

class Sender : public ChangeSender {
 public:
  explicit Sender(std::string name = "S") : name(std::move(name)) { Names()[this] = this->name; }
  Sender(const Sender& other) : ChangeSender(other), name(other.name + "'") {
    Names()[this] = name;
  }
  ~Sender() override { Names().erase(this); }
  using ChangeSender::isRegistered;
  using ChangeSender::notifyListeners;
  void registrationChanged(const std::set<Change>& before, const std::set<Change>& after) override {
    calls.push_back({before, after});
  }
  std::string name;
  std::vector<std::pair<std::set<Change>, std::set<Change>>> calls;
};

// Writes "<name>:<sender>:<description>" into a shared journal and runs an
// optional action on receipt.
class Listener : public ChangeListener {
 public:
  Listener(std::string name, std::vector<std::string>* journal)
      : name_(std::move(name)), journal_(journal) {}
  void receiveMsg(const ChangeSender& sender, const Change& change) override {
    auto it = Names().find(&sender);
    journal_->push_back(name_ + ":" + (it != Names().end() ? it->second : "?") + ":" +
                        (change == Change(kRenamed) ? "renamed" : "other"));
    if (action) action(sender, change);
  }
  std::function<void(const ChangeSender&, const Change&)> action;

 private:
  std::string name_;
  std::vector<std::string>* journal_;
};

using Journal = std::vector<std::string>;

TEST(ChangeId, IdentityNotDescriptionDecides) {
  EXPECT_EQ(kMoved.getDescription(), kMovedToo.getDescription());
  EXPECT_FALSE(kMoved == kMovedToo);
  EXPECT_TRUE(kMoved == kMoved);
  EXPECT_NE(Change(kMoved), Change(kMovedToo));
  EXPECT_TRUE((kMoved < kMovedToo) != (kMovedToo < kMoved));

  // A listener registered for one of two equally described ids hears only it.
  Journal j;
  Sender s;
  Listener a("A", &j);
  s.addListener(&a, kMoved);
  s.sendMsg(kMovedToo);
  EXPECT_TRUE(j.empty());
  s.sendMsg(kMoved);
  EXPECT_EQ(j, Journal({"A:S:other"}));
  s.removeListener(&a);
}

TEST(ChangeSender, LastRegisteredReceivesFirstAndDuplicatesCountOnce) {
  Journal j;
  Sender s;
  Listener a("A", &j), b("B", &j), c("C", &j);
  EXPECT_FALSE(s.hasListeners());
  s.addListener(&a, kRenamed);
  s.addListener(&b, kRenamed);
  s.addListener(&c, kRenamed);
  s.addListener(&b, kRenamed);  // already there
  ASSERT_EQ(s.calls.size(), 4u);
  EXPECT_EQ(s.calls[3].first, s.calls[3].second);
  EXPECT_TRUE(s.calls[0].first.empty());
  EXPECT_EQ(s.calls[0].second, std::set<Change>({kRenamed}));
  EXPECT_TRUE(s.hasListeners());
  EXPECT_TRUE(s.isRegistered(kRenamed));
  EXPECT_FALSE(s.isRegistered(kMoved));

  s.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"C:S:renamed", "B:S:renamed", "A:S:renamed"}));

  // notifyListeners sends the same way; for an unregistered change nothing.
  j.clear();
  s.notifyListeners(kMoved);
  EXPECT_TRUE(j.empty());
  s.removeListener(&a);
  s.removeListener(&b);
  s.removeListener(&c);
  EXPECT_FALSE(s.hasListeners());
  EXPECT_FALSE(s.isRegistered(kRenamed));
  s.notifyListeners(kRenamed);
  EXPECT_TRUE(j.empty());
}

// Removing listeners anywhere in a change's list (front, back, middle, a
// listener of two changes) keeps the others in registration order.
TEST(ChangeSender, RemovalAnywhereKeepsTheOthersInOrder) {
  Journal j;
  Sender s;
  std::vector<std::unique_ptr<Listener>> ls;
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
    ls.push_back(std::make_unique<Listener>(name, &j));
    s.addListener(ls.back().get(), kRenamed);
  }
  s.addListener(ls[3].get(), kMoved);
  struct Step {
    int removed;
    Journal heard;
  };
  for (const Step& step :
       {Step{0, {"F:S:renamed", "E:S:renamed", "D:S:renamed", "C:S:renamed", "B:S:renamed"}},
        Step{5, {"E:S:renamed", "D:S:renamed", "C:S:renamed", "B:S:renamed"}},
        Step{3, {"E:S:renamed", "C:S:renamed", "B:S:renamed"}},
        Step{2, {"E:S:renamed", "B:S:renamed"}}}) {
    s.removeListener(ls[step.removed].get());
    j.clear();
    s.sendMsg(kRenamed);
    EXPECT_EQ(j, step.heard) << step.removed;
  }
  // D went with both of its registrations.
  EXPECT_FALSE(s.isRegistered(kMoved));
  s.removeListener(ls[1].get());
  s.removeListener(ls[4].get());
  EXPECT_FALSE(s.hasListeners());
}

TEST(ChangeSender, SelectiveRemovalKeepsOtherChangesAndReordersByAddress) {
  Journal j;
  Sender s;
  std::vector<std::unique_ptr<Listener>> ls;
  for (const char* n : {"A", "B", "C"}) ls.push_back(std::make_unique<Listener>(n, &j));
  for (auto& l : ls) s.addListenerForChanges(l.get(), {kRenamed, kMoved});
  EXPECT_EQ(s.calls.size(), 3u);  // once per call, not per change
  s.removeListenerForChanges(ls[1].get(), {kRenamed});
  EXPECT_TRUE(s.isRegistered(kRenamed));
  s.sendMsg(kMoved);  // B still hears kMoved
  EXPECT_EQ(j.size(), 3u);
  j.clear();
  s.sendMsg(kRenamed);
  // After the rebuild the listeners of a change stand in ascending address
  // order, so the highest address is called first.
  std::vector<Listener*> remaining = {ls[0].get(), ls[2].get()};
  std::sort(remaining.begin(), remaining.end(), std::greater<Listener*>());
  Journal want;
  for (Listener* l : remaining)
    want.push_back((l == ls[0].get() ? "A" : "C") + std::string(":S:renamed"));
  EXPECT_EQ(j, want);
  s.removeListenerForChanges(ls[0].get(), {kRenamed, kMoved});
  s.removeListenerForChanges(ls[1].get(), {kMoved});
  s.removeListenerForChanges(ls[2].get(), {kRenamed, kMoved});
  EXPECT_FALSE(s.hasListeners());
  EXPECT_TRUE(s.calls.back().second.empty());
}

// Every registration operation between two sends counts for the next one,
// whatever was sent before it (a send must not go to the listeners of an
// earlier send).  A copy made after sends starts without listeners.
TEST(ChangeSender, EachSendReachesTheListenersRegisteredAtItsStart) {
  Journal j;
  Sender s;
  Listener a("A", &j), b("B", &j), c("C", &j);
  struct Step {
    const char* what;
    std::function<void()> op;
    Journal heard;  // after sending kRenamed, then kMoved
  };
  const std::vector<Step> steps = {
      {"add A", [&] { s.addListener(&a, kRenamed); }, {"A:S:renamed"}},
      {"add B for both", [&] { s.addListenerForChanges(&b, {kRenamed, kMoved}); },
       {"B:S:renamed", "A:S:renamed", "B:S:other"}},
      {"add C for kMoved", [&] { s.addListener(&c, kMoved); },
       {"B:S:renamed", "A:S:renamed", "C:S:other", "B:S:other"}},
      {"B leaves kRenamed", [&] { s.removeListenerForChanges(&b, {kRenamed}); },
       {"A:S:renamed", (&b > &c ? "B:S:other" : "C:S:other"),
        (&b > &c ? "C:S:other" : "B:S:other")}},
      {"A leaves", [&] { s.removeListener(&a); },
       {(&b > &c ? "B:S:other" : "C:S:other"), (&b > &c ? "C:S:other" : "B:S:other")}},
      {"C leaves, A for kMoved", [&] { s.removeListener(&c); s.addListener(&a, kMoved); },
       {"A:S:other", "B:S:other"}},
      {"B and A leave", [&] { s.removeListener(&b); s.removeListener(&a); }, {}},
  };
  for (const Step& step : steps) {
    step.op();
    j.clear();
    s.sendMsg(kRenamed);
    s.sendMsg(kMoved);
    EXPECT_EQ(j, step.heard) << step.what;
  }
  EXPECT_FALSE(s.hasListeners());

  s.addListener(&a, kRenamed);
  s.sendMsg(kRenamed);
  Sender copy(s);
  j.clear();
  copy.sendMsg(kRenamed);
  EXPECT_TRUE(j.empty());
  copy.addListener(&b, kRenamed);
  copy.sendMsg(kRenamed);
  s.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"B:S':renamed", "A:S:renamed"}));
  copy.removeListener(&b);
  s.removeListener(&a);
}

TEST(ChangeSender, NestedSendsFinishBeforeTheOuterGoesOn) {
  Journal j;
  Sender outer("O"), inner("I");
  Listener a("A", &j), b("B", &j), c("C", &j), x("X", &j), y("Y", &j);
  outer.addListener(&a, kRenamed);
  outer.addListener(&b, kRenamed);
  outer.addListener(&c, kRenamed);
  inner.addListener(&x, kMoved);
  inner.addListener(&y, kMoved);
  // B (called second) sends through another sender and to itself again via
  // C's sender for a different change.
  b.action = [&](const ChangeSender&, const Change& ch) {
    if (ch == Change(kRenamed)) inner.sendMsg(kMoved);
  };
  x.action = [&](const ChangeSender&, const Change&) { outer.sendMsg(kMoved); };  // nobody
  outer.addListener(&c, kMoved);
  outer.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"C:O:renamed", "B:O:renamed", "Y:I:other", "X:I:other", "C:O:other",
                        "A:O:renamed"}));
  for (Sender* s : {&outer, &inner})
    for (Listener* l : {&a, &b, &c, &x, &y}) s->removeListener(l);
}

TEST(ChangeSender, SendsSetInOrderOfTheSet) {
  Journal j;
  Sender s;
  Listener a("A", &j);
  s.addListenerForChanges(&a, {kRenamed, kMoved});
  std::set<Change> both = {kRenamed, kMoved};
  s.sendMsgs(both);
  Journal want;
  for (const Change& c : both) want.push_back(c == Change(kRenamed) ? "A:S:renamed" : "A:S:other");
  EXPECT_EQ(j, want);
  s.removeListener(&a);
}

TEST(ChangeSender, ListenerRemovedDuringSendStillReceivesThatMessageOnly) {
  Journal j;
  Sender s;
  Listener a("A", &j), b("B", &j), c("C", &j);
  s.addListener(&a, kRenamed);
  s.addListener(&b, kRenamed);
  s.addListener(&c, kRenamed);
  Listener late("L", &j);
  // C removes itself and A, and adds a latecomer, during the send.
  c.action = [&](const ChangeSender&, const Change&) {
    s.removeListener(&c);
    s.removeListener(&a);
    s.addListener(&late, kRenamed);
  };
  s.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"C:S:renamed", "B:S:renamed", "A:S:renamed"}));
  j.clear();
  c.action = nullptr;
  s.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"L:S:renamed", "B:S:renamed"}));
  s.removeListener(&b);
  s.removeListener(&late);
}

TEST(ChangeSender, DestructionIsAnnouncedOnlyToRemainingListeners) {
  Journal j;
  Listener a("A", &j);
  { Sender quiet; }
  {
    Sender s;
    s.addListener(&a, ChangeSender::kObjectDestroyed);
    s.addListener(&a, kRenamed);
  }
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].substr(0, 2), "A:");
  j.clear();
  {
    Sender s;
    s.addListener(&a, ChangeSender::kObjectDestroyed);
    s.removeListener(&a);
  }
  EXPECT_TRUE(j.empty());
}

TEST(ChangeSender, ListenerMayDestroyTheSenderDuringASend) {
  Journal j;
  auto* s = new Sender("D");
  Listener a("A", &j), b("B", &j), watcher("W", &j);
  s->addListener(&a, kRenamed);
  s->addListener(&a, kMoved);
  s->addListener(&b, kRenamed);
  s->addListener(&watcher, ChangeSender::kObjectDestroyed);
  // B is called first and deletes the sender; A still gets the message
  // collected for it, the destruction is announced, and the set send stops.
  b.action = [&](const ChangeSender&, const Change&) {
    delete s;
    s = nullptr;
  };
  const std::set<Change> both = {kRenamed, kMoved};
  const bool moved_first = *both.begin() == Change(kMoved);
  s->sendMsgs(both);
  EXPECT_EQ(s, nullptr);
  Journal want;
  if (moved_first) want.push_back("A:D:other");
  want.push_back("B:D:renamed");
  want.push_back("W:?:other");    // announced from the destructor
  want.push_back("A:?:renamed");  // still delivered; the sender is gone
  // ... and when kMoved comes second it is not sent any more.
  EXPECT_EQ(j, want);
}

TEST(ChangeSender, ThrowingListenerLeavesTheDispatchStackInStep) {
  Journal j;
  Sender s("S"), t("T");
  Listener a("A", &j), thrower("X", &j), b("B", &j), c("C", &j);
  s.addListener(&a, kRenamed);
  s.addListener(&thrower, kRenamed);
  s.addListener(&b, kRenamed);
  thrower.action = [](const ChangeSender&, const Change&) { throw std::runtime_error("boom"); };
  EXPECT_THROW(s.sendMsg(kRenamed), std::runtime_error);
  EXPECT_EQ(j, Journal({"B:S:renamed", "X:S:renamed"}));  // A never called

  // A nested send whose listener throws is caught inside an outer listener:
  // the outer send must go on with exactly its own listeners.
  j.clear();
  t.addListener(&c, kMoved);
  t.addListener(&a, kMoved);
  a.action = [&](const ChangeSender& from, const Change&) {
    if (&from == &t) {
      try {
        s.sendMsg(kRenamed);
      } catch (const std::runtime_error&) {
        j.push_back("caught");
      }
    }
  };
  t.sendMsg(kMoved);
  EXPECT_EQ(j, Journal({"A:T:other", "B:S:renamed", "X:S:renamed", "caught", "C:T:other"}));

  // And a later send at top level sees a clean stack.
  j.clear();
  a.action = nullptr;
  s.removeListener(&thrower);
  s.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"B:S:renamed", "A:S:renamed"}));
  for (Listener* l : {&a, &b, &c}) {
    s.removeListener(l);
    t.removeListener(l);
  }
}

TEST(ChangeSender, ListenerDestroyedWhileCollectedIsSkipped) {
  Journal j;
  Sender s;
  auto victim = std::make_unique<Listener>("V", &j);
  Listener killer("K", &j);
  s.addListener(victim.get(), kRenamed);
  s.addListener(&killer, kRenamed);
  killer.action = [&](const ChangeSender&, const Change&) {
    s.removeListener(victim.get());
    victim.reset();
  };
  s.sendMsg(kRenamed);
  EXPECT_EQ(j, Journal({"K:S:renamed"}));
  s.removeListener(&killer);
}

}  // namespace KORVEL_UNITY_ID
