/*
 * Turns a clip reference, as written in data or passed from code, into shared sample data.
 * LoadAudioClip does the resolving: synthesiser names go to SynthClip, and anything else must be a
 * .wav file in the assets folder, read through the audio system's cache when there is one. The
 * field codec and FindAudioClip both end there, so they accept the same forms. A clip argument of
 * a call bound in data is resolved twice: once at load to check it, and again at the call.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/audio/Wav.h"
#include "platform/data/AssetDatabase.h"

namespace cape {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSynthPrefix = "synth:";

bool IsWavName(const std::string& s) {
  std::string ext = fs::path(s).extension().string();
  // Lower-cased before comparing, so "Door.WAV" passes too.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".wav";
}

std::string KnownSynthNames() {
  std::string out;
  for (const std::string& n : SynthClipNames()) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

AudioClipRef LoadAudioClip(const std::string& reference, ReadContext& ctx) {
  if (reference.starts_with(kSynthPrefix)) {
    const std::string name = reference.substr(kSynthPrefix.size());
    AudioClipRef clip = SynthClip(name);
    if (!clip) ctx.Fail("unknown synthesised clip \"" + name + "\" (known: " + KnownSynthNames() + ")");
    return clip;
  }
  if (!IsWavName(reference))
    ctx.Fail("an audio clip is \"synth:NAME\" or the path of a .wav file in the assets folder, found \"" + reference + "\"");
  if (!ctx.assets) ctx.Fail("audio files cannot be referred to here");
  const std::string path = ctx.assets->PathOf(reference, &ctx);
  if (!fs::is_regular_file(path)) ctx.Fail("no audio file \"" + reference + "\" in the assets folder");
  // Normalised so that different spellings of one path give one name: "audio/../door.wav" becomes
  // "door.wav". FieldCodec writes this name back to data.
  const std::string name = fs::path(reference).lexically_normal().generic_string();
  // Without an audio system nothing is cached: each call reads the file again, and two results for
  // one file compare unequal, because AudioClipRef compares pointers.
  if (AudioSystem* audio = AudioSystem::CurrentOrNull()) return audio->LoadFile(path, name);
  AudioClip clip = ReadWavFile(path);
  clip.name = name;
  return AudioClipRef::Make(std::move(clip));
}

AudioClipRef FindAudioClip(const std::string& reference) {
  ReadContext ctx;
  ctx.file = reference;
  if (Engine* e = Engine::CurrentOrNull()) ctx.assets = e->GetSystem<AssetDatabase>();
  return LoadAudioClip(reference, ctx);
}

void FieldCodec<AudioClipRef>::Read(const Json& j, AudioClipRef& v, ReadContext& ctx) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) ctx.Fail("expected an audio clip (\"synth:NAME\" or a .wav path) or null, found " + JsonTypeName(j));
  v = LoadAudioClip(j.get<std::string>(), ctx);
}

ArgParser ArgTraits<AudioClipRef>::Parser() {
  return {"audio clip", [](const Json& j, ArgValue& out, ReadContext& ctx) {
            if (j.is_null()) {
              out = std::string();
              return;
            }
            AudioClipRef checked;
            FieldCodec<AudioClipRef>::Read(j, checked, ctx);  // fails here, at load, not at the call
            // Keeps the text and drops the clip just checked. Null was stored above as an empty
            // string, which From turns back into no clip.
            out = j.get<std::string>();
          }};
}

AudioClipRef ArgTraits<AudioClipRef>::From(const ArgValue& v) {
  if (!std::holds_alternative<std::string>(v) || std::get<std::string>(v).empty()) return {};
  try {
    return FindAudioClip(std::get<std::string>(v));
  } catch (const DataError&) {
    return {};  // the file went away after the data was read: no sound
  }
}

}  // namespace cape
