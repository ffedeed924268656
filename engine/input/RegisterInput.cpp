/*
 * Gives the type registry the name and value of each key, starting at 1 so that Key::None gets no
 * entry.
 */
#include "engine/input/RegisterInput.h"

#include "engine/input/Key.h"
#include "engine/reflect/TypeRegistry.h"

#include <string>
#include <utility>
#include <vector>

void RegisterInputTypes(TypeRegistry& reg) {
    std::vector<std::pair<std::string, Key>> keys;
    for (size_t i = 1; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        keys.emplace_back(std::string(KeyName(k)), k);
    }
    reg.Enum<Key>("Key", std::move(keys));
}
