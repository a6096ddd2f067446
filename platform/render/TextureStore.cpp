/*
 * Keeps every texture's pixels and settings in one process-wide table, with a second table from
 * names to render textures. Create and RenderTexture hand out handles from a shared counter, and
 * the other calls look them up under one mutex. Each change raises the entry's version, by which a
 * renderer can tell that its copy is out of date.
 */
#include "platform/render/TextureStore.h"

#include <cstring>
#include <map>
#include <mutex>

namespace cape {

namespace {
struct Store {
  std::mutex mutex;
  std::map<TextureHandle, TextureInfo> textures;
  std::map<std::string, TextureHandle> renderTextures;
  // Starts at 1 because 0 stands for the white pixel.
  TextureHandle next = 1;
};
Store& TheStore() {
  static Store* s = new Store;  // lives to the end of the process, past static destructors
  return *s;
}
std::size_t BytesOf(const TextureInfo& t) {
  // Widened before multiplying, so large sizes do not overflow int; 3 x 2 in RGBA8 gives 24 bytes.
  return static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * (t.format == TextureFormat::RGBA8 ? 4 : 1);
}
}  // namespace

namespace TextureStore {

TextureHandle Create(int width, int height, TextureFormat format, const void* pixels, bool smooth, bool mipmaps) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  TextureInfo t;
  t.width = std::max(1, width);
  t.height = std::max(1, height);
  t.format = format;
  t.smooth = smooth;
  t.mipmaps = mipmaps;
  t.version = 1;
  t.pixels.resize(BytesOf(t));
  if (pixels) std::memcpy(t.pixels.data(), pixels, t.pixels.size());
  const TextureHandle h = s.next++;
  s.textures.emplace(h, std::move(t));
  return h;
}

bool Update(TextureHandle handle, const void* pixels) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = s.textures.find(handle);
  if (it == s.textures.end() || it->second.renderTarget || !pixels) return false;
  // Reads as many bytes as Create allotted, so the caller's buffer must be at least that long.
  std::memcpy(it->second.pixels.data(), pixels, it->second.pixels.size());
  it->second.version++;
  return true;
}

void Release(TextureHandle handle) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = s.textures.find(handle);
  if (it == s.textures.end()) return;
  // Without this the name would keep leading to a dead handle.
  if (it->second.renderTarget) s.renderTextures.erase(it->second.name);
  s.textures.erase(it);
}

const TextureInfo* Find(TextureHandle handle) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = s.textures.find(handle);
  // Map entries stay put while others come and go, so the pointer lasts until this handle is
  // released.
  return it == s.textures.end() ? nullptr : &it->second;
}

TextureHandle RenderTexture(const std::string& name) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = s.renderTextures.find(name);
  if (it != s.renderTextures.end()) return it->second;
  TextureInfo t;
  t.width = t.height = 256;
  t.renderTarget = true;
  t.name = name;
  t.version = 1;
  const TextureHandle h = s.next++;
  s.textures.emplace(h, std::move(t));
  s.renderTextures.emplace(name, h);
  return h;
}

void SetRenderTextureSize(TextureHandle handle, int width, int height) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = s.textures.find(handle);
  if (it == s.textures.end() || !it->second.renderTarget) return;
  width = std::max(1, width);
  height = std::max(1, height);
  // An unchanged size leaves the version alone, so setting it every frame does not look like a
  // change.
  if (it->second.width == width && it->second.height == height) return;
  it->second.width = width;
  it->second.height = height;
  it->second.version++;
}

}  // namespace TextureStore
}  // namespace cape
