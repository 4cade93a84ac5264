/*
 * Checks how report text is cut to the width of its box, from the printed PDF down to single
 * painted lines. The PDF test sends its cases through the fixture's print(), which lays them out
 * as labels of one page header, saves the report in a temporary directory and hands back the words
 * with their positions. The other tests call fittedText and drawFittingLine directly, and the
 * painting tests compare whole images, so a shift of one pixel fails even when the text is right.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/report/Report.h"
#include "tests/testkit/PdfText.h"

using namespace platform::report;

namespace {

const QString kEllipsis = QString(QChar(0x2026));

struct Case {
    const char* text;
    double widthMm;
    Qt::Alignment alignment;
    const char* printed;  // the words poppler reads back, joined by blanks
};

// Each case is a label of its own line in the page header, 10 mm apart.
class TextFit : public ::testing::Test {
  protected:
    testkit::PdfText print(const std::vector<Case>& cases) {
        Report report;
        // The band grows with the cases: five of them make it 50 mm high, so the last label, at 40
        // mm and 4 mm high, still lies inside it.
        Band& header = report.addBand(BandKind::PageHeader, 10.0 * static_cast<double>(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i) {
            auto& label = header.add<Label>(QRectF(20, 10.0 * static_cast<double>(i), cases[i].widthMm, 4));
            label.caption = QString::fromUtf8(cases[i].text);
            label.style.pointSize = 8;
            label.style.alignment = cases[i].alignment;
        }
        const QString pdf = dir.filePath("fit.pdf");
        report.saveToPdf(pdf);
        QDir().mkpath(SCREENSHOT_DIR);
        // The page pictures go to SCREENSHOT_DIR and not to dir, which is deleted together with
        // the fixture, so they can be looked at after the run.
        testkit::writePngPages(pdf, QDir(SCREENSHOT_DIR).filePath("report-text-fit"));
        return testkit::PdfText(pdf);
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(TextFit, TextThatDoesNotFitEndsWithAnEllipsisAndShowsItsStart) {
    const std::vector<Case> cases = {
        {"Araguaí", 30, Qt::AlignLeft, "Araguaí"},  // fits: printed whole
        {"Frigorífico Araguaí Ltda", 14, Qt::AlignLeft, "Frigorífico…"},
        {"Frigorífico Vale do Boi Ltda", 30, Qt::AlignRight, "Frigorífico Vale do…"},
        {"Frigorífico Vale do Boi", 50, Qt::AlignRight, "Frigorífico Vale do Boi"},
        {"Araguaí", 8, Qt::AlignHCenter, "Ara…"},
    };
    const testkit::PdfText read = print(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        // The first 10 mm lead from the band's coordinates to the page's: the third label, at 20
        // mm in the band, is looked for at 30 mm on the page. The left and right edges are shifted
        // in the same way.
        const double top = testkit::mmToPt(10 + 10.0 * static_cast<double>(i));
        const double left = testkit::mmToPt(10 + 20), right = testkit::mmToPt(10 + 20 + cases[i].widthMm);
        std::vector<std::string> words;
        for (const testkit::PdfWord& word : read.words) {
            // Takes the words from 1 pt above the box's top to 5 mm below it. As the labels are 10
            // mm apart, these ranges don't overlap and no word is counted for two cases.
            if (word.yMin < top - 1 || word.yMin > top + testkit::mmToPt(5))
                continue;
            words.push_back(word.text);
            EXPECT_GE(word.xMin, left - 0.5) << word.text << ": nothing before the box";
            EXPECT_LE(word.xMax, right + 0.5) << word.text << ": no glyph past the box";
        }
        std::string joined;
        for (const std::string& w : words)
            joined += (joined.empty() ? "" : " ") + w;
        // The cut falls where the font's widths put it; the start and the ellipsis are what count.
        const QString expected = QString::fromUtf8(cases[i].printed);
        // A cut text is compared loosely: without its last character, the ellipsis, it must be a
        // prefix of the full text. "Frigorífico Vale do…" passes because "Frigorífico Vale do"
        // starts the caption. The minimum of 3 characters rejects a lone ellipsis or one after a
        // single letter.
        if (expected.endsWith(kEllipsis)) {
            const QString shown = QString::fromStdString(joined);
            EXPECT_TRUE(shown.endsWith(kEllipsis)) << joined;
            EXPECT_TRUE(QString::fromUtf8(cases[i].text).startsWith(shown.chopped(1))) << joined;
            EXPECT_GE(shown.size(), 3) << joined;
        } else {
            EXPECT_EQ(joined, cases[i].printed);
        }
    }
}

TEST_F(TextFit, EveryLineOfATextIsFittedOnItsOwn) {
    const QFont font("Liberation Sans", 10);
    const QFontMetricsF metrics(font);
    // The box is exactly as wide as the longer word, so "Boi" fits while "Frigorífico Araguaí"
    // can't. In the two-line text only the second line may change, and the line break must
    // survive.
    const double width = metrics.horizontalAdvance("Frigorífico");
    EXPECT_EQ(fittedText("Boi\nFrigorífico Araguaí", metrics, width),
              "Boi\n" + metrics.elidedText("Frigorífico Araguaí", Qt::ElideRight, width));
    EXPECT_EQ(fittedText("Boi", metrics, width), "Boi");
    EXPECT_TRUE(fittedText("Frigorífico Araguaí", metrics, width).endsWith(kEllipsis));
    EXPECT_LE(metrics.horizontalAdvance(fittedText("Frigorífico Araguaí", metrics, width)), width);
}

// A line that fits is drawn from one layout of it; it must land on exactly the pixels that
// QPainter::drawText gives the same text in the same box.
TEST(FittingLine, DrawsTheSamePixelsAsDrawText) {
    const struct Case {
        const char* text;
        Qt::Alignment alignment;
    } cases[] = {
        {"Lote 12", Qt::AlignLeft},
        {"1.234,50", Qt::AlignRight},
        {"Ação às 10:00", Qt::AlignHCenter},
        {"Curral 7", Qt::AlignLeft | Qt::AlignVCenter},
        {"Raça 3", Qt::AlignRight | Qt::AlignVCenter},
        {"", Qt::AlignLeft},
    };
    // The fractional position and size make a difference in rounding between the two ways of
    // drawing visible as shifted pixels.
    const QRectF box(7.25, 5.5, 140.5, 13.75);
    const auto drawn = [&](const Case& c, bool byLayout) {
        QImage image(160, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font("Arial");
        font.setPointSizeF(10);
        painter.setFont(font);
        const QString text = QString::fromUtf8(c.text);
        // The result is checked as well as the picture: for the empty text both pictures stay
        // white, so only Drawn tells that the line was handled.
        if (byLayout)
            EXPECT_EQ(drawFittingLine(painter, box, c.alignment, text), LineFit::Drawn);
        else
            painter.drawText(box, static_cast<int>(c.alignment) | Qt::AlignTop | Qt::TextDontClip, text);
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(drawn(c, true), drawn(c, false));
    }
}

TEST(FittingLine, LeavesTooWideAndUnusualTextsToTheCaller) {
    QImage image(160, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Keeps the white picture as it is before the painter touches image, to compare with at the
    // end.
    const QImage blank = image;
    QPainter painter(&image);
    const QRectF box(0, 0, 60, 14);
    EXPECT_EQ(drawFittingLine(painter, box, Qt::AlignLeft, "Frigorífico Vale do Boi Ltda"), LineFit::TooWide);
    // NotPlain is a different answer from TooWide: a line break, an ampersand, right-to-left
    // letters or a bottom alignment gives it, even for texts as short as "P&D" or "Boi".
    EXPECT_EQ(drawFittingLine(painter, box, Qt::AlignLeft, "duas\nlinhas"), LineFit::NotPlain);
    EXPECT_EQ(drawFittingLine(painter, box, Qt::AlignLeft, "P&D"), LineFit::NotPlain);
    EXPECT_EQ(drawFittingLine(painter, box, Qt::AlignLeft, "שלום"), LineFit::NotPlain);
    EXPECT_EQ(drawFittingLine(painter, box, Qt::AlignBottom, "Boi"), LineFit::NotPlain);
    painter.end();
    EXPECT_EQ(image, blank) << "nothing is drawn for a text left to the caller";
}
