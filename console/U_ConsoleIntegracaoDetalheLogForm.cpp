/*
 * Builds the controls of the log viewer once and keeps pointers to those that the handlers use.
 * createForm fills the tool strip first, then calls createLayout, createColumns, bindCommands and
 * translateCaptions; the order matters, because columns go into grid levels that createLayout
 * makes, and commands and texts refer to controls by name. Controls described in tables are looked
 * up with child after their strip exists, so a name must be the same in the table and in the
 * lookup. DS_Log and DS_Log_Item feed the two grid levels, and the handlers set here post edits
 * back to Q_Log and Q_Log_Item.
 */
#include <QBoxLayout>
#include <QShortcut>

#include "console/ListExport.h"
#include "console/LogDateBox.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogForm.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"

// The log viewer made from its description: the controls of its tables, found again by name for the
// handlers, its columns, texts and bindings.

using namespace platform::ui;
using namespace log_viewer;
using platform::db::DataSetState;

void TF_ConsoleIntegracaoDetalheLog::createForm() {
    // B_Sair is already in the inherited tool bar, so it leaves that layout before the strip is
    // laid out again. The button itself lives on and returns through the Slot item of the same
    // name in kToolStrip.
    toolStrip_.ToolBar1->layout()->removeWidget(B_Sair);
    // The spacers' widths carry the designed places of kToolPlaces: ToolButton2 at 74 plus its
    // width of 8 puts B_Localiza at 82, and ToolButton3 at 147 plus 8 puts B_Sair at 155.
    toolStrip_.add(kToolStrip, *this);
    b_Executar = &child<SpeedButton>(*this, "b_Executar");
    B_Localiza = &child<SpeedButton>(*this, "B_Localiza");
    b_PreVisualizar = &child<SpeedButton>(*this, "b_PreVisualizar");
    b_ExportarCsv = &child<SpeedButton>(*this, "b_ExportarCsv");
    ToolButton1 = &child<Panel>(*this, "ToolButton1");
    ToolButton2 = &child<Panel>(*this, "ToolButton2");
    ToolButton3 = &child<Panel>(*this, "ToolButton3");
    b_ExportarCsv->setGlyph(QStyle::SP_DialogSaveButton);

    // F5 searches again, keeping the marks.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // A QShortcut answers while its window is active, whichever control has the focus, so F5 also
    // works from inside the grid or a filter box.
    connectDispatched(refresh, &QShortcut::activated, this, [this] { refreshKeepingMarks(); });

    // createLayout has to come before createColumns, which dereferences view_log and
    // view_log_item, and before translateCaptions, whose language step uses view_logNavigator.
    createLayout();
    createColumns();
    bindCommands(*this, kCommands);
    translateCaptions();
}

void TF_ConsoleIntegracaoDetalheLog::createLayout() {
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new Panel(clientArea(), "Panel1");
    auto* filterRows = new QVBoxLayout(Panel1);
    filterRows->setContentsMargins(0, 0, 0, 0);
    filterRows->setSpacing(0);
    // makeStrip calls the function for a Slot item and places the widget it returns. kCompanyStrip
    // has one slot, so the item's name needs no test here.
    pnlEmpresa = makeStrip(Panel1, "pnlEmpresa", kCompanyStrip, kStrip,
                           [this](QWidget* parent, const StripItem& item) {
                               ComboEmpresa = new LookupComboBox(parent, item.name);
                               ComboEmpresa->setListSource(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
                               ComboEmpresa->setMaxVisibleItems(5);
                               ComboEmpresa->setFixedWidth(375);
                               return ComboEmpresa;
                           });
    pnlFiltros = makeStrip(Panel1, "pnlFiltros", kFilterStrip, kStrip,
                           [this](QWidget* parent, const StripItem& item) -> QWidget* {
                               // kFilterStrip has three slots, told apart by name. The first two
                               // are tested and whatever is left becomes PNLData, so a further
                               // slot needs its own test above that last return.
                               if (std::string_view(item.name) == "combo_periodos") {
                                   combo_periodos = new QComboBox(parent);
                                   combo_periodos->setObjectName(item.name);
                                   markFocus(*combo_periodos);
                                   // The presets are added in table order, which makes the combo's
                                   // index a PeriodIndex: index 3 is LastWeek. The Portuguese
                                   // captions stand until translateCaptions loads all three
                                   // languages.
                                   for (const PeriodPreset& preset : kPeriodPresets)
                                       combo_periodos->addItem(preset.captions[0]);
                                   return combo_periodos;
                               }
                               if (std::string_view(item.name) == "PNLHorario")
                                   return PNLHorario = makeStrip(parent, item.name, kTimeStrip, kStrip);
                               // The date strip is a strip within a strip, and its own two slots
                               // are both date boxes, so each is made from its name alone.
                               return PNLData = makeStrip(parent, item.name, kDateStrip, kStrip,
                                                          [](QWidget* box, const StripItem& date) {
                                                              return makeDateBox(box, date.name);
                                                          });
                           });
    for (Panel* timeStrip : {PNLHorario, PNLData})
        timeStrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pnlChave = makeStrip(Panel1, "pnlChave", kKeyStrip, kStrip);
    for (Panel* strip : {pnlEmpresa, pnlFiltros, pnlChave})
        filterRows->addWidget(strip);
    layout->addWidget(Panel1);
    // These lookups search the whole window, because the controls sit at different depths: the
    // radio buttons in pnlFiltros, the time and date boxes one strip further down.
    rbSituacaoErro = &child<QRadioButton>(*this, "rbSituacaoErro");
    rbSituacaoOK = &child<QRadioButton>(*this, "rbSituacaoOK");
    RbSituacaoTodos = &child<QRadioButton>(*this, "RbSituacaoTodos");
    edtHorarioInicial = &child<QLineEdit>(*this, "edtHorarioInicial");
    edtHorarioFinal = &child<QLineEdit>(*this, "edtHorarioFinal");
    edtDataInicial = &child<QLineEdit>(*this, "edtDataInicial");
    edtDataFinal = &child<QLineEdit>(*this, "edtDataFinal");
    edtChave = &child<QLineEdit>(*this, "edtChave");
    b_LocalizarChave = &child<SpeedButton>(*this, "b_LocalizarChave");
    edtTexto = &child<QLineEdit>(*this, "edtTexto");
    b_LocalizarTexto = &child<SpeedButton>(*this, "b_LocalizarTexto");
    // QComboBox emits activated when the user picks an item, even the one already shown, and not
    // when code sets the index. A filter put back by code therefore does not run
    // combo_periodosCloseUp.
    connectDispatched(combo_periodos, QOverload<int>::of(&QComboBox::activated), this,
                      [this] { combo_periodosCloseUp(); });

    grid_log = new MasterDetailGrid(clientArea(), "grid_log");
    view_log = &grid_log->masterLevel();
    view_log_item = &grid_log->detailLevel();
    // Both levels carry ID_INTEGRACAO_LOG, so an entry's items are those with the same value in
    // that field.
    grid_log->setDetailLink("ID_INTEGRACAO_LOG", "ID_INTEGRACAO_LOG");
    grid_log->setEmptyText("Sem dados, clique no botão Localiza");
    // The grid alone has a stretch factor here, so it gives up height when one of the bars below
    // it is shown and takes it back when the bar is hidden.
    layout->addWidget(grid_log, 1);
    view_logNavigator = new GridNavigator(*grid_log, clientArea(), "view_logNavigator");
    layout->addWidget(view_logNavigator);

    pnlLimite = makeStrip(clientArea(), "pnlLimite", kLimitBar, kStrip);
    lblLimite = &child<QLabel>(*pnlLimite, "lblLimite");
    b_CarregarMais = &child<SpeedButton>(*pnlLimite, "b_CarregarMais");
    // The #pnlLimite selector keeps the background and border to the bar itself; a rule without it
    // would reach the label and the button inside. The bars below follow the same pattern.
    pnlLimite->setStyleSheet(
        "#pnlLimite { background: rgb(225, 235, 255); border-top: 1px solid rgb(160, 160, 160); }");
    pnlLimite->hide();
    layout->addWidget(pnlLimite);

    pnlNovas = makeStrip(clientArea(), "pnlNovas", kNewEntriesBar, kStrip);
    lblNovas = &child<QLabel>(*pnlNovas, "lblNovas");
    pnlNovas->setStyleSheet(
        "#pnlNovas { background: rgb(255, 255, 200); border-top: 1px solid rgb(160, 160, 160); }");
    pnlNovas->hide();
    layout->addWidget(pnlNovas);
    pnlReenvio = makeStrip(clientArea(), "pnlReenvio", kResendBar, kStrip);
    lblReenvio = &child<QLabel>(*pnlReenvio, "lblReenvio");
    lblReenvio->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b_VerReenvio = &child<SpeedButton>(*pnlReenvio, "b_VerReenvio");
    b_CopiarReenvio = &child<SpeedButton>(*pnlReenvio, "b_CopiarReenvio");
    pnlReenvio->setStyleSheet(
        "#pnlReenvio { background: rgb(230, 245, 230); border-top: 1px solid rgb(160, 160, 160); }");
    pnlReenvio->hide();
    layout->addWidget(pnlReenvio);

    pnlVinculo = makeStrip(clientArea(), "pnlVinculo", kLinkBar, kStrip);
    lblVinculo = &child<QLabel>(*pnlVinculo, "lblVinculo");
    lblVinculo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b_RestaurarFiltro = &child<SpeedButton>(*pnlVinculo, "b_RestaurarFiltro");
    // Hidden apart from its bar, so that the bar can show a message without offering a filter to
    // go back to.
    b_RestaurarFiltro->hide();
    pnlVinculo->setStyleSheet(
        "#pnlVinculo { background: rgb(255, 255, 225); border-top: 1px solid rgb(160, 160, 160); }");
    pnlVinculo->hide();
    layout->addWidget(pnlVinculo);

    // Both panels are children of the grid and are put in no layout, so they can lie over it
    // without moving the controls around it.
    pnlAguarde = new WaitingPanel(grid_log, "pnlAguarde", "...Aguarde Carregando dados");
    pnlProgresso = new WorkProgress(grid_log, "pnlProgresso");

    Panel4 = makeStrip(clientArea(), "Panel4", kFooter, kFooterStrip);
    b_SelecionarTodos = &child<SpeedButton>(*Panel4, "b_SelecionarTodos");
    b_DesmarcarTodos = &child<SpeedButton>(*Panel4, "b_DesmarcarTodos");
    pnIntegracaoErro = &child<Panel>(*Panel4, "pnIntegracaoErro");
    pnIntegracaoAjustada = &child<Panel>(*Panel4, "pnIntegracaoAjustada");
    layout->addWidget(Panel4);
}

void TF_ConsoleIntegracaoDetalheLog::translateCaptions() {
    TranslationComponent& texts = siLang_F_ConsoleIntegracaoDetalheLog;
    loadTexts(texts, kTexts);
    loadColumnCaptions(texts, kLogColumns);
    loadColumnCaptions(texts, kLogItemColumns);
    loadItems(texts, "combo_periodos", kPeriodPresets);
    texts.onTranslate([this](int language) {
        // Languages count from 1 and the array from 0: language 2, Spanish, takes element 1. The
        // two calls after it compose their texts anew, since those hold numbers and are no fixed
        // captions.
        view_logNavigator->setTexts(kNavigatorTexts[language - 1]);
        showListLimit();
        showResendOutcome();
    });
    BulkResend::addTexts(texts);
    addExportTexts(texts);
    // Bound last, when the texts and the language step above are in place. Without the library
    // module the window keeps its own texts and follows no dispatcher.
    if (DataModule_Library)
        texts.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalheLog::createColumns() {
    const CellStyle cellStyle{Qt::black, Qt::white, designFont("Verdana", 8)};
    // The tables differ in length, hence the auto parameter: it keeps each one an array that the
    // loop can walk.
    auto addColumns = [&](GridLevel& view, const auto& columns, platform::db::DataSource* source) {
        for (const ColumnEntry& c : columns) {
            GridColumn column = gridColumn(c);
            column.headerBackground = QColor(212, 208, 200);
            view.addColumn(column);
        }
        view.setContentStyle(cellStyle);
        view.setDataSource(source);
    };
    grid_log->setFont(cellStyle.font);
    grid_log->setRowIndicatorWidth(10);
    addColumns(*view_log, kLogColumns, &DS_Log);
    addColumns(*view_log_item, kLogItemColumns, &DS_Log_Item);
    view_log->setCustomDrawCell([this](const GridColumn& column, int row, CellStyle& style) {
        view_logCustomDrawCell(column, row, style);
    });
    view_log_item->setCustomDrawCell([this](const GridColumn& column, int row, CellStyle& style) {
        view_log_itemCustomDrawCell(column, row, style);
    });
    view_log->columnByName("view_logJSON_ENVIO")->onInitPopup = [this] {
        view_logJSON_ENVIOPropertiesInitPopup();
    };
    view_log->columnByName("view_logJSON_RETORNO")->onPopupOpen = [this] { view_logJSON_RETORNOAbrir(); };
    // These columns name no field in their table, so their text comes from a function called with
    // the row. The outcome columns share resendOutcomeText, which is told the query and the key
    // field of its level.
    view_log->columnByName("view_logVINCULOS")->text = [this](int row) { return linkColumnText(row); };
    view_log->columnByName("view_logRESULTADO_REENVIO")->text = [this](int row) {
        return resendOutcomeText(Q_Log, "ID_INTEGRACAO_LOG", row);
    };
    view_log_item->columnByName("view_log_itemRESULTADO_REENVIO")->text = [this](int row) {
        return resendOutcomeText(Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM", row);
    };
    // Shown from a re-send to the next search.
    view_log->columnByName("view_logRESULTADO_REENVIO")->visible = false;
    view_log_item->columnByName("view_log_itemRESULTADO_REENVIO")->visible = false;
    installLinkFollowing();
    // A tick is kept at once, so a count or a run right after it sees it.
    for (auto [source, q] : {std::pair{&DS_Log, &Q_Log}, std::pair{&DS_Log_Item, &Q_Log_Item}})
        source->onDataChange = [q = q](const platform::db::Field* field) {
            // A change that names no field, or comes outside Edit, posts nothing. The pointer is
            // copied into the handler, which outlives the loop.
            if (field && q->state() == DataSetState::Edit)
                q->post();
        };
}
