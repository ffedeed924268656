// DriverHud: what the driver reads while driving, on the driving screen.
//
// - The speed of the driven bus in km/h.
// - The distance still to drive: along the chosen route's waypoints to the
//   destination stop while the countdown runs; before a route is chosen, the
//   straight distance to the city's departure stop.
// - A marker at the edge of the driving view (`markerArea`, else the safe
//   area of the screen), in the direction of that stop whenever the stop is
//   not on screen (behind the camera or outside its view).
// - "Stop here" while the bus is in a stop zone that has not reacted yet and
//   still rolls (not standing, see PlayerController).
// - The countdown's labels in the normal colour, and in the warning colour
//   during its last `warningSeconds`.
//
// Labels are written only when what they show changes, so a steady frame
// allocates nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class GameController;
class InputSystem;
class PlayerController;
class Timer;
class VehicleController;

class DriverHud : public Component {
  public:
    Ref<GameController> gameController;     // the level set-up (buses, cities, waypoints)
    Ref<Timer> timer;                       // the route countdown
    Ref<Text> speedText;                    // the speed's number
    Ref<Text> distanceText;                 // the distance still to drive ("850 m", "1.2 km")
    Ref<Text> distanceCaption;              // what the distance leads to
    std::vector<Ref<Text>> countdownTexts;  // the countdown's labels (minutes, colon, seconds)
    Ref<SceneObject> destinationMarker;     // a UI element placed at the screen edge toward the stop
    Ref<Text> markerText;                   // the marker's label: "< STOP", "STOP >" or "STOP"
    Ref<SceneObject> markerArea;            // a UI rectangle the marker keeps inside (clear of the controls)
    Ref<SceneObject> stopCue;               // "Stop here"
    Color countdownColor = Color::White();
    Color warningColor{1.0f, 0.27f, 0.23f, 1.0f};
    float warningSeconds = 10.0f;
    float safeMargin = 0.02f;  // of each side of the screen, kept clear by the marker

    void LateUpdate() override;

    // The length of the way from `from` through `points` (in order) to their
    // last point, measured from the point of that polyline nearest to `from`.
    static float DistanceAlong(Vec3 from, const Vec3* points, size_t count);
    // "850 m" below a kilometre (whole ten metres), "1.2 km" above.
    static void FormatDistance(float metres, std::string& out);
    // Where the marker's middle goes on a screen of `screen` pixels for a
    // point at `viewport` (a camera's viewport point; z < 0 behind the
    // camera): where the way from the middle of the screen toward the point
    // meets the edge of `bounds` (screen pixels); false when the point is on
    // screen.
    static bool EdgePoint(Vec3 viewport, Vec2 screen, const Rect& bounds, Vec2& out);

  private:
    SceneObject* SelectedBus() const;
    SceneObject* TargetStop(bool& destination) const;
    float RouteDistance(const SceneObject& bus, const SceneObject& stop, bool destination);
    void Show(Ref<Text>& label, std::string& shown, const std::string& value);
    // The driven bus's parts, looked up again only when the bus changes.
    void FindParts(SceneObject& bus);

    std::string text_;
    std::string shownSpeed_, shownDistance_, shownCaption_, shownMarker_;
    std::vector<Vec3> route_;
    int warning_ = -1;  // the colour the countdown has: -1 not set yet, 0 normal, 1 warning
    // What the labels were last written from: the same reading is not formatted again.
    int kmh_ = -1;
    uint32_t metresBits_ = 0;
    int distanceShown_ = -1;  // -1 not yet, 0 none, 1 the departure stop, 2 the destination
    Ref<SceneObject> partsOf_;
    Ref<VehicleController> vehicle_;
    Ref<PlayerController> player_;
    InputSystem* input_ = nullptr;
};
