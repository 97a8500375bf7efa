/*
 * Settles the player's ad consent at start-up and then moves on to the next scene. Start chooses
 * between asking and replaying the stored answer by the TermsShown preference. Both buttons go
 * through Answer, which stores the choice, hands it to MediationSettings and closes the panel.
 * Scene loading is a chain of delayed calls, LoadNextScene and then Loading, each with its own
 * wait.
 */
#include "frontend/UserConsentManager.h"

#include "ads/MediationSettings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

void UserConsentManager::Describe(engine::ClassBuilder<UserConsentManager>& c) {
    using U = UserConsentManager;
    c.Configured("TermsPanel", &U::TermsPanel)
        .Configured("Background", &U::Background)
        .Op("OnClickYes", &U::OnClickYes)
        .Op("OnClickNo", &U::OnClickNo)
        .Op("OpenLink", &U::OpenLink)
        .Op("LoadNextScene", &U::LoadNextScene)
        .Op("Loading", &U::Loading);
}

bool UserConsentManager::InConsentScene() const { return Scenes().ActiveSceneIndex() == 0; }

void UserConsentManager::HandOver(bool consent) const {
    MediationSettings::userConsent = consent;
    Log(std::string("Consent handed to the ad mediation: ") + (consent ? "True" : "False"));
}

void UserConsentManager::Start() {
    // The waits below are scaled time; a scene left paused must not hold them.
    Clock().SetTimeScale(1);
    if (!InConsentScene()) {
        Background->SetActive(false);
        return;
    }
    if (Keys::Read(Prefs(), Keys::TermsShown) != 0) {
        HandOver(Keys::Read(Prefs(), Keys::userConsent) != 0);
        // LoadNextScene adds a wait of 5, so the stored answer leads on 2 + 5 = 7 seconds after
        // Start, and a fresh one 1 + 5 = 6 seconds after the click.
        Invoke(&UserConsentManager::LoadNextScene, 2);
        return;
    }
    TermsPanel->SetActive(true);
}

void UserConsentManager::OnClickYes() { Answer(true); }

void UserConsentManager::OnClickNo() { Answer(false); }

void UserConsentManager::Answer(bool yes) {
    Keys::Write(Prefs(), Keys::userConsent, yes ? 1 : 0);
    Keys::Write(Prefs(), Keys::TermsShown, 1);
    HandOver(yes);
    TermsPanel->SetActive(false);
    // In any other scene the buttons just change the stored answer; Loading would take the player
    // on by one scene index.
    if (InConsentScene()) Invoke(&UserConsentManager::LoadNextScene, 1);
}

void UserConsentManager::OpenLink(std::string link) { GetEngine().app.OpenURL(link); }

void UserConsentManager::LoadNextScene() { Invoke(&UserConsentManager::Loading, 5); }

void UserConsentManager::Loading() { Scenes().LoadScene(Scenes().ActiveSceneIndex() + 1); }
