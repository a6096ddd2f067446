#pragma once
// Draws FramePlans with OpenGL 3.3 core (or OpenGL ES 3.0: only the features both have are
// used). One GlRenderer belongs to one GL context, which must be current whenever it is
// created, used or destroyed. It keeps the GPU copies of meshes and textures, uploading each
// on first use and again when a texture changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderPlan.h"
#include "platform/render/UiDrawList.h"

namespace cape {

class GlRenderer {
public:
  // nullptr (with the reason) when the current context lacks what the renderer needs.
  static std::unique_ptr<GlRenderer> Create(std::string* error);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws into `framebuffer` (0: the context's own) of plan.width x plan.height.
  RenderStats Draw(const FramePlan& plan, unsigned framebuffer, const UiDrawList* overlay);
  // Hands what was drawn to the rasteriser without waiting for it.
  void Flush();
  // Draws into an offscreen target of the plan's size and waits until it is drawn.
  bool DrawOffscreen(const FramePlan& plan, const UiDrawList* overlay, RenderStats* stats, std::string* error);
  // The same without waiting: the frame submitted before is waited for first, so at most one
  // frame is being drawn while the caller goes on (as a window presenting the frame before).
  bool SubmitOffscreen(const FramePlan& plan, const UiDrawList* overlay, RenderStats* stats, std::string* error);
  // The same, then reads it back: RGBA, bottom row first.
  bool DrawToPixels(const FramePlan& plan, const UiDrawList* overlay, std::vector<std::uint8_t>& rgba,
                    RenderStats* stats, std::string* error);
  // "OpenGL 3.3 (Core Profile) Mesa ... / llvmpipe ..." for logs.
  const std::string& description() const;

private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace cape
