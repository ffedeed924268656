/*
 * Binds strings to C++ members so that objects can be filled and called by text. A chain opens
 * with the type's registered name, as a Record for data such as a city or a route or as a
 * Component for what sits on a scene object, and then adds fields and methods. The strings are the
 * contract: a member can be renamed in C++ alone, but a changed string cuts off scene values and
 * delayed calls that still use the old one. The route data nests, with GameController holding
 * cities, a City holding routes, and PlayerController picking one by stored numbers.
 */
#include "gameplay/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "gameplay/BusStop.h"
#include "gameplay/City.h"
#include "gameplay/CityPaths.h"
#include "gameplay/ComfortMeter.h"
#include "gameplay/DriverHud.h"
#include "gameplay/GameController.h"
#include "gameplay/PassengerComfort.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/RoutesSelection.h"
#include "gameplay/Timer.h"

// Must run before anything looks these types up by name. Odd spellings such as "Pessenger" or
// "Spwan" are part of the names, so correcting one here also means correcting its users.
void RegisterGameplayTypes(TypeRegistry& reg) {
    // The unary plus turns the captureless lambda into a plain function pointer. A cash of 0
    // passes the check and -1 fails it; the text beside it words the accepted range.
    // PlayerController compares pessengerDropPoint with the zone the bus reached by object
    // identity, so it must refer to the very zone object, not to a parent or child of it.
    reg.Record<CityPaths>("CityPaths")
        .Field("endCityName", &CityPaths::endCityName)
        .Field("pathSprite", &CityPaths::pathSprite)
        .Field("gameTime", &CityPaths::gameTime)
        .Field("gameShowTime", &CityPaths::gameShowTime)
        .Field("pathDistane", &CityPaths::pathDistane)
        // Money never goes below 0: a scene with a negative route cash is refused.
        .Field(
            "cash", &CityPaths::cash, +[](const int32_t& cash) { return cash >= 0; }, "0 or more")
        .Field("pessengerDropPoint", &CityPaths::pessengerDropPoint)
        .Field("distanceWaypoints", &CityPaths::distanceWaypoints);

    // The order of cityPath carries meaning, because the store keeps 1-based numbers: CurrentLevel
    // 1 and SelectedPath 2 select cities[0].cityPath[1]. Reordering the entries makes the same
    // stored numbers pick another route.
    reg.Record<City>("City")
        .Field("startingCityName", &City::startingCityName)
        .Field("cityPath", &City::cityPath)
        .Field("pathPointsObject", &City::pathPointsObject);

    reg.Record<RoutesSelection>("RoutesSelection")
        .Field("currentStation", &RoutesSelection::currentStation)
        .Field("nextStation", &RoutesSelection::nextStation)
        .Field("distance", &RoutesSelection::distance)
        .Field("time", &RoutesSelection::time);

    // PlayerController finds this component by type and reads the destination through cities. In a
    // scene without one, an active zone that the bus has stood in counts as the destination.
    reg.Component<GameController>("GameController")
        .Field("driver", &GameController::driver)
        .Field("_Pessengers", &GameController::_Pessengers)
        .Field("bus", &GameController::bus)
        .Field("pessengerPickPoints", &GameController::pessengerPickPoints)
        .Field("busStartSpwan", &GameController::busStartSpwan)
        .Field("driverSpwan", &GameController::driverSpwan)
        .Field("pessengersSpwan", &GameController::pessengersSpwan)
        .Field("cities", &GameController::cities)
        .Field("IsStart", &GameController::IsStart)
        .Field("points", &GameController::points)
        .Method("_GameController", &GameController::_GameController);

    // Only fields are listed, so the type offers no operation by name.
    reg.Component<DriverHud>("DriverHud")
        .Field("gameController", &DriverHud::gameController)
        .Field("timer", &DriverHud::timer)
        .Field("speedText", &DriverHud::speedText)
        .Field("distanceText", &DriverHud::distanceText)
        .Field("distanceCaption", &DriverHud::distanceCaption)
        .Field("countdownTexts", &DriverHud::countdownTexts)
        .Field("destinationMarker", &DriverHud::destinationMarker)
        .Field("markerText", &DriverHud::markerText)
        .Field("markerArea", &DriverHud::markerArea)
        .Field("stopCue", &DriverHud::stopCue)
        .Field("countdownColor", &DriverHud::countdownColor)
        .Field("warningColor", &DriverHud::warningColor)
        .Field("warningSeconds", &DriverHud::warningSeconds)
        .Field("safeMargin", &DriverHud::safeMargin);

    // The inputs are gameTime, in seconds, and isTimeStart. The rest of the numbers are running
    // state: Start overwrites t, and LateUpdate recomputes elapsed and RemainingTime on each frame
    // while the countdown runs. With gameTime 100 and 4.5 seconds elapsed, 95.5 remain and the
    // labels show 01 and 35. The object in gameManager must carry a component that implements
    // ResultScreens, or a time out only stops the countdown.
    reg.Component<Timer>("Timer")
        .Field("mins", &Timer::mins)
        .Field("secs", &Timer::secs)
        .Field("gameManager", &Timer::gameManager)
        .Field("gameTime", &Timer::gameTime)
        .Field("RemainingTime", &Timer::RemainingTime)
        .Field("isTimeStart", &Timer::isTimeStart)
        .Field("elapsed", &Timer::elapsed)
        .Field("t", &Timer::t);

    // The field dropPessenger and the method DropPessenger differ only in the case of one letter,
    // so keep both spellings exact. ActivePlayers and DropPessenger take passenger, waypoint or
    // seat lists as arguments, which PlayerController passes in direct calls. It also sets
    // isPlayer and isInvokeSit before ActivePlayers, and clears isInvokeSit before DropPessenger.
    reg.Component<BusStop>("BusStop")
        .Field("gameController", &BusStop::gameController)
        .Field("pessengerParent", &BusStop::pessengerParent)
        .Field("PessengerArr", &BusStop::PessengerArr)
        .Field("NoofPassengers", &BusStop::NoofPassengers)
        .Field("player", &BusStop::player)
        .Field("isPlayer", &BusStop::isPlayer)
        .Field("isInvokeSit", &BusStop::isInvokeSit)
        .Field("isPick", &BusStop::isPick)
        .Field("Side", &BusStop::Side)
        .Field("psg", &BusStop::psg)
        .Field("tempList", &BusStop::tempList)
        .Field("seatsList", &BusStop::seatsList)
        .Field("stopSide", &BusStop::stopSide)
        .Field("isPessengerGenrate", &BusStop::isPessengerGenrate)
        .Field("isMoving", &BusStop::isMoving)
        .Field("loopClose", &BusStop::loopClose)
        .Field("dropPessenger", &BusStop::dropPessenger)
        .Field("isPessengersDroped", &BusStop::isPessengersDroped)
        .Field("count", &BusStop::count)
        .Method("ActivePlayers", &BusStop::ActivePlayers)
        .Method("DropPessenger", &BusStop::DropPessenger)
        .Method("SitPessenger", &BusStop::SitPessenger)
        .Method("PessengerDroped", &BusStop::PessengerDroped)
        .Method("RestartLevel", &BusStop::RestartLevel)
        .Method("NextLevel", &BusStop::NextLevel);

    reg.Component<PassengerController>("PassengerController")
        .Field("anim", &PassengerController::anim)
        .Field("speed", &PassengerController::speed)
        .Field("inSideBus", &PassengerController::inSideBus)
        .Field("outsideBus", &PassengerController::outsideBus)
        .Field("currentWaypoint", &PassengerController::currentWaypoint)
        .Field("wayPoints", &PassengerController::wayPoints)
        .Field("dropPoints", &PassengerController::dropPoints)
        .Field("deley", &PassengerController::deley)
        .Field("initRotation", &PassengerController::initRotation)
        .Method("MovementTowardbus", &PassengerController::MovementTowardbus)
        .Method("MovementOutwardFromBus", &PassengerController::MovementOutwardFromBus)
        .Method("IdleAnimation", &PassengerController::IdleAnimation);

    // The cut-scene timetables schedule showControl, BusDoorOpenClose, the fades, PessengerSit and
    // LevelCompleted by these strings, so a renamed method must keep its string or change it in
    // the DelayedCall too. Two references differ by one letter: gamePlayCanvas is shown and hidden
    // around cut scenes, while gamePlayCanvus carries the result screens. OnEnable resets
    // pessengerComfort to 100 and pickDropCount to 0, so values set before the bus is enabled are
    // lost. Setting go or goAgain makes the next Update schedule a timetable.
    reg.Component<PlayerController>("PlayerController")
        .Field("wayPointsList", &PlayerController::wayPointsList)
        .Field("SeatPositsion", &PlayerController::SeatPositsion)
        .Field("animFadeCam", &PlayerController::animFadeCam)
        .Field("gamePlayCanvas", &PlayerController::gamePlayCanvas)
        .Field("drivingCam", &PlayerController::drivingCam)
        .Field("fadeCam", &PlayerController::fadeCam)
        .Field("gamePlayCanvus", &PlayerController::gamePlayCanvus)
        .Field("iSCutScene", &PlayerController::iSCutScene)
        .Field("isPessengerDrooped", &PlayerController::isPessengerDrooped)
        .Field("sitPessenger", &PlayerController::sitPessenger)
        .Field("allPessengerList", &PlayerController::allPessengerList)
        .Field("pessengerComfort", &PlayerController::pessengerComfort)
        .Field("go", &PlayerController::go)
        .Field("goAgain", &PlayerController::goAgain)
        .Field("pickDropCount", &PlayerController::pickDropCount)
        .Method("CutScene", &PlayerController::CutScene)
        .Method("showControl", &PlayerController::showControl)
        .Method("BusDoorOpenClose", &PlayerController::BusDoorOpenClose)
        .Method("FadeCameraOn", &PlayerController::FadeCameraOn)
        .Method("FadeCameraOff", &PlayerController::FadeCameraOff)
        .Method("PessengerSit", &PlayerController::PessengerSit)
        .Method("LevelCompleted", &PlayerController::LevelCompleted)
        .Method("StartEngine", &PlayerController::StartEngine);

    // The comfort value itself is not here but in PlayerController's pessengerComfort.
    reg.Component<PassengerComfort>("PassengerComfort").Field("roads", &PassengerComfort::roads);

    reg.Component<ComfortMeter>("ComfortMeter")
        .Field("face", &ComfortMeter::face)
        .Field("value", &ComfortMeter::value)
        .Field("fill", &ComfortMeter::fill)
        .Field("fillImage", &ComfortMeter::fillImage)
        .Field("notice", &ComfortMeter::notice)
        .Field("noticeBox", &ComfortMeter::noticeBox);
}
