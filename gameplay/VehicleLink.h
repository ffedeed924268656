// VehicleLink: the game's side of the vehicle package. The game never moves
// the bus itself: it switches the package's control off and on around cut
// scenes, shows the driving camera, toggles the engine, holds on-screen
// driving buttons and reads the package's state.
#pragma once

class SceneObject;
class VehicleController;
class VehicleInputButton;

class VehicleLink {
  public:
    // The package's vehicle component on a bus object (the object tagged
    // "Player", which carries PlayerController); nullptr when it has none.
    static VehicleController* Find(SceneObject& bus);

    // Driving input and forces on or off. Switched back on, driving resumes
    // from where the bus stands.
    static void SetDrivingEnabled(SceneObject& bus, bool enabled);
    // The driver has got out and walks about: the bus stands empty.
    static bool DriverAway(SceneObject& bus);
    // Shows the driving-camera object, then enables its VehicleCamera.
    static void ShowCamera(SceneObject* cameraObject);
    // A running engine stops at once; a stopped one runs its start sequence.
    static void ToggleEngine(SceneObject& bus);

    // The package's process-wide flags, copied on each of its updates.
    static bool EngineRunning();
    static bool Reversing();
    // 1 forward, -1 reverse (1 for an object without a vehicle).
    static int Direction(SceneObject& bus);
    // Treats an on-screen driving button as held or released.
    static void SetHeld(VehicleInputButton& button, bool held);
};
