#pragma once
// The built-in synthesiser: a fixed set of named clips made from noise bursts, envelopes,
// filters and oscillators, so the game has sound without shipping sample files. Each recipe
// is deterministic (its noise comes from a generator seeded by the clip's name, never from the
// game's random source) and renders 16-bit mono at 44100 Hz, normalised to a peak of 0.9.
// The looping clips ("*_loop", "siren") hold whole numbers of every period in them, so they
// wrap without a click.
//
// The clips: interface "click", "pickup"; bodies "step" (a heel on concrete), "punch",
// "whoosh"; guns "gunshot" and by calibre "gunshot_pistol", "gunshot_rifle", "gunshot_shotgun",
// "dry_fire", "reload", "laser"; the world "glass", "door", "explosion", "engine_loop",
// "rotor_loop", "siren", "cry"; ambience "city_traffic_loop" (streets), "wind_loop" (rooftops); music
// (eight bars each) "music_menu_loop", "music_calm_loop" (roaming), "music_tense_loop" (wanted).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace cape {

inline constexpr int kSynthFrequency = 44100;

// Every name the synthesiser knows, in a fixed order.
const std::vector<std::string>& SynthClipNames();
// Renders a clip afresh (name "synth:<name>"); nothing for an unknown name.
std::optional<AudioClip> Synthesize(std::string_view name);
// The shared, rendered-once copy; empty for an unknown name.
AudioClipRef SynthClip(std::string_view name);
// Writes every synthesised clip as <dir>/<name>.wav (folders made as needed) and returns the
// paths written. Throws std::runtime_error when a file cannot be written.
std::vector<std::string> WriteSynthClips(const std::string& dir);

}  // namespace cape
