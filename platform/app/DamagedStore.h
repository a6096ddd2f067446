#pragma once
// A store that is damaged (not a database, broken pages, a table of another shape) must not
// keep the game from starting, nor be lost: it is renamed, byte for byte as it was, to a name
// that says what it is, the game starts on a new store, and a notice over the first seconds of
// play names the kept file (a player who started the game from an icon never sees a terminal).
#include <string>

namespace cape {

class Engine;

// Renames <folder>/prefs.sqlite3 (and its -wal and -shm, which belong to it) to
// <folder>/prefs-damaged-YYYYMMDD-HHMMSS.sqlite3 (a number added when that name is taken)
// and returns the new path of the store file. Throws StoreError when it cannot be renamed.
std::string KeepDamagedStore(const std::string& storeFile);

// Shows `detail` under the title "Your saved progress could not be read" for the first
// kDamagedNoticeSeconds of play; returns the painter's id (-1 without a renderer).
constexpr double kDamagedNoticeSeconds = 12;
int ShowDamagedStoreNotice(Engine& engine, const std::string& detail);

}  // namespace cape
