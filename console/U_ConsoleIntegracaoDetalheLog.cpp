#include "console/U_ConsoleIntegracaoDetalheLog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/U_CatalogoIntegracao.h"
#include "console/ConsoleCsvExport.h"
#include "console/LogLinksWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;

namespace {

const QColor kIntegrationError(255, 174, 174);
const QColor kIntegrationSettled(255, 255, 147);

const char* const kLinhasLog[] = {
    "select i.id_integracao_log,",
    "       i.id_integracao_recurso,",
    "       i.timestamp_log,",
    "       i.identificador,",
    "       nvl(i.chave_caracter,i.chave) chave,",
    "       i.situacao,",
    "       to_char(substr(i.json_envio,1,200)) json_envio,",
    "       to_char(substr(i.json_retorno,1,200)) json_retorno,",
    "       substr(i.mensagem_retorno,1,200)mensagem_retorno,",
    "       0 selecionado,",
    "       i.resolve_integracao,",
    "       i.id_resolve_integracao,",
    "       r.stored_procedure||'_RESOLVE' stored_procedure,",
    "       substr(i.informacoes,1,200) informacoes,",
    "       r.nome_recurso,",
    "       api.nome,",
    "       r.gravar_log_subitem,",
    "       i.data_criacao_log,",
    "       i.codigo_empresa",
    "  from kravo_mat.integracao_log i",
    "     , kravo_mat.integracao_recurso r",
    "     , kravo_mat.integracao_api api",
    " where r.id_integracao_recurso = i.id_integracao_recurso",
    "   and api.id_integracao_api   = r.id_integracao_api",
    "   and i.id_integracao_recurso = :id_integracao_recurso",
    "   and i.data_criacao_log between :data_ini and :data_fim",
    "   and upper(i.situacao) = case when :erro = 1 then 'ERRO' when :ok = 1 then 'OK' else "
    "upper(i.situacao) end",
    "   and nvl(i.codigo_empresa,0) = decode(:codigo_empresa ,0, nvl(i.codigo_empresa,0), "
    ":codigo_empresa)",
    "order by id_integracao_log desc",
};

// The sub-items of the entries the same filter lists: the grid shows, marks and runs no others,
// and the log holds millions of them.
const char* const kLinhasLogItem[] = {
    "select  0 selecionado,",
    "        r.*,",
    "       e.stored_procedure||'_RESOLVE' stored_procedure",
    "from kravo_mat.integracao_log_item r,",
    "     kravo_mat.integracao_recurso e,",
    "     kravo_mat.integracao_log i",
    "where i.id_integracao_log = r.id_integracao_log",
    "  and e.id_integracao_recurso = i.id_integracao_recurso",
    "  and i.id_integracao_recurso = :id_integracao_recurso",
    "  and i.data_criacao_log between :data_ini and :data_fim",
    "  and upper(i.situacao) = case when :erro = 1 then 'ERRO' when :ok = 1 then 'OK' else "
    "upper(i.situacao) end",
    "  and nvl(i.codigo_empresa,0) = decode(:codigo_empresa ,0, nvl(i.codigo_empresa,0), "
    ":codigo_empresa)",
};

const char* const kLinhasDatas[] = {
    "SELECT TRUNC(SYSDATE) HOJE,",
    "       SYSDATE - INTERVAL '1' HOUR HOJE_DATETIME_INICIAL,",
    "       SYSDATE + INTERVAL '1' HOUR HOJE_DATETIME_FINAL,",
    "       TRUNC(SYSDATE - 1)          ONTEM,",
    "",
    // NEXT_DAY looks after the given day: counted from the day before, a Saturday ends its own week.
    "       TRUNC(NEXT_DAY(SYSDATE-1, 7)) - 6 ESTA_SEMANA_INICIAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-1, 7)) ESTA_SEMANA_FINAL,",
    "",
    "       TRUNC(NEXT_DAY(SYSDATE-8, 7)) - 6 SEMANA_PASSADA_INICIAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-8, 7)) SEMANA_PASSADA_FINAL,",
    "",
    "       TRUNC(SYSDATE, 'MM') ESTE_MES_INICIAL,",
    "       TRUNC(LAST_DAY(SYSDATE)) ESTE_MES_FINAL,",
    "",
    "       TRUNC(ADD_MONTHS(SYSDATE,-1), 'MM') MES_PASSADO_INICIAL,",
    "       TRUNC(LAST_DAY(ADD_MONTHS(SYSDATE, - 1))) MES_PASSADO_FINAL,",
    "",
    "       TO_CHAR(SYSDATE - INTERVAL '1' HOUR, 'HH24:MI') HORARIO_INICIAL,",
    "       TO_CHAR(SYSDATE + INTERVAL '1' HOUR, 'HH24:MI') HORARIO_FINAL",
    "",
    "FROM DUAL",
};

const char* const kLinhasEmpresa[] = {
    "SELECT *",
    "FROM (",
    "    SELECT",
    "        e.codigo_empresa,",
    "        '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social AS razao_social",
    "    FROM",
    "        kravo_fis.empresa e",
    "   where e.codigo_empresa in  (select distinct nvl(l.codigo_empresa,0) from kravo_mat.integracao_log "
    "l where l.id_integracao_recurso = :id_integracao_recurso)",
    "ORDER BY 1",
    ")",
    "",
    "union all",
    "",
    " select 0 codigo_empresa",
    "       ,'< Todoas > '",
    "   from kravo.dual",
};

// The ties of the entries the search lists, one row per entry that has any: the same filter as the
// entries, so the search stays two statements however many rows it lists.
const char* const kLinhasVinculos[] = {
    "select v.id_integracao_log,",
    "       v.resolvidos,",
    "       v.tentativas,",
    "       v.ultima_tentativa",
    "  from kravo_mat.integracao_log_vinculo v",
    " where v.id_integracao_recurso = :id_integracao_recurso",
    "   and v.data_criacao_log between :data_ini and :data_fim",
    "   and upper(v.situacao) = case when :erro = 1 then 'ERRO' when :ok = 1 then 'OK' else "
    "upper(v.situacao) end",
    "   and nvl(v.codigo_empresa,0) = decode(:codigo_empresa ,0, nvl(v.codigo_empresa,0), "
    ":codigo_empresa)",
    "   and (v.resolvidos > 0 or v.tentativas > 1)",
};

// The entries tied to one entry of the resource: 1 the entry whose resolution settled it, 2 the
// failed entries it settled, 3 the tries of its chain of attempts, first try included.
const char* const kLinhasVinculados[] = {
    "select 1 tipo, l.id_integracao_log, l.data_criacao_log, l.situacao, l.codigo_empresa,",
    "       substr(l.mensagem_retorno,1,200) mensagem_retorno",
    "  from kravo_mat.integracao_log l",
    " where l.id_integracao_recurso = :id_integracao_recurso",
    "   and l.id_integracao_log = :id_resolve_integracao",
    "union all",
    "select 2 tipo, l.id_integracao_log, l.data_criacao_log, l.situacao, l.codigo_empresa,",
    "       substr(l.mensagem_retorno,1,200) mensagem_retorno",
    "  from kravo_mat.integracao_log l",
    " where l.id_integracao_recurso = :id_integracao_recurso",
    "   and l.id_resolve_integracao = :id_integracao_log",
    "union all",
    "select 3 tipo, l.id_integracao_log, l.data_criacao_log, l.situacao, l.codigo_empresa,",
    "       substr(l.mensagem_retorno,1,200) mensagem_retorno",
    "  from kravo_mat.integracao_log l,",
    "       (select nvl((select t.id_integracao_log from kravo_mat.integracao_log_tentativa t",
    "                     where t.id_integracao_log_tentativa = :id_integracao_log), :id_integracao_log) "
    "raiz",
    "          from kravo.dual) c",
    " where l.id_integracao_recurso = :id_integracao_recurso",
    "   and (l.id_integracao_log = c.raiz",
    "        or l.id_integracao_log in (select t.id_integracao_log_tentativa",
    "                                     from kravo_mat.integracao_log_tentativa t",
    "                                    where t.id_integracao_log = c.raiz))",
    "order by 1, 2",
};

enum LinkKind { SettledBy = 1, Settled = 2, Attempt = 3 };

// One second short of the next day: a date-only bound then covers its whole final day.
constexpr double kFimDoDia = 1.0 - 1.0 / 86400.0;

enum Periodo { Hoje, Ontem, EstaSemana, SemanaAnterior, MesAtual, MesAnterior, Personalizado };

// The period list's presets, in the order of Periodo: the fields of Q_Datas that hold the first and
// the last day; a period that runs on past today ends today.
struct PeriodPreset {
    const char* caption;
    const char* firstDay;
    const char* lastDay;
    bool endsToday;
};
constexpr PeriodPreset kPeriodPresets[] = {
    {"Hoje", "HOJE", "HOJE", false},
    {"Ontem", "ONTEM", "ONTEM", false},
    {"Esta Semana", "ESTA_SEMANA_INICIAL", "ESTA_SEMANA_FINAL", true},
    {"Semana Anterior", "SEMANA_PASSADA_INICIAL", "SEMANA_PASSADA_FINAL", false},
    {"Mês Atual", "ESTE_MES_INICIAL", "ESTE_MES_FINAL", true},
    {"Mês Anterior", "MES_PASSADO_INICIAL", "MES_PASSADO_FINAL", false},
    {"Personalizado", "HOJE_DATETIME_INICIAL", "HOJE_DATETIME_FINAL", false},
};
static_assert(std::size(kPeriodPresets) == Personalizado + 1);

// Marks and cell edits stay in memory; these statements keep them there if ever applied.
void skipSaving(platform::db::UpdateSql& upd) {
    upd.insertSql().add("/* marcas apenas em memória */");
    upd.modifySql().add("/* marcas apenas em memória */");
    upd.deleteSql().add("/* marcas apenas em memória */");
}

Panel* tira(QWidget* parent, const char* name) {
    auto* panel = new Panel(parent, name);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 2, 6, 2);
    return panel;
}

QLabel* rotulo(QWidget* parent, const char* name, const char* texto) {
    auto* label = new QLabel(QString::fromUtf8(texto), parent);
    label->setObjectName(name);
    return label;
}

Panel* amostra(QWidget* parent, const char* name, const QColor& cor) {
    auto* panel = new Panel(parent, name);
    panel->setFixedSize(12, 12);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, cor);
    panel->setPalette(palette);
    return panel;
}

QLineEdit* caixa(QWidget* parent, const char* name, const char* mascara, int largura) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setInputMask(mascara);
    edit->setFixedWidth(largura);
    return edit;
}

// A date box is empty when no digit was typed in it.
bool vazia(const QLineEdit* edit) {
    return !edit->text().contains(QRegularExpression("[0-9]"));
}

DateTime dateInBox(const QLineEdit* edit) {
    return DateTime::parse(edit->text().trimmed().toStdString());
}

void writeDate(QLineEdit* edit, DateTime valor) {
    const DateTime::Parts p = valor.parts();
    edit->setText(QString::fromStdString(valor.shortDate()) +
                  QString(" %1:%2").arg(p.hour, 2, 10, QChar('0')).arg(p.minute, 2, 10, QChar('0')));
}

// A small clock: the button that takes the present time.
QIcon nowIcon() {
    QPixmap desenho(16, 16);
    desenho.fill(Qt::transparent);
    QPainter pintor(&desenho);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(0, 0, 128), 1.5));
    pintor.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    pintor.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    pintor.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
    return QIcon(desenho);
}

// A date-and-time box with buttons to clear it and to take the workstation's present time.
QLineEdit* dateBox(QWidget* parent, const char* name) {
    QLineEdit* edit = caixa(parent, name, "99/99/9999 99:99", 160);
    edit->setClearButtonEnabled(true);
    QAction* agora = edit->addAction(nowIcon(), QLineEdit::TrailingPosition);
    agora->setObjectName("agora");
    agora->setToolTip("Agora");
    QObject::connect(agora, &QAction::triggered, edit, [edit] { writeDate(edit, DateTime::now()); });
    return edit;
}

// Hands a widget's events to the window before the widget sees them.
class LogEventFilter : public QObject {
  public:
    LogEventFilter(QObject* alvo, std::function<bool(QEvent*)> filtro)
        : QObject(alvo), filtro_(std::move(filtro)) {
        alvo->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* evento) override { return filtro_(evento); }

  private:
    std::function<bool(QEvent*)> filtro_;
};

DateTime startOfMinute(DateTime valor) {
    DateTime::Parts p = valor.parts();
    p.second = 0;
    p.millisecond = 0;
    return DateTime::fromParts(p);
}

DateTime endOfMinute(DateTime valor) {
    const DateTime inicio = startOfMinute(valor);
    return inicio == valor ? inicio : inicio + 1.0 / 1440.0;
}

QString horario(DateTime valor) {
    const DateTime::Parts p = valor.parts();
    return QString("%1:%2:%3")
        .arg(p.hour, 2, 10, QChar('0'))
        .arg(p.minute, 2, 10, QChar('0'))
        .arg(p.second, 2, 10, QChar('0'));
}

}  // namespace

TF_ConsoleIntegracaoDetalheLog::TF_ConsoleIntegracaoDetalheLog() {
    setObjectName("F_ConsoleIntegracaoDetalheLog");
    setWindowTitle("Console de Integração - LOG");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    for (const char* linha : kLinhasLog)
        Q_Log.sql().add(linha);
    Q_Log.setCachedUpdates(true);
    Q_Log.setUpdateObject(&UPD_Log);
    skipSaving(UPD_Log);
    for (const char* linha : kLinhasLogItem)
        Q_Log_Item.sql().add(linha);
    Q_Log_Item.setCachedUpdates(true);
    Q_Log_Item.setUpdateObject(&Upd_Log_Item);
    skipSaving(Upd_Log_Item);
    for (const char* linha : kLinhasDatas)
        Q_Datas.sql().add(linha);
    for (const char* linha : kLinhasEmpresa)
        Q_Empresa.sql().add(linha);
    for (const char* linha : kLinhasVinculos)
        Q_Vinculos.sql().add(linha);
    for (const char* linha : kLinhasVinculados)
        Q_Vinculados.sql().add(linha);

    b_Executar = new SpeedButton(toolStrip_.ToolBar1, "b_Executar", "E&xecutar",
                                 "Executa a rotina de integração dos registros selecionados");
    B_Localiza = new SpeedButton(toolStrip_.ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
    // The inherited close button goes last, after this window's own commands.
    toolStrip_.ToolBar1->layout()->removeWidget(B_Sair);
    ToolButton1 = toolStrip_.addSeparator("ToolButton1", 5);
    toolStrip_.add(b_Executar);
    ToolButton2 = toolStrip_.addSeparator("ToolButton2", 8);
    toolStrip_.add(B_Localiza);
    ToolButton3 = toolStrip_.addSeparator("ToolButton3", 8);
    toolStrip_.add(B_Sair);
    b_Executar->onClick = [this] { b_ExecutarClick(); };
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    // Commands of our own follow the close button, so the named ones keep their places.
    b_PreVisualizar = new SpeedButton(toolStrip_.ToolBar1, "b_PreVisualizar", "&Pré-visualizar",
                                      "Mostra o que um reenvio do registro atual enviaria agora, sem enviar");
    b_ExportarCsv = new SpeedButton(toolStrip_.ToolBar1, "b_ExportarCsv", "Exportar &CSV",
                                    "Exporta para CSV os registros listados");
    toolStrip_.addSeparator("ToolButton4", 8);
    toolStrip_.add(b_PreVisualizar);
    toolStrip_.add(b_ExportarCsv);
    b_PreVisualizar->onClick = [this] { b_PreVisualizarClick(); };
    b_ExportarCsv->onClick = [this] { b_ExportarCsvClick(); };

    createLayout();
    createColumns();
    translateCaptions();
}

TF_ConsoleIntegracaoDetalheLog::~TF_ConsoleIntegracaoDetalheLog() = default;

void TF_ConsoleIntegracaoDetalheLog::createLayout() {
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new Panel(clientArea(), "Panel1");
    auto* filtros = new QVBoxLayout(Panel1);
    filtros->setContentsMargins(0, 0, 0, 0);
    filtros->setSpacing(0);

    pnlEmpresa = tira(Panel1, "pnlEmpresa");
    ComboEmpresa = new LookupComboBox(pnlEmpresa, "ComboEmpresa");
    ComboEmpresa->setListSource(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    ComboEmpresa->setMaxVisibleItems(5);
    ComboEmpresa->setFixedWidth(375);
    pnlEmpresa->layout()->addWidget(rotulo(pnlEmpresa, "lblEmpresa", "Empresa"));
    pnlEmpresa->layout()->addWidget(ComboEmpresa);
    static_cast<QHBoxLayout*>(pnlEmpresa->layout())->addStretch();
    filtros->addWidget(pnlEmpresa);

    pnlFiltros = tira(Panel1, "pnlFiltros");
    auto* linha = static_cast<QHBoxLayout*>(pnlFiltros->layout());
    combo_periodos = new QComboBox(pnlFiltros);
    combo_periodos->setObjectName("combo_periodos");
    for (const PeriodPreset& preset : kPeriodPresets)
        combo_periodos->addItem(preset.caption);
    QLabel* rotuloPeriodo = rotulo(pnlFiltros, "lblPeriodo", "&Período");
    rotuloPeriodo->setBuddy(combo_periodos);
    rbSituacaoErro = new QRadioButton("Erro", pnlFiltros);
    rbSituacaoErro->setObjectName("rbSituacaoErro");
    rbSituacaoErro->setChecked(true);
    rbSituacaoOK = new QRadioButton("OK", pnlFiltros);
    rbSituacaoOK->setObjectName("rbSituacaoOK");
    RbSituacaoTodos = new QRadioButton("Todos", pnlFiltros);
    RbSituacaoTodos->setObjectName("RbSituacaoTodos");
    linha->addWidget(rotuloPeriodo);
    linha->addWidget(combo_periodos);
    linha->addSpacing(12);
    linha->addWidget(rotulo(pnlFiltros, "lblSituacao", "Situação"));
    for (QRadioButton* rb : {rbSituacaoErro, rbSituacaoOK, RbSituacaoTodos})
        linha->addWidget(rb);

    PNLHorario = tira(pnlFiltros, "PNLHorario");
    edtHorarioInicial = caixa(PNLHorario, "edtHorarioInicial", "99:99", 50);
    edtHorarioFinal = caixa(PNLHorario, "edtHorarioFinal", "99:99", 50);
    PNLHorario->layout()->addWidget(rotulo(PNLHorario, "lblHorario", "Horario"));
    PNLHorario->layout()->addWidget(edtHorarioInicial);
    PNLHorario->layout()->addWidget(rotulo(PNLHorario, "lblHorarioA", "a"));
    PNLHorario->layout()->addWidget(edtHorarioFinal);
    linha->addWidget(PNLHorario);

    PNLData = tira(pnlFiltros, "PNLData");
    edtDataInicial = dateBox(PNLData, "edtDataInicial");
    edtDataFinal = dateBox(PNLData, "edtDataFinal");
    PNLData->layout()->addWidget(rotulo(PNLData, "lblData", "Data"));
    PNLData->layout()->addWidget(edtDataInicial);
    PNLData->layout()->addWidget(rotulo(PNLData, "lblDataA", "a"));
    PNLData->layout()->addWidget(edtDataFinal);
    linha->addWidget(PNLData);
    // The time and date strips keep their designed size; the room left over goes after them.
    for (Panel* tiraDeTempo : {PNLHorario, PNLData})
        tiraDeTempo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    linha->addStretch(1);
    filtros->addWidget(pnlFiltros);
    layout->addWidget(Panel1);

    connectDispatched(combo_periodos, QOverload<int>::of(&QComboBox::activated), this,
                      [this] { combo_periodosCloseUp(); });

    grid_log = new MasterDetailGrid(clientArea(), "grid_log");
    view_log = &grid_log->masterLevel();
    view_log_item = &grid_log->detailLevel();
    grid_log->setDetailLink("ID_INTEGRACAO_LOG", "ID_INTEGRACAO_LOG");
    grid_log->setEmptyText("Sem dados, clique no botão Localiza");
    layout->addWidget(grid_log, 1);
    view_logNavigator = new GridNavigator(*grid_log, clientArea(), "view_logNavigator");
    layout->addWidget(view_logNavigator);

    pnlVinculo = new Panel(clientArea(), "pnlVinculo");
    auto* barra = new QHBoxLayout(pnlVinculo);
    barra->setContentsMargins(6, 2, 6, 2);
    lblVinculo = rotulo(pnlVinculo, "lblVinculo", "");
    lblVinculo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b_RestaurarFiltro = new SpeedButton(pnlVinculo, "b_RestaurarFiltro", "Restaurar &filtro",
                                        "Volta ao filtro de antes de seguir o vínculo");
    b_RestaurarFiltro->onClick = [this] { b_RestaurarFiltroClick(); };
    b_RestaurarFiltro->hide();
    barra->addWidget(lblVinculo, 1);
    barra->addWidget(b_RestaurarFiltro);
    pnlVinculo->setStyleSheet(
        "#pnlVinculo { background: rgb(255, 255, 225); border-top: 1px solid rgb(160, 160, "
        "160); }");
    pnlVinculo->hide();
    layout->addWidget(pnlVinculo);

    pnlAguarde = new WaitingPanel(grid_log, "pnlAguarde", "...Aguarde Carregando dados");
    pnlProgresso = new WorkProgress(grid_log, "pnlProgresso");

    Panel4 = new Panel(clientArea(), "Panel4");
    auto* rodape = new QHBoxLayout(Panel4);
    rodape->setContentsMargins(4, 2, 4, 2);
    b_SelecionarTodos = new SpeedButton(Panel4, "b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos");
    b_DesmarcarTodos = new SpeedButton(Panel4, "b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos");
    b_SelecionarTodos->onClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->onClick = [this] { b_DesmarcarTodosClick(); };
    pnIntegracaoErro = amostra(Panel4, "pnIntegracaoErro", kIntegrationError);
    pnIntegracaoAjustada = amostra(Panel4, "pnIntegracaoAjustada", kIntegrationSettled);
    rodape->addWidget(b_SelecionarTodos);
    rodape->addWidget(b_DesmarcarTodos);
    rodape->addSpacing(12);
    rodape->addWidget(pnIntegracaoErro);
    rodape->addWidget(rotulo(Panel4, "lblIntegracaoErro", "Integração com erro"));
    rodape->addSpacing(12);
    rodape->addWidget(pnIntegracaoAjustada);
    rodape->addWidget(rotulo(Panel4, "lblIntegracaoAjustada", "Integração ajustada pelo Resolve"));
    rodape->addStretch();
    layout->addWidget(Panel4);
}

void TF_ConsoleIntegracaoDetalheLog::translateCaptions() {
    const std::pair<const char*, TranslationComponent::Texts> legendas[] = {
        {"F_ConsoleIntegracaoDetalheLog",
         {"Console de Integração - LOG", "Consola de Integración - LOG", "Integration Console - LOG"}},
        {"b_Executar", {"E&xecutar", "E&jecutar", "&Run"}},
        {"B_Localiza", {"&Localiza", "En&contra", "&Find"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
        {"lblEmpresa", {"Empresa", "Empresa", "Company"}},
        {"lblPeriodo", {"&Período", "&Período", "&Period"}},
        {"lblSituacao", {"Situação", "Situación", "Status"}},
        {"rbSituacaoErro", {"Erro", "Error", "Error"}},
        {"rbSituacaoOK", {"OK", "OK", "OK"}},
        {"RbSituacaoTodos", {"Todos", "Todos", "All"}},
        {"lblHorario", {"Horario", "Horario", "Time"}},
        {"lblHorarioA", {"a", "a", "to"}},
        {"lblData", {"Data", "Fecha", "Date"}},
        {"lblDataA", {"a", "a", "to"}},
        {"b_SelecionarTodos", {"Selecionar Todos", "Seleccionar todos", "Select all"}},
        {"b_DesmarcarTodos", {"Desmarcar Todos", "Desmarcar todos", "Clear all"}},
        {"lblIntegracaoErro", {"Integração com erro", "Integración con error", "Integration with errors"}},
        {"lblIntegracaoAjustada",
         {"Integração ajustada pelo Resolve", "Integración ajustada por el Resolve",
          "Integration adjusted by Resolve"}},
        {"pnlAguarde",
         {"...Aguarde Carregando dados", "...Espere, cargando datos", "...Please wait, loading data"}},
        {"b_RestaurarFiltro", {"Restaurar &filtro", "Restaurar &filtro", "Restore &filter"}},
        {"grid_log",
         {"Sem dados, clique no botão Localiza", "Sin datos, haga clic en el botón Encontra",
          "No data, click the Find button"}},
        {"b_PreVisualizar", {"&Pré-visualizar", "&Vista previa", "Pre&view"}},
        {"b_ExportarCsv", {"Exportar &CSV", "Exportar a &CSV", "Export to &CSV"}},
        {"MemoPopupOpen", {"Abrir", "Abrir", "Open"}},
    };
    for (const auto& [nome, textos] : legendas)
        siLang_F_ConsoleIntegracaoDetalheLog.setCaption(nome, textos);
    const std::pair<const char*, TranslationComponent::Texts> dicas[] = {
        {"b_Executar",
         {"Executa a rotina de integração dos registros selecionados",
          "Ejecuta la rutina de integración de los registros seleccionados",
          "Runs the integration routine of the selected records"}},
        {"B_Localiza", {"Localiza um registro", "Busca un registro", "Finds a record"}},
        {"B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"}},
        {"b_SelecionarTodos", {"Selecionar Todos", "Seleccionar todos", "Select all"}},
        {"b_DesmarcarTodos", {"Desmarcar Todos", "Desmarcar todos", "Clear all"}},
        {"b_RestaurarFiltro",
         {"Volta ao filtro de antes de seguir o vínculo", "Vuelve al filtro de antes de seguir el vínculo",
          "Goes back to the filter used before following the link"}},
        {"b_PreVisualizar",
         {"Mostra o que um reenvio do registro atual enviaria agora, sem enviar",
          "Muestra lo que un reenvío del registro actual enviaría ahora, sin enviarlo",
          "Shows what resending the current record would send now, without sending it"}},
        {"b_ExportarCsv",
         {"Exporta para CSV os registros listados", "Exporta a CSV los registros listados",
          "Exports the listed records to CSV"}},
        {"MemoPopupOpen",
         {"Abre o documento inteiro", "Abre el documento completo", "Opens the whole document"}},
    };
    for (const auto& [nome, textos] : dicas)
        siLang_F_ConsoleIntegracaoDetalheLog.setHint(nome, textos);
    const std::pair<const char*, TranslationComponent::Texts> mensagens[] = {
        {"Vinculos", {"Vínculos", "Vínculos", "Links"}},
        {"Resolveu", {"Resolveu %1", "Resolvió %1", "Settled %1"}},
        {"Tentativas", {"%1 tentativas", "%1 intentos", "%1 attempts"}},
        {"DicaTentativas",
         {"%1 tentativas; última às %2", "%1 intentos; el último a las %2", "%1 attempts; last at %2"}},
        {"DicaResolveu",
         {"Resolveu %1 registro(s) com falha", "Resolvió %1 registro(s) con error",
          "Settled %1 failed entries"}},
        {"ResolvidoPor",
         {"Registro %1, cuja execução resolveu o registro %2.",
          "Registro %1, cuya ejecución resolvió el registro %2.", "Entry %1, whose run settled entry %2."}},
        {"ResolvedorAusente",
         {"O registro %1, que resolveu o registro %2, não está no log deste recurso.",
          "El registro %1, que resolvió el registro %2, no está en el log de este recurso.",
          "Entry %1, which settled entry %2, is not in this resource's log."}},
        {"ResolvidoPeloAtual",
         {"Registro %1, com falha, resolvido pelo registro %2.",
          "Registro %1, con error, resuelto por el registro %2.",
          "Entry %1, a failure settled by entry %2."}},
        {"TentativaDe",
         {"Registro %1: tentativa %2 de %3 do registro %4.", "Registro %1: intento %2 de %3 del registro %4.",
          "Entry %1: attempt %2 of %3 of entry %4."}},
        {"SemVinculo",
         {"O registro %1 não foi resolvido nem executado novamente, e não resolveu outros registros.",
          "El registro %1 no fue resuelto ni ejecutado de nuevo, y no resolvió otros registros.",
          "Entry %1 was neither settled nor run again, and settled no other entry."}},
        {"FiltroAmpliado",
         {"O filtro foi ampliado para mostrá-lo.", "El filtro fue ampliado para mostrarlo.",
          "The filter was widened to show it."}},
        {"FiltroNaoMostra",
         {"Nem o filtro ampliado o mostra.", "Ni el filtro ampliado lo muestra.",
          "Not even the widened filter shows it."}},
        {"FiltroRestaurado", {"Filtro restaurado.", "Filtro restaurado.", "Filter restored."}},
        {"TituloResolvidos",
         {"Registros resolvidos pelo registro %1", "Registros resueltos por el registro %1",
          "Entries settled by entry %1"}},
        {"TituloTentativas",
         {"Tentativas do registro %1", "Intentos del registro %1", "Attempts of entry %1"}},
        {"EscolhaRegistro",
         {"Escolha o registro que passa a ser o atual.", "Elija el registro que pasa a ser el actual.",
          "Choose the entry to make current."}},
        {"Ok", {"OK", "Aceptar", "OK"}},
        {"Cancelar", {"Cancelar", "Cancelar", "Cancel"}},
        {"ColunaId", {"Id", "Id", "Id"}},
        {"ColunaData", {"Data/Hora do envio", "Fecha/Hora del envío", "Sent at"}},
        {"ColunaSituacao", {"Situação", "Situación", "Status"}},
        {"ColunaMensagem", {"Mensagem Retorno", "Mensaje de retorno", "Returned message"}},
    };
    for (const auto& [id, traducoes] : mensagens)
        siLang_F_ConsoleIntegracaoDetalheLog.setString(id, traducoes);
    const std::pair<const char*, TranslationComponent::Texts> colunas[] = {
        {"view_logID_INTEGRACAO_LOG", {"Id", "Id", "Id"}},
        {"view_logSITUACAO", {"Situação", "Situación", "Status"}},
        {"view_logTIMESTAMP_LOG", {"Data/Hora do envio", "Fecha/hora del envío", "Sent at"}},
        {"view_logCodigoEmpresa", {"Empresa", "Empresa", "Company"}},
        {"view_logIDENTIFICADOR", {"Identificador", "Identificador", "Identifier"}},
        {"view_logCHAVE", {"Chave", "Clave", "Key"}},
        {"view_logJSON_ENVIO", {"Arquivo (Enviado)", "Archivo (enviado)", "File (sent)"}},
        {"view_logJSON_RETORNO", {"Arquivo (Retorno)", "Archivo (respuesta)", "File (response)"}},
        {"view_logID_RESOLVE_INTEGRACAO", {"Id Resolve", "Id Resolve", "Resolve Id"}},
        {"view_logMENSAGEM_RETORNO", {"Mensagem Retorno", "Mensaje de respuesta", "Response message"}},
        {"view_logINFORMACOES",
         {"Informações Adicionais", "Información adicional", "Additional information"}},
        {"view_log_itemID_INTEGRACAO_LOG_ITEM", {"Id", "Id", "Id"}},
        {"view_log_itemCHAVE", {"Chave", "Clave", "Key"}},
        {"view_log_itemSITUACAO", {"Situação", "Situación", "Status"}},
        {"view_log_itemARQUIVO_ENVIO", {"Arquivo Enviado", "Archivo enviado", "Sent file"}},
        {"view_log_itemARQUIVO_RETORNO", {"Arquivo Retorno", "Archivo de respuesta", "Response file"}},
        {"view_log_itemMENSAGEM_RETORNO", {"Mensagem Retorno", "Mensaje de respuesta", "Response message"}},
        {"view_log_itemRESOLVE_INTEGRACAO", {"Resolve", "Resolve", "Resolve"}},
    };
    for (const auto& [coluna, textos] : colunas)
        siLang_F_ConsoleIntegracaoDetalheLog.setColumnCaption(coluna, textos);
    siLang_F_ConsoleIntegracaoDetalheLog.onTranslate([this](int idioma) {
        const GridNavigator::Texts textos[] = {
            {},
            {"Filtrar", "Filtra las filas por el texto de las columnas", "%1 registros",
             "%1 de %2 registros"},
            {"Filter", "Filters the rows by the text of the columns", "%1 records", "%1 of %2 records"},
        };
        view_logNavigator->setTexts(textos[idioma - 1]);
    });
    siLang_F_ConsoleIntegracaoDetalheLog.setItems(
        "combo_periodos",
        {{{"Hoje", "Ontem", "Esta Semana", "Semana Anterior", "Mês Atual", "Mês Anterior", "Personalizado"},
          {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Mes actual", "Mes anterior", "Personalizado"},
          {"Today", "Yesterday", "This week", "Last week", "This month", "Last month", "Custom"}}});
    if (DataModule_Library)
        siLang_F_ConsoleIntegracaoDetalheLog.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalheLog::createColumns() {
    struct Column {
        const char* nome;
        const char* caption;
        const char* campo;
        int largura;
        CellKind tipo = CellKind::Text;
        bool visivel = true;
    };
    const Column colunasLog[] = {
        {"view_logSELECIONADO", "", "SELECIONADO", 20, CellKind::CheckBox},
        {"view_logID_INTEGRACAO_LOG", "Id", "ID_INTEGRACAO_LOG", 67},
        {"view_logID_INTEGRACAO_RECURSO", "", "ID_INTEGRACAO_RECURSO", 64, CellKind::Text, false},
        {"view_logSITUACAO", "Situação", "SITUACAO", 188},
        {"view_logTIMESTAMP_LOG", "Data/Hora do envio", "DATA_CRIACAO_LOG", 151},
        {"view_logCodigoEmpresa", "Empresa", "CODIGO_EMPRESA", 64},
        {"view_logIDENTIFICADOR", "Identificador", "IDENTIFICADOR", 184},
        {"view_logCHAVE", "Chave", "CHAVE", 112},
        {"view_logJSON_ENVIO", "Arquivo (Enviado)", "JSON_ENVIO", 163, CellKind::Memo},
        {"view_logJSON_RETORNO", "Arquivo (Retorno)", "JSON_RETORNO", 163, CellKind::Memo},
        {"view_logID_RESOLVE_INTEGRACAO", "Id Resolve", "ID_RESOLVE_INTEGRACAO", 82},
        {"view_logMENSAGEM_RETORNO", "Mensagem Retorno", "MENSAGEM_RETORNO", 330, CellKind::Memo},
        {"view_logINFORMACOES", "Informações Adicionais", "INFORMACOES", 330},
        {"view_logRESOLVE_INTEGRACAO", "", "RESOLVE_INTEGRACAO", 64, CellKind::Text, false},
        // Beside the columns above: what ties the entry to others.
        {"view_logVINCULOS", "Vínculos", "", 150},
    };
    const Column colunasItem[] = {
        {"view_log_itemSELECIONADO", "", "SELECIONADO", 20, CellKind::CheckBox},
        {"view_log_itemID_INTEGRACAO_LOG_ITEM", "Id", "ID_INTEGRACAO_LOG_ITEM", 67},
        {"view_log_itemID_INTEGRACAO_LOG", "", "ID_INTEGRACAO_LOG", 64, CellKind::Text, false},
        {"view_log_itemCHAVE", "Chave", "CHAVE", 112},
        {"view_log_itemSITUACAO", "Situação", "SITUACAO", 188},
        {"view_log_itemARQUIVO_ENVIO", "Arquivo Enviado", "ARQUIVO_ENVIO", 163, CellKind::Memo},
        {"view_log_itemARQUIVO_RETORNO", "Arquivo Retorno", "ARQUIVO_RETORNO", 163, CellKind::Memo},
        {"view_log_itemMENSAGEM_RETORNO", "Mensagem Retorno", "MENSAGEM_RETORNO", 330},
        {"view_log_itemRESOLVE_INTEGRACAO", "Resolve", "RESOLVE_INTEGRACAO", 64, CellKind::Text, false},
    };
    const CellStyle celulas{Qt::black, Qt::white, designFont("Verdana", 8)};
    auto monta = [&](GridLevel& view, auto& colunas, platform::db::DataSource* fonte) {
        for (const Column& c : colunas) {
            GridColumn column{c.nome, c.campo, QString::fromUtf8(c.caption), c.largura};
            column.kind = c.tipo;
            column.visible = c.visivel;
            column.headerBackground = QColor(212, 208, 200);
            view.addColumn(column);
        }
        view.setContentStyle(celulas);
        view.setDataSource(fonte);
    };
    grid_log->setFont(celulas.font);
    grid_log->setRowIndicatorWidth(10);
    monta(*view_log, colunasLog, &DS_Log);
    monta(*view_log_item, colunasItem, &DS_Log_Item);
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
    view_log->columnByName("view_logVINCULOS")->text = [this](int row) {
        const platform::db::Field* f = Q_Log.findField("ID_INTEGRACAO_LOG");
        const LinkSummary* v = f ? linkSummaryOf(Q_Log.rowValue(row, f->index()).toInt64()) : nullptr;
        if (!v)
            return QString();
        QStringList partes;
        if (v->settledCount > 0)
            partes << QString::fromStdString(texto("Resolveu")).arg(v->settledCount);
        if (v->attempts > 1)
            partes << QString::fromStdString(texto("Tentativas")).arg(v->attempts);
        return partes.join("; ");
    };
    // The tie of an entry is followed by Ctrl+Enter, or a double click on its "Id Resolve" or "Vínculos".
    new LogEventFilter(grid_log, [this](QEvent* evento) {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) ||
            !(tecla->modifiers() & Qt::ControlModifier))
            return false;
        Application::instance().dispatch([this] { followLink(); });
        return true;
    });
    new LogEventFilter(grid_log->viewport(), [this](QEvent* evento) {
        if (evento->type() == QEvent::MouseButtonDblClick) {
            const auto* clique = static_cast<QMouseEvent*>(evento);
            const QModelIndex index = grid_log->indexAt(clique->position().toPoint());
            const int coluna = index.column() - 1;
            if (clique->button() != Qt::LeftButton || !index.isValid() || index.parent().isValid() ||
                (coluna != view_log->columnIndex("view_logID_RESOLVE_INTEGRACAO") &&
                 coluna != view_log->columnIndex("view_logVINCULOS")))
                return false;
            Application::instance().dispatch([this, linha = index.row()] {
                grid_log->setCurrentIndex(
                    grid_log->masterIndex(linha, view_log->columnIndex("view_logID_RESOLVE_INTEGRACAO")));
                Q_Log.setRecNo(grid_log->gridModel().masterRow(linha) + 1);
                followLink();
            });
            return true;
        }
        if (evento->type() != QEvent::ToolTip)
            return false;
        const auto* ajuda = static_cast<QHelpEvent*>(evento);
        const QModelIndex index = grid_log->indexAt(ajuda->pos());
        const platform::db::Field* f = Q_Log.active() ? Q_Log.findField("ID_INTEGRACAO_LOG") : nullptr;
        if (!index.isValid() || index.parent().isValid() || !f)
            return false;
        const int linha = grid_log->gridModel().masterRow(index.row());
        const QString dica = linkTooltip(Q_Log.rowValue(linha, f->index()).toInt64());
        if (dica.isEmpty())
            return false;
        QToolTip::showText(ajuda->globalPos(), dica, grid_log->viewport());
        return true;
    });
    // A tick is kept at once, so a count or a run right after it sees it.
    for (auto [fonte, q] : {std::pair{&DS_Log, &Q_Log}, std::pair{&DS_Log_Item, &Q_Log_Item}})
        fonte->onDataChange = [q = q](const platform::db::Field* campo) {
            if (campo && q->state() == DataSetState::Edit)
                q->post();
        };
}

void TF_ConsoleIntegracaoDetalheLog::FormCreate() {
    TF_Single_Form5::FormCreate();
    quilloryAPI = std::make_unique<tQuilloryApi>(DataModule_Library->Database1);
    setMaximized();
}

void TF_ConsoleIntegracaoDetalheLog::FormDestroy() {
    TF_Single_Form5::FormDestroy();
    quilloryAPI.reset();
}

void TF_ConsoleIntegracaoDetalheLog::FormShow() {
    TF_Single_Form5::FormShow();
    toolStrip_.placeAt({{ToolButton1, 0},
                        {b_Executar, 5},
                        {ToolButton2, 74},
                        {B_Localiza, 82},
                        {ToolButton3, 147},
                        {B_Sair, 155}});
    Q_Datas.close();
    Q_Datas.open();
    writeDate(edtDataInicial, Q_Datas.fieldByName("HOJE").asDateTime());
    writeDate(edtDataFinal, Q_Datas.fieldByName("HOJE").asDateTime());
    edtHorarioInicial->setText(QString::fromStdString(Q_Datas.fieldByName("HORARIO_INICIAL").asString()));
    edtHorarioFinal->setText(QString::fromStdString(Q_Datas.fieldByName("HORARIO_FINAL").asString()));
    PNLData->hide();
    PNLHorario->show();

    const bool quillory = F_ConsoleIntegracao->MainTable.fieldByName("NOME_API").asString() == "QUILLORY-API";
    view_log->columnByName("view_logCodigoEmpresa")->visible = quillory;
    view_log->columnByName("view_logVINCULOS")->caption = QString::fromStdString(texto("Vinculos"));
    view_log->applyColumns();
    pnlEmpresa->setVisible(quillory);
    b_PreVisualizar->setEnabled(F_ConsoleIntegracao->MainTable.fieldByName("FORMA_CONSUMO").asString() ==
                                "R");

    Q_Empresa.close();
    Q_Empresa.paramByName("id_integracao_recurso")
        .setInteger(F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger());
    Q_Empresa.open();
    // A hidden strip means no company filter: the last row is the entry for all companies.
    if (quillory) {
        const Variant empresa = EmpresaAtual();
        if (empresa.isNull() || !Q_Empresa.locate("CODIGO_EMPRESA", {empresa}))
            Q_Empresa.first();
    } else {
        Q_Empresa.last();
    }
    ComboEmpresa->setEditValue(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
    // The window opens on the first filter a user sets, not on the close button.
    setActiveControl(quillory ? static_cast<QWidget*>(ComboEmpresa) : combo_periodos);
}

void TF_ConsoleIntegracaoDetalheLog::combo_periodosCloseUp() {
    const int posicao = combo_periodos->currentIndex();
    if (posicao >= 0) {
        const PeriodPreset& preset = kPeriodPresets[posicao];
        const auto valor = [this](const char* campo) { return Q_Datas.fieldByName(campo).asDateTime(); };
        const DateTime hoje = valor("HOJE");
        const DateTime final = valor(preset.lastDay);
        writeDate(edtDataInicial, valor(preset.firstDay));
        writeDate(edtDataFinal, preset.endsToday && hoje < final ? hoje : final);
    }
    PNLData->setVisible(posicao == Personalizado);
    PNLHorario->setVisible(posicao == Hoje || posicao == Ontem);
}

void TF_ConsoleIntegracaoDetalheLog::showWaiting(bool visivel) {
    if (visivel)
        pnlAguarde->showWhileWorking();
    else
        pnlAguarde->hide();
}

void TF_ConsoleIntegracaoDetalheLog::B_LocalizaClick() {
    showWaiting(true);
    const platform::ScopeExit esconde{[this] { pnlAguarde->hide(); }};

    const auto recusa = [](QLineEdit* caixa, const char* mensagem) {
        showInformation(mensagem);
        caixa->setFocus(Qt::OtherFocusReason);
    };
    if (vazia(edtDataInicial))
        return recusa(edtDataInicial, "É necessário informar a Data Inicial.");
    if (vazia(edtDataFinal))
        return recusa(edtDataFinal, "É necessário informar a Data Final.");
    if (dateInBox(edtDataInicial) > dateInBox(edtDataFinal))
        return recusa(edtDataFinal, "A Data Final deve ser maior ou igual a Data Inicial.");

    Q_Log.close();
    const double recurso = F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asFloat();
    const Periodo periodo = filterPeriod();
    const Variant empresa = ComboEmpresa->editValue();
    for (Query* q : {&Q_Log, &Q_Log_Item, &Q_Vinculos}) {
        q->paramByName("id_integracao_recurso").setFloat(recurso);
        q->paramByName("data_ini").setDateTime(periodo.inicio);
        q->paramByName("data_fim").setDateTime(periodo.fim);
        q->paramByName("codigo_empresa").setFloat(empresa.isNull() ? 0 : empresa.toDouble());
        q->paramByName("erro").setInteger(rbSituacaoErro->isChecked() ? 1 : 0);
        q->paramByName("ok").setInteger(rbSituacaoOK->isChecked() ? 1 : 0);
    }
    Application::instance().processMessages();
    Q_Log.open();
    grid_log->setFocus(Qt::OtherFocusReason);

    if (!Q_Log.isEmpty() && Q_Log.fieldByName("GRAVAR_LOG_SUBITEM").asFloat() == 1) {
        Q_Log_Item.close();
        Q_Log_Item.open();
        grid_log->setDetailLevelVisible(true);
        view_log->columnByName("view_logSELECIONADO")->visible = false;
        view_log->applyColumns();
        b_SelecionarTodos->hide();
        b_DesmarcarTodos->hide();
    } else if (Q_Log_Item.active()) {
        Q_Log_Item.close();
        Q_Log_Item.open();
    }
    if (grid_log->detailLevelVisible()) {
        links_.clear();
        openFailedSubItems();
    } else {
        readLinks();
    }
}

TF_ConsoleIntegracaoDetalheLog::Periodo TF_ConsoleIntegracaoDetalheLog::filterPeriod() const {
    const int posicao = combo_periodos->currentIndex();
    Periodo periodo;
    if (posicao == Hoje || posicao == Ontem) {
        const std::string dia = (DateTime::now().date() - (posicao == Ontem ? 1 : 0)).shortDate();
        periodo.inicio = DateTime::parse(dia + " " + edtHorarioInicial->text().toStdString());
        periodo.fim = DateTime::parse(dia + " " + edtHorarioFinal->text().toStdString());
    } else {
        periodo.inicio = dateInBox(edtDataInicial);
        periodo.fim = dateInBox(edtDataFinal);
        // A date-only preset means whole days, today's entries included.
        if (posicao != Personalizado && periodo.fim.date() == periodo.fim)
            periodo.fim = periodo.fim + kFimDoDia;
    }
    return periodo;
}

// With the sub-item level shown, the search already reads its two statements: the ties are then
// read only when the user follows one.
void TF_ConsoleIntegracaoDetalheLog::readLinks() {
    links_.clear();
    Q_Vinculos.close();
    if (Q_Log.isEmpty())
        return;
    Q_Vinculos.open();
    const platform::ScopeExit closeVinculos{[this] { Q_Vinculos.close(); }};
    const int id = Q_Vinculos.fieldByName("ID_INTEGRACAO_LOG").index();
    const int settledCount = Q_Vinculos.fieldByName("RESOLVIDOS").index();
    const int attempts = Q_Vinculos.fieldByName("TENTATIVAS").index();
    const int ultima = Q_Vinculos.fieldByName("ULTIMA_TENTATIVA").index();
    for (int row = 0; row < Q_Vinculos.recordCount(); ++row) {
        const Variant quando = Q_Vinculos.rowValue(row, ultima);
        links_[Q_Vinculos.rowValue(row, id).toInt64()] = LinkSummary{
            Q_Vinculos.rowValue(row, settledCount).toInt(), Q_Vinculos.rowValue(row, attempts).toInt(),
            quando.isNull() ? DateTime() : quando.toDateTime()};
    }
    grid_log->viewport()->update();
}

const TF_ConsoleIntegracaoDetalheLog::LinkSummary* TF_ConsoleIntegracaoDetalheLog::linkSummaryOf(
    long long idIntegracaoLog) const {
    const auto v = links_.find(idIntegracaoLog);
    return v == links_.end() ? nullptr : &v->second;
}

QString TF_ConsoleIntegracaoDetalheLog::linkTooltip(long long idIntegracaoLog) const {
    const LinkSummary* v = linkSummaryOf(idIntegracaoLog);
    if (!v)
        return {};
    QStringList linhas;
    if (v->attempts > 1)
        linhas
            << QString::fromStdString(texto("DicaTentativas")).arg(v->attempts).arg(horario(v->lastAttempt));
    if (v->settledCount > 0)
        linhas << QString::fromStdString(texto("DicaResolveu")).arg(v->settledCount);
    return linhas.join("\n");
}

std::string TF_ConsoleIntegracaoDetalheLog::texto(const char* id) const {
    return siLang_F_ConsoleIntegracaoDetalheLog.string(id);
}

std::vector<TF_ConsoleIntegracaoDetalheLog::LinkedEntry> TF_ConsoleIntegracaoDetalheLog::readLinkedEntries(
    long long id, const Variant& idResolve) {
    Q_Vinculados.close();
    Q_Vinculados.paramByName("id_integracao_recurso")
        .setFloat(F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asFloat());
    Q_Vinculados.paramByName("id_integracao_log").setFloat(static_cast<double>(id));
    // No entry has the id 0: an entry nobody settled reads no settling entry.
    Q_Vinculados.paramByName("id_resolve_integracao").setFloat(idResolve.isNull() ? 0 : idResolve.toDouble());
    Q_Vinculados.open();
    const platform::ScopeExit fecha{[this] { Q_Vinculados.close(); }};
    std::vector<LinkedEntry> vinculados;
    for (Q_Vinculados.first(); !Q_Vinculados.eof(); Q_Vinculados.next()) {
        const auto campo = [this](const char* nome) -> const platform::db::Field& {
            return Q_Vinculados.fieldByName(nome);
        };
        vinculados.push_back(LinkedEntry{
            campo("TIPO").asInteger(), campo("ID_INTEGRACAO_LOG").asLargeInt(),
            campo("DATA_CRIACAO_LOG").asDateTime(), QString::fromStdString(campo("SITUACAO").asString()),
            QString::fromStdString(campo("MENSAGEM_RETORNO").asString()), campo("CODIGO_EMPRESA").value()});
    }
    return vinculados;
}

void TF_ConsoleIntegracaoDetalheLog::followLink() {
    if (!Q_Log.active() || Q_Log.isEmpty())
        return;
    const long long id = Q_Log.fieldByName("ID_INTEGRACAO_LOG").asLargeInt();
    const Variant idResolve = Q_Log.fieldByName("ID_RESOLVE_INTEGRACAO").value();
    const std::vector<LinkedEntry> vinculados = readLinkedEntries(id, idResolve);
    const auto doTipo = [&](int tipo) {
        std::vector<LinkedEntry> escolhidos;
        for (const LinkedEntry& v : vinculados)
            if (v.tipo == tipo)
                escolhidos.push_back(v);
        return escolhidos;
    };
    const QString idTexto = QString::number(id);
    if (!idResolve.isNull()) {
        const auto resolvedor = doTipo(SettledBy);
        if (resolvedor.empty())
            return showLinkMessage(QString::fromStdString(texto("ResolvedorAusente"))
                                       .arg(QString::fromStdString(idResolve.toString()), idTexto));
        return goTo(resolvedor.front(), QString::fromStdString(texto("ResolvidoPor"))
                                            .arg(QString::number(resolvedor.front().id), idTexto));
    }
    if (const auto settledCount = doTipo(Settled); !settledCount.empty()) {
        const LinkedEntry* alvo = settledCount.size() == 1
                                      ? &settledCount.front()
                                      : chooseLinkedEntry(settledCount, "TituloResolvidos", id);
        if (alvo)
            goTo(*alvo,
                 QString::fromStdString(texto("ResolvidoPeloAtual")).arg(QString::number(alvo->id), idTexto));
        return;
    }
    const auto attempts = doTipo(Attempt);
    if (attempts.size() > 1) {
        const long long raiz = attempts.front().id;
        if (const LinkedEntry* alvo = chooseLinkedEntry(attempts, "TituloTentativas", raiz)) {
            const auto posicao = std::find_if(attempts.begin(), attempts.end(),
                                              [alvo](const LinkedEntry& v) { return v.id == alvo->id; }) -
                                 attempts.begin() + 1;
            goTo(*alvo, QString::fromStdString(texto("TentativaDe"))
                            .arg(QString::number(alvo->id))
                            .arg(posicao)
                            .arg(attempts.size())
                            .arg(QString::number(raiz)));
        }
        return;
    }
    showLinkMessage(QString::fromStdString(texto("SemVinculo")).arg(idTexto));
}

const TF_ConsoleIntegracaoDetalheLog::LinkedEntry* TF_ConsoleIntegracaoDetalheLog::chooseLinkedEntry(
    const std::vector<LinkedEntry>& vinculados, const char* titulo, long long id) {
    const auto t = [this](const char* nome) { return QString::fromStdString(texto(nome)); };
    LogLinksWindow::Texts textos{t(titulo).arg(id),
                                 t("EscolhaRegistro"),
                                 t("Ok"),
                                 t("Cancelar"),
                                 {t("ColunaId"), t("ColunaData"), t("ColunaSituacao"), t("ColunaMensagem")}};
    std::vector<LogLinksWindow::Row> linhas;
    for (const LinkedEntry& v : vinculados)
        linhas.push_back(
            {v.id,
             {QString::number(v.id), QString::fromStdString(v.data.text()), v.situacao, v.mensagem},
             v.situacao.toUpper() == "ERRO"});
    auto& lista = Application::instance().createForm<LogLinksWindow>(textos, linhas);
    ReleaseOnExit release(lista);
    lista.showModal();
    const long long escolhido = lista.chosenId();
    for (const LinkedEntry& v : vinculados)
        if (v.id == escolhido)
            return &v;
    return nullptr;
}

void TF_ConsoleIntegracaoDetalheLog::showLinkMessage(const QString& mensagem) {
    lblVinculo->setText(mensagem);
    b_RestaurarFiltro->setVisible(savedFilter_.has_value());
    pnlVinculo->show();
}

bool TF_ConsoleIntegracaoDetalheLog::makeCurrent(long long id) {
    if (!Q_Log.active())
        return false;
    const int campo = Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
    for (int row = 0; row < Q_Log.recordCount(); ++row) {
        if (Q_Log.rowValue(row, campo).toInt64() != id)
            continue;
        const int mostrada = grid_log->gridModel().shownRow(row);
        if (mostrada < 0)
            return false;
        Q_Log.setRecNo(row + 1);
        const QModelIndex index =
            grid_log->masterIndex(mostrada, view_log->columnIndex("view_logID_INTEGRACAO_LOG"));
        grid_log->setCurrentIndex(index);
        grid_log->scrollTo(index);
        grid_log->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void TF_ConsoleIntegracaoDetalheLog::goTo(const LinkedEntry& alvo, const QString& motivo) {
    if (makeCurrent(alvo.id))
        return showLinkMessage(motivo);
    if (!savedFilter_) {
        SavedFilter salvo{combo_periodos->currentIndex(),
                          edtHorarioInicial->text(),
                          edtHorarioFinal->text(),
                          edtDataInicial->text(),
                          edtDataFinal->text(),
                          rbSituacaoErro->isChecked() ? 0
                          : rbSituacaoOK->isChecked() ? 1
                                                      : 2,
                          ComboEmpresa->editValue(),
                          grid_log->filterRowVisible(),
                          {},
                          Q_Log.fieldByName("ID_INTEGRACAO_LOG").asLargeInt()};
        for (int c = 0; c < static_cast<int>(view_log->columns().size()); ++c)
            salvo.filterTexts.push_back(grid_log->filterBox(c) ? grid_log->filterBox(c)->text() : QString());
        savedFilter_ = std::move(salvo);
    }
    widenFilterFor(alvo);
    B_LocalizaClick();
    showLinkMessage(
        motivo + " " +
        QString::fromStdString(texto(makeCurrent(alvo.id) ? "FiltroAmpliado" : "FiltroNaoMostra")));
}

void TF_ConsoleIntegracaoDetalheLog::widenFilterFor(const LinkedEntry& alvo) {
    if (view_logNavigator->filterButton()->isChecked())
        view_logNavigator->filterButton()->setChecked(false);
    const QString situacao = alvo.situacao.toUpper();
    if ((rbSituacaoErro->isChecked() && situacao != "ERRO") ||
        (rbSituacaoOK->isChecked() && situacao != "OK"))
        RbSituacaoTodos->setChecked(true);
    const Variant empresa = ComboEmpresa->editValue();
    const double filtrada = empresa.isNull() ? 0 : empresa.toDouble();
    if (filtrada != 0 && (alvo.empresa.isNull() ? 0 : alvo.empresa.toDouble()) != filtrada) {
        Q_Empresa.last();
        ComboEmpresa->setEditValue(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
    }
    Periodo periodo{startOfMinute(alvo.data), endOfMinute(alvo.data)};
    try {
        const Periodo atual = filterPeriod();
        if (alvo.data >= atual.inicio && alvo.data <= atual.fim)
            return;
        periodo = {std::min(atual.inicio, periodo.inicio), std::max(atual.fim, periodo.fim)};
    } catch (const std::exception&) {
        // Boxes the user left empty or half typed: the period is the entry's own minute.
    }
    combo_periodos->setCurrentIndex(Personalizado);
    PNLData->show();
    PNLHorario->hide();
    writeDate(edtDataInicial, periodo.inicio);
    writeDate(edtDataFinal, periodo.fim);
}

void TF_ConsoleIntegracaoDetalheLog::b_RestaurarFiltroClick() {
    if (!savedFilter_)
        return;
    const SavedFilter salvo = *savedFilter_;
    savedFilter_.reset();
    combo_periodos->setCurrentIndex(salvo.periodo);
    PNLData->setVisible(salvo.periodo == Personalizado);
    PNLHorario->setVisible(salvo.periodo == Hoje || salvo.periodo == Ontem);
    edtHorarioInicial->setText(salvo.horarioInicial);
    edtHorarioFinal->setText(salvo.horarioFinal);
    edtDataInicial->setText(salvo.dataInicial);
    edtDataFinal->setText(salvo.dataFinal);
    QRadioButton* situacoes[] = {rbSituacaoErro, rbSituacaoOK, RbSituacaoTodos};
    situacoes[salvo.situacao]->setChecked(true);
    ComboEmpresa->setEditValue(salvo.empresa);
    B_LocalizaClick();
    if (salvo.filterRow) {
        view_logNavigator->filterButton()->setChecked(true);
        for (int c = 0; c < static_cast<int>(salvo.filterTexts.size()); ++c)
            if (QLineEdit* caixa = grid_log->filterBox(c); caixa && !salvo.filterTexts[c].isEmpty())
                caixa->setText(salvo.filterTexts[c]);
    }
    makeCurrent(salvo.origem);
    showLinkMessage(QString::fromStdString(texto("FiltroRestaurado")));
}

void TF_ConsoleIntegracaoDetalheLog::openFailedSubItems() {
    std::unordered_set<std::string> comFalha;
    const int entrada = Q_Log_Item.fieldByName("ID_INTEGRACAO_LOG").index();
    const int mensagem = Q_Log_Item.fieldByName("MENSAGEM_RETORNO").index();
    for (int row = 0; row < Q_Log_Item.recordCount(); ++row)
        if (Q_Log_Item.rowValue(row, mensagem).toString() != "Success")
            comFalha.insert(Q_Log_Item.rowValue(row, entrada).toString());
    for (int row = 0; row < grid_log->gridModel().shownCount(); ++row)
        if (comFalha.contains(grid_log->gridModel().masterKey(row)))
            grid_log->setRowExpanded(row, true);
}

bool TF_ConsoleIntegracaoDetalheLog::showsSubItems() const {
    if (!Q_Log.active() || Q_Log.isEmpty())
        return false;
    const auto& campo = Q_Log.fieldByName("GRAVAR_LOG_SUBITEM");
    return !campo.isNull() && campo.asFloat() != 0;
}

void TF_ConsoleIntegracaoDetalheLog::b_SelecionarTodosClick() {
    MarcarRegistros(1);
}

void TF_ConsoleIntegracaoDetalheLog::b_DesmarcarTodosClick() {
    MarcarRegistros(0);
}

void TF_ConsoleIntegracaoDetalheLog::MarcarRegistros(int Valor) {
    B_LocalizaClick();
    const bool subitens = showsSubItems();
    Query& q = markedQuery();
    if (!q.active())
        return;
    q.first();
    grid_log->expandAllRows();
    GridLevel& view = subitens ? *view_log_item : *view_log;
    const auto ids = grid_log->shownValues(
        view,
        view.columnIndex(subitens ? "view_log_itemID_INTEGRACAO_LOG_ITEM" : "view_logID_INTEGRACAO_LOG"));
    const int campoId = q.fieldByName(subitens ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
    std::unordered_map<std::string, int> linhaDoId;
    for (int row = 0; row < q.recordCount(); ++row)
        linhaDoId.emplace(q.rowValue(row, campoId).toString(), row);
    q.disableControls();
    for (const Variant& id : ids) {
        const auto linha = linhaDoId.find(id.toString());
        if (linha == linhaDoId.end())
            continue;
        q.setRecNo(linha->second + 1);
        q.edit();
        q.fieldByName("SELECIONADO").setValue(Valor);
        q.post();
    }
    q.first();
    q.enableControls();
}

int TF_ConsoleIntegracaoDetalheLog::QtdeSelecionados() {
    Query& q = markedQuery();
    if (!q.active())
        return 0;
    const auto atual = q.bookmark();
    q.disableControls();
    int quantidade = 0;
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName("SELECIONADO").asInteger() == 1)
            ++quantidade;
    q.gotoBookmark(atual);
    q.enableControls();
    return quantidade;
}

void TF_ConsoleIntegracaoDetalheLog::b_ExecutarClick() {
    if (QtdeSelecionados() == 0) {
        showWarning("É necessário selecionar ao menos um registro para execução.");
        return;
    }
    const bool subitens = showsSubItems();
    Query& q = markedQuery();
    const char* campoId = subitens ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG";
    // Every entry the viewer lists is of one resource.
    const std::string recurso =
        Q_Log.isEmpty() ? std::string() : Q_Log.fieldByName("NOME_RECURSO").asString();
    const auto executavel = [&q] {
        return q.fieldByName("SELECIONADO").asInteger() == 1 && !q.fieldByName("CHAVE").asString().empty();
    };
    {
        // While it runs, the user may only cancel: the commands and filters wait.
        const std::initializer_list<QWidget*> comandos{toolStrip_.ToolBar1, Panel1, Panel4};
        for (QWidget* w : comandos)
            w->setEnabled(false);
        q.disableControls();
        const platform::ScopeExit reativa{[&] {
            q.enableControls();
            pnlProgresso->finish();
            for (QWidget* w : comandos)
                w->setEnabled(true);
        }};
        int total = 0;
        for (q.first(); !q.eof(); q.next())
            total += executavel() ? 1 : 0;
        int executados = 0;
        for (q.first(); !q.eof(); q.next()) {
            if (!executavel())
                continue;
            // "Cancelar" stops before the next entry; the one that ran has ended.
            pnlProgresso->report(QString("Executando %1 de %2").arg(executados + 1).arg(total), executados,
                                 total);
            if (pnlProgresso->cancelled())
                break;
            const std::int64_t id = q.fieldByName(campoId).asLargeInt();
            const std::string procedimento = q.fieldByName("STORED_PROCEDURE").asString();
            // The REST client reads back a log entry: for a sub-item that is the entry it belongs to.
            const std::int64_t idLog = subitens ? q.fieldByName("ID_INTEGRACAO_LOG").asLargeInt() : id;
            std::optional<catalogue::ResolutionInProgress> emCurso;
            try {
                emCurso.emplace(idLog);
            } catch (const std::exception&) {
                // Without it the entries this run writes are only not tied to the entry it was for.
            }
            try {
                catalogue::runResolution(recurso, procedimento, id);
            } catch (const std::exception&) {
                // A resolution that fails leaves that row pending; the others still run.
            }
            try {
                quilloryAPI->resolverIntegracao(static_cast<double>(idLog));
            } catch (const std::exception&) {
                // The entry stays as it was; the next search shows it.
            }
            ++executados;
        }
    }
    showInformation("Execução das integrações concluida.");
    B_LocalizaClick();
}

void TF_ConsoleIntegracaoDetalheLog::view_logCustomDrawCell(const GridColumn&, int row, CellStyle& style) {
    const auto valor = [&](const char* campo) {
        const platform::db::Field* f = Q_Log.findField(campo);
        return f ? Q_Log.rowValue(row, f->index()) : Variant();
    };
    const Variant resolve = valor("RESOLVE_INTEGRACAO");
    const Variant idResolve = valor("ID_RESOLVE_INTEGRACAO");
    const std::string texto = resolve.isNull() ? "" : resolve.toString();
    if (texto == "1" && idResolve.isNull()) {
        style.background = kIntegrationError;
        style.text = Qt::black;
    } else if (texto == "0" && !idResolve.isNull()) {
        style.background = kIntegrationSettled;
        style.text = Qt::black;
    }
}

void TF_ConsoleIntegracaoDetalheLog::view_log_itemCustomDrawCell(const GridColumn&, int row,
                                                                 CellStyle& style) {
    const platform::db::Field* f = Q_Log_Item.findField("RESOLVE_INTEGRACAO");
    if (!f)
        return;
    const Variant resolve = Q_Log_Item.rowValue(row, f->index());
    if (!resolve.isNull() && resolve.toDouble() == 1) {
        style.background = kIntegrationError;
        style.text = Qt::black;
    }
}

void TF_ConsoleIntegracaoDetalheLog::view_logJSON_ENVIOPropertiesInitPopup() {
    {
        auto& json = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLogJson>();
        ReleaseOnExit release(json);
        const platform::ScopeExit esconde{[this] { pnlAguarde->hide(); }};
        showWaiting(true);
        json.carregar_json(Q_Log.fieldByName("ID_INTEGRACAO_LOG").asInteger());
        pnlAguarde->hide();
        json.showModal();
    }
    // The whole document was shown: the cell's own pop-up, with its first 200 characters, stays shut.
    abortSilently();
}

void TF_ConsoleIntegracaoDetalheLog::view_logJSON_RETORNOAbrir() {
    auto& json = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLogJson>();
    ReleaseOnExit release(json);
    const platform::ScopeExit esconde{[this] { pnlAguarde->hide(); }};
    showWaiting(true);
    json.carregar_json_retorno(Q_Log.fieldByName("ID_INTEGRACAO_LOG").asInteger());
    pnlAguarde->hide();
    json.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_PreVisualizarClick() {
    if (!Q_Log.active() || Q_Log.isEmpty()) {
        showWarning("É necessário localizar e escolher um registro para pré-visualizar.");
        return;
    }
    auto& previa = Application::instance().createForm<ResendPreviewWindow>();
    ReleaseOnExit release(previa);
    {
        BusyCursor ocupado;
        previa.preview(*quilloryAPI, Q_Log.fieldByName("ID_INTEGRACAO_LOG").asFloat());
    }
    previa.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_ExportarCsvClick() {
    exportLogCsv(*this);
}
