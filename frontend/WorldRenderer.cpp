/*
 * Turns a frame's list of render items into OpenGL draws for one camera. Init must succeed, with a
 * GL context current, before Draw is called. Draw clears its rectangle, paints the sky, drops
 * items outside the view or too small for their distance, then sorts the rest into opaque batches
 * and see-through items. Their instances and those of the ground shadows are packed into one
 * array, copied to one GL buffer, and each world draw reads its own range of it.
 */
#include "frontend/WorldRenderer.h"

#include "engine/render/RenderSettings.h"
#include "frontend/TextureCache.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Locations 0 to 2 are per vertex, 3 to 9 per instance in the form Fill writes. The alpha of
// aColor says how far the instance colour tints the vertex: 0 keeps the vertex's own colour, 1
// multiplies it fully. Opacity comes from the instance alone.
const char* kWorldVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUv;
layout(location = 9) in vec4 iFlags;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec3 vFlags;
void main() {
    vec4 world = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vUv = aUv * iUv.xy + iUv.zw;
    vec3 tint = mix(vec3(1.0), iColor.rgb, aColor.a);
    vColor = vec4(aColor.rgb * tint, iColor.a);
    vFlags = iFlags.xyz;
    gl_Position = uViewProj * world;
}
)";

// The flags are the same at every vertex of an instance, so 0.5 separates off from on: x unlit, y
// textured, z shadow. Ambient light is scaled by 1.2 for a face turned down, 1.5 for a wall and
// 1.8 for one turned up. Fog keeps exp(-(distance * density)^2) of the surface colour: with
// density 0.01, about 37% is left at 100 m.
const char* kWorldFs = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec3 vFlags;
uniform sampler2D uTexture;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec4 uFog;
uniform float uFogOn;
out vec4 fragColor;
void main() {
    // Flat shading: the face's own normal from how the position changes across it.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;  // the face seen is the one turned to the eye
    vec4 base = vColor;
    if (vFlags.z > 0.5) {
        // A soft shadow, multiplied into what lies under it; it fades with the haze.
        float keep = uFogOn > 0.5 ? clamp(exp(-pow(length(vWorld - uEye) * uFog.w, 2.0)), 0.0, 1.0) : 1.0;
        fragColor = vec4(mix(vec3(1.0), base.rgb, keep), 1.0);
        return;
    }
    if (vFlags.y > 0.5) base *= texture(uTexture, vUv);
    vec3 lit = base.rgb;
    if (vFlags.x < 0.5) {
        float sun = max(dot(n, -uSunDirection), 0.0);
        float up = 0.5 + 0.5 * n.y;
        lit = base.rgb * (uAmbient * (1.2 + 0.6 * up) + uSunColor * sun * 0.9);
    }
    if (uFogOn > 0.5) {
        float d = length(vWorld - uEye) * uFog.w;
        lit = mix(uFog.rgb, lit, clamp(exp(-d * d), 0.0, 1.0));
    }
    fragColor = vec4(lit, base.a);
}
)";

// One triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole view after clipping. The
// corners come from gl_VertexID, so no vertex buffer is needed.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";

// Each pixel is taken back to a world point on the far plane, and the line from the eye to it
// gives the direction to colour. Both branches give uHorizon at dir.y = 0, so there is no seam.
// The ground colour is reached in full at dir.y = -1/6, about 10 degrees down. The power of 600
// makes the sun's small disc and the power of 12 its wide glow.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 c;
    if (dir.y >= 0.0) c = mix(uHorizon, uZenith, pow(dir.y, 0.55));
    else c = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
    float s = max(dot(dir, -uSunDirection), 0.0);
    c += uSunColor * (pow(s, 600.0) * 1.5 + pow(s, 12.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// A flat soft-edged shadow in the unit square: dark in the middle, fading to white (no change under a
// multiplying blend) at the rim.
MeshData ShadowMesh() {
    MeshData m;
    // The middle leaves 45% of the ground's brightness. It spans 0.72 of the square's width, and
    // the fade takes up the rest.
    const float inner = 0.36f, outer = 0.5f, dark = 0.45f;
    auto v = [](float x, float z, float shade) {
        MeshVertex out;
        out.x = x;
        out.z = z;
        out.r = out.g = out.b = shade;
        out.tint = 0.0f;
        return out;
    };
    auto quad = [&](MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d) {
        // Facing up: counter-clockwise seen from above in the game's left-handed frame.
        for (const MeshVertex& p : {a, c, b, a, d, c}) m.vertices.push_back(p);
    };
    quad(v(-inner, -inner, dark), v(inner, -inner, dark), v(inner, inner, dark), v(-inner, inner, dark));
    const float in[4][2] = {{-inner, -inner}, {inner, -inner}, {inner, inner}, {-inner, inner}};
    const float out[4][2] = {{-outer, -outer}, {outer, -outer}, {outer, outer}, {-outer, outer}};
    // Four sloping quads join the dark square to the white rim. The next corner wraps round, so
    // side 3 closes the ring at corner 0.
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        quad(v(out[k][0], out[k][1], 1.0f), v(out[n][0], out[n][1], 1.0f), v(in[n][0], in[n][1], dark),
             v(in[k][0], in[k][1], dark));
    }
    return m;
}

// The order in which opaque kinds are drawn.
int DrawRank(MeshShapeKind kind) {
    // Each kind needs a rank of its own: two kinds with equal ranks would mix in Draw's sort and
    // break up the batches.
    switch (kind) {
        case MeshShapeKind::Bus:
            return 0;
        case MeshShapeKind::Building:
            return 1;
        case MeshShapeKind::Car:
            return 2;
        case MeshShapeKind::Plane:
            return 100;  // the ground, behind everything
        default:
            return 10 + static_cast<int>(kind);
    }
}

// What casts a shadow on the ground, and how far the shadow reaches past its footprint.
float ShadowSpread(MeshShapeKind kind) {
    // The factor scales the footprint, and 0 means no shadow. A car 2 m wide gets a shadow 3.2 m
    // wide, whose dark middle of about 2.3 m just reaches past the body. A building's 1.18 leaves
    // the dark middle hidden under it, so mostly the soft edge shows.
    switch (kind) {
        case MeshShapeKind::Bus:
        case MeshShapeKind::Car:
            return 1.6f;
        case MeshShapeKind::Person:
            return 2.2f;
        case MeshShapeKind::Building:
            return 1.18f;
        case MeshShapeKind::Tree:
            return 1.1f;
        default:
            return 0.0f;
    }
}

}  // namespace

WorldRenderer::WorldRenderer() = default;

// Needs the GL context still current if Init got as far as making these objects. After a failed or
// missing Init both names are 0 and no GL call is made here.
WorldRenderer::~WorldRenderer() {
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

bool WorldRenderer::Init(std::string& error) {
    if (!world_.Build(kWorldVs, kWorldFs, error)) return false;
    if (!sky_.Build(kSkyVs, kSkyFs, error)) return false;
    // The array is indexed by the kind's numeric value, so the slots must be filled in enum order
    // up to Crossing, the kind that sets its size. A kind added after Crossing would index past
    // the end.
    for (size_t k = 0; k < meshes_.size(); ++k) {
        meshes_[k] = std::make_unique<GpuMesh>();
        meshes_[k]->Upload(MeshBuilder::Build(static_cast<MeshShapeKind>(k)));
    }
    shadowMesh_ = std::make_unique<GpuMesh>();
    shadowMesh_->Upload(ShadowMesh());
    glGenBuffers(1, &instanceBuffer_);
    // Stays without attributes: the sky needs none, but a core profile refuses to draw without a
    // vertex array bound.
    glGenVertexArrays(1, &skyVao_);
    world_.Use();
    // A sampler's unit is stored in the program, so setting it once while the program is in use is
    // enough for every later Draw.
    glUniform1i(world_.Uniform("uTexture"), 0);
    return true;
}

void WorldRenderer::SkyColors(const RenderSettings& s, Vec3& zenith, Vec3& horizon) {
    if (!s.skybox) {
        // No sky material: a flat sky of the ambient colour.
        zenith = horizon = Rgb(s.ambientColor);
        return;
    }
    Color c = s.skybox->color;
    // Only a texture without pixels, which stands for a single colour, tints the sky. One that has
    // pixels leaves the material's colour as it is.
    if (s.skybox->mainTexture && s.skybox->mainTexture->rgba.empty()) {
        const Color& t = s.skybox->mainTexture->color;
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a};
    }
    zenith = Rgb(c);
    // The horizon is the zenith moved 55% of the way to white: (0.2, 0.4, 0.8) becomes (0.64,
    // 0.73, 0.91).
    horizon = glm::mix(zenith, Vec3{1, 1, 1}, 0.55f);
}

// Writes every field, because the instance slots are reused from frame to frame and still hold
// older values, possibly those of a shadow.
void WorldRenderer::Fill(MeshInstance& out, const RenderItem& item) {
    std::memcpy(out.model, glm::value_ptr(item.model), sizeof(out.model));
    out.color[0] = item.color.r;
    out.color[1] = item.color.g;
    out.color[2] = item.color.b;
    out.color[3] = item.color.a;
    out.uvTransform[0] = item.uvScale.x;
    out.uvTransform[1] = item.uvScale.y;
    out.uvTransform[2] = item.uvOffset.x;
    out.uvTransform[3] = item.uvOffset.y;
    out.flags[0] = item.unlit ? 1.0f : 0.0f;
    out.flags[1] = item.texture ? 1.0f : 0.0f;
    out.flags[2] = out.flags[3] = 0.0f;
}

void WorldRenderer::DrawSky(const WorldView& view, const RenderSettings& settings) {
    Vec3 zenith, horizon;
    SkyColors(settings, zenith, horizon);
    const Vec3 ground = horizon * 0.55f;
    sky_.Use();
    const Mat4 inverse = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(sky_.Uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky_.Uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(sky_.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(sky_.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(sky_.Uniform("uGround"), 1, glm::value_ptr(ground));
    const Vec3 sunDir = Math::Normalize(settings.SunDirection());
    // Without a sky material the sun's colour is black, which removes the disc and the glow and
    // keeps the sky flat.
    const Vec3 sunColor = Rgb(settings.sunColor) * (settings.skybox ? settings.sunIntensity : 0.0f);
    glUniform3fv(sky_.Uniform("uSunDirection"), 1, glm::value_ptr(sunDir));
    glUniform3fv(sky_.Uniform("uSunColor"), 1, glm::value_ptr(sunColor));
    // The sky is drawn first and leaves the cleared depth values alone, so whatever the world
    // draws afterwards covers it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++drawCalls_;
}

MeshShapeKind WorldRenderer::DetailAt(const RenderItem& item, float distance) {
    // How far the small things of a street are drawn, and beyond which distance a building is a plain
    // block: under the haze nobody sees a window 200 m away, and the software renderer pays for every
    // vertex it is sent.
    switch (item.mesh) {
        case MeshShapeKind::Person:
            return distance > kPeopleDistance ? kLeftOut : item.mesh;
        case MeshShapeKind::Wheel:  // under the car's body, and as many vertices as the car
            return distance > kWheelDistance ? kLeftOut : item.mesh;
        case MeshShapeKind::Car:
            return distance > kPropDistance ? kLeftOut
                   : distance > kCarDetail  ? MeshShapeKind::Box
                                            : item.mesh;
        case MeshShapeKind::Tree:
            return distance > kPropDistance ? kLeftOut : item.mesh;
        case MeshShapeKind::Cylinder:
        case MeshShapeKind::Cone:
        case MeshShapeKind::Box: {
            // Posts, lamps, benches and signs: small boxes and cylinders.
            const float longest =
                std::max({glm::length(Vec3(item.model[0])), glm::length(Vec3(item.model[1])),
                          glm::length(Vec3(item.model[2]))});
            // The longest axis of the model matrix is the item's size in metres. A 6 m post
            // vanishes beyond 240 m, while a wall of 8 m or more is kept at any distance.
            return longest < 8.0f && distance > kPropDistance ? kLeftOut : item.mesh;
        }
        case MeshShapeKind::Building:
            return distance > kBuildingDetail ? MeshShapeKind::Box : item.mesh;
        case MeshShapeKind::Crossing:
        case MeshShapeKind::Road:
            return distance > kRoadDetail ? MeshShapeKind::Box : item.mesh;
        default:
            // Kinds without a case, the bus and the ground plane among them, keep their mesh at
            // any distance.
            return item.mesh;
    }
}

bool WorldRenderer::InView(const Mat4& viewProjection, const Mat4& model) {
    // The sphere round the item's unit box (a little larger for the details
    // that stand proud of it) against the view's six planes.
    const Vec3 centre = Vec3(model[3]);
    // With perpendicular axes, half the box's diagonal is 0.5 times this root, so 0.55 adds a
    // tenth. A box of 12 by 3 by 2.5 m gets a radius of about 6.9 m.
    const float radius = 0.55f * std::sqrt(glm::dot(Vec3(model[0]), Vec3(model[0])) +
                                           glm::dot(Vec3(model[1]), Vec3(model[1])) +
                                           glm::dot(Vec3(model[2]), Vec3(model[2])));
    // glm indexes columns, so the transpose makes m[0] to m[3] the rows of the matrix. The clip
    // rule -w <= x <= w then reads as row 3 plus or minus row 0 being at least zero at the point,
    // and likewise for y and z.
    const glm::mat4 m = glm::transpose(viewProjection);
    const Vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const Vec4& p : planes) {
        const float length = glm::length(Vec3(p));
        if (length <= 0.0f) continue;
        // The planes are not normalised, hence the division to get metres. An item is rejected
        // only when its sphere lies wholly outside one plane. Some spheres just past a corner of
        // the view still pass, which costs a draw but hides nothing visible.
        if ((glm::dot(Vec3(p), centre) + p.w) / length < -radius) return false;
    }
    return true;
}

void WorldRenderer::Draw(const std::vector<RenderItem>& items, const WorldView& view,
                         const RenderSettings& settings, TextureCache& textures) {
    drawCalls_ = 0;
    glViewport(view.x, view.y, view.width, view.height);
    // glClear ignores the viewport, so only the scissor keeps it from wiping the framebuffer
    // outside this view.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (view.sky) DrawSky(view, settings);

    // Opaque items grouped by mesh and texture; see-through ones after, farthest first.
    order_.clear();
    transparent_.clear();
    const Mat4 viewProjection = view.projection * view.view;
    // Both arrays are indexed by item and are not cleared. Entries of skipped items are stale, so
    // read them only through the indices in order_ or transparent_.
    if (drawn_.size() < items.size()) {
        drawn_.resize(items.size() * 2);
        distance_.resize(items.size() * 2);
    }
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (!InView(viewProjection, items[i].model)) continue;
        // Measured to the item's centre, not its nearest side: a long road piece switches to a
        // block by where its middle is.
        const float distance = Math::Distance(Vec3(items[i].model[3]), view.eye);
        const MeshShapeKind drawn = DetailAt(items[i], distance);
        if (drawn == kLeftOut) continue;
        drawn_[i] = drawn;
        distance_[i] = distance;
        if (items[i].Transparent()) {
            const Vec3 at = Vec3(items[i].model[3]);
            transparent_.emplace_back(glm::dot(at - view.eye, at - view.eye), i);
        } else {
            order_.push_back(i);
        }
    }
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        // Kinds that hide much first and the ground last, near before far within a kind: the
        // depth test then spares the shading of most hidden pixels.
        if (drawn_[a] != drawn_[b]) return DrawRank(drawn_[a]) < DrawRank(drawn_[b]);
        // The pointer order means nothing in itself; it brings equal textures together. It must
        // come before distance, or near and far items of different textures would alternate and
        // split the batches.
        if (items[a].texture != items[b].texture) return items[a].texture.get() < items[b].texture.get();
        return distance_[a] < distance_[b];
    });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });

    // Twice the item count is enough, as an item gives at most one instance of itself and one
    // shadow.
    if (instances_.size() < items.size() * 2) instances_.resize(items.size() * 2);
    batches_.clear();
    size_t n = 0;
    for (uint32_t i : order_) {
        const RenderItem& item = items[i];
        Fill(instances_[n], item);
        // The sort has put equal pairs side by side, so comparing with the last batch is enough.
        // Car/A, Car/A, Car/B, Plane gives batches starting at 0, 2 and 3 with counts 2, 1 and 1.
        // A batch points at the item's own texture pointer, so it is valid only while `items`
        // lives unchanged.
        if (batches_.empty() || batches_.back().mesh != drawn_[i] ||
            batches_.back().texture->get() != item.texture.get())
            batches_.push_back(Batch{drawn_[i], &item.texture, n, 0});
        ++batches_.back().count;
        ++n;
    }
    // The array holds opaque items up to here, then see-through ones up to shadowsBegin, then
    // shadows up to shadowsEnd. The draws below take the shadows before the see-through items.
    const size_t opaqueEnd = n;
    drawnItems_ = order_.size() + transparent_.size();
    for (const auto& [distance, i] : transparent_) Fill(instances_[n++], items[i]);
    // Shadows under what stands on the ground, cast a little away from the sun.
    const size_t shadowsBegin = n;
    // The sideways shift per metre of reach. For a sun direction of (0.6, -0.8, 0) it is 0.75, so
    // a bus 3 m high, with a reach of 0.75 m, has its shadow moved by about 0.56 m. The floor of
    // 0.35 keeps a low sun from throwing shadows far off, and a sun straight overhead gives no
    // shift.
    const Vec3 sunAway = Math::Normalize(settings.SunDirection());
    const Vec2 lean = glm::length(Vec2{sunAway.x, sunAway.z}) > 1e-3f
                          ? Vec2{sunAway.x, sunAway.z} / std::max(-sunAway.y, 0.35f)
                          : Vec2{0.0f, 0.0f};
    for (uint32_t i : order_) {
        const RenderItem& item = items[i];
        // An item reduced to a block for its distance loses its shadow too. See-through items are
        // not in order_ and cast none.
        const float spread = drawn_[i] == item.mesh ? ShadowSpread(item.mesh) : 0.0f;
        if (spread <= 0.0f) continue;
        const Mat4& m = item.model;
        // Dropping the height of both axes keeps the shadow level even when the item is tilted on
        // a slope.
        const Vec3 ax{m[0].x, 0.0f, m[0].z}, az{m[2].x, 0.0f, m[2].z};
        const float height = std::fabs(m[1].y);
        const float bottom = m[3].y - 0.5f * height;
        const float reach = std::min(height * 0.25f, 3.0f);
        Mat4 s(1.0f);
        s[0] = Vec4(ax * spread, 0.0f);
        s[1] = Vec4(0.0f, 1.0f, 0.0f, 0.0f);
        s[2] = Vec4(az * spread, 0.0f);
        // On the ground under it (a vehicle's body rides above its wheels; a kerb is 15 cm).
        const float ground = std::clamp(bottom, 0.0f, 0.15f) + 0.03f;
        s[3] = Vec4(m[3].x + lean.x * reach, ground, m[3].z + lean.y * reach, 1.0f);
        if (n >= instances_.size()) instances_.resize(std::max<size_t>(instances_.size() * 2, n + 1));
        MeshInstance& out = instances_[n++];
        std::memcpy(out.model, glm::value_ptr(s), sizeof(out.model));
        out.color[0] = out.color[1] = out.color[2] = out.color[3] = 1.0f;
        out.uvTransform[0] = out.uvTransform[1] = 1.0f;
        out.uvTransform[2] = out.uvTransform[3] = 0.0f;
        // The third flag selects the shader's shadow branch, which returns before texture and
        // lighting are applied.
        out.flags[0] = 1.0f;
        out.flags[1] = 0.0f;
        out.flags[2] = 1.0f;
        out.flags[3] = 0.0f;
    }
    const size_t shadowsEnd = n;

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Storage at least doubles when it is too small, so a slowly growing scene does not reallocate
    // each frame: from room for 1000, a need of 1200 gives 2000.
    if (n > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(n, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    if (n > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(MeshInstance)),
                        instances_.data());

    world_.Use();
    glUniformMatrix4fv(world_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Vec3 sunDir = Math::Normalize(settings.SunDirection());
    const Vec3 sun = Rgb(settings.sunColor) * settings.sunIntensity;
    const Vec3 ambient = Rgb(settings.ambientColor) * settings.ambientIntensity;
    glUniform3fv(world_.Uniform("uSunDirection"), 1, glm::value_ptr(sunDir));
    glUniform3fv(world_.Uniform("uSunColor"), 1, glm::value_ptr(sun));
    glUniform3fv(world_.Uniform("uAmbient"), 1, glm::value_ptr(ambient));
    glUniform3fv(world_.Uniform("uEye"), 1, glm::value_ptr(view.eye));
    const float fog[4] = {settings.fogColor.r, settings.fogColor.g, settings.fogColor.b, settings.fogDensity};
    glUniform4fv(world_.Uniform("uFog"), 1, fog);
    glUniform1f(world_.Uniform("uFogOn"), settings.fog ? 1.0f : 0.0f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The game's cameras see a mirror image of GL's (x right, y up, z ahead):
    // faces turned outwards then wind the other way round on the screen.
    glFrontFace(glm::determinant(glm::mat3(view.view)) < 0.0f ? GL_CW : GL_CCW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, textures.Get(*b.texture));
        meshes_[static_cast<size_t>(b.mesh)]->DrawInstanced(instanceBuffer_, b.first, b.count);
        ++drawCalls_;
    }
    if (shadowsBegin < shadowsEnd) {
        // Multiplied into the ground, pulled towards the eye so they never flicker into it.
        glEnable(GL_BLEND);
        // The result is the shadow's colour times what is already there, so the opaque items must
        // be drawn by now. The white rim changes nothing.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0f, -8.0f);
        glDisable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, textures.Get(nullptr));
        shadowMesh_->DrawInstanced(instanceBuffer_, shadowsBegin, shadowsEnd - shadowsBegin);
        ++drawCalls_;
        // The see-through pass below counts on culling being on again, and the next clear on depth
        // writes, since glClear leaves depth alone while the mask is off.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    if (opaqueEnd < shadowsBegin) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through items are still hidden by opaque ones but write no depth, so they cannot cut
        // each other out and blend from far to near.
        glDepthMask(GL_FALSE);
        // Flat see-through marks on the ground (stop zones) keep clear of the road under them.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        // Steps along with transparent_, whose instances were filled in this same order. Each item
        // gets its own draw, because grouping by mesh or texture would break the far to near
        // order.
        size_t k = opaqueEnd;
        for (const auto& [distance, i] : transparent_) {
            glBindTexture(GL_TEXTURE_2D, textures.Get(items[i].texture));
            meshes_[static_cast<size_t>(items[i].mesh)]->DrawInstanced(instanceBuffer_, k++, 1);
            ++drawCalls_;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // DrawSky does not set culling itself. Left on with clockwise fronts, it would discard the
    // sky's counter-clockwise triangle in the next Draw.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}
