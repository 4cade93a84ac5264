/*
 * Shows the state of one resource's job and lets an administrator set a stopped one going again.
 * The owner calls showJob, which stores the job, the user's right and the state read from the
 * database; showState then draws the panel from those members alone. A change of language goes
 * through showState too and reads nothing. After a reactivation the state is read again, the panel
 * redrawn and the owner told through onReactivated.
 */
#include "console/JobControlPanel.h"

#include <QHBoxLayout>

#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/ui/Dialogs.h"

using platform::db::DateTime;

namespace {

// The broken colour of the resource list's legend.
const char* const kBrokenStyle = "background-color: rgb(255, 174, 174); padding: 2px 6px; font-weight: bold;";

// Converts to whole seconds, so a next run keeps its hour, minute and second when shown.
QDateTime toQDateTime(const DateTime& d) {
    const DateTime::Parts p = d.parts();
    return {QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)};
}

DateTime fromQDateTime(const QDateTime& d) {
    return DateTime::fromParts({d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                d.time().minute(), d.time().second()});
}

}  // namespace

JobControlPanel::JobControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlJobControl");
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(8, 2, 8, 2);
    lblEstadoJob = new QLabel(this);
    lblEstadoJob->setObjectName("lblEstadoJob");
    lblEstadoJob->setTextFormat(Qt::PlainText);  // the interval is the job's own text
    lblProximaExecucao = new QLabel("Próxima execução", this);
    lblProximaExecucao->setObjectName("lblProximaExecucao");
    edtProximaExecucao = new QDateTimeEdit(this);
    edtProximaExecucao->setObjectName("edtProximaExecucao");
    edtProximaExecucao->setDisplayFormat("dd/MM/yyyy hh:mm");
    edtProximaExecucao->setCalendarPopup(true);
    lblProximaExecucao->setBuddy(edtProximaExecucao);
    B_Reativar = new platform::ui::SpeedButton(
        this, "B_Reativar", "&Reativar", "Marca o job parado como não parado, para rodar na data escolhida");
    B_Reativar->onClick = [this] { B_ReativarClick(); };
    strip->addWidget(lblEstadoJob, 1);
    strip->addWidget(lblProximaExecucao);
    strip->addWidget(edtProximaExecucao);
    strip->addWidget(B_Reativar);
    // Must follow the creation of the controls: the texts are set by object name, and the language
    // callback runs showState, which uses them all.
    translateCaptions();
}

void JobControlPanel::translateCaptions() {
    siLang_JobControl.setCaption("B_Reativar", {"&Reativar", "&Reactivar", "&Reactivate"});
    siLang_JobControl.setHint("B_Reativar",
                              {"Marca o job parado como não parado, para rodar na data escolhida",
                               "Marca el job detenido como no detenido, para ejecutarse en la fecha "
                               "elegida",
                               "Marks the stopped job as not stopped, to run at the chosen date"});
    siLang_JobControl.setCaption("lblProximaExecucao",
                                 {"Próxima e&xecução", "Próxima e&jecución", "Ne&xt run"});
    // In "Parado" and "Ativo" the places stand for the job's number, its failures, its next run
    // and its interval. Each language needs all four, because showState passes them together.
    const std::pair<const char*, platform::ui::TranslationComponent::Texts> texts[] = {
        {"Parado",
         {"Job %1 parado: %2 falhas seguidas; próxima execução %3; intervalo %4",
          "Job %1 detenido: %2 fallos seguidos; próxima ejecución %3; intervalo %4",
          "Job %1 stopped: %2 failures in a row; next run %3; interval %4"}},
        {"Ativo",
         {"Job %1 ativo: %2 falhas seguidas; próxima execução %3; intervalo %4",
          "Job %1 activo: %2 fallos seguidos; próxima ejecución %3; intervalo %4",
          "Job %1 running on schedule: %2 failures in a row; next run %3; interval %4"}},
        {"SemJob",
         {"O recurso não tem job na fila", "El recurso no tiene job en la cola",
          "The resource has no job in the queue"}},
    };
    for (const auto& [id, translations] : texts)
        siLang_JobControl.setString(id, translations);
    // The state line is put together from values, so a new language needs it built again and not
    // merely replaced.
    siLang_JobControl.onTranslate([this](int) { showState(); });
    if (DataModule_Library)
        siLang_JobControl.bind(DataModule_Library->siLangDispatcher_Main);
}

QString JobControlPanel::localText(const char* id) const {
    return QString::fromStdString(siLang_JobControl.string(id));
}

// A job of zero or less stands for none: the database is not asked and state_ becomes a default
// JobState. The previous job's state is replaced in either case.
void JobControlPanel::showJob(int job, bool administers) {
    job_ = job;
    administers_ = administers;
    state_ = job > 0 ? catalogue::readJobState(job, kReadDatabaseAlias) : catalogue::JobState{};
    // A reactivated job runs next from the server's present, unless the administrator picks another time.
    edtProximaExecucao->setDateTime(toQDateTime(DataHoraServidor()));
    showState();
}

// Draws from state_, job_ and administers_ without reading, so those must be set before it is
// called.
void JobControlPanel::showState() {
    // A job that does not exist is never treated as broken, whatever the other members of its
    // state hold.
    const bool broken = state_.exists && state_.broken;
    if (!state_.exists) {
        lblEstadoJob->setText(localText("SemJob"));
    } else {
        // A job may have no next run; a dash then takes the place of the date, as null has none to
        // convert.
        const QString next = state_.nextRun.isNull()
                                 ? QString("-")
                                 : toQDateTime(state_.nextRun.toDateTime()).toString("dd/MM/yyyy hh:mm:ss");
        // The four texts go in with a single arg call, which replaces them in one pass. Chained
        // calls would search the result again, and a "%" with a digit in the job's interval could
        // be taken for a place to fill. Job 42 with 16 failures reads "Job 42 parado: 16 falhas
        // seguidas; ...".
        lblEstadoJob->setText(localText(broken ? "Parado" : "Ativo")
                                  .arg(QString::number(job_), QString::number(state_.failures), next,
                                       QString::fromStdString(state_.interval)));
    }
    // The empty style matters: it removes the colour left by a broken job shown before.
    lblEstadoJob->setStyleSheet(broken ? kBrokenStyle : "");
    // The controls for a new run appear only for a broken job. Someone who does not administer
    // still sees them, but disabled by the lines below.
    for (QWidget* w : std::initializer_list<QWidget*>{lblProximaExecucao, edtProximaExecucao, B_Reativar})
        w->setVisible(broken);
    B_Reativar->setEnabled(broken && administers_);
    edtProximaExecucao->setEnabled(broken && administers_);
}

void JobControlPanel::B_ReativarClick() {
    // Taken once, before the question, so the time the user confirms is the very one passed on to
    // reactivateJob.
    const DateTime next = fromQDateTime(edtProximaExecucao->dateTime());
    // Any answer but Yes leaves the job and the panel as they are.
    if (platform::ui::confirm("Reativar o job " + std::to_string(job_) + ", com a próxima execução em " +
                              next.text() + "?") != platform::ui::ModalResult::Yes)
        return;
    catalogue::reactivateJob(job_, next);
    // The state as the module's own connection wrote it: the read connection may lag behind.
    state_ = catalogue::readJobState(job_);
    // Redrawn from the state just read: if the job is no longer broken, the controls for
    // reactivating it disappear.
    showState();
    // The callback is optional, as calling an empty one would throw. It comes last, so the owner
    // finds the panel already up to date.
    if (onReactivated)
        onReactivated();
}
