/*
 * Links the media classes to the type registry. Each loader turns a manifest entry into an asset:
 * it takes a copy of the entry's JSON through Named, hands that copy to the class's own FromJson,
 * and returns null with a message in `error` when a step fails. RegisterMediaTypes stores these
 * loaders under their kind names, then binds enumerators, fields and methods to the strings used
 * in data. The loaders therefore run later, when the registry is asked for an asset of that kind.
 */
#include "engine/anim/RegisterMedia.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace {

// The manifest names an asset by its key; the readers want a "name" member.
bool Named(const AssetEntry& e, JsonValue& out, std::string& error) {
    // An entry can come without JSON, so the pointer is tested before it is read.
    if (!e.json || !e.json->is_object()) {
        error = "expected an object";
        return false;
    }
    // Works on a copy: the name added below, and the changes the loaders make, leave the entry's
    // own JSON as it was.
    out = *e.json;
    // A name written in the record wins over the key; the key only fills the gap.
    if (!out.contains("name")) out["name"] = e.name;
    return true;
}

// {"length": 1.5, "file": "audio/horn.wav"}: the file is checked and kept as a full path.
std::shared_ptr<AudioClip> LoadAudio(const AssetEntry& e, std::string& error) {
    JsonValue j;
    if (!Named(e, j, error)) return nullptr;
    std::shared_ptr<AudioClip> clip = AudioClip::FromJson(j, error);
    // A clip without a file is valid and is returned with just its length.
    if (clip && !clip->file.empty()) {
        std::string full;
        // The resolver may be unset. Then nothing has written a message, which is why the generic
        // one below is used only when `error` is still empty.
        if (!e.resolveFile || !e.resolveFile(clip->file, full, error)) {
            if (error.empty()) error = "the file '" + clip->file + "' cannot be read here";
            return nullptr;
        }
        clip->file = full;
    }
    return clip;
}

// A controller written in the manifest, or {"file": "animation/passenger.json"}.
std::shared_ptr<AnimatorController> LoadAnimator(const AssetEntry& e, std::string& error) {
    JsonValue j;
    if (!Named(e, j, error)) return nullptr;
    if (j.contains("file")) {
        // Named has already ensured a "name", so the file form has exactly two members. {"file":
        // "a.json"} counts 2 here; with a "speed" beside it the count is 3 and the entry is
        // refused, rather than the extra member being silently dropped.
        if (j.size() != 2 || !j["file"].is_string()) {
            error = "a controller kept in a file is {\"file\": \"<path>\"} and nothing more";
            return nullptr;
        }
        std::string bytes;
        if (!e.readFile || !e.readFile(j["file"].get<std::string>(), bytes, error)) {
            if (error.empty()) error = "the controller file cannot be read here";
            return nullptr;
        }
        std::optional<JsonValue> parsed =
            Json::ParseObject(bytes, JsonLimits(), j["file"].get<std::string>());
        if (!parsed) {
            error = "the file '" + j["file"].get<std::string>() + "' is not a JSON object";
            return nullptr;
        }
        // The file's content replaces the whole record, including "file", so the path must not be
        // needed after this point. A "file" member inside the loaded JSON is not followed; it goes
        // to FromJson like any other member.
        j = std::move(*parsed);
        // Set after the replacement, so the manifest key overrides a name in the file. An inline
        // controller differs: there a name in the record is kept.
        j["name"] = e.name;
    }
    return AnimatorController::FromJson(j, error);
}

// Follows the same steps as the other loaders, but the reader also receives the entry's asset
// database.
std::shared_ptr<Material> LoadMaterial(const AssetEntry& e, std::string& error) {
    JsonValue j;
    if (!Named(e, j, error)) return nullptr;
    return Material::FromJson(j, error, e.assets);
}

// A render texture is also a texture: any texture field (a UI panel) can show it.
std::shared_ptr<RenderTexture> LoadRenderTexture(const AssetEntry& e, std::string& error) {
    JsonValue j;
    if (!Named(e, j, error)) return nullptr;
    std::shared_ptr<RenderTexture> t = RenderTexture::FromJson(j, error);
    // Without an asset database the render texture is still returned; it is just not entered as a
    // plain texture.
    if (t && e.assets) {
        // The key replaces a name given in the record, and does so before the texture is added.
        t->name = e.name;
        // The explicit template argument enters the object under its base type. Both entries share
        // one object, so what is rendered into it shows wherever the texture is used.
        e.assets->Add<Texture>(t);
    }
    return t;
}

}  // namespace

// The strings are the contract with saved data: a C++ member can be renamed freely, but changing
// its string here breaks scenes that use it.
void RegisterMediaTypes(TypeRegistry& reg) {
    reg.RegisterAssetKind<AudioClip>("audio", &LoadAudio);
    reg.RegisterAssetKind<AnimatorController>("animator", &LoadAnimator);
    reg.RegisterAssetKind<Material>("material", &LoadMaterial);
    reg.RegisterAssetKind<RenderTexture>("renderTexture", &LoadRenderTexture);

    // An enumerator added to Ease has no name in data until it is listed here as well.
    reg.Enum<Ease>("Ease", {{"Linear", Ease::Linear},
                            {"InQuad", Ease::InQuad},
                            {"OutQuad", Ease::OutQuad},
                            {"InOutQuad", Ease::InOutQuad},
                            {"InCubic", Ease::InCubic},
                            {"OutCubic", Ease::OutCubic},
                            {"InOutCubic", Ease::InOutCubic},
                            {"InSine", Ease::InSine},
                            {"OutSine", Ease::OutSine},
                            {"InOutSine", Ease::InOutSine}});
    reg.Enum<RotateMode>("RotateMode",
                         {{"Shortest", RotateMode::Shortest}, {"EulerAdd", RotateMode::EulerAdd}});
    reg.Enum<LoopType>("LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});

    // Field binds a data member, while ReadOnly binds a getter. Playback state can thus be read by
    // name but is changed through the methods below.
    reg.Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .ReadOnly("playing", &AudioSource::IsPlaying)
        .ReadOnly("paused", &AudioSource::IsPaused)
        .ReadOnly("time", &AudioSource::PlaybackTime)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);

    // The state is only reported here; data and tools change it through Play or by setting
    // parameters.
    reg.Component<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .ReadOnly("state", &Animator::CurrentStateName)
        .Method("SetFloat", &Animator::SetFloat)
        .Method("SetBool", &Animator::SetBool)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Play", &Animator::Play);

    reg.Component<SplinePath>("SplinePath")
        .Field("points", &SplinePath::points)
        .Field("closed", &SplinePath::closed)
        .Field("samplesPerSegment", &SplinePath::samplesPerSegment);

    // `distance` is a plain field and can be written, whereas the pause state is read through
    // IsPaused and changed with Pause and Resume.
    reg.Component<SplineMover>("SplineMover")
        .Field("path", &SplineMover::path)
        .Field("speed", &SplineMover::speed)
        .Field("loop", &SplineMover::loop)
        .Field("faceAlongPath", &SplineMover::faceAlongPath)
        .Field("distance", &SplineMover::distance)
        .ReadOnly("paused", &SplineMover::IsPaused)
        .Method("Pause", &SplineMover::Pause)
        .Method("Resume", &SplineMover::Resume);

    reg.Component<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("targetTexture", &Camera::targetTexture);
}
