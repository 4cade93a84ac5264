#include "console/U_ConsoleIntegracaoDetalheLog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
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
#include "console/ListExport.h"
#include "console/LogLinksWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/values/Errors.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;

namespace {

const QColor kIntegrationError(255, 174, 174);
const QColor kIntegrationSettled(255, 255, 147);

// The entries' columns and tables, as the specified statement lists them; a filter and the order
// follow.
const char* const kLogHeadLines[] = {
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
};

// The period, situation and company of the search, on the entries "i". Each flag's test stands on
// its own, so that once the flags are bound the server keeps only the test they choose: written as
// a comparison of the column with itself when a flag is off, the filter left the planner expecting a
// handful of rows where a year holds millions. The rows are those of the comparisons it replaces
// (a null situation is never listed; company 0 lists every company and none).
const char* const kPeriodFilterLines[] = {
    "   and i.data_criacao_log between :data_ini and :data_fim",
    "   and (   (:erro = 1 and upper(i.situacao) = 'ERRO')",
    "        or (:erro <> 1 and :ok = 1 and upper(i.situacao) = 'OK')",
    "        or (:erro <> 1 and :ok <> 1 and i.situacao is not null))",
    "   and (:codigo_empresa = 0 or i.codigo_empresa = :codigo_empresa)",
};

// The key search: a key, or its beginning, anywhere in the resource's log.
const char* const kKeyFilterLines[] = {
    "   and nvl(i.chave_caracter,i.chave) like :chave || '%' escape '\\'",
};

// The newest entries first, a page at a time: the window holds no more than it lists. The page's
// ids are chosen first, from the resource's index alone; then only their rows are read, each from
// its month's key (id and date).
const char* const kPageHeadLines[] = {
    "   and (i.id_integracao_log, i.data_criacao_log) in (",
    "       select i.id_integracao_log, i.data_criacao_log",
    "         from kravo_mat.integracao_log i",
    "        where i.id_integracao_recurso = :id_integracao_recurso",
};
const char* const kLogTailLines[] = {
    "        order by i.id_integracao_log desc",
    "        fetch first :limite rows only)",
    "order by id_integracao_log desc",
};

// How many entries the search finds, counted up to one more than the window says exactly.
const char* const kTotalHeadLines[] = {
    "select count(*) total",
    "  from (select 1",
    "          from kravo_mat.integracao_log i",
    "         where i.id_integracao_recurso = :id_integracao_recurso",
};

// The sub-items of the listed entries: those of the search's entries between the smallest and the
// largest id listed, which are the entries listed. The grid shows, marks and runs no others, and the
// log holds millions of them. The log is kept in months: read from the sub-items' table with their
// entry's date (the columns of the view INTEGRACAO_LOG_ITEM), each entry's sub-items are looked up
// in its own month, not in every month's index; the ids' range, said of the sub-items too, keeps
// the planner from hashing every month's sub-items.
const char* const kLogItemHeadLines[] = {
    "select  0 selecionado,",
    "        r.id_integracao_log_item, r.id_integracao_log, r.chave, r.situacao, r.arquivo_envio,",
    "        r.arquivo_retorno, r.mensagem_retorno, r.resolve_integracao,",
    "       e.stored_procedure||'_RESOLVE' stored_procedure",
    "from kravo_mat.integracao_log_item_dados r,",
    "     kravo_mat.integracao_recurso e,",
    "     kravo_mat.integracao_log i",
    "where i.id_integracao_log = r.id_integracao_log",
    "  and r.data_criacao_log = i.data_criacao_log",
    "  and r.id_integracao_log between :id_menor and :id_maior",
    "  and e.id_integracao_recurso = i.id_integracao_recurso",
    "  and i.id_integracao_recurso = :id_integracao_recurso",
    "  and i.id_integracao_log between :id_menor and :id_maior",
};

const char* const kPresetDatesLines[] = {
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

const char* const kCompanyLines[] = {
    "SELECT *",
    "FROM (",
    "    SELECT",
    "        e.codigo_empresa,",
    "        '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social AS razao_social",
    "    FROM",
    "        kravo_fis.empresa e",
    // One probe per company, not the resource's whole history: the companies whose code (0 for none)
    // occurs in the resource's log.
    "   where exists (select 1 from kravo_mat.integracao_log l where l.id_integracao_recurso = "
    ":id_integracao_recurso and nvl(l.codigo_empresa,0) = e.codigo_empresa)",
    "ORDER BY 1",
    ")",
    "",
    "union all",
    "",
    " select 0 codigo_empresa",
    "       ,'< Todoas > '",
    "   from kravo.dual",
};

// The ties of the listed entries, one row per entry that has any: the search's filter between the
// smallest and the largest id listed, so the search stays a few statements however many rows it
// lists.
const char* const kLinksHeadLines[] = {
    "select v.id_integracao_log,",
    "       v.resolvidos,",
    "       v.tentativas,",
    "       v.ultima_tentativa",
    "  from kravo_mat.integracao_log_vinculo v",
    " where (v.resolvidos > 0 or v.tentativas > 1)",
    "   and (v.id_integracao_log, v.data_criacao_log) in (",
    "       select i.id_integracao_log, i.data_criacao_log",
    "         from kravo_mat.integracao_log i",
    "        where i.id_integracao_recurso = :id_integracao_recurso",
    "          and i.id_integracao_log between :id_menor and :id_maior",
};

// The entries tied to one entry of the resource: 1 the entry whose resolution settled it, 2 the
// failed entries it settled, 3 the tries of its chain of attempts, first try included.
const char* const kLinkedEntriesLines[] = {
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
constexpr double kEndOfDay = 1.0 - 1.0 / 86400.0;

enum PeriodIndex { Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth, Custom };

// The period list's presets, in the order of PeriodIndex: the fields of Q_Datas that hold the first and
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
static_assert(std::size(kPeriodPresets) == Custom + 1);

// Marks and cell edits stay in memory; these statements keep them there if ever applied.
void skipSaving(platform::db::UpdateSql& upd) {
    upd.insertSql().add("/* marcas apenas em memória */");
    upd.modifySql().add("/* marcas apenas em memória */");
    upd.deleteSql().add("/* marcas apenas em memória */");
}

Panel* strip(QWidget* parent, const char* name) {
    auto* panel = new Panel(parent, name);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 2, 6, 2);
    return panel;
}

// Plain text: the strips quote keys, typed or from the log.
QLabel* makeLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(text));
    return label;
}

Panel* swatch(QWidget* parent, const char* name, const QColor& colour) {
    auto* panel = new Panel(parent, name);
    panel->setFixedSize(12, 12);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

QLineEdit* maskedEdit(QWidget* parent, const char* name, const char* mask, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setInputMask(mask);
    edit->setFixedWidth(width);
    return edit;
}

// A date box is empty when no digit was typed in it.
bool isBlank(const QLineEdit* edit) {
    return !edit->text().contains(QRegularExpression("[0-9]"));
}

DateTime dateInBox(const QLineEdit* edit) {
    return DateTime::parse(edit->text().trimmed().toStdString());
}

void writeDate(QLineEdit* edit, DateTime value) {
    const DateTime::Parts p = value.parts();
    edit->setText(QString::fromStdString(value.shortDate()) +
                  QString(" %1:%2").arg(p.hour, 2, 10, QChar('0')).arg(p.minute, 2, 10, QChar('0')));
}

// A small clock: the button that takes the present time.
QIcon nowIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1.5));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    painter.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    painter.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
    return QIcon(picture);
}

// A date-and-time box with buttons to clear it and to take the present time, the server's as the
// periods' presets take it.
QLineEdit* dateBox(QWidget* parent, const char* name) {
    QLineEdit* edit = maskedEdit(parent, name, "99/99/9999 99:99", 160);
    edit->setClearButtonEnabled(true);
    QAction* nowAction = edit->addAction(nowIcon(), QLineEdit::TrailingPosition);
    nowAction->setObjectName("agora");
    nowAction->setToolTip("Agora");
    connectDispatched(nowAction, &QAction::triggered, edit, [edit] { writeDate(edit, DataHoraServidor()); });
    return edit;
}

// Hands a widget's events to the window before the widget sees them.
class LogEventFilter : public QObject {
  public:
    LogEventFilter(QObject* target, std::function<bool(QEvent*)> filter)
        : QObject(target), filter_(std::move(filter)) {
        target->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override { return filter_(event); }

  private:
    std::function<bool(QEvent*)> filter_;
};

DateTime startOfMinute(DateTime value) {
    DateTime::Parts p = value.parts();
    p.second = 0;
    p.millisecond = 0;
    return DateTime::fromParts(p);
}

DateTime endOfMinute(DateTime value) {
    const DateTime start = startOfMinute(value);
    return start == value ? start : start + 1.0 / 1440.0;
}

// A moment with its day, as a tooltip about older entries needs it.
QString dateTimeText(DateTime value) {
    const DateTime::Parts p = value.parts();
    return QString::fromStdString(value.shortDate()) + QString(" %1:%2:%3")
                                                           .arg(p.hour, 2, 10, QChar('0'))
                                                           .arg(p.minute, 2, 10, QChar('0'))
                                                           .arg(p.second, 2, 10, QChar('0'));
}

}  // namespace

TF_ConsoleIntegracaoDetalheLog::TF_ConsoleIntegracaoDetalheLog() {
    setObjectName("F_ConsoleIntegracaoDetalheLog");
    setWindowTitle("Console de Integração - LOG");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    assignStatements(SearchKind::Period);
    Q_Log.setCachedUpdates(true);
    Q_Log.setUpdateObject(&UPD_Log);
    skipSaving(UPD_Log);
    Q_Log_Item.setCachedUpdates(true);
    Q_Log_Item.setUpdateObject(&Upd_Log_Item);
    skipSaving(Upd_Log_Item);
    for (const char* line : kPresetDatesLines)
        Q_Datas.sql().add(line);
    for (const char* line : kCompanyLines)
        Q_Empresa.sql().add(line);
    for (const char* line : kLinkedEntriesLines)
        Q_Vinculados.sql().add(line);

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
    b_PreVisualizar = new SpeedButton(toolStrip_.ToolBar1, "b_PreVisualizar", "Pré-&visualizar",
                                      "Mostra o que um reenvio do registro atual enviaria agora, sem enviar");
    b_ExportarCsv = new SpeedButton(toolStrip_.ToolBar1, "b_ExportarCsv", "Exportar &CSV",
                                    "Exporta os registros listados para uma planilha (.xlsx) ou CSV");
    toolStrip_.addSeparator("ToolButton4", 8);
    toolStrip_.add(b_PreVisualizar);
    toolStrip_.add(b_ExportarCsv);
    b_PreVisualizar->onClick = [this] { b_PreVisualizarClick(); };
    b_ExportarCsv->onClick = [this] { b_ExportarCsvClick(); };
    b_ExportarCsv->setGlyph(QStyle::SP_DialogSaveButton);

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
    auto* filterRows = new QVBoxLayout(Panel1);
    filterRows->setContentsMargins(0, 0, 0, 0);
    filterRows->setSpacing(0);

    pnlEmpresa = strip(Panel1, "pnlEmpresa");
    ComboEmpresa = new LookupComboBox(pnlEmpresa, "ComboEmpresa");
    ComboEmpresa->setListSource(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    ComboEmpresa->setMaxVisibleItems(5);
    ComboEmpresa->setFixedWidth(375);
    pnlEmpresa->layout()->addWidget(makeLabel(pnlEmpresa, "lblEmpresa", "Empresa"));
    pnlEmpresa->layout()->addWidget(ComboEmpresa);
    static_cast<QHBoxLayout*>(pnlEmpresa->layout())->addStretch();
    filterRows->addWidget(pnlEmpresa);

    pnlFiltros = strip(Panel1, "pnlFiltros");
    auto* filterStrip = static_cast<QHBoxLayout*>(pnlFiltros->layout());
    combo_periodos = new QComboBox(pnlFiltros);
    combo_periodos->setObjectName("combo_periodos");
    markFocus(*combo_periodos);
    for (const PeriodPreset& preset : kPeriodPresets)
        combo_periodos->addItem(preset.caption);
    QLabel* periodLabel = makeLabel(pnlFiltros, "lblPeriodo", "&Período");
    periodLabel->setBuddy(combo_periodos);
    rbSituacaoErro = new QRadioButton("Erro", pnlFiltros);
    rbSituacaoErro->setObjectName("rbSituacaoErro");
    rbSituacaoErro->setChecked(true);
    rbSituacaoOK = new QRadioButton("OK", pnlFiltros);
    rbSituacaoOK->setObjectName("rbSituacaoOK");
    RbSituacaoTodos = new QRadioButton("Todos", pnlFiltros);
    RbSituacaoTodos->setObjectName("RbSituacaoTodos");
    filterStrip->addWidget(periodLabel);
    filterStrip->addWidget(combo_periodos);
    filterStrip->addSpacing(12);
    filterStrip->addWidget(makeLabel(pnlFiltros, "lblSituacao", "Situação"));
    for (QRadioButton* rb : {rbSituacaoErro, rbSituacaoOK, RbSituacaoTodos})
        filterStrip->addWidget(rb);

    PNLHorario = strip(pnlFiltros, "PNLHorario");
    edtHorarioInicial = maskedEdit(PNLHorario, "edtHorarioInicial", "99:99", 50);
    edtHorarioFinal = maskedEdit(PNLHorario, "edtHorarioFinal", "99:99", 50);
    PNLHorario->layout()->addWidget(makeLabel(PNLHorario, "lblHorario", "Horario"));
    PNLHorario->layout()->addWidget(edtHorarioInicial);
    PNLHorario->layout()->addWidget(makeLabel(PNLHorario, "lblHorarioA", "a"));
    PNLHorario->layout()->addWidget(edtHorarioFinal);
    filterStrip->addWidget(PNLHorario);

    PNLData = strip(pnlFiltros, "PNLData");
    edtDataInicial = dateBox(PNLData, "edtDataInicial");
    edtDataFinal = dateBox(PNLData, "edtDataFinal");
    PNLData->layout()->addWidget(makeLabel(PNLData, "lblData", "Data"));
    PNLData->layout()->addWidget(edtDataInicial);
    PNLData->layout()->addWidget(makeLabel(PNLData, "lblDataA", "a"));
    PNLData->layout()->addWidget(edtDataFinal);
    filterStrip->addWidget(PNLData);
    // The time and date strips keep their designed size; the room left over goes after them.
    for (Panel* timeStrip : {PNLHorario, PNLData})
        timeStrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    filterStrip->addStretch(1);
    filterRows->addWidget(pnlFiltros);

    // Under the specified filters, a strip of its own: the key search, which ignores them.
    pnlChave = strip(Panel1, "pnlChave");
    auto* keyStrip = static_cast<QHBoxLayout*>(pnlChave->layout());
    edtChave = new QLineEdit(pnlChave);
    edtChave->setObjectName("edtChave");
    edtChave->setFixedWidth(160);
    edtChave->setMaxLength(100);
    QLabel* keyLabel = makeLabel(pnlChave, "lblChave", "C&have");
    keyLabel->setBuddy(edtChave);
    b_LocalizarChave = new SpeedButton(pnlChave, "b_LocalizarChave", "Localizar chave",
                                       "Localiza a chave, ou o seu início, em todo o log do recurso");
    b_LocalizarChave->onClick = [this] { b_LocalizarChaveClick(); };
    keyStrip->addWidget(keyLabel);
    keyStrip->addWidget(edtChave);
    keyStrip->addWidget(b_LocalizarChave);
    keyStrip->addStretch(1);
    filterRows->addWidget(pnlChave);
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

    pnlLimite = new Panel(clientArea(), "pnlLimite");
    auto* limitBar = new QHBoxLayout(pnlLimite);
    limitBar->setContentsMargins(6, 2, 6, 2);
    lblLimite = makeLabel(pnlLimite, "lblLimite", "");
    b_CarregarMais = new SpeedButton(pnlLimite, "b_CarregarMais", "Carregar &mais",
                                     "Lista os 2.000 registros seguintes, mais antigos");
    b_CarregarMais->onClick = [this] { b_CarregarMaisClick(); };
    limitBar->addWidget(lblLimite, 1);
    limitBar->addWidget(b_CarregarMais);
    pnlLimite->setStyleSheet(
        "#pnlLimite { background: rgb(225, 235, 255); border-top: 1px solid rgb(160, 160, "
        "160); }");
    pnlLimite->hide();
    layout->addWidget(pnlLimite);

    pnlVinculo = new Panel(clientArea(), "pnlVinculo");
    auto* linkBar = new QHBoxLayout(pnlVinculo);
    linkBar->setContentsMargins(6, 2, 6, 2);
    lblVinculo = makeLabel(pnlVinculo, "lblVinculo", "");
    lblVinculo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b_RestaurarFiltro = new SpeedButton(pnlVinculo, "b_RestaurarFiltro", "Restaurar &filtro",
                                        "Volta ao filtro de antes de seguir o vínculo");
    b_RestaurarFiltro->onClick = [this] { b_RestaurarFiltroClick(); };
    b_RestaurarFiltro->hide();
    linkBar->addWidget(lblVinculo, 1);
    linkBar->addWidget(b_RestaurarFiltro);
    pnlVinculo->setStyleSheet(
        "#pnlVinculo { background: rgb(255, 255, 225); border-top: 1px solid rgb(160, 160, "
        "160); }");
    pnlVinculo->hide();
    layout->addWidget(pnlVinculo);

    pnlAguarde = new WaitingPanel(grid_log, "pnlAguarde", "...Aguarde Carregando dados");
    pnlProgresso = new WorkProgress(grid_log, "pnlProgresso");

    Panel4 = new Panel(clientArea(), "Panel4");
    auto* footer = new QHBoxLayout(Panel4);
    footer->setContentsMargins(4, 2, 4, 2);
    b_SelecionarTodos = new SpeedButton(Panel4, "b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos");
    b_DesmarcarTodos = new SpeedButton(Panel4, "b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos");
    b_SelecionarTodos->onClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->onClick = [this] { b_DesmarcarTodosClick(); };
    pnIntegracaoErro = swatch(Panel4, "pnIntegracaoErro", kIntegrationError);
    pnIntegracaoAjustada = swatch(Panel4, "pnIntegracaoAjustada", kIntegrationSettled);
    footer->addWidget(b_SelecionarTodos);
    footer->addWidget(b_DesmarcarTodos);
    footer->addSpacing(12);
    footer->addWidget(pnIntegracaoErro);
    footer->addWidget(makeLabel(Panel4, "lblIntegracaoErro", "Integração com erro"));
    footer->addSpacing(12);
    footer->addWidget(pnIntegracaoAjustada);
    footer->addWidget(makeLabel(Panel4, "lblIntegracaoAjustada", "Integração ajustada pelo Resolve"));
    footer->addStretch();
    layout->addWidget(Panel4);
}

void TF_ConsoleIntegracaoDetalheLog::translateCaptions() {
    const std::pair<const char*, TranslationComponent::Texts> captions[] = {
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
        {"b_RestaurarFiltro", {"Restaurar &filtro", "Restaurar &filtro", "Res&tore filter"}},
        {"grid_log",
         {"Sem dados, clique no botão Localiza", "Sin datos, haga clic en el botón Encontra",
          "No data, click the Find button"}},
        {"b_PreVisualizar", {"Pré-&visualizar", "&Vista previa", "Pre&view"}},
        {"b_ExportarCsv", {"Exportar &CSV", "E&xportar a CSV", "Export to &CSV"}},
        {"MemoPopupOpen", {"Abrir", "Abrir", "Open"}},
        {"lblChave", {"C&have", "C&lave", "&Key"}},
        {"b_LocalizarChave", {"Localizar chave", "Buscar clave", "Find key"}},
        {"b_CarregarMais", {"Carregar &mais", "Cargar &más", "Load &more"}},
        {"B_Cancelar", {"Cancelar", "Cancelar", "Cancel"}},
    };
    for (const auto& [component, texts] : captions)
        siLang_F_ConsoleIntegracaoDetalheLog.setCaption(component, texts);
    const std::pair<const char*, TranslationComponent::Texts> hints[] = {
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
         {"Exporta os registros listados para uma planilha (.xlsx) ou CSV",
          "Exporta los registros listados a una hoja de cálculo (.xlsx) o CSV",
          "Exports the listed records to a workbook (.xlsx) or CSV"}},
        {"MemoPopupOpen",
         {"Abre o documento inteiro", "Abre el documento completo", "Opens the whole document"}},
        {"b_LocalizarChave",
         {"Localiza a chave, ou o seu início, em todo o log do recurso",
          "Busca la clave, o su comienzo, en todo el log del recurso",
          "Finds the key, or its beginning, in the resource's whole log"}},
        {"b_CarregarMais",
         {"Lista os 2.000 registros seguintes, mais antigos",
          "Lista los 2.000 registros siguientes, más antiguos", "Lists the next 2,000 entries, older ones"}},
    };
    for (const auto& [component, texts] : hints)
        siLang_F_ConsoleIntegracaoDetalheLog.setHint(component, texts);
    const std::pair<const char*, TranslationComponent::Texts> messages[] = {
        {"Vinculos", {"Vínculos", "Vínculos", "Links"}},
        {"Resolveu", {"Resolveu %1", "Resolvió %1", "Settled %1"}},
        {"Tentativas", {"%1 tentativas", "%1 intentos", "%1 attempts"}},
        {"DicaTentativas",
         {"%1 tentativas; última em %2", "%1 intentos; el último el %2", "%1 attempts; last at %2"}},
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
        {"BuscaChave",
         {"Chave iniciada por \"%1\", em todo o log do recurso.",
          "Clave que comienza por \"%1\", en todo el log del recurso.",
          "Keys beginning with \"%1\", in the resource's whole log."}},
        {"Limite",
         {"Mostrando os %1 registros mais recentes de %2. Restrinja a busca ou carregue mais.",
          "Mostrando los %1 registros más recientes de %2. Restrinja la búsqueda o cargue más.",
          "Showing the newest %1 of %2 entries. Narrow the search or load more."}},
        {"LimiteMaximo",
         {"Mostrando os %1 registros mais recentes de %2, o máximo da tela. Restrinja a busca para ver os "
          "demais.",
          "Mostrando los %1 registros más recientes de %2, el máximo de la pantalla. Restrinja la búsqueda "
          "para ver los demás.",
          "Showing the newest %1 of %2 entries, as many as the window lists. Narrow the search to see the "
          "others."}},
        {"MaisDe", {"mais de %1", "más de %1", "more than %1"}},
        {"Executando", {"Executando %1 de %2", "Ejecutando %1 de %2", "Running %1 of %2"}},
    };
    for (const auto& [id, translations] : messages)
        siLang_F_ConsoleIntegracaoDetalheLog.setString(id, translations);
    const std::pair<const char*, TranslationComponent::Texts> columns[] = {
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
        {"view_logVINCULOS", {"Vínculos", "Vínculos", "Links"}},
        {"view_log_itemID_INTEGRACAO_LOG_ITEM", {"Id", "Id", "Id"}},
        {"view_log_itemCHAVE", {"Chave", "Clave", "Key"}},
        {"view_log_itemSITUACAO", {"Situação", "Situación", "Status"}},
        {"view_log_itemARQUIVO_ENVIO", {"Arquivo Enviado", "Archivo enviado", "Sent file"}},
        {"view_log_itemARQUIVO_RETORNO", {"Arquivo Retorno", "Archivo de respuesta", "Response file"}},
        {"view_log_itemMENSAGEM_RETORNO", {"Mensagem Retorno", "Mensaje de respuesta", "Response message"}},
        {"view_log_itemRESOLVE_INTEGRACAO", {"Resolve", "Resolve", "Resolve"}},
    };
    for (const auto& [columnName, texts] : columns)
        siLang_F_ConsoleIntegracaoDetalheLog.setColumnCaption(columnName, texts);
    siLang_F_ConsoleIntegracaoDetalheLog.onTranslate([this](int language) {
        const GridNavigator::Texts texts[] = {
            {},
            {"Filtrar", "Filtra las filas por el texto de las columnas", "%1 registros", "%1 de %2 registros",
             "1 registro"},
            {"Filter", "Filters the rows by the text of the columns", "%1 records", "%1 of %2 records",
             "1 record"},
        };
        view_logNavigator->setTexts(texts[language - 1]);
        showListLimit();
    });
    siLang_F_ConsoleIntegracaoDetalheLog.setItems(
        "combo_periodos",
        {{{"Hoje", "Ontem", "Esta Semana", "Semana Anterior", "Mês Atual", "Mês Anterior", "Personalizado"},
          {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Mes actual", "Mes anterior", "Personalizado"},
          {"Today", "Yesterday", "This week", "Last week", "This month", "Last month", "Custom"}}});
    addExportTexts(siLang_F_ConsoleIntegracaoDetalheLog);
    if (DataModule_Library)
        siLang_F_ConsoleIntegracaoDetalheLog.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalheLog::createColumns() {
    struct Column {
        const char* name;
        const char* caption;
        const char* field;
        int width;
        CellKind kind = CellKind::Text;
        bool visible = true;
    };
    const Column logColumns[] = {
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
    const Column itemColumns[] = {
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
    const CellStyle cellStyle{Qt::black, Qt::white, designFont("Verdana", 8)};
    auto addColumns = [&](GridLevel& view, auto& columns, platform::db::DataSource* source) {
        for (const Column& c : columns) {
            GridColumn column{c.name, c.field, QString::fromUtf8(c.caption), c.width};
            column.kind = c.kind;
            column.visible = c.visible;
            column.headerBackground = QColor(212, 208, 200);
            view.addColumn(column);
        }
        view.setContentStyle(cellStyle);
        view.setDataSource(source);
    };
    grid_log->setFont(cellStyle.font);
    grid_log->setRowIndicatorWidth(10);
    addColumns(*view_log, logColumns, &DS_Log);
    addColumns(*view_log_item, itemColumns, &DS_Log_Item);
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
        QStringList parts;
        if (v->settledCount > 0)
            parts << QString::fromStdString(localText("Resolveu")).arg(v->settledCount);
        if (v->attempts > 1)
            parts << QString::fromStdString(localText("Tentativas")).arg(v->attempts);
        return parts.join("; ");
    };
    // The tie of an entry is followed by Ctrl+Enter, or a double click on its "Id Resolve" or "Vínculos".
    new LogEventFilter(grid_log, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if ((keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter) ||
            !(keyEvent->modifiers() & Qt::ControlModifier))
            return false;
        Application::instance().dispatch([this] { followLink(); });
        return true;
    });
    new LogEventFilter(grid_log->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouseEvent = static_cast<QMouseEvent*>(event);
            const QModelIndex index = grid_log->indexAt(mouseEvent->position().toPoint());
            const int clickedColumn = index.column() - 1;
            if (mouseEvent->button() != Qt::LeftButton || !index.isValid() || index.parent().isValid() ||
                (clickedColumn != view_log->columnIndex("view_logID_RESOLVE_INTEGRACAO") &&
                 clickedColumn != view_log->columnIndex("view_logVINCULOS")))
                return false;
            Application::instance().dispatch([this, rowIndex = index.row()] {
                grid_log->setCurrentIndex(
                    grid_log->masterIndex(rowIndex, view_log->columnIndex("view_logID_RESOLVE_INTEGRACAO")));
                Q_Log.setRecNo(grid_log->gridModel().masterRow(rowIndex) + 1);
                followLink();
            });
            return true;
        }
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* helpEvent = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grid_log->indexAt(helpEvent->pos());
        const platform::db::Field* f = Q_Log.active() ? Q_Log.findField("ID_INTEGRACAO_LOG") : nullptr;
        if (!index.isValid() || index.parent().isValid() || !f)
            return false;
        const int rowIndex = grid_log->gridModel().masterRow(index.row());
        const QString tip = linkTooltip(Q_Log.rowValue(rowIndex, f->index()).toInt64());
        if (tip.isEmpty())
            return false;
        QToolTip::showText(helpEvent->globalPos(), tip, grid_log->viewport());
        return true;
    });
    // A tick is kept at once, so a count or a run right after it sees it.
    for (auto [source, q] : {std::pair{&DS_Log, &Q_Log}, std::pair{&DS_Log_Item, &Q_Log_Item}})
        source->onDataChange = [q = q](const platform::db::Field* field) {
            if (field && q->state() == DataSetState::Edit)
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
    view_log->columnByName("view_logVINCULOS")->caption = QString::fromStdString(localText("Vinculos"));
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
        const Variant company = EmpresaAtual();
        if (company.isNull() || !Q_Empresa.locate("CODIGO_EMPRESA", {company}))
            Q_Empresa.first();
    } else {
        Q_Empresa.last();
    }
    ComboEmpresa->setEditValue(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
    // The window opens on the first filter a user sets, not on the close button.
    setActiveControl(quillory ? static_cast<QWidget*>(ComboEmpresa) : combo_periodos);
}

void TF_ConsoleIntegracaoDetalheLog::combo_periodosCloseUp() {
    const int position = combo_periodos->currentIndex();
    if (position >= 0) {
        const PeriodPreset& preset = kPeriodPresets[position];
        const auto value = [this](const char* field) { return Q_Datas.fieldByName(field).asDateTime(); };
        const DateTime today = value("HOJE");
        const DateTime final = value(preset.lastDay);
        writeDate(edtDataInicial, value(preset.firstDay));
        writeDate(edtDataFinal, preset.endsToday && today < final ? today : final);
    }
    PNLData->setVisible(position == Custom);
    PNLHorario->setVisible(position == Today || position == Yesterday);
}

void TF_ConsoleIntegracaoDetalheLog::showWaiting(bool visible) {
    if (visible)
        pnlAguarde->showWhileWorking();
    else
        pnlAguarde->hide();
}

void TF_ConsoleIntegracaoDetalheLog::B_LocalizaClick() {
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};

    const auto refuse = [](QLineEdit* box, const char* message) {
        showInformation(message);
        box->setFocus(Qt::OtherFocusReason);
    };
    if (isBlank(edtDataInicial))
        return refuse(edtDataInicial, "É necessário informar a Data Inicial.");
    if (isBlank(edtDataFinal))
        return refuse(edtDataFinal, "É necessário informar a Data Final.");
    if (dateInBox(edtDataInicial) > dateInBox(edtDataFinal))
        return refuse(edtDataFinal, "A Data Final deve ser maior ou igual a Data Inicial.");

    const Variant company = ComboEmpresa->editValue();
    search({SearchKind::Period,
            filterPeriod(),
            rbSituacaoErro->isChecked() ? 1 : 0,
            rbSituacaoOK->isChecked() ? 1 : 0,
            company.isNull() ? 0 : company.toDouble(),
            {}},
           kPageSize);
}

void TF_ConsoleIntegracaoDetalheLog::b_LocalizarChaveClick() {
    const std::string key = edtChave->text().trimmed().toStdString();
    if (key.empty()) {
        showInformation("É necessário informar a chave.");
        edtChave->setFocus(Qt::OtherFocusReason);
        return;
    }
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    search({SearchKind::Key, {}, 0, 0, 0, key}, kPageSize);
}

void TF_ConsoleIntegracaoDetalheLog::b_CarregarMaisClick() {
    if (!lastSearch_ || listLimit_ >= kMaxEntries)
        return;
    // The marks of the rows listed stay on them: the next page only adds rows.
    const bool subItems = showsSubItems();
    std::unordered_set<std::string> marked;
    if (Query& q = markedQuery(); q.active()) {
        const int mark = q.fieldByName("SELECIONADO").index();
        const int id = q.fieldByName(subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.rowValue(row, mark).toDouble() == 1)
                marked.insert(q.rowValue(row, id).toString());
    }
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    search(*lastSearch_, std::min(listLimit_ + kPageSize, kMaxEntries));
    Query& q = markedQuery();
    if (marked.empty() || !q.active())
        return;
    const int id = q.fieldByName(subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
    q.disableControls();
    for (int row = 0; row < q.recordCount(); ++row) {
        if (!marked.contains(q.rowValue(row, id).toString()))
            continue;
        q.setRecNo(row + 1);
        q.edit();
        q.fieldByName("SELECIONADO").setValue(1);
        q.post();
    }
    q.first();
    q.enableControls();
}

void TF_ConsoleIntegracaoDetalheLog::repeatSearch() {
    if (!lastSearch_)
        return B_LocalizaClick();
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    search(*lastSearch_, listLimit_);
}

void TF_ConsoleIntegracaoDetalheLog::assignStatements(SearchKind kind) {
    const auto filter = [kind] {
        return kind == SearchKind::Period
                   ? std::vector<std::string>(std::begin(kPeriodFilterLines), std::end(kPeriodFilterLines))
                   : std::vector<std::string>(std::begin(kKeyFilterLines), std::end(kKeyFilterLines));
    };
    const auto joined = [&](auto& head, std::vector<std::string> tail) {
        std::vector<std::string> lines(std::begin(head), std::end(head));
        for (std::string& line : filter())
            lines.push_back(std::move(line));
        for (std::string& line : tail)
            lines.push_back(std::move(line));
        return lines;
    };
    std::vector<std::string> logHead(std::begin(kLogHeadLines), std::end(kLogHeadLines));
    // The page's rows and their ties are read from the months of the period only (the log is kept
    // in months).
    if (kind == SearchKind::Period)
        logHead.push_back(kPeriodFilterLines[0]);
    logHead.insert(logHead.end(), std::begin(kPageHeadLines), std::end(kPageHeadLines));
    Q_Log.sql().assign(joined(logHead, {std::begin(kLogTailLines), std::end(kLogTailLines)}));
    Q_Log_Item.sql().assign(joined(kLogItemHeadLines, {}));
    std::vector<std::string> linksHead(std::begin(kLinksHeadLines), std::end(kLinksHeadLines));
    if (kind == SearchKind::Period)
        linksHead.insert(std::find(linksHead.begin(), linksHead.end(),
                                   std::string("   and (v.id_integracao_log, v.data_criacao_log) in (")),
                         "   and v.data_criacao_log between :data_ini and :data_fim");
    Q_Vinculos.sql().assign(joined(linksHead, {"       )"}));
    Q_Total.sql().assign(joined(
        kTotalHeadLines, {"         fetch first " + std::to_string(kExactCountLimit + 1) + " rows only) c"}));
}

namespace {

// The typed key as the beginning of a LIKE pattern: its own % and _ are plain characters.
std::string keyPattern(const std::string& key) {
    std::string pattern;
    for (const char c : key) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

void TF_ConsoleIntegracaoDetalheLog::search(const SearchFilter& filter, int limit) {
    // The sub-items close with the entries: the grid lays the new entries out as they open, and
    // would otherwise match each of them against the previous search's sub-items.
    const bool subItemsWereOpen = Q_Log_Item.active();
    Q_Log.close();
    Q_Log_Item.close();
    // The statements are those of the last search's kind, the period's before the first.
    if ((lastSearch_ ? lastSearch_->kind : SearchKind::Period) != filter.kind)
        assignStatements(filter.kind);
    const double resourceId = F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asFloat();
    for (Query* q : {&Q_Log, &Q_Log_Item, &Q_Vinculos, &Q_Total}) {
        q->paramByName("id_integracao_recurso").setFloat(resourceId);
        if (filter.kind == SearchKind::Key) {
            q->paramByName("chave").setString(keyPattern(filter.key));
            continue;
        }
        q->paramByName("data_ini").setDateTime(filter.period.start);
        q->paramByName("data_fim").setDateTime(filter.period.end);
        q->paramByName("codigo_empresa").setFloat(filter.company);
        q->paramByName("erro").setInteger(filter.error);
        q->paramByName("ok").setInteger(filter.ok);
    }
    Q_Log.paramByName("limite").setInteger(limit);
    lastSearch_ = filter;
    listLimit_ = limit;
    Application::instance().processMessages();
    Q_Log.open();
    grid_log->setFocus(Qt::OtherFocusReason);

    // A full page may hide older entries: the count says how many. The sub-items and ties are those
    // of the listed ids' range.
    foundCount_ = Q_Log.recordCount();
    if (Q_Log.recordCount() >= limit) {
        Q_Total.close();
        Q_Total.open();
        foundCount_ = Q_Total.fieldByName("TOTAL").asLargeInt();
        Q_Total.close();
    }
    const int idIndex = Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
    const double newestListed = Q_Log.isEmpty() ? 0 : Q_Log.rowValue(0, idIndex).toDouble();
    const double oldestListed =
        Q_Log.isEmpty() ? 0 : Q_Log.rowValue(Q_Log.recordCount() - 1, idIndex).toDouble();
    for (Query* q : {&Q_Log_Item, &Q_Vinculos}) {
        q->paramByName("id_menor").setFloat(oldestListed);
        q->paramByName("id_maior").setFloat(newestListed);
    }

    if (!Q_Log.isEmpty() && Q_Log.fieldByName("GRAVAR_LOG_SUBITEM").asFloat() == 1) {
        Q_Log_Item.open();
        grid_log->setDetailLevelVisible(true);
        view_log->columnByName("view_logSELECIONADO")->visible = false;
        view_log->applyColumns();
        b_SelecionarTodos->hide();
        b_DesmarcarTodos->hide();
    } else if (subItemsWereOpen) {
        Q_Log_Item.open();
    }
    if (grid_log->detailLevelVisible()) {
        links_.clear();
        openFailedSubItems();
    } else {
        readLinks();
    }
    showListLimit();
}

QString TF_ConsoleIntegracaoDetalheLog::countText(long long count) const {
    static const QLocale locales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil),
                                      QLocale(QLocale::Spanish, QLocale::Spain),
                                      QLocale(QLocale::English, QLocale::UnitedStates)};
    const int language = std::clamp(siLang_F_ConsoleIntegracaoDetalheLog.language(), 1, 3);
    return locales[language - 1].toString(count);
}

void TF_ConsoleIntegracaoDetalheLog::showListLimit() {
    const int listed = Q_Log.recordCount();
    const bool keySearch = lastSearch_ && lastSearch_->kind == SearchKind::Key;
    QStringList parts;
    if (keySearch)
        parts
            << QString::fromStdString(localText("BuscaChave")).arg(QString::fromStdString(lastSearch_->key));
    if (foundCount_ > listed) {
        const QString all = foundCount_ > kExactCountLimit
                                ? QString::fromStdString(localText("MaisDe")).arg(countText(kExactCountLimit))
                                : countText(foundCount_);
        parts << QString::fromStdString(localText(listLimit_ >= kMaxEntries ? "LimiteMaximo" : "Limite"))
                     .arg(countText(listed), all);
    }
    b_CarregarMais->setVisible(foundCount_ > listed);
    b_CarregarMais->setEnabled(listLimit_ < kMaxEntries);
    lblLimite->setText(parts.join(" "));
    pnlLimite->setVisible(!parts.isEmpty());
}

TF_ConsoleIntegracaoDetalheLog::Period TF_ConsoleIntegracaoDetalheLog::filterPeriod() const {
    const int position = combo_periodos->currentIndex();
    Period period;
    if (position == Today || position == Yesterday) {
        const std::string day = (DateTime::now().date() - (position == Yesterday ? 1 : 0)).shortDate();
        period.start = DateTime::parse(day + " " + edtHorarioInicial->text().toStdString());
        period.end = DateTime::parse(day + " " + edtHorarioFinal->text().toStdString());
    } else {
        period.start = dateInBox(edtDataInicial);
        period.end = dateInBox(edtDataFinal);
        // A date-only preset means whole days, today's entries included.
        if (position != Custom && period.end.date() == period.end)
            period.end = period.end + kEndOfDay;
    }
    return period;
}

// With the sub-item level shown, the search already reads its two statements: the ties are then
// read only when the user follows one.
void TF_ConsoleIntegracaoDetalheLog::readLinks() {
    links_.clear();
    Q_Vinculos.close();
    if (Q_Log.isEmpty())
        return;
    Q_Vinculos.open();
    const platform::ScopeExit closeLinks{[this] { Q_Vinculos.close(); }};
    const int id = Q_Vinculos.fieldByName("ID_INTEGRACAO_LOG").index();
    const int settledCount = Q_Vinculos.fieldByName("RESOLVIDOS").index();
    const int attempts = Q_Vinculos.fieldByName("TENTATIVAS").index();
    const int lastAttemptIndex = Q_Vinculos.fieldByName("ULTIMA_TENTATIVA").index();
    for (int row = 0; row < Q_Vinculos.recordCount(); ++row) {
        const Variant when = Q_Vinculos.rowValue(row, lastAttemptIndex);
        links_[Q_Vinculos.rowValue(row, id).toInt64()] = LinkSummary{
            Q_Vinculos.rowValue(row, settledCount).toInt(), Q_Vinculos.rowValue(row, attempts).toInt(),
            when.isNull() ? DateTime() : when.toDateTime()};
    }
    grid_log->viewport()->update();
}

const TF_ConsoleIntegracaoDetalheLog::LinkSummary* TF_ConsoleIntegracaoDetalheLog::linkSummaryOf(
    long long logId) const {
    const auto v = links_.find(logId);
    return v == links_.end() ? nullptr : &v->second;
}

QString TF_ConsoleIntegracaoDetalheLog::linkTooltip(long long logId) const {
    const LinkSummary* v = linkSummaryOf(logId);
    if (!v)
        return {};
    QStringList lines;
    if (v->attempts > 1)
        lines << QString::fromStdString(localText("DicaTentativas"))
                     .arg(v->attempts)
                     .arg(dateTimeText(v->lastAttempt));
    if (v->settledCount > 0)
        lines << QString::fromStdString(localText("DicaResolveu")).arg(v->settledCount);
    return lines.join("\n");
}

std::string TF_ConsoleIntegracaoDetalheLog::localText(const char* id) const {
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
    const platform::ScopeExit closeQuery{[this] { Q_Vinculados.close(); }};
    std::vector<LinkedEntry> linked;
    for (Q_Vinculados.first(); !Q_Vinculados.eof(); Q_Vinculados.next()) {
        const auto field = [this](const char* fieldName) -> const platform::db::Field& {
            return Q_Vinculados.fieldByName(fieldName);
        };
        linked.push_back(LinkedEntry{
            field("TIPO").asInteger(), field("ID_INTEGRACAO_LOG").asLargeInt(),
            field("DATA_CRIACAO_LOG").asDateTime(), QString::fromStdString(field("SITUACAO").asString()),
            QString::fromStdString(field("MENSAGEM_RETORNO").asString()), field("CODIGO_EMPRESA").value()});
    }
    return linked;
}

void TF_ConsoleIntegracaoDetalheLog::followLink() {
    if (!Q_Log.active() || Q_Log.isEmpty())
        return;
    const long long id = Q_Log.fieldByName("ID_INTEGRACAO_LOG").asLargeInt();
    const Variant idResolve = Q_Log.fieldByName("ID_RESOLVE_INTEGRACAO").value();
    const std::vector<LinkedEntry> linked = readLinkedEntries(id, idResolve);
    const auto ofKind = [&](int kind) {
        std::vector<LinkedEntry> matching;
        for (const LinkedEntry& v : linked)
            if (v.kind == kind)
                matching.push_back(v);
        return matching;
    };
    const QString idText = QString::number(id);
    if (!idResolve.isNull()) {
        const auto settlers = ofKind(SettledBy);
        if (settlers.empty())
            return showLinkMessage(QString::fromStdString(localText("ResolvedorAusente"))
                                       .arg(QString::fromStdString(idResolve.toString()), idText));
        return goTo(settlers.front(), QString::fromStdString(localText("ResolvidoPor"))
                                          .arg(QString::number(settlers.front().id), idText));
    }
    if (const auto settledCount = ofKind(Settled); !settledCount.empty()) {
        const LinkedEntry* target = settledCount.size() == 1
                                        ? &settledCount.front()
                                        : chooseLinkedEntry(settledCount, "TituloResolvidos", id);
        if (target)
            goTo(*target, QString::fromStdString(localText("ResolvidoPeloAtual"))
                              .arg(QString::number(target->id), idText));
        return;
    }
    const auto attempts = ofKind(Attempt);
    if (attempts.size() > 1) {
        const long long root = attempts.front().id;
        if (const LinkedEntry* target = chooseLinkedEntry(attempts, "TituloTentativas", root)) {
            const auto position =
                std::find_if(attempts.begin(), attempts.end(),
                             [target](const LinkedEntry& v) { return v.id == target->id; }) -
                attempts.begin() + 1;
            goTo(*target, QString::fromStdString(localText("TentativaDe"))
                              .arg(QString::number(target->id))
                              .arg(position)
                              .arg(attempts.size())
                              .arg(QString::number(root)));
        }
        return;
    }
    showLinkMessage(QString::fromStdString(localText("SemVinculo")).arg(idText));
}

const TF_ConsoleIntegracaoDetalheLog::LinkedEntry* TF_ConsoleIntegracaoDetalheLog::chooseLinkedEntry(
    const std::vector<LinkedEntry>& linked, const char* title, long long id) {
    const auto t = [this](const char* key) { return QString::fromStdString(localText(key)); };
    LogLinksWindow::Texts texts{t(title).arg(id),
                                t("EscolhaRegistro"),
                                t("Ok"),
                                t("Cancelar"),
                                {t("ColunaId"), t("ColunaData"), t("ColunaSituacao"), t("ColunaMensagem")}};
    std::vector<LogLinksWindow::Row> rows;
    for (const LinkedEntry& v : linked)
        rows.push_back(
            {v.id,
             {QString::number(v.id), QString::fromStdString(v.createdAt.text()), v.status, v.message},
             v.status.toUpper() == "ERRO" || v.status.toUpper() == "OFFLINE"});
    auto& list = Application::instance().createForm<LogLinksWindow>(texts, rows);
    ReleaseOnExit release(list);
    list.showModal();
    const long long chosenId = list.chosenId();
    for (const LinkedEntry& v : linked)
        if (v.id == chosenId)
            return &v;
    return nullptr;
}

void TF_ConsoleIntegracaoDetalheLog::showLinkMessage(const QString& message) {
    lblVinculo->setText(message);
    b_RestaurarFiltro->setVisible(savedFilter_.has_value());
    pnlVinculo->show();
}

bool TF_ConsoleIntegracaoDetalheLog::makeCurrent(long long id) {
    if (!Q_Log.active())
        return false;
    const int idIndex = Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
    for (int row = 0; row < Q_Log.recordCount(); ++row) {
        if (Q_Log.rowValue(row, idIndex).toInt64() != id)
            continue;
        const int shownRow = grid_log->gridModel().shownRow(row);
        if (shownRow < 0)
            return false;
        Q_Log.setRecNo(row + 1);
        const QModelIndex index =
            grid_log->masterIndex(shownRow, view_log->columnIndex("view_logID_INTEGRACAO_LOG"));
        grid_log->setCurrentIndex(index);
        // The row from its start, its mark beside its id, however far right the grid was scrolled.
        grid_log->scrollTo(grid_log->masterIndex(shownRow, view_log->columnIndex("view_logSELECIONADO")));
        grid_log->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void TF_ConsoleIntegracaoDetalheLog::goTo(const LinkedEntry& target, const QString& reason) {
    if (makeCurrent(target.id))
        return showLinkMessage(reason);
    if (!savedFilter_) {
        SavedFilter saved{combo_periodos->currentIndex(),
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
            saved.filterTexts.push_back(grid_log->filterBox(c) ? grid_log->filterBox(c)->text() : QString());
        savedFilter_ = std::move(saved);
    }
    widenFilterFor(target);
    B_LocalizaClick();
    showLinkMessage(
        reason + " " +
        QString::fromStdString(localText(makeCurrent(target.id) ? "FiltroAmpliado" : "FiltroNaoMostra")));
}

void TF_ConsoleIntegracaoDetalheLog::widenFilterFor(const LinkedEntry& target) {
    if (view_logNavigator->filterButton()->isChecked())
        view_logNavigator->filterButton()->setChecked(false);
    const QString status = target.status.toUpper();
    if ((rbSituacaoErro->isChecked() && status != "ERRO") || (rbSituacaoOK->isChecked() && status != "OK"))
        RbSituacaoTodos->setChecked(true);
    const Variant company = ComboEmpresa->editValue();
    const double filteredCompany = company.isNull() ? 0 : company.toDouble();
    if (filteredCompany != 0 &&
        (target.company.isNull() ? 0 : target.company.toDouble()) != filteredCompany) {
        Q_Empresa.last();
        ComboEmpresa->setEditValue(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
    }
    Period period{startOfMinute(target.createdAt), endOfMinute(target.createdAt)};
    try {
        const Period current = filterPeriod();
        if (target.createdAt >= current.start && target.createdAt <= current.end)
            return;
        period = {std::min(current.start, period.start), std::max(current.end, period.end)};
    } catch (const std::exception&) {
        // Boxes the user left empty or half typed: the period is the entry's own minute.
    }
    combo_periodos->setCurrentIndex(Custom);
    PNLData->show();
    PNLHorario->hide();
    writeDate(edtDataInicial, period.start);
    writeDate(edtDataFinal, period.end);
}

void TF_ConsoleIntegracaoDetalheLog::b_RestaurarFiltroClick() {
    if (!savedFilter_)
        return;
    const SavedFilter saved = *savedFilter_;
    savedFilter_.reset();
    combo_periodos->setCurrentIndex(saved.period);
    PNLData->setVisible(saved.period == Custom);
    PNLHorario->setVisible(saved.period == Today || saved.period == Yesterday);
    edtHorarioInicial->setText(saved.startTime);
    edtHorarioFinal->setText(saved.endTime);
    edtDataInicial->setText(saved.startDate);
    edtDataFinal->setText(saved.endDate);
    QRadioButton* statusButtons[] = {rbSituacaoErro, rbSituacaoOK, RbSituacaoTodos};
    statusButtons[saved.status]->setChecked(true);
    ComboEmpresa->setEditValue(saved.company);
    B_LocalizaClick();
    if (saved.filterRow) {
        view_logNavigator->filterButton()->setChecked(true);
        for (int c = 0; c < static_cast<int>(saved.filterTexts.size()); ++c)
            if (QLineEdit* box = grid_log->filterBox(c); box && !saved.filterTexts[c].isEmpty())
                box->setText(saved.filterTexts[c]);
    }
    makeCurrent(saved.origin);
    showLinkMessage(QString::fromStdString(localText("FiltroRestaurado")));
}

void TF_ConsoleIntegracaoDetalheLog::openFailedSubItems() {
    const int messageColumn = Q_Log_Item.fieldByName("MENSAGEM_RETORNO").index();
    // A message is read in place: most are long and most say "Success".
    const auto failed = [&](int row) {
        const auto message = Q_Log_Item.rowText(row, messageColumn);
        return message ? *message != "Success"
                       : Q_Log_Item.rowValue(row, messageColumn).toString() != "Success";
    };
    const platform::ui::MasterDetailModel& entries = grid_log->gridModel();
    for (int row = 0; row < entries.shownCount(); ++row)
        if (std::ranges::any_of(entries.detailRows(row), failed))
            grid_log->setRowExpanded(row, true);
}

bool TF_ConsoleIntegracaoDetalheLog::showsSubItems() const {
    if (!Q_Log.active() || Q_Log.isEmpty())
        return false;
    const auto& field = Q_Log.fieldByName("GRAVAR_LOG_SUBITEM");
    return !field.isNull() && field.asFloat() != 0;
}

void TF_ConsoleIntegracaoDetalheLog::b_SelecionarTodosClick() {
    MarcarRegistros(1);
}

void TF_ConsoleIntegracaoDetalheLog::b_DesmarcarTodosClick() {
    MarcarRegistros(0);
}

void TF_ConsoleIntegracaoDetalheLog::MarcarRegistros(int Valor) {
    repeatSearch();
    const bool subItems = showsSubItems();
    Query& q = markedQuery();
    if (!q.active())
        return;
    q.first();
    grid_log->expandAllRows();
    GridLevel& view = subItems ? *view_log_item : *view_log;
    const auto ids = grid_log->shownValues(
        view,
        view.columnIndex(subItems ? "view_log_itemID_INTEGRACAO_LOG_ITEM" : "view_logID_INTEGRACAO_LOG"));
    const int idColumn = q.fieldByName(subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
    std::unordered_map<std::string, int> rowOfId;
    for (int row = 0; row < q.recordCount(); ++row)
        rowOfId.emplace(q.rowValue(row, idColumn).toString(), row);
    q.disableControls();
    for (const Variant& id : ids) {
        const auto found = rowOfId.find(id.toString());
        if (found == rowOfId.end())
            continue;
        q.setRecNo(found->second + 1);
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
    const auto current = q.bookmark();
    q.disableControls();
    int count = 0;
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName("SELECIONADO").asInteger() == 1)
            ++count;
    q.gotoBookmark(current);
    q.enableControls();
    return count;
}

void TF_ConsoleIntegracaoDetalheLog::b_ExecutarClick() {
    if (QtdeSelecionados() == 0) {
        showWarning("É necessário selecionar ao menos um registro para execução.");
        return;
    }
    const bool subItems = showsSubItems();
    Query& q = markedQuery();
    const char* idField = subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG";
    // Every entry the viewer lists is of one resource.
    const std::string resource =
        Q_Log.isEmpty() ? std::string() : Q_Log.fieldByName("NOME_RECURSO").asString();
    const auto runnable = [&q] {
        return q.fieldByName("SELECIONADO").asInteger() == 1 && !q.fieldByName("CHAVE").asString().empty();
    };
    {
        // While it runs, the user may only cancel: the commands and filters wait.
        const std::initializer_list<QWidget*> commands{toolStrip_.ToolBar1, Panel1, Panel4};
        for (QWidget* w : commands)
            w->setEnabled(false);
        q.disableControls();
        const platform::ScopeExit reenable{[&] {
            q.enableControls();
            pnlProgresso->finish();
            for (QWidget* w : commands)
                w->setEnabled(true);
        }};
        int total = 0;
        for (q.first(); !q.eof(); q.next())
            total += runnable() ? 1 : 0;
        int done = 0;
        for (q.first(); !q.eof(); q.next()) {
            if (!runnable())
                continue;
            // "Cancelar" stops before the next entry; the one that ran has ended.
            pnlProgresso->report(QString::fromStdString(localText("Executando")).arg(done + 1).arg(total),
                                 done, total);
            if (pnlProgresso->cancelled())
                break;
            const std::int64_t id = q.fieldByName(idField).asLargeInt();
            const std::string procedure = q.fieldByName("STORED_PROCEDURE").asString();
            // The REST client reads back a log entry: for a sub-item that is the entry it belongs to.
            const std::int64_t idLog = subItems ? q.fieldByName("ID_INTEGRACAO_LOG").asLargeInt() : id;
            std::optional<catalogue::ResolutionInProgress> resolution;
            try {
                resolution.emplace(idLog);
            } catch (const std::exception&) {
                // Without it the entries this run writes are only not tied to the entry it was for.
            }
            try {
                catalogue::runResolution(resource, procedure, id);
            } catch (const std::exception&) {
                // A resolution that fails leaves that row pending; the others still run.
            }
            try {
                quilloryAPI->resolverIntegracao(static_cast<double>(idLog));
            } catch (const std::exception&) {
                // The entry stays as it was; the next search shows it.
            }
            ++done;
        }
    }
    showInformation("Execução das integrações concluida.");
    try {
        DataModule_Library->awaitReadConnection();  // the search shows what the runs wrote
    } catch (const platform::db::DatabaseError&) {
        // Without the primary the search shows what the standby has.
    }
    repeatSearch();
}

void TF_ConsoleIntegracaoDetalheLog::view_logCustomDrawCell(const GridColumn&, int row, CellStyle& style) {
    const auto value = [&](const char* field) {
        const platform::db::Field* f = Q_Log.findField(field);
        return f ? Q_Log.rowValue(row, f->index()) : Variant();
    };
    const Variant resolve = value("RESOLVE_INTEGRACAO");
    const Variant idResolve = value("ID_RESOLVE_INTEGRACAO");
    const std::string resolveText = resolve.isNull() ? "" : resolve.toString();
    if (resolveText == "1" && idResolve.isNull()) {
        style.background = kIntegrationError;
        style.text = Qt::black;
    } else if (resolveText == "0" && !idResolve.isNull()) {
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
        const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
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
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    showWaiting(true);
    json.loadReturnedJson(Q_Log.fieldByName("ID_INTEGRACAO_LOG").asInteger());
    pnlAguarde->hide();
    json.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_PreVisualizarClick() {
    if (!Q_Log.active() || Q_Log.isEmpty()) {
        showWarning("É necessário localizar e escolher um registro para pré-visualizar.");
        return;
    }
    auto& previewWindow = Application::instance().createForm<ResendPreviewWindow>();
    ReleaseOnExit release(previewWindow);
    {
        BusyCursor busy;
        previewWindow.preview(*quilloryAPI, Q_Log.fieldByName("ID_INTEGRACAO_LOG").asFloat());
    }
    previewWindow.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_ExportarCsvClick() {
    exportLog(*this);
}
