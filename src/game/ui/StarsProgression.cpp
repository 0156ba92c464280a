/*
 * Turns a scratch on the canvas into a live rating. CheckProgression asks CheckImage for the
 * match, and ApplyMatch shows it as bar fill and lit stars.
 */
#include "ui/StarsProgression.h"

#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "data/GameConfig.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "feedback/GameSounds.h"

float StarsProgression::GetStarThreshold(int index) {
    const GameConfig* config = GameConfig::Instance();
    switch (index) {
    case 0:
        return config->Threshold1Star();
    case 1:
        return config->Threshold2Stars();
    case 2:
        return config->Threshold3Stars();
    default:
        return 1.0f;
    }
}

void StarsProgression::Start() {
    if (engine::Image* bar = m_ProgressBar.Get()) bar->SetFillAmount(0);
    if (DrawableImage* canvas = m_DrawableImage.Get())
        canvas->OnScratch.Add(this, &StarsProgression::CheckProgression);
}

void StarsProgression::OnDestroy() {
    if (DrawableImage* canvas = m_DrawableImage.Get())
        canvas->OnScratch.Remove(this, &StarsProgression::CheckProgression);
}

void StarsProgression::CheckProgression() {
    if (CheckImage* check = m_CheckImage.Get())
        check->Validate([this](float match) { ApplyMatch(match); }, false);
}

void StarsProgression::ApplyMatch(float match) {
    // m_MaxFill scales the bar: 0.8 with a match of 0.5 fills 0.4.
    if (engine::Image* bar = m_ProgressBar.Get()) bar->SetFillAmount(m_MaxFill * match);
    int lit = 0;
    for (int i = 0; i < int(m_Stars.size()); ++i) {
        const bool filled = match >= GetStarThreshold(i);
        // Counted even when the star's animator is missing, so the sound depends on the thresholds
        // alone.
        lit += filled ? 1 : 0;
        if (engine::Animator* star = m_Stars[size_t(i)].Get()) star->SetBool(FILLED_HASH, filled);
    }
    // Two stars gained at once sound once; a drop is silent but lowers m_Lit, so regaining the
    // star sounds again.
    if (lit > m_Lit) engine::Audio::Play(GameSounds::c_StarMeter);
    m_Lit = lit;
}
