/*
 * Turns picture files into textures, decoding each with stb_image on first request. Load and Info
 * both resolve the name through FullPath and use the result as the cache key, so Info finds just
 * what Load has stored.
 */
#include "platform/render/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "platform/data/AssetDatabase.h"
#include "platform/data/DataError.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

namespace cape {

namespace {
// By the file's full path: one texture per picture for the whole process.
std::map<std::string, TextureHandle>& Cache() {
  static std::map<std::string, TextureHandle> cache;
  return cache;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold in non-ASCII names,
  // hence the unsigned step.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Without an engine, an asset database or a root folder the name is used as it stands, relative to
// the working directory.
std::string FullPath(const std::string& relative) {
  AssetDatabase* db = Engine::CurrentOrNull() ? Engine::Current().GetSystem<AssetDatabase>() : nullptr;
  if (!db || db->root().empty()) return relative;
  ReadContext ctx;
  ctx.file = relative;
  return db->PathOf(relative, &ctx);
}
}  // namespace

bool ImageFile::IsFileName(std::string_view name) {
  const std::string l = Lower(name);
  for (const char* ext : {".png", ".jpg", ".jpeg"}) {
    const std::string_view e(ext);
    // Strictly longer, so a bare ".png" is not a file name.
    if (l.size() > e.size() && l.compare(l.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

TextureHandle ImageFile::Load(const std::string& relative) {
  const std::string path = FullPath(relative);
  auto found = Cache().find(path);
  // Checked before the disk, so a file changed or deleted after loading still yields its first
  // texture.
  if (found != Cache().end()) return found->second;
  if (!std::filesystem::exists(path)) throw DataError(path, "", "no image file \"" + relative + "\" in the assets folder");
  int w = 0, h = 0, channels = 0;
  // Texture rows run from the bottom up.
  stbi_set_flip_vertically_on_load(1);
  // The final 4 forces RGBA output to match RGBA8; `channels` receives the file's own count.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    throw DataError(path, "", std::string("not a readable PNG or JPEG picture (") + (why ? why : "unknown reason") + ")");
  }
  TextureHandle t = TextureStore::Create(w, h, TextureFormat::RGBA8, pixels, true, false);
  stbi_image_free(pixels);
  // Stored only on success, so a failed load is tried again next time.
  Cache()[path] = t;
  return t;
}

const TextureInfo* ImageFile::Info(const std::string& relative) {
  auto found = Cache().find(FullPath(relative));
  return found == Cache().end() ? nullptr : TextureStore::Find(found->second);
}

}  // namespace cape
