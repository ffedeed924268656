// LevelTimetables: ends what a finished level still has scheduled, so that
// nothing of it reaches into the next one. The bus's cut-scene timetables and
// its pending level complete, the stops' seating and hiding calls and the
// driver's walk-in are cancelled on every bus, stop and driver of the scene,
// hidden ones included. The result flows run it before Next, Restart and Home.
#pragma once

class Scene;
class SceneObject;

class LevelTimetables {
  public:
    static void EndAll(Scene& scene);
    // Hands the bus back in forward: the next level never starts in reverse.
    static void DriveForward(SceneObject& bus);
};
