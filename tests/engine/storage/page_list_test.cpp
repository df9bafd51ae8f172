// The page list against a model: its order, its index and its ownership
// after random appends, takes and moves, with page numbers chosen so that
// many share a probe run of the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/storage/page.h"

namespace dvx {
namespace {

std::unique_ptr<TDVXPage> NewPage(int32_t pageNo) {
  auto page = std::make_unique<TDVXPage>(nullptr, 64, 8);
  page->SetPageNo(pageNo);
  return page;
}

std::vector<int32_t> Order(const TDVXPageList& list) {
  std::vector<int32_t> numbers;
  for (TDVXPage* p : list) numbers.push_back(p->PageNo());
  return numbers;
}

TEST(PageList, RandomChangesKeepTheModelsOrderAndEveryPageFindable) {
  std::mt19937 rng(20261211);
  // Numbers from a small range (dense runs) and far-apart multiples of a
  // power of two (which the index's hash must still spread).
  std::vector<int32_t> pool;
  for (int32_t i = 0; i < 300; ++i) pool.push_back(i);
  for (int32_t i = 1; i <= 300; ++i) pool.push_back(i << 16);
  TDVXPageList list;
  std::vector<int32_t> model;
  std::vector<std::unique_ptr<TDVXPage>> outside;
  for (int step = 0; step < 60000; ++step) {
    const int32_t no = pool[rng() % pool.size()];
    const auto at = std::find(model.begin(), model.end(), no);
    switch (rng() % 4) {
      case 0:
      case 1:
        if (at == model.end()) {
          list.Append(NewPage(no));
          model.push_back(no);
        }
        break;
      case 2:
        if (at != model.end()) {
          TDVXPage* p = list.Find(no);
          ASSERT_NE(p, nullptr) << "page " << no << " at step " << step;
          std::unique_ptr<TDVXPage> taken = list.Take(p);
          ASSERT_EQ(taken.get(), p);
          EXPECT_FALSE(list.Contains(p));
          EXPECT_EQ(list.Take(p), nullptr) << "a page taken twice";
          model.erase(at);
          outside.push_back(std::move(taken));
        }
        break;
      case 3:
        if (at != model.end()) {
          list.MoveToEnd(list.Find(no));
          model.erase(at);
          model.push_back(no);
        }
        break;
    }
    if (step % 97 == 0) {
      ASSERT_EQ(Order(list), model) << "at step " << step;
      for (int32_t n : pool) {
        const bool present = std::find(model.begin(), model.end(), n) != model.end();
        TDVXPage* p = list.Find(n);
        ASSERT_EQ(p != nullptr, present) << "page " << n << " at step " << step;
        if (p) EXPECT_EQ(p->PageNo(), n);
      }
    }
    if (outside.size() > 50) outside.clear();
  }
  ASSERT_EQ(list.Size(), model.size());
  // A page taken from another list is not this list's to take.
  TDVXPageList other;
  other.Append(NewPage(7));
  if (TDVXPage* p = list.Find(7)) EXPECT_EQ(other.Take(p), nullptr);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Find(model.empty() ? 0 : model.front()), nullptr);
}

}  // namespace
}  // namespace dvx
