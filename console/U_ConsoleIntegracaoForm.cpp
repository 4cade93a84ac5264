/*
 * Builds the resource list's window from the tables in resource_list and connects it to the
 * class's handlers. createForm sets the order: createLayout makes the strips and the grid,
 * createColumns fills that grid, translateCaptions loads the texts, and only then are commands,
 * double click, cell drawing and tooltips attached. The later steps use widgets the layout has
 * created, so the layout must stay first. Widgets are tied to the tables by name alone.
 */
#include <QBoxLayout>
#include <QFontMetrics>

#include <algorithm>
#include <string_view>

#include "console/ListExport.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoForm.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/ui/Application.h"

// The resource list made from its description: the strips of its tables, found again by name for the
// handlers, its columns, texts and bindings.

using namespace platform::ui;
using namespace resource_list;

void TF_ConsoleIntegracao::createForm() {
    createLayout();
    createColumns();
    translateCaptions();

    bindCommands(*this, kCommands);
    B_Pesquisa_Principal->setEnabled(false);
    for (SpeedButton* b : {B_Filtro, B_Print}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    cxApi->onClick = [this] { cxApiClick(); };
    connectDispatched(view_Recurso, &QAbstractItemView::doubleClicked, this,
                      [this] { view_RecursoDblClick(); });
    view_Recurso->setCustomDrawCell([this](const GridColumn& column, int row, CellStyle& style) {
        view_RecursoCustomDrawCell(column, row, style);
    });
    // Asked for by row through a callback, like the cell drawing above, so neither needs a stored
    // copy of the job's state.
    view_Recurso->setRowToolTip([this](int row) { return jobTooltip(row); });
}

void TF_ConsoleIntegracao::createLayout() {
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The strip's table can only describe simple items; for its Slot this function supplies the
    // widget. It makes a cxApi whatever the item's name, so a second Slot in kFilterStrip would
    // need a test on item.name here, or it would replace the first pointer.
    pFiltro = makeStrip(clientArea(), "pFiltro", kFilterStrip, kFilterLook,
                        [this](QWidget* parent, const StripItem& item) {
                            cxApi = new LookupComboBox(parent, item.name);
                            cxApi->setFixedWidth(235);
                            cxApi->setListSource(&DS_Filtro, "ID_INTEGRACAO_API", "NOME");
                            return cxApi;
                        });
    pFiltro->setFixedHeight(30);
    layout->addWidget(pFiltro);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    view_Recurso = new GridTableView(clientArea(), "view_Recurso", true);
    leftColumn->addWidget(view_Recurso, 1);
    // Belongs to the grid and is put in no layout, so showing it does not push the grid or the
    // footer aside.
    pnlAguarde = new WaitingPanel(view_Recurso, "pnlAguarde", "...Aguarde Executando");

    pnRodape = makeStrip(clientArea(), "pnRodape", kFooter, kFooterLook);
    pnRodape->setFixedHeight(20);
    // Looked up by the names in kFooter, so this must come after makeStrip and the names must
    // agree.
    pnJobParado = &child<Panel>(*pnRodape, "pnJobParado");
    lbJobParado = &child<QLabel>(*pnRodape, "lbJobParado");
    leftColumn->addWidget(pnRodape);
    body->addLayout(leftColumn, 1);

    Panel3 = makeStrip(clientArea(), "Panel3", kCommandPanel, kCommandsLook);
    Panel3->setFixedWidth(76);
    // Goes over whatever buttons the table produced, so a new one gets the same look without a
    // change here. The widths add up: 73 for the button plus side margins of 2 and 1 make the
    // panel's 76.
    for (SpeedButton* b : Panel3->findChildren<SpeedButton*>()) {
        b->setFixedSize(73, 26);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFont(QFont("MS Sans Serif", 8, QFont::Bold));
        QPalette palette = b->palette();
        // The Disabled group is left out on purpose of the loop: a disabled button keeps its usual
        // greyed text instead of the navy blue.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
        b->setPalette(palette);
    }
    B_IniciarJob = &child<SpeedButton>(*Panel3, "B_IniciarJob");
    B_Executar = &child<SpeedButton>(*Panel3, "B_Executar");
    B_Detalhe = &child<SpeedButton>(*Panel3, "B_Detalhe");
    B_Historico = &child<SpeedButton>(*Panel3, "B_Historico");
    B_Falhas = &child<SpeedButton>(*Panel3, "B_Falhas");
    B_CargaInicial = &child<SpeedButton>(*Panel3, "B_CargaInicial");
    B_ExportarCsv = &child<SpeedButton>(*Panel3, "B_ExportarCsv");
    B_Alertas = &child<SpeedButton>(*Panel3, "B_Alertas");
    for (SpeedButton* b : {B_IniciarJob, B_Historico, B_Executar})
        b->setEnabled(false);
    body->addWidget(Panel3);
    layout->addLayout(body, 1);
}

void TF_ConsoleIntegracao::translateCaptions() {
    loadTexts(siLang_F_EntryGrid5, kTexts);
    // Column captions live in kColumns rather than in kTexts, so they are loaded separately. All
    // the texts go in before bind, so that they are there for any language the dispatcher sends.
    loadColumnCaptions(siLang_F_EntryGrid5, kColumns);
    addExportTexts(siLang_F_EntryGrid5);
    if (DataModule_Library)
        siLang_F_EntryGrid5.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracao::createColumns() {
    // A date with its time is wider than the designed widths of the two run columns; they grow to it.
    const QFont gridFont("Verdana", 8);
    // Measured with the grid's own font on a full date and time, with 12 pixels to spare, so the
    // result follows the screen's font metrics.
    const int dateTimeWidth = QFontMetrics(gridFont).horizontalAdvance("00/00/0000 00:00:00") + 12;
    for (const ColumnEntry& c : kColumns) {
        GridColumn column = gridColumn(c);
        const std::string_view field = c.field;
        // Only ever widens: LAST_DATE is designed at 108, so a measured 130 gives 130, while a
        // measured 100 leaves 108.
        if (field == "LAST_DATE" || field == "NEXT_DATE")
            column.width = std::max(c.width, dateTimeWidth);
        column.headerAlignment = field == "ULTIMA_MENSAGEM" ? Qt::AlignLeft : Qt::AlignHCenter;
        // The field is a string_view, so this compares the text; two plain const char pointers
        // would be compared by address.
        if (std::ranges::find(kJobColumnFields, field) != std::end(kJobColumnFields)) {
            column.headerBackground = kDarkHeader;
            column.headerText = Qt::white;
            column.headerFont = gridFont;
        }
        if (field == "URL")
            column.headerBackground = Qt::white;
        // The cell shows what jobState makes of the row instead of the field's raw value.
        if (field == "ULTIMO_ERRO")
            column.text = [this](int row) { return jobState(row); };
        view_Recurso->addColumn(column);
    }
    // The same font the date width was measured with; changing one without the other could cut the
    // dates off.
    view_Recurso->setContentStyle({Qt::black, Qt::white, gridFont});
    view_Recurso->setAlternatingRowBackgrounds(QColor(212, 208, 200), Qt::white);
    view_Recurso->setRowIndicatorWidth(9);
    view_Recurso->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_Recurso->setDataSource(&DS_MainTable);
    view_Recurso->model()->setReadOnly(true);
}
