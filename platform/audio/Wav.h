#pragma once
// RIFF/WAVE files of 16-bit PCM, mono or stereo: the one file format clips are read from.
//
// Read: a "RIFF" header of type "WAVE", then chunks (id, little-endian size, data, a pad byte
// after an odd size). A "fmt " chunk (format 1, or the extensible form with a PCM sub-format)
// must come before the "data" chunk; other chunks are skipped. Errors are DataErrors naming
// the file and the byte offset at which the fault lies.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace cape {

// A canonical 44-byte header and the samples. The clip's name is not stored.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);
// `file` names the data in error messages. The clip's name is left empty.
AudioClip DecodeWav(std::span<const std::uint8_t> bytes, const std::string& file);

AudioClip ReadWavFile(const std::string& path);
// Throws std::runtime_error when the file cannot be written.
void WriteWavFile(const std::string& path, const AudioClip& clip);

}  // namespace cape
