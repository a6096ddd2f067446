/*
 * Converts clips to and from the bytes of a RIFF/WAVE file; the two file functions only wrap the
 * in-memory ones. Numbers are built and split byte by byte in the small helpers, so the result is
 * little-endian whatever the host's byte order. Encoding writes one fixed layout, while decoding
 * walks the chunks in file order and returns at the first data chunk. Until then each failed check
 * throws, so a caller never receives a half-filled clip.
 */
#include "platform/audio/Wav.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/data/DataError.h"

namespace cape {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxFrequency = 384000;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutId(std::vector<std::uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// Reads unchecked, so the caller must know that both bytes exist. Bytes 0x44 0xAC give 0xAC44,
// which is 44100.
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Bytes outside printable ASCII become '?', which keeps a garbled id readable inside an error
// message.
std::string Id(std::span<const std::uint8_t> b, std::size_t at) {
  std::string s;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = static_cast<char>(b[at + i]);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

[[noreturn]] void Fail(const std::string& file, std::size_t at, const std::string& message) {
  throw DataError(file, "byte " + std::to_string(at), message);
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  const auto channels = static_cast<std::uint16_t>(clip.channels);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutId(out, "RIFF");
  // The RIFF size leaves out its own id and size field, 8 of the 44 header bytes. One second of
  // mono at 44100 Hz has 88200 data bytes, so 88236 is written here.
  Put32(out, 36 + dataBytes);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, channels);
  Put32(out, static_cast<std::uint32_t>(clip.frequency));
  Put32(out, static_cast<std::uint32_t>(clip.frequency) * channels * 2);  // bytes per second
  Put16(out, static_cast<std::uint16_t>(channels * 2));                   // bytes per frame
  Put16(out, 16);
  PutId(out, "data");
  Put32(out, dataBytes);
  // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
  for (std::int16_t s : clip.samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

AudioClip DecodeWav(std::span<const std::uint8_t> b, const std::string& file) {
  if (b.size() < 12) Fail(file, 0, "too short for a WAV file (" + std::to_string(b.size()) + " bytes)");
  if (Id(b, 0) != "RIFF") Fail(file, 0, "not a RIFF file (starts with \"" + Id(b, 0) + "\")");
  if (Id(b, 8) != "WAVE") Fail(file, 8, "a RIFF file of type \"" + Id(b, 8) + "\", not \"WAVE\"");

  AudioClip clip;
  bool haveFormat = false;
  std::size_t at = 12;
  // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
  while (at + 8 <= b.size()) {
    const std::string id = Id(b, at);
    const std::uint32_t size = Get32(b, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps body within the buffer, so this subtraction cannot wrap, whereas
    // body + size could overflow a 32-bit size_t.
    if (size > b.size() - body)
      Fail(file, at, "chunk \"" + id + "\" of " + std::to_string(size) + " bytes runs past the end of the file (" +
                         std::to_string(b.size() - body) + " bytes left)");
    if (id == "fmt ") {
      if (size < 16) Fail(file, at, "\"fmt \" chunk of " + std::to_string(size) + " bytes (at least 16 expected)");
      std::uint16_t format = Get16(b, body);
      const std::uint16_t channels = Get16(b, body + 2);
      const std::uint32_t frequency = Get32(b, body + 4);
      const std::uint16_t blockAlign = Get16(b, body + 12);
      const std::uint16_t bits = Get16(b, body + 14);
      // An extensible chunk shorter than 40 bytes keeps the code 0xFFFE and is refused by the next
      // check.
      if (format == kFormatExtensible && size >= 40) format = Get16(b, body + 24);  // the sub-format's first field
      if (format != kFormatPcm) Fail(file, body, "sample format " + std::to_string(format) + " is not PCM (only 16-bit PCM is read)");
      if (bits != 16) Fail(file, body + 14, std::to_string(bits) + " bits per sample (only 16-bit PCM is read)");
      if (channels != 1 && channels != 2) Fail(file, body + 2, std::to_string(channels) + " channels (only mono or stereo is read)");
      if (frequency == 0 || frequency > kMaxFrequency) Fail(file, body + 4, "sample rate " + std::to_string(frequency) + " is out of range");
      // A frame holds one 2-byte sample per channel: 2 bytes for mono, 4 for stereo.
      if (blockAlign != channels * 2)
        Fail(file, body + 12, "block align " + std::to_string(blockAlign) + " does not fit " + std::to_string(channels) +
                                  " channel(s) of 16 bits");
      clip.channels = channels;
      clip.frequency = static_cast<int>(frequency);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) Fail(file, at, "\"data\" chunk before any \"fmt \" chunk");
      const std::size_t frameBytes = static_cast<std::size_t>(clip.channels) * 2;
      // Stereo data of 6 bytes is one and a half frames and is refused; 0 bytes pass and give a
      // clip without samples.
      if (size % frameBytes != 0)
        Fail(file, at, "data of " + std::to_string(size) + " bytes is not a whole number of " + std::to_string(frameBytes) +
                           "-byte sample frames");
      clip.samples.resize(size / 2);
      for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<std::int16_t>(Get16(b, body + 2 * i));
      return clip;
    }
    // Adds the pad byte after an odd size: a 5-byte body at offset 20 puts the next chunk at 26.
    // Without it every later id would be read one byte off.
    at = body + size + (size & 1);
  }
  Fail(file, b.size(), haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

AudioClip ReadWavFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path, "", "cannot open the audio file");
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw DataError(path, "", "cannot read the audio file");
  return DecodeWav(bytes, path);
}

void WriteWavFile(const std::string& path, const AudioClip& clip) {
  // Encoding comes before opening, since opening truncates: an exception while encoding leaves an
  // existing file as it was.
  const std::vector<std::uint8_t> bytes = EncodeWav(clip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace cape
