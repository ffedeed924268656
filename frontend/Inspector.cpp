/*
 * Runs a private ImGui context on the game's window and rebuilds the whole panel every frame it is
 * visible. Init must succeed before events and drawing are passed in. HandleEvent feeds SDL events
 * to ImGui and reports whether the game should be denied them; Draw collects new log lines, lays
 * out the tabs and hands the result to the GL renderer. Edits go straight to the live scene
 * through the type registry, or to the settings store, and the next frame reads the values back.
 * Failed edits leave their reason in message_.
 */
#include "frontend/Inspector.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/SettingsStore.h"
#include "frontend/FrameStats.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

namespace {
constexpr size_t kLogLines = 400;
}

Inspector::Inspector(Engine& engine, SDL_Window* window, void* glContext)
    : engine_(&engine), window_(window), glContext_(glContext), resolver_(engine) {}

Inspector::~Inspector() {
    // Without a context Init never ran, so there is nothing to take down.
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    // The renderer's destructor touches the font atlas of the current context, so it has to go
    // while this context is current and still exists. Only then are the SDL backend and the
    // context itself removed.
    renderer_.reset();
    if (backendReady_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
}

bool Inspector::Init(std::string& error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the game
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, glContext_)) {
        error = "the inspector cannot use the window";
        return false;
    }
    // Tells the destructor that the SDL backend started and needs shutting down. After a failure
    // above, only the context is destroyed.
    backendReady_ = true;
    renderer_ = std::make_unique<ImGuiGlRenderer>();
    // The font upload in here needs the ImGui context made current above, and a current GL
    // context.
    return renderer_->Init(error);
}

bool Inspector::HandleEvent(const SDL_Event& event) {
    // While hidden, ImGui sees no events at all and everything goes on to the game.
    if (!visible_ || !context_) return false;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(&event);
    // ImGui works out these flags when a frame starts, so they reflect the panel as it was last
    // laid out.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEMOTION:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard || io.WantTextInput;
        // Other events have been shown to ImGui too, but are left for the game to handle as well.
        default:
            return false;
    }
}

void Inspector::Draw(const FrameStats& stats, size_t drawnItems) {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    // The log is followed even while hidden, so that opening shows the latest lines.
    if (const int64_t next = Log::NextIndex(); next != nextLog_) {
        for (const LogLine& line : Log::Since(nextLog_)) {
            const char* mark = line.level == LogLevel::Error     ? "E "
                               : line.level == LogLevel::Warning ? "W "
                                                                 : "  ";
            log_.push_back(mark + line.text);
            nextLog_ = line.index + 1;
            // Drops the oldest line once there are more than kLogLines, so log_ stays bounded.
            if (log_.size() > kLogLines) log_.pop_front();
        }
        // Moves past indexes for which no line came back. If nextLog_ was 10, next is 15 and
        // nothing is returned, it still becomes 15, and the same range is not asked for again
        // every frame.
        nextLog_ = std::max(nextLog_, next);
    }
    if (!visible_) return;
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 560), ImGuiCond_FirstUseEver);
    // ImGui wants End after Begin, and EndChild after BeginChild, whatever they returned. Tab
    // bars, tab items and tables are closed only when their Begin call returned true. Keep to this
    // when adding panes, or ImGui's window stack goes out of step.
    if (ImGui::Begin("Inspector (F1)")) {
        if (ImGui::BeginTabBar("tabs")) {
            if (ImGui::BeginTabItem("Scene")) {
                Scene* scene = engine_->ActiveScene();
                ImGui::Text("Scene '%s'", scene ? scene->Name().c_str() : "-");
                ImGui::SameLine();
                ImGui::Checkbox("trigger volumes", &showTriggers_);
                // The scene test comes after BeginChild, so the child is opened, and closed below,
                // even with no active scene.
                if (ImGui::BeginChild("tree", ImVec2(0, 220), true) && scene)
                    for (size_t i = 0; i < scene->Roots().size(); ++i) SceneTree(*scene->Roots()[i]);
                ImGui::EndChild();
                Components();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Store")) {
                Store();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Log")) {
                LogPane();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Frame")) {
                Timings(stats, drawnItems);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();
    // Ends the ImGui frame and builds the draw data that the next line fetches.
    ImGui::Render();
    renderer_->Render(ImGui::GetDrawData());
}

// Draws one node and then, if it is open, its children by recursion, so closed branches cost
// nothing below their top node.
void Inspector::SceneTree(SceneObject& object) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    // The grey covers this label only. It is popped before the children are drawn, and each of
    // them picks its own colour.
    if (!object.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    // The object's address is the node's id, so siblings with the same name open and close
    // separately.
    const bool open = ImGui::TreeNodeEx(static_cast<void*>(&object), flags, "%s", object.Name().c_str());
    if (!object.ActiveInHierarchy()) ImGui::PopStyleColor();
    // Refers to the last item drawn, so it has to come before the children add theirs.
    if (ImGui::IsItemClicked()) selected_ = &object;
    if (open) {
        for (size_t i = 0; i < object.Children().size(); ++i) SceneTree(*object.Children()[i]);
        ImGui::TreePop();
    }
}

void Inspector::Components() {
    SceneObject* object = selected_.Get();
    if (!object) {
        ImGui::TextDisabled("Pick an object in the tree.");
        return;
    }
    // This is the object's own switch. An object can be ticked here and still be grey in the tree
    // because a parent is inactive.
    bool active = object->ActiveSelf();
    if (ImGui::Checkbox("##active", &active)) object->SetActive(active);
    ImGui::SameLine();
    ImGui::Text("%s   tag \"%s\"", object->GetScene().PathOf(*object).c_str(), object->Tag().c_str());
    const Vec3 p = object->Position();
    ImGui::Text("position %.2f %.2f %.2f", p.x, p.y, p.z);
    // Shows why the last edit failed. The text stays until a field is set successfully.
    if (!message_.empty()) ImGui::TextColored(ImVec4(1, 0.6f, 0.3f, 1), "%s", message_.c_str());
    for (size_t i = 0; i < object->Components().size(); ++i) {
        Component& c = *object->Components()[i];
        // Separates the widgets of two components of the same type, whose labels would otherwise
        // give equal ids.
        ImGui::PushID(static_cast<void*>(&c));
        if (ImGui::CollapsingHeader(c.TypeName().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c.Enabled();
            if (ImGui::Checkbox("enabled", &enabled)) c.SetEnabled(enabled);
            ComponentFields(c);
        }
        ImGui::PopID();
    }
}

// Reads each field as JSON, picks a widget from the kind of JSON value and not from the declared
// type, and writes a changed value back through the registry. At most one write per field happens
// in a frame, at the end of the loop body.
void Inspector::ComponentFields(Component& c) {
    const TypeInfo* type = c.Type();
    if (!type) {
        ImGui::TextDisabled("(not registered: no fields to show)");
        return;
    }
    TypeRegistry& registry = TypeRegistry::Global();
    for (const FieldInfo* field : type->AllFields()) {
        JsonValue value;
        std::string error;
        // A field that cannot be read shows its error and the rest still appear. The `continue`
        // comes before PushID, so no id is left on the stack.
        if (!registry.GetField(c, field->name, &resolver_, value, &error)) {
            ImGui::TextDisabled("%s: %s", field->name.c_str(), error.c_str());
            continue;
        }
        ImGui::PushID(field->name.c_str());
        JsonValue changed;
        bool apply = false;
        if (field->readOnly) {
            ImGui::Text("%s = %s", field->name.c_str(), value.dump().c_str());
        } else if (value.is_boolean()) {
            bool b = value.get<bool>();
            // Widgets only fill `changed` and set `apply`. The write itself is shared by all kinds
            // further down.
            if (ImGui::Checkbox(field->name.c_str(), &b)) changed = b, apply = true;
        } else if (value.is_number_integer()) {
            // The integer case must come before is_number, which is true for integers as well.
            int v = static_cast<int>(value.get<int64_t>());
            if (ImGui::InputInt(field->name.c_str(), &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue))
                changed = v, apply = true;
        } else if (value.is_number()) {
            // Dragging applies on every frame the value moves, unlike the integer and text boxes,
            // which wait for Enter.
            float v = value.get<float>();
            if (ImGui::DragFloat(field->name.c_str(), &v, 0.05f)) changed = v, apply = true;
        } else if (value.is_array() && value.size() >= 2 && value.size() <= 4 &&
                   std::all_of(value.begin(), value.end(),
                               [](const JsonValue& e) { return e.is_number(); })) {
            // Two to four numbers share one row, so [1, 2, 3] gives n = 3 and DragFloat3. Arrays
            // of other lengths, or with anything but numbers in them, fall through to the JSON
            // text box.
            float v[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < value.size(); ++k) v[k] = value[k].get<float>();
            const int n = static_cast<int>(value.size());
            const bool edited = n == 2   ? ImGui::DragFloat2(field->name.c_str(), v, 0.05f)
                                : n == 3 ? ImGui::DragFloat3(field->name.c_str(), v, 0.05f)
                                         : ImGui::DragFloat4(field->name.c_str(), v, 0.01f);
            if (edited) {
                // The array is rebuilt with n entries, so the unused places of v are never written
                // back.
                changed = JsonValue::array();
                for (int k = 0; k < n; ++k) changed.push_back(v[k]);
                apply = true;
            }
        } else if (value.is_string()) {
            // `text` is rebuilt every frame, so unfinished typing is kept in edits_ under the
            // component's address and the field name. Enter applies and drops it, an active box
            // keeps it, and leaving the box drops it, after which the component's value shows
            // again.
            const std::string key = fmt::format("{}/{}", static_cast<const void*>(&c), field->name);
            auto it = edits_.find(key);
            std::string text = it != edits_.end() ? it->second : value.get<std::string>();
            if (ImGui::InputText(field->name.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                changed = text, apply = true;
                edits_.erase(key);
            } else if (ImGui::IsItemActive()) {
                edits_[key] = text;
            } else {
                edits_.erase(key);
            }
        } else {
            // Anything else (references, lists, records, events) is edited as JSON.
            const std::string key = fmt::format("{}/{}", static_cast<const void*>(&c), field->name);
            auto it = edits_.find(key);
            std::string text = it != edits_.end() ? it->second : value.dump();
            if (ImGui::InputText(field->name.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                // The typed text is dropped whether or not it parses. Entering [1, 2 without the
                // closing bracket sets the message, changes nothing, and the box goes back to the
                // real value.
                edits_.erase(key);
                if (std::optional<JsonValue> parsed = Json::Parse(text)) {
                    changed = std::move(*parsed);
                    apply = true;
                } else {
                    message_ = field->name + ": that is not JSON";
                }
            } else if (ImGui::IsItemActive()) {
                edits_[key] = text;
            } else {
                edits_.erase(key);
            }
        }
        if (apply) {
            // The registry can still refuse a value that is valid JSON. Its reason is then put
            // after the field name.
            if (registry.SetField(c, field->name, changed, &resolver_, &error))
                message_.clear();
            else
                message_ = field->name + ": " + error;
        }
        ImGui::PopID();
    }
}

// Lists every stored key with an editor that matches its type, then a row for setting a key by
// hand. Editing in the table keeps the type a key already has.
void Inspector::Store() {
    SettingsStore& store = engine_->Store();
    ImGui::TextDisabled("%s", store.Location().c_str());
    if (ImGui::BeginTable("keys", 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY,
                          ImVec2(0, 380))) {
        ImGui::TableSetupColumn("key");
        ImGui::TableSetupColumn("type", ImGuiTableColumnFlags_WidthFixed, 50);
        ImGui::TableSetupColumn("value");
        ImGui::TableHeadersRow();
        // A copy: editing a value below changes the store's map.
        const std::map<std::string, StoreValue> values = store.All();
        for (const auto& [key, value] : values) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableNextColumn();
            // Every value box is labelled "##v", so the key has to supply the unique part of the
            // id.
            ImGui::PushID(key.c_str());
            if (const int32_t* i = std::get_if<int32_t>(&value)) {
                ImGui::TextUnformatted("int");
                ImGui::TableNextColumn();
                int v = *i;
                ImGui::SetNextItemWidth(-1);
                // Enter is required, so half-typed numbers are not stored.
                if (ImGui::InputInt("##v", &v, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue))
                    store.SetInt(key, v);
            } else if (const float* f = std::get_if<float>(&value)) {
                ImGui::TextUnformatted("float");
                ImGui::TableNextColumn();
                float v = *f;
                ImGui::SetNextItemWidth(-1);
                // Zero steps leave out the plus and minus buttons.
                if (ImGui::InputFloat("##v", &v, 0, 0, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue))
                    store.SetFloat(key, v);
            } else if (const std::string* s = std::get_if<std::string>(&value)) {
                ImGui::TextUnformatted("string");
                ImGui::TableNextColumn();
                std::string v = *s;
                ImGui::SetNextItemWidth(-1);
                if (ImGui::InputText("##v", &v, ImGuiInputTextFlags_EnterReturnsTrue))
                    store.SetString(key, v);
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    ImGui::SetNextItemWidth(140);
    ImGui::InputText("key", &newKey_);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70);
    // The order of these names is what newType_ means in the Set code below: 0 is int, 1 is float
    // and anything else is string.
    ImGui::Combo("##type", &newType_, "int\0float\0string\0");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    ImGui::InputText("value", &newValue_);
    ImGui::SameLine();
    if (ImGui::Button("Set") && !newKey_.empty()) {
        // std::stoi and std::stof throw when the text has no number to read or the number is out
        // of range. The store call is then never reached, and the keys stay as they were.
        try {
            if (newType_ == 0)
                store.SetInt(newKey_, std::stoi(newValue_));
            else if (newType_ == 1)
                store.SetFloat(newKey_, std::stof(newValue_));
            else
                store.SetString(newKey_, newValue_);
        } catch (const std::exception&) {
            message_ = "the value is not a number";
        }
    }
}

void Inspector::LogPane() {
    if (ImGui::BeginChild("log", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar)) {
        for (const std::string& line : log_) ImGui::TextUnformatted(line.c_str());
        // Follows new lines only when the view is within 4 pixels of the end. With a maximum of
        // 900, a scroll of 897 follows and 800 stays where the reader left it. It runs after the
        // lines because it scrolls to the current cursor position.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
}

void Inspector::Timings(const FrameStats& stats, size_t drawnItems) {
    using P = FrameStats::Part;
    const double mean = stats.Mean(P::Total);
    // A mean of 20 ms gives 50 frames per second. With a mean of 0 it shows 0 and does not divide.
    ImGui::Text("%.1f frames per second (%.2f ms a frame)", mean > 0 ? 1000.0 / mean : 0.0, mean);
    ImGui::Text("update  p50 %.2f  p95 %.2f  p99 %.2f ms", stats.Percentile(P::Update, 50),
                stats.Percentile(P::Update, 95), stats.Percentile(P::Update, 99));
    ImGui::Text("render  p50 %.2f  p95 %.2f  p99 %.2f ms", stats.Percentile(P::Render, 50),
                stats.Percentile(P::Render, 95), stats.Percentile(P::Render, 99));
    ImGui::Text("%zu meshes drawn, game time %.2f s, time scale %g", drawnItems,
                engine_->GetTime().GameTime(), static_cast<double>(engine_->GetTime().TimeScale()));
    static float totals[600];
    // Takes the newest 600 frames, oldest first. With 1000 recorded, the indexes run from 400 to
    // 999; with fewer than 600, all of them are used. The array is refilled on each call, so it
    // carries no history itself.
    const size_t n = std::min<size_t>(stats.Count(), 600);
    for (size_t i = 0; i < n; ++i) totals[i] = static_cast<float>(stats.At(stats.Count() - n + i).TotalMs());
    // The scale is fixed at 0 to 50 ms, so the same height means the same time from one frame to
    // the next.
    ImGui::PlotLines("ms", totals, static_cast<int>(n), 0, nullptr, 0.0f, 50.0f, ImVec2(0, 120));
}
