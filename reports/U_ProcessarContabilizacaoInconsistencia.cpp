/*
 * Builds the accounting inconsistencies window in code, with one query feeding both the grid on
 * screen and the printed report. The constructor creates the print button, the grid and the
 * report, then registers translations that refer to the controls by name, and opens the query
 * last. FormCreate works out the company and period texts, which wait in two strings until the
 * report's beforePrint hook copies them into the page header. Printing therefore relies on
 * FormCreate having run, or those two header texts come out blank.
 */
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"

#include <QVBoxLayout>

#include "frame/CompanyIdentity.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"

using namespace platform::report;
using platform::ui::GridColumn;

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

TextStyle arialFont(double pointSize, bool italic = false, Qt::Alignment alignment = Qt::AlignLeft) {
    TextStyle style;
    style.pointSize = pointSize;
    style.italic = italic;
    style.alignment = alignment;
    return style;
}

// The height follows from the font, points turned into millimetres plus a fifth for line spacing:
// 9 pt gives 9 * 25.4 / 72 * 1.2 = 3.81 mm. A width of 0 makes the label size itself to its
// caption. The reference returned lets buildReport keep the address of labels that are filled
// later.
Label& addLabel(Band& band, const QString& caption, const TextStyle& style, double left, double top,
                double width = 0) {
    const double height = style.pointSize * 25.4 / 72.0 * 1.2;
    Label& l = band.add<Label>({left, top, width, height});
    l.caption = caption;
    l.style = style;
    l.autoSize = width == 0;
    return l;
}

void addLine(Band& band, double left, double top, double width) {
    band.add<Line>({left, top, width, 0}).penWidthPt = 0.75;
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia() {
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    setWindowTitle("Inconsistências Contábeis");
    // Set before the window is shown, because Qt hides a visible window when its flags change.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);
    toolStrip_.addSeparator("ToolButton1", 8);
    B_Imprime =
        new platform::ui::SpeedButton(toolStrip_.ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    toolStrip_.add(B_Imprime);
    B_Imprime->onClick = [this] { B_ImprimeClick(); };

    // Each row carries the error text twice: descricao, its first 250 characters, for the grid,
    // and through i.* the whole descricao_erro, for the report. Rows with equal data and especie
    // come in no fixed order.
    Q_Inconsistencia.sql().assign({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                                   "  from kravo_fis.inconsistencia_contabilizacao i", "order by i.data,",
                                   "         i.especie"});
    buildGrid();
    buildReport();
    translateCaptions();
    // Opened after the grid and the report are attached. Nothing in this class opens it again, so
    // the window does not pick up rows written later.
    Q_Inconsistencia.open();
}

// The window's captions; the printed report keeps its Portuguese layout.
void TF_ProcessarContabilizacaoInconsistencia::translateCaptions() {
    using Texts = platform::ui::TranslationComponent::Texts;
    auto& texts = siLang_F_ProcessarContabilizacaoInconsistencia;
    // Each triple runs Portuguese, Spanish, English, and each name must equal the object name of
    // its control, as the names are the only link between them.
    const std::pair<const char*, Texts> captions[] = {
        {"F_ProcessarContabilizacaoInconsistencia",
         {"Inconsistências Contábeis", "Inconsistencias contables", "Accounting inconsistencies"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
        {"B_Imprime", {"&Imprime", "&Imprime", "&Print"}},
    };
    for (const auto& [name, caption] : captions)
        texts.setCaption(name, caption);
    texts.setHint("B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"});
    texts.setHint("B_Imprime", {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    const std::pair<const char*, Texts> columns[] = {
        {"cxGrid1DBTableView1CODIGO_EMPRESA", {"Empresa", "Empresa", "Company"}},
        {"cxGrid1DBTableView1DATA", {"Data", "Fecha", "Date"}},
        {"cxGrid1DBTableView1CHAVE", {"Chave", "Clave", "Key"}},
        {"cxGrid1DBTableView1ESPECIE", {"Espécie", "Especie", "Kind"}},
        {"cxGrid1DBTableView1DOCUMENTO", {"Documento", "Documento", "Document"}},
        {"cxGrid1DBTableView1DESCRICAO", {"Descrição", "Descripción", "Description"}},
    };
    for (const auto& [name, caption] : columns)
        texts.setColumnCaption(name, caption);
    // Without the data module there is no dispatcher to bind to, and the texts are then only
    // registered.
    if (DataModule_Library)
        texts.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid() {
    cxGrid1DBTableView1 = new platform::ui::GridTableView(clientArea(), "cxGrid1DBTableView1");
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"CODIGO_EMPRESA", "Empresa", 76},
                   {"DATA", "Data", 74},
                   {"CHAVE", "Chave", 69},
                   {"ESPECIE", "Espécie", 126},
                   {"DOCUMENTO", "Documento", 146},
                   {"DESCRICAO", "Descrição", 400}};
    for (const auto& c : columns) {
        // The column name is the view's name plus the field, so DATA becomes
        // cxGrid1DBTableView1DATA. translateCaptions and the footer's count look columns up by
        // that name, so a renamed field must change there too.
        GridColumn column{std::string("cxGrid1DBTableView1") + c.field, c.field, c.caption, c.width};
        column.headerAlignment = Qt::AlignHCenter;
        cxGrid1DBTableView1->addColumn(column);
    }
    cxGrid1DBTableView1->setDataSource(&DS_Inconsistencia);
    cxGrid1DBTableView1Footer =
        new platform::ui::GridFooter(*cxGrid1DBTableView1, "cxGrid1DBTableView1Footer");
    cxGrid1DBTableView1Footer->addCount("cxGrid1DBTableView1CODIGO_EMPRESA", "Total:,0");
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives spare height to the grid, while the footer keeps its own height.
    layout->addWidget(cxGrid1DBTableView1, 1);
    layout->addWidget(cxGrid1DBTableView1Footer);
}

// The layout of the printed report, in millimetres.
void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    Relatorio.title = "Report";
    Relatorio.paperSize = {210.079, 296.863};
    Relatorio.margins = {6.35, 6.35, 6.35, 19.05};
    // The report runs over the grid's query, so both show the same rows in the same order.
    Relatorio.rows = std::make_unique<QueryRows>(Q_Inconsistencia);
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };

    Band& header = Relatorio.addBand(BandKind::PageHeader, 38.1);
    TextStyle title = arialFont(14, false, Qt::AlignRight);
    title.bold = true;
    Relatorio.titleLabel =
        &addLabel(header, "Relação Inconsistências Contabilização", title, 99.748, 11.377, 97.102);
    Relatorio.creator = kDocumentCreator;
    addLine(header, 0.265, 18.256, 202.142);
    addLabel(header, "Empresa:", arialFont(9, true), 0.794, 20.638);
    // The dash is replaced in RelatorioBeforePrint. The width is fixed, since the final text is
    // unknown while the layout is built.
    pplbEmpresa = &addLabel(header, "-", arialFont(9, true), 15.610, 20.638, 113.242);
    addLabel(header, "Período:", arialFont(9, true), 2.117, 25.400);
    pplbPeriodo = &addLabel(header, "-", arialFont(9, true), 15.610, 25.400, 67.733);
    addLine(header, 0, 32.808, 202.142);
    // Headings are placed apart from their fields: CHAVE is aligned right and ends at 30.956 +
    // 17.463 = 48.419 mm, so its heading starts at 40.217, over the end of the field and not its
    // left edge.
    const struct {
        const char* caption;
        double left;
    } headings[] = {{"Empresa", 0.794},  {"Data", 13.229},      {"Chave", 40.217},
                    {"Espécie", 49.477}, {"Documento", 86.519}, {"Descrição", 107.950}};
    for (const auto& h : headings)
        addLabel(header, h.caption, arialFont(8), h.left, 33.338);
    addLine(header, 0, 37.306, 202.142);

    Band& detail = Relatorio.addBand(BandKind::Detail, 3.704);
    const struct {
        const char* field;
        double left, width;
        Qt::Alignment alignment;
    } fields[] = {{"CODIGO_EMPRESA", 0.529, 11.113, Qt::AlignRight},
                  {"DATA", 13.229, 16.933, Qt::AlignLeft},
                  {"CHAVE", 30.956, 17.463, Qt::AlignRight},
                  {"ESPECIE", 49.213, 35.983, Qt::AlignLeft},
                  {"DOCUMENTO", 86.519, 20.638, Qt::AlignLeft},
                  {"DESCRICAO_ERRO", 107.950, 85.461, Qt::AlignLeft}};
    for (const auto& f : fields) {
        DataField& field = detail.add<DataField>({f.left, 0, f.width, 3.704});
        field.fieldName = f.field;
        field.style = arialFont(8, false, f.alignment);
        // Only the full error text may run past one line. The conversion to std::string makes this
        // compare characters, not pointers.
        field.wordWrap = std::string(f.field) == "DESCRICAO_ERRO";
    }

    Band& footer = Relatorio.addBand(BandKind::PageFooter, 5.027);
    addLine(footer, 0, 0, Relatorio.bandWidth());
    addLabel(footer, "Kravo - Sistemas Corporativos - RB", arialFont(9), 0, 0.794);
    addLabel(footer, "Emissão:", arialFont(9), 138.377, 0.794);
    auto& issueDate = footer.add<SystemData>({153.723, 0.794, 0, 3.81});
    issueDate.kind = SystemData::Kind::Date;
    issueDate.style = arialFont(9);
    issueDate.autoSize = true;
    addLabel(footer, "Pag.:", arialFont(9), 178.859, 0.794);
    // The width is what remains of the band after 194.998 mm, so the right-aligned number ends at
    // the band's edge.
    auto& pageNumber = footer.add<SystemData>({194.998, 0.794, Relatorio.bandWidth() - 194.998, 3.81});
    pageNumber.kind = SystemData::Kind::PageNumber;
    pageNumber.style = arialFont(9, false, Qt::AlignRight);
    pageNumber.autoSize = true;
}

// A company code above zero gives its name to both the page header and the report's author. With
// zero or less the header still prints what NomeEmpresa returned, but the author stays empty.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    const double company = EmpresaAtual().toDouble();
    sEmpresaContabil = NomeEmpresa(company);
    // "<Todas>" names no author.
    Relatorio.author = company > 0 ? QString::fromStdString(sEmpresaContabil) : QString();
    const std::string periodStart = DataHoraServidor().shortDate();
    const std::string periodEnd = DataHoraServidor().shortDate();
    sPeriodoContabil = periodStart + " a " + periodEnd;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    Relatorio.printToPrinter();
}

// Copies the texts as late as possible, so the labels show what the strings hold at the time of
// printing.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->caption = QString::fromStdString(sEmpresaContabil);
    pplbPeriodo->caption = QString::fromStdString(sPeriodoContabil);
}
