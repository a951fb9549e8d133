/*
 * Checks two kinds of text parser with tables of input and result. The Parse functions always
 * return a value: they drop the outer characters, split at commas and put 0 wherever a part is
 * missing or unreadable. The TryParse functions refuse the whole text instead and return an empty
 * optional, which lets a caller tell a bad text from real zeros. The last test feeds back what
 * Vector2 prints, so printing and parsing must change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/settings/Tools.h"

namespace tamo {
namespace {

struct Vector3Case {
  std::string text;
  engine::Vector3 expected;
};

class ParseVector3Test : public testing::TestWithParam<Vector3Case> {};

TEST_P(ParseVector3Test, ReadsTheFirstThreeParts) {
  engine::Vector3 v = TOOLS::ParseVector3FromString(GetParam().text);
  EXPECT_FLOAT_EQ(v.x, GetParam().expected.x);
  EXPECT_FLOAT_EQ(v.y, GetParam().expected.y);
  EXPECT_FLOAT_EQ(v.z, GetParam().expected.z);
}

// A part counts only if all of it reads as a finite float, so "1.5abc" gives 0, not 1.5, and so
// does 1e99, which exceeds the float range. Outer whitespace goes before the end characters are
// dropped; otherwise the brackets would stay attached to the numbers.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseVector3Test,
    testing::Values(
        // What the engine's vectors print.
        Vector3Case{"(1.5, 2, -3)", {1.5f, 2.f, -3.f}}, Vector3Case{"(1.5,2,-3)", {1.5f, 2.f, -3.f}},
        Vector3Case{"( 0.25 ,  -0.5 , 1e2 )", {0.25f, -0.5f, 100.f}},
        Vector3Case{"  (+4, 5, 6)\n", {4.f, 5.f, 6.f}},
        // Parts beyond the third are ignored.
        Vector3Case{"(1, 2, 3, 4)", {1.f, 2.f, 3.f}},
        // Missing or unreadable parts read as 0; nothing fails.
        Vector3Case{"(7, 8)", {7.f, 8.f, 0.f}}, Vector3Case{"(7)", {7.f, 0.f, 0.f}},
        Vector3Case{"()", {0.f, 0.f, 0.f}}, Vector3Case{"", {0.f, 0.f, 0.f}},
        Vector3Case{"(", {0.f, 0.f, 0.f}}, Vector3Case{"(1, x, 3)", {1.f, 0.f, 3.f}},
        Vector3Case{"(1.5abc, 2, 3)", {0.f, 2.f, 3.f}}, Vector3Case{"(nan, inf, -inf)", {0.f, 0.f, 0.f}},
        Vector3Case{"(1e99, 2, 3)", {0.f, 2.f, 3.f}}, Vector3Case{"(1,,3)", {1.f, 0.f, 3.f}},
        // The first and last characters are dropped whatever they are.
        Vector3Case{"[1, 2, 3]", {1.f, 2.f, 3.f}}));

TEST(ParseQuaternionTest, ReadsFourPartsIntoXyzw) {
  struct Case {
    std::string text;
    engine::Quaternion expected;
  };
  // A missing w reads as 0, not 1, so a three-part text does not give a unit rotation by default.
  const std::vector<Case> cases = {
      {"(0, 0.7071068, 0, 0.7071068)", {0.f, 0.7071068f, 0.f, 0.7071068f}},
      {"(0.1,0.2,0.3,0.9)", {0.1f, 0.2f, 0.3f, 0.9f}},
      {"(1, 2, 3, 4, 5)", {1.f, 2.f, 3.f, 4.f}},
      {"(1, 2, 3)", {1.f, 2.f, 3.f, 0.f}},
      {"nonsense", {0.f, 0.f, 0.f, 0.f}},
  };
  for (const Case& c : cases) {
    engine::Quaternion q = TOOLS::ParseQuaternionFromSTring(c.text);
    EXPECT_FLOAT_EQ(q.x, c.expected.x) << c.text;
    EXPECT_FLOAT_EQ(q.y, c.expected.y) << c.text;
    EXPECT_FLOAT_EQ(q.z, c.expected.z) << c.text;
    EXPECT_FLOAT_EQ(q.w, c.expected.w) << c.text;
  }
}

TEST(TryParseFloatsTest, AcceptsOnlyBracketedLists) {
  struct Case {
    std::string text;
    std::optional<std::vector<float>> expected;
  };
  // An empty list is a success with no numbers, unlike an empty text. A gap such as "(1, , 2)"
  // fails here, while the Vector3 parser reads its gap as 0.
  const std::vector<Case> cases = {
      {"(1.5, 2, -3)", std::vector<float>{1.5f, 2.f, -3.f}},
      {" ( 4 ) ", std::vector<float>{4.f}},
      {"()", std::vector<float>{}},
      {"1, 2", std::nullopt},
      {"(1, 2", std::nullopt},
      {"(1, , 2)", std::nullopt},
      {"(1, two)", std::nullopt},
      {"(nan, 1)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TOOLS::TryParseFloats(c.text), c.expected) << c.text;
}

TEST(TryParseVector2Test, ReadsBackWhatVector2Writes) {
  for (engine::Vector2 v :
       {engine::Vector2{1.25f, -3.f}, engine::Vector2{0.1f, 1e-7f}, engine::Vector2{-0.f, 3e8f}}) {
    std::optional<engine::Vector2> back = TOOLS::TryParseVector2(v.ToString());
    ASSERT_TRUE(back) << v.ToString();
    EXPECT_EQ(back->x, v.x) << v.ToString();  // exact: the text is the shortest exact form
    EXPECT_EQ(back->y, v.y) << v.ToString();
  }
  // Both texts are well-formed lists that TryParseFloats accepts; they fail because exactly two
  // numbers are required.
  EXPECT_FALSE(TOOLS::TryParseVector2("(1, 2, 3)"));
  EXPECT_FALSE(TOOLS::TryParseVector2("(1)"));
}

}  // namespace
}  // namespace tamo
