// kravo-host as a user starts it without a display: the console of the demo plant, written as a PNG.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "tests/testkit/PdfText.h"
#include "tests/testkit/TestDatabase.h"

namespace {

// Runs the command through the shell, so arguments with spaces need quotes, and returns both
// output streams as one text. The exit status is dropped, and a pipe that cannot be opened gives
// an empty string; callers judge by the files written and use the text as the failure message.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
    std::string output;
    std::array<char, 512> buffer{};
    // A line longer than the buffer arrives in pieces, which joining makes whole again.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

// Compares red, green and blue only: the mask removes the alpha byte, so 0xffffaeae and 0x00ffaeae
// count as the same colour.
int pixelsOfColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}

// A window's captions as the walk wrote them beside its picture: "objectName\ttext" lines, keyed by
// the object's name and its place among the objects of that name.
std::map<std::pair<QString, int>, QString> captionsBeside(const QString& picture) {
    QFile file(QString(picture).replace(".png", ".captions.txt"));
    std::map<std::pair<QString, int>, QString> captions;
    if (!file.open(QIODevice::ReadOnly))
        return captions;
    std::map<QString, int> seen;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString name = line.section('\t', 0, 0);
        if (line.contains('\t'))
            captions[{name, ++seen[name]}] = line.section('\t', 1);
    }
    return captions;
}

// Whether a caption reads the same in Portuguese and English only because nobody translated it:
// it has a word of three letters or more beyond the names both languages share.
bool readsUntranslated(const QString& caption) {
    static const QStringList kShared = {"API", "JOB", "Job",  "OK",   "CSV", "PDF", "SOAP",    "REST",
                                        "Id",  "LOG", "Json", "JSON", "Url", "URL", "Resolve", "SIF"};
    const QStringList words =
        QString(caption).remove('&').split(QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts);
    return std::any_of(words.begin(), words.end(),
                       [](const QString& w) { return w.size() >= 3 && !kShared.contains(w); });
}

// The captions of our own windows that the walk found untranslated, one line each. Message boxes
// carry the module's Portuguese messages, but for the exports'; data-aware labels and a search
// dialog's columns (the caller's field names) show data.
std::string untranslatedCaptions(const QString& folder) {
    std::string found;
    for (const QString& picture : QDir(folder).entryList({"pt-BR-*.png"})) {
        if (picture.contains("QMessageBox") && !picture.contains("-export"))
            continue;
        const auto portuguese = captionsBeside(QDir(folder).filePath(picture));
        for (const char* language : {"es", "en"}) {
            const auto other = captionsBeside(
                QDir(folder).filePath(QString(picture).replace("pt-BR-", QString(language) + "-")));
            for (const auto& [key, text] : portuguese) {
                const auto same = other.find(key);
                // A message box's title and buttons are the toolkit's; its message is ours.
                if (same == other.end() || same->second != text ||
                    (picture.contains("QMessageBox") && key.first != "qt_msgbox_label") ||
                    key.first.contains(QRegularExpression("^DB[A-Z]*_")) ||
                    (picture.contains("F_PesquisaGlobal") && key.first.contains("Grid")))
                    continue;
                // Spanish shares many words with Portuguese; letters of Portuguese alone give it away.
                if (std::string(language) == "en" ? readsUntranslated(text)
                                                  : text.contains(QRegularExpression("[ãõçêâÃÕÇ]")))
                    found += std::string(language) + " " + picture.toStdString() + " " +
                             key.first.toStdString() + ": " + text.toStdString() + "\n";
            }
        }
    }
    return found;
}

}  // namespace

TEST(HostSnapshot, WritesTheMaximizedConsoleWithTheDemoPlantsJobs) {
    testkit::TestDatabase database;
    QTemporaryDir folder;
    // The connection string has spaces, hence the single quotes. Its options part makes the
    // session take the role kravo_user from the start.
    const std::string output =
        run(std::string(KRAVO_HOST_PATH) + " --server '" + database.connectionString("kravo_admin") +
            " options=-crole=kravo_user' --snapshot " + folder.path().toStdString());
    const QString png = QDir(folder.path()).filePath("01-F_ConsoleIntegracao.png");
    // Stops here if the host did not name the file, since the checks below need the picture.
    ASSERT_NE(output.find(png.toStdString()), std::string::npos) << output;
    // The console must be the only window written.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << output;

    const QImage console(png);
    EXPECT_EQ(console.size(), QSize(1366, 768));
    // The stopped GTA job paints its whole row light red, far more than the legend's swatch.
    EXPECT_GT(pixelsOfColour(console, qRgb(255, 174, 174)), 1000);
    // The dark headers of the job columns.
    EXPECT_GT(pixelsOfColour(console, qRgb(58, 110, 165)), 1000);
    // Keeps a copy outside the temporary folder, which is deleted when the test ends.
    QDir().mkpath(SCREENSHOT_DIR);
    console.save(QDir(SCREENSHOT_DIR).filePath("kravo-host-console.png"));
}

TEST(HostSnapshot, SnapshotAllWalksEveryWindowAndStateInTheThreeLanguages) {
    testkit::TestDatabase database;
    QTemporaryDir folder;
    const std::string output =
        run(std::string(KRAVO_HOST_PATH) + " --server '" + database.connectionString("kravo_admin") +
            " options=-crole=kravo_user' --snapshot-all " + folder.path().toStdString());
    const char* const pictures[] = {
        "F_ConsoleIntegracao-list",
        "F_ConsoleIntegracao-list-scrolled-right",
        "F_ConsoleIntegracaoDetalhe-editor-rest",
        "F_ConsoleIntegracaoDetalhe-editor-soap",
        "F_ConsoleIntegracaoDetalhe-editor-stored-procedure",
        "F_PesquisaGlobal2-api-search",
        "F_ConsoleIntegracaoDetalheLog-opened",
        "QMessageBox-export-nothing-listed-message-warning",
        "F_ConsoleIntegracaoDetalheLog-with-entries",
        "QMessageBox-export-message-confirmation",
        "F_ConsoleIntegracaoDetalheLog-waiting",
        "F_ConsoleIntegracaoDetalheLog-own-filter",
        "F_ConsoleIntegracaoDetalheLog-followed-link",
        "F_JobHistory-runs",
        "F_ConsoleIntegracaoDetalheLog-with-sub-items",
        "F_ConsoleIntegracaoDetalheLogJson-document",
        "F_ConsoleIntegracaoDetalhe-editor-read-only",
        "F_PesquisaGlobal-search",
        "F_PesquisaGlobal5-search",
        "F_PesquisaGlobal5Report-multiple-selection",
        "F_FiltroGlobal2-filter-builder",
        "QMessageBox-filter-date-message-error",
        "QMessageBox-filter-criterion-message-error",
        "ReportPreview-listing-page-1",
        "ReportPreview-listing-last-page",
        "F_Erro-error",
        "F_Erro-error-technical-text-menu",
        "F_ProcessarContabilizacaoInconsistencia-accounting",
        "QMessageBox-module-message-information",
        "QMessageBox-module-message-warning",
        "QMessageBox-module-message-error",
        "QMessageBox-module-message-confirmation",
        "QMessageBox-message-warning",
    };
    // Every window in every state and language: no Alt+letter is answered by two controls.
    std::string clashes;
    for (std::size_t at = output.find("duplicate mnemonic"); at != std::string::npos;
         at = output.find("duplicate mnemonic", at + 1))
        clashes += output.substr(at, output.find('\n', at) - at) + "\n";
    EXPECT_EQ(clashes, "");
    // Nor does a caption of our own stay Portuguese in Spanish or English.
    EXPECT_EQ(untranslatedCaptions(folder.path()), "");
    QDir().mkpath(SCREENSHOT_DIR);
    for (const char* language : {"pt-BR", "es", "en"}) {
        for (const char* picture : pictures) {
            const QString name = QString("%1-%2.png").arg(language, picture);
            SCOPED_TRACE(name.toStdString());
            const QImage image(QDir(folder.path()).filePath(name));
            ASSERT_FALSE(image.isNull()) << output;
            // Not blank: a window shows more than a handful of colours.
            std::set<QRgb> colours;
            for (int y = 0; y < image.height() && colours.size() < 10; y += 7)
                for (int x = 0; x < image.width() && colours.size() < 10; x += 7)
                    colours.insert(image.pixel(x, y));
            EXPECT_GE(colours.size(), 10u);
            image.save(QDir(SCREENSHOT_DIR).filePath("snapshot-all-" + name));
        }
        // The listing's preview went on to another page.
        const auto listing = [&](const char* page) {
            return QImage(
                QDir(folder.path()).filePath(QString("%1-ReportPreview-listing-%2.png").arg(language, page)));
        };
        EXPECT_NE(listing("page-1"), listing("last-page")) << language;
        // The host announced its company: the listing prints the company's logo (red, green and
        // blue stripes) and the accounting report the company's name.
        EXPECT_GT(pixelsOfColour(listing("page-1"), qRgb(160, 0, 0)), 500) << language;
        const QString accounting =
            QDir(folder.path())
                .filePath(QString("%1-F_ProcessarContabilizacaoInconsistencia-accounting-report.pdf")
                              .arg(language));
        EXPECT_NE(testkit::PdfText(accounting).pageText(1).find("Empresa: FRIGORÍFICO VALE DO BOI LTDA"),
                  std::string::npos)
            << language;
        EXPECT_EQ(testkit::pdfInfo(accounting).author, "FRIGORÍFICO VALE DO BOI LTDA") << language;
    }
}
