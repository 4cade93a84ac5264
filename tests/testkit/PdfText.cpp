/*
 * Reads PDFs for tests by running command-line tools and parsing what they print. The constructor
 * of PdfText fills pages and words once from pdftotext, and its search methods work on those lists
 * without running anything again. The free functions start a tool on each call. They share run(),
 * so a tool that fails raises an exception.
 */
#include "tests/testkit/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace testkit {

namespace {

// Arguments go to the program without a shell, so paths need no quoting. Failing to start, running
// beyond 60 seconds, crashing and a nonzero exit code all throw.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString unescape(QString text) {
    // The ampersand comes last: "&amp;lt;" stands for the literal text "&lt;", and replacing it
    // first would turn that into "<".
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

}  // namespace

PdfText::PdfText(const QString& path) {
    const QString html = run("pdftotext", {"-bbox", path, "-"});
    // One pattern matches both elements: groups 1 and 2 belong to a page, 3 to 7 to a word. An
    // empty group 1 therefore means a word.
    static const QRegularExpression kElement(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = kElement.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        // A page's element precedes its words, so the number of pages read so far is the current
        // page number, counted from 1.
        words.push_back({static_cast<int>(pages.size()), m.captured(3).toDouble(), m.captured(4).toDouble(),
                         m.captured(5).toDouble(), m.captured(6).toDouble(),
                         unescape(m.captured(7)).toStdString()});
    }
}

// Compares whole words, case included. pdftotext splits text at spaces, so a phrase has to be
// looked up word by word.
std::vector<PdfWord> PdfText::find(const std::string& text) const {
    std::vector<PdfWord> found;
    for (const PdfWord& w : words)
        if (w.text == text)
            found.push_back(w);
    return found;
}

PdfWord PdfText::only(const std::string& text) const {
    const std::vector<PdfWord> found = find(text);
    if (found.size() != 1)
        throw std::runtime_error("\"" + text + "\" appears " + std::to_string(found.size()) +
                                 " times in the PDF");
    return found.front();
}

PdfWord PdfText::highest(const std::string& text) const {
    const std::vector<PdfWord> found = find(text);
    if (found.empty())
        throw std::runtime_error("\"" + text + "\" is not in the PDF");
    // Pairs compare the page first, and y grows downwards from the top of the page. A word at y
    // 700 on page 1 is thus higher than one at y 50 on page 2.
    return *std::ranges::min_element(found, {}, [](const PdfWord& w) { return std::pair(w.page, w.yMin); });
}

PdfWord PdfText::lowest(const std::string& text) const {
    const std::vector<PdfWord> found = find(text);
    if (found.empty())
        throw std::runtime_error("\"" + text + "\" is not in the PDF");
    // Uses the same order as highest(), so a word at y 50 on page 2 is lower than one at y 700 on
    // page 1.
    return *std::ranges::max_element(found, {}, [](const PdfWord& w) { return std::pair(w.page, w.yMin); });
}

std::string PdfText::pageText(int page) const {
    std::string text;
    for (const PdfWord& w : words)
        if (w.page == page)
            text += (text.empty() ? "" : " ") + w.text;
    return text;
}

int pdfImageCount(const QString& path) {
    // Two heading lines, then one line per picture.
    return static_cast<int>(run("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts).size()) - 2;
}

PdfInfo pdfInfo(const QString& path) {
    PdfInfo info;
    for (const QString& line : run("pdfinfo", {"-enc", "UTF-8", path}).split('\n')) {
        // Splits at the first colon, so a title such as "A: B" stays whole. A line without a colon
        // matches no key.
        const qsizetype colon = line.indexOf(':');
        const QString key = line.left(colon);
        const std::string value = line.mid(colon + 1).trimmed().toStdString();
        if (key == "Title")
            info.title = value;
        else if (key == "Author")
            info.author = value;
        else if (key == "Creator")
            info.creator = value;
    }
    return info;
}

// qpdf also exits with a nonzero code for mere warnings, so those throw too.
void checkPdfStructure(const QString& path) {
    run("qpdf", {"--check", path});
}

// Renders at 80 dots per inch, one file per page, named after the prefix with a hyphen and the
// page number.
void writePngPages(const QString& pdf, const QString& prefix) {
    run("pdftoppm", {"-png", "-r", "80", pdf, prefix});
}

}  // namespace testkit
