#pragma once

#include <QString>

#include <string>
#include <vector>

namespace testkit {

// A word of a PDF page as poppler reads it back, in points from the top left corner of its page.
struct PdfWord {
    int page;  // 1-based
    double xMin, yMin, xMax, yMax;
    std::string text;
};

struct PdfPage {
    double width, height;
};

// The words and page sizes of a PDF file (pdftotext -bbox); raises when poppler cannot read it.
struct PdfText {
    explicit PdfText(const QString& path);

    std::vector<PdfPage> pages;
    std::vector<PdfWord> words;

    // Words with this exact text, in reading order.
    std::vector<PdfWord> find(const std::string& text) const;
    // The one word with this text; raises when there is none or several.
    PdfWord only(const std::string& text) const;
    // Of the words with this text, the one nearest the top of its page and the one nearest the foot
    // (on the last page that has it); raise when there is none.
    PdfWord highest(const std::string& text) const;
    PdfWord lowest(const std::string& text) const;
    // The words of a page joined by blanks, in reading order.
    std::string pageText(int page) const;
};

// PDF points from millimetres and from pixels of a 96-dpi screen.
constexpr double mmToPt(double mm) {
    return mm * 72.0 / 25.4;
}
constexpr double pxToPt(double px) {
    return px * 0.75;
}

// The number of pictures drawn in a PDF file (pdfimages -list).
int pdfImageCount(const QString& path);

// The document information of a PDF file as pdfinfo reads it; empty texts for what it does not have.
struct PdfInfo {
    std::string title;
    std::string author;
    std::string creator;
};
PdfInfo pdfInfo(const QString& path);

// Raises with qpdf's report when qpdf --check finds a fault or a warning in the file's structure.
void checkPdfStructure(const QString& path);

// Writes each page as <prefix>-<n>.png (pdftoppm) for a reviewer to look at.
void writePngPages(const QString& pdf, const QString& prefix);

}  // namespace testkit
