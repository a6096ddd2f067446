#pragma once
// Reading the game's JSON files: scenes, templates, animator controllers, the project and the
// runner's input files. Every failure is a DataError naming the file and the place in it.
//
// Besides malformed text, the reader refuses what the general JSON parser would let through
// or choke on: a path that is not a regular file (a directory, a FIFO, a device would block or
// read for ever), numbers beyond the range of a double, a key given twice in one object (the
// parser would keep the last silently), and nesting deeper than kMaxJsonDepth.
#include <string>

#include "platform/data/Codecs.h"

namespace cape {

// Arrays and objects inside one another, counted from the top value (1). Deep enough for 256
// levels of children in a scene (two per level) and the scene's own wrapping.
inline constexpr int kMaxJsonDepth = 600;

// Reads and parses a file; `shownName` is the file name the errors give.
Json ReadJsonFile(const std::string& path, const std::string& shownName);
// Parses text already read, with the same checks and messages.
Json ParseJsonText(const std::string& text, const std::string& shownName);

}  // namespace cape
