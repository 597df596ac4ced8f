/*
 * Finds images by name in an artwork directory and turns them into icons and pixmaps. imageNamed()
 * assembles an icon from PNG files once and keeps it in images_, while drawing() renders an SVG
 * afresh at each call and falls back to that cached icon when no SVG loads. On a dark panel both
 * look for the "-dark" variant first. Without a directory both give null images.
 */
#include "menubar/app/ImageLibrary.h"

#include "common/MLPaths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <cmath>

namespace moorline {

ImageLibrary::ImageLibrary(std::optional<std::string> artworkDirectory, bool darkPanel)
    : directory_(std::move(artworkDirectory)), darkPanel_(darkPanel) {}

std::optional<std::string> ImageLibrary::defaultDirectory() {
    const std::string resources = MLPaths::sharedInstance().resourceDirectory();
    if (resources.empty())
        return std::nullopt;
    return resources + "/artwork";
}

bool ImageLibrary::paletteIsDark() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

QIcon ImageLibrary::imageNamed(const std::string& name) {
    auto found = images_.find(name);
    // A null icon is cached as well, so a name without files is searched on disk once and files
    // added later go unnoticed.
    if (found == images_.end())
        found = images_.emplace(name, load(name)).first;
    return found->second;
}

QPixmap ImageLibrary::drawing(const std::string& name, int size, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QSvgRenderer renderer;
    const auto loaded = [&](const std::string& stem) {
        const QString path = QString::fromStdString(*directory_ + "/" + stem + ".svg");
        return QFileInfo::exists(path) && renderer.load(path);
    };
    // The directory test comes first because the lambda dereferences directory_.
    if (!directory_ || !((darkPanel_ && loaded(name + "-dark")) || loaded(name)))
        return imageNamed(name).pixmap(QSize(size, size), ratio);
    // 22 logical pixels at ratio 1.5 give a 33 pixel bitmap. The ratio is set on it only after
    // painting, so that the render rectangle counts in bitmap pixels.
    const int pixels = static_cast<int>(std::lround(size * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon ImageLibrary::load(const std::string& name) const {
    QIcon icon;
    if (!directory_)
        return icon;
    const auto addRenderings = [&](const std::string& stem) {
        for (int size : kSizes) {
            const QString path = QString::fromStdString(*directory_ + "/" + stem + "-" +
                                                        std::to_string(size) + ".png");
            if (!QFileInfo::exists(path))
                continue;
            icon.addFile(path, QSize(size, size));
            // A toggle that cannot be chosen still shows its state in colour.
            icon.addFile(path, QSize(size, size), QIcon::Disabled);
        }
    };
    if (darkPanel_)
        addRenderings(name + "-dark");
    // A single dark size is enough to keep the plain renderings out; the two sets are not mixed.
    if (icon.isNull())
        addRenderings(name);
    return icon;
}

} // namespace moorline
