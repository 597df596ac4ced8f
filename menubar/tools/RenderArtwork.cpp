// moorline-render-artwork SVG_DIR PNG_DIR: renders every drawing SVG_DIR/NAME.svg to
// PNG_DIR/NAME-SIZE.png at the sizes trays and menus use. The PNGs are kept in the repository,
// so this runs only when a drawing changes (scripts/render-artwork).
#include "menubar/app/ImageLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Returns 2 for wrong arguments and 1 when the output directory, a drawing or a PNG fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: moorline-render-artwork SVG_DIR PNG_DIR\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QDir input(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    // mkpath also creates missing parents and succeeds when the directory is there already.
    if (!QDir().mkpath(output.path())) {
        std::fprintf(stderr, "moorline-render-artwork: cannot create %s\n", argv[2]);
        return 1;
    }
    // Remembers a failure while the remaining drawings are still rendered, so one run reports each
    // bad file.
    int status = 0;
    for (const QFileInfo& drawing : input.entryInfoList({QStringLiteral("*.svg")}, QDir::Files)) {
        QSvgRenderer renderer(drawing.filePath());
        if (!renderer.isValid()) {
            std::fprintf(stderr, "moorline-render-artwork: %s is not a valid drawing\n",
                         qPrintable(drawing.filePath()));
            status = 1;
            continue;
        }
        for (int size : moorline::ImageLibrary::kSizes) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels; without this, places the drawing leaves free
            // would show garbage instead of transparency.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            // Painting has to be finished before the image is saved.
            painter.end();
            // completeBaseName cuts only the last suffix: "tray.dark.svg" at size 22 would become
            // "tray.dark-22.png".
            const QString name =
                QStringLiteral("%1-%2.png").arg(drawing.completeBaseName()).arg(size);
            if (!image.save(output.filePath(name))) {
                std::fprintf(stderr, "moorline-render-artwork: cannot write %s\n",
                             qPrintable(output.filePath(name)));
                status = 1;
            }
        }
    }
    return status;
}
