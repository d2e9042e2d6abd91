/*
 * Pins down the cursor rules of a handle-based list and the capacity rules of IPUT, a small
 * routine that appends to an array. List positions count from 1, and the cursor may also stand at
 * 0 or one behind the last element. Return values tell little, so most checks also read a shared
 * result code, which has to be fetched before another list call replaces it. A long random run
 * compares the list with a std::vector.
 */
#include "base/adtlist.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/iput.h"

namespace KORVEL_UNITY_ID {

std::vector<AdtElement> Elements(AdtList* l) {
  std::vector<AdtElement> out;
  for (int p = 1; p <= AdtListGetCount(l); ++p) out.push_back(AdtListReadPos(l, p));
  return out;
}

// Compares instead of subtracting, so no difference can overflow.
int CompareInts(AdtElement a, AdtElement b) { return a < b ? -1 : a > b ? 1 : 0; }

std::vector<AdtElement> g_deleted;
// Records the element before answering, so a refused 13 also ends up in g_deleted.
int RecordDelete(AdtElement e) {
  g_deleted.push_back(e);
  return e == 13 ? 1 : 0;  // 13 refuses to be deleted
}

TEST(AdtList, CursorAtTheEnds) {
  AdtList* l = AdtListCreate(nullptr, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(AdtListGetPos(l), 0);
  for (AdtElement e : {10, 20, 30}) ASSERT_EQ(AdtListInsert(l, e), 0);
  // Inserting before the cursor element with the cursor on the last inserted.
  EXPECT_EQ(Elements(l), (std::vector<AdtElement>{30, 20, 10}));

  ASSERT_EQ(AdtListSetPos(l, 3), 0);
  EXPECT_EQ(AdtListNext(l), 0);  // from the last element behind it
  EXPECT_EQ(GetBSXresult(), ADT_I_END);
  EXPECT_EQ(AdtListGetPos(l), 4);
  // 0 could also be a stored element; only the result code tells a failed read apart.
  EXPECT_EQ(AdtListRead(l), 0);
  EXPECT_EQ(GetBSXresult(), ADT_E_POSITION);
  EXPECT_EQ(AdtListNext(l), -1);  // behind the last: stays
  EXPECT_EQ(GetBSXresult(), ADT_E_POSITION);
  EXPECT_EQ(AdtListGetPos(l), 4);
  EXPECT_EQ(AdtListInsert(l, 40), 0);  // appends
  EXPECT_EQ(Elements(l), (std::vector<AdtElement>{30, 20, 10, 40}));

  // Too large a position is not an error: with 4 elements, 9 is cut to 5 and only the information
  // code tells.
  EXPECT_EQ(AdtListSetPos(l, 9), 0);  // count + 5
  EXPECT_EQ(GetBSXresult(), ADT_I_END);
  EXPECT_EQ(AdtListGetPos(l), 5);
  EXPECT_EQ(AdtListReadPrevious(l), 40);  // from behind the last to the last
  // Position 0 is accepted and returns 0 even though an error code is set, unlike -1 below.
  EXPECT_EQ(AdtListSetPos(l, 0), 0);
  EXPECT_EQ(GetBSXresult(), ADT_E_POSITION);
  EXPECT_EQ(AdtListPrevious(l), -1);
  EXPECT_EQ(GetBSXresult(), ADT_E_BADPOS);
  EXPECT_EQ(AdtListReadNext(l), 30);  // from 0 to the first
  EXPECT_EQ(AdtListPrevious(l), -1);  // at 1: stays
  EXPECT_EQ(GetBSXresult(), ADT_E_POSITION);
  EXPECT_EQ(AdtListGetPos(l), 1);
  EXPECT_EQ(AdtListSetPos(l, 0), 0);
  EXPECT_EQ(AdtListInsert(l, 5), 0);  // at 0: goes first
  EXPECT_EQ(AdtListRead(l), 5);
  EXPECT_EQ(AdtListSetPos(l, -1), -1);
  EXPECT_EQ(GetBSXresult(), ADT_E_BADPOS);
  // Setting the current position again leaves the result code alone.
  const int here = AdtListGetPos(l);
  // Plants a code that a position change would not leave behind, so an unchanged value shows that
  // nothing was written.
  SetBSXresult(ADT_E_NOMEM);
  EXPECT_EQ(AdtListSetPos(l, here), 0);
  EXPECT_EQ(GetBSXresult(), ADT_E_NOMEM);
  EXPECT_EQ(AdtListDestroy(&l), 0);
  EXPECT_EQ(l, nullptr);
}

TEST(AdtList, DeleteKeepsThePositionNumber) {
  // The record is global and would otherwise carry over entries from an earlier use.
  g_deleted.clear();
  AdtList* l = AdtListCreate(RecordDelete, nullptr);
  for (AdtElement e : {4, 3, 2, 1}) AdtListInsert(l, e);  // 1 2 3 4, cursor on 1
  ASSERT_EQ(AdtListSetPos(l, 2), 0);
  EXPECT_EQ(AdtListDelete(l), 0);
  EXPECT_EQ(AdtListGetPos(l), 2);
  EXPECT_EQ(AdtListRead(l), 3);  // the following element
  ASSERT_EQ(AdtListSetPos(l, 3), 0);
  EXPECT_EQ(AdtListDelete(l), 0);  // the last element
  EXPECT_EQ(AdtListGetPos(l), 3);  // behind the new last
  EXPECT_EQ(AdtListRead(l), 0);
  EXPECT_EQ(AdtListDelete(l), -1);
  EXPECT_EQ(GetBSXresult(), ADT_E_NOTFOUND);
  // The failed delete behind the last element did not call the delete function.
  EXPECT_EQ(g_deleted, (std::vector<AdtElement>{2, 4}));
  EXPECT_EQ(Elements(l), (std::vector<AdtElement>{1, 3}));

  // A refusing delete function: -1, but the element is gone all the same.
  AdtListSetPos(l, 2);
  // Goes in before 3 and takes the cursor with it, so the next delete hits 13.
  AdtListInsert(l, 13);
  EXPECT_EQ(AdtListDelete(l), -1);
  EXPECT_EQ(GetBSXresult(), ADT_E_DELETE);
  EXPECT_EQ(Elements(l), (std::vector<AdtElement>{1, 3}));
  // Destroy stops at a refusing delete and keeps the rest.
  AdtListSetPos(l, 2);
  AdtListInsert(l, 13);  // 1 13 3
  // 1 is deleted, then 13 refuses but is removed as well. The handle stays valid with 3 in it, and
  // a second call can finish the job.
  EXPECT_EQ(AdtListDestroy(&l), -1);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Elements(l), (std::vector<AdtElement>{3}));
  EXPECT_EQ(AdtListDestroy(&l), 0);
  EXPECT_EQ(l, nullptr);
}

TEST(AdtList, OrderedInsertAndSearch) {
  AdtList* l = AdtListCreate(nullptr, CompareInts);
  // With a compare function the order decides the place, not the cursor.
  for (AdtElement e : {3, 1, 2}) AdtListInsert(l, e);
  EXPECT_EQ(Elements(l), (std::vector<AdtElement>{1, 2, 3}));
  AdtListInsert(l, 2);
  EXPECT_EQ(AdtListGetPos(l), 2);  // in front of the equal element
  auto isEven = [](AdtElement e, AdtElement) { return e % 2 == 0 ? 1 : 0; };
  auto returnsTwo = [](AdtElement, AdtElement) { return 2; };
  AdtListSetPos(l, 4);
  // Found at 2 although the cursor stood at 4, so the search does not begin at the cursor. A hit
  // moves the cursor there.
  EXPECT_EQ(AdtListSearch(l, isEven, 0), 2);
  EXPECT_EQ(AdtListGetPos(l), 2);
  EXPECT_EQ(AdtListSearch(l, returnsTwo, 0), 0);  // only exactly 1 counts
  EXPECT_EQ(GetBSXresult(), ADT_E_NOTFOUND);
  // The miss moved the cursor from 2 to the last of the four elements.
  EXPECT_EQ(AdtListGetPos(l), 4);
  AdtListDestroy(&l);
}

TEST(AdtList, PositionsAgreeWithAVectorUnderRandomEdits) {
  AdtList* l = AdtListCreate(nullptr, nullptr);
  std::vector<AdtElement> model;
  // The fixed seed makes a failing sequence repeatable.
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    const int pos = int(rng() % (model.size() + 2));  // 0 .. count + 1
    AdtListSetPos(l, pos);
    // Two inserts for one delete on average, so the list keeps growing.
    if (rng() % 3 != 0) {
      ASSERT_EQ(AdtListInsert(l, i), 0);
      // Position p becomes index p - 1, and 0 goes to the front just as 1 does. Position count + 1
      // gives index count, an append.
      const size_t at = pos == 0 ? 0 : std::min<size_t>(pos - 1, model.size());
      model.insert(model.begin() + at, i);
      ASSERT_EQ(AdtListGetPos(l), int(at) + 1);
    } else if (pos >= 1 && pos <= int(model.size())) {
      ASSERT_EQ(AdtListDelete(l), 0);
      model.erase(model.begin() + pos - 1);
      ASSERT_EQ(AdtListGetPos(l), pos);
    }
    ASSERT_EQ(AdtListGetCount(l), int(model.size()));
  }
  EXPECT_EQ(Elements(l), model);
  // Walking backwards from behind the last visits the elements in reverse.
  AdtListSetPos(l, AdtListGetCount(l) + 1);
  for (auto it = model.rbegin(); it != model.rend(); ++it) EXPECT_EQ(AdtListReadPrevious(l), *it);
  AdtListDestroy(&l);
}

// A null handle yields -1, except for AdtListRead, which returns 0 in place of an element.
TEST(AdtList, NullHandle) {
  EXPECT_EQ(AdtListGetCount(nullptr), -1);
  EXPECT_EQ(GetBSXresult(), ADT_E_BADHANDLE);
  EXPECT_EQ(AdtListInsert(nullptr, 1), -1);
  EXPECT_EQ(AdtListRead(nullptr), 0);
  EXPECT_EQ(AdtListNext(nullptr), -1);
  EXPECT_EQ(AdtListDestroy(nullptr), -1);
}

TEST(Iput, AppendsWithinCapacity) {
  std::int32_t list[3] = {0, 0, 0}, nmax = 3, n = 0, k, ierr = -1;
  // The rows build on each other because n and list carry over. With nmax 3, the values 0 and 4
  // give error 2 and leave n alone, a repeated 2 is accepted, and a valid value gives error 1 once
  // the list is full.
  struct Case {
    std::int32_t k, ierr, n;
  } cases[] = {{2, 0, 1}, {2, 0, 2}, {0, 2, 2}, {4, 2, 2}, {3, 0, 3}, {1, 1, 3}};
  for (const Case& c : cases) {
    k = c.k;
    IPUT(&nmax, &n, list, &k, &ierr);
    EXPECT_EQ(ierr, c.ierr) << "k=" << c.k;
    EXPECT_EQ(n, c.n) << "k=" << c.k;
  }
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list[2], 3);
}

}  // namespace KORVEL_UNITY_ID
