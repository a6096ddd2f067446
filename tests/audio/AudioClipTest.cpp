// The synthesiser's clips and the WAV reader and writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/Synth.h"
#include "platform/audio/Wav.h"
#include "platform/data/DataError.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Checks synthesised clips by measuring them and the WAV code by round trips, hand-built bytes and
// damaged files. LevelOf reduces a clip to its peak and RMS as fractions of full scale, which the
// synthesiser test compares with fixed limits. Stereo supplies one two-channel clip that serves
// both as a round-trip subject and as the good file that the failure cases patch. Le and Tag
// assemble a WAV by hand, so the reader also meets a layout that does not come from EncodeWav.
struct Level {
  double peak = 0, rms = 0;
};
Level LevelOf(const AudioClip& c) {
  Level l;
  double sum = 0;
  for (std::int16_t s : c.samples) {
    // Dividing by 32768 maps the lowest sample, -32768, to exactly -1; the highest, 32767, stays
    // just below 1.
    const double x = s / 32768.0;
    l.peak = std::max(l.peak, std::fabs(x));
    sum += x * x;
  }
  // An empty clip would divide 0 by 0 and give NaN, so its RMS is set to 0.
  l.rms = c.samples.empty() ? 0 : std::sqrt(sum / c.samples.size());
  return l;
}

TEST(SynthClipTest, EveryClipIsDeterministicAudibleAndOfItsLength) {
  struct Expect {
    const char* name;
    double seconds;
    bool loops;
  } table[] = {
      {"click", 0.06, false},     {"punch", 0.25, false},      {"whoosh", 0.45, false},   {"gunshot", 0.7, false},
      {"dry_fire", 0.09, false},  {"reload", 0.55, false},     {"explosion", 2.2, false}, {"engine_loop", 1.0, true},
      {"rotor_loop", 1.0, true},  {"siren", 2.0, true},        {"laser", 0.5, false},     {"pickup", 0.3, false},
      {"door", 0.5, false},       {"step", 0.18, false},       {"glass", 0.9, false},     {"gunshot_pistol", 0.5, false},
      {"gunshot_rifle", 0.9, false}, {"gunshot_shotgun", 1.1, false}, {"city_traffic_loop", 4.0, true}, {"wind_loop", 4.0, true},
      {"music_menu_loop", 8.0, true}, {"music_calm_loop", 8.0, true}, {"music_tense_loop", 8.0, true},
      {"cry", 0.9, false},        {"horn", 0.55, false},       {"skid", 0.9, false},
  };
  // The counts must agree, so a clip added to the synthesiser needs a row in the table too.
  ASSERT_EQ(SynthClipNames().size(), std::size(table));
  for (const Expect& e : table) {
    SCOPED_TRACE(e.name);
    std::optional<AudioClip> a = Synthesize(e.name);
    std::optional<AudioClip> b = Synthesize(e.name);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->name, std::string("synth:") + e.name);
    EXPECT_EQ(a->channels, 1);
    EXPECT_EQ(a->frequency, 44100);
    // The tolerance is one sample at 44100 Hz, which leaves room for rounding a length to whole
    // samples.
    EXPECT_NEAR(a->length(), e.seconds, 1.0 / 44100);
    const Level l = LevelOf(*a);
    EXPECT_NEAR(l.peak, 0.9, 0.01);
    EXPECT_GT(l.rms, 0.03);
    // The shared copy is the same clip, rendered once.
    EXPECT_EQ(*SynthClip(e.name), *a);
    EXPECT_EQ(SynthClip(e.name).get(), SynthClip(e.name).get());

    // A one-shot fades in and out; a loop's wrap is no bigger a step than its steps inside.
    const auto& s = a->samples;
    int maxStep = 0;
    // The int16 operands are promoted to int before the subtraction, so even a jump from -32768 to
    // 32767 (65535) does not overflow.
    for (std::size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
    if (e.loops) {
      EXPECT_LE(std::abs(s.front() - s.back()), maxStep);
    } else {
      EXPECT_EQ(s.front(), 0);
      EXPECT_EQ(s.back(), 0);
    }
  }
  // Different recipes, different sounds (a copy-paste slip would make two equal).
  EXPECT_NE(Synthesize("punch")->samples, Synthesize("door")->samples);
}

TEST(SynthClipTest, UnknownNamesMakeNothing) {
  // Lookup is case-sensitive, and the "synth:" prefix belongs to the finished clip's name, not to
  // the name asked for.
  for (const char* name : {"", "nonexistent", "Click", "synth:click"}) {
    EXPECT_FALSE(Synthesize(name)) << name;
    EXPECT_FALSE(SynthClip(name)) << name;
  }
}

// Builds 300 interleaved frames, the left channel rising from -32768 and the right falling from
// 32767. The channels differ and touch both ends of the sample range, so swapped channels or a
// lost sign would break equality.
AudioClip Stereo() {
  AudioClip c;
  c.frequency = 22050;
  c.channels = 2;
  for (int i = 0; i < 300; ++i) {
    c.samples.push_back(static_cast<std::int16_t>(i * 97 - 32768));
    c.samples.push_back(static_cast<std::int16_t>(32767 - i * 41));
  }
  return c;
}

TEST(WavTest, WrittenClipsReadBackEqual) {
  test::TempAssets dir;
  const std::vector<std::string> files = WriteSynthClips(dir.dir + "/audio");
  ASSERT_EQ(files.size(), SynthClipNames().size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(std::filesystem::path(files[i]).filename().string(), SynthClipNames()[i] + ".wav");
    AudioClip back = ReadWavFile(files[i]);
    // This is a copy, so clearing its name below leaves the shared clip as it was.
    AudioClip original = *SynthClip(SynthClipNames()[i]);
    original.name.clear();  // a file does not store the name
    EXPECT_EQ(back, original) << files[i];
  }
  const AudioClip stereo = Stereo();
  const std::vector<std::uint8_t> bytes = EncodeWav(stereo);
  // 44 bytes of header are 12 for RIFF, 24 for the "fmt " chunk and 8 for the "data" chunk's
  // header; 600 samples add 1200, making 1244.
  EXPECT_EQ(bytes.size(), 44 + stereo.samples.size() * 2);
  EXPECT_EQ(DecodeWav(bytes, "stereo.wav"), stereo);
}

// Appends a little-endian value.
void Le(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
  // The lowest byte goes first: 0xFFFE in 2 bytes becomes FE FF. The count must not exceed 4,
  // since shifting a 32-bit value by 32 is undefined.
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters without the terminator, so shorter ids need padding, as in "fmt
// ".
void Tag(std::vector<std::uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

TEST(WavTest, OtherChunksAndTheExtensibleFormatAreRead) {
  // RIFF, an odd-sized "LIST" chunk with its pad byte, an extensible "fmt ", the data.
  std::vector<std::uint8_t> b;
  Tag(b, "RIFF");
  Le(b, 0, 4);  // the size in the header is not relied on
  Tag(b, "WAVE");
  Tag(b, "LIST");
  // The size counts the 3 content bytes but not the pad, so a reader must step over 4 to land on
  // "fmt ".
  Le(b, 3, 4);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  Tag(b, "fmt ");
  // 40 is the 16 basic bytes, 2 for the extension size and the 22 of the extension itself.
  Le(b, 40, 4);
  // 0xFFFE marks the extensible format; the real sample format is in the first two bytes of the
  // sub-format GUID.
  Le(b, 0xFFFE, 2);
  Le(b, 1, 2);
  Le(b, 8000, 4);
  Le(b, 16000, 4);
  Le(b, 2, 2);
  Le(b, 16, 2);
  Le(b, 22, 2);     // extension size
  Le(b, 16, 2);     // valid bits
  Le(b, 4, 4);      // channel mask
  Le(b, 1, 2);      // PCM sub-format ...
  b.insert(b.end(), 14, 0);  // ... and the rest of its GUID
  Tag(b, "data");
  Le(b, 6, 4);
  Le(b, 1, 2);
  Le(b, 0xFFFF, 2);
  Le(b, 0x8000, 2);
  AudioClip c = DecodeWav(b, "x.wav");
  EXPECT_EQ(c.frequency, 8000);
  EXPECT_EQ(c.channels, 1);
  EXPECT_EQ(c.samples, (std::vector<std::int16_t>{1, -1, -32768}));
}

TEST(WavTest, BadFilesFailNamingTheFileAndTheByte) {
  const std::vector<std::uint8_t> good = EncodeWav(Stereo());
  using Bytes = std::vector<std::uint8_t>;
  // Patches a fresh copy of the good file in place, so cases do not add up and the length stays
  // 1244. The patch must fit inside the file, because std::copy does not grow the vector.
  auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
    Bytes b = good;
    std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* expected;  // after "<file>: "
  } cases[] = {
      {"empty", {}, "byte 0: too short for a WAV file (0 bytes)"},
      {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), "byte 0: not a RIFF file (starts with \"RIFX\")"},
      {"not WAVE", with(8, {'A', 'V', 'I', ' '}), "byte 8: a RIFF file of type \"AVI \", not \"WAVE\""},
      {"float samples", with(20, {3, 0}), "byte 20: sample format 3 is not PCM (only 16-bit PCM is read)"},
      {"8-bit", with(34, {8, 0}), "byte 34: 8 bits per sample (only 16-bit PCM is read)"},
      {"six channels", with(22, {6, 0}), "byte 22: 6 channels (only mono or stereo is read)"},
      {"rate 0", with(24, {0, 0, 0, 0}), "byte 24: sample rate 0 is out of range"},
      {"block align", with(32, {2, 0}), "byte 32: block align 2 does not fit 2 channel(s) of 16 bits"},
      {"short fmt", with(16, {12, 0, 0, 0}), "byte 12: \"fmt \" chunk of 12 bytes (at least 16 expected)"},
      {"truncated data", Bytes(good.begin(), good.end() - 10),
       "byte 36: chunk \"data\" of 1200 bytes runs past the end of the file (1190 bytes left)"},
      {"half a frame", with(40, {2, 0, 0, 0}), "byte 36: data of 2 bytes is not a whole number of 4-byte sample frames"},
      {"data before fmt", with(12, {'j', 'u', 'n', 'k'}), "byte 36: \"data\" chunk before any \"fmt \" chunk"},
      {"no data", Bytes(good.begin(), good.begin() + 36), "byte 36: no \"data\" chunk"},
      {"no chunks", Bytes(good.begin(), good.begin() + 12), "byte 12: no \"fmt \" chunk"},
  };
  test::TempAssets dir;
  for (const Case& c : cases) {
    const std::string path = dir.dir + "/bad.wav";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the read; truncating keeps a longer earlier case from leaving its tail behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    try {
      ReadWavFile(path);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.name << " was read";
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), path + ": " + c.expected) << c.name;
    }
  }
  try {
    ReadWavFile(dir.dir + "/missing.wav");
    ADD_FAILURE() << "a missing file was read";
  } catch (const DataError& e) {
    // Only the file name is compared here, not the message's wording.
    EXPECT_EQ(e.file(), dir.dir + "/missing.wav");
  }
}

}  // namespace
}  // namespace cape
