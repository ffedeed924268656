// WorldRenderer: draws the 3D world - the sky, then every RenderItem with
// flat-shaded lighting from the scene's sun and ambient light (and its fog),
// through one camera view into the bound framebuffer. Items of one mesh and
// texture go in one instanced draw; soft shadows under vehicles, people,
// trees and buildings follow in one more, then see-through items, farthest
// first.
#pragma once

#include "engine/core/Math.h"
#include "frontend/GlShader.h"
#include "frontend/GpuMesh.h"
#include "frontend/WorldCollector.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class RenderSettings;
class TextureCache;

struct WorldView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 eye{0, 0, 0};
    // The part of the framebuffer drawn into, in pixels.
    int x = 0, y = 0, width = 1, height = 1;
    bool sky = true;  // draw the sky; otherwise clear to `background`
    Color background = Color::Black();
};

class WorldRenderer {
  public:
    WorldRenderer();
    ~WorldRenderer();
    bool Init(std::string& error);

    void Draw(const std::vector<RenderItem>& items, const WorldView& view, const RenderSettings& settings,
              TextureCache& textures);

    // The sky's zenith and horizon colours for these settings.
    static void SkyColors(const RenderSettings& settings, Vec3& zenith, Vec3& horizon);

    size_t LastDrawCalls() const { return drawCalls_; }
    // Items of the last Draw that were inside the view (the others were left out).
    size_t LastDrawnItems() const { return drawnItems_; }

    // True when an item's box can be in the view of `viewProjection`.
    static bool InView(const Mat4& viewProjection, const Mat4& model);

    // What an item is drawn as `distance` metres from the eye: its own mesh near by, a plain block for a
    // far building or piece of street, or kLeftOut for small things far away.
    static constexpr MeshShapeKind kLeftOut = static_cast<MeshShapeKind>(-1);
    static constexpr float kPeopleDistance = 80.0f;
    static constexpr float kWheelDistance = 45.0f;
    static constexpr float kCarDetail = 110.0f;
    static constexpr float kPropDistance = 240.0f;
    static constexpr float kBuildingDetail = 130.0f;
    static constexpr float kRoadDetail = 220.0f;
    static MeshShapeKind DetailAt(const RenderItem& item, float distance);

  private:
    void DrawSky(const WorldView& view, const RenderSettings& settings);
    static void Fill(MeshInstance& out, const RenderItem& item);

    GlShader world_, sky_;
    std::array<std::unique_ptr<GpuMesh>, static_cast<size_t>(MeshShapeKind::Crossing) + 1> meshes_;
    std::unique_ptr<GpuMesh> shadowMesh_;
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint skyVao_ = 0;
    std::vector<uint32_t> order_;
    std::vector<MeshShapeKind> drawn_;  // per item of the last Draw: the mesh it was drawn with
    std::vector<float> distance_;       // and its distance from the eye
    std::vector<MeshInstance> instances_;
    struct Batch {
        MeshShapeKind mesh;
        const std::shared_ptr<Texture>* texture;
        size_t first, count;
    };
    std::vector<Batch> batches_;
    std::vector<std::pair<float, uint32_t>> transparent_;
    size_t drawCalls_ = 0;
    size_t drawnItems_ = 0;
};
