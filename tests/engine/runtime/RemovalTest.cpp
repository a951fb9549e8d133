// Objects die in the thousands (swarms), so removal takes constant time; it keeps the
// orders the frame and the lookups promise: creation order for updates and lookups by
// type, the order of taking the tag for lookups by tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SlotList.h"

using namespace tamo::engine;

namespace {

struct Marcher : Behaviour {
  int number = 0;
  std::vector<int>* updates = nullptr;
  void Update() override { updates->push_back(number); }
};

std::vector<int> Numbers(const std::vector<Marcher*>& found) {
  std::vector<int> numbers;
  for (Marcher* marcher : found) numbers.push_back(marcher->number);
  return numbers;
}

std::vector<int> Numbers(const std::vector<SceneObject*>& found) {
  std::vector<int> numbers;
  for (SceneObject* object : found)
    numbers.push_back(object->GetComponent<Marcher>() ? object->GetComponent<Marcher>()->number : -1);
  return numbers;
}

}  // namespace

TEST(RemovalTest, MassRemovalKeepsUpdateTypeAndTagOrders) {
  Runtime runtime;
  std::vector<int> updates;
  std::vector<SceneObject*> objects;
  auto spawn = [&](int number) {
    SceneObject* object = runtime.CreateObject("Marcher " + std::to_string(number));
    object->SetTag("Enemy");
    auto* marcher = object->AddComponent<Marcher>();
    marcher->number = number;
    marcher->updates = &updates;
    objects.push_back(object);
  };
  for (int i = 0; i < 200; ++i) spawn(i);
  // Four in five die, enough for every list to close its holes on the way.
  std::vector<int> alive;
  for (int i = 0; i < 200; ++i)
    if (i % 5 == 0)
      alive.push_back(i);
    else
      runtime.Destroy(objects[i]);
  objects[10]->SetTag("Untagged");  // takes the tag again: now last in the tag's order
  objects[10]->SetTag("Enemy");
  runtime.Step(0.1);
  for (int i = 200; i < 205; ++i) {
    spawn(i);
    alive.push_back(i);
  }
  updates.clear();
  runtime.Step(0.1);

  EXPECT_EQ(updates, alive);
  EXPECT_EQ(Numbers(runtime.FindObjectsOfType<Marcher>()), alive);
  std::vector<int> tagOrder = alive;
  tagOrder.erase(std::find(tagOrder.begin(), tagOrder.end(), 10));
  tagOrder.insert(std::find(tagOrder.begin(), tagOrder.end(), 200), 10);
  EXPECT_EQ(Numbers(runtime.FindObjectsWithTag("Enemy")), tagOrder);
  EXPECT_EQ(runtime.ObjectCount(), alive.size());

  // The oldest goes: the lookups of one find the next; a component destroyed alone
  // leaves the update and type orders but its object keeps its tag.
  runtime.Destroy(objects[0]);
  runtime.Destroy(objects[5]->GetComponent<Marcher>());
  runtime.Step(0.1);
  ASSERT_NE(runtime.FindObjectOfType<Marcher>(), nullptr);
  EXPECT_EQ(runtime.FindObjectOfType<Marcher>()->number, 10);
  EXPECT_EQ(runtime.FindWithTag("Enemy"), objects[5]);
  updates.clear();
  runtime.Step(0.1);
  EXPECT_EQ(updates.front(), 10);
  EXPECT_EQ(updates.size(), alive.size() - 2);
}

TEST(RemovalTest, SlotListMatchesAPlainListUnderRandomTraffic) {
  struct Member {
    int number;
    std::size_t place = SlotList<Member>::Nowhere;
  };
  std::vector<std::unique_ptr<Member>> members;
  SlotList<Member> list;
  std::vector<Member*> expected;
  std::mt19937 random(11);
  for (int step = 0; step < 5000; ++step) {
    if (expected.empty() || random() % 3 == 0) {
      members.push_back(std::make_unique<Member>(Member{step}));
      list.Add(members.back().get(), members.back()->place);
      expected.push_back(members.back().get());
      continue;
    }
    Member* gone = expected[random() % expected.size()];
    list.Remove(gone->place);
    list.Remove(gone->place);  // a second removal does nothing
    std::erase(expected, gone);
    if (step % 97 != 0) continue;
    std::vector<Member*> walked;
    for (std::size_t i = 0; i < list.Size(); ++i)
      if (Member* m = list.At(i)) {
        EXPECT_EQ(m->place, i);
        walked.push_back(m);
      }
    ASSERT_EQ(walked, expected) << "after step " << step;
    EXPECT_EQ(list.LiveCount(), expected.size());
    EXPECT_EQ(list.First(), expected.empty() ? nullptr : expected.front());
    EXPECT_LE(list.Size(), std::max<std::size_t>(2 * expected.size(), expected.size() + 33));
  }
}
