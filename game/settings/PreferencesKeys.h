#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Vector2.h"

namespace tamo::engine {
class PreferencesStore;
}

namespace tamo {

// A key of the preferences store, the type its value is kept as, and what a reader takes
// when the key is absent.
template <class T>
struct PreferenceKey {
  std::string_view name;
  T whenAbsent{};
};

// A key of a tuning value: when it is absent the field that reads it keeps its value, so
// the key has no default of its own.
template <class T>
struct SettingKey {
  std::string_view name;
};

// Every key the game keeps in the preferences store, in one place. Booleans are stored as
// the texts "True" and "False" (ReadBool / WriteBool below), the camera offset as the text
// form of a two-component vector.
namespace PreferencesKeys {

// The player's identity; created on its first read (ProfileManager).
inline constexpr std::string_view PlayerId = "playerID";

// Tuning values of the settings manager, in the order it loads them.
inline constexpr SettingKey<float> Player_MoveSpeed{"Player_MoveSpeed"};
inline constexpr SettingKey<float> Player_MaxHP{"Player_MaxHP"};
inline constexpr SettingKey<engine::Vector2> Camera_Offset{"Camera_Offset"};
inline constexpr SettingKey<float> Camera_verticalAngle{"Camera_verticalAngle"};
inline constexpr SettingKey<float> Camera_horizontalAngle{"Camera_horizontalAngle"};
inline constexpr SettingKey<float> Camera_zoomDistance{"Camera_zoomDistance"};
inline constexpr SettingKey<float> Input_VerticalSensitivity{"Input_VerticalSensitivity"};
inline constexpr SettingKey<float> Input_HorizontalSensitivity{"Input_HorizontalSensitivity"};

// Progress: the highest room reached (the result window writes it, the main menu shows it).
inline constexpr PreferenceKey<int> HighestRoom{"HighestRoom", 0};

// Audio volumes, 0 to 1, and the two mutes.
inline constexpr PreferenceKey<float> MusicVolume{"MusicVolume", 1.f};
inline constexpr PreferenceKey<float> SfxVolume{"SfxVolume", 1.f};
inline constexpr PreferenceKey<float> MenuVolume{"MenuVolume", 1.f};
inline constexpr PreferenceKey<bool> AllowMusic{"AllowMusic", true};
inline constexpr PreferenceKey<bool> AllowSounds{"AllowSounds", true};

// Consent: absent "GDPRSeen" shows the consent screen at start; analytics are allowed
// until the player says otherwise.
inline constexpr PreferenceKey<bool> GDPRSeen{"GDPRSeen", false};
inline constexpr PreferenceKey<bool> AllowAnalytics{"AllowAnalytics", true};

// Whether the camera shakes (barriers opening, exploders); some players get sick of it.
inline constexpr PreferenceKey<bool> CameraShake{"CameraShake", true};

// Accessibility: a second palette for players who tell the usual one's colours apart badly,
// and the interface's size over the layout's own scale (0.75 to 1.5).
inline constexpr PreferenceKey<bool> ColourBlindPalette{"ColourBlindPalette", false};
inline constexpr PreferenceKey<float> UiScale{"UiScale", 1.f};
inline constexpr float UiScaleMin = 0.75f;
inline constexpr float UiScaleMax = 1.5f;

// Every key above, for tools and checks that walk the whole store.
inline constexpr std::array<std::string_view, 20> All{
    PlayerId,
    Player_MoveSpeed.name,
    Player_MaxHP.name,
    Camera_Offset.name,
    Camera_verticalAngle.name,
    Camera_horizontalAngle.name,
    Camera_zoomDistance.name,
    Input_VerticalSensitivity.name,
    Input_HorizontalSensitivity.name,
    HighestRoom.name,
    MusicVolume.name,
    SfxVolume.name,
    MenuVolume.name,
    AllowMusic.name,
    AllowSounds.name,
    GDPRSeen.name,
    AllowAnalytics.name,
    CameraShake.name,
    ColourBlindPalette.name,
    UiScale.name,
};

}  // namespace PreferencesKeys

// The stored form of a boolean: "True" or "False".
const char* BoolText(bool value);

// Reads a boolean key: "True" and "False" (in any letter case, surrounding spaces
// ignored); absent or any other text gives the key's default.
bool ReadBool(const engine::PreferencesStore& store, const PreferenceKey<bool>& key);
// The stored boolean, or nothing when the key is absent or holds another text.
std::optional<bool> ReadStoredBool(const engine::PreferencesStore& store, std::string_view name);
void WriteBool(engine::PreferencesStore& store, const PreferenceKey<bool>& key, bool value);

int ReadInt(const engine::PreferencesStore& store, const PreferenceKey<int>& key);
float ReadFloat(const engine::PreferencesStore& store, const PreferenceKey<float>& key);

}  // namespace tamo
