#pragma once
// The 9:16 game area inside a window or canvas of any size, and the mapping of window pixels (origin
// top-left, y down, as windows and browsers give them) to the game's screen pixels (origin bottom-left, y
// up).
namespace engine::platform {

struct Letterbox {
    // The game area inside the window, in window pixels (top-left origin).
    float x = 0, y = 0, width = 0, height = 0;
    int screenWidth = 1080, screenHeight = 1920;

    static Letterbox Fit(float windowW, float windowH, int screenW, int screenH) {
        Letterbox b;
        b.screenWidth = screenW;
        b.screenHeight = screenH;
        float scale = windowW / float(screenW) < windowH / float(screenH) ? windowW / float(screenW)
                                                                          : windowH / float(screenH);
        b.width = float(screenW) * scale;
        b.height = float(screenH) * scale;
        b.x = (windowW - b.width) * 0.5f;
        b.y = (windowH - b.height) * 0.5f;
        return b;
    }

    // The screen height for a window `screenW` wide in screen pixels: the window's own portrait aspect, kept
    // between minH and maxH, so that a tall phone is filled rather than letterboxed; minH for a landscape or
    // empty window.
    static int PortraitHeight(float windowW, float windowH, int screenW, int minH, int maxH) {
        if (!(windowW > 0) || !(windowH > 0)) return minH;
        const float h = float(screenW) * windowH / windowW;
        if (!(h > float(minH))) return minH;
        if (h >= float(maxH)) return maxH;
        return int(h + 0.5f) < minH ? minH : int(h + 0.5f);
    }

    // Window pixel -> screen pixel; returns false outside the game area (the position is clamped to it).
    bool ToScreen(float wx, float wy, float& sx, float& sy) const {
        bool inside = wx >= x && wx < x + width && wy >= y && wy < y + height;
        float u = width > 0 ? (wx - x) / width : 0, v = height > 0 ? (wy - y) / height : 0;
        u = u < 0 ? 0 : (u > 1 ? 1 : u);
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        sx = u * float(screenWidth);
        sy = (1.f - v) * float(screenHeight);
        return inside;
    }
};

} // namespace engine::platform
