#pragma once
// The soft scribble while the finger paints: a loop that fades in at the first paint and out shortly after
// the last, so a stroke that pauses over painted pixels goes quiet.
#include "engine/Object.h"
#include "engine/audio/Audio.h"

class DrawableImage;

class ScribbleSound : public engine::ComponentT<ScribbleSound> {
  public:
    static constexpr float c_Quiet = 0.12f; // seconds without paint before the loop fades out

    engine::Ref<DrawableImage> m_DrawableImage;

    bool IsPlaying() const { return m_Voice != 0; }
    // The canvas's OnScratch handler.
    void Painted();

    void Start() override;
    void Update() override;
    double NextWake() const override; // the fade-out after the last paint
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void Stop();

    engine::Audio::VoiceId m_Voice = 0;
    float m_LastPaint = 0;
};
