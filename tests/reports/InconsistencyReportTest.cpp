// The window and printed report of the inconsistencies of a refused accounting posting.
#include <gtest/gtest.h>

#include <QPrinterInfo>

#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"
#include "tests/testkit/ModuleTest.h"
#include "tests/testkit/PdfText.h"

using testkit::mmToPt;

namespace {

// A paragraph, an empty line, and enough words after it to pass 250 characters.
const std::string kLongError =
    "Documento 004567 sem conta contábil para o valor 98200.\n\nVerifique o cadastro do produto, a "
    "natureza de operação e o plano de contas da filial antes de contabilizar novamente, pois a "
    "contabilização online recusa qualquer documento cujo lançamento não tenha conta de débito e de "
    "crédito definidas para a empresa, o período e a espécie do documento informado ULTIMAPALAVRA";

class InconsistencyReport : public testkit::ModuleTest {
  protected:
    // Rows as grava_inconsistencia writes them, in this session (the module's connection).
    void record(const std::string& values) {
        testkit::exec(host.get(),
                      "insert into kravo_fis.inconsistencia_contabilizacao "
                      "(codigo_empresa, data, chave, especie, documento, descricao_erro) values " +
                          values);
    }
};

TEST_F(InconsistencyReport, GridCutsTheErrorTextAndCountsTheRowsWithThousandSeparators) {
    record("(1, date '2026-12-14', 2, 'NF Produtor', '004567', '" + kLongError + "')");
    testkit::exec(
        host.get(),
        "insert into kravo_fis.inconsistencia_contabilizacao "
        "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
        "select 1, date '2026-12-15', 100 + g, 'NF-e Saída', lpad(g::text, 6, '0'), 'Sem conta contábil' "
        "from generate_series(1, 1233) g");
    auto& window =
        platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    platform::ui::ReleaseOnExit release(window);

    EXPECT_EQ(window.cxGrid1DBTableView1Footer->summaryText("cxGrid1DBTableView1CODIGO_EMPRESA"),
              "Total:1.234");
    const QString shown = window.cxGrid1DBTableView1->model()->cellText(0, 5);
    EXPECT_EQ(shown.size(), 250);
    EXPECT_TRUE(QString::fromStdString(kLongError).startsWith(shown.section('\n', 0, 0)));
    EXPECT_EQ(window.Q_Inconsistencia.fieldByName("DESCRICAO").asString(),
              QString::fromStdString(kLongError).left(250).toStdString());

    window.show();
    window.grab().save(outputPath("inconsistency_window.png"));
}

TEST_F(InconsistencyReport, ReportPrintsTheHeadAndTheWholeErrorTextOverSeveralLines) {
    record("(1, date '2026-12-14', 2, 'NF Produtor', '004567', '" + kLongError +
           "'), (1, date '2026-12-14', 7, 'NF-e Saída', '000999', 'Sem conta contábil')");
    auto& window =
        platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    platform::ui::ReleaseOnExit release(window);
    const QString pdf = outputPath("inconsistency_report.pdf");
    window.Relatorio.saveToPdf(pdf);
    testkit::writePngPages(pdf, outputPath("inconsistency_report"));
    const testkit::PdfText text(pdf);

    ASSERT_EQ(text.pages.size(), 1u);
    const double left = mmToPt(6.35), tolerance = 1.5;
    EXPECT_NEAR(text.only("Relação").yMin, mmToPt(6.35 + 11.377), 3.0);
    EXPECT_NEAR(text.only("Contabilização").xMax, left + mmToPt(99.748 + 97.102), tolerance);
    EXPECT_NEAR(text.only("<Todas>").xMin, left + mmToPt(15.610), tolerance);
    EXPECT_NEAR(text.highest("Empresa:").xMin, left + mmToPt(0.794), tolerance);
    EXPECT_NEAR(text.only("Período:").xMin, left + mmToPt(2.117), tolerance);
    const std::string today = DataHoraServidor().shortDate();
    EXPECT_NE(text.pageText(1).find("Período: " + today + " a " + today), std::string::npos)
        << text.pageText(1);
    EXPECT_NEAR(text.only("Descrição").xMin, left + mmToPt(107.950), tolerance);
    EXPECT_NEAR(text.highest("Documento").xMin, left + mmToPt(86.519), tolerance);

    // The detail: the key right-aligned, the whole error text wrapped in its column, the empty line kept.
    EXPECT_NEAR(text.only("7").xMax, left + mmToPt(30.956 + 17.463), tolerance);
    const testkit::PdfWord first = text.lowest("Documento"), checkWord = text.only("Verifique"),
                           last = text.only("ULTIMAPALAVRA");
    EXPECT_NEAR(first.xMin, left + mmToPt(107.950), tolerance);
    const double lineHeight = first.yMax - first.yMin;
    EXPECT_GT(checkWord.yMin - first.yMin, 1.8 * lineHeight) << "the empty line is kept";
    EXPECT_NEAR(checkWord.xMin, first.xMin, tolerance);
    EXPECT_GT(last.yMin - checkWord.yMin, 3 * lineHeight) << "printed whole over several lines";
    for (const testkit::PdfWord& w : text.words) {
        if (w.yMin >= first.yMin && w.yMin <= last.yMin && w.xMin > first.xMin) {
            EXPECT_LT(w.xMax, left + mmToPt(107.950 + 85.461) + tolerance) << w.text;
        }
    }
    EXPECT_GT(text.only("000999").yMin, last.yMax) << "the next row starts under the grown one";

    EXPECT_NEAR(text.only("Kravo").xMin, left, tolerance);
    EXPECT_NEAR(text.only("Pag.:").xMin, left + mmToPt(178.859), tolerance);
    EXPECT_NEAR(text.lowest("1").xMax, left + mmToPt(210.079 - 12.7), tolerance);
}

// With a company announced on the connection, the head names it and the saved PDF carries the
// report's title, the company as its author and the module as its creator.
TEST_F(InconsistencyReport, TheSavedPdfNamesTheReportTheCompanyAndTheModule) {
    testkit::exec(host.get(), "CALL pkg_kravo.set_empresa(1)");
    record("(1, date '2026-12-14', 7, 'NF-e Saída', '000999', 'Sem conta contábil')");
    auto& window =
        platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    platform::ui::ReleaseOnExit release(window);
    const QString pdf = outputPath("inconsistency_report_company.pdf");
    window.Relatorio.saveToPdf(pdf);

    EXPECT_NE(testkit::PdfText(pdf).pageText(1).find("Empresa: FRIGORÍFICO VALE DO BOI LTDA"),
              std::string::npos);
    EXPECT_NO_THROW(testkit::checkPdfStructure(pdf));
    const testkit::PdfInfo info = testkit::pdfInfo(pdf);
    EXPECT_EQ(info.title, "Relação Inconsistências Contabilização");
    EXPECT_EQ(info.author, "FRIGORÍFICO VALE DO BOI LTDA");
    EXPECT_EQ(info.creator, "KRAVO - Console de Integração");
}

TEST_F(InconsistencyReport, AnErrorTextTallerThanThePageGoesOnOnTheNextPageBetweenLinesWithNothingLost) {
    testkit::exec(
        host.get(),
        "insert into kravo_fis.inconsistencia_contabilizacao "
        "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
        "select 1, date '2026-12-14', 2, 'NF Produtor', '004567', "
        "string_agg('LINHA' || lpad(g::text, 3, '0'), chr(10) order by g) from generate_series(1, 100) g");
    record("(1, date '2026-12-15', 7, 'NF-e Saída', '000999', 'Sem conta contábil')");
    auto& window =
        platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    platform::ui::ReleaseOnExit release(window);
    const QString pdf = outputPath("inconsistency_report_tall_row.pdf");
    window.Relatorio.saveToPdf(pdf);
    testkit::writePngPages(pdf, outputPath("inconsistency_report_tall_row"));
    const testkit::PdfText text(pdf);

    ASSERT_EQ(text.pages.size(), 2u);
    const double bodyTop = mmToPt(6.35 + 38.1), footerTop = mmToPt(296.863 - 19.05 - 5.027), tolerance = 1.5;
    std::vector<testkit::PdfWord> lines;
    for (int n = 1; n <= 100; ++n) {
        const std::string name = QString::asprintf("LINHA%03d", n).toStdString();
        const std::vector<testkit::PdfWord> found = text.find(name);
        ASSERT_EQ(found.size(), 1u) << name << ": every line printed once";
        lines.push_back(found.front());
        EXPECT_GT(lines.back().yMin, bodyTop - tolerance) << name;
        EXPECT_LT(lines.back().yMax, footerTop + tolerance) << name << " ends above the page's foot";
        if (n > 1) {
            const testkit::PdfWord& before = lines[lines.size() - 2];
            EXPECT_TRUE(lines.back().page > before.page ||
                        (lines.back().page == before.page && lines.back().yMin > before.yMax))
                << name << " follows " << before.text;
        }
    }
    EXPECT_EQ(lines.front().page, 1) << "no blank page before the row";
    EXPECT_EQ(lines.back().page, 2);
    const auto firstOnPage2 =
        std::ranges::find_if(lines, [](const testkit::PdfWord& w) { return w.page == 2; });
    EXPECT_NEAR(firstOnPage2->yMin, lines.front().yMin, tolerance) << "the text goes on at the body's top";
    EXPECT_EQ(text.find("Descrição").size(), 2u) << "each page has the column heads";
    EXPECT_EQ(text.find("Kravo").size(), 2u) << "each page has the footer";
    EXPECT_EQ(text.only("000999").page, 2);
    EXPECT_GT(text.only("000999").yMin, lines.back().yMax) << "the next row starts under the long one";
}

TEST_F(InconsistencyReport, HeadNamesTheCurrentCompanyOrAllOfThem) {
    const struct {
        const char* company;
        const char* shown;
    } cases[] = {{"0", "<Todas>"}, {"1", "FRIGORÍFICO VALE DO BOI LTDA"}};
    for (const auto& c : cases) {
        if (std::string(c.company) != "0")
            DataModule_Library->SetEmpresa(std::stod(c.company));
        auto& window =
            platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
        platform::ui::ReleaseOnExit release(window);
        window.RelatorioBeforePrint();
        EXPECT_EQ(window.pplbEmpresa->caption.toStdString(), c.shown) << c.company;
    }
}

TEST_F(InconsistencyReport, PrintingWithoutAPrinterSaysSoAndKeepsTheWindow) {
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    record("(1, date '2026-12-14', 2, 'NF Produtor', '004567', 'Sem conta contábil')");
    auto& window =
        platform::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    platform::ui::ReleaseOnExit release(window);

    static_cast<QAbstractButton*>(window.B_Imprime)->click();

    EXPECT_EQ(errors,
              std::vector<std::string>{
                  "Nenhuma impressora está instalada neste computador: o relatório não foi impresso."});
    EXPECT_EQ(window.Q_Inconsistencia.recordCount(), 1);
}

}  // namespace
