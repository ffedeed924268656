// ResultScreens: what route play asks of the gameplay scene's screen manager.
//
// The bus controller and the route countdown reach the screen manager through
// an object reference set in the scene; the manager is the component on that
// object that implements this interface.
#pragma once

class SceneObject;

class ResultScreens {
  public:
    virtual ~ResultScreens() = default;

    // The route list while the bus stands at the departure stop with no route chosen.
    virtual void ShowRouteSelection() = 0;
    // The level-failed screen (time out, or passenger comfort used up).
    virtual void showLevelFailed() = 0;
    // The level-complete screen with the revenue statement.
    virtual void showlevelComplete() = 0;

  protected:
    ResultScreens() = default;
    ResultScreens(const ResultScreens&) = default;
    ResultScreens& operator=(const ResultScreens&) = default;
};

// The first live component on `object` that implements ResultScreens, or
// nullptr (also for a null object).
ResultScreens* FindResultScreens(const SceneObject* object);
