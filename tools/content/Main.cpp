// contenttool: builds the game's assets from the sources in tools/content.
//
//   contenttool --sources tools/content --out assets          rebuild the assets folder
//   contenttool --sources tools/content --contact-sheet F.png  write the contact sheet (its labels in
//                                                              --font, the shipped font by default)
//   contenttool --sources tools/content --check                validate the sources only
//   contenttool --ui-table                                     print the UI art table of docs/content.md
#include "ContactSheet.h"
#include "ContentBuilder.h"
#include "PngWriter.h"
#include "UiArt.h"

#include <exception>
#include <iostream>
#include <string>

// Returns 0 on success, 1 when building or writing fails and 2 for a wrong command line. The
// default paths are relative, so they suit a run from the folder that holds tools and assets.
int main(int argc, char** argv) {
    std::string sources = "tools/content", out, sheet, font = "assets/fonts/DejaVuSans-Bold.ttf";
    bool check = false, quiet = false, uiTable = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, whatever it looks like:
        // "--out --check" sets out to "--check". It returns false when nothing follows.
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--sources")
            ok = next(sources);
        else if (a == "--out")
            ok = next(out);
        else if (a == "--contact-sheet")
            ok = next(sheet);
        else if (a == "--font")
            ok = next(font);
        else if (a == "--check")
            check = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--ui-table")
            uiTable = true;
        else
            ok = false;
        if (!ok) {
            std::cerr << "usage: contenttool [--sources DIR] [--out ASSETS] [--contact-sheet FILE.png] "
                         "[--font FILE.ttf] [--check] [--quiet] [--ui-table]\n";
            return 2;
        }
    }
    // Handled before the builder exists, so the table needs no sources, and other options given
    // with it have no effect.
    if (uiTable) {
        std::cout
            << "| Name | Size | Nine-slice border (left, bottom, right, top) | Use |\n|---|---|---|---|\n";
        for (const content::UiArt::Piece& p : content::UiArt::All()) {
            std::cout << "| `" << p.name << "` | " << p.image.Width() << " x " << p.image.Height() << " | ";
            if (p.border) {
                const auto& b = *p.border;
                std::cout << b[0] << ", " << b[1] << ", " << b[2] << ", " << b[3];
            } else {
                std::cout << "-";
            }
            std::cout << " | " << p.use << " |\n";
        }
        return 0;
    }
    // --check has no step of its own further down. Build always validates, so the flag only lets a
    // run without output get past this test.
    if (out.empty() && sheet.empty() && !check) {
        std::cerr << "nothing to do: give --out, --contact-sheet or --check\n";
        return 2;
    }
    content::ContentBuilder builder;
    std::string error;
    // A stream without a buffer discards what it is given. Errors go to cerr and so still appear
    // with --quiet.
    static std::ostream silent(nullptr);
    std::ostream& log = quiet ? silent : std::cout;
    bool built = false;
    try {
        // Level jobs run on other threads, but their exceptions are rethrown inside Build and are
        // caught here too.
        built = builder.Build(sources, log, error);
    } catch (const std::exception& e) {
        // A source with a value of the wrong JSON type.
        error = e.what();
    }
    if (!built) {
        std::cerr << "contenttool: " << error << "\n";
        return 1;
    }
    // Assets and contact sheet can be asked for in one run. The assets go first, so they are
    // already written if the sheet then fails.
    if (!out.empty()) {
        if (!builder.Write(out, error)) {
            std::cerr << "contenttool: " << error << "\n";
            return 1;
        }
        log << builder.Output().size() << " files written to " << out << "\n";
    }
    if (!sheet.empty()) {
        content::Raster picture;
        // Write is reached only when Make succeeds, so a failed sheet leaves no new picture file.
        if (!content::ContactSheet::Make(builder, font, picture, error) ||
            !content::PngWriter::Write(sheet, picture, error)) {
            std::cerr << "contenttool: " << error << "\n";
            return 1;
        }
        log << "contact sheet written to " << sheet << "\n";
    }
    return 0;
}
