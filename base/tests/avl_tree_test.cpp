/*
 * Tests a balanced search tree whose keys and data are plain pointers, here small integers cast to
 * pointers. The tests do not look into the nodes: they capture the printed tree, parse depth and
 * balance from each line and rebuild the shape to verify it. A std::set holds the expected keys
 * during random edits. Scans, destroy functions and printed error reports are covered separately.
 */
#include "base/avl_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace KORVEL_UNITY_ID {

// Keys are small integers stored in the pointer itself (never 0).
void* K(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t V(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Compares the integers behind the pointers; the keys are never dereferenced.
int CompareInts(const void* a, const void* b) { return V(a) < V(b) ? -1 : V(a) > V(b) ? 1 : 0; }
void PrintInt(const void* key, const void*) { std::printf("%ld", long(V(key))); }
// The scan callback receives only key, data and counter, so the target vector is passed through
// this global. It must be set before a scan with Record starts.
std::vector<std::intptr_t>* g_seen = nullptr;
void Record(void* key, void*, int* acc) {
  ++*acc;
  g_seen->push_back(V(key));
}

struct Printed {
  int depth, balance;
  long key;
};

// Reads AVL_Print_Tree's output: one (depth, balance, key) per node in key order.
std::vector<Printed> PrintedNodes(const AVL_Tree* t) {
  testing::internal::CaptureStdout();
  AVL_Print_Tree(t);
  std::istringstream in(testing::internal::GetCapturedStdout());
  std::vector<Printed> nodes;
  std::string line;
  while (std::getline(in, line)) {
    Printed p;
    // The three conversions match node lines only, so the begin and end banners are skipped. The
    // leading blank in the format accepts any indentation, which is why the next check measures
    // it.
    if (std::sscanf(line.c_str(), " (l:%d,b:%d) %ld", &p.depth, &p.balance, &p.key) == 3) {
      // A node is indented by 2 * depth + 1 blanks: one for the root, three for its children.
      EXPECT_EQ(line.find('('), size_t(2 * p.depth + 1)) << line;
      nodes.push_back(p);
    }
  }
  return nodes;
}

// Rebuilds the tree shape from the in-order depths, checks every printed
// balance factor against the real subtree heights and returns the height.
int CheckedHeight(const std::vector<Printed>& n, size_t lo, size_t hi, int depth) {
  // An empty range is a missing subtree of height 0, which also ends the recursion.
  if (lo >= hi) return 0;
  // In key order a subtree is a contiguous range and its root is the shallowest node in it.
  // Everything before the root is the left subtree, everything after it the right one.
  size_t root = lo;
  for (size_t i = lo; i < hi; ++i)
    if (n[i].depth < n[root].depth) root = i;
  EXPECT_EQ(n[root].depth, depth) << "key " << n[root].key;
  const int hl = CheckedHeight(n, lo, root, depth + 1);
  const int hr = CheckedHeight(n, root + 1, hi, depth + 1);
  // Balance is right height minus left height, so a node with only a right child has 1.
  EXPECT_EQ(n[root].balance, hr - hl) << "key " << n[root].key;
  EXPECT_LE(std::abs(hr - hl), 1) << "key " << n[root].key;
  return 1 + std::max(hl, hr);
}

void ExpectBalancedAndOrdered(AVL_Tree* t, const std::set<long>& want) {
  const std::vector<Printed> nodes = PrintedNodes(t);
  // Guards the indexing below. A failed ASSERT only leaves this helper; the calling test goes on.
  ASSERT_EQ(nodes.size(), want.size());
  size_t i = 0;
  for (long k : want) EXPECT_EQ(nodes[i++].key, k);
  const int h = CheckedHeight(nodes, 0, nodes.size(), 0);
  // The known height bound for AVL trees. For 1000 keys it is 1.44 * log2(1002), about 14.4, so 14
  // levels at most.
  EXPECT_LE(h, 1.44 * std::log2(double(want.size()) + 2)) << "n = " << want.size();
  EXPECT_EQ(AVL_Tree_Size(t), int(want.size()));
}

TEST(AvlTree, StaysBalancedThroughRandomInsertsAndDeletes) {
  // Without destroy functions a delete hands the stored data back, which the checks below rely on.
  AVL_Tree* t = AVL_Create_Tree(CompareInts, PrintInt, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  std::set<long> model;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> key(1, 3000);
  for (int round = 0; round < 6000; ++round) {
    const long k = key(rng);
    if (rng() % 3 != 0) {
      const bool fresh = model.insert(k).second;
      // The data is twice the key, so a mix-up of nodes during rebalancing would show as a wrong
      // pair.
      EXPECT_EQ(AVL_Insert_Element(t, K(k), K(k * 2)), fresh ? 0 : -1);
    } else {
      void* data = nullptr;
      const bool present = model.erase(k) == 1;
      // Deleting an absent key prints a report, so output is captured only then.
      if (!present) testing::internal::CaptureStdout();
      EXPECT_EQ(AVL_Delete_Element(t, K(k), &data), present ? 0 : -1);
      if (!present) {
        EXPECT_NE(
            testing::internal::GetCapturedStdout().find("attempt to delete nonexisting element"),
            std::string::npos);
      }
      // For an absent key, data keeps the null it started with.
      EXPECT_EQ(V(data), present ? 2 * k : 0);
    }
    if (round % 500 == 0) ExpectBalancedAndOrdered(t, model);
  }
  ExpectBalancedAndOrdered(t, model);
  for (long k : model) {
    void* data = nullptr;
    EXPECT_EQ(AVL_Contains_Element(t, K(k), &data), 1);
    EXPECT_EQ(V(data), 2 * k);
  }
  // Keys are drawn from 1 to 3000, so 3001 was never inserted. A null data pointer is accepted for
  // a pure membership test.
  EXPECT_EQ(AVL_Contains_Element(t, K(3001), nullptr), 0);
  // Delete everything, checking the shape as the tree shrinks.
  int i = 0;
  while (!model.empty()) {
    // Takes the middle key of those left, so the tree is emptied from the inside and not from one
    // end.
    const long k = *std::next(model.begin(), long(model.size()) / 2);
    model.erase(k);
    EXPECT_EQ(AVL_Delete_Element(t, K(k), nullptr), 0);
    if (++i % 97 == 0) ExpectBalancedAndOrdered(t, model);
  }
  EXPECT_EQ(AVL_Tree_Is_Empty(t), 1);
  EXPECT_EQ(AVL_Dispose_Tree(&t), 0);
  EXPECT_EQ(t, nullptr);
}

TEST(AvlTree, AscendingKeysAndScanOrders) {
  AVL_Tree* t = AVL_Create_Tree(CompareInts, PrintInt, nullptr, nullptr);
  std::set<long> model;
  // Ascending keys would turn an unbalanced tree into a chain of 1000 nodes.
  for (long k = 1; k <= 1000; ++k) {
    ASSERT_EQ(AVL_Insert_Element(t, K(k), nullptr), 0);
    model.insert(k);
  }
  ExpectBalancedAndOrdered(t, model);
  // A duplicate is refused silently and keeps the count.
  testing::internal::CaptureStdout();
  EXPECT_EQ(AVL_Insert_Element(t, K(500), K(1)), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(AVL_Tree_Size(t), 1000);

  std::vector<std::intptr_t> seen;
  g_seen = &seen;
  // Any value but 0 will do: a result of 1000 instead of 1042 shows that the scan resets the
  // counter first.
  int acc = 42;
  AVL_Scan_Tree(&t, AVL_INORDER, Record, &acc);
  EXPECT_EQ(acc, 1000);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Pre-order starts at the root, post-order ends there.
  seen.clear();
  AVL_Scan_Tree(&t, AVL_PREORDER, Record, &acc);
  const std::intptr_t root = seen.front();
  seen.clear();
  AVL_Scan_Tree(&t, AVL_POSTORDER, Record, &acc);
  EXPECT_EQ(seen.back(), root);
  EXPECT_EQ(acc, 1000);
  seen.clear();
  // 3 selects none of the scan orders. Nothing is visited, but the counter is still set to 0.
  AVL_Scan_Tree(&t, 3, Record, &acc);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(acc, 0);
  // seen is local, so the global must not keep pointing to it after the test.
  g_seen = nullptr;
  AVL_Dispose_Tree(&t);
}

int g_keysFreed = 0, g_dataFreed = 0;
void CountKey(void*) { ++g_keysFreed; }
void CountData(void*) { ++g_dataFreed; }

TEST(AvlTree, DestroyFunctionsAndReports) {
  // There is no print function, which one of the report cases below depends on.
  AVL_Tree* t = AVL_Create_Tree(CompareInts, nullptr, CountKey, CountData);
  for (long k : {5, 3, 8, 1, 4}) AVL_Insert_Element(t, K(k), K(k));
  // Starts as a non-null value so that the null written by the delete is visible.
  void* data = K(99);
  // With a data destroy function the caller gets null, and both are released.
  EXPECT_EQ(AVL_Delete_Element(t, K(3), &data), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(g_keysFreed, 1);
  EXPECT_EQ(g_dataFreed, 1);
  EXPECT_EQ(AVL_Delete_Tree(t), nullptr);
  // One key from the single delete plus the four that were left.
  EXPECT_EQ(g_keysFreed, 5);
  EXPECT_EQ(g_dataFreed, 5);
  EXPECT_EQ(AVL_Tree_Is_Empty(t), 1);
  EXPECT_EQ(AVL_Insert_Element(t, K(2), nullptr), 0);  // an emptied tree is usable

  struct Case {
    std::string (*run)(AVL_Tree*);
    // Searched for as a substring, since a message may contain further text around it.
    const char* expected;
  } cases[] = {
      {[](AVL_Tree*) {
         return std::to_string(AVL_Create_Tree(nullptr, nullptr, nullptr, nullptr) == nullptr);
       },
       "***ERR: (AVL_Tree_Create, "},
      {[](AVL_Tree* t) { return std::to_string(AVL_Insert_Element(t, nullptr, nullptr)); },
       "***ERR: (insert_element, "},
      {[](AVL_Tree*) { return std::to_string(AVL_Delete_Element(nullptr, K(1), nullptr)); },
       "invalid parameter value ***\n"},
      {[](AVL_Tree*) {
         int acc;
         AVL_Scan_Tree(nullptr, 0, Record, &acc);
         return std::string();
       },
       "---WARN: (scan_tree, "},
      {[](AVL_Tree* t) {
         int acc;
         AVL_Scan_Tree(&t, 0, nullptr, &acc);
         return std::string();
       },
       "*** attempt to scan a tree with a NULL scan-function ***\n"},
      {[](AVL_Tree*) {
         AVL_Print_Tree(nullptr);
         return std::string();
       },
       "*** attempt to print a NULL tree ---\n"},
      {[](AVL_Tree* t) {
         AVL_Print_Tree(t);
         return std::string();
       },
       "*** attempt to print a tree with a NULL print-function ***\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.run(t);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
  // A separate tree is needed because t cannot print.
  AVL_Tree* empty = AVL_Create_Tree(CompareInts, PrintInt, nullptr, nullptr);
  testing::internal::CaptureStdout();
  AVL_Print_Tree(empty);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** tree is empty ***\n");
  AVL_Insert_Element(empty, K(7), nullptr);
  testing::internal::CaptureStdout();
  AVL_Print_Tree(empty);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n--Begin Tree------------\n (l:0,b:0) 7\n--End Tree------------\n");
  AVL_Dispose_Tree(&empty);
  AVL_Dispose_Tree(&t);
}

}  // namespace KORVEL_UNITY_ID
