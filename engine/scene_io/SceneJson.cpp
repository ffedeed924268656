/*
 * Parses JSON text into a JsonValue tree while enforcing the caps and rules of the scene files.
 * Parse hands a Builder to nlohmann's SAX parser, which calls it once per event; an event that
 * returns false stops the parse at once. Values enter the tree through Put, containers also
 * through Open, which pushes a frame that Close pops. The frame stack serves both to find where
 * the next value goes and to spell the JSON pointer in messages. The first error is the one kept.
 */
#include "engine/scene_io/SceneJson.h"

#include "engine/reflect/Codec.h"

#include <cmath>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Members = std::vector<std::pair<const std::string, JsonValue>>;

// Builds the value as nlohmann's DOM parser would, with the checks above.
class Builder {
  public:
    using number_integer_t = JsonValue::number_integer_t;
    using number_unsigned_t = JsonValue::number_unsigned_t;
    using number_float_t = JsonValue::number_float_t;
    using string_t = JsonValue::string_t;
    using binary_t = JsonValue::binary_t;

    Builder(const SceneLimits& limits, JsonValue& root) : limits_(limits), root_(root) {}

    bool null() { return Put(JsonValue(nullptr)) != nullptr; }
    bool boolean(bool v) { return Put(JsonValue(v)) != nullptr; }
    bool number_integer(number_integer_t v) { return Put(JsonValue(v)) != nullptr; }
    bool number_unsigned(number_unsigned_t v) { return Put(JsonValue(v)) != nullptr; }
    // `text` is the number as written in the file, so the message can quote it when the double has
    // overflowed.
    bool number_float(number_float_t v, const string_t& text) {
        if (!std::isfinite(v)) return Fail(Here(), "the number " + text + " is too large");
        return Put(JsonValue(v)) != nullptr;
    }
    bool string(string_t& v) { return Put(JsonValue(std::move(v))) != nullptr; }
    bool binary(binary_t&) { return Fail(Here(), "binary values are not JSON"); }

    bool start_object(std::size_t) { return Open(JsonValue::object()); }
    bool start_array(std::size_t) { return Open(JsonValue::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    // Small objects are searched directly; a set takes over once 16 members exist. The key of the
    // 17th member therefore finds size 16, fills the set with the 16 names and adds its own, and
    // later keys cost one lookup each, which keeps huge objects from taking quadratic time.
    bool key(string_t& k) {
        Frame& f = stack_.back();
        bool repeated = false;
        if (f.keys) {
            repeated = !f.keys->insert(k).second;
        } else {
            const Members& members = f.value->get_ref<const JsonValue::object_t&>();
            for (const auto& member : members)
                if (member.first == k) repeated = true;
            if (!repeated && f.value->size() >= 16) {
                f.keys = std::make_unique<std::unordered_set<std::string>>();
                for (const auto& member : members) f.keys->insert(member.first);
                f.keys->insert(k);
            }
        }
        if (repeated)
            return Fail(Parent() + "/" + reflect_detail::EscapePointerToken(k),
                        "the member '" + k + "' appears twice");
        f.key = std::move(k);
        return true;
    }

    // Syntax errors arrive here from the parser itself, while the Builder's own refusals go
    // through Fail.
    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& ex) {
        if (!error_.empty()) return false;
        if (ex.id == 406) {  // a number too large for a double
            error_ = Here() + ": the number " + lastToken + " is too large";
            return false;
        }
        std::string what = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." loses its tag.
        if (!what.empty() && what[0] == '[') {
            const size_t close = what.find("] ");
            if (close != std::string::npos) what = what.substr(close + 2);
        }
        error_ = what;
        return false;
    }

    const std::string& Error() const { return error_; }

  private:
    // `value` points into the tree being built. It stays valid because a parent gets no new
    // element while one of its children is open, so the storage holding the child does not move.
    struct Frame {
        JsonValue* value;
        std::string token;  // this value's name or index in its parent
        std::string key;    // objects: the member being read
        std::unique_ptr<std::unordered_set<std::string>> keys;
    };

    // The pointer of the innermost open array or object.
    std::string Parent() const {
        std::string path;
        // Starts at 1 because the outermost container is the document itself and has an empty
        // pointer.
        for (size_t i = 1; i < stack_.size(); ++i)
            path += "/" + reflect_detail::EscapePointerToken(stack_[i].token);
        return path;
    }

    // The pointer of the value being read now.
    std::string Here() const {
        std::string path = Parent();
        if (!stack_.empty()) {
            const Frame& top = stack_.back();
            // The value being read is not in the array yet, so the array's size is its index: with
            // three elements stored, the next one is "/3".
            path += "/" + reflect_detail::EscapePointerToken(
                              top.value->is_array() ? std::to_string(top.value->size()) : top.key);
        }
        return path;
    }

    bool Fail(const std::string& path, const std::string& message) {
        if (error_.empty()) error_ = (path.empty() ? std::string() : path + ": ") + message;
        return false;
    }

    // Counts containers as well as plain values; member names are not counted. Returns where the
    // value now lives, or null once the cap is passed.
    JsonValue* Put(JsonValue&& v) {
        if (++values_ > limits_.maxJsonValues) {
            Fail(Here(), "the file holds more than " + std::to_string(limits_.maxJsonValues) + " values");
            return nullptr;
        }
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = stack_.back();
        if (f.value->is_array()) {
            f.value->push_back(std::move(v));
            return &f.value->back();
        }
        // The member name was checked for repeats already: append without a second search.
        Members& members = f.value->get_ref<JsonValue::object_t&>();
        // JsonValue's object is a vector of pairs underneath, whose own insertion would search all
        // the names again.
        members.emplace_back(std::move(f.key), std::move(v));
        return &members.back().second;
    }

    bool Open(JsonValue&& container) {
        // With a cap of 128, the 128th nested container still opens and the 129th is refused.
        if (static_cast<int>(stack_.size()) >= limits_.maxJsonDepth)
            return Fail(Here(),
                        "values are nested more than " + std::to_string(limits_.maxJsonDepth) + " deep");
        // Taken before Put, which moves the key out of the frame and makes the array one longer.
        std::string token;
        if (!stack_.empty()) {
            const Frame& top = stack_.back();
            token = top.value->is_array() ? std::to_string(top.value->size()) : top.key;
        }
        JsonValue* v = Put(std::move(container));
        if (!v) return false;
        stack_.push_back(Frame{v, std::move(token), {}, nullptr});
        return true;
    }

    bool Close() {
        stack_.pop_back();
        return true;
    }

    const SceneLimits& limits_;
    JsonValue& root_;
    std::vector<Frame> stack_;
    size_t values_ = 0;
    std::string error_;
};

}  // namespace

bool SceneJson::Parse(std::string_view text, std::string_view fileName, size_t maxBytes,
                      const SceneLimits& limits, JsonValue& out, std::string& error) {
    const std::string file(fileName);
    if (text.size() > maxBytes) {
        error = file + ": the file is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                std::to_string(maxBytes);
        return false;
    }
    // Built aside, so `out` keeps its old value when the parse fails.
    JsonValue root;
    Builder builder(limits, root);
    bool ok = false;
    try {
        // The last two arguments ask for strict reading: text after the document is an error, and
        // so are comments.
        ok = JsonValue::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                  true, false);
    } catch (const std::exception& ex) {
        error = file + ": " + ex.what();
        return false;
    }
    if (!ok) {
        error = file + ": " +
                (builder.Error().empty() ? std::string("the text is not valid JSON") : builder.Error());
        return false;
    }
    out = std::move(root);
    return true;
}
