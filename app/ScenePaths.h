// The scene paths the autoplay bot presses and reads, spelled once: the tests
// that press the same screens use these too, so a renamed panel breaks the
// bot and its tests together. Paths are the protocol's "/Root/Child" form.
#pragma once

namespace ScenePaths {

// --- GamePlay: the screens over the drive ------------------------------------
inline constexpr const char* GameUI = "/UI/GameUI";
inline constexpr const char* RouteList = "/UI/GameUI/RouteSelectionPanel";  // rows Route0..Route3
inline constexpr const char* LevelComplete = "/UI/GameUI/LevelCompletePanel";
inline constexpr const char* LevelCompleteNext = "/UI/GameUI/LevelCompletePanel/NextButton";
inline constexpr const char* LevelFailed = "/UI/GameUI/LevelFailedPanel";

// --- GamePlay: the driving controls ------------------------------------------
inline constexpr const char* GamePlayCanvas = "/UI/GamePlayCanvas";
inline constexpr const char* DrivingControls = "/UI/GamePlayCanvas/DrivingControls";
inline constexpr const char* LayoutChoice = "/UI/GamePlayCanvas/DrivingControls/LayoutChoice";
inline constexpr const char* Accelerator = "/UI/GamePlayCanvas/DrivingControls/Controls/Pedals/Accelerator";
inline constexpr const char* Brake = "/UI/GamePlayCanvas/DrivingControls/Controls/Pedals/Brake";
inline constexpr const char* SteerLeft = "/UI/GamePlayCanvas/DrivingControls/Controls/Arrows/SteerLeft";
inline constexpr const char* SteerRight = "/UI/GamePlayCanvas/DrivingControls/Controls/Arrows/SteerRight";
inline constexpr const char* SteeringWheel =
    "/UI/GamePlayCanvas/DrivingControls/Controls/Wheel/SteeringWheel";
inline constexpr const char* GearSlider = "/UI/GamePlayCanvas/CabinControls/GearControl/GearSlider";

// --- MainMenu: the way into play ---------------------------------------------
inline constexpr const char* PlayButton = "/MenuCanvas/MenuPanel/PlayButton";
inline constexpr const char* NamePanel = "/MenuCanvas/UserNamePanel";
inline constexpr const char* NameField = "/MenuCanvas/UserNamePanel/NameField";
inline constexpr const char* NameOkButton = "/MenuCanvas/UserNamePanel/OkButton";
inline constexpr const char* StorePanel = "/MenuCanvas/StorePanel";
inline constexpr const char* BuyButton = "/MenuCanvas/StorePanel/BuyButton";
inline constexpr const char* CityPanel = "/MenuCanvas/LevelSelectionPanel";  // City1..City4
inline constexpr const char* CityNextButton = "/MenuCanvas/LevelSelectionPanel/NextButton";

}  // namespace ScenePaths
