#pragma once
// The render phase of the frame loop. Every frame it advances the particle effects (headless
// too). When a display is attached (the desktop window's GL context) it then draws every
// camera, and the UI painters over them; SaveScreenshot (Screenshot.h) draws the same frame
// offscreen on demand.
//
// Cameras, renderers, lights and effects register themselves here while enabled; lists keep
// the order in which they were enabled.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/RenderPlan.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/UiDrawList.h"

namespace cape {

class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class ParticleSystem;
class RenderSettings;
class HumanoidFigure;
class GlRenderer;

class RenderSystem : public EngineSystem {
public:
  RenderSystem();
  ~RenderSystem() override;
  // The current engine's render system; nullptr when there is no engine or it has none.
  static RenderSystem* Current();

  void Render() override;

  // ---- Settings ---------------------------------------------------------------------------
  // Sun shadows on or off for every frame (a quality switch; lights keep their own setting).
  bool shadowsEnabled = true;
  // The graphics quality chosen in the settings (RenderQuality.h).
  RenderQuality quality;

  // ---- Display ----------------------------------------------------------------------------
  // A GL context is current on this thread and frames go to its framebuffer 0 of this size.
  // False (with the reason) when the renderer cannot start on it.
  bool AttachDisplay(int width, int height, std::string* error);
  void SetDisplaySize(int width, int height);
  // Frees the GL resources; call with the context still current.
  void DetachDisplay();
  bool hasDisplay() const { return static_cast<bool>(display_); }

  // Draws the frame now into an offscreen target of width x height on the current context
  // (the display's, or the process's offscreen one) and reads it back: RGBA, bottom row first.
  bool DrawToPixels(int width, int height, std::vector<std::uint8_t>& rgba, std::string* error);
  // The same without the read-back (the picture stays on the GPU; `rgba` may be null): what a
  // frame costs the window, for benchmarks.
  bool DrawOffscreen(int width, int height, std::vector<std::uint8_t>* rgba, std::string* error);
  // The same without waiting for the picture (the frame submitted before is waited for
  // first): what a frame costs a window that presents the frame before (presentPrevious).
  bool SubmitOffscreen(int width, int height, std::string* error);
  // Called in the render phase just before a frame is drawn on the display, once one was
  // drawn before: the window presents that frame here. The rasteriser then finishes a frame
  // while the game updates the next one, at one frame of delay on the screen.
  std::function<void()> presentPrevious;

  // ---- The UI -----------------------------------------------------------------------------
  using OverlayPainter = std::function<void(UiDrawList&)>;
  // Painters run in ascending `order` (ties in the order added); returns an id for removal.
  int AddOverlayPainter(int order, OverlayPainter painter);
  void RemoveOverlayPainter(int id);
  // Runs the painters on `list` (whose size is the target's).
  void PaintOverlay(UiDrawList& list) const;

  // ---- The frame --------------------------------------------------------------------------
  // Gathers what the cameras see for a target of width x height.
  FramePlan BuildFramePlan(int width, int height) const;
  // What one camera sees (culled, batched by mesh) in a target of that size.
  ViewPlan BuildView(const Camera& camera, int targetWidth, int targetHeight) const;
  const RenderStats& lastStats() const { return stats_; }

  // ---- Registration (the components call these) -------------------------------------------
  // The enabled members of one kind, in the order they were enabled. References, so an entry
  // whose component is gone without its disable call reads empty and is skipped.
  template <class T> class Registry {
  public:
    void Add(T& x) { items_.push_back(Ref<T>(&x)); }
    void Remove(T& x) {
      for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == &x) {
          items_.erase(it);
          return;
        }
    }
    // The live members (entries of deleted components are dropped on the way).
    std::vector<T*> Live() const {
      std::vector<T*> out;
      out.reserve(items_.size());
      std::size_t w = 0;
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (T* t = items_[i].get()) {
          out.push_back(t);
          if (w != i) items_[w] = items_[i];
          ++w;
        }
      items_.resize(w);
      return out;
    }
    T* First() const {
      for (auto& r : items_)
        if (T* t = r.get()) return t;
      return nullptr;
    }

  private:
    mutable std::vector<Ref<T>> items_;
  };
  Registry<Camera> cameras;
  Registry<MeshRenderer> renderers;
  Registry<Light> lights;
  Registry<LineRenderer> lines;
  Registry<ParticleSystem> particles;
  Registry<RenderSettings> settings;
  Registry<HumanoidFigure> figures;

  // The first enabled RenderSettings, or nullptr.
  const RenderSettings* activeSettings() const { return settings.First(); }
  // The sun: the first enabled directional light, or nullptr.
  const Light* sun() const;

  // A seed for a new particle effect (a sequence of its own, so effects do not disturb the
  // game's random source).
  std::uint32_t NextParticleSeed() { return 0x9E3779B9u * ++particleSeeds_ + 0x7F4A7C15u; }

  // Material files, read once per engine and keyed by the resolved path.
  MaterialRef LoadMaterial(const std::string& relative, ReadContext& ctx);

private:
  void Draw(GlRenderer& gl, int width, int height, unsigned framebuffer);
  bool Offscreen(int width, int height, std::vector<std::uint8_t>* rgba, std::string* error, bool wait);

  struct Painter {
    int id, order;
    OverlayPainter fn;
  };
  std::vector<Painter> painters_;
  int nextPainter_ = 1;
  std::uint32_t particleSeeds_ = 0;
  std::map<std::string, MaterialRef> materials_;
  std::unique_ptr<GlRenderer> display_;
  int displayWidth_ = 0, displayHeight_ = 0;
  bool drawnOnDisplay_ = false;  // a frame is on the display waiting to be presented
  RenderStats stats_;
};

}  // namespace cape
