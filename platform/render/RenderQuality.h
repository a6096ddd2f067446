#pragma once
// The graphics quality in force: what the settings screen chooses and the renderer honours.
// Plain data, set as a whole (a preset) or field by field (the settings' custom values).
#include <algorithm>

namespace cape {

struct RenderQuality {
  enum Level { Low = 0, Medium = 1, High = 2 };
  int level = Medium;          // the preset these values came from (Low..High)
  bool shadows = true;         // sun shadows at all
  int shadowResolution = 512;  // the shadow map's side in pixels (256..4096)
  float renderScale = 0.6f;    // fraction of the window's pixels drawn, then scaled up (0.5..1)
  float drawDistance = 300;    // metres; nothing farther is drawn (50..1000)
  bool fxaa = false;           // edge smoothing of the finished picture
  int pointLights = 4;         // point lights (lamps, fires) that light a view (0..8)
  float shadowDistance = 45;   // metres from the camera that take sun shadows, at most
  float detailCulling = 0.006f;  // things smaller than this share of their distance are not drawn

  static RenderQuality Preset(int level) {
    RenderQuality q;
    q.level = std::clamp(level, int(Low), int(High));
    switch (q.level) {
      case Low:
        q.shadows = false; q.shadowResolution = 512; q.renderScale = 0.5f; q.drawDistance = 200; q.fxaa = false; q.pointLights = 2;
        q.shadowDistance = 0; q.detailCulling = 0.012f;
        break;
      case Medium:
        q.shadows = true; q.shadowResolution = 512; q.renderScale = 0.6f; q.drawDistance = 300; q.fxaa = false; q.pointLights = 4;
        q.shadowDistance = 45; q.detailCulling = 0.006f;
        break;
      default:
        q.shadows = true; q.shadowResolution = 2048; q.renderScale = 1; q.drawDistance = 700; q.fxaa = true; q.pointLights = 8;
        q.shadowDistance = 90; q.detailCulling = 0.002f;
        break;
    }
    return q;
  }
};

}  // namespace cape
