// StoreManager: the bus store of the menu scene, on the menu manager's object.
// The player pages through the buses with Next and Previous (wrapping at both
// ends); the shown bus has its model in the showroom, its price, four
// performance bars with their numbers, its horse power and, while it is not
// owned, a padlock. The main button buys a locked bus with the player's cash
// or, on an owned bus, selects it for play and opens the city selection.
// Short messages show in the message box for 3 seconds; a new message
// replaces the shown one and gets its own full 3 seconds.
//
// Ownership is stored per bus under "PlayerLock" + the bus index (1 owned);
// the first bus is owned from the first start. The store opens on the first
// bus each time the scene starts.
//
// The store keeps the cash as a float that it reads from "TotalCash" when it
// starts. Before it pays for a bus or adds the video reward it looks at the
// stored cash again: when another screen of the menu changed it meanwhile
// (the daily reward, an ads reward), the stored amount is taken, so that no
// reward is overwritten by the store's older figure.
//
// A bus index outside the configured buses is logged and shows or buys
// nothing; paging from such an index starts again at an end of the list.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TimedSequence.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "screens/_StoreElementProperties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MenuManager;

class StoreManager : public Component {
  public:
    float _TotalCash = 0.0f;  // the cash as the store holds it
    int32_t Index = 0;        // the bus shown
    int32_t OldIndex = 0;     // the bus shown before the last page turn
    bool isBuy = false;       // the shown bus is locked: the main button buys
    Ref<Slider> Speed;
    Ref<Slider> Acceleration;
    Ref<Slider> Breaking;
    Ref<Slider> Handling;
    Ref<RichText> speedText;
    Ref<RichText> AccelerationText;
    Ref<RichText> BreakingText;
    Ref<RichText> HandlingText;
    Ref<RichText> HorsePower;
    Ref<Text> TotalCash;                // the store's cash display
    Ref<Text> _PriceText;               // the price of the shown bus
    Ref<Button> btnBuy;                 // the main button; its image changes picture
    Ref<Image> LockImage;               // the padlock
    std::shared_ptr<Sprite> BuyImage;   // main button on a locked bus
    std::shared_ptr<Sprite> NextImage;  // main button on an owned bus
    Ref<SceneObject> _DialoguePanel;    // the message box; its first text label carries the message
    std::vector<_StoreElementProperties> StoreElements;

    static constexpr float kMessageSeconds = 3.0f;
    static constexpr int32_t kVideoReward = 100;

    // --- Buttons ------------------------------------------------------------
    void Next();
    void Previous();
    void Buy();
    void BackToMenu();
    void AddCashWatchVideo();
    void RewardForWatchVideo();
    // Shows `msg` in the message box for 3 seconds (`watchVideo` changes nothing).
    void ShowDialogue(std::string msg, bool watchVideo);

    void Start() override;
    void Update() override;

  private:
    void FirstRunKeys();
    // One bus on (step 1) or back (step -1), round the list.
    void Page(int step);
    void ShowStoreElement();
    void HideStoreElement();
    void CheckBuyStatus();
    // The bus at `index`, or nullptr (logged) when there is none.
    const _StoreElementProperties* Bus(int32_t index, const char* what) const;
    // Takes the stored cash when another screen changed it since the store last read or wrote it.
    void SyncCash();
    void WriteCash(int32_t cash);
    void ShowCash();
    void StartMessage(const char* msg);
    TimedSequence DialogueSequence(std::string msg);
    MenuManager* Menu(const char* what);

    int32_t storedCash_ = 0;  // "TotalCash" as the store last read or wrote it
    SequenceHandle message_;
};
