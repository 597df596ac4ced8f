#pragma once

#include <QIcon>
#include <QPixmap>

#include <map>
#include <optional>
#include <string>

namespace moorline {

// The application's images by name, from PNG renderings in an artwork directory:
// "<name>-<size>.png" for each size trays and menus use, and "<name>-dark-<size>.png" for
// panels with a dark background where the image has such a variant. Images keep their colours
// on disabled items. A name without any rendering gives a null icon, so the item shows no
// image.
class ImageLibrary {
public:
    static constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

    ImageLibrary(std::optional<std::string> artworkDirectory, bool darkPanel);

    // The artwork directory of the program's resources.
    static std::optional<std::string> defaultDirectory();
    // Whether the desktop's palette is dark (light text on a dark window background).
    static bool paletteIsDark();

    QIcon imageNamed(const std::string& name);
    // The image drawn from its SVG artwork ("<name>.svg", or "<name>-dark.svg" on a dark
    // panel) at size logical pixels for a screen of the given device pixel ratio, so that it is
    // sharp at any scale factor; the largest PNG rendering when there is no drawing.
    QPixmap drawing(const std::string& name, int size, qreal devicePixelRatio);

private:
    QIcon load(const std::string& name) const;

    std::optional<std::string> directory_;
    bool darkPanel_;
    std::map<std::string, QIcon> images_;
};

} // namespace moorline
