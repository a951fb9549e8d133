/*
 * Turns a JSON record into playable sound sets in two stages: the whole record is parsed and
 * checked with clips still as addresses, and only then are the clips loaded. Nothing is written to
 * the caller's lists until the first stage has passed, so a bad record leaves them as they were.
 */
#include "game/audio/SoundSetRecords.h"

#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/RecordReader.h"
#include "engine/core/Runtime.h"
#include "game/core/Debug.h"

namespace tamo::Audio {

namespace {

// A set as authored: its clips are still addresses.
struct SoundSetRecord {
  std::string _soundName;
  std::vector<std::string> _audioClips;
  bool _looping = false;
  float _volume = 1;
};

struct SoundSetFile {
  // Indexed in the order of kListNames.
  std::vector<SoundSetRecord> lists[8];
};

// This order must match the table of output lists in Load: "_uiSounds" is entry 1, so its sets go
// through lists[1] into out._uiSounds.
constexpr const char* kListNames[8] = {"_attackSounds", "_uiSounds",       "_playerVoices",
                                       "_enemyVoices",  "_footstepSounds", "_explosionSounds",
                                       "_impactSounds", "_abilitySounds"};

engine::RecordReader<SoundSetRecord> SetReader() {
  engine::RecordReader<SoundSetRecord> r;
  r.Field("_soundName", &SoundSetRecord::_soundName, true)
      .Field("_audioClips", &SoundSetRecord::_audioClips)
      .Field("_looping", &SoundSetRecord::_looping)
      .Field("_volume", &SoundSetRecord::_volume);
  return r;
}

bool ReadFile(const nlohmann::json& json, engine::ParseContext& ctx, SoundSetFile& out) {
  if (!json.is_object()) return ctx.Fail("", "expected an object of sound set lists");
  const auto reader = SetReader();
  for (const auto& [key, value] : json.items()) {
    int list = -1;
    for (int i = 0; i < 8; ++i)
      if (key == kListNames[i]) list = i;
    // An unknown key fails the whole record, so a misspelt list name is reported and not taken for
    // a list left out.
    if (list < 0) return ctx.Fail(engine::ChildPath("", key), "unknown key '" + key + "'");
    if (!engine::RecordList(reader)(value, ctx, engine::ChildPath("", key), out.lists[list])) return false;
    // A volume of 0 passes and a negative one fails, with the set's index in the reported path.
    for (std::size_t i = 0; i < out.lists[list].size(); ++i)
      if (!engine::RequireAtLeast(ctx, engine::ChildPath(engine::ChildPath("", key), i), "_volume",
                                  out.lists[list][i]._volume, 0))
        return false;
  }
  return true;
}

std::vector<SoundSet> MakeSets(engine::AudioSystem& audio, const std::vector<SoundSetRecord>& records) {
  std::vector<SoundSet> sets;
  for (const SoundSetRecord& record : records) {
    SoundSet set;
    set._soundName = record._soundName;
    set._looping = record._looping;
    set._volume = record._volume;
    // A clip that does not load only shortens the set. The set is kept even with no clips left,
    // and then GetRandomClip returns null.
    for (const std::string& address : record._audioClips)
      if (Clip clip = audio.LoadClip(address)) set._audioClips.push_back(std::move(clip));
    sets.push_back(std::move(set));
  }
  return sets;
}

}  // namespace

bool SoundSetLists::Load(engine::Runtime& runtime, const std::string& address, SoundSetLists& out) {
  engine::ContentLoader& content = runtime.Content();
  std::string error;
  const nlohmann::json* json = content.LoadRecordQuiet(address, error);
  SoundSetFile file;
  if (json) {
    engine::ParseContext ctx = engine::RecordContext(engine::RecordFile(content, address), nullptr);
    if (!ReadFile(*json, ctx, file))
      error = ctx.Error();
    else
      error.clear();
  }
  // Both failures meet here: a record that could not be fetched, with the loader's error, and one
  // that did not parse, with the context's.
  if (!json || !error.empty()) {
    Debug::LogError(runtime, "The sound sets were not loaded: " + error);
    return false;
  }
  engine::AudioSystem& audio = engine::AudioSystem::Of(runtime);
  std::vector<SoundSet>* lists[8] = {&out._attackSounds, &out._uiSounds,       &out._playerVoices,
                                     &out._enemyVoices,  &out._footstepSounds, &out._explosionSounds,
                                     &out._impactSounds, &out._abilitySounds};
  // Each list is assigned whole, so one left out of the record comes out empty, whatever it held
  // before.
  for (int i = 0; i < 8; ++i) *lists[i] = MakeSets(audio, file.lists[i]);
  return true;
}

}  // namespace tamo::Audio
