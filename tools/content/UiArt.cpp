/*
 * Draws each interface sprite and app icon in code and returns them as one list of named images.
 * All() sets the path detail, then calls small builders that fill paths into a Raster and wrap it
 * as a Piece with its use text and, for stretchable art, a nine-slice border. Button-like shapes
 * share Pressable for depth and gloss, and most of them then pass through WithShadow as the last
 * step. Sizes derive from the canvas size in some builders and are fixed pixels in others, so
 * borders, margins and matching pairs depend on those numbers staying in step.
 */
#include "UiArt.h"

#include "ArtKit.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
// Blur used by WithShadow only; Hand and Icon pass their own values to Shadow.
constexpr int c_ShadowBlur = 4;

// One colour set for a raised shape: face is the main surface, depth the darker copy below it,
// gloss the tint that fades out down the face.
struct Tone {
    int face;
    int depth;
    int gloss;
};
const Tone c_Blue{0x4f9dff, 0x2f6fd6, 0x8cc2ff};
const Tone c_Green{0x4cd07a, 0x2a9c55, 0x8ae6a8};
const Tone c_Pink{0xff6f9f, 0xd94a7c, 0xffa3c2};
const Tone c_Yellow{0xffc93d, 0xe09a12, 0xffe08a};
const Tone c_Grey{0xb9b3d6, 0x8e86b3, 0xd6d1ea};
// Gloss equals the face here, so the shine leaves no mark on a white face.
const Tone c_White{0xffffff, 0xd6d0ea, 0xffffff};

// Alpha defaults to 1, so C(0) is opaque black, not transparent.
Color C(int rgb, double a = 1.0) {
    return Color::Rgb(rgb, a);
}

// A soft shadow under everything drawn so far, then the drawing on top.
Raster WithShadow(const Raster& art, int dy, double alpha) {
    // The result keeps the size of the art, so a shadow that passes the edge is cut off. Callers
    // leave a margin for it: a 160 px Round ends its depth copy near y = 149.8, which leaves about
    // 10 px for the shift of 3 and the blur.
    Raster out(art.Width(), art.Height());
    Raster shadow = art.Shadow(c_ShadowBlur, C(0x3a2f5b, alpha));
    out.DrawOver(shadow, 0, dy);
    out.DrawOver(art, 0, 0);
    return out;
}

// A pressable shape: a darker copy below for depth, the face, and a gloss on the upper half.
void Pressable(Raster& r, const Path& face, int depth, const Tone& tone, double glossTop,
               double glossBottom) {
    // Drawn first so that the face covers all but the strip of depth pixels at the bottom.
    r.Fill(face.Transformed(Affine::Translate(0, depth)), C(tone.depth));
    r.Fill(face, C(tone.face));
    // The band is far wider than any canvas; only Atop limits it to pixels already painted. Call
    // Pressable on an empty raster, or earlier drawing inside the band gets the shine too.
    Path gloss = Path::RoundRect({-1e4, glossTop}, {1e4, glossBottom}, 0);
    Raster::Shader shine = ArtKit::Vertical(C(tone.gloss, 0.55), C(tone.gloss, 0.0), glossTop, glossBottom);
    r.Fill(gloss, shine, BlendMode::Atop);
}

// The icon path must be built around the origin, because it is moved to the face centre here. For
// size 160, depth and pad are 9.6, the radius is 65.6 and the centre is (80, 75.2), a little above
// the middle to make room for the depth.
UiArt::Piece Round(const std::string& name, int size, const Tone& tone, const Path& icon,
                   const std::string& use, int iconColor = 0xffffff) {
    Raster r(size, size);
    double depth = size * 0.06, pad = size * 0.06;
    double rad = (size - 2 * pad - depth) / 2;
    Vec2 c{size / 2.0, pad + rad};
    // The cast drops the fraction, so a depth of 9.6 moves the lower copy by 9 px.
    Pressable(r, Path::Circle(c, rad), static_cast<int>(depth), tone, c.y - rad, c.y + rad * 0.2);
    // The glyph with a faint shadow so white reads on every face colour.
    r.Fill(icon.Transformed(Affine::Translate(c.x, c.y + size * 0.012)), C(tone.depth, 0.6));
    r.Fill(icon.Transformed(Affine::Translate(c.x, c.y)), C(iconColor));
    return {name, WithShadow(r, 3, 0.25), std::nullopt, use};
}

// An on/off switch: a rounded track with the knob at the right (on) or the left (off).
UiArt::Piece Switch(const std::string& name, bool on, const std::string& use) {
    const int w = 200, h = 112;
    Raster r(w, h);
    const double pad = 8, rad = (h - 2 * pad) / 2;
    r.Fill(Path::RoundRect({pad, pad}, {w - pad, h - pad}, rad), C(on ? c_Green.face : c_Grey.face));
    // With these sizes rad is 48, so the knob centre is at x = 144 when on and 56 when off. Its
    // radius of 40 leaves 8 px of track around it.
    const Vec2 knob{on ? w - pad - rad : pad + rad, h / 2.0};
    r.Fill(Path::Circle(knob, rad - 8), C(0xffffff));
    return {name, WithShadow(r, 2, 0.2), std::nullopt, use};
}

// A button that stretches both ways. The border covers pad, corner radius and 2 px spare, 48 in
// all, and the bottom adds the depth of 8 to make 56. At 240 x 120 that leaves a middle of 144 x
// 16, so w and h must stay above 96 and 104.
UiArt::Piece Pill(const std::string& name, int w, int h, const Tone& tone, const std::string& use) {
    Raster r(w, h);
    int depth = 8, pad = 6;
    double rad = 40;
    Path face = Path::RoundRect({pad * 1.0, pad * 1.0}, {w - pad * 1.0, h - pad - depth * 1.0}, rad);
    Pressable(r, face, depth, tone, pad, h * 0.55);
    int side = pad + static_cast<int>(rad) + 2;
    return {name, WithShadow(r, 2, 0.2), std::array<int, 4>{side, side + depth, side, side}, use};
}

// Both states share centre and radii, so swapping one image for the other does not move the star.
UiArt::Piece Star(const std::string& name, int size, bool filled) {
    Raster r(size, size);
    // Slightly below the middle, since a five-pointed star standing on two points reaches further
    // up from its centre than down.
    Vec2 c{size / 2.0, size * 0.53};
    double outer = size * 0.44;
    Path star = Path::Star(c, outer, outer * 0.5, 5, 0, size * 0.05);
    if (filled) {
        r.Fill(star, ArtKit::Vertical(C(0xffe066), C(0xffb81c), c.y - outer, c.y + outer));
        r.Fill(
            Path::Star({c.x - size * 0.02, c.y - size * 0.03}, outer * 0.5, outer * 0.25, 5, 0, size * 0.02),
            C(0xfff3b0, 0.8), BlendMode::Atop);
    } else {
        // The darker inner star sits a little low, while the highlight of the filled one sits up
        // and to the left.
        r.Fill(star, C(0xd9d3ee));
        r.Fill(Path::Star({c.x, c.y + size * 0.02}, outer * 0.62, outer * 0.31, 5, 0, size * 0.03),
               C(0xc4bce0), BlendMode::Atop);
    }
    r.AddOutline(size * 0.03, ArtKit::Ink());
    return {name, r, std::nullopt,
            filled ? "star earned (\"Filled\" true)" : "star not earned (\"Filled\" false)"};
}

UiArt::Piece Lock(int size) {
    Raster r(size, size);
    Path hole;
    // The call also fills in hole, so it has to come before the keyhole is drawn.
    Path body = ArtKit::Lock({size / 2.0, size / 2.0}, size * 0.92, hole);
    r.Fill(body, C(0xffc93d));
    // A plain rectangle over the lower 38 percent; Atop trims it to the lock body. It goes before
    // the keyhole and the outline so that it tints neither.
    r.Fill(Path::RoundRect({0, size * 0.62}, {1.0 * size, 1.0 * size}, 0), C(0xe6a52a), BlendMode::Atop);
    r.Fill(hole, ArtKit::Ink());
    r.AddOutline(size * 0.03, ArtKit::Ink());
    return {"ui_lock", r, std::nullopt, "lock on locked level cards and piece tiles"};
}

UiArt::Piece Hand(int size) {
    Raster r(size, size);
    Path cuff;
    Path hand = ArtKit::Hand({size / 2.0, size / 2.0}, size * 0.95, cuff);
    r.Fill(hand, C(0xffd9b8));
    r.Fill(cuff, C(0x4f9dff));
    // Added once hand and cuff are both in place, so one line runs around the two together.
    r.AddOutline(size * 0.025, ArtKit::Ink());
    Raster out(size, size);
    out.DrawOver(r.Shadow(3, C(0x3a2f5b, 0.3)), 2, 4);
    out.DrawOver(r, 0, 0);
    return {"ui_hand", out, std::nullopt, "tutorial pointing hand (finger tip at the top centre)"};
}

// Frame and fill are made to overlay each other at the same size. The colours top and bottom
// matter only when fill is true.
UiArt::Piece Bar(const std::string& name, int w, int h, bool fill, const Color& top, const Color& bottom,
                 const std::string& use) {
    Raster r(w, h);
    double pad = 4, rad = (h - 2 * pad) / 2;
    if (!fill) {
        r.Fill(Path::RoundRect({pad, pad}, {w - pad, h - pad}, rad), C(0xffffff));
        // This inner trough is inset by pad + 6 = 10 with radius rad - 6, the same shape the fill
        // branch paints, so the fill lands exactly inside the rim. Change both together.
        r.Fill(Path::RoundRect({pad + 6, pad + 6}, {w - pad - 6, h - pad - 6}, rad - 6), C(0xe4def5));
        r.AddOutline(3, ArtKit::Ink());
    } else {
        double in = pad + 6;
        r.Fill(Path::RoundRect({in, in}, {w - in, h - in}, rad - 6),
               ArtKit::Vertical(top, bottom, in, h - in));
        r.Fill(Path::RoundRect({in + 8, in + 3}, {w - in - 8, in + 8}, 3), C(0xffffff, 0.45));
    }
    // The rounded ends stay whole; only the straight middle stretches.
    int b = static_cast<int>(pad + rad);
    // At height 64 the border is 32 on each side. Top and bottom use up the full height, so only
    // the width has a middle to stretch.
    return {name, r, std::array<int, 4>{b, h / 2, b, h / 2}, use};
}

// A white box with an optional rim and shadow. An edge of 0 means no rim, so black cannot be
// chosen as a rim colour.
UiArt::Piece Frame(const std::string& name, int w, int h, double rad, bool shadow, int edge,
                   const std::string& use) {
    Raster r(w, h);
    // The shadow needs a wide margin, plus 4 px more at the bottom for its downward shift.
    double pad = shadow ? 10 : 2;
    Path box = Path::RoundRect({pad, pad}, {w - pad, h - pad - (shadow ? 4 : 0)}, rad);
    r.Fill(box, C(0xffffff));
    if (edge != 0) {
        // The rim is cut out on its own raster, because Erase on r would remove the white box as
        // well.
        Raster ring(w, h);
        ring.Fill(box, C(edge));
        ring.Fill(Path::RoundRect({pad + 4, pad + 4}, {w - pad - 4, h - pad - 4 - (shadow ? 4 : 0)}, rad - 4),
                  C(0), BlendMode::Erase);
        r.DrawOver(ring, 0, 0);
    }
    Raster out = shadow ? WithShadow(r, 4, 0.22) : r;
    // Margin plus corner radius plus 4 spare: 10 + 40 + 4 = 54 for the card, with 58 at the
    // bottom, and 2 + 18 + 4 = 24 for the tile.
    int b = static_cast<int>(pad + rad) + 4;
    return {name, out, std::array<int, 4>{b, b + (shadow ? 4 : 0), b, b}, use};
}

UiArt::Piece Badge(const std::string& name, const Tone& tone, const std::string& use) {
    int w = 160, h = 56;
    Raster r(w, h);
    // The face is 46 px high, so a radius of 23 gives fully round ends.
    Path face = Path::RoundRect({3, 3}, {w - 3.0, h - 7.0}, 23);
    Pressable(r, face, 4, tone, 3, h * 0.5);
    // Bottom 30 and top 26 add up to the height of 56, so the badge stretches in width only. The
    // sides of 28 clear the round ends, which stop at 3 + 23 = 26.
    return {name, r, std::array<int, 4>{28, 30, 28, 26}, use};
}

// dot is the radius as a share of size: 0.07, 0.12 and 0.18 give about 9, 15 and 23 px at 128. The
// face comes out with radius 49.92 around (64, 60.16), which the selection ring in All() relies
// on.
UiArt::Piece BrushSize(const std::string& name, int size, double dot) {
    Raster r(size, size);
    double depth = size * 0.06, pad = size * 0.08;
    double rad = (size - 2 * pad - depth) / 2;
    Vec2 c{size / 2.0, pad + rad};
    Pressable(r, Path::Circle(c, rad), static_cast<int>(depth), c_White, c.y - rad, c.y);
    r.Fill(Path::Circle(c, dot * size), ArtKit::Ink());
    return {name, WithShadow(r, 3, 0.25), std::nullopt, "brush size toggle"};
}

UiArt::Piece Soft(const std::string& name, int size, const Path& shape, bool glow, const std::string& use) {
    Raster r(size, size);
    r.Fill(shape, C(0xffffff));
    if (glow) {
        // A white disc whose edge fades out, for soft round particles.
        Raster g(size, size);
        double c = size / 2.0;
        // Fades from the centre to 1 px inside the canvas edge. As it is laid over the solid
        // shape, the core stays opaque and only the part outside it shows as a halo.
        g.Fill(Path::Circle({c, c}, c - 1), ArtKit::Radial(C(0xffffff), C(0xffffff, 0.0), {c, c}, c - 1));
        r.DrawOver(g, 0, 0);
    }
    return {name, r, std::nullopt, use};
}

Raster Icon(int size) {
    double s = size;
    Raster r(size, size);
    Path::SetDetail(1.0);
    r.Fill(Path::RoundRect({0, 0}, {s, s}, s * 0.22), ArtKit::Vertical(C(0x8fd0ff), C(0x8f7bff), 0, s));
    // A painted swoosh under the game's smiling sun: remembering a shape and drawing it.
    std::vector<Vec2> sw;
    for (int i = 0; i <= 40; ++i) {
        // One full sine wave from 14 to 86 percent of the width. As y grows downwards, the minus
        // sign makes it rise first, to 0.73 at a quarter of the way, and then dip to 0.87.
        double t = i / 40.0;
        sw.push_back({s * (0.14 + 0.72 * t), s * (0.8 - 0.07 * std::sin(t * 3.14159265358979323846 * 2))});
    }
    Raster art(size, size);
    art.Fill(Path::Stroke(sw, s * 0.1), C(0xffffff));
    Vec2 c{s * 0.5, s * 0.44};
    Path rays;
    for (int k = 0; k < 10; ++k) {
        // Ten rays at 36 degree steps. Their base corners lie about 0.228 s from the centre,
        // inside the disc of 0.24 s drawn afterwards, so the disc hides the bases and only the
        // tips stick out.
        Affine turn = Affine::Rotate(36.0 * k, c);
        rays.Append(
            Path::Polygon({turn.Apply({c.x, c.y - s * 0.36}), turn.Apply({c.x + s * 0.06, c.y - s * 0.22}),
                           turn.Apply({c.x - s * 0.06, c.y - s * 0.22})},
                          s * 0.02)
                .Positive());
    }
    art.Fill(rays, C(0xffb238));
    art.Fill(Path::Circle(c, s * 0.24), C(0xffd23f));
    art.Fill(Path::Circle({c.x - s * 0.06, c.y - s * 0.07}, s * 0.11), C(0xffe27a), BlendMode::Atop);
    for (int side = -1; side <= 1; side += 2) {
        art.Fill(Path::Circle({c.x + side * s * 0.085, c.y - s * 0.02}, s * 0.035), ArtKit::Ink());
        // The glint is shifted left for both eyes, not mirrored by side, so the light seems to
        // come from one direction.
        art.Fill(Path::Circle({c.x + side * s * 0.085 - s * 0.012, c.y - s * 0.035}, s * 0.012), C(0xffffff));
        art.Fill(Path::Circle({c.x + side * s * 0.14, c.y + s * 0.06}, s * 0.035), C(0xff8fa3));
    }
    std::vector<Vec2> smile;
    for (int i = 0; i <= 16; ++i) {
        // Angles run from 36 to 144 degrees. With y pointing down, a positive sine lies below the
        // centre, so the arc sags in the middle and reads as a smile.
        double a = 3.14159265358979323846 * (0.2 + 0.6 * i / 16.0);
        smile.push_back({c.x + std::cos(a) * s * 0.08, c.y + s * 0.02 + std::sin(a) * s * 0.08});
    }
    art.Fill(Path::Stroke(smile, s * 0.025), ArtKit::Ink());
    // The sun and swoosh have their own raster, which keeps the outline and the shadow off the
    // background tile.
    art.AddOutline(s * 0.018, ArtKit::Ink());
    // Integer division sets both values: size 512 gives blur 8 and shift 10, size 192 gives 3 and
    // 4. The minimum of 2 takes effect below 128.
    r.DrawOver(art.Shadow(std::max(2, size / 64), C(0x3a2f5b, 0.3)), 0, size / 48);
    r.DrawOver(art, 0, 0);
    return r;
}
} // namespace

std::vector<UiArt::Piece> UiArt::All() {
    // Detail is static state on Path, so it is set before the first shape is built.
    Path::SetDetail(1.0);
    std::vector<Piece> out;
    out.push_back(
        Pill("ui_button_blue", 240, 120, c_Blue, "blue button face (finish below 3 stars, text buttons)"));
    out.push_back(Pill("ui_button_green", 240, 120, c_Green, "green button face (finish at 3 stars)"));
    out.push_back(Pill("ui_button_pink", 240, 120, c_Pink, "pink button face (secondary text buttons)"));
    out.push_back(
        Round("ui_button_finish_blue", 192, c_Blue, ArtKit::Check({0, 0}, 96), "round finish button, blue"));
    out.push_back(Round("ui_button_finish_green", 192, c_Green, ArtKit::Check({0, 0}, 96),
                        "round finish button, green"));
    out.push_back(Round("ui_button_back", 160, c_Pink, ArtKit::BackArrow({0, 0}, 80), "back button"));
    out.push_back(Round("ui_button_retry", 160, c_Yellow, ArtKit::Retry({0, 0}, 84), "retry button"));
    out.push_back(Round("ui_button_next", 160, c_Green, ArtKit::NextArrow({0, 0}, 80), "next piece button"));
    out.push_back(Round("ui_button_home", 160, c_Blue, ArtKit::Home({0, 0}, 76), "home button"));
    out.push_back(Round("ui_button_settings", 160, c_Yellow, ArtKit::Sliders({0, 0}, 80), "settings button"));
    out.push_back(Switch("ui_switch_on", true, "a setting switched on"));
    out.push_back(Switch("ui_switch_off", false, "a setting switched off"));
    out.push_back(Round("ui_button_play", 256, c_Green, ArtKit::Play({0, 0}, 120), "main menu play button"));
    out.push_back(BrushSize("ui_brush_small", 128, 0.07));
    out.push_back(BrushSize("ui_brush_medium", 128, 0.12));
    out.push_back(BrushSize("ui_brush_large", 128, 0.18));
    {
        Raster r(128, 128);
        // Centre and radii follow BrushSize at 128 px: the ring starts at 50, right where the
        // round face ends. Adjust it if that layout changes.
        r.Fill(Path::Arc({64, 60}, 50, 60, 0, 360), C(0x4f9dff));
        out.push_back({"ui_brush_selected", r, std::nullopt, "ring over the chosen brush size toggle"});
    }
    out.push_back(Star("ui_star_empty", 160, false));
    out.push_back(Star("ui_star_filled", 160, true));
    out.push_back(Lock(128));
    out.push_back(Hand(160));
    out.push_back(Bar("ui_bar_frame", 256, 64, false, C(0), C(0), "progress bar and star meter frame"));
    out.push_back(Bar("ui_bar_fill", 256, 64, true, C(0xffe066), C(0xffa51c),
                      "progress bar fill (same rect as the frame)"));
    out.push_back(Bar("ui_ink_frame", 256, 64, false, C(0), C(0), "ink bar frame"));
    out.push_back(
        Bar("ui_ink_fill", 256, 64, true, C(0x9d8bff), C(0x5b45d6), "ink bar fill (same rect as the frame)"));
    {
        Raster r(96, 96);
        // Uses the same two colours as ui_ink_fill so that drop and bar match. The gradient from
        // 10 to 90 spans the 80 px size around y = 50.
        r.Fill(ArtKit::Drop({48, 50}, 80), ArtKit::Vertical(C(0x9d8bff), C(0x5b45d6), 10, 90));
        r.Fill(Path::Ellipse({38, 56}, {6, 10}, 20), C(0xffffff, 0.6));
        r.AddOutline(3, ArtKit::Ink());
        out.push_back({"ui_icon_ink", r, std::nullopt, "ink drop beside the ink bar"});
    }
    out.push_back(Frame("ui_card", 320, 400, 40, true, 0, "level card"));
    out.push_back(Frame("ui_tile", 128, 128, 18, false, 0xe4def5, "piece tile frame"));
    // Same size, radius and lack of shadow as ui_tile, so both get the same box and the same
    // border of 24.
    out.push_back(Frame("ui_cover", 128, 128, 18, false, 0,
                        "white rounded mask for covers (shows a pattern through its material)"));
    out.push_back(Frame("ui_panel", 256, 256, 48, true, 0, "panel background (end screen, dialogs)"));
    {
        Raster r(256, 256);
        // The face ends at 238 and its depth copy at 248. The border of 60 clears margin and
        // radius, 8 + 48 = 56, and the bottom takes 10 more for the depth.
        Pressable(r, Path::RoundRect({8, 8}, {248, 238}, 48), 10, c_Blue, 8, 120);
        out.push_back({"ui_panel_blue", WithShadow(r, 3, 0.2), std::array<int, 4>{60, 70, 60, 60},
                       "coloured header panel"});
    }
    out.push_back(Badge("ui_badge_progress", c_Blue, "level card badge: unlocked, not mastered"));
    out.push_back(Badge("ui_badge_completed", c_Yellow, "level card badge: mastered"));
    out.push_back(Badge("ui_badge_locked", c_Grey, "level card badge: locked"));
    out.push_back(Soft("ui_sparkle", 128, Path::Star({64, 64}, 60, 14, 4, 0, 4), false,
                       "sparkle of the happy-end animation"));
    out.push_back(Soft("particle_dot", 64, Path::Circle({32, 32}, 18), true,
                       "round white particle (tinted by the particle colours)"));
    out.push_back(Soft("particle_star", 64, Path::Star({32, 34}, 30, 13, 5, 0, 3), false, "star particle"));
    out.push_back(Soft("particle_heart", 64, ArtKit::Heart({32, 30}, 58), false, "heart particle"));
    out.push_back({"icon_512", Icon(512), std::nullopt, "app icon"});
    out.push_back({"icon_192", Icon(192), std::nullopt, "app icon"});
    return out;
}

} // namespace content
