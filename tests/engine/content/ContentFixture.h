/*
 * Gives the content tests two component types that refer to each other, their registration under
 * authored names, and a gtest base that owns a runtime rooted at the fixture folder. The base
 * constructor creates the runtime, attaches a log capture and then registers the types, so a test
 * body can load content at once. Probe records in Awake what it could already see, which lets
 * tests check that fields, references and children were ready by then.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace tamo::engine::testing {

enum class Mood { Calm, Angry };

class Marker;

// A behaviour with a field of every authored kind; Awake notes what it saw.
class Probe : public Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  double precise = 0;
  std::string label;
  Vector2 size;
  Vector3 offset;
  Quaternion turn;
  Color tint;
  Color glow;
  Mood mood = Mood::Calm;
  Ref<SceneObject> target;
  Ref<Marker> marker;
  AssetRef bullet;
  std::vector<int> numbers;
  std::vector<Ref<SceneObject>> targets;
  std::vector<Mood> moods;

  int awakeCalls = 0;
  // -1 means Awake has not run; markerValueInAwake is also set to -1 when the marker reference is
  // null.
  float speedInAwake = -1;
  int markerValueInAwake = -1;
  size_t childCountInAwake = 0;
  void Awake() override;
};

class Marker : public Component {
 public:
  int value = 0;
  Ref<Probe> probe;
};

// Defined after Marker because it reads marker->value, which needs the complete type.
inline void Probe::Awake() {
  ++awakeCalls;
  speedInAwake = speed;
  markerValueInAwake = marker ? marker->value : -1;
  childCountInAwake = GetTransform().ChildCount();
}

inline std::filesystem::path FixtureRoot() { return std::filesystem::path(TAMO_FIXTURES_DIR) / "content"; }

inline void RegisterTestTypes(ContentLoader& content) {
  std::vector<std::pair<std::string, Mood>> moods = {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}};
  content.Types()
      .Register<Probe>("Probe")
      .Field("flag", &Probe::flag)
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("precise", &Probe::precise)
      .Field("label", &Probe::label)
      .Field("size", &Probe::size)
      .Field("offset", &Probe::offset)
      .Field("turn", &Probe::turn)
      .Field("tint", &Probe::tint)
      .Field("glow", &Probe::glow)
      .Field("mood", &Probe::mood, moods)
      .Field("target", &Probe::target)
      .Field("marker", &Probe::marker)
      .Field("bullet", &Probe::bullet)
      .Field("numbers", &Probe::numbers)
      .Field("targets", &Probe::targets)
      .Field("moods", &Probe::moods, moods);
  // Required() applies to value, the field named just before it: content that omits it fails with
  // "missing required field 'value'".
  content.Types()
      .Register<Marker>("Marker")
      .Field("value", &Marker::value)
      .Required()
      .Field("probe", &Marker::probe);
}

// A runtime on the fixture content with the test types registered and its log captured.
class ContentTest : public ::testing::Test {
 protected:
  static RuntimeConfig Config() {
    RuntimeConfig config;
    config.contentRoot = FixtureRoot();
    return config;
  }

  ContentTest() : runtime(Config()), log(runtime.Log()) { RegisterTestTypes(runtime.Content()); }

  ContentLoader& Content() { return runtime.Content(); }

  // Must stay declared before log: members are initialised in declaration order, and log is built
  // from runtime.Log().
  Runtime runtime;
  LogCapture log;
};

}  // namespace tamo::engine::testing
