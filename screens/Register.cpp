/*
 * Pairs the text names of the screen classes and their members with C++ types and member pointers,
 * and writes them into the TypeRegistry the caller passes in. One statement describes one type:
 * Component, Record or Enum opens it with the type's name, and chained Field, ReadOnly and Method
 * calls add the entries. The compiler checks the member pointers but not the strings, so a renamed
 * member stops the build here while its old string would go unnoticed. The function keeps no state
 * of its own; its whole result is in the registry.
 */
#include "screens/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "gameplay/GameController.h"
#include "screens/AudioController.h"
#include "screens/GameManager.h"
#include "screens/LevelSelection.h"
#include "screens/LevelSelectionDemo.h"
#include "screens/MenuManager.h"
#include "screens/SplashScreen.h"
#include "screens/StoreManager.h"
#include "screens/TargetFrameRate.h"
#include "screens/TextMarqueeAnimation.h"
#include "screens/UserName.h"
#include "screens/um_EnvirementManager.h"

// A new entry goes before the semicolon that ends its class's chain. MenuManager shows the cases
// to watch: "loadlevelMain" is also the text its LoadGamePlay hands to DelayedCall, so both
// strings have to change together, and "asyncLoader" is bound to PendingSceneName, which gives the
// scene name as text instead of the load handle. Awake, Start and Update appear in no chain.
// Private helpers such as FindStore are left out as well, since this free function cannot form
// pointers to them.
void RegisterScreensTypes(TypeRegistry& reg) {
    // "ALLOperation" is the one string in this chain that differs from its member: it is read
    // through PendingSceneName and cannot be set. The spelling of routeSelectionPanael is the
    // member's own and must stay the same in both places. LevelSelection closes that panel when a
    // route is picked; if the field is not set, it skips the step without a log line.
    reg.Component<GameManager>("GameManager")
        .Field("PausePanel", &GameManager::PausePanel)
        .Field("levelCompletePanel", &GameManager::levelCompletePanel)
        .Field("levelFailedPanel", &GameManager::levelFailedPanel)
        .Field("loadingPanel", &GameManager::loadingPanel)
        .Field("routeSelectionPanael", &GameManager::routeSelectionPanael)
        .Field("gameController", &GameManager::gameController)
        .Field("MainCanvus", &GameManager::MainCanvus)
        .Field("currentCity", &GameManager::currentCity)
        .Field("endCity", &GameManager::endCity)
        .Field("failedCurrentCity", &GameManager::failedCurrentCity)
        .Field("failedEndCity", &GameManager::failedEndCity)
        .Field("distanceTarvelled", &GameManager::distanceTarvelled)
        .Field("cash", &GameManager::cash)
        .Field("pessengerComfort", &GameManager::pessengerComfort)
        .Field("timeBouns", &GameManager::timeBouns)
        .Field("totalRevenue", &GameManager::totalRevenue)
        .Field("isPause", &GameManager::isPause)
        .Field("ZeroTime", &GameManager::ZeroTime)
        .ReadOnly("ALLOperation", &GameManager::PendingSceneName)
        .Field("jobMoney", &GameManager::jobMoney)
        .Field("pessengerComfortMoney", &GameManager::pessengerComfortMoney)
        .Field("timeBonusMoney", &GameManager::timeBonusMoney)
        .Field("totalRevenueMoney", &GameManager::totalRevenueMoney)
        .Field("Player", &GameManager::Player)
        .Field("comfortCauses", &GameManager::comfortCauses)
        .Field("failedReason", &GameManager::failedReason)
        .Method("showlevelComplete", &GameManager::showlevelComplete)
        .Method("showLevelFailed", &GameManager::showLevelFailed)
        .Method("ShowRouteSelection", &GameManager::ShowRouteSelection)
        .Method("OnClickPause", &GameManager::OnClickPause)
        .Method("showPause", &GameManager::showPause)
        .Method("OnClickResume", &GameManager::OnClickResume)
        .Method("OnClickNext", &GameManager::OnClickNext)
        .Method("OnClickRestart", &GameManager::OnClickRestart)
        .Method("OnClickHome", &GameManager::OnClickHome)
        .Method("LoadGamePlay", &GameManager::LoadGamePlay)
        .Method("showLoading", &GameManager::showLoading)
        .Method("SetActivePanel", &GameManager::SetActivePanel)
        .Method("loadlevelMain", &GameManager::loadlevelMain);

    // The first five fields are the wiring, and which of them are filled decides the role: without
    // citySelector the city highlight is not followed, and without routes FillAll returns at once.
    // The others are working values. Start overwrites t, and each filled row overwrites elapsed,
    // gameTime, RemainingTime, hours and minutes, so a value set there from outside does not last.
    // Changing t after Start does have an effect, since it shifts the time left in the next fill.
    // The private highlighted_ is not exposed.
    reg.Component<LevelSelection>("LevelSelection")
        .Field("citySelector", &LevelSelection::citySelector)
        .Field("routes", &LevelSelection::routes)
        .Field("titleImages", &LevelSelection::titleImages)
        .Field("StationName", &LevelSelection::StationName)
        .Field("gameController", &LevelSelection::gameController)
        .Field("elapsed", &LevelSelection::elapsed)
        .Field("t", &LevelSelection::t)
        .Field("gameTime", &LevelSelection::gameTime)
        .Field("RemainingTime", &LevelSelection::RemainingTime)
        .Field("hours", &LevelSelection::hours)
        .Field("minutes", &LevelSelection::minutes)
        .Method("onClickLevel", &LevelSelection::onClickLevel)
        .Method("onClickBack", &LevelSelection::onClickBack)
        .Method("OnClickNext", &LevelSelection::OnClickNext)
        .Method("OnClickSelect", &LevelSelection::OnClickSelect)
        .Method("FillAll", &LevelSelection::FillAll);

    // The main menu and the bus store.
    reg.Component<MenuManager>("MenuManager")
        .Field("MenuPanel", &MenuManager::MenuPanel)
        .Field("LevelSelectionPanel", &MenuManager::LevelSelectionPanel)
        .Field("QuitPanel", &MenuManager::QuitPanel)
        .Field("LoadingPanel", &MenuManager::LoadingPanel)
        .Field("StorePanel", &MenuManager::StorePanel)
        .Field("SettingPanel", &MenuManager::SettingPanel)
        .Field("TopBar", &MenuManager::TopBar)
        .Field("TotalCash", &MenuManager::TotalCash)
        .Field("Musicbtn", &MenuManager::Musicbtn)
        .Field("Soundbtn", &MenuManager::Soundbtn)
        .Field("MusicSoundOnOff", &MenuManager::MusicSoundOnOff)
        .Field("StoreElements", &MenuManager::StoreElements)
        .Field("MenuElements", &MenuManager::MenuElements)
        .Field("backgroundMusic", &MenuManager::backgroundMusic)
        .ReadOnly("asyncLoader", &MenuManager::PendingSceneName)
        .Field("_TotalCash", &MenuManager::_TotalCash)
        .Method("PanelActivity", &MenuManager::PanelActivity)
        .Method("ShowMenu", &MenuManager::ShowMenu)
        .Method("OnclickPlay", &MenuManager::OnclickPlay)
        .Method("Loading", &MenuManager::Loading)
        .Method("Store", &MenuManager::Store)
        .Method("ShowLevelSelection", &MenuManager::ShowLevelSelection)
        .Method("LoadGamePlay", &MenuManager::LoadGamePlay)
        .Method("loadlevelMain", &MenuManager::loadlevelMain)
        .Method("ShowStore", &MenuManager::ShowStore)
        .Method("OnClickSetting", &MenuManager::OnClickSetting)
        .Method("ShowQuit", &MenuManager::ShowQuit)
        .Method("OnClickYES", &MenuManager::OnClickYES)
        .Method("OnClickNO", &MenuManager::OnClickNO)
        .Method("OnClickMusic", &MenuManager::OnClickMusic)
        .Method("OnClickSound", &MenuManager::OnClickSound)
        .Method("SetMusicAudioButton", &MenuManager::SetMusicAudioButton)
        .Method("SetSoundAudioButton", &MenuManager::SetSoundAudioButton)
        .Method("CheckAudioBackup", &MenuManager::CheckAudioBackup)
        .Method("WatchVideo", &MenuManager::WatchVideo)
        .Method("OnClickShare", &MenuManager::OnClickShare)
        .Method("OnClickMoreGames", &MenuManager::OnClickMoreGames);

    // Opened with Record instead of Component and made of fields alone, with no methods. The
    // strings keep the leading underscore where the member has one: "_Price" and "_Element" do,
    // "speed" and "handling" do not, so copy them exactly.
    reg.Record<_StoreElementProperties>("_StoreElementProperties")
        .Field("_Name", &_StoreElementProperties::_Name)
        .Field("_Price", &_StoreElementProperties::_Price)
        .Field("_horsePower", &_StoreElementProperties::_horsePower)
        .Field("_Element", &_StoreElementProperties::_Element)
        .Field("speed", &_StoreElementProperties::speed)
        .Field("acceleration", &_StoreElementProperties::acceleration)
        .Field("breaking", &_StoreElementProperties::breaking)
        .Field("handling", &_StoreElementProperties::handling);

    // TotalCash, _TotalCash and StoreElements are also names in the MenuManager chain. They are
    // separate entries, each bound to its own class's member, so a change to one does not carry
    // over to the other. Within this chain, Speed and speedText differ in their first letter's
    // case, not only in the ending. MenuManager looks up _DialoguePanel to close the message box
    // on the Back key and when the store opens; if it is not set, nothing is closed.
    reg.Component<StoreManager>("StoreManager")
        .Field("_TotalCash", &StoreManager::_TotalCash)
        .Field("Index", &StoreManager::Index)
        .Field("OldIndex", &StoreManager::OldIndex)
        .Field("isBuy", &StoreManager::isBuy)
        .Field("Speed", &StoreManager::Speed)
        .Field("Acceleration", &StoreManager::Acceleration)
        .Field("Breaking", &StoreManager::Breaking)
        .Field("Handling", &StoreManager::Handling)
        .Field("speedText", &StoreManager::speedText)
        .Field("AccelerationText", &StoreManager::AccelerationText)
        .Field("BreakingText", &StoreManager::BreakingText)
        .Field("HandlingText", &StoreManager::HandlingText)
        .Field("HorsePower", &StoreManager::HorsePower)
        .Field("TotalCash", &StoreManager::TotalCash)
        .Field("_PriceText", &StoreManager::_PriceText)
        .Field("btnBuy", &StoreManager::btnBuy)
        .Field("LockImage", &StoreManager::LockImage)
        .Field("BuyImage", &StoreManager::BuyImage)
        .Field("NextImage", &StoreManager::NextImage)
        .Field("_DialoguePanel", &StoreManager::_DialoguePanel)
        .Field("StoreElements", &StoreManager::StoreElements)
        .Method("Next", &StoreManager::Next)
        .Method("Previous", &StoreManager::Previous)
        .Method("Buy", &StoreManager::Buy)
        .Method("BackToMenu", &StoreManager::BackToMenu)
        .Method("AddCashWatchVideo", &StoreManager::AddCashWatchVideo)
        .Method("RewardForWatchVideo", &StoreManager::RewardForWatchVideo)
        .Method("ShowDialogue", &StoreManager::ShowDialogue);

    // The splash screen and the small screen utilities.
    reg.Component<SplashScreen>("SplashScreen")
        .Field("splashText", &SplashScreen::splashText)
        .Field("splashText1", &SplashScreen::splashText1)
        .Field("loadLevel", &SplashScreen::loadLevel)
        .Field("fadingTime", &SplashScreen::fadingTime)
        .Field("_androidGameId", &SplashScreen::_androidGameId)
        .Field("_iOSGameId", &SplashScreen::_iOSGameId)
        .Field("GAME_ID", &SplashScreen::GAME_ID)
        .Field("testMode", &SplashScreen::testMode)
        .Method("OnInitializationComplete", &SplashScreen::OnInitializationComplete)
        .Method("DebugLog", &SplashScreen::DebugLog)
        .Method("FadeIn", &SplashScreen::FadeIn)
        .Method("FadeOut", &SplashScreen::FadeOut);

    // "BackGroundMusic" has capitals where MenuManager's "backgroundMusic" has none. C++ tells the
    // two spellings apart, and each string follows its own member, so neither can be copied into
    // the other chain.
    reg.Component<AudioController>("AudioController")
        .Field("BackGroundMusic", &AudioController::BackGroundMusic)
        .Field("Audios", &AudioController::Audios)
        .Method("checkAudio", &AudioController::checkAudio)
        .Method("SetVolumeMute", &AudioController::SetVolumeMute);

    // Only the type name is registered. The statement ends without a chain, so no field or method
    // of this class is exposed by name.
    reg.Component<TargetFrameRate>("TargetFrameRate");

    // The panels, the text, the input field and the character limit are exposed as data, and
    // setUserName is the only entry that can be called. Word order and case vary between the
    // members, as in showUsernamePanel and UserInfoPanel, and the strings follow them letter by
    // letter.
    reg.Component<UserName>("UserName")
        .Field("showUsernamePanel", &UserName::showUsernamePanel)
        .Field("UserInfoPanel", &UserName::UserInfoPanel)
        .Field("LimitExceedPanel", &UserName::LimitExceedPanel)
        .Field("UserNameText", &UserName::UserNameText)
        .Field("user_InputField", &UserName::user_InputField)
        .Field("UserNameCharacterLimit", &UserName::UserNameCharacterLimit)
        .Method("setUserName", &UserName::setUserName);

    // An entry carries just a name and a member pointer, with no default and no range. Starting
    // values for ValueX, Duration and Delay, and limits on them, therefore belong in the class and
    // not here.
    reg.Component<TextMarqueeAnimation>("TextMarqueeAnimation")
        .Field("ValueX", &TextMarqueeAnimation::ValueX)
        .Field("Duration", &TextMarqueeAnimation::Duration)
        .Field("Delay", &TextMarqueeAnimation::Delay)
        .Method("TextAnimation", &TextMarqueeAnimation::TextAnimation)
        .Method("killAnimation", &TextMarqueeAnimation::killAnimation);

    // The two handlers share their names with those of LevelSelection but act differently:
    // onClickBack here returns to the main menu, while the other one opens the store. ParseCity is
    // left out; it is a static helper that OnClickNext calls itself.
    reg.Component<LevelSelectionDemo>("LevelSelectionDemo")
        .Field("LeveNo", &LevelSelectionDemo::LeveNo)
        .Method("OnClickNext", &LevelSelectionDemo::OnClickNext)
        .Method("onClickBack", &LevelSelectionDemo::onClickBack);

    // Ties each text to its enumerator by hand. A value added to um_EName needs its own pair here,
    // because nothing in this list follows the enum by itself.
    reg.Enum<um_EName>("um_EName", {{"Snow", um_EName::Snow}, {"Forest", um_EName::Forest}});
    // The spelling changes within this chain: SnowEnvirementEelemets, ForestEnvirementElements and
    // hideSnowEniverment are three different forms. The strings repeat the members exactly, so
    // correcting one side alone would either break the build or change the registered name.
    reg.Component<um_EnvirementManager>("um_EnvirementManager")
        .Field("EnvirementName", &um_EnvirementManager::EnvirementName)
        .Field("SnowSkyBox", &um_EnvirementManager::SnowSkyBox)
        .Field("ForestSkyBox", &um_EnvirementManager::ForestSkyBox)
        .Field("RoadSides", &um_EnvirementManager::RoadSides)
        .Field("Road", &um_EnvirementManager::Road)
        .Field("SnowTexture", &um_EnvirementManager::SnowTexture)
        .Field("SnowRoadTexture", &um_EnvirementManager::SnowRoadTexture)
        .Field("ForestRoadTexture", &um_EnvirementManager::ForestRoadTexture)
        .Field("ForestSideTexture", &um_EnvirementManager::ForestSideTexture)
        .Field("SnowEnvirementEelemets", &um_EnvirementManager::SnowEnvirementEelemets)
        .Field("SnowFall", &um_EnvirementManager::SnowFall)
        .Field("ForestEnvirementElements", &um_EnvirementManager::ForestEnvirementElements)
        .Method("SnowEnvirement", &um_EnvirementManager::SnowEnvirement)
        .Method("ForestEnvirement", &um_EnvirementManager::ForestEnvirement)
        .Method("hideSnowEniverment", &um_EnvirementManager::hideSnowEniverment);
}
