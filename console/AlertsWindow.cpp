/*
 * Lists the alert rules and their deliveries, and edits one rule at a time in a form. refresh
 * reloads the API choices and both lists, then selects the rule that was being edited; showRule
 * copies the selected row into the form. ruleId_ links these steps: 0 means the form describes a
 * new rule, another value names the rule that saving updates and deleting removes. Q_Regras stays
 * open between refreshes because showRule looks its row up there, while the other list queries are
 * closed once read.
 */
#include "console/AlertsWindow.h"

#include <QHeaderView>
#include <QShortcut>

#include <stdexcept>

#include "console/AlertsWindowForm.h"
#include "console/AlertsWindowStatements.h"
#include "platform/ui/Dialogs.h"

using platform::db::Query;
using platform::db::Variant;
using namespace alerts_window;

namespace {

// The parameter is generic so that line arrays of different lengths fit. Lines are appended, so
// calling it twice on one query would double the statement.
void setLines(Query& q, const auto& lines) {
    for (const char* line : lines)
        q.sql().add(line);
}

QString text(const Query& q, const char* field) {
    return QString::fromStdString(q.fieldByName(field).asString());
}

// A null date gives an empty cell. Otherwise parts are padded with zeros: 5 March 2024, 7:08:09
// shows as "05/03/2024 07:08:09".
QString dateText(const Query& q, const char* field) {
    const platform::db::Field& f = q.fieldByName(field);
    if (f.isNull())
        return {};
    const platform::db::DateTime::Parts p = f.asDateTime().parts();
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                             p.second);
}

// A list's captions, in the window's language.
QStringList headerLabels(const platform::ui::TranslationComponent& texts,
                         std::span<const ListColumn> columns) {
    QStringList labels;
    for (const ListColumn& column : columns)
        labels << QString::fromStdString(texts.string(column.caption));
    return labels;
}

// The widths of all but the last column, which keeps what it is given.
void setWidths(QTreeWidget* list, std::span<const ListColumn> columns) {
    // A column whose width is not above 0 keeps the size the header gave it.
    for (int column = 0; column < static_cast<int>(columns.size()); ++column)
        if (columns[column].width > 0)
            list->header()->resizeSection(column, columns[column].width);
}

}  // namespace

AlertsWindow::AlertsWindow() {
    setObjectName("F_Alertas");
    setWindowTitle("Console de Integração - Alertas");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 700);
    // The statement texts are set once here; the fill methods only close and reopen these queries,
    // and would otherwise have to clear the text first.
    setLines(Q_Regras, kRuleLines);
    setLines(Q_Entregas, kDeliveryLines);
    setLines(Q_Apis, kApiLines);
    setLines(Q_Recursos, kResourceLines);
    createLayout();
    translateCaptions();
    // The window is the shortcut's parent and deletes it.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    QObject::connect(f5, &QShortcut::activated, this, [this] { refresh(); });
}

// The id must exist in the window's texts; the fill methods also pass codes read from the database
// as ids.
QString AlertsWindow::localText(const char* id) const {
    return QString::fromStdString(siLang_Alertas.string(id));
}

void AlertsWindow::refresh() {
    // Remembered before the lists are cleared, so that the same rule can be found again among the
    // new items.
    const double chosen = ruleId_;
    Q_Apis.close();
    Q_Apis.open();
    // Holds until refresh returns, so it also covers a change of API made by showRule when it runs
    // from here. showRule does not need the signal, as it calls fillResources itself.
    const QSignalBlocker blockApis(cbApi);
    cbApi->clear();
    for (Q_Apis.first(); !Q_Apis.eof(); Q_Apis.next())
        cbApi->addItem(text(Q_Apis, "NOME"), Q_Apis.fieldByName("ID_INTEGRACAO_API").asFloat());
    Q_Apis.close();
    fillRules();
    fillDeliveries();
    // Exact comparison of doubles works because both sides come from asFloat on the same id
    // column.
    for (int i = 0; i < ruleList->topLevelItemCount(); ++i)
        if (ruleList->topLevelItem(i)->data(0, Qt::UserRole).toDouble() == chosen)
            ruleList->setCurrentItem(ruleList->topLevelItem(i));
    // Reached with a new rule in the form, on an empty list, or when the chosen rule is gone. The
    // form is then reset, so a later save inserts instead of updating a rule that is no longer
    // listed.
    if (!ruleList->currentItem()) {
        ruleId_ = 0;
        showRule();
    }
}

void AlertsWindow::fillRules() {
    // Clearing and refilling can change the current item; holding the signals back keeps handlers
    // from acting on a half-filled list.
    const QSignalBlocker block(ruleList);
    ruleList->clear();
    ruleList->setHeaderLabels(headerLabels(siLang_Alertas, kRuleColumns));
    // Reopened to fetch current rows, and left open after the loop for showRule's locate.
    Q_Regras.close();
    Q_Regras.open();
    for (Q_Regras.first(); !Q_Regras.eof(); Q_Regras.next()) {
        auto* item = new QTreeWidgetItem(ruleList);
        const std::string kind = Q_Regras.fieldByName("TIPO").asString();
        item->setData(0, Qt::UserRole, Q_Regras.fieldByName("ID_INTEGRACAO_ALERTA").asFloat());
        item->setText(0, text(Q_Regras, "NOME_API"));
        // A rule without a resource applies to the whole API, so the cell says that instead of
        // staying empty.
        item->setText(1, Q_Regras.fieldByName("ID_INTEGRACAO_RECURSO").isNull()
                             ? localText("TodaApi")
                             : text(Q_Regras, "NOME_RECURSO"));
        item->setText(2, text(Q_Regras, "NOME"));
        // The kind doubles as the id of its caption, except PENDENTE, whose rule caption has an id
        // of its own. A new kind needs a text under its code.
        item->setText(3, localText(kind == "PENDENTE" ? "PENDENTE_REGRA" : kind.c_str()));
        item->setText(4, text(Q_Regras, "QUANTIDADE"));
        item->setText(5, text(Q_Regras, "MINUTOS"));
        item->setText(6, text(Q_Regras, "SILENCIO_MINUTOS"));
        item->setText(7, text(Q_Regras, "EMAILS"));
        item->setText(8, text(Q_Regras, "WEBHOOK_URL"));
        item->setText(
            9, Q_Regras.fieldByName("SEGREDO_DEFINIDO").asBoolean() ? localText("Definido") : QString());
        item->setText(10, localText(Q_Regras.fieldByName("ATIVO").asFloat() == 1 ? "Sim" : "Nao"));
    }
    setWidths(ruleList, kRuleColumns);
}

void AlertsWindow::fillDeliveries() {
    deliveryList->clear();
    deliveryList->setHeaderLabels(headerLabels(siLang_Alertas, kDeliveryColumns));
    Q_Entregas.close();
    Q_Entregas.open();
    for (Q_Entregas.first(); !Q_Entregas.eof(); Q_Entregas.next()) {
        auto* item = new QTreeWidgetItem(deliveryList);
        const std::string state = Q_Entregas.fieldByName("SITUACAO").asString();
        item->setText(0, dateText(Q_Entregas, "DISPARADO_EM"));
        item->setText(1, text(Q_Entregas, "NOME"));
        item->setText(2, text(Q_Entregas, "QUANTIDADE"));
        item->setText(3, text(Q_Entregas, "CANAL"));
        // Drops everything from the first "?", so the parameters of a webhook address are not
        // shown: "host/hook?k=1" appears as "host/hook".
        item->setText(4, text(Q_Entregas, "DESTINO").section('?', 0, 0));
        item->setText(5, localText(state.c_str()));
        item->setText(6, text(Q_Entregas, "TENTATIVAS"));
        item->setText(7, dateText(Q_Entregas, "ENTREGUE_EM"));
        item->setText(8, text(Q_Entregas, "MOTIVO"));
        // Repeats the reason as a tooltip, since a long one may not fit its column.
        item->setToolTip(8, text(Q_Entregas, "MOTIVO"));
        item->setText(9, text(Q_Entregas, "ASSUNTO"));
        // Delivered rows keep the normal background; FALHOU gets the failure colour and any other
        // state the pending one.
        if (state != "ENTREGUE")
            for (int column = 0; column < deliveryList->columnCount(); ++column)
                item->setBackground(column, state == "FALHOU" ? kDeliveryFailed : kDeliveryPending);
    }
    Q_Entregas.close();
    setWidths(deliveryList, kDeliveryColumns);
}

void AlertsWindow::fillResources() {
    const QSignalBlocker block(cbRecurso);
    cbRecurso->clear();
    // Index 0 is the entry for the whole API and must stay first: writeRule takes any index above
    // 0 as a resource, and showRule selects 0 for a rule without one.
    cbRecurso->addItem(localText("TodaApi"), QVariant());
    // With no API chosen the list keeps just that first entry.
    if (cbApi->currentIndex() < 0)
        return;
    Q_Recursos.close();
    // Bound between close and open, so the query runs again for the API now selected.
    Q_Recursos.paramByName("ID_INTEGRACAO_API").setFloat(cbApi->currentData().toDouble());
    Q_Recursos.open();
    for (Q_Recursos.first(); !Q_Recursos.eof(); Q_Recursos.next())
        cbRecurso->addItem(text(Q_Recursos, "NOME_RECURSO"),
                           Q_Recursos.fieldByName("ID_INTEGRACAO_RECURSO").asFloat());
    Q_Recursos.close();
}

void AlertsWindow::showRule() {
    const QTreeWidgetItem* item = ruleList->currentItem();
    // Cleared on every path, so a secret typed for one rule is never saved to another.
    edSegredo->clear();
    // locate also moves Q_Regras to the rule's row, and the field reads further down depend on
    // that position.
    if (!item ||
        !Q_Regras.locate("ID_INTEGRACAO_ALERTA", {Variant(item->data(0, Qt::UserRole).toDouble())})) {
        // Nothing selected, or the row was not found: the form starts a new active rule with 3
        // failures, 10 minutes and 60 minutes of silence. The API and kind boxes keep their
        // choice, so several rules can be entered in a row for one API.
        ruleId_ = 0;
        edNome->clear();
        edEmails->clear();
        edWebhook->clear();
        edSegredo->setPlaceholderText({});
        edQuantidade->setValue(3);
        edMinutos->setValue(10);
        edSilencio->setValue(60);
        ckAtivo->setChecked(true);
        fillResources();
        return;
    }
    ruleId_ = Q_Regras.fieldByName("ID_INTEGRACAO_ALERTA").asFloat();
    // The API has to be set before fillResources, which reads it, and the resource can be selected
    // only after that has filled its box.
    cbApi->setCurrentIndex(cbApi->findData(Q_Regras.fieldByName("ID_INTEGRACAO_API").asFloat()));
    fillResources();
    const platform::db::Field& resource = Q_Regras.fieldByName("ID_INTEGRACAO_RECURSO");
    cbRecurso->setCurrentIndex(resource.isNull() ? 0 : std::max(0, cbRecurso->findData(resource.asFloat())));
    edNome->setText(text(Q_Regras, "NOME"));
    cbTipo->setCurrentIndex(cbTipo->findData(text(Q_Regras, "TIPO")));
    // Null marks a value the rule's kind does not use (see writeRule). The spin box still needs a
    // number, so 1 stands in here and 60 for the minutes.
    edQuantidade->setValue(
        Q_Regras.fieldByName("QUANTIDADE").isNull() ? 1 : Q_Regras.fieldByName("QUANTIDADE").asInteger());
    edMinutos->setValue(
        Q_Regras.fieldByName("MINUTOS").isNull() ? 60 : Q_Regras.fieldByName("MINUTOS").asInteger());
    edSilencio->setValue(Q_Regras.fieldByName("SILENCIO_MINUTOS").asInteger());
    edEmails->setText(text(Q_Regras, "EMAILS"));
    edWebhook->setText(text(Q_Regras, "WEBHOOK_URL"));
    // The stored secret itself is not loaded; the placeholder only tells that one is set and will
    // be kept if the field stays empty.
    edSegredo->setPlaceholderText(
        Q_Regras.fieldByName("SEGREDO_DEFINIDO").asBoolean() ? localText("SegredoMantido") : QString());
    ckAtivo->setChecked(Q_Regras.fieldByName("ATIVO").asFloat() == 1);
}

void AlertsWindow::B_NovoClick() {
    // With no current item showRule takes its new-rule branch. It is called directly below because
    // deselecting when nothing was selected emits no signal.
    ruleList->setCurrentItem(nullptr);
    ruleId_ = 0;
    showRule();
    edNome->setFocus(Qt::OtherFocusReason);
}

// Binds the parameters that the insert and the update share, so q must already hold one of those
// texts. The id and the secret are left to the caller.
void AlertsWindow::writeRule(Query& q) const {
    const std::string kind = cbTipo->currentData().toString().toStdString();
    q.paramByName("ID_INTEGRACAO_API").setFloat(cbApi->currentData().toDouble());
    if (cbRecurso->currentIndex() > 0)
        q.paramByName("ID_INTEGRACAO_RECURSO").setFloat(cbRecurso->currentData().toDouble());
    else
        q.paramByName("ID_INTEGRACAO_RECURSO").setNull(platform::db::ParamType::Float);
    q.paramByName("NOME").setString(edNome->text().toStdString());
    q.paramByName("TIPO").setString(kind);
    // FALHAS stores both a quantity and minutes, QUEBRA neither, and other kinds only minutes.
    // Unused values go in as null even when the spin boxes show a number.
    if (kind == "FALHAS")
        q.paramByName("QUANTIDADE").setFloat(edQuantidade->value());
    else
        q.paramByName("QUANTIDADE").setNull(platform::db::ParamType::Float);
    if (kind == "QUEBRA")
        q.paramByName("MINUTOS").setNull(platform::db::ParamType::Float);
    else
        q.paramByName("MINUTOS").setFloat(edMinutos->value());
    q.paramByName("SILENCIO_MINUTOS").setFloat(edSilencio->value());
    q.paramByName("EMAILS").setString(edEmails->text().trimmed().toStdString());
    q.paramByName("WEBHOOK_URL").setString(edWebhook->text().trimmed().toStdString());
    q.paramByName("ATIVO").setFloat(ckAtivo->isChecked() ? 1 : 0);
}

void AlertsWindow::B_SalvarClick() {
    if (cbApi->currentIndex() < 0) {
        platform::ui::showWarning(siLang_Alertas.string("EscolhaApi"));
        return;
    }
    Query q("Data_Base");
    const std::string secret = edSegredo->text().toStdString();
    platform::db::Database& db = platform::db::Database::byAlias("Data_Base");
    // The rule and its secret are written by separate statements on an update; one transaction
    // makes them take effect together or not at all.
    db.startTransaction();
    try {
        if (ruleId_ == 0) {
            q.sql().setText(kInsertRule);
            q.paramByName("SEGREDO").setString(secret);
            writeRule(q);
            // Opened, not executed, because the insert returns a row with the new rule's id. With
            // ruleId_ set, the refresh after the commit selects the new rule.
            q.open();
            ruleId_ = q.fieldByName("ID_INTEGRACAO_ALERTA").asFloat();
            q.close();
        } else {
            q.sql().setText(kUpdateRule);
            writeRule(q);
            q.paramByName("ID").setFloat(ruleId_);
            q.execSql();
            // No row means the rule could not be changed, for example because it was deleted
            // meanwhile. The exception leads to the rollback below.
            if (q.rowsAffected() != 1)
                throw std::runtime_error(siLang_Alertas.string("NaoAlterada"));
            // Written only when typed: the secret is never read back.
            if (!secret.empty()) {
                Query s("Data_Base");
                s.sql().setText(kUpdateSecret);
                s.paramByName("SEGREDO").setString(secret);
                s.paramByName("ID").setFloat(ruleId_);
                s.execSql();
            }
        }
        db.commit();
    } catch (...) {
        // Undoes the partial work, then passes the error on; the form keeps what was typed, as
        // refresh is not reached.
        db.rollback();
        throw;
    }
    edSegredo->clear();
    refresh();
}

void AlertsWindow::B_ExcluirClick() {
    // Without a saved rule there is nothing to delete, and the question is not even asked.
    if (ruleId_ == 0 ||
        platform::ui::confirm(siLang_Alertas.string("ConfirmaExclusao")) != platform::ui::ModalResult::Yes)
        return;
    Query q("Data_Base");
    q.sql().setText(kDeleteRule);
    q.paramByName("ID").setFloat(ruleId_);
    q.execSql();
    // Thrown before ruleId_ is reset, so after a failed delete the form still refers to the same
    // rule.
    if (q.rowsAffected() != 1)
        throw std::runtime_error(siLang_Alertas.string("NaoAlterada"));
    // With 0 no list item matches in refresh, which leaves the form ready for a new rule.
    ruleId_ = 0;
    refresh();
}
