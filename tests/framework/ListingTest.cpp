// The printed listing of a browse window's grid, read back from the PDF the preview saves.
#include "tests/framework/WindowTest.h"

#include <QApplication>
#include <QPrintPreviewWidget>

#include "platform/report/ReportPreview.h"
#include "tests/testkit/PdfText.h"

using platform::ui::GridColumn;
using testkit::mmToPt;
using testkit::pxToPt;

namespace {

// A browse window whose printed grid each test lays out.
class ListableWindow : public TF_EntryGrid5 {
  public:
    explicit ListableWindow(const std::string& sql) {
        setObjectName("F_Listavel");
        // The listing's heading is built from this title (\"Listagem Empresas\"), and the saved
        // PDF's title too, so the tests look for the word \"Empresas\" to locate the heading.
        setWindowTitle("Empresas");
        MainTable.sql().setText(sql);
    }
    // Sets the window's own Grid member, which is enough for Print to find the columns. They are
    // taken by value so that they can be moved into the grid.
    void useGrid(std::vector<GridColumn> columns) {
        Grid = new platform::ui::DataGrid(clientArea(), "DBGrid1");
        for (GridColumn& c : columns)
            Grid->addColumn(std::move(c));
        Grid->setDataSource(&DS_MainTable);
    }
    // Unlike useGrid this does not register the view: the caller must store the result in cxGridTV
    // or, for a banded view, in cxGridBandTV before printing.
    platform::ui::GridTableView* useView(std::vector<GridColumn> columns, bool banded) {
        auto* view = new platform::ui::GridTableView(clientArea(), "cxGrid1DBTableView1", banded);
        for (GridColumn& c : columns)
            view->addColumn(std::move(c));
        view->setDataSource(&DS_MainTable);
        return view;
    }
};

// The fixed order by keeps the rows in the same sequence in each run. The tests lay out a few of
// these fields and leave the others unprinted.
const char* kCompaniesQuery =
    "select codigo_empresa, razao_social, nome_fantasia, cidade, uf from kravo_fis.empresa order by "
    "codigo_empresa";
// Positions read from the PDF are in points, so the 10 mm left margin is converted once here.
// Expected places are this margin plus a pixel offset, with 1.5 points allowed for rounding and
// glyph edges.
const double kLeft = mmToPt(10), kTolerance = 1.5;

// The width is in screen pixels, the unit the expected positions below are worked out in before
// pxToPt converts them.
GridColumn column(const char* field, const char* caption, int width, bool visible = true) {
    GridColumn c{field, field, caption, width};
    c.visible = visible;
    return c;
}

class Listing : public WindowTest {
  protected:
    // Prints the window's listing through its Print button and reads the PDF the preview saves.
    testkit::PdfText print(ListableWindow& window, const QString& name) {
        // The table is opened here, so a test passes its window in with the grid set up and the
        // table still to be opened.
        window.MainTable.open();
        const QString pdf = outputPath(name + ".pdf");
        // The preview is modal, so this must be in place before the click: it runs while
        // runClickHandler is still waiting, and the closing click at its end lets that call
        // return. Each call of print replaces the handler of the one before.
        script.onModal = [&](platform::ui::Form& form) {
            auto& preview = dynamic_cast<platform::report::ReportPreview&>(form);
            previewPages = preview.pageCount();
            preview.grab().save(outputPath(name + "_preview.png"));
            preview.savePdf(pdf);
            preview.B_Fechar->runClickHandler();
        };
        window.B_Print->runClickHandler();
        testkit::writePngPages(pdf, outputPath(name));
        return testkit::PdfText(pdf);
    }
    // Page count shown by the last preview, kept so that a test can compare it with the pages of
    // the saved PDF.
    int previewPages = 0;
};

// The first column starts at pixel 1 and a gap of 10 follows each column. Código therefore ends at
// 1 + 60 = 61, Razão starts at 71, and UF at 71 + 250 + 10 = 331. It ends at 371, well inside the
// 718 pixels of a portrait line, so the page is not turned.
TEST_F(Listing, NarrowGridPrintsInPortraitWithTheTitleAndTheFooterInTheirPlaces) {
    ListableWindow window(kCompaniesQuery);
    window.useGrid({column("codigo_empresa", "Código", 60), column("razao_social", "Razão", 250),
                    column("uf", "UF", 40)});
    const testkit::PdfText text = print(window, "listing_portrait");

    EXPECT_EQ(previewPages, 1);
    ASSERT_EQ(text.pages.size(), 1u);
    EXPECT_LT(text.pages[0].width, text.pages[0].height);
    EXPECT_NE(text.pageText(1).find("Listagem Empresas"), std::string::npos) << text.pageText(1);
    // The printable width in portrait is 190 mm, so the heading must end 200 mm from the left edge
    // of the paper.
    EXPECT_NEAR(text.only("Empresas").xMax, kLeft + mmToPt(190), kTolerance) << "title right-aligned";
    // A numeric column on the right of its place, a text column on the left, titles as their data.
    EXPECT_NEAR(text.only("Código").xMax, kLeft + pxToPt(61), kTolerance);
    EXPECT_NEAR(text.only("Razão").xMin, kLeft + pxToPt(71), kTolerance);
    EXPECT_NEAR(text.only("UF").xMin, kLeft + pxToPt(331), kTolerance);
    EXPECT_NEAR(text.only("Emissão:").xMin, kLeft + pxToPt(420), kTolerance);
    EXPECT_NEAR(text.only("Página:").xMin, kLeft + pxToPt(618), kTolerance);
    EXPECT_NEAR(text.only("KRAVO").yMin, text.only("Emissão:").yMin, kTolerance);
    // This is the company code 2 in the data row. It ends at pixel 61, where its title Código
    // ends, because the column is numeric.
    EXPECT_NEAR(text.only("2").xMax, kLeft + pxToPt(61), kTolerance);
    EXPECT_NEAR(text.find("Frigorífico").front().xMin, kLeft + pxToPt(71), kTolerance);
    EXPECT_EQ(text.only("SP").page, 1);
}

// The PDF the preview saves is titled as the listing, written by the company announced on the
// connection and created by the module; without a company it has no author.
TEST_F(Listing, TheSavedPdfCarriesTheListingsTitleTheCompanyAndTheModule) {
    ListableWindow window(kCompaniesQuery);
    window.useGrid({column("codigo_empresa", "Código", 60), column("uf", "UF", 40)});
    for (const auto& [company, author] :
         {std::pair{"NULL", ""}, std::pair{"2", "FRIGORÍFICO VALE DO BOI LTDA - FILIAL ARAGUAÍNA"}}) {
        SCOPED_TRACE(company);
        // The company is announced by SQL on the host's connection and not through the module's
        // SetEmpresa, so the author can be right only if it is read from the session.
        testkit::exec(host.get(), std::string("CALL pkg_kravo.set_empresa(") + company + ")");
        print(window, "listing_info");

        // Both rounds save under the same name, so the file must be checked before the next round
        // writes over it.
        const QString pdf = outputPath("listing_info.pdf");
        EXPECT_NO_THROW(testkit::checkPdfStructure(pdf));
        const testkit::PdfInfo info = testkit::pdfInfo(pdf);
        EXPECT_EQ(info.title, "Listagem Empresas");
        EXPECT_EQ(info.author, author);
        EXPECT_EQ(info.creator, "KRAVO - Console de Integração");
    }
}

// The columns start at 1, 211, 421 and 631. The fourth would end at 831, past the 718 pixels of a
// portrait line, but fits the 1046 of a landscape one. The footer fields on the right move by the
// difference, 1046 - 718 = 328: from 420 to 748 and from 618 to 946.
TEST_F(Listing, FourthColumnCrossingTheMarginTurnsThePageAndShiftsTheFooter) {
    ListableWindow window(kCompaniesQuery);
    window.useGrid({column("codigo_empresa", "Código", 200), column("razao_social", "Razão", 200),
                    column("nome_fantasia", "Fantasia", 200), column("cidade", "Cidade", 200)});
    const testkit::PdfText text = print(window, "listing_landscape");

    ASSERT_EQ(text.pages.size(), 1u);
    EXPECT_GT(text.pages[0].width, text.pages[0].height);
    EXPECT_NEAR(text.only("Cidade").xMin, kLeft + pxToPt(631), kTolerance);
    EXPECT_NEAR(text.only("Barretos").xMin, kLeft + pxToPt(631), kTolerance);
    EXPECT_NEAR(text.only("Emissão:").xMin, kLeft + pxToPt(420 + 328), kTolerance);
    EXPECT_NEAR(text.only("Página:").xMin, kLeft + pxToPt(618 + 328), kTolerance);
    // The digit 1 can also be a company code in the rows, so the lowest one on the page is taken
    // as the page number. It ends at the right margin, pixel 1046.
    EXPECT_NEAR(text.lowest("1").xMax, kLeft + pxToPt(718 + 328), kTolerance);
    EXPECT_NEAR(text.only("KRAVO").xMin, kLeft + pxToPt(4), 4.0) << "the product line stays at the left";
    EXPECT_NEAR(text.only("Empresas").xMax, text.pages[0].width - kLeft, kTolerance);
}

// Razão would run from 111 to 1211, beyond even the 1046 pixels of a landscape line. Its title and
// its data are both dropped, and UF starts at 111, the place Razão would have had.
TEST_F(Listing, ColumnTooWideEvenForLandscapeIsLeftOutAndTheNextTakesItsPlace) {
    ListableWindow window(kCompaniesQuery);
    window.useGrid({column("codigo_empresa", "Código", 100), column("razao_social", "Razão", 1100),
                    column("uf", "UF", 40)});
    const testkit::PdfText text = print(window, "listing_left_out");

    EXPECT_TRUE(text.find("Razão").empty());
    EXPECT_TRUE(text.find("Frigorífico").empty());
    EXPECT_NEAR(text.only("UF").xMin, kLeft + pxToPt(111), kTolerance);
    EXPECT_NEAR(text.only("SP").xMin, kLeft + pxToPt(111), kTolerance);
    EXPECT_GT(text.pages[0].width, text.pages[0].height) << "the page turned before the column was dropped";
}

// The same column is printed twice, through the window's Grid and through cxGridTV. It covers
// pixels 1 to 301, so text on the left starts at 1 and text on the right ends at 301.
TEST_F(Listing, GridViewsPrintTextOnTheRightWhereTheDataGridPrintsItOnTheLeft) {
    const std::vector<GridColumn> columns{column("razao_social", "Razão", 300)};
    ListableWindow gridWindow(kCompaniesQuery);
    gridWindow.useGrid(columns);
    ListableWindow viewWindow(kCompaniesQuery);
    viewWindow.cxGridTV = viewWindow.useView(columns, false);

    const testkit::PdfText left = print(gridWindow, "listing_grid_alignment");
    const testkit::PdfText right = print(viewWindow, "listing_view_alignment");

    EXPECT_NEAR(left.find("Frigorífico").front().xMin, kLeft + pxToPt(1), kTolerance);
    EXPECT_NEAR(left.only("Razão").xMin, kLeft + pxToPt(1), kTolerance);
    // Other rows may hold the same word, so the highest one is measured, which belongs to the
    // first row that has it.
    EXPECT_NEAR(right.highest("Ltda").xMax, kLeft + pxToPt(301), kTolerance);
    EXPECT_NEAR(right.only("Razão").xMax, kLeft + pxToPt(301), kTolerance);
}

// The column uf is hidden in both windows. The plain view prints it all the same, and the banded
// view skips it with its data.
TEST_F(Listing, OnlyTheBandedViewLeavesItsHiddenColumnsOut) {
    const std::vector<GridColumn> columns{column("razao_social", "Razão", 250), column("uf", "UF", 40, false),
                                          column("cidade", "Cidade", 120)};
    ListableWindow tableWindow(kCompaniesQuery);
    tableWindow.cxGridTV = tableWindow.useView(columns, false);
    ListableWindow bandedWindow(kCompaniesQuery);
    bandedWindow.cxGridBandTV = bandedWindow.useView(columns, true);

    const testkit::PdfText allColumns = print(tableWindow, "listing_view_hidden");
    const testkit::PdfText visibleColumns = print(bandedWindow, "listing_banded_hidden");

    EXPECT_EQ(allColumns.find("UF").size(), 1u);
    EXPECT_EQ(allColumns.find("SP").size(), 1u);
    EXPECT_TRUE(visibleColumns.find("UF").empty());
    EXPECT_TRUE(visibleColumns.find("SP").empty());
    // Razão covers 1 to 251, so with uf skipped Cidade starts at 261 and, being right-aligned in a
    // view, ends at 381. Had uf kept its place, Cidade would end at 431.
    EXPECT_NEAR(visibleColumns.only("Cidade").xMax, kLeft + pxToPt(261 + 120), kTolerance)
        << "the next column moves up";
}

TEST_F(Listing, LongListingRepeatsHeaderAndFooterOnEveryPage) {
    // The 150 rows are generated by the query, so the length of the listing does not depend on the
    // companies in the database.
    ListableWindow window("select g numero, 'Linha ' || g texto from generate_series(1, 150) g order by g");
    window.useGrid({column("numero", "Número", 80), column("texto", "Texto", 200)});
    const testkit::PdfText text = print(window, "listing_pages");

    ASSERT_GT(text.pages.size(), 1u);
    EXPECT_EQ(previewPages, static_cast<int>(text.pages.size()));
    for (int page = 1; page <= static_cast<int>(text.pages.size()); ++page) {
        auto onPage = [&](const std::string& word) {
            std::vector<testkit::PdfWord> found;
            for (const testkit::PdfWord& w : text.find(word))
                if (w.page == page)
                    found.push_back(w);
            return found;
        };
        EXPECT_EQ(onPage("Listagem").size(), 1u) << page;
        EXPECT_EQ(onPage("Número").size(), 1u) << page;
        ASSERT_EQ(onPage("Página:").size(), 1u) << page;
        const std::vector<testkit::PdfWord> number = onPage(std::to_string(page));
        // A page number is also a value in the rows: on page 1 the digit 1 occurs as numero and
        // again in \"Linha 1\". The footer's number is told apart by its place, less than one
        // point from the height of \"Página:\" and to the right of it.
        EXPECT_TRUE(std::ranges::any_of(number,
                                        [&](const testkit::PdfWord& w) {
                                            return std::abs(w.yMin - onPage("Página:").front().yMin) < 1 &&
                                                   w.xMin > onPage("Página:").front().xMax;
                                        }))
            << "page number " << page;
    }
    // The last row must land on the last page, so no rows are lost at the page breaks and no page
    // without rows follows.
    EXPECT_EQ(text.lowest("150").page, static_cast<int>(text.pages.size()));
    // The bottom margin is 10 mm as well. The height of the first page serves for the words of
    // every page, as the pages of a listing share one format.
    for (const testkit::PdfWord& w : text.words) {
        EXPECT_LT(w.yMax, text.pages[0].height - mmToPt(10) + kTolerance) << w.text << " below the margin";
    }
}

TEST_F(Listing, ThePreviewCountsItsPagesAndMovesAndZoomsThroughThem) {
    ListableWindow window("select g numero, 'Linha ' || g texto from generate_series(1, 150) g order by g");
    window.useGrid({column("numero", "Número", 80), column("texto", "Texto", 200)});
    window.MainTable.open();
    // The checks sit inside the modal handler, so without this flag the test would pass even if no
    // preview opened.
    bool shown = false;
    script.onModal = [&](platform::ui::Form& form) {
        auto& preview = dynamic_cast<platform::report::ReportPreview&>(form);
        shown = true;
        // Events queued while the preview was being shown are handled before its state is read.
        QApplication::processEvents();
        const int pages = preview.pageCount();
        ASSERT_GT(pages, 1);
        const auto counter = [&](int page) { return QString("Página %1 de %2").arg(page).arg(pages); };
        EXPECT_EQ(preview.pageCounterText(), counter(1));
        // The buttons follow the position: there is nothing before page 1, so Anterior is disabled
        // here, and Proxima is disabled once the last page is reached.
        EXPECT_FALSE(preview.B_Anterior->isEnabled());
        preview.B_Proxima->runClickHandler();
        EXPECT_EQ(preview.currentPage(), 2);
        EXPECT_EQ(preview.pageCounterText(), counter(2));
        EXPECT_TRUE(preview.B_Anterior->isEnabled());
        preview.B_Ultima->runClickHandler();
        EXPECT_EQ(preview.pageCounterText(), counter(pages));
        EXPECT_FALSE(preview.B_Proxima->isEnabled());
        preview.B_Primeira->runClickHandler();
        EXPECT_EQ(preview.currentPage(), 1);

        // The preview opens showing the whole page. This factor is the base for the zoom checks,
        // and B_PaginaInteira must bring it back at the end.
        const double whole = preview.view()->zoomFactor();
        preview.B_Ampliar->runClickHandler();
        EXPECT_GT(preview.view()->zoomFactor(), whole);
        // The width fit is compared with the whole-page factor and not with the enlarged one,
        // which it need not exceed.
        preview.B_Largura->runClickHandler();
        EXPECT_GT(preview.view()->zoomFactor(), whole) << "a portrait page is narrower than tall";
        preview.grab().save(outputPath("listing_preview_navigation.png"));
        preview.B_PaginaInteira->runClickHandler();
        EXPECT_DOUBLE_EQ(preview.view()->zoomFactor(), whole);
        preview.B_Fechar->runClickHandler();
    };
    window.B_Print->runClickHandler();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Listing, HeaderCarriesTheCurrentCompanysLogoWhenItHasOne) {
    // Company 2 has no logo and company 1 has one. The grid prints text alone, so the images
    // counted in the PDF are those of the header.
    const struct {
        double company;
        int pictures;
    } cases[] = {{2, 0}, {1, 1}};
    for (const auto& c : cases) {
        DataModule_Library->SetEmpresa(c.company);
        ListableWindow window(kCompaniesQuery);
        window.useGrid({column("razao_social", "Razão", 250)});
        print(window, "listing_logo");
        EXPECT_EQ(testkit::pdfImageCount(outputPath("listing_logo.pdf")), c.pictures)
            << "company " << c.company;
    }
}

TEST_F(Listing, WithoutAnyGridNothingIsPrinted) {
    ListableWindow window(kCompaniesQuery);
    // The table is open, so it is the missing grid, and not missing data, that keeps the preview
    // from being opened.
    window.MainTable.open();
    window.B_Print->runClickHandler();
    EXPECT_TRUE(script.modalWindows.empty());
}

}  // namespace

// One window and one open table serve the three languages: the preview takes its captions at each
// click, so the language must be set before it. Language 1 comes last, which leaves the module's
// dispatcher in that language when the test ends.
TEST_F(Listing, ThePreviewsOwnTextsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* saveCaption;
        const char* closeCaption;
        const char* widthCaption;
        const char* counterCaption;
    } cases[] = {
        {2, "&Guardar PDF", "&Cerrar", "&Ancho", "Página 1 de 1"},
        {3, "&Save PDF", "&Close", "&Width", "Page 1 of 1"},
        {1, "&Salvar PDF", "&Fechar", "&Largura", "Página 1 de 1"},
    };
    ListableWindow window(kCompaniesQuery);
    window.useGrid({column("codigo_empresa", "Código", 60), column("razao_social", "Razão", 250)});
    window.MainTable.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        script.onModal = [&](platform::ui::Form& form) {
            auto& preview = dynamic_cast<platform::report::ReportPreview&>(form);
            EXPECT_EQ(preview.B_Salvar->text().toStdString(), c.saveCaption);
            EXPECT_EQ(preview.B_Fechar->text().toStdString(), c.closeCaption);
            EXPECT_EQ(preview.B_Largura->text().toStdString(), c.widthCaption);
            EXPECT_EQ(preview.pageCounterText().toStdString(), c.counterCaption);
            preview.B_Fechar->runClickHandler();
        };
        window.B_Print->runClickHandler();
    }
}
