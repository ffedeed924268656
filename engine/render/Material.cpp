/*
 * Builds materials, either from plain values or from a JSON object. The JSON route settles the
 * name first, because the later messages quote it, then walks the members once and reads each into
 * a fresh Material. The first bad member ends the walk with a null result and `error` set, so a
 * caller never receives a half-read material.
 */
#include "engine/render/Material.h"

#include "engine/reflect/Codec.h"

std::shared_ptr<Material> Material::Make(std::string name, Color color, std::shared_ptr<Texture> texture) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->mainTexture = std::move(texture);
    return m;
}

std::shared_ptr<Material> Material::FromJson(const JsonValue& json, std::string& error,
                                             AssetDatabase* assets) {
    if (!json.is_object()) {
        error = "a material must be a JSON object";
        return nullptr;
    }
    if (!json.contains("name") || !json["name"].is_string() || json["name"].get<std::string>().empty()) {
        error = "a material needs a non-empty \"name\"";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    // Members that the JSON leaves out keep the defaults of the struct: white, "Standard", scale
    // 1, 1 and offset 0, 0.
    m->name = json["name"].get<std::string>();
    const std::string at = "the material '" + m->name + "'";
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& k = it.key();
        std::string inner;
        bool ok = true;
        // "name" has been read already; "type" is accepted but has no effect here.
        if (k == "name" || k == "type") {
            continue;
        } else if (k == "color") {
            ok = Codec<Color>::Read(m->color, it.value(), nullptr, inner);
        } else if (k == "shader") {
            ok = Codec<std::string>::Read(m->shader, it.value(), nullptr, inner);
        } else if (k == "textureScale") {
            ok = Codec<Vec2>::Read(m->mainTextureScale, it.value(), nullptr, inner);
        } else if (k == "textureOffset") {
            ok = Codec<Vec2>::Read(m->mainTextureOffset, it.value(), nullptr, inner);
        } else if (k == "mainTexture") {
            // An explicit null means the same as leaving the member out: the colour alone.
            if (it.value().is_null()) continue;
            if (!it.value().is_string()) {
                ok = false;
                inner = "expected a texture name";
            } else if (!assets) {
                ok = false;
                inner = "textures cannot be looked up here";
            } else {
                // Only finds textures that are already in the database, so those have to be loaded
                // before the material.
                m->mainTexture = assets->Find<Texture>(it.value().get<std::string>());
                if (!m->mainTexture) {
                    ok = false;
                    inner = "there is no texture named '" + it.value().get<std::string>() + "'";
                }
            }
        } else {
            error = at + ": '" + k + "' is not a member of a material";
            return nullptr;
        }
        if (!ok) {
            // A bad colour in "Road" gives "the material 'Road'/color: " and then the reason.
            error = at + "/" + k + ": " + inner;
            return nullptr;
        }
    }
    return m;
}
