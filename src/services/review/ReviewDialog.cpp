/*
 * Builds the rating dialog from engine UI objects and ties it to one launch operation. Show
 * creates the layer, the panel and the buttons, then attaches the component that holds the
 * operation. Both buttons lead to Close, which completes the operation and destroys the dialog,
 * and OnDestroy covers the case where it goes away unanswered. The operation's done flag keeps
 * these paths from reporting twice.
 */
#include "services/review/ReviewDialog.h"

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace services {

namespace {
engine::GameObject* Element(const char* name, engine::GameObject* parent, engine::Vec2 position,
                            engine::Vec2 size) {
    auto* obj = engine::GameObject::Create(name, parent);
    obj->Rect().anchoredPosition = position;
    obj->Rect().sizeDelta = size;
    return obj;
}

engine::Text* Label(engine::GameObject* parent, const char* name, const std::string& text, int fontSize,
                    engine::Vec2 position, engine::Vec2 size, engine::Color color) {
    auto* label = Element(name, parent, position, size)->AddComponent<engine::Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->SetColor(color);
    // Labels do not take touches, so a press on a button's caption is left to the button beneath
    // it.
    label->raycastTarget = false;
    return label;
}

engine::Button* DialogButton(engine::GameObject* panel, const char* name, const std::string& caption, float x,
                             engine::Color color) {
    // Both buttons share this row and size and differ only in x: centres at 180 and -180 with a
    // width of 300 leave a gap of 60 between them.
    auto* obj = Element(name, panel, {x, -150}, {300, 120});
    obj->AddComponent<engine::Image>()->SetColor(color);
    auto* button = obj->AddComponent<engine::Button>();
    auto* label = Label(obj, "Label", caption, 48, {0, 0}, {300, 120}, {1, 1, 1, 1});
    label->alignment = engine::TextAlignment::Center;
    return button;
}
} // namespace

ReviewDialog* ReviewDialog::Show(std::shared_ptr<ReviewOperation> launch) {
    auto* root = engine::GameObject::Create(c_ObjectName);
    root->Rect().anchorMin = {0, 0};
    root->Rect().anchorMax = {1, 1};
    // With the anchors at the parent's opposite corners, a zero sizeDelta makes the layer exactly
    // as large as its parent.
    root->Rect().sizeDelta = {0, 0};
    // The dimmed layer takes every touch so nothing under the dialog can be used while it is open.
    root->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.6f});

    auto* panel = Element("ReviewPanel", root, {0, 0}, {860, 560});
    panel->AddComponent<engine::Image>()->SetColor({1, 1, 1, 1});
    const engine::Color ink{0.15f, 0.15f, 0.2f, 1};
    Label(panel, "ReviewTitle", "Enjoying MemoDraw?", 60, {0, 170}, {800, 90}, ink);
    Label(panel, "ReviewMessage", "Rate it on Google Play", 40, {0, 50}, {800, 70}, ink);

    auto* dialog = root->AddComponent<ReviewDialog>();
    // The dialog shares ownership, so the operation lives until it is answered even if the caller
    // lets go of it.
    dialog->m_Launch = std::move(launch);
    DialogButton(panel, c_RateButtonName, "RATE", 180, {0.2f, 0.45f, 0.95f, 1})
        ->onClick.Add(dialog, &ReviewDialog::RateClicked);
    DialogButton(panel, c_LaterButtonName, "LATER", -180, {0.6f, 0.6f, 0.65f, 1})
        ->onClick.Add(dialog, &ReviewDialog::LaterClicked);
    engine::Log::Info("[Review] rating dialog shown");
    return dialog;
}

void ReviewDialog::RateClicked() {
    Close("rate");
}
void ReviewDialog::LaterClicked() {
    Close("later");
}

void ReviewDialog::Close(const char* choice) {
    // Without this check a second click would log another choice and call Destroy again.
    if (!m_Launch || m_Launch->IsDone()) return; // a second click before the dialog is gone
    engine::Log::Info(std::string("[Review] rating dialog closed: ") + choice);
    // Like the store's own dialog, the game is not told what the player chose.
    m_Launch->Complete(ReviewErrorCode::NoError);
    // Destruction comes after Complete, so OnDestroy finds the operation done and does not report
    // an error for an answered dialog.
    Destroy(gameObject());
}

void ReviewDialog::OnDestroy() {
    // Still pending here means that neither button was used, for example after a scene unload;
    // completing it now keeps a caller that polls IsDone from waiting forever.
    if (m_Launch && !m_Launch->IsDone()) {
        engine::Log::Error("[Review] rating dialog closed without an answer");
        m_Launch->Complete(ReviewErrorCode::ErrorLaunchingFlow);
    }
}

} // namespace services
