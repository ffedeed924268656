#include "gameplay/Driver.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

void Driver::Start() {
    pController = GetScene().FindObjectOfType<PlayerController>();
    if (isDriverCutScene) {
        if (PlayerController* pc = pController.Get())
            pc->iSCutScene = true;  // driving and the driving camera stay off
        else
            Log::Error("Driver: there is no PlayerController to hold in the cut scene");
    }
    if (PlayerController* pc = pController.Get()) pc->SetDriverAboard(false);
    DelayedCall("Walking", kWalkAfter);
    if (SceneObject* canvas = buttonCanvus.Get()) canvas->SetActive(false);
}

void Driver::OnTriggerEnter(Collider& other) {
    SceneObject& point = other.Object();
    if (!point.CompareTag("DriverPoint")) return;
    driver = point.GetChild(0);
    if (!driver) Log::Errorf("Driver: the door point '{}' has no seated driver", point.Name());
    if (Animator* anim = driverAnim.Get()) anim->SetTrigger("DoorOpen");
    DelayedCall("DoorOpen", kDoorsAfter);
    DelayedCall("FadeCameraOn", kFadeOnAfter);
    DelayedCall("FadeCameraOff", kFadeOffAfter);
}

void Driver::Walking() {
    if (Animator* anim = driverAnim.Get()) anim->SetTrigger("Walking");
}

void Driver::DoorOpen() {
    if (PlayerController* pc = pController.Get())
        pc->BusDoorOpenClose();
    else
        Log::Error("Driver: there is no PlayerController to open the doors");
}

void Driver::FadeCameraOn() {
    if (Animator* fade = camFade.Get()) fade->SetBool("isTrue", true);
}

void Driver::FadeCameraOff() {
    if (SceneObject* seated = driver.Get()) seated->SetActive(true);
    if (Animator* fade = camFade.Get()) fade->SetBool("isTrue", false);
    Object().SetActive(false);  // the walking figure leaves
    // He is in his seat: the doors he came in by close behind him, so the bus
    // reaches the stop with them shut and the boarding opens them there; the
    // player drives the bus into the stop.
    if (PlayerController* pc = pController.Get()) {
        pc->BusDoorOpenClose();
        pc->SetDriverAboard(true);
        if (isDriverCutScene) pc->showControl();
    }
}

void Driver::EndLevelTimetables() {
    const bool walking = IsDelayedCallPending("Walking") || IsDelayedCallPending("FadeCameraOff") ||
                         (pController && !pController->DriverAboard());
    CancelAllDelayedCalls();
    if (!walking) return;
    if (SceneObject* seated = driver.Get()) seated->SetActive(true);
    if (Animator* fade = camFade.Get()) fade->SetBool("isTrue", false);
    Object().SetActive(false);
    if (PlayerController* pc = pController.Get()) pc->SetDriverAboard(true);
}
