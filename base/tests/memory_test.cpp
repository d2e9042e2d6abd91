#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(Memory, AllocRefusesBadSizes) {
  const std::size_t bad[] = {0, kMemMaxSize + 1, static_cast<std::size_t>(-1)};
  for (std::size_t size : bad) {
    SetBSXresult(BSX_NORMAL);
    EXPECT_EQ(MemAllocF2(size, __FILE__, __LINE__), nullptr) << size;
    EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
    EXPECT_EQ(MemAlloc0F2(size, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
    void* p = nullptr;
    EXPECT_EQ(MemReAllocF2(&p, size, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
  }
  void* largest = MemAllocF2(kMemMaxSize, __FILE__, __LINE__);  // the limit itself is accepted
  EXPECT_NE(largest, nullptr);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  MemFreeF2(&largest, __FILE__, __LINE__);
}

TEST(Memory, AllocZeroedAndAligned) {
  auto* p = static_cast<unsigned char*>(MemAlloc0F2(100, __FILE__, __LINE__));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
  MemFreeF2(&p, __FILE__, __LINE__);
  EXPECT_EQ(p, nullptr);
}

TEST(Memory, FreeNullsVariableAndAcceptsNull) {
  char* p = static_cast<char*>(MemAllocF2(8, __FILE__, __LINE__));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemFreeF2(&p, __FILE__, __LINE__), 0);
  EXPECT_EQ(p, nullptr);
  SetBSXresult(MEM_E_NOMEM);
  EXPECT_EQ(MemFreeF(&p), 0);  // a null variable stays null
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
}

TEST(Memory, ReAllocOfNullMovesAndKeepsContentWhenGrowing) {
  char* var = nullptr;
  char* p = MemReAllocF2(&var, 4, __FILE__, __LINE__);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(GetBSXresult(), MEM_I_MOVE);
  std::memcpy(p, "abc", 4);
  var = p;
  // Grow far enough that the heap has to move the block.
  char* q = MemReAllocF2(&var, 1 << 20, __FILE__, __LINE__);
  ASSERT_NE(q, nullptr);
  if (q != p) {
    EXPECT_EQ(var, nullptr);
    EXPECT_EQ(GetBSXresult(), MEM_I_MOVE);
  } else {
    EXPECT_EQ(var, p);
    EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  }
  EXPECT_STREQ(q, "abc");
  var = q;
  MemFreeF2(&var, __FILE__, __LINE__);
}

TEST(Memory, CopyFillCompare) {
  char buf[8] = "abcdef";
  EXPECT_EQ(MemCopy(buf + 1, buf, 5), 0);  // overlapping move
  EXPECT_STREQ(buf, "aabcde");
  EXPECT_EQ(MemCopy(buf, "x", 0), -1);
  EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);

  EXPECT_EQ(MemFill(buf, 256, 3), -1);  // value tested before the valid length
  EXPECT_EQ(GetBSXresult(), MEM_E_BADVALUE);
  EXPECT_EQ(MemFill(buf, 'z', 0), -1);
  EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
  EXPECT_EQ(MemFill(buf, 'z', 2), 0);
  EXPECT_STREQ(buf, "zzbcde");

  EXPECT_EQ(MemCompare("ab", "aZ", 2), 1);
  EXPECT_EQ(MemCompare("a\x80", "a\x7f", 2), 1);  // bytes compare unsigned
  EXPECT_EQ(MemCompare("aZ", "ab", 2), -1);
  EXPECT_EQ(MemCompare("ab", "ab", 2), 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(MemCompare("ab", "aZ", 0), 0);
  EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
}

}  // namespace
