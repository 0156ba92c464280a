#pragma once

#include "Color.h"
#include "Path.h"
#include "Raster.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace content {

// One level's picture as read from tools/content/pictures/NAME.json: vector shapes in picture units
// (100 units per grid cell, y downwards), painted in order, then ringed with an outline.
class Picture {
  public:
    struct Shape {
        Path path; // in picture units
        Color color;
        BlendMode mode = BlendMode::Over;
    };

    // Loads and builds the shapes; the detail (output pixels per unit) decides how finely curves are cut.
    static std::optional<Picture> Load(const std::filesystem::path& file, double pixelsPerUnit,
                                       std::string& error);

    const std::string& Name() const { return m_Name; }
    int Columns() const { return m_Columns; }
    int Rows() const { return m_Rows; }
    const Color& Paper() const { return m_Paper; }
    const Color& Backdrop() const { return m_Backdrop; }

    // The picture on a transparent ground, cellSize pixels per grid cell.
    Raster Render(int cellSize) const;

  private:
    std::string m_Name;
    int m_Columns = 1;
    int m_Rows = 1;
    Color m_Outline = Color::Rgb(0x3a2f5b);
    double m_OutlineWidth = 1.8;
    Color m_Paper = Color::Rgb(0xfff6e5);
    Color m_Backdrop = Color::Rgb(0xffe2b8);
    std::vector<Shape> m_Shapes;
};

} // namespace content
