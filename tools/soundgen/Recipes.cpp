/*
 * Describes the game's sound clips as small synthesis recipes. Each family of sounds has a builder
 * that makes a silent buffer, mixes noise and tones into it and then calls Finish, which must come
 * last because it levels the whole mix. The table at the end pairs a clip name with a call to a
 * builder, and nothing is computed until that call is made. Noise starts from fixed seeds, so a
 * recipe gives the same clip at every run.
 */
#include "Recipes.h"

#include <array>

namespace tamo::soundgen {

namespace {

// A gunshot: a crack of bright noise over a falling tone; `body` sets how long it rings.
Sound Shot(std::uint32_t seed, double body, double fromHz, double toHz, float brightness) {
  // The extra 0.05 seconds leave silence after the ring: a body of 0.16 makes a clip of 0.21
  // seconds.
  Sound sound(body + 0.05);
  Noise noise(seed);
  // Dividing the decay by the body fits the fading to the length. At the end of the body the noise
  // is down to exp(-6), about 0.25 percent, whatever the body is.
  AddNoise(sound, 0, body, 1.f, 6 / body, brightness, noise);
  AddTone(sound, 0, body, fromHz, toHz, 0.6f, 8 / body, 3);
  Finish(sound, 0.8f);
  return sound;
}

// A hit: a short knock of dark noise and a low tone, or a ping for hard surfaces.
Sound Hit(std::uint32_t seed, double fromHz, double toHz, float brightness, int harmonics) {
  // The length is fixed, so hits differ only in seed, pitch, brightness and harmonics.
  Sound sound(0.18);
  Noise noise(seed);
  AddNoise(sound, 0, 0.12, 0.8f, 40, brightness, noise);
  AddTone(sound, 0, 0.16, fromHz, toHz, 0.7f, 25, harmonics);
  Finish(sound, 0.7f);
  return sound;
}

// A voice-like groan: a buzzy tone that falls.
Sound Voice(double seconds, double fromHz, double toHz) {
  Sound sound(seconds);
  AddTone(sound, 0, seconds, fromHz, toHz, 1.f, 2.5 / seconds, 6);
  // A second tone at one and a half times the pitch, a fifth above. Scaling both ends of the slide
  // keeps that interval all the way down.
  AddTone(sound, 0, seconds, fromHz * 1.5, toHz * 1.5, 0.3f, 3 / seconds, 3);
  Finish(sound, 0.7f);
  return sound;
}

// An explosion: a long rumble of dark noise over a sinking boom.
Sound Explosion(std::uint32_t seed, double seconds, double boomHz) {
  Sound sound(seconds);
  Noise noise(seed);
  AddNoise(sound, 0, seconds, 1.f, 4 / seconds, 0.08f, noise);
  // A short, brighter burst marks the onset. It draws on from the same generator, so swapping the
  // two noise calls would change the samples.
  AddNoise(sound, 0, 0.1, 0.6f, 30, 0.6f, noise);
  AddTone(sound, 0, seconds, boomHz, boomHz / 3, 0.9f, 5 / seconds, 2);
  Finish(sound, 0.9f);
  return sound;
}

// The tone drops to 70 percent of its pitch, from 140 to 98 Hz for the first step, and ends before
// the noise does.
Sound Footstep(std::uint32_t seed, double hz) {
  Sound sound(0.1);
  Noise noise(seed);
  AddNoise(sound, 0, 0.09, 1.f, 50, 0.15f, noise);
  AddTone(sound, 0, 0.06, hz, hz * 0.7, 0.4f, 60, 1);
  Finish(sound, 0.5f);
  return sound;
}

// The order of the two pitches gives the direction: 660 to 990 rises, 1200 to 1100 falls slightly.
Sound Blip(double seconds, double fromHz, double toHz) {
  Sound sound(seconds);
  AddTone(sound, 0, seconds, fromHz, toHz, 1.f, 3 / seconds, 2);
  Finish(sound, 0.6f);
  return sound;
}

// Eight seconds at 120 beats a minute in A minor (Am F C G), so it loops on the bar.
Sound MusicLoop() {
  // Four bars of four beats at half a second each make up the 8 seconds.
  Sound sound(8.0);
  Noise noise(7);
  // One row for each bar, with the root first: the bass below takes the first column.
  const std::array<std::array<double, 3>, 4> chords = {{
      {110.00, 130.81, 164.81},  // A C E
      {87.31, 110.00, 130.81},   // F A C
      {130.81, 164.81, 196.00},  // C E G
      {98.00, 123.47, 146.83},   // G B D
  }};
  for (int bar = 0; bar < 4; ++bar) {
    const double start = bar * 2.0;
    const auto& chord = chords[static_cast<std::size_t>(bar)];
    // The bass plays the root an octave down, 55 Hz in the first bar. Each note lasts 0.48 of the
    // 0.5 seconds, which leaves a small gap between beats.
    for (int beat = 0; beat < 4; ++beat)
      AddTone(sound, start + beat * 0.5, 0.48, chord[0] / 2, chord[0] / 2, 0.5f, 5, 3);
    for (int step = 0; step < 8; ++step) {
      // Steps through the chord as 0, 1, 2, 0, 1, 2, 0, 1 and an octave up, so step 1 of the first
      // bar sounds at 261.62 Hz. The last note ends at 7.99 seconds, so the end of the buffer cuts
      // nothing off.
      const double hz = chord[static_cast<std::size_t>(step % 3)] * 2;
      AddTone(sound, start + step * 0.25, 0.24, hz, hz, 0.18f, 10, 2);
      // Odd steps fall between the beats, at 0.25 and 0.75 seconds and so on, which gives an
      // off-beat tick.
      if (step % 2 == 1) AddNoise(sound, start + step * 0.25, 0.05, 0.12f, 80, 0.9f, noise);
    }
  }
  Finish(sound, 0.6f);
  return sound;
}

}  // namespace

std::vector<Recipe> AllRecipes() {
  // Names become file names, so they must differ from one another. Numbered variants of a clip
  // differ in pitch and, where noise is used, in seed, so that they do not sound alike when
  // repeated.
  return {
      {"pistol_shoot_1", [] { return Shot(11, 0.16, 900, 250, 0.7f); }},
      {"pistol_shoot_2", [] { return Shot(12, 0.15, 1000, 280, 0.75f); }},
      {"shotgun_shoot_1", [] { return Shot(21, 0.38, 500, 90, 0.5f); }},
      {"shotgun_shoot_2", [] { return Shot(22, 0.36, 540, 100, 0.45f); }},
      {"burst_shoot_1", [] { return Shot(31, 0.1, 1300, 500, 0.85f); }},
      {"burst_shoot_2", [] { return Shot(32, 0.1, 1200, 450, 0.8f); }},
      {"enemy_shoot_1", [] { return Shot(41, 0.2, 600, 200, 0.4f); }},
      {"enemy_shoot_2", [] { return Shot(42, 0.2, 650, 180, 0.4f); }},
      {"enemy_boss_shoot", [] { return Shot(43, 0.4, 300, 70, 0.3f); }},
      {"enemy_boss_hit", [] { return Hit(44, 160, 50, 0.1f, 2); }},
      {"hit_enemy_1", [] { return Hit(51, 220, 80, 0.15f, 1); }},
      {"hit_enemy_2", [] { return Hit(52, 200, 90, 0.2f, 1); }},
      {"hit_object_1", [] { return Hit(53, 2200, 1900, 0.9f, 3); }},
      {"hit_object_2", [] { return Hit(54, 1800, 1600, 0.9f, 3); }},
      {"hit_player", [] { return Hit(55, 320, 150, 0.3f, 2); }},
      {"collide_enemy", [] { return Hit(56, 120, 60, 0.08f, 1); }},
      {"player_damage_1", [] { return Voice(0.22, 420, 260); }},
      {"player_damage_2", [] { return Voice(0.2, 380, 240); }},
      {"player_death", [] { return Voice(0.9, 500, 80); }},
      {"enemy_boss_death", [] { return Voice(1.2, 260, 40); }},
      {"explosion_1", [] { return Explosion(61, 1.0, 90); }},
      {"explosion_2", [] { return Explosion(62, 0.9, 100); }},
      {"explosion_big", [] { return Explosion(63, 1.6, 70); }},
      {"explosion_barrier", [] { return Explosion(64, 0.8, 150); }},
      {"footstep_1", [] { return Footstep(71, 140); }},
      {"footstep_2", [] { return Footstep(72, 150); }},
      {"footstep_3", [] { return Footstep(73, 130); }},
      {"footstep_4", [] { return Footstep(74, 160); }},
      {"ui_click", [] { return Blip(0.05, 1200, 1100); }},
      {"ui_confirm", [] { return Blip(0.14, 660, 990); }},
      {"ability_heal", [] { return Blip(0.45, 500, 1000); }},
      {"music_loop", [] { return MusicLoop(); }},
  };
}

}  // namespace tamo::soundgen
