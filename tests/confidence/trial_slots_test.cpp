// The trials' records made one by one: each made once where its trial makes
// it, read back in order, and only the ones made destroyed.
#include "confidence/trial_slots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  std::string text = "a record long enough to live on the heap, not in the object itself";
};

TEST(TrialSlots, MakesEachRecordWhereAskedAndDestroysOnlyThoseMade) {
  {
    TrialSlots<Counted> slots(1000);
    EXPECT_EQ(Counted::alive, 0) << "no record is made before its trial";
    for (std::size_t i = 0; i < 1000; i += 3) slots.Emplace(i).text += std::to_string(i);
    EXPECT_EQ(Counted::alive, 334);
    EXPECT_EQ(slots[999].text.substr(slots[999].text.size() - 3), "999");
  }
  EXPECT_EQ(Counted::alive, 0) << "the records made, and only they, are destroyed";

  TrialSlots<int> all(5);
  for (std::size_t i = 0; i < 5; ++i) all.Emplace(i) = int(i * i);
  int sum = 0;
  for (const int v : all.All()) sum += v;
  EXPECT_EQ(sum, 0 + 1 + 4 + 9 + 16);
  EXPECT_TRUE(TrialSlots<int>(0).All().empty());
}

}  // namespace
