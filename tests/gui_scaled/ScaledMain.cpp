// GoogleTest entry point for the window at twice its size: the scale and the screens have to be
// set before the application object exists. Two offscreen screens side by side: a large one on
// which the window fits at this scale, and a 1024×768 one (512×384 window pixels) on which it
// does not.

#include "ScaledScreens.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(zuvo::test::kScaledScreensJson) < 0) {
        return 2;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(zuvo::test::kScale));
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
