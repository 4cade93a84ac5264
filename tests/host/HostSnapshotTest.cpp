// kravo-host as a user starts it without a display: the console of the demo plant, written as a PNG.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <memory>

#include "tests/testkit/TestDatabase.h"

namespace {

std::string run(const std::string& command) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
    std::string output;
    std::array<char, 512> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

int pixelsOfColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}

}  // namespace

TEST(HostSnapshot, WritesTheMaximizedConsoleWithTheDemoPlantsJobs) {
    testkit::TestDatabase database;
    QTemporaryDir folder;
    const std::string output =
        run(std::string(KRAVO_HOST_PATH) + " --server '" + database.connectionString("kravo_admin") +
            " options=-crole=kravo_user' --snapshot " + folder.path().toStdString());
    const QString png = QDir(folder.path()).filePath("01-F_ConsoleIntegracao.png");
    ASSERT_NE(output.find(png.toStdString()), std::string::npos) << output;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << output;

    const QImage console(png);
    EXPECT_EQ(console.size(), QSize(1366, 768));
    // The stopped GTA job paints its whole row light red, far more than the legend's swatch.
    EXPECT_GT(pixelsOfColour(console, qRgb(255, 174, 174)), 1000);
    // The dark headers of the job columns.
    EXPECT_GT(pixelsOfColour(console, qRgb(58, 110, 165)), 1000);
    QDir().mkpath(SCREENSHOT_DIR);
    console.save(QDir(SCREENSHOT_DIR).filePath("kravo-host-console.png"));
}
