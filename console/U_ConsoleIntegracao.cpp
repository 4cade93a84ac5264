#include "console/U_ConsoleIntegracao.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "catalogue/U_CatalogoIntegracao.h"
#include "console/JobHistoryWindow.h"
#include "console/ListExport.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/ui/Application.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::Query;
using platform::db::Variant;

TF_ConsoleIntegracao* F_ConsoleIntegracao = nullptr;

namespace {

const QColor kBrokenJob(255, 174, 174);
const QColor kDarkHeader(58, 110, 165);

const char* const kMainTableLines[] = {
    "select r.id_integracao_recurso,",
    "       r.id_integracao_api,",
    "       r.nome_recurso,",
    "       r.stored_procedure,",
    "       r.forma_consumo,",
    "       r.metodo,",
    "       decode(r.forma_consumo, 'P', 'Stored Procedure', 'R', 'API REST', 'S', 'SOAP', '-') "
    "forma_consumo_descricao,",
    "       decode(r.metodo, 'T', 'Intervalo de Tempo', 'D', 'Sob Demanda', '-') metodo_descricao,",
    "       r.frequencia,",
    "       r.id_job,",
    "       substr(r.ponteiro_integracao,1,19) ponteiro_integracao,",
    "       r.ultima_mensagem,",
    "       r.resolve_automatico,",
    "       r.carga_inicial,",
    "       a.nome nome_api,",
    "       decode(r.forma_consumo, 'R', a.Url||r.stored_procedure, a.Url) Url,",
    "       a.Usuario,",
    "       a.Senha,",
    "       0 Selecionado,",
    "       j.last_date,",
    "       j.next_date,",
    "       nvl(j.broken, 'N') broken,",
    "       u.admin,",
    "       r.gravar_log_subitem",
    "     , f.inicio data_ultimo_erro",
    "     , f.erro ultimo_erro",
    "     , x.desde executando_desde",
    "     , j.failures",
    "  from kravo_mat.integracao_recurso r,",
    "       kravo_mat.integracao_api a,",
    "       kravo_mat.integracao_usuario u,",
    "       dba_jobs j",
    "     , kravo_mat.integracao_job_ultima_falha f",
    "     , kravo_mat.integracao_job_em_execucao x",
    " where j.job(+)            = r.id_job",
    "   and f.id_job(+)         = r.id_job",
    "   and x.id_job(+)         = r.id_job",
    "   and a.id_integracao_api = r.id_integracao_api",
    "   and u.id_integracao_api = r.id_integracao_api",
    "   and u.Username = user",
    "/*API(I)*/ AND U.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/",
    " order by r.id_integracao_api, r.id_integracao_recurso",
};

const char* const kWrittenColumns[] = {
    "ID_INTEGRACAO_RECURSO",
    "ID_INTEGRACAO_API",
    "NOME_RECURSO",
    "STORED_PROCEDURE",
    "FORMA_CONSUMO",
    "METODO",
    "FREQUENCIA",
    "ID_JOB",
    "PONTEIRO_INTEGRACAO",
    "ULTIMA_MENSAGEM",
    "RESOLVE_AUTOMATICO",
    "CARGA_INICIAL",
    "GRAVAR_LOG_SUBITEM",
};

// The fields whose change rebuilds the resource's job.
const char* const kJobFields[] = {"ID_INTEGRACAO_API", "FREQUENCIA", "METODO", "FORMA_CONSUMO",
                                  "STORED_PROCEDURE"};

const char* const kApiAdministratorsOnly = "Operação permitida somente a usuários administradores de API.";

SpeedButton* panelButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new SpeedButton(parent, name, caption);
    b->setFixedSize(73, 26);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFont(QFont("MS Sans Serif", 8, QFont::Bold));
    QPalette palette = b->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(palette);
    return b;
}

// Breaks a text into lines of at most that many characters at its spaces, so that a long error
// makes a tooltip taller rather than as wide as the screen.
QString dateTimeText(const Variant& value) {
    const platform::db::DateTime::Parts p = value.toDateTime().parts();
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second))
        .toString("dd/MM/yyyy hh:mm:ss");
}

QString wrapLines(const QString& text, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split('\n')) {
        QString line;
        for (const QString& word : paragraph.split(' ')) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? "" : " ") + word;
        }
        lines << line;
    }
    return lines.join('\n');
}

}  // namespace

std::string jobInterval(const std::string& frequency) {
    return SubstituiTudo("(sysdate + (1/24/60) *" + frequency + ")", ",", ".");
}

std::string jobBlock(const std::string& storedProcedure) {
    return " begin     " + storedProcedure + "; " + "    COMMIT;       " + " end;             ";
}

std::string resourceLogsQuery(const std::string& resourceIdText) {
    // One row is enough to refuse the delete: a resource's log may hold millions.
    return "  SELECT 1               from kravo_mat.integracao_log    where Id_Integracao_recurso = " +
           resourceIdText + " fetch first 1 rows only";
}

TF_ConsoleIntegracao::TF_ConsoleIntegracao() {
    setObjectName("F_ConsoleIntegracao");
    setWindowTitle("Console de Integração");

    MainTable.setDatabaseName("data_base");
    for (const char* line : kMainTableLines)
        MainTable.sql().add(line);
    std::string columnList, valueList, assignments;
    for (const char* columnName : kWrittenColumns) {
        const std::string separator = columnList.empty() ? "" : ", ";
        columnList += separator + columnName;
        valueList += separator + ":" + columnName;
        assignments += separator + columnName + " = :" + columnName;
    }
    UPD_MainTable.insertSql().add("insert into kravo_mat.integracao_recurso");
    UPD_MainTable.insertSql().add("  (" + columnList + ")");
    UPD_MainTable.insertSql().add("values");
    UPD_MainTable.insertSql().add("  (" + valueList + ")");
    UPD_MainTable.modifySql().add("update kravo_mat.integracao_recurso");
    UPD_MainTable.modifySql().add("set");
    UPD_MainTable.modifySql().add("  " + assignments);
    UPD_MainTable.modifySql().add("where");
    UPD_MainTable.modifySql().add("  ID_INTEGRACAO_RECURSO = :OLD_ID_INTEGRACAO_RECURSO");
    // Members may not delete from the table itself, which would let them lock it for everyone: the
    // catalogue's package deletes for an administrator of the resource's API.
    UPD_MainTable.deleteSql().add("BEGIN");
    UPD_MainTable.deleteSql().add(
        "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXCLUIR_RECURSO(:OLD_ID_INTEGRACAO_RECURSO);");
    UPD_MainTable.deleteSql().add("END;");

    MainTable.beforeOpen = [this](Query&) { MainTableBeforeOpen(); };
    MainTable.onNewRecord = [this](Query&) { MainTableNewRecord(); };
    MainTable.beforePost = [this](Query&) { MainTableBeforePost(); };
    MainTable.beforeDelete = [this](Query&) { MainTableBeforeDelete(); };
    MainTable.afterScroll = [this](Query&) { MainTableAfterScroll(); };
    DS_MainTable.onStateChange = [this] { DS_MainTableStateChange(); };

    for (const char* line :
         {"SELECT * FROM ", "(SELECT DISTINCT   ", "      A.ID_INTEGRACAO_API, A.NOME ",
          "FROM KRAVO_MAT.INTEGRACAO_API A,", "     KRAVO_MAT.INTEGRACAO_USUARIO U,",
          "     KRAVO_MAT.INTEGRACAO_RECURSO R", "WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API",
          " AND U.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API", " AND U.USERNAME = USER", "UNION ALL ",
          "SELECT 0, 'Todas' ", "FROM DUAL) X", "ORDER BY X.ID_INTEGRACAO_API"})
        Q_Filtro.sql().add(line);

    createLayout();
    createColumns();
    translateCaptions();

    B_Novo->onClick = [this] { B_NovoClick(); };
    B_Pesquisa_Principal->setEnabled(false);
    for (SpeedButton* b : {B_Filtro, B_Print}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    B_Executar->onClick = [this] { B_ExecutarClick(); };
    B_IniciarJob->onClick = [this] { B_IniciarJobClick(); };
    B_CargaInicial->onClick = [this] { B_CargaInicialClick(); };
    B_Detalhe->onClick = [this] { B_DetalheClick(); };
    B_Historico->onClick = [this] { B_HistoricoClick(); };
    B_ExportarCsv->onClick = [this] { B_ExportarCsvClick(); };
    cxApi->onClick = [this] { cxApiClick(); };
    connectDispatched(view_Recurso, &QAbstractItemView::doubleClicked, this,
                      [this] { view_RecursoDblClick(); });
    view_Recurso->setCustomDrawCell([this](const GridColumn& column, int row, CellStyle& style) {
        view_RecursoCustomDrawCell(column, row, style);
    });
    view_Recurso->setRowToolTip([this](int row) { return jobTooltip(row); });
    cxGridBandTV = view_Recurso;
}

TF_ConsoleIntegracao::~TF_ConsoleIntegracao() {
    if (F_ConsoleIntegracao == this)
        F_ConsoleIntegracao = nullptr;
}

void TF_ConsoleIntegracao::createLayout() {
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pFiltro = new Panel(clientArea(), "pFiltro");
    pFiltro->setFixedHeight(30);
    auto* filterLayout = new QHBoxLayout(pFiltro);
    filterLayout->setContentsMargins(8, 3, 8, 3);
    auto* apiLabel = new QLabel("API", pFiltro);
    apiLabel->setObjectName("Label1");
    cxApi = new LookupComboBox(pFiltro, "cxApi");
    cxApi->setFixedWidth(235);
    cxApi->setListSource(&DS_Filtro, "ID_INTEGRACAO_API", "NOME");
    filterLayout->addWidget(apiLabel);
    filterLayout->addWidget(cxApi);
    filterLayout->addStretch();
    layout->addWidget(pFiltro);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    view_Recurso = new GridTableView(clientArea(), "view_Recurso", true);
    leftColumn->addWidget(view_Recurso, 1);
    pnlAguarde = new WaitingPanel(view_Recurso, "pnlAguarde", "...Aguarde Executando");

    pnRodape = new Panel(clientArea(), "pnRodape");
    pnRodape->setFixedHeight(20);
    auto* footer = new QHBoxLayout(pnRodape);
    footer->setContentsMargins(4, 4, 4, 4);
    footer->setSpacing(4);
    pnJobParado = new Panel(pnRodape, "pnJobParado");
    pnJobParado->setFixedSize(12, 12);
    pnJobParado->setAutoFillBackground(true);
    QPalette swatch = pnJobParado->palette();
    swatch.setColor(QPalette::Window, kBrokenJob);
    pnJobParado->setPalette(swatch);
    lbJobParado = new QLabel("Job parado", pnRodape);
    lbJobParado->setObjectName("lbJobParado");
    footer->addWidget(pnJobParado);
    footer->addWidget(lbJobParado);
    footer->addStretch();
    leftColumn->addWidget(pnRodape);
    body->addLayout(leftColumn, 1);

    Panel3 = new Panel(clientArea(), "Panel3");
    Panel3->setFixedWidth(76);
    auto* buttons = new QVBoxLayout(Panel3);
    buttons->setContentsMargins(2, 2, 1, 2);
    buttons->setSpacing(2);
    B_IniciarJob = panelButton(Panel3, "B_IniciarJob", "Iniciar Job");
    B_Executar = panelButton(Panel3, "B_Executar", "Executar");
    B_Detalhe = panelButton(Panel3, "B_Detalhe", "&Detalhes");
    B_Detalhe->setToolTip("Visualizar os detalhes de registros realizados pela operação selecionada");
    B_Historico = panelButton(Panel3, "B_Historico", "&Histórico");
    B_Historico->setToolTip("Visualizar as execuções do job do recurso selecionado");
    B_CargaInicial = panelButton(Panel3, "B_CargaInicial", "Carga Inicial");
    B_ExportarCsv = panelButton(Panel3, "B_ExportarCsv", "Exportar");
    B_ExportarCsv->setToolTip("Exporta os recursos listados para uma planilha (.xlsx) ou CSV");
    for (SpeedButton* b : {B_IniciarJob, B_Executar, B_Detalhe, B_Historico, B_CargaInicial, B_ExportarCsv})
        buttons->addWidget(b);
    buttons->addStretch();
    B_IniciarJob->setEnabled(false);
    B_Historico->setEnabled(false);
    B_Executar->setEnabled(false);
    body->addWidget(Panel3);
    layout->addLayout(body, 1);
}

void TF_ConsoleIntegracao::translateCaptions() {
    const std::pair<const char*, TranslationComponent::Texts> captions[] = {
        {"F_ConsoleIntegracao", {"Console de Integração", "Consola de Integración", "Integration Console"}},
        {"Label1", {"API", "API", "API"}},
        {"lbJobParado", {"Job parado", "Job detenido", "Stopped job"}},
        {"B_IniciarJob", {"Iniciar Job", "Iniciar Job", "Start Job"}},
        {"B_Executar", {"Executar", "Ejecutar", "Run"}},
        {"B_Detalhe", {"&Detalhes", "&Detalles", "De&tails"}},
        {"B_Historico", {"&Histórico", "&Historial", "&History"}},
        {"B_CargaInicial", {"Carga Inicial", "Carga Inicial", "Initial Load"}},
        {"pnlAguarde", {"...Aguarde Executando", "...Espere, ejecutando", "...Please wait, running"}},
        {"B_ExportarCsv", {"Exportar", "Exportar", "Export"}},
    };
    for (const auto& [name, texts] : captions)
        siLang_F_EntryGrid5.setCaption(name, texts);
    siLang_F_EntryGrid5.setHint("B_Detalhe",
                                {"Visualizar os detalhes de registros realizados pela operação selecionada",
                                 "Ver los detalles de los registros realizados por la operación seleccionada",
                                 "View the details of the records made by the selected operation"});
    siLang_F_EntryGrid5.setHint("B_ExportarCsv",
                                {"Exporta os recursos listados para uma planilha (.xlsx) ou CSV",
                                 "Exporta los recursos listados a una hoja de cálculo (.xlsx) o CSV",
                                 "Exports the listed resources to a workbook (.xlsx) or CSV"});
    const std::pair<const char*, TranslationComponent::Texts> columnCaptions[] = {
        {"view_RecursoNOME_INTEGRACAO", {"API", "API", "API"}},
        {"view_RecursoNOME_RECURSO", {"Recurso", "Recurso", "Resource"}},
        {"view_RecursoMETODO_DESCRICAO", {"Método", "Método", "Method"}},
        {"view_RecursoID_JOB", {"JOB", "JOB", "JOB"}},
        {"view_RecursoULTIMA_EXECUCAO", {"Última Execução", "Última ejecución", "Last run"}},
        {"view_RecursoPROXIMA_EXECUCAO", {"Próxima Execução", "Próxima ejecución", "Next run"}},
        {"view_RecursoULTIMA_MENSAGEM", {"Última Mensagem", "Último mensaje", "Last message"}},
        {"view_RecursoFORMA_CONSUMO_DESCRICAO", {"Forma Consumo", "Forma de consumo", "Consumed as"}},
        {"view_RecursoURL", {"Url Completa", "URL completa", "Full URL"}},
        {"view_RecursoFREQUENCIA", {"Frequência(Min.)", "Frecuencia (min.)", "Frequency (min.)"}},
        {"view_RecursoSTORED_PROCEDURE",
         {"Stored Procedure / Sufixo da API", "Procedimiento almacenado / Sufijo de la API",
          "Stored procedure / API suffix"}},
        {"view_RecursoULTIMO_ERRO", {"Último Erro", "Último error", "Last error"}},
    };
    for (const auto& [columnName, texts] : columnCaptions)
        siLang_F_EntryGrid5.setColumnCaption(columnName, texts);
    siLang_F_EntryGrid5.setHint("B_Historico", {"Visualizar as execuções do job do recurso selecionado",
                                                "Ver las ejecuciones del job del recurso seleccionado",
                                                "View the runs of the selected resource's job"});
    siLang_F_EntryGrid5.setString("ExecutandoDesde",
                                  {"Executando desde %1", "Ejecutando desde %1", "Running since %1"});
    siLang_F_EntryGrid5.setString(
        "UltimaFalha", {"Última falha em %1:\n%2", "Último fallo el %1:\n%2", "Last failure at %1:\n%2"});
    addExportTexts(siLang_F_EntryGrid5);
    if (DataModule_Library)
        siLang_F_EntryGrid5.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracao::createColumns() {
    struct Column {
        const char* name;
        const char* caption;
        const char* field;
        int width;
        CellKind kind = CellKind::Text;
        bool darkHeader = false;
    };
    const Column columnList[] = {
        {"view_RecursoNOME_INTEGRACAO", "API", "NOME_API", 90},
        {"view_RecursoNOME_RECURSO", "Recurso", "NOME_RECURSO", 161},
        {"view_RecursoMETODO_DESCRICAO", "Método", "METODO_DESCRICAO", 118},
        {"view_RecursoID_JOB", "JOB", "ID_JOB", 69, CellKind::Text, true},
        {"view_RecursoULTIMA_EXECUCAO", "Última Execução", "LAST_DATE", 108, CellKind::Text, true},
        {"view_RecursoPROXIMA_EXECUCAO", "Próxima Execução", "NEXT_DATE", 110, CellKind::Text, true},
        {"view_RecursoULTIMA_MENSAGEM", "Última Mensagem", "ULTIMA_MENSAGEM", 268, CellKind::Memo},
        // Beside the job's other states, within the screen's first width.
        {"view_RecursoULTIMO_ERRO", "Último Erro", "ULTIMO_ERRO", 300},
        {"view_RecursoFORMA_CONSUMO_DESCRICAO", "Forma Consumo", "FORMA_CONSUMO_DESCRICAO", 104},
        {"view_RecursoURL", "Url Completa", "URL", 341, CellKind::RichText},
        {"view_RecursoFREQUENCIA", "Frequência(Min.)", "FREQUENCIA", 100, CellKind::Text, true},
        {"view_RecursoSTORED_PROCEDURE", "Stored Procedure / Sufixo da API", "STORED_PROCEDURE", 257},
        {"view_RecursoID_INTEGRACAO_RECURSO", "", "ID_INTEGRACAO_RECURSO", 64},
        {"view_RecursoBROKEN", "", "BROKEN", 64},
    };
    // A date with its time is wider than the designed widths of the two run columns; they grow to it.
    const QFont gridFont("Verdana", 8);
    const int dateTimeWidth = QFontMetrics(gridFont).horizontalAdvance("00/00/0000 00:00:00") + 12;
    for (const Column& c : columnList) {
        const bool isDateTime = std::string(c.field) == "LAST_DATE" || std::string(c.field) == "NEXT_DATE";
        GridColumn column{c.name, c.field, QString::fromUtf8(c.caption),
                          isDateTime ? std::max(c.width, dateTimeWidth) : c.width};
        column.kind = c.kind;
        column.headerAlignment = std::string(c.field) == "ULTIMA_MENSAGEM" ? Qt::AlignLeft : Qt::AlignHCenter;
        if (c.darkHeader) {
            column.headerBackground = kDarkHeader;
            column.headerText = Qt::white;
            column.headerFont = gridFont;
        }
        if (column.fieldName == "URL")
            column.headerBackground = Qt::white;
        column.visible = *c.caption != '\0';
        if (column.fieldName == "ULTIMO_ERRO")
            column.text = [this](int row) { return jobState(row); };
        view_Recurso->addColumn(column);
    }
    view_Recurso->setContentStyle({Qt::black, Qt::white, gridFont});
    view_Recurso->setAlternatingRowBackgrounds(QColor(212, 208, 200), Qt::white);
    view_Recurso->setRowIndicatorWidth(9);
    view_Recurso->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_Recurso->setDataSource(&DS_MainTable);
    view_Recurso->model()->setReadOnly(true);
}

bool TF_ConsoleIntegracao::VerificaUsuarioAdmin() {
    Query q;
    for (const char* line : {" select count(1) api ", "   from kravo_mat.Integracao_Usuario u ",
                             "  where u.Username = user ", "    and u.admin = 1 "})
        q.sql().add(line);
    q.open();
    return q.fieldByName("API").asFloat() > 0;
}

void TF_ConsoleIntegracao::FormShow() {
    TF_EntryGrid5::FormShow();
    setMaximized();
    MainTable.close();
    MainTable.open();
    view_Recurso->setFocus(Qt::OtherFocusReason);
    AtualizaBotoes();
    cxApi->setEditValue(0);
    Q_Filtro.close();
    Q_Filtro.open();
}

void TF_ConsoleIntegracao::MainTableBeforeOpen() {
    AlternaBlocoSQL(MainTable, {"API"}, false);
    const Variant api = cxApi->editValue();
    if (!api.isNull() && api.toDouble() > 0) {
        AlternaBlocoSQL(MainTable, {"API"}, true);
        MainTable.paramByName("ID_INTEGRACAO_API").setFloat(api.toDouble());
    }
}

void TF_ConsoleIntegracao::AtualizaBotoes() {
    if (!MainTable.active() || MainTable.isEmpty()) {
        B_Executar->setEnabled(false);
        B_IniciarJob->setEnabled(false);
        B_Historico->setEnabled(false);
        B_CargaInicial->setVisible(false);
        return;
    }
    B_Executar->setEnabled(field("METODO").asString() == "D" && field("FORMA_CONSUMO").asString() == "P");
    B_IniciarJob->setEnabled((field("ID_JOB").isNull() ? 0 : field("ID_JOB").asInteger()) > 0);
    B_Historico->setEnabled(B_IniciarJob->isEnabled());
    B_CargaInicial->setVisible(!field("CARGA_INICIAL").isNull() && field("CARGA_INICIAL").asFloat() == 1);
}

void TF_ConsoleIntegracao::MainTableAfterScroll() {
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::MainTableAfterPost() {
    TF_EntryGrid5::MainTableAfterPost();
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::DS_MainTableStateChange() {
    B_Detalhe->setEnabled(MainTable.state() == DataSetState::Browse && !MainTable.isEmpty());
}

void TF_ConsoleIntegracao::cxApiClick() {
    MainTable.close();
    MainTable.open();
}

void TF_ConsoleIntegracao::MainTableNewRecord() {
    field("SELECIONADO").setValue(0);
    field("RESOLVE_AUTOMATICO").setValue(1);
    field("FORMA_CONSUMO").setValue("P");
    field("METODO").setValue("T");
    field("FREQUENCIA").setValue(0);
    field("CARGA_INICIAL").setValue(0);
}

void TF_ConsoleIntegracao::B_NovoClick() {
    if (!VerificaUsuarioAdmin()) {
        showWarning(kApiAdministratorsOnly);
        abortSilently();
    }
    acao = "incluir";
    F_ConsoleIntegracaoDetalhe = &Application::instance().createForm<TF_ConsoleIntegracaoDetalhe>();
    {
        ReleaseOnExit release(*F_ConsoleIntegracaoDetalhe);
        F_ConsoleIntegracaoDetalhe->NovoRegistro(MainTable);
    }
    MainTable.close();
    MainTable.open();
}

void TF_ConsoleIntegracao::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    acao = "alterar";
    F_ConsoleIntegracaoDetalhe = &Application::instance().createForm<TF_ConsoleIntegracaoDetalhe>();
    {
        ReleaseOnExit release(*F_ConsoleIntegracaoDetalhe);
        F_ConsoleIntegracaoDetalhe->AlteraRegistro(MainTable);
    }
    B_Localiza->runClickHandler();
}

void TF_ConsoleIntegracao::view_RecursoDblClick() {
    B_Altera->runClickHandler();
}

void TF_ConsoleIntegracao::MainTableBeforePost() {
    const std::pair<const char*, const char*> required[] = {
        {"ID_INTEGRACAO_API", "A API de integração deve ser informada!"},
        {"NOME_RECURSO", "O nome do recurso deve ser informado!"},
        {"FORMA_CONSUMO", "A Forma de Consumo deve ser informada!"},
        {"METODO", "O Método deve ser informado!"},
        {"STORED_PROCEDURE", "O Alvo deve ser informado!"},
    };
    for (const auto& [fieldName, warning] : required) {
        if (field(fieldName).isNull()) {
            showWarning(warning);
            abortSilently();
        }
    }
    maintainJob();
    if (F_ConsoleIntegracaoDetalhe) {
        field("CARGA_INICIAL").setValue(F_ConsoleIntegracaoDetalhe->cbCargaInicial->isChecked() ? 1 : 0);
        field("GRAVAR_LOG_SUBITEM")
            .setValue(F_ConsoleIntegracaoDetalhe->cxGravarLogSubItem->isChecked() ? 1 : 0);
    }
}

void TF_ConsoleIntegracao::maintainJob() {
    bool rebuild = MainTable.state() == DataSetState::Insert;
    for (const char* fieldName : kJobFields)
        rebuild = rebuild || field(fieldName).value().toString() != field(fieldName).oldValue().toString();
    if (!rebuild)
        return;

    platform::db::Field& jobField = field("ID_JOB");
    if (!jobField.isNull() &&
        catalogue::jobExists(jobField.asInteger(), catalogue::JobLookup::WithCountAlias))
        catalogue::removeJob(jobField.asInteger());
    if (field("METODO").asString() != "T") {
        jobField.clear();
        return;
    }
    const int job = jobField.isNull() ? catalogue::nextJobNumber() : jobField.asInteger();
    const double frequency = field("FREQUENCIA").asFloat();
    catalogue::createJob(job, DataHoraServidor() + frequency / 1440,
                         jobInterval(field("FREQUENCIA").asString()),
                         jobBlock(field("STORED_PROCEDURE").asString()));
    jobField.setValue(job);
}

void TF_ConsoleIntegracao::B_ExcluiClick() {
    if (!VerificaUsuarioAdmin()) {
        showWarning(kApiAdministratorsOnly);
        abortSilently();
    }
    if ((field("ADMIN").isNull() ? 0 : field("ADMIN").asFloat()) == 0) {
        showWarning("Operação permitida somente a usuários administradores dessa API.");
        abortSilently();
    }
    Query logs;
    logs.sql().add(resourceLogsQuery(field("ID_INTEGRACAO_RECURSO").asString()));
    logs.open();
    if (!logs.isEmpty()) {
        showWarning("Exclusão não permitida! Existem registros de log dessa integração.");
        abortSilently();
    }
    TF_EntryGrid5::B_ExcluiClick();
    F_ConsoleIntegracaoDetalhe = &Application::instance().createForm<TF_ConsoleIntegracaoDetalhe>();
    ReleaseOnExit release(*F_ConsoleIntegracaoDetalhe);
    F_ConsoleIntegracaoDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_ConsoleIntegracao::MainTableBeforeDelete() {
    platform::db::Field& jobField = field("ID_JOB");
    if (!jobField.isNull() && catalogue::jobExists(jobField.asInteger(), catalogue::JobLookup::Plain))
        catalogue::removeJob(jobField.asInteger());
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    const Variant current =
        MainTable.active() && !MainTable.isEmpty() ? field("ID_INTEGRACAO_RECURSO").value() : Variant();
    MainTable.close();
    MainTable.open();
    if (!current.isNull())
        MainTable.locate("ID_INTEGRACAO_RECURSO", {current});
}

void TF_ConsoleIntegracao::runIntegration(const std::function<void()>& call) {
    try {
        const WaitingPanel::During waiting(*pnlAguarde);
        call();
    } catch (const std::exception& e) {
        showInformation(std::string("Integrações falharam. ") + "Erro: " + e.what());
        return;
    }
    showInformation("Execução das integrações concluida.");
}

void TF_ConsoleIntegracao::B_ExecutarClick() {
    const std::string resource = field("NOME_RECURSO").asString();
    const std::string target = field("STORED_PROCEDURE").asString();
    runIntegration([&] { catalogue::runOnDemand(resource, target); });
}

void TF_ConsoleIntegracao::B_IniciarJobClick() {
    const int job = field("ID_JOB").asInteger();
    runIntegration([&] { catalogue::runJob(job); });
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::B_CargaInicialClick() {
    const std::string target = field("STORED_PROCEDURE").asString();
    const platform::db::Field& pointer = field("PONTEIRO_INTEGRACAO");
    if (!pointer.isNull() &&
        confirm("Os dados já foram integrados pela última vez em " + pointer.asString() +
                ". Deseja realmente enviar todos os dados novamente?") != ModalResult::Yes)
        return;
    const std::string resourceName = field("NOME_RECURSO").asString();
    const double resourceId = field("ID_INTEGRACAO_RECURSO").asFloat();
    runIntegration([&] { catalogue::runInitialLoad(resourceName, target, resourceId); });
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::view_RecursoCustomDrawCell(const GridColumn&, int row, CellStyle& style) {
    const platform::db::Field* broken = MainTable.findField("BROKEN");
    if (!broken || MainTable.rowValue(row, broken->index()).toString() != "Y")
        return;
    style.background = kBrokenJob;
    style.text = Qt::black;
}

void TF_ConsoleIntegracao::B_DetalheClick() {
    auto& log = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    ReleaseOnExit release(log);
    log.showModal();
}

void TF_ConsoleIntegracao::B_HistoricoClick() {
    auto& history = Application::instance().createForm<JobHistoryWindow>();
    ReleaseOnExit release(history);
    history.showRuns(field("ID_JOB").asInteger(), field("NOME_RECURSO").asString());
    history.showModal();
}

Variant TF_ConsoleIntegracao::rowValue(int row, const char* fieldName) const {
    const platform::db::Field* found = MainTable.findField(fieldName);
    return found ? MainTable.rowValue(row, found->index()) : Variant();
}

QString TF_ConsoleIntegracao::runningSince(int row) const {
    const Variant since = rowValue(row, "EXECUTANDO_DESDE");
    if (since.isNull())
        return {};
    return QString::fromStdString(siLang_F_EntryGrid5.string("ExecutandoDesde")).arg(dateTimeText(since));
}

QString TF_ConsoleIntegracao::jobState(int row) const {
    const QString running = runningSince(row);
    if (!running.isEmpty())
        return running;
    // A failure the job's later runs made good is history, not its state: the queue counts the
    // failures since the last success.
    const Variant failedAt = rowValue(row, "DATA_ULTIMO_ERRO");
    const Variant failures = rowValue(row, "FAILURES");
    const bool failing =
        (!failures.isNull() && failures.toDouble() > 0) || rowValue(row, "BROKEN").toString() == "Y";
    if (failedAt.isNull() || !failing)
        return {};
    return dateTimeText(failedAt) + "  " +
           QString::fromStdString(rowValue(row, "ULTIMO_ERRO").toString()).section('\n', 0, 0);
}

QString TF_ConsoleIntegracao::jobTooltip(int row) const {
    QStringList tip;
    if (const QString running = runningSince(row); !running.isEmpty())
        tip << running;
    if (const Variant failedAt = rowValue(row, "DATA_ULTIMO_ERRO"); !failedAt.isNull()) {
        const QString when = dateTimeText(failedAt);
        const QString error = QString::fromStdString(rowValue(row, "ULTIMO_ERRO").toString());
        tip << wrapLines(QString::fromStdString(siLang_F_EntryGrid5.string("UltimaFalha")).arg(when, error),
                         100);
    }
    // Plain text: Qt looks for markup in the first line only, which is never the error's.
    return tip.join('\n');
}

void TF_ConsoleIntegracao::B_ExportarCsvClick() {
    exportResources(*this);
}
