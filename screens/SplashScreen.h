// SplashScreen: the one component of the first scene. When it is made it
// starts the ads service with the game identifier of the device the game runs
// on and listens for the outcome; on start it fades its two texts in, holds
// them, fades them out and loads the next scene by name. The scene load does
// not wait for the ads service: its outcome only writes a debug line.
//
// Every debug line goes to the subscribers of OnDebugLog first, then to the
// engine log. Nothing in the game subscribes; it is there for outside
// listeners (tools, the developer inspector).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/packages/ads/AdsInitializationListener.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RichText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SplashScreen : public Component, public AdsInitializationListener {
  public:
    // An event with one string argument and no result. Subscribers are told in
    // the order they subscribed; one may subscribe or unsubscribe others (or
    // itself) while it is told: a new one hears the next line, a removed one
    // is not told again.
    class DebugEvent {
      public:
        using Handler = std::function<void(const std::string&)>;
        using Token = uint64_t;  // 0 is never handed out

        Token Add(Handler handler);
        // False when the token is not (or no longer) subscribed.
        bool Remove(Token token);
        void Invoke(const std::string& msg);
        size_t Count() const;

      private:
        struct Entry {
            Token token;
            Handler handler;  // empty once removed during an invoke
        };
        std::vector<Entry> entries_;
        Token next_ = 1;
        int invoking_ = 0;
    };
    static DebugEvent& OnDebugLog();

    Ref<RichText> splashText;
    Ref<RichText> splashText1;
    std::string loadLevel;       // the scene loaded at the end
    float fadingTime = 0.0f;     // seconds the texts are held, from the start of the fade-in
    std::string _androidGameId;  // game identifier at the ads service (Android and the rest)
    std::string _iOSGameId;      // game identifier (iPhone)
    std::string GAME_ID;         // the identifier chosen when the splash was made
    bool testMode = false;       // ask the ads service for test ads

    static constexpr float kFadeSeconds = 1.0f;

    void FadeIn();
    void FadeOut();
    void DebugLog(const std::string& msg);

    void Awake() override;
    void Start() override;

    // --- Ads service ---------------------------------------------------------
    void OnInitializationComplete() override;
    void OnInitializationFailed(AdsInitializationError error, const std::string& message) override;

  private:
    TimedSequence Splash();
    // Fades a text's alpha to `alpha` over the fade time, replacing a fade still running on it.
    void FadeTo(const Ref<RichText>& text, Tween& fade, float alpha);
    static void SetAlpha(const Ref<RichText>& text, float alpha);

    Tween fade_;   // splashText
    Tween fade1_;  // splashText1
};
