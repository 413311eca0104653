// The icon maker: writes the program icon into a hicolor theme tree at build time,
// <out>/hicolor/<n>x<n>/apps/mixora.png for every size the desktops ask for and
// <out>/hicolor/scalable/apps/mixora.svg, all painted by the same code.
#include "resources/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mixora_icon_maker <output folder>\n");
        return 2;
    }
    // Painting text needs the fonts of a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]) + "/hicolor/";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = out + QString("%1x%1/apps/").arg(size);
        if (!QDir().mkpath(folder) || !programIcon(size).save(folder + "mixora.png")) {
            std::fprintf(stderr, "mixora_icon_maker: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    const QString scalable = out + "scalable/apps/";
    QDir().mkpath(scalable);
    QSvgGenerator svg;
    svg.setFileName(scalable + "mixora.svg");
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle("Mixora");
    svg.setDescription("The Mixora program icon");
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "mixora_icon_maker: cannot write %s\n", qPrintable(scalable));
        return 1;
    }
    paintProgramIcon(p, 256);
    p.end();
    return 0;
}
