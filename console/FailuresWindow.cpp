/*
 * Lets the user choose a period, lists its failures as a tree of resources and entries, and opens
 * the log viewer on one of them. Q_Datas supplies the dates of the presets, a chosen preset fills
 * the two date edits, and the search reads its bounds back from those edits. The result stays in
 * groups_, from which fillList can redraw the tree at any time without the database. The tree's
 * rows carry only an index into groups_ or an entry id, so groups_ must not change without a new
 * fillList.
 */
#include "console/FailuresWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

using platform::db::DateTime;

namespace {

const QColor kPendingFailure(255, 174, 174);

// The log viewer's presets, from the server's clock; each period covers its final day whole.
const char* const kPresetDatesLines[] = {
    "SELECT TRUNC(SYSDATE) HOJE,",
    "       TRUNC(SYSDATE - 1) ONTEM,",
    "       TRUNC(NEXT_DAY(SYSDATE-1, 7)) - 6 ESTA_SEMANA_INICIAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-1, 7)) ESTA_SEMANA_FINAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-8, 7)) - 6 SEMANA_PASSADA_INICIAL,",
    "       TRUNC(NEXT_DAY(SYSDATE-8, 7)) SEMANA_PASSADA_FINAL,",
    "       TRUNC(SYSDATE, 'MM') ESTE_MES_INICIAL,",
    "       TRUNC(LAST_DAY(SYSDATE)) ESTE_MES_FINAL,",
    "       TRUNC(ADD_MONTHS(SYSDATE,-1), 'MM') MES_PASSADO_INICIAL,",
    "       TRUNC(LAST_DAY(ADD_MONTHS(SYSDATE, - 1))) MES_PASSADO_FINAL,",
    "       SYSDATE - INTERVAL '1' HOUR HOJE_DATETIME_INICIAL,",
    "       SYSDATE + INTERVAL '1' HOUR HOJE_DATETIME_FINAL",
    "FROM DUAL",
};

// The first two members name columns of the presets query. With endsToday a period whose last day
// is still to come is cut at today.
struct Preset {
    const char* firstDay;
    const char* lastDay;
    bool endsToday;
};
// The position of the last preset, which is also that of "Personalizado" in the combo box.
enum { Custom = 6 };
constexpr Preset kPresets[] = {
    {"HOJE", "HOJE", false},
    {"ONTEM", "ONTEM", false},
    {"ESTA_SEMANA_INICIAL", "ESTA_SEMANA_FINAL", true},
    {"SEMANA_PASSADA_INICIAL", "SEMANA_PASSADA_FINAL", false},
    {"ESTE_MES_INICIAL", "ESTE_MES_FINAL", true},
    {"MES_PASSADO_INICIAL", "MES_PASSADO_FINAL", false},
    {"HOJE_DATETIME_INICIAL", "HOJE_DATETIME_FINAL", false},
};
// Catches a preset added or removed without moving Custom. The captions of the combo box must
// follow the same order, and that is not checked here.
static_assert(std::size(kPresets) == Custom + 1);

// One second short of the next day.
constexpr double kEndOfDay = 1.0 - 1.0 / 86400.0;

// Carries whole seconds only, as fromQDateTime does on the way back, which is enough for a period
// that ends at 23:59:59.
QDateTime toQDateTime(const DateTime& d) {
    const DateTime::Parts p = d.parts();
    return {QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)};
}

DateTime fromQDateTime(const QDateTime& d) {
    return DateTime::fromParts({d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                d.time().minute(), d.time().second()});
}

QString dateTimeText(const DateTime& d) {
    return toQDateTime(d).toString("dd/MM/yyyy hh:mm:ss");
}

// Both are kept in column 0: a resource's row holds GroupIndex, an entry's row holds EntryId, and
// the parent of a row tells which kind it is.
enum Role { GroupIndex = Qt::UserRole, EntryId };

}  // namespace

FailuresWindow::FailuresWindow() {
    setObjectName("F_Falhas");
    setWindowTitle("Console de Integração - Falhas");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 640);
    // Only the text is put together here; FormShow opens the query, so no preset can be applied
    // before the window is shown.
    for (const char* line : kPresetDatesLines)
        Q_Datas.sql().add(line);

    B_Localiza = new platform::ui::SpeedButton(toolStrip_.ToolBar1, "B_Localiza", "&Localiza",
                                               "Localiza as falhas do período");
    toolStrip_.addSeparator("ToolButton1", 8);
    toolStrip_.add(B_Localiza);
    B_Localiza->onClick = [this] { B_LocalizaClick(); };

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* filters = new QWidget(clientArea());
    filters->setObjectName("pnlFiltros");
    auto* strip = new QHBoxLayout(filters);
    strip->setContentsMargins(8, 4, 8, 4);
    combo_periodos = new QComboBox(filters);
    combo_periodos->setObjectName("combo_periodos");
    for (const char* caption :
         {"Hoje", "Ontem", "Esta Semana", "Semana Anterior", "Mês Atual", "Mês Anterior", "Personalizado"})
        combo_periodos->addItem(QString::fromUtf8(caption));
    auto* periodLabel = new QLabel("&Período", filters);
    periodLabel->setObjectName("lblPeriodo");
    periodLabel->setBuddy(combo_periodos);
    edtDataInicial = new QDateTimeEdit(filters);
    edtDataInicial->setObjectName("edtDataInicial");
    edtDataFinal = new QDateTimeEdit(filters);
    edtDataFinal->setObjectName("edtDataFinal");
    for (QDateTimeEdit* edit : {edtDataInicial, edtDataFinal}) {
        edit->setDisplayFormat("dd/MM/yyyy hh:mm:ss");
        edit->setCalendarPopup(true);
    }
    auto* toLabel = new QLabel("a", filters);
    toLabel->setObjectName("lblDataA");
    strip->addWidget(periodLabel);
    strip->addWidget(combo_periodos);
    strip->addSpacing(12);
    strip->addWidget(edtDataInicial);
    strip->addWidget(toLabel);
    strip->addWidget(edtDataFinal);
    strip->addStretch();
    // The activated signal comes only from the user's own choice, not from setCurrentIndex, so
    // code that sets the position must call combo_periodosCloseUp itself.
    connect(combo_periodos, &QComboBox::activated, this,
            [this] { platform::ui::Application::instance().dispatch([this] { combo_periodosCloseUp(); }); });

    lblResumo = new QLabel(clientArea());
    lblResumo->setObjectName("lblResumo");
    lblResumo->setTextFormat(Qt::PlainText);
    lblResumo->setContentsMargins(8, 2, 8, 4);
    lblResumo->setStyleSheet("font-weight: bold;");
    failureList = new QTreeWidget(clientArea());
    failureList->setObjectName("failureList");
    failureList->setUniformRowHeights(true);
    failureList->setFont(QFont("Verdana", 8));
    failureList->setAlternatingRowColors(true);
    // A row without a parent is a resource, and a double-click on it opens no viewer. The line
    // that counts the unlisted failures has a parent but no entry id; being disabled, it sends no
    // double-click.
    connect(failureList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent())
            return;
        // Both values are copied out of the item first, so the dispatched call holds no pointer to
        // a row that a redraw may delete.
        const auto group = item->parent()->data(0, GroupIndex).toULongLong();
        const auto entry = item->data(0, EntryId).toLongLong();
        platform::ui::Application::instance().dispatch(
            [this, group, entry] { openEntry(groups_.at(group), entry); });
    });
    layout->addWidget(filters);
    layout->addWidget(lblResumo);
    layout->addWidget(failureList, 1);
    // Comes last because the texts are set by object name and the language callback redraws
    // failureList and lblResumo, which must exist by then.
    translateCaptions();
}

// Every set of texts is in the order Portuguese, Spanish, English. Captions and hints go to
// controls by object name, while the strings set further down are fetched by localText when the
// list is drawn.
void FailuresWindow::translateCaptions() {
    siLang_Failures.setCaption("F_Falhas",
                               {"Console de Integração - Falhas", "Consola de Integración - Fallos",
                                "Integration Console - Failures"});
    siLang_Failures.setCaption("B_Localiza", {"&Localiza", "&Buscar", "&Find"});
    siLang_Failures.setHint("B_Localiza", {"Localiza as falhas do período", "Busca los fallos del período",
                                           "Finds the failures of the period"});
    siLang_Failures.setCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
    siLang_Failures.setCaption("Sair1", {"&Sair", "&Salir", "E&xit"});
    siLang_Failures.setHint("B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"});
    siLang_Failures.setCaption("lblPeriodo", {"&Período", "&Período", "&Period"});
    siLang_Failures.setCaption("lblDataA", {"a", "a", "to"});
    siLang_Failures.setItems(
        "combo_periodos",
        {std::vector<std::string>{"Hoje", "Ontem", "Esta Semana", "Semana Anterior", "Mês Atual",
                                  "Mês Anterior", "Personalizado"},
         {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Mes actual", "Mes anterior", "Personalizado"},
         {"Today", "Yesterday", "This week", "Last week", "This month", "Last month", "Custom"}});
    // The headers serve both levels of the tree: the words before the slash describe a resource's
    // row, those after it an entry's. The numbered places in "Resumo" and "Mais" must be present
    // in each language, since fillList puts the counts there.
    const std::pair<const char*, platform::ui::TranslationComponent::Texts> texts[] = {
        {"API", {"API", "API", "API"}},
        {"Recurso", {"Recurso / Id", "Recurso / Id", "Resource / Id"}},
        {"Falhas", {"Falhas / Identificador", "Fallos / Identificador", "Failures / Identifier"}},
        {"Pendentes", {"Pendentes / Chave", "Pendientes / Clave", "Pending / Key"}},
        {"Ultima", {"Última falha / Data", "Último fallo / Fecha", "Newest failure / Date"}},
        {"Erro", {"Último erro / Mensagem", "Último error / Mensaje", "Newest error / Message"}},
        {"Resumo",
         {"%1 falhas, %2 pendentes, em %3 recursos", "%1 fallos, %2 pendientes, en %3 recursos",
          "%1 failures, %2 pending, in %3 resources"}},
        {"Nenhuma", {"Nenhuma falha no período", "Ningún fallo en el período", "No failures in the period"}},
        {"Mais",
         {"... e mais %1 (no log do recurso)", "... y %1 más (en el log del recurso)",
          "... and %1 more (in the resource's log)"}},
        {"Pendente", {"pendente", "pendiente", "pending"}},
    };
    for (const auto& [id, translations] : texts)
        siLang_Failures.setString(id, translations);
    // A change of language redraws the rows from groups_, because their texts are built when they
    // are drawn and not bound to a control.
    siLang_Failures.onTranslate([this](int) { fillList(); });
    if (DataModule_Library)
        siLang_Failures.bind(DataModule_Library->siLangDispatcher_Main);
}

QString FailuresWindow::localText(const char* id) const {
    return QString::fromStdString(siLang_Failures.string(id));
}

// Closing and reopening Q_Datas takes the dates from the server's clock again, so a window shown
// on a later day does not offer yesterday as "Hoje". The query must be open before
// combo_periodosCloseUp reads from it.
void FailuresWindow::FormShow() {
    TF_Single_Form5::FormShow();
    Q_Datas.close();
    Q_Datas.open();
    combo_periodos->setCurrentIndex(0);
    combo_periodosCloseUp();
    fillList();
}

void FailuresWindow::combo_periodosCloseUp() {
    const int position = combo_periodos->currentIndex();
    // An empty combo box has position -1, which must not index the presets.
    if (position < 0)
        return;
    const Preset& preset = kPresets[position];
    const auto value = [this](const char* field) { return Q_Datas.fieldByName(field).asDateTime(); };
    const DateTime today = value("HOJE");
    const DateTime last = value(preset.lastDay);
    edtDataInicial->setDateTime(toQDateTime(value(preset.firstDay)));
    // The presets' last days are midnights, so kEndOfDay is added to take in the whole day. On the
    // 12th, "Mês Atual" ends on the 12th at 23:59:59 and not at the end of the month. Custom keeps
    // its value as it is, one hour from now, since it already has a time of day.
    edtDataFinal->setDateTime(toQDateTime(
        position == Custom ? last : (preset.endsToday && today < last ? today : last) + kEndOfDay));
    // The dates of a preset are only displayed; they can be edited under Custom alone.
    for (QDateTimeEdit* edit : {edtDataInicial, edtDataFinal})
        edit->setEnabled(position == Custom);
}

DateTime FailuresWindow::periodStart() const {
    return fromQDateTime(edtDataInicial->dateTime());
}

DateTime FailuresWindow::periodEnd() const {
    return fromQDateTime(edtDataFinal->dateTime());
}

void FailuresWindow::B_LocalizaClick() {
    // Equal bounds are accepted. A start after the end stops here, before groups_ is touched, so
    // the list keeps showing the earlier result.
    if (periodStart() > periodEnd()) {
        platform::ui::showInformation("A Data Final deve ser maior ou igual a Data Inicial.");
        edtDataFinal->setFocus(Qt::OtherFocusReason);
        return;
    }
    platform::ui::BusyCursor busy;
    // The assignment happens only once the whole result has been read, so an exception on the way
    // leaves both groups_ and the tree as they were.
    groups_ = readFailures(periodStart(), periodEnd(), kReadDatabaseAlias);
    fillList();
}

// Deletes every row and builds the tree anew from groups_, adding up the totals for the summary
// line on the way. It works on an empty groups_ too, leaving only the headers and the "Nenhuma"
// text.
void FailuresWindow::fillList() {
    failureList->clear();
    failureList->setHeaderLabels({localText("API"), localText("Recurso"), localText("Falhas"),
                                  localText("Pendentes"), localText("Ultima"), localText("Erro")});
    long long failures = 0, pending = 0;
    for (std::size_t index = 0; index < groups_.size(); ++index) {
        const FailureGroup& g = groups_[index];
        failures += g.failures;
        pending += g.pending;
        auto* group = new QTreeWidgetItem(failureList);
        // The index is valid for as long as groups_ is the vector drawn here; openEntry is later
        // given the group found at it.
        group->setData(0, GroupIndex, static_cast<qulonglong>(index));
        group->setText(0, QString::fromStdString(g.api));
        group->setText(1, QString::fromStdString(g.resource));
        group->setText(2, QString::number(g.failures));
        group->setText(3, QString::number(g.pending));
        group->setText(4, dateTimeText(g.newest));
        // The cell takes the first line only, as the rows are all of one height; the tooltip keeps
        // the full text.
        group->setText(5, QString::fromStdString(g.newestError).section('\n', 0, 0));
        group->setToolTip(5, QString::fromStdString(g.newestError));
        for (int column = 2; column <= 3; ++column)
            group->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = failureList->font();
        bold.setBold(true);
        for (int column = 0; column < 6; ++column)
            group->setFont(column, bold);
        for (const FailureEntry& e : g.entries) {
            auto* entry = new QTreeWidgetItem(group);
            entry->setData(0, EntryId, static_cast<qlonglong>(e.id));
            entry->setText(1, QString::number(e.id));
            entry->setText(2, QString::fromStdString(e.identifier));
            entry->setText(3, QString::fromStdString(e.key));
            entry->setText(4, dateTimeText(e.created));
            // The situation goes in the first column, under the API's header, with the word for
            // pending added in the current language, as in "ERRO (pendente)".
            const QString situation = QString::fromStdString(e.situation) +
                                      (e.pending ? " (" + localText("Pendente") + ")" : QString());
            entry->setText(0, situation);
            entry->setText(5, QString::fromStdString(e.message).section('\n', 0, 0));
            entry->setToolTip(5, QString::fromStdString(e.message));
            if (e.pending)
                for (int column = 0; column < 6; ++column)
                    entry->setBackground(column, kPendingFailure);
        }
        // The count covers the period while the entries stop at their limit: 250 failures with 100
        // entries listed add a line for the other 150. The size is cast to a signed type so that
        // both sides of the comparison and the subtraction are signed.
        if (g.failures > static_cast<long long>(g.entries.size())) {
            auto* more = new QTreeWidgetItem(group);
            more->setText(2, localText("Mais").arg(g.failures - static_cast<long long>(g.entries.size())));
            more->setDisabled(true);
        }
    }
    // Each arg call fills the lowest numbered place left, so the order must be failures, pending,
    // resources: 12, 3 and 2 give "12 falhas, 3 pendentes, em 2 recursos".
    lblResumo->setText(groups_.empty() ? localText("Nenhuma")
                                       : localText("Resumo").arg(failures).arg(pending).arg(
                                             static_cast<qulonglong>(groups_.size())));
    // Widths for five of the six columns; the last one, with the message, takes what is left, as a
    // tree's header stretches its last section by default.
    const int widths[] = {170, 170, 220, 130, 150};
    for (int column = 0; column < 5; ++column)
        failureList->header()->resizeSection(column, widths[column]);
}

// Moves the console's own list to the group's resource before the viewer is created. If the
// console is not there or does not list that resource, the user is warned and no viewer opens.
void FailuresWindow::openEntry(const FailureGroup& group, std::int64_t entryId) {
    if (!F_ConsoleIntegracao ||
        !F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {group.resourceId})) {
        platform::ui::showWarning("O recurso " + group.resource + " não está na lista do console.");
        return;
    }
    auto& log = platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    platform::ui::ReleaseOnExit release(log);
    const DateTime from = periodStart(), to = periodEnd();
    // Once the viewer has shown itself: the period, every situation, and the entry current.
    QTimer::singleShot(0, &log, [&log, from, to, entryId] {
        // The steps depend on their order. The preset is applied before the dates are written, so
        // that it cannot replace them; the search runs after the dates and the situation are set;
        // and the entry can be located only among the rows that search has listed.
        platform::ui::Application::instance().dispatch([&] {
            log.combo_periodos->setCurrentIndex(6);
            log.combo_periodosCloseUp();
            const auto text = [](const DateTime& d) {
                return QString::fromStdString(d.shortDate()) + toQDateTime(d).toString(" hh:mm");
            };
            log.edtDataInicial->setText(text(from));
            log.edtDataFinal->setText(text(to));
            log.RbSituacaoTodos->setChecked(true);
            log.B_Localiza->runClickHandler();
            log.Q_Log.locate("ID_INTEGRACAO_LOG", {static_cast<double>(entryId)});
        });
    });
    // Blocks until the viewer closes, which is why the search is left to a timer started
    // beforehand: it fires once events are being handled, whereas code placed after this call
    // would run too late.
    log.showModal();
}
