// Images drawn from the SVG artwork at the screen's device pixel ratio: the about window's icon
// stays sharp at a scale factor of 2 instead of being a 64 px rendering scaled up.
#include "menubar/app/ImageLibrary.h"
#include "menubar/app/MLAboutViewController.h"
#include "tests/unit/menubar/MenubarFixture.h"

#include <QImage>
#include <QLabel>

namespace moorline {
namespace {

// How steeply neighbouring pixels differ (squared steps): a drawing made at the size has crisp
// edges, a smaller rendering scaled up spreads each edge over two pixels.
long edgeEnergy(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto square = [](int step) { return static_cast<long>(step) * step; };
    long energy = 0;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 1; x < rgba.width(); ++x)
            energy += square(qAlpha(rgba.pixel(x, y)) - qAlpha(rgba.pixel(x - 1, y))) +
                      square(qGray(rgba.pixel(x, y)) - qGray(rgba.pixel(x - 1, y)));
    return energy;
}

class Artwork : public test::MenubarFixture {};

TEST_F(Artwork, DrawingsHaveTheScreensPixelRatio) {
    const QPixmap sharp = images.drawing("k_lock_blue", 64, 2.0);
    EXPECT_EQ(sharp.size(), QSize(128, 128));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    const QImage scaledUp = images.imageNamed("k_lock_blue")
                                .pixmap(64, 64)
                                .toImage()
                                .scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(edgeEnergy(sharp.toImage()), edgeEnergy(scaledUp) * 3 / 2);

    // Neither a drawing nor a rendering of that name: nothing is shown.
    EXPECT_TRUE(images.drawing("no_such_image", 64, 2.0).isNull());

    MLAboutViewController about({"1.0.0", strings, images});
    const QLabel* icon = nullptr;
    for (const QLabel* label : about.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            icon = label;
    ASSERT_TRUE(icon);
    const qreal ratio = about.devicePixelRatioF();
    EXPECT_EQ(icon->pixmap().devicePixelRatio(), ratio);
    EXPECT_EQ(icon->pixmap().size(), QSize(64, 64) * ratio);
}

} // namespace
} // namespace moorline
